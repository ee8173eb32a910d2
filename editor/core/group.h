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
    void addFrame(Frame *e) override { adopt(frame, e); }
    void addContour(Contour *e) override { adopt(contour, e); }
    void addGroup(Group *e) override { adopt(group, e); }
    void addObject(Object *e) override { adopt(object, e); }
    void addLink(Link *e) override { adopt(link, e); }
    void addConstraint(Constraint *e) override { adopt(constraint, e); }
    void addObserver(Observer *e) override { adopt(observer, e); }
    //! Takes the element out of its list (the caller deletes it).
    void removeElement(Element *e) override;

  protected:
    template<class T> static int indexIn(const std::vector<T *> &list, T *e) {
      for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == e)
          return static_cast<int>(i);
      return -1;
    }
    template<class T> void adopt(std::vector<T *> &list, T *e) {
      list.push_back(e);
      e->setParent(this);
    }
    //! Reads one container: an item per element child (skipped when none can be made).
    template<class T> void createChildren(xercesc::DOMElement *container, std::vector<T *> &list);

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
