#ifndef JORVAKGUI_CORE_KINDS_H
#define JORVAKGUI_CORE_KINDS_H

// The element kinds below Element (frames, contours, objects, links, constraints, observers)
// with the internal frame "I" of a group and the fallback items that stand for elements no
// registered class knows (they keep their element's XML unchanged). Group, the system and the
// solvers have headers of their own. The element classes of the kinds derive from these.

#include "editor/core/element.h"
#include "editor/core/object_factory.h"
#include <initializer_list>
#include <QStringList>
#include <vector>

namespace JorvakGUI {

#define JORVAKGUI_KIND_STATICS(Class, Base, ns, xml, display)                                                     \
  Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }                                          \
  QString getType() const override { return getTypeStatic(); }                                                     \
  static QString getTypeStatic() { return display; }                                                               \
  static Plexary::FQN getXMLTypeStatic() { return ns % xml; }                                                      \
  static const TypePath &getTypePathStatic() { return typePathOf<Class, Base>(); }

class JORVAKGUI_EXPORT Frame : public Element {
  public:
    Frame();
    JORVAKGUI_KIND_STATICS(Frame, Element, JORVAK, "Frame", "Frame")
    QMenu *createContextMenu() override;
    //! Besides the base's work: the first enableGlimra child (kernel namespace, for every
    //! frame class) gets the processing instruction GLIMRA_ID with the frame's ID.
    xercesc::DOMElement *processIDAndHref(xercesc::DOMElement *e) override;
};

class JORVAKGUI_EXPORT FixedRelativeFrame : public Frame {
  public:
    JORVAKGUI_KIND_STATICS(FixedRelativeFrame, Frame, JORVAK, "FixedRelativeFrame", "Fixed relative frame")
};

class JORVAKGUI_EXPORT NodeFrame : public Frame {
  public:
    JORVAKGUI_KIND_STATICS(NodeFrame, Frame, JORVAKFLEX, "NodeFrame", "Node frame")
};

//! Frame 0 of an owner ("I" of a group, "C" of a rigid body, "K" of a flexible body): no
//! element of its own; its settings (its visualisation switch and plot features) stand in the
//! owner's element, which the owner never strips of them.
class JORVAKGUI_EXPORT InternalFrame : public Frame {
  public:
    InternalFrame(const QString &name, const Plexary::FQN &visuTag, const Plexary::FQN &plotTag);
    QString getName() const override { return internalName; }
    QString getXMLName() override { return internalName; }
    const Plexary::FQN &getVisuTag() const { return visuTag; }
    const Plexary::FQN &getPlotTag() const { return plotTag; }
    const Plexary::FQN &getSwitchType() const { return visuTag; }
    Plexary::FQN getPlotFeatureType() const override { return plotTag; }
    //! Takes the switch and the first run of plot-feature entries out of the owner's element,
    //! each with the text node right before it; nothing else of the owner changes.
    void removeXMLElements() override;
    //! "Edit" only: the frame is no element of its own.
    QMenu *createContextMenu() override;
    JORVAKGUI_KIND_STATICS(InternalFrame, Frame, JORVAK, "InternalFrame", "Internal frame")

  private:
    QString internalName;
    Plexary::FQN visuTag, plotTag;
};

class JORVAKGUI_EXPORT Contour : public Element {
  public:
    Contour();
    JORVAKGUI_KIND_STATICS(Contour, Element, JORVAK, "Contour", "Contour")
    QMenu *createContextMenu() override;
    //! Besides the base's work: the first enableGlimra child of the contour's own namespace
    //! gets the processing instruction GLIMRA_ID with the contour's ID as its first child, so
    //! that a pick in the viewer leads back to the contour.
    xercesc::DOMElement *processIDAndHref(xercesc::DOMElement *e) override;
};

class JORVAKGUI_EXPORT Object : public Element {
  public:
    Object();
    JORVAKGUI_KIND_STATICS(Object, Element, JORVAK, "Object", "Object")
    QMenu *createContextMenu() override;
    //! The generalized position and velocity.
    std::vector<Plexary::FQN> getNewPlotFeatures() const override;
};

//! An object with frames and contours of its own (shown in two container rows). It owns both
//! lists; the concrete bodies name the XML containers and read the children.
class JORVAKGUI_EXPORT Body : public Object {
  public:
    Body();
    //! Deletes the frames, then the contours.
    ~Body() override;
    JORVAKGUI_KIND_STATICS(Body, Object, JORVAK, "Body", "Body")

    //! "Frame" (through the virtual getFrame) or "Contour", exactly; any other word: null.
    Element *getChildByContainerAndName(const QString &container, const QString &name) const override;
    int getNumberOfFrames() override { return static_cast<int>(frame.size()); }
    int getNumberOfContours() override { return static_cast<int>(contour.size()); }
    int getIndexOfFrame(Frame *e) override;
    int getIndexOfContour(Contour *e) override;
    Frame *getFrame(int i) const override { return frame[i]; }
    Contour *getContour(int i) const override { return contour[i]; }
    //! The first of that name, or null.
    Frame *getFrame(const QString &name) const override;
    Contour *getContour(const QString &name) const;
    //! Puts the pointer at position i; the one there is neither deleted nor detached.
    void setFrame(Frame *e, int i) override { frame[i] = e; }
    void setContour(Contour *e, int i) override { contour[i] = e; }
    //! Appends and adopts: the body becomes the parent; a child without dedicated file items
    //! takes the body's file for both.
    void addFrame(Frame *e) override;
    void addContour(Contour *e) override;
    //! Takes a frame or contour of this body out of its list and deletes it; anything else
    //! (null, another body's child) is left alone.
    void removeElement(Element *e) override;
    //! Deletes every frame and contour.
    void clear() override;
    //! The body's status, then each frame's and contour's.
    void updateStatus() override;

