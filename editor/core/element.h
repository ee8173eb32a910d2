#ifndef JORVAKGUI_CORE_ELEMENT_H
#define JORVAKGUI_CORE_ELEMENT_H

// The base of every model element item (frames, contours, groups and the system, objects,
// links, constraints, observers): its containing element, its ID (the window's element
// counter at construction, entered in the window's ID map and erased from it with the
// element when it still maps to it), its enabled state and its reference path. The child
// accessors are empty here; containers override them.

#include "editor/core/embed_item_data.h"
#include "editor/core/namespaces.h"
#include <string>
#include <typeinfo>
#include <vector>

namespace JorvakGUI {

class Frame;
class Contour;
class Group;
class Object;
class Link;
class Constraint;
class Observer;

class Element;

//! Builds the property dialog of an element; installed by the dialogs layer when the library
//! loads (the core may not include that layer), under the name of the dialog.
using ElementDialogMaker = QDialog *(*)(Element *);
JORVAKGUI_EXPORT void setElementDialogMaker(const std::string &dialog, ElementDialogMaker make);
//! The maker installed under that name, or null.
JORVAKGUI_EXPORT ElementDialogMaker elementDialogMaker(const std::string &dialog);

//! The name of the property dialog that the class of that type opens; null for a class no
//! registration named one.
JORVAKGUI_EXPORT const char *propertyDialogName(const std::type_info &type);

namespace Detail {
JORVAKGUI_EXPORT void setPropertyDialogName(const std::type_info &type, const char *dialog);
}

class JORVAKGUI_EXPORT Element : public EmbedItemData {
  public:
    Element();
    ~Element() override;

    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    bool getEnabled() const override { return enabled; }
    EmbedItemData *getEmbedItemParent() override;
    EmbedItemData *getDedicatedItem() override;
    //! Enabled exactly when it and every enclosing element is active; redraws its rows.
    void updateStatus() override;
    //! The dialog its class's registration names, from the maker installed for that name;
    //! null when none is.
    QDialog *createPropertyDialog() override;

    virtual QString getXMLName();
    virtual xercesc::DOMElement *getXMLFrames() { return nullptr; }
    virtual xercesc::DOMElement *getXMLContours() { return nullptr; }
    virtual xercesc::DOMElement *getXMLGroups() { return nullptr; }
    virtual xercesc::DOMElement *getXMLObjects() { return nullptr; }
    virtual xercesc::DOMElement *getXMLLinks() { return nullptr; }
    virtual xercesc::DOMElement *getXMLConstraints() { return nullptr; }
    virtual xercesc::DOMElement *getXMLObservers() { return nullptr; }
    virtual xercesc::DOMElement *getXMLFrame() { return nullptr; }
    //! A new element of getXMLType() named getType(), appended to `parent` (a document or an
    //! element); no wrapper.
    virtual xercesc::DOMElement *createXMLElement(xercesc::DOMNode *parent);
    //! The child of that kind word and name (containers), or null.
    virtual Element *getChildByContainerAndName(const QString &container, const QString &name) const;
    virtual int getNumberOfFrames() { return 0; }
    virtual int getNumberOfContours() { return 0; }
    virtual int getNumberOfGroups() { return 0; }
    virtual int getNumberOfObjects() { return 0; }
    virtual int getNumberOfLinks() { return 0; }
    virtual int getNumberOfConstraints() { return 0; }
    virtual int getNumberOfObservers() { return 0; }
    virtual int getIndexOfFrame(Frame *) { return -1; }
    virtual int getIndexOfContour(Contour *) { return -1; }
    virtual int getIndexOfGroup(Group *) { return -1; }
    virtual int getIndexOfObject(Object *) { return -1; }
    virtual int getIndexOfLink(Link *) { return -1; }
    virtual int getIndexOfConstraint(Constraint *) { return -1; }
    virtual int getIndexOfObserver(Observer *) { return -1; }
    virtual Frame *getFrame(int) const { return nullptr; }
    virtual Contour *getContour(int) const { return nullptr; }
    virtual Group *getGroup(int) const { return nullptr; }
    virtual Object *getObject(int) const { return nullptr; }
    virtual Link *getLink(int) const { return nullptr; }
    virtual Constraint *getConstraint(int) const { return nullptr; }
    virtual Observer *getObserver(int) const { return nullptr; }
    virtual Frame *getFrame(const QString &) const { return nullptr; }
    virtual void setFrame(Frame *, int) {}
    virtual void setContour(Contour *, int) {}
    virtual void setGroup(Group *, int) {}
    virtual void setObject(Object *, int) {}
    virtual void setLink(Link *, int) {}
    virtual void setConstraint(Constraint *, int) {}
    virtual void setObserver(Observer *, int) {}
    virtual void addFrame(Frame *) {}
    virtual void addContour(Contour *) {}
    virtual void addGroup(Group *) {}
    virtual void addObject(Object *) {}
    virtual void addLink(Link *) {}
    virtual void addConstraint(Constraint *) {}
    virtual void addObserver(Observer *) {}
    virtual void removeElement(Element *) {}
    //! The element menu (edit, export, copy, cut, remove, array/pattern, enable).
    QMenu *createContextMenu() override;
    virtual QMenu *createFrameContextMenu() { return nullptr; }
    virtual Plexary::FQN getPlotFeatureType() const { return Plexary::FQN(); }
    //! The plot features a new element of the kind switches on (each a plotFeature written by
    //! createXMLElement), so that a model built from scratch writes results one can plot.
    virtual std::vector<Plexary::FQN> getNewPlotFeatures() const { return {}; }

    static QString getTypeStatic() { return "Element"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % "Element"; }
    static const TypePath &getTypePathStatic() { return typePathOf<Element, TreeItemData>(); }

    Element *getParent() const { return parent; }
    void setParent(Element *p) { parent = p; }
    const std::string &getID() const { return ID; }

    //! Tells the element tree that the rows directly below this element's row changed.
    void emitDataChangedOnChildren();
    //! The path from the system (relative false) or from `ref` (relative true), in the
    //! syntax of the model files' references; empty without a system above.
    QString getXMLPath(Element *ref, bool relative);

  protected:
    Element *parent = nullptr;
    std::string ID;
    bool enabled = true;
};

}

#endif
