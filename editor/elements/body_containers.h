#ifndef JORVAKGUI_ELEMENTS_BODY_CONTAINERS_H
#define JORVAKGUI_ELEMENTS_BODY_CONTAINERS_H

// What the rigid body and the flexible bodies share: an internal frame as frame 0, whose
// settings stand in the body's own element, and the two containers frames and contours of
// the body's vocabulary, read (a missing one as empty), written, cleaned around, paired with
// the runner's copy by identity, and created at their place in the body's element when the
// first child is added to a body read without them. Adds no level to the type paths.

#include "editor/core/kinds.h"
#include <vector>

namespace JorvakGUI {

//! The names a body of this kind keeps in its element.
struct BodyLayout {
    Namespace ns;            //!< of the containers and of the internal frame's entries
    const char *frameName;   //!< the internal frame's name
    const char *switchName;  //!< its visualisation switch
    const char *plotName;    //!< its plot features
    //! The children the schema puts before frames in the body's element (contours come
    //! after frames).
    std::vector<Plexary::FQN> leading;
    //! Whether a new element holds the frames (after frame 0) and contours the body has then.
    bool writesChildren;
};

template<class FrameKind>
class JORVAKGUI_EXPORT BodyWithContainers : public Body {
  public:
    explicit BodyWithContainers(const BodyLayout &layout);
    //! The name, then the frames (after frame 0) and the contours, each added and created.
    void create() override;
    //! Deletes every child but the internal frame.
    void clear() override { clearButInternalFrame(); }
    //! The element with frames, contours and the internal frame's empty switch; with the
    //! layout's writesChildren the frames after frame 0 and the contours write themselves
    //! into the containers.
    xercesc::DOMElement *createXMLElement(xercesc::DOMNode *parent) override;
    //! Keeps the containers and the internal frame's switch and plot features.
    void removeXMLElements() override;
    //! Its children their elements of the copy, the internal frame's switch its ID.
    xercesc::DOMElement *processIDAndHref(xercesc::DOMElement *e) override;
    void setDedicatedFileItem(FileItemData *file) override;
    //! The internal frame's settings stand in the body's element: its parameters go to the
    //! body's own file.
    void setDedicatedParameterFileItem(FileItemData *file) override;
    //! The body's, then those of the frames after frame 0 (whose name is fixed) and the
    //! contours.
    void updateNames() override;
    void updateValues() override;
    void addFrame(Frame *e) override;
    void addContour(Contour *e) override;
    //! As the body's, but the internal frame belongs to the body.
    void removeElement(Element *e) override;
    xercesc::DOMElement *getXMLFrames() override { return frames; }
    xercesc::DOMElement *getXMLContours() override { return contours; }

  protected:
    const BodyLayout &layout;
    xercesc::DOMElement *frames = nullptr, *contours = nullptr;
};

}

#endif
