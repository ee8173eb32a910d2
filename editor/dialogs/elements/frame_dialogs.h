#ifndef JORVAKGUI_DIALOGS_ELEMENTS_FRAME_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_FRAME_DIALOGS_H

// The frames' dialogs: a plain frame (its drawing), a frame fixed relative to a frame of its
// parent, node frames of flexible bodies, and the internal frame of a group or body, whose
// settings stand in its owner's element (the owner's other children stay as they are).

#include "editor/dialogs/elements/element_property_dialog.h"

namespace JorvakGUI {

class JORVAKGUI_EXPORT FramePropertyDialog : public ElementPropertyDialog {
    Q_OBJECT
  public:
    explicit FramePropertyDialog(Element *frame);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *parent) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;

  protected:
    ExtWidget *visu;
};

class JORVAKGUI_EXPORT FixedRelativeFramePropertyDialog : public FramePropertyDialog {
    Q_OBJECT
  public:
    explicit FixedRelativeFramePropertyDialog(Element *frame);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *parent) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;

  private:
    ExtWidget *refFrame, *position, *orientation;
};

class JORVAKGUI_EXPORT NodeFramePropertyDialog : public FramePropertyDialog {
    Q_OBJECT
  public:
    explicit NodeFramePropertyDialog(Element *frame);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *parent) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;

  private:
    ExtWidget *nodeNumber;
};

//! With `approximation`, the frame of a floating-frame body: its shape-matrix switch comes
//! first of its rows, as that body's vocabulary orders them.
class JORVAKGUI_EXPORT InterfaceNodeFramePropertyDialog : public FramePropertyDialog {
    Q_OBJECT
  public:
    InterfaceNodeFramePropertyDialog(Element *frame, bool approximation);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *parent) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;

  private:
    std::vector<ExtWidget *> rows;
};

//! Reads and writes only the internal frame's switch and plot features in its owner's element.
class JORVAKGUI_EXPORT InternalFramePropertyDialog : public ElementPropertyDialog {
    Q_OBJECT
  public:
    explicit InternalFramePropertyDialog(Element *frame);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *parent) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;

  private:
    ExtWidget *visu;
};

}

#endif
