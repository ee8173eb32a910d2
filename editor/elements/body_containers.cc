/*
 * Keeps a body's frames and contours in step with the two XML containers that hold their elements.
 * The constructor puts the internal frame at index 0, which is why loops over the child frames
 * start at 1. The container pointers are set when a body is read or its element is made, or on
 * demand when a first child is added; cleaning and marking then rely on them. The template members
 * are defined here, so the explicit instantiations at the end provide them for the two frame
 * kinds.
 */
#include "editor/elements/body_containers.h"
#include "editor/core/embed.h"

using namespace xercesc;

namespace JorvakGUI {

template<class FrameKind>
BodyWithContainers<FrameKind>::BodyWithContainers(const BodyLayout &layout_) : layout(layout_) {
  // The qualified call goes past this class's addFrame, whose container creation concerns child
  // frames only.
  Body::addFrame(new InternalFrame(layout.frameName, layout.ns % layout.switchName, layout.ns % layout.plotName));
}

template<class FrameKind> void BodyWithContainers<FrameKind>::create() {
  updateName();
  auto ew = Plexary::wrapElement(element);
  frames = ew->getFirstElementChildNamed(layout.ns % "frames");
  // A missing container gives a null start, so the loop does not run and the body has just its
  // internal frame.
  for (DOMElement *c = frames ? frames->getFirstElementChild() : nullptr; c; c = c->getNextElementSibling())
    if (FrameKind *f = Embed<FrameKind>::create(c, this)) {
      // The frame joins the body before it reads its own content.
      addFrame(f);
      f->create();
    }
  contours = ew->getFirstElementChildNamed(layout.ns % "contours");
  for (DOMElement *c = contours ? contours->getFirstElementChild() : nullptr; c; c = c->getNextElementSibling())
    if (Contour *k = Embed<Contour>::create(c, this)) {
      addContour(k);
      k->create();
    }
}

template<class FrameKind> DOMElement *BodyWithContainers<FrameKind>::createXMLElement(DOMNode *parent) {
  DOMElement *e = Element::createXMLElement(parent);
  auto doc = Plexary::wrapDocument(e->getOwnerDocument());
  // The order of the appends fixes the order in the file: frames, contours, then the switch.
  frames = static_cast<DOMElement *>(e->appendChild(doc->createElement(layout.ns % "frames")));
  contours = static_cast<DOMElement *>(e->appendChild(doc->createElement(layout.ns % "contours")));
  e->appendChild(doc->createElement(layout.ns % layout.switchName));
  if (layout.writesChildren) {
    // With frames K, N1 and N2 in the list, only N1 and N2 write elements; K is represented by the
    // switch appended above.
    for (std::size_t i = 1; i < frame.size(); ++i)
      frame[i]->createXMLElement(frames);
    for (Contour *c : contour)
      c->createXMLElement(contours);
  }
  return e;
}

template<class FrameKind> void BodyWithContainers<FrameKind>::removeXMLElements() {
  removeChildNodesBut(element, {frames, contours}, {layout.ns % layout.switchName, layout.ns % layout.plotName});
}

template<class FrameKind> DOMElement *BodyWithContainers<FrameKind>::processIDAndHref(DOMElement *e) {
  DOMElement *r = EmbedItemData::processIDAndHref(e);
  // The final 1 passes over the internal frame, which has no element in the container; contours
  // have no such entry and start at 0.
  processInOrder(frames, firstChildNamed(r, layout.ns, "frames"), frame, 1);
  processInOrder(contours, firstChildNamed(r, layout.ns, "contours"), contour, 0);
  // The switch stands in the body's element but gets the ID of frame 0, not that of the body.
  markSwitch(r, layout.ns, layout.switchName, getFrame(0)->getID());
  return r;
}

template<class FrameKind> void BodyWithContainers<FrameKind>::setDedicatedFileItem(FileItemData *file) {
  EmbedItemData::setDedicatedFileItem(file);
  frame[0]->setDedicatedFileItem(file);
}

template<class FrameKind> void BodyWithContainers<FrameKind>::setDedicatedParameterFileItem(FileItemData *file) {
  EmbedItemData::setDedicatedParameterFileItem(file);
  // The frame receives the body's dedicatedFileItem, not the argument, so the value held at this
  // moment counts.
  frame[0]->setDedicatedParameterFileItem(dedicatedFileItem);
}

template<class FrameKind> void BodyWithContainers<FrameKind>::updateNames() {
  updateName();
  for (std::size_t i = 1; i < frame.size(); ++i)
    frame[i]->updateNames();
  for (Contour *c : contour)
    c->updateNames();
}

template<class FrameKind> void BodyWithContainers<FrameKind>::updateValues() {
  EmbedItemData::updateValues();
  for (std::size_t i = 1; i < frame.size(); ++i)
    frame[i]->updateValues();
  for (Contour *c : contour)
    c->updateValues();
}

template<class FrameKind> void BodyWithContainers<FrameKind>::addFrame(Frame *e) {
  // A body read without frames (the container is optional) gets it with its first frame.
  if (!frames && element && !frame.empty())
    frames = createContainerAt(element, layout.ns % "frames", layout.leading);
  Body::addFrame(e);
}

template<class FrameKind> void BodyWithContainers<FrameKind>::addContour(Contour *e) {
  // Nothing is created while the body has no element, or when the container was already read or
  // made.
  if (!contours && element) {
    std::vector<Plexary::FQN> leading = layout.leading;
    // Contours stand after frames, so the shared leading names are copied and extended. For the
    // rigid body the list becomes generalizedInitialPosition, generalizedInitialVelocity,
    // frameOfReference, frames.
    leading.push_back(layout.ns % "frames");
    contours = createContainerAt(element, layout.ns % "contours", leading);
  }
  Body::addContour(e);
}

template<class FrameKind> void BodyWithContainers<FrameKind>::removeElement(Element *e) {
  // A request to remove the internal frame is silently ignored. Other methods index frame 0
  // without a check, so it has to stay in place.
  if (!frame.empty() && e == frame[0])
    return;
  Body::removeElement(e);
}

// A further frame kind needs its own line here, or its members will be missing at link time.
template class BodyWithContainers<FixedRelativeFrame>;
template class BodyWithContainers<NodeFrame>;

}
