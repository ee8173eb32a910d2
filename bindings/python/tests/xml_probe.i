// Hands an element of an XML file to a model element's initializeUsingXML, as the kernel does
// when it reads a model: the tests reach the ElementTree hand-over of Python elements with it.
%module(package="") xml_probe
%include "kernel_common.i"
%import "jorvak_part050.i"

%{
#include <sstream>
#include "xmlhelper/dom.h"
%}

%inline %{
// path: the element children to follow from the document element, e.g. "1.0" (empty: the
// document element itself).
void initializeUsingFile(Jorvak::Element *e, const std::string &file, const std::string &path) {
  auto parser = Plexary::DOMParser::create();
  auto doc = parser->parse(file, nullptr, false);
  xercesc::DOMElement *element = doc->getDocumentElement();
  std::istringstream steps(path);
  for (std::string step; std::getline(steps, step, '.');) {
    element = element->getFirstElementChild();
    for (int k = std::stoi(step); k > 0 && element; --k)
      element = element->getNextElementSibling();
    if (!element)
      throw std::runtime_error("No element at " + path + " in " + file);
  }
  e->initializeUsingXML(element);
}
%}
