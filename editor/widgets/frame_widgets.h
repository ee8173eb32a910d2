#ifndef JORVAKGUI_WIDGETS_FRAME_WIDGETS_H
#define JORVAKGUI_WIDGETS_FRAME_WIDGETS_H

// The frame of reference of an element, chosen in an editable combo box among the element's
// own frames ("Frame[name]") or its parent's ("../Frame[name]") and written as "ref". While the
// list is open the frame under the mouse is highlighted; closing it restores the highlight.

#include "editor/widgets/basic_widgets.h"
#include <string>

namespace JorvakGUI {

class Element;
class Frame;

//! The combo box of a frame list: the frames of `owner(element)` under `prefix`.
class JORVAKGUI_EXPORT FrameComboBox : public CustomComboBox {
  public:
    FrameComboBox(Element *element, bool parentFrames, QWidget *parent = nullptr);
    void highlightObject(const QString &text);
    void showPopup() override;
    void hidePopup() override;
    //! The frame owner: the element or its parent.
    Element *getOwner() const;
    //! The owner's frame that an item text names, or null.
    Frame *frameOf(const QString &text) const;
    QString textOf(const Frame *frame) const;

  private:
    Element *element;
    bool parentFrames;
    std::string savedHighlight;
};

class JORVAKGUI_EXPORT LocalFrameComboBox : public FrameComboBox {
  public:
    explicit LocalFrameComboBox(Element *element, QWidget *parent = nullptr) : FrameComboBox(element, false, parent) {}
};

class JORVAKGUI_EXPORT ParentFrameComboBox : public FrameComboBox {
  public:
    explicit ParentFrameComboBox(Element *element, QWidget *parent = nullptr) : FrameComboBox(element, true, parent) {}
};

class JORVAKGUI_EXPORT FrameOfReferenceWidget : public Widget {
  public:
    FrameOfReferenceWidget(Element *element, Frame *omit, bool parentFrames);
    QString getFrame() const;
    void setFrame(int index);
    //! Rebuilds the list from the owner's frames, keeping the selected frame.
    void updateWidget() override;
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    FrameComboBox *getComboBox() const { return frame; }

  private:
    FrameComboBox *frame;
    Element *element;
    Frame *selectedFrame = nullptr;
    Frame *omit;
};

class JORVAKGUI_EXPORT LocalFrameOfReferenceWidget : public FrameOfReferenceWidget {
  public:
    LocalFrameOfReferenceWidget(Element *element, Frame *omit = nullptr) : FrameOfReferenceWidget(element, omit, false) {}
};

class JORVAKGUI_EXPORT ParentFrameOfReferenceWidget : public FrameOfReferenceWidget {
  public:
    ParentFrameOfReferenceWidget(Element *element, Frame *omit = nullptr) : FrameOfReferenceWidget(element, omit, true) {}
};

}

#endif
