/*
 * Translates between frames and the texts that refer to them, with the combo box as the place
 * where both meet. The reference widget remembers the chosen frame by pointer as well as by text,
 * so a rebuilt list can find it again after a rename. Text that names no frame is kept as typed.
 */
#include "editor/widgets/frame_widgets.h"
#include "editor/core/kinds.h"
#include "editor/core/main_window_interface.h"
#include "editor/widgets/xml_text.h"
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace xercesc;

namespace JorvakGUI {

FrameComboBox::FrameComboBox(Element *element_, bool parentFrames_, QWidget *parent)
  : CustomComboBox(parent), element(element_), parentFrames(parentFrames_) {
  connect(this, &QComboBox::textHighlighted, this, &FrameComboBox::highlightObject);
}

Element *FrameComboBox::getOwner() const { return parentFrames ? element->getParent() : element; }

// For "../Frame[I]" the prefix has 9 of the 11 characters, so mid(9, 1) gives "I". A missing
// owner, another prefix or no closing bracket gives null. It is the inverse of textOf, and the two
// must keep the same format.
Frame *FrameComboBox::frameOf(const QString &text) const {
  const QString prefix = parentFrames ? "../Frame[" : "Frame[";
  Element *owner = getOwner();
  if (!owner || !text.startsWith(prefix) || !text.endsWith(']'))
    return nullptr;
  return owner->getFrame(text.mid(prefix.size(), text.size() - prefix.size() - 1));
}

QString FrameComboBox::textOf(const Frame *f) const {
  return (parentFrames ? "../Frame[" : "Frame[") + f->getName() + "]";
}

void FrameComboBox::highlightObject(const QString &text) {
  // Saved at the first highlight only; later ones would store the highlight this list has set
  // itself.
  if (savedHighlight.empty())
    savedHighlight = mw->getCurrentHighlight();
  if (Frame *f = frameOf(text))
    mw->highlightObject(f->getID());
}

void FrameComboBox::showPopup() {
  CustomComboBox::showPopup();
  // Opening the list need not emit textHighlighted, so the current entry is highlighted by hand.
  highlightObject(currentText());
}

void FrameComboBox::hidePopup() {
  CustomComboBox::hidePopup();
  if (!savedHighlight.empty()) {
    mw->highlightObject(savedHighlight);
    // Emptied so that the next opening saves the highlight of that moment.
    savedHighlight.clear();
  }
}

FrameOfReferenceWidget::FrameOfReferenceWidget(Element *element_, Frame *omit_, bool parentFrames)
  : element(element_), omit(omit_) {
  auto *layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  frame = new FrameComboBox(element, parentFrames);
  frame->setEditable(true);
  layout->addWidget(frame);
  Element *owner = frame->getOwner();
  if (owner && owner->getNumberOfFrames() > 0)
    selectedFrame = owner->getFrame(0);
  connect(frame, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &FrameOfReferenceWidget::setFrame);
  updateWidget();
}

QString FrameOfReferenceWidget::getFrame() const { return frame->currentText(); }

void FrameOfReferenceWidget::setFrame(int index) {
  const QString text = frame->itemText(index);
  selectedFrame = frame->frameOf(text);
  frame->setEditText(text);
}

void FrameOfReferenceWidget::updateWidget() {
  // Clearing and refilling changes the current index; unblocked, the signal would reach setFrame
  // and overwrite selectedFrame before the loop has looked for it.
  QSignalBlocker block(frame);
  const QString current = frame->currentText();
  frame->clear();
  int selected = 0;
  if (Element *owner = frame->getOwner())
    for (int i = 0; i < owner->getNumberOfFrames(); ++i) {
      Frame *f = owner->getFrame(i);
      if (f == omit)
        continue;
      if (f == selectedFrame)
        selected = frame->count();
      frame->addItem(frame->textOf(f));
    }
  if (selectedFrame)
    frame->setCurrentIndex(selected);
  else
    frame->setEditText(current);
}

DOMElement *FrameOfReferenceWidget::initializeUsingXML(DOMElement *e) {
  const QString text = attribute(e, "ref");
  selectedFrame = frame->frameOf(text);
  frame->setEditText(text);
  return e;
}

DOMElement *FrameOfReferenceWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  if (parent->getNodeType() == DOMNode::ELEMENT_NODE)
    setXMLAttribute(static_cast<DOMElement *>(parent), "ref", getFrame());
  return nullptr;
}

}
