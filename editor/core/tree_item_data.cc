/*
 * Roots the type paths at an empty list and ties the lifetime of owned rows to the item that holds
 * them.
 */
#include "editor/core/tree_item_data.h"
#include "editor/core/element.h"

namespace JorvakGUI {

const TypePath &ObjectFactoryBase::getTypePathStatic() {
  static const TypePath path;
  return path;
}

const TypePath &TreeItemData::getTypePathStatic() { return typePathOf<TreeItemData, ObjectFactoryBase>(); }

TreeItemData::~TreeItemData() {
  for (TreeItemData *item : ownedItems)
    delete item;
}

// The element deletes this row later, so create it with new.
ContainerItemData::ContainerItemData(Element *element_) : element(element_) { element->addOwnedItem(this); }

bool ContainerItemData::getEnabled() const { return element->getEnabled(); }

}
