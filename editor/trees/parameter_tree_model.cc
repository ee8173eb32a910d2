/*
 * Shows the parameters of an item and of the embed items around it as nested levels. showLevelsOf
 * clears the model and adds one level after another, each below the row of the level before, whose
 * parameters are already in place.
 */
#include "editor/trees/parameter_tree_model.h"
#include "editor/core/embed_item_data.h"
#include "editor/core/parameter.h"

namespace JorvakGUI {

ParameterTreeModel::ParameterTreeModel(QObject *parent) : TreeModel(parent) {}

void ParameterTreeModel::createParameterItem(Parameters *parameters, const QModelIndex &parent) {
  const QModelIndex i = appendItem(parameters, parent);
  // The outermost level is taken to be top-level row 0, so the model must be empty before it is
  // added.
  parameters->setModelIndex(parent.isValid() ? i : index(0, 0, parent));
  updateParameterItem(parameters);
}

void ParameterTreeModel::updateParameterItem(Parameters *parameters) {
  const QModelIndex q = parameters->getModelIndex();
  EmbedItemData *item = parameters->getParent();
  for (int i = 0; i < item->getNumberOfParameters(); ++i)
    createParameterItem(item->getParameter(i), q);
}

void ParameterTreeModel::showLevelsOf(EmbedItemData *item) {
  removeRows(0, rowCount());
  std::vector<EmbedItemData *> levels = item->getEmbedItemParents();
  levels.push_back(item);
  QModelIndex parent;
  for (EmbedItemData *level : levels) {
    createParameterItem(level->getParametersItem(), parent);
    parent = level->getParametersItem()->getModelIndex();
  }
}

void ParameterTreeModel::createParameterItem(Parameter *parameter, const QModelIndex &parent) {
  const int n = rowCount(parent);
  int pos = n;
  // A nested level can only be the last row. With rows a, b and a nested level, n is 3 and the new
  // parameter goes to position 2, pushing the level to row 3.
  if (n > 0 && dynamic_cast<Parameters *>(getItem(index(n - 1, 0, parent))->getItemData()))
    pos = n - 1;
  // The index is stored before the parameter refreshes itself.
  parameter->setModelIndex(insertItem(parameter, parent, pos));
  parameter->updateValue();
}

}
