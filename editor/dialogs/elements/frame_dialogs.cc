/*
 * Builds the property dialogs of frames and carries their rows to and from XML. Most dialogs
 * extend the plain frame dialog: each read or write runs the base class first and then its own
 * rows, so the base elements come first. The internal frame's dialog goes its own way, since its
 * settings are children of its owner's element and must be replaced there without disturbing their
 * neighbours.
 */
#include "editor/dialogs/elements/frame_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/core/kinds.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/frame_widgets.h"
#include "editor/widgets/table_widgets.h"
#include "editor/widgets/visualisation/element_visualisation.h"
#include "editor/widgets/visualisation/property_rows.h"

using namespace xercesc;

namespace JorvakGUI {

namespace {
// The element name is a parameter because a normal frame and an internal frame store the same
// setting under different names.
ExtWidget *frameVisu(const Plexary::FQN &xml) { return Rows::widget("Enable glimra", new FrameJVKGLMRWidget, xml, true, true); }

WidgetFactory *sizeVarFactory() {
  // A vector of 1 to 100 entries, starting with one. Node numbers and weighting factors both ask
  // for it under the same key.
  return Rows::shared("sizevar:1", [] { return new VecSizeVarWidgetFactory(1, 1, 100, 1); });
}
}

FramePropertyDialog::FramePropertyDialog(Element *frame) : ElementPropertyDialog(frame) {
  addTab("Visualization", 1);
  visu = frameVisu(JORVAK % "enableGlimra");
  addToTab("Visualization", visu);
}

DOMElement *FramePropertyDialog::initializeUsingXML(DOMElement *parent) {
  ElementPropertyDialog::initializeUsingXML(own());
  visu->initializeUsingXML(own());
  return parent;
}

DOMElement *FramePropertyDialog::writeXMLFile(DOMNode *, DOMNode *ref) {
  // Both steps get the same `ref`, so the drawing setting ends up after the base rows and still
  // before `ref`. The derived dialogs pass null.
  ElementPropertyDialog::writeXMLFile(own(), ref);
  visu->writeXMLFile(own(), ref);
  return nullptr;
}

FixedRelativeFramePropertyDialog::FixedRelativeFramePropertyDialog(Element *frame) : FramePropertyDialog(frame) {
  addTab("Kinematics", 1);
  // The frame is passed a second time as a Frame; that argument is null if the element is of
  // another type.
  refFrame = Rows::widget("Frame of reference",
                          new ParentFrameOfReferenceWidget(frame, dynamic_cast<Frame *>(frame)),
                          JORVAK % "frameOfReference", true);
  position = Rows::vector("Relative position", JORVAK % "relativePosition", 3, lengthUnits(), 4, true);
  orientation = Rows::rotation("Relative orientation", JORVAK % "relativeOrientation", true);
  // The same order is repeated in the read and write methods below; a row added here has to be
  // added in both.
  for (ExtWidget *w : {refFrame, position, orientation})
    addToTab("Kinematics", w);
}

DOMElement *FixedRelativeFramePropertyDialog::initializeUsingXML(DOMElement *parent) {
  FramePropertyDialog::initializeUsingXML(own());
  for (ExtWidget *w : {refFrame, position, orientation})
    w->initializeUsingXML(own());
  return parent;
}

DOMElement *FixedRelativeFramePropertyDialog::writeXMLFile(DOMNode *, DOMNode *) {
  FramePropertyDialog::writeXMLFile(own(), nullptr);
  for (ExtWidget *w : {refFrame, position, orientation})
    w->writeXMLFile(own(), nullptr);
  return nullptr;
}

NodeFramePropertyDialog::NodeFramePropertyDialog(Element *frame) : FramePropertyDialog(frame) {
  nodeNumber = Rows::scalar("Node number", JORVAKFLEX % "nodeNumber", "1", QStringList(), 0, false);
  addToTab("General", nodeNumber);
}

DOMElement *NodeFramePropertyDialog::initializeUsingXML(DOMElement *parent) {
  FramePropertyDialog::initializeUsingXML(own());
  nodeNumber->initializeUsingXML(own());
  return parent;
}

DOMElement *NodeFramePropertyDialog::writeXMLFile(DOMNode *, DOMNode *) {
  FramePropertyDialog::writeXMLFile(own(), nullptr);
  nodeNumber->writeXMLFile(own(), nullptr);
  return nullptr;
}

InterfaceNodeFramePropertyDialog::InterfaceNodeFramePropertyDialog(Element *frame, bool approximation)
  : FramePropertyDialog(frame) {
  // The flag is not stored. It decides what goes into `rows`, and reading and writing just walk
  // that list, so both variants share the same code.
  if (approximation)
    rows.push_back(Rows::boolean("Approximate shape matrix of rotation",
                                 JORVAKFLEX % "approximateShapeMatrixOfRotation", "0", true));
  // Node numbers are mandatory and weighting factors optional; the order of the pushes is the
  // order in the XML.
  rows.push_back(Rows::choice("Node numbers", sizeVarFactory(), JORVAKFLEX % "nodeNumbers", false));
  rows.push_back(Rows::choice("Weighting factors", sizeVarFactory(), JORVAKFLEX % "weightingFactors", true));
  for (ExtWidget *w : rows)
    addToTab("General", w);
}

DOMElement *InterfaceNodeFramePropertyDialog::initializeUsingXML(DOMElement *parent) {
  FramePropertyDialog::initializeUsingXML(own());
  for (ExtWidget *w : rows)
    w->initializeUsingXML(own());
  return parent;
}

DOMElement *InterfaceNodeFramePropertyDialog::writeXMLFile(DOMNode *, DOMNode *) {
  FramePropertyDialog::writeXMLFile(own(), nullptr);
  for (ExtWidget *w : rows)
    w->writeXMLFile(own(), nullptr);
  return nullptr;
}

InternalFramePropertyDialog::InternalFramePropertyDialog(Element *frame) : ElementPropertyDialog(frame) {
  addTab("Visualization", 1);
  auto *internal = dynamic_cast<InternalFrame *>(frame);
  // The tag comes from the frame itself, as each internal frame has its own; the fixed one is a
  // fallback for an element that is not an InternalFrame.
  visu = frameVisu(internal ? internal->getVisuTag() : JORVAK % "enableGlimraFrameI");
  addToTab("Visualization", visu);
  // The name is set here because initializeUsingXML below does not call the base class. It is
  // read-only, since the owner determines it.
  auto *text = name->getFirstWidget<TextWidget>();
  text->setText(frame->getName());
  text->setReadOnly(true);
}

DOMElement *InternalFramePropertyDialog::initializeUsingXML(DOMElement *parent) {
  // With no owner, or an owner without an XML element, there is nothing to read and the rows keep
  // their defaults.
  Element *owner = element->getParent();
  if (!owner || !owner->getXMLElement())
    return parent;
  visu->initializeUsingXML(owner->getXMLElement());
  plotFeature->getFirstWidget<PlotFeatureWidget>()->initializeUsingXML2(owner->getXMLElement());
  return parent;
}

DOMElement *InternalFramePropertyDialog::writeXMLFile(DOMNode *, DOMNode *) {
  Element *owner = element->getParent();
  if (!owner || !owner->getXMLElement())
    return nullptr;
  // Where the settings stood, else where the owner keeps them (a group: after its observers).
  auto *internal = dynamic_cast<InternalFrame *>(element);
  // Recognises the two elements that belong to this frame. It answers false for all when the
  // element is not an InternalFrame.
  auto ownSetting = [internal](DOMElement *e) {
    const Plexary::FQN tag = Plexary::wrapElement(e)->getTagName();
    return internal && (tag == internal->getVisuTag() || tag == internal->getPlotTag());
  };
  DOMElement *ref = nullptr;
  // Kept apart from `ref`, because a null `ref` has two meanings: settings found at the very end
  // of the owner, or none found at all.
  bool found = false;
  for (DOMElement *e = owner->getXMLElement()->getFirstElementChild(); e && !found; e = e->getNextElementSibling())
    if (ownSetting(e)) {
      found = true;
      // Skips neighbouring settings of this frame, since they are removed below and could not
      // serve as a reference. With children A, switch, plot feature, B the result is B.
      for (ref = e->getNextElementSibling(); ref && ownSetting(ref);)
        ref = ref->getNextElementSibling();
    }
  if (!found)
    ref = owner->getXMLFrame();
  // Has to come after the search: once the old elements are gone, their place can no longer be
  // found. Writing without removing would leave duplicates.
  element->removeXMLElements();
  visu->writeXMLFile(owner->getXMLElement(), ref);
  plotFeature->getFirstWidget<PlotFeatureWidget>()->writeXMLFile2(owner->getXMLElement(), ref);
  return nullptr;
}

}
