// Hands an element of an XML file to a model element's initializeUsingXML, as the kernel does
// when it reads a model: the tests reach the ElementTree hand-over of Python elements with it.
%module(package="") xml_probe
%include "kernel_common.i"
%import "jorvak_part050.i"

%{
#include <memory>
#include <sstream>
#include "xmlhelper/dom.h"
%}

%inline %{
namespace {
xercesc::DOMElement *elementAt(xercesc::DOMElement *element, const std::string &file, const std::string &path) {
  std::istringstream steps(path);
  for (std::string step; std::getline(steps, step, '.');) {
    element = element->getFirstElementChild();
    for (int k = std::stoi(step); k > 0 && element; --k)
      element = element->getNextElementSibling();
    if (!element)
      throw std::runtime_error("No element at " + path + " in " + file);
  }
  return element;
}
}

// path: the element children to follow from the document element, e.g. "1.0" (empty: the
// document element itself).
void initializeUsingFile(Jorvak::Element *e, const std::string &file, const std::string &path) {
  auto parser = Plexary::DOMParser::create();
  auto doc = parser->parse(file, nullptr, false);
  e->initializeUsingXML(elementAt(doc->getDocumentElement(), file, path));
}

// The object factory's frame for the element at path, as a model reader makes it; returns
// its name and deletes it again (the factory's caller owns it).
std::string createFrameName(const std::string &file, const std::string &path) {
  auto parser = Plexary::DOMParser::create();
  auto doc = parser->parse(file, nullptr, false);
  std::unique_ptr<Jorvak::Frame> f(
    Jorvak::ObjectFactory::createAndInit<Jorvak::Frame>(elementAt(doc->getDocumentElement(), file, path)));
  return f->getName();
}
%}
