#ifndef JORVAKGUI_CORE_TREE_ITEM_DATA_H
#define JORVAKGUI_CORE_TREE_ITEM_DATA_H

// The roots of the editor's item model: ObjectFactoryBase (everything the object factory
// makes), TreeItemData (every row of the element, parameter and file trees) and
// ContainerItemData (the row of one child container of an element). The tree models hold
// their rows without owning them; an item is owned by whoever created it.

#include "editor/core/export.h"
#include "xmlhelper/dom.h"
#include <typeinfo>
#include <utility>
#include <vector>
#include <QIcon>
#include <QModelIndex>
#include <QString>

class QMenu;

namespace JorvakGUI {

class Element;

//! A type path: (display name, type) from the root class down to the class itself.
using TypePath = std::vector<std::pair<QString, const std::type_info *>>;

class JORVAKGUI_EXPORT ObjectFactoryBase {
  public:
    virtual Plexary::FQN getXMLType() const = 0;
    virtual QString getType() const = 0;
    virtual ~ObjectFactoryBase() = default;
    //! Empty: the factory's root has no level of its own.
    static const TypePath &getTypePathStatic();
};

//! Builds the type path of T once: the path of its base followed by T's own entry.
template<class T, class Base>
const TypePath &typePathOf() {
  static const TypePath path = [] {
    TypePath p = Base::getTypePathStatic();
    p.emplace_back(T::getTypeStatic(), &typeid(T));
    return p;
  }();
  return path;
}

class JORVAKGUI_EXPORT TreeItemData : public ObjectFactoryBase {
  public:
    TreeItemData() = default;
    TreeItemData(const TreeItemData &) = delete;
    TreeItemData &operator=(const TreeItemData &) = delete;

    Plexary::FQN getXMLType() const override { return Plexary::FQN("", "dummy"); }
    QString getType() const override { return "Type"; }
    //! Deletes the owned rows first.
    ~TreeItemData() override;
    virtual QString getName() const { return "Name"; }
    //! What the item's row shows as its name: the name, unless the item stands in for it.
    virtual QString getRowName() const { return getName(); }
    virtual QString getValue() const { return "Value"; }
    virtual QString getReference() const { return "Reference"; }
    virtual QString getComment() const { return "Comment"; }
    virtual bool getEnabled() const { return true; }
    virtual bool hasReference() const { return false; }
    //! A new menu owned by the caller, or null.
    virtual QMenu *createContextMenu() { return nullptr; }

    static QString getTypeStatic() { return "Type"; }
    //! ("Type", TreeItemData).
    static const TypePath &getTypePathStatic();

    const QModelIndex &getModelIndex() const { return modelIndex; }
    void setModelIndex(const QModelIndex &index) { modelIndex = index; }
    const QIcon &getIcon() const { return icon; }
    void setIcon(const QIcon &icon_) { icon = icon_; }
    //! Takes ownership of a row (the container rows of an element).
    void addOwnedItem(TreeItemData *item) { ownedItems.push_back(item); }
    const std::vector<TreeItemData *> &getOwnedItems() const { return ownedItems; }

  protected:
    std::vector<TreeItemData *> ownedItems;
    QPersistentModelIndex modelIndex;
    QIcon icon;
};

//! The row of one child container of an element (frames, contours, ...); owned by the element.
class JORVAKGUI_EXPORT ContainerItemData : public TreeItemData {
  public:
    explicit ContainerItemData(Element *element_);
    QString getType() const override { return ""; }
    QString getValue() const override { return ""; }
    QString getReference() const override { return ""; }
    QString getComment() const override { return ""; }
    bool getEnabled() const override;
    Element *getElement() const { return element; }

  protected:
    Element *element;
};

}

#endif
