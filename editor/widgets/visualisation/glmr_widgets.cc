/*
 * Reads and writes the XML element of a visualisation object in layers. The object level handles
 * the name and carries along attributes that no level models; the body level adds two attribute
 * rows, then lets each registered row read or write its child element. Child elements that no row
 * knows are copied into a private document on reading and put back at their old place on writing.
 * The levels above only add rows in their constructors, so the order of those calls is the order
 * of the written children.
 */
#include "editor/widgets/visualisation/glmr_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/values/color_clone_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/visualisation/property_rows.h"
#include "editor/widgets/xml_text.h"
#include "xmlhelper/dom.h"
#include <algorithm>
#include <QVBoxLayout>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// The attributes of the object element a level models; all others are kept as read.
bool modelled(const DOMAttr *a) {
  // An attribute with a namespace is modelled only if it is a namespace declaration; any other,
  // even one whose local name is "name", is kept.
  if (a->getNamespaceURI() && *a->getNamespaceURI())
    return Plexary::X() % a->getNamespaceURI() == Plexary::xmlnsURI;
  const QString n = QString::fromStdString(Plexary::X() % a->getName());
  // pointSize and lineWidth belong to the body level but must be listed here too, or they would be
  // kept as read and written back even after the user had switched their rows off.
  return n == "name" || n == "pointSize" || n == "lineWidth" || n == "xmlns" || n.startsWith("xmlns:");
}

QString text(const XMLCh *s) { return QString::fromStdString(Plexary::X() % s); }
}

GLMRObjectWidget::GLMRObjectWidget(const QString &name_, const Plexary::FQN &xmlName_)
  : name(name_), xmlName(xmlName_) {}

DOMElement *GLMRObjectWidget::initializeUsingXML(DOMElement *element) {
  // Without a name attribute the name given at construction stays.
  if (element->hasAttribute(Plexary::X() % "name"))
    name = attribute(element, "name");
  // Reading again replaces the kept attributes instead of adding to those of the element read
  // before.
  otherAttributes.clear();
  DOMNamedNodeMap *attributes = element->getAttributes();
  for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
    auto *a = static_cast<DOMAttr *>(attributes->item(i));
    if (!modelled(a))
      otherAttributes.emplace_back(
        Plexary::FQN(a->getNamespaceURI() ? Plexary::X() % a->getNamespaceURI() : "", Plexary::X() % a->getName()),
        text(a->getValue()));
  }
  return element;
}

DOMElement *GLMRObjectWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  // The cast requires the parent to be an element here, not a document.
  if (xmlName.first.empty() && xmlName.second.empty())
    return static_cast<DOMElement *>(parent);
  DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(xmlName);
  setXMLAttribute(e, "name", name);
  // Kept attributes by their qualified names as read (the pair's second part).
  for (const auto &a : otherAttributes)
    e->setAttributeNS(a.first.first.empty() ? nullptr : Plexary::X() % a.first.first, Plexary::X() % a.first.second,
                      Plexary::X() % a.second.toStdString());
  parent->insertBefore(e, ref);
  return e;
}

// The two rows are shown but not added, because they stand for attributes: the loops over `rows`
// would treat them as child elements.
GLMRBodyWidget::GLMRBodyWidget(const QString &name, const Plexary::FQN &xmlName) : GLMRObjectWidget(name, xmlName) {
  rowLayout = new QVBoxLayout;
  rowLayout->setContentsMargins(0, 0, 0, 0);
  setLayout(rowLayout);
  pointSize = show(row("Point size", scalarChoice("0"), true));
  lineWidth = show(row("Line width", scalarChoice("0"), true));
}

ExtWidget *GLMRBodyWidget::show(ExtWidget *r) {
  rowLayout->addWidget(r);
  connect(r, &Widget::widgetChanged, this, &Widget::widgetChanged);
  return r;
}

ExtWidget *GLMRBodyWidget::add(ExtWidget *r) {
  rows.push_back(show(r));
  return r;
}

