#include "editor/dialogs/results/state_table_dialog.h"
#include "editor/core/main_window_interface.h"
#include "editor/dialogs/results/analysis_results.h"
#include <QDialogButtonBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace JorvakGUI {

StateTableDialog::StateTableDialog(QWidget *parent) : KeepsGeometry<QDialog>("statetabledialog/geometry", parent) {
  setWindowTitle("State table");
  auto *layout = new QVBoxLayout;
  setLayout(layout);
  list = new QTreeWidget;
  list->setHeaderLabels({"State number", "Element name", "State label", "Label number"});
  list->resizeColumnToContents(1);
  layout->addWidget(list);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  updateWidget();
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

void StateTableDialog::updateWidget() {
  const RunTable table = readRunTable(mw->getRunDirectory() / "statetable.asc");
  list->clear();
  QList<QTreeWidgetItem *> rows;
  rows.reserve(table.size());
  for (int i = 0; i < table.size(); ++i)
    rows.append(tableRow(i + 1, table, i));
  list->addTopLevelItems(rows);
}

}