  protected:
    template<class T> void adopt(std::vector<T *> &list, T *e);
    //! Deletes every child but frame 0 (the owner's internal frame).
    void clearButInternalFrame();

    std::vector<Frame *> frame;
    std::vector<Contour *> contour;
};

class JORVAKGUI_EXPORT Link : public Element {
  public:
    Link();
    JORVAKGUI_KIND_STATICS(Link, Element, JORVAK, "Link", "Link")
    QMenu *createContextMenu() override;
    //! The generalized relative position and force; for the signals of the control vocabulary
    //! their signal.
    std::vector<Plexary::FQN> getNewPlotFeatures() const override;
};

class JORVAKGUI_EXPORT Constraint : public Element {
  public:
    Constraint();
    JORVAKGUI_KIND_STATICS(Constraint, Element, JORVAK, "Constraint", "Constraint")
    QMenu *createContextMenu() override;
};

class JORVAKGUI_EXPORT Observer : public Element {
  public:
    Observer();
    JORVAKGUI_KIND_STATICS(Observer, Element, JORVAK, "Observer", "Observer")
    QMenu *createContextMenu() override;
};

//! The first child element of `e` of the name `local` in `ns`, or null. The runner's copy is
//! walked with it: it transcodes nothing per child, and `local` must be a literal (or another
//! string that lives to the end of the program), which it transcodes once.
JORVAKGUI_EXPORT xercesc::DOMElement *firstChildNamed(const xercesc::DOMElement *e, const Namespace &ns,
                                                      const char *local);
//! Marks the first child of `e` of that name (as firstChildNamed) with the processing
//! instruction GLIMRA_ID holding `id`, as its first child node (no such child: nothing).
JORVAKGUI_EXPORT void markSwitch(xercesc::DOMElement *e, const Namespace &ns, const char *local, const std::string &id);
//! Removes every child node of `e` (text, comments and instructions too) but the nodes `keep`
//! and the elements of the names `keepNames`.
JORVAKGUI_EXPORT void removeChildNodesBut(xercesc::DOMElement *e, std::initializer_list<const xercesc::DOMNode *> keep,
                                          std::initializer_list<Plexary::FQN> keepNames);
//! A new empty container `name` in `owner`, placed before the first child element that is
//! neither one of `leading` (the names the schema puts before it) nor a plot feature or plot
//! attribute of the element base (which stand first in every element); at the end when all are.
JORVAKGUI_EXPORT xercesc::DOMElement *createContainerAt(xercesc::DOMElement *owner, const Plexary::FQN &name,
                                                        const std::vector<Plexary::FQN> &leading);
//! The node of an item in its container: its Embed wrapper, or its element.
inline const xercesc::DOMNode *containerNodeOf(const EmbedItemData *item) {
  return item->getEmbedXMLElement() ? item->getEmbedXMLElement() : item->getXMLElement();
}
//! Hands the items, from `first` on, their elements of the runner's copy: `original` (the
//! container in the editor's document) and `copy` (its copy) are walked together, and a child
//! no item stands for (one skipped when the container was read) is passed over, so that every
//! item gets its own element whatever was skipped.
template<class T>
void processInOrder(const xercesc::DOMElement *original, xercesc::DOMElement *copy, const std::vector<T *> &items,
                    std::size_t first) {
  if (!original || !copy)
    return;
  std::size_t i = first;
  const xercesc::DOMElement *o = original->getFirstElementChild();
  for (xercesc::DOMElement *c = copy->getFirstElementChild(); o && c && i < items.size();
       o = o->getNextElementSibling(), c = c->getNextElementSibling())
    if (containerNodeOf(items[i]) == o)
      items[i++]->processIDAndHref(c);
}

// Fallback items: the element as it is, shown by its name; they create nothing below them.
#define JORVAKGUI_UNKNOWN(Class, Base, xml, display)                                                               \
  class JORVAKGUI_EXPORT Class : public Base {                                                                     \
    public:                                                                                                        \
      Class();                                                                                                     \
      void create() override { updateName(); }                                                                     \
      /* the raw XML editor of the element */                                                                     \
      QDialog *createPropertyDialog() override;                                                                    \
      JORVAKGUI_KIND_STATICS(Class, Base, JORVAK, xml, display)                                                    \
  };

JORVAKGUI_UNKNOWN(UnknownFixedRelativeFrame, FixedRelativeFrame, "UnknownFixedRelativeFrame_dummy",
                  "Unknown fixed relative frame")
JORVAKGUI_UNKNOWN(UnknownNodeFrame, NodeFrame, "UnknownNodeFrame_dummy", "Unknown node frame")
JORVAKGUI_UNKNOWN(UnknownContour, Contour, "UnknownContour_dummy", "Unknown contour")
JORVAKGUI_UNKNOWN(UnknownObject, Object, "UnknownObject_dummy", "Unknown object")
JORVAKGUI_UNKNOWN(UnknownLink, Link, "UnknownLink_dummy", "Unknown link")
JORVAKGUI_UNKNOWN(UnknownConstraint, Constraint, "UnknownConstraint_dummy", "Unknown constraint")
JORVAKGUI_UNKNOWN(UnknownObserver, Observer, "UnknownObserver_dummy", "Unknown observer")

#undef JORVAKGUI_UNKNOWN

//! The names of the children of `parent` of the kind of `of` (frames for a frame, objects for
//! an object, ...), `except`'s left out: the names an element of that kind cannot take there,
//! since the runner refuses two of one kind and one name in a container. None without a
//! parent. O(children).
JORVAKGUI_EXPORT QStringList namesOfKindIn(Element *parent, const Element *of, const Element *except);

}

#endif
