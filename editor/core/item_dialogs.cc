/*
 * Keeps a map from element name to dialog maker, created on first use so that makers can be
 * installed during static initialization in any order.
 */
#include "editor/core/item_dialogs.h"
#include <map>

namespace JorvakGUI {

namespace {
std::map<Plexary::FQN, ItemDialogMaker> &makers() {
  static std::map<Plexary::FQN, ItemDialogMaker> m;
  return m;
}
}

// A later maker for the same name replaces the earlier one.
void setItemDialogMaker(const Plexary::FQN &xmlType, ItemDialogMaker make) { makers()[xmlType] = make; }

QDialog *makeItemDialog(const Plexary::FQN &xmlType, TreeItemData *item) {
  auto it = makers().find(xmlType);
  return it == makers().end() ? nullptr : it->second(item);
}

}
