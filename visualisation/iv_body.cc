/*
 * Reads and writes a body whose shape is either a named scene file or scene text held in the
 * object. Reading goes through the setters of these two, so at most one of them is non-empty
 * afterwards. The other children are optional, and a missing one leaves its member as it was.
 */
#include "visualisation/iv_body.h"

#include "visualisation/xml_reading.h"

namespace Glimra {

IvBody::IvBody() = default;
IvBody::~IvBody() = default;

void IvBody::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBody::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  if (auto *f = e->getFirstElementChildNamed(GLIMRA % "ivFileName"))
    setIvFileName(Detail::readFileName(f));
  // Read after the file name, so where a document has both, the content wins: its setter clears
  // the name.
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "ivContent"))
    setIvContent(Detail::unquoted(c));
  if (auto *c = e->getFirstElementChildNamed(GLIMRA % "creaseEdges"))
    creaseEdges = Plexary::wrapElement(c)->getText<double>();
  if (auto *b = e->getFirstElementChildNamed(GLIMRA % "boundaryEdges"))
    boundaryEdges = Detail::isOn(Plexary::Detail::textOf(Plexary::wrapElement(b)->getFirstTextChild()));
  // One pass over the children for each list, keeping document order. Names are appended, so
  // reading twice into one object would double them.
  for (auto [name, list] : {std::pair<const char *, std::vector<std::string> *>{"removeNodesByName", &removeNodesByName},
                            {"removeNodesByType", &removeNodesByType}})
    for (auto *c = element->getFirstElementChild(); c; c = c->getNextElementSibling())
      if (Plexary::wrapElement(c)->getTagName() == GLIMRA % name)
        list->push_back(Detail::unquoted(c));
}

xercesc::DOMElement *IvBody::writeXMLFile(xercesc::DOMNode *parent) {
  auto *element = RigidBody::writeXMLFile(parent);
  auto e = Plexary::wrapElement(element);
  // One of the two is always written; with both empty it is an empty `ivContent`.
  if (!ivFileName.empty())
    e->addElementText(GLIMRA % "ivFileName", "'" + Detail::fileNameForWriting(parent, ivFileName) + "'");
  else
    e->addElementText(GLIMRA % "ivContent", "'" + ivContent + "'");
  e->addElementText(GLIMRA % "creaseEdges", creaseEdges);
  e->addElementText(GLIMRA % "boundaryEdges", boundaryEdges);
  for (const auto &n : removeNodesByName)
    e->addElementText(GLIMRA % "removeNodesByName", "'" + n + "'");
  for (const auto &t : removeNodesByType)
    e->addElementText(GLIMRA % "removeNodesByType", "'" + t + "'");
  return nullptr;
}

}