DOMElement *GLMRBodyWidget::initializeUsingXML(DOMElement *element) {
  GLMRObjectWidget::initializeUsingXML(element);
  for (auto [r, attr] : {std::pair{pointSize, "pointSize"}, std::pair{lineWidth, "lineWidth"}})
    if (element->hasAttribute(Plexary::X() % attr)) {
      // The row is switched on as well as filled, since writing skips inactive rows.
      r->setActive(true);
      r->getFirstWidget<PhysicalVariableWidget>()->setValue(attribute(element, attr));
    }
  for (ExtWidget *r : rows)
    r->initializeUsingXML(element);
  // What an earlier read kept is dropped first; both containers are cleared together because entry
  // i of one belongs to child i of the other.
  unmodelled.reset();
  unmodelledBefore.clear();
  if (!keepUnmodelled)
    return element;
  // Modelled: the name of a row or of an alternative of a choice on any level.
  std::vector<Plexary::FQN> known;
  // The search is recursive and runs after the rows have been read, so rows and choices nested
  // inside them count as well.
  for (const ExtWidget *r : findChildren<ExtWidget *>())
    known.push_back(r->getXMLName());
  for (const ChoiceWidget *c : findChildren<ChoiceWidget *>())
    if (WidgetFactory *f = c->getWidgetFactory())
      for (int i = 0; i < f->getSize(); ++i)
        known.push_back(f->getXMLName(i));
  const auto isModelled = [&known](const DOMElement *c) {
    return std::find(known.begin(), known.end(), Plexary::wrapElement(c)->getTagName()) != known.end();
  };
  for (DOMElement *c = element->getFirstElementChild(); c; c = c->getNextElementSibling()) {
    if (isModelled(c))
      continue;
    // The private document is created for the first unknown child only, so a null pointer means
    // there is nothing to put back. The deep copy does not depend on the lifetime of the document
    // it was read from.
    if (!unmodelled) {
      unmodelled = scratchDocument();
      unmodelled->appendChild(unmodelled->createElement(Plexary::X() % "kept"));
    }
    unmodelled->getDocumentElement()->appendChild(unmodelled->importNode(c, true));
    // Unknown neighbours are skipped in the search for the anchor. For the children a, x, y, b
    // with only a and b modelled, x and y both get b; writing inserts x before b and then y before
    // b, which restores a, x, y, b.
    const DOMElement *next = c->getNextElementSibling();
    while (next && !isModelled(next))
      next = next->getNextElementSibling();
    unmodelledBefore.push_back(next ? Plexary::wrapElement(next)->getTagName() : Plexary::FQN());
  }
  return element;
}

DOMElement *GLMRBodyWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  DOMElement *e = GLMRObjectWidget::writeXMLFile(parent, nullptr);
  for (auto [r, attr] : {std::pair{pointSize, "pointSize"}, std::pair{lineWidth, "lineWidth"}})
    if (r->isActive())
      setXMLAttribute(e, attr, r->getFirstWidget<PhysicalVariableWidget>()->getValue());
  for (ExtWidget *r : rows)
    r->writeXMLFile(e);
  // What the file held beyond the rows goes back where it stood, unless a level wrote it.
  if (unmodelled) {
    // The names are collected once, before anything is put back, so two kept children of the same
    // name are both restored.
    std::vector<Plexary::FQN> written;
    for (const DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
      written.push_back(Plexary::wrapElement(c)->getTagName());
    // The index advances in the loop header together with the child, so that a skipped child does
    // not shift the anchors of those after it.
    std::size_t i = 0;
    for (DOMElement *c = unmodelled->getDocumentElement()->getFirstElementChild(); c;
         c = c->getNextElementSibling(), ++i) {
      if (std::find(written.begin(), written.end(), Plexary::wrapElement(c)->getTagName()) != written.end())
        continue;
      // An empty anchor, or one whose element was not written this time because its row is off,
      // gives null, and insertBefore() then appends at the end.
      DOMElement *before = unmodelledBefore[i].second.empty()
                             ? nullptr
                             : Plexary::wrapElement(e)->getFirstElementChildNamed(unmodelledBefore[i]);
      e->insertBefore(e->getOwnerDocument()->importNode(c, true), before);
    }
  }
  return e;
}

GLMRDynamicColoredObjectWidget::GLMRDynamicColoredObjectWidget(const QString &name, const Plexary::FQN &xmlName)
  : GLMRBodyWidget(name, xmlName) {
  add(row("Minimal color value", scalarChoice("0"), true, GLIMRA % "minimalColorValue"));
  add(row("Maximal color value", scalarChoice("1"), true, GLIMRA % "maximalColorValue"));
  add(row("Diffuse color", new ColorWidget(getBlueColor()), true, GLIMRA % "diffuseColor"));
  // Built without row(), which passes false for the fourth argument and so would leave this row
  // undefined at first.
  add(new ExtWidget("Transparency", scalarChoice("0.3", noUnitUnits(), 1), true, true, GLIMRA % "transparency"));
}

GLMRRigidBodyWidget::GLMRRigidBodyWidget(const QString &name, const Plexary::FQN &xmlName)
  : GLMRDynamicColoredObjectWidget(name, xmlName) {
  // The pointer is kept so that a derived constructor can preset the vector.
  initialTranslation = add(row("Initial translation", vectorChoice({"0", "0", "0"}, lengthUnits(), 4, 5), true,
                               GLIMRA % "initialTranslation"));
  add(row("Initial rotation", vectorChoice({"0", "0", "0"}, angleUnits(), 0, 4), true, GLIMRA % "initialRotation"));
  add(row("Scale factor", scalarChoice("1", noUnitUnits(), 1), true, GLIMRA % "scaleFactor"));
}

}
