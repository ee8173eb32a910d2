#ifndef JORVAKGUI_CORE_GROUP_H
#define JORVAKGUI_CORE_GROUP_H

// A group: seven ordered, owning child lists (frames, contours, groups, objects, links,
// constraints, observers) read container by container from its element, with frame "I" as
// frame 0, and the accessors by index. The system is a group.

#include "editor/core/kinds.h"
#include <vector>

namespace JorvakGUI {

class JORVAKGUI_EXPORT Group : public Element {
  public:
    Group();
    //! Deletes the items of all seven lists, frame "I" included.
    ~Group() override;
    JORVAKGUI_KIND_STATICS(Group, Element, JORVAK, "Group", "Group")

    //! The element with its seven containers and enableGlimraFrameI.
    xercesc::DOMElement *createXMLElement(xercesc::DOMNode *parent) override;
    //! The name, then the children of each container through the embedding (a child
    //! without item is skipped).
    void create() override;
    void clear() override;
    //! Removes every child node but the seven containers, enableGlimraFrameI and
    //! plotFeatureFrameI.
    void removeXMLElements() override;
    //! Pairs the children of the copy's containers with the items: a child of the copy that
    //! the editor skipped when it read the containers is passed over, so that every item
    //! gets its own element.
    xercesc::DOMElement *processIDAndHref(xercesc::DOMElement *e) override;
    void setDedicatedFileItem(FileItemData *file) override;
    void setDedicatedParameterFileItem(FileItemData *file) override;
    void updateStatus() override;
    QMenu *createContextMenu() override;
    QMenu *createFrameContextMenu() override;

    xercesc::DOMElement *getXMLFrames() override { return frames; }
    xercesc::DOMElement *getXMLContours() override { return contours; }
    xercesc::DOMElement *getXMLGroups() override { return groups; }
    xercesc::DOMElement *getXMLObjects() override { return objects; }
    xercesc::DOMElement *getXMLLinks() override { return links; }
    xercesc::DOMElement *getXMLConstraints() override { return constraints; }
    xercesc::DOMElement *getXMLObservers() override { return observers; }
    xercesc::DOMElement *getXMLFrame() override;
    Element *getChildByContainerAndName(const QString &container, const QString &name) const override;

    int getNumberOfFrames() override { return static_cast<int>(frame.size()); }
    int getNumberOfContours() override { return static_cast<int>(contour.size()); }
    int getNumberOfGroups() override { return static_cast<int>(group.size()); }
    int getNumberOfObjects() override { return static_cast<int>(object.size()); }
    int getNumberOfLinks() override { return static_cast<int>(link.size()); }
    int getNumberOfConstraints() override { return static_cast<int>(constraint.size()); }
    int getNumberOfObservers() override { return static_cast<int>(observer.size()); }
    int getIndexOfFrame(Frame *e) override { return indexIn(frame, e); }
    int getIndexOfContour(Contour *e) override { return indexIn(contour, e); }
    int getIndexOfGroup(Group *e) override { return indexIn(group, e); }
    int getIndexOfObject(Object *e) override { return indexIn(object, e); }
    int getIndexOfLink(Link *e) override { return indexIn(link, e); }
    int getIndexOfConstraint(Constraint *e) override { return indexIn(constraint, e); }
    int getIndexOfObserver(Observer *e) override { return indexIn(observer, e); }
    Frame *getFrame(int i) const override { return frame[i]; }
    Contour *getContour(int i) const override { return contour[i]; }
    Group *getGroup(int i) const override { return group[i]; }
    Object *getObject(int i) const override { return object[i]; }
    Link *getLink(int i) const override { return link[i]; }
    Constraint *getConstraint(int i) const override { return constraint[i]; }
    Observer *getObserver(int i) const override { return observer[i]; }
    Frame *getFrame(const QString &name) const override;
    void setFrame(Frame *e, int i) override { frame[i] = e; }
    void setContour(Contour *e, int i) override { contour[i] = e; }
    void setGroup(Group *e, int i) override { group[i] = e; }
    void setObject(Object *e, int i) override { object[i] = e; }
    void setLink(Link *e, int i) override { link[i] = e; }
    void setConstraint(Constraint *e, int i) override { constraint[i] = e; }
    void setObserver(Observer *e, int i) override { observer[i] = e; }
    //! Append and adopt the child (see adopt); a container the group's element lacks is
    //! created at its place first, so that the child's element has somewhere to go.
    void addFrame(Frame *e) override { addTo(0, frame, e); }
    void addContour(Contour *e) override { addTo(1, contour, e); }
    void addGroup(Group *e) override { addTo(2, group, e); }
    void addObject(Object *e) override { addTo(3, object, e); }
    void addLink(Link *e) override { addTo(4, link, e); }
    void addConstraint(Constraint *e) override { addTo(5, constraint, e); }
    void addObserver(Observer *e) override { addTo(6, observer, e); }
    //! Takes a child of this group (not frame "I") out of its list and deletes it; anything
    //! else (null, another element's child) is left alone.
    void removeElement(Element *e) override;

  protected:
    template<class T> static int indexIn(const std::vector<T *> &list, T *e) {
      for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == e)
          return static_cast<int>(i);
      return -1;
    }
    //! Appends the child and makes the group its parent; a child without dedicated file items
    //! is stored in the group's file for both (its parameters too).
    template<class T, class U> void adopt(std::vector<T *> &list, U *e) {
      list.push_back(e);
      e->setParent(this);
      if (!e->getDedicatedFileItem())
        e->setDedicatedFileItem(dedicatedFileItem);
      if (!e->getDedicatedParameterFileItem())
        e->setDedicatedParameterFileItem(dedicatedFileItem);
      e->updateStatus();
    }
    //! The container of that index (frames 0 ... observers 6), created when missing.
    xercesc::DOMElement *container(int kind);
    template<class T, class U> void addTo(int kind, std::vector<T *> &list, U *e) {
      container(kind);
      adopt(list, e);
    }
    //! Reads one container: an item of kind T per element child, added through the virtual
    //! add operation of its kind (an element no item can be made for is skipped).
    template<class T, class K> void createChildren(xercesc::DOMElement *container, void (Element::*add)(K *));

    std::vector<Frame *> frame;
    std::vector<Contour *> contour;
    std::vector<Group *> group;
    std::vector<Object *> object;
    std::vector<Link *> link;
    std::vector<Constraint *> constraint;
    std::vector<Observer *> observer;
    xercesc::DOMElement *frames = nullptr, *contours = nullptr, *groups = nullptr, *objects = nullptr,
                        *links = nullptr, *constraints = nullptr, *observers = nullptr;
};

//! The group of an element no registered class knows; it creates no children.
class JORVAKGUI_EXPORT UnknownGroup : public Group {
  public:
    //! The group's icon with the mark of an unknown element over it.
    UnknownGroup();
    void create() override { updateName(); }
    //! The raw XML editor of the element.
    QDialog *createPropertyDialog() override;
    xercesc::DOMElement *processIDAndHref(xercesc::DOMElement *e) override { return EmbedItemData::processIDAndHref(e); }
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    static QString getTypeStatic() { return "Unknown group"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % "UnknownGroup_dummy"; }
};

}

#endif
