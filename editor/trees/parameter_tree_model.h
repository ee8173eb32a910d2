#ifndef JORVAKGUI_TREES_PARAMETER_TREE_MODEL_H
#define JORVAKGUI_TREES_PARAMETER_TREE_MODEL_H

// The parameter tree: one Parameters row per level of the selected item's chain of embed
// items, outermost at the top; a level's rows are its parameters, then the row of the next
// inner level (none at the selected item's own level). A parameter added later still goes in
// front of the nested level's row.

#include "editor/trees/tree_model.h"

namespace JorvakGUI {

class EmbedItemData;
class Parameter;
class Parameters;

class JORVAKGUI_EXPORT ParameterTreeModel : public TreeModel {
  public:
    explicit ParameterTreeModel(QObject *parent = nullptr);

    //! Appends the level's row below `parent` (the invalid root index for the outermost
    //! level), stores its index and adds the rows of the item's parameters.
    void createParameterItem(Parameters *parameters, const QModelIndex &parent = QModelIndex());
    //! A row for every parameter of the level's item, in the item's order.
    void updateParameterItem(Parameters *parameters);
    //! The parameter's row below a level's row, in front of a nested level's row; the
    //! parameter then refreshes itself (texts, hidden row).
    void createParameterItem(Parameter *parameter, const QModelIndex &parent);
    //! Replaces the rows by the levels of the item: its embed-item parents, outermost first,
    //! then the item itself, each nested in the one before.
    void showLevelsOf(EmbedItemData *item);
};

}

#endif
