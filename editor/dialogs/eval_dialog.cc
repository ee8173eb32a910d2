/*
 * Shows evaluated values in a modal window, as a table or as a highlighted text. Numeric input is
 * parsed once into numbers, formatted into varf and copied from there into the table cells. A
 * change of format or precision repeats only the last two steps, through updateWidget. Text input
 * skips the formatting, so varf stays the copy of var it began as.
 */
#include "editor/dialogs/eval_dialog.h"
#include "editor/core/main_window_interface.h"
#include "editor/widgets/values/highlighters.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "preprocessor/eval.h"
#include <iostream>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace JorvakGUI {

namespace {
constexpr const char *evalDialogKey = "evaldialog/geometry";

// exec blocks until the window is closed, so the dialog can live on the stack.
void openEvalDialog(const QStringMatrix &A, int varType, QWidget *parent) {
  EvalDialog dialog(A, varType, parent);
  dialog.exec();
}

// The value widgets reach this dialog through their opener, installed when the library loads.
const bool installed = (setEvalDialogOpener(&openEvalDialog), true);
}

EvalDialog::EvalDialog(const std::vector<std::vector<QString>> &var_, int varType, QWidget *parent)
  : KeepsGeometry<QDialog>(evalDialogKey, parent), var(var_), varf(var_), type(varType) {
  (void)installed;
  if (type == 0) {
    // Parsed once: a change of format or precision only formats again.
    numbers.resize(var.size());
    for (std::size_t i = 0; i < var.size(); ++i) {
      numbers[i].reserve(var[i].size());
      for (const QString &v : var[i])
        numbers[i].push_back(v.toDouble());
    }
  }
  auto *layout = new QVBoxLayout;
  setLayout(layout);
  auto *grid = new QGridLayout;
  layout->addLayout(grid);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  if (type == 0) {
    grid->addWidget(new QLabel("Format:"), 0, 0);
    format = new QComboBox;
    format->addItems({"e", "E", "f", "g", "G"});
    // Index 3 is "g", for which the precision of 6 counts significant digits. Both defaults are
    // set before the connections below, so they do not call updateWidget while there is no table
    // yet.
    format->setCurrentIndex(3);
    grid->addWidget(format, 0, 1);
    grid->addWidget(new QLabel("Precision:"), 0, 2);
    precision = new QSpinBox;
    precision->setValue(6);
    grid->addWidget(precision, 0, 3);
    connect(format, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EvalDialog::updateWidget);
    connect(precision, QOverload<int>::of(&QSpinBox::valueChanged), this, &EvalDialog::updateWidget);
  }
  // Needs the two boxes above when the values are numbers, and must come before the table is
  // filled from varf.
  formatVariables();

  const bool single = var.size() == 1 && var[0].size() == 1;
  // Numbers get a table even for a single value. A text gets one only for several entries; an
  // empty result leaves the text view blank.
  if (type == 0 || var.size() > 1 || (var.size() == 1 && var[0].size() > 1)) {
    const int rows = static_cast<int>(varf.size());
    // The first row sets the number of columns; cells that a shorter row lacks get no item, which
    // updateWidget checks for.
    const int cols = varf.empty() ? 0 : static_cast<int>(varf[0].size());
    tab = new QTableWidget(rows, cols);
    {
      // Filled before it is shown: no view needs to hear of each cell.
      const QSignalBlocker quiet(tab->model());
      for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols && j < static_cast<int>(varf[i].size()); ++j)
          tab->setItem(i, j, new QTableWidgetItem(varf[i][j]));
    }
    grid->addWidget(tab, 1, 0, 1, 5);
  } else {
    text = new QPlainTextEdit;
    prepareExpressionEditor(text);
    if (single)
      text->setPlainText(var[0][0]);
    grid->addWidget(text, 1, 0, 1, 5);
  }
  grid->setColumnStretch(4, 10);
  setWindowTitle("Expression evaluation");
}

void EvalDialog::formatVariables() {
  if (type != 0)
    return;
  const QString f = format->currentText();
  const char c = f.isEmpty() ? 0 : f[0].toLatin1();
  const int p = precision->value();
  // Starts from the stored doubles, not from the texts shown, so lowering the precision and
  // raising it again loses no digits: 1234.5 is 1.23e+03 with "e" and 2, and 1234.5 again with "g"
  // and 6.
  for (std::size_t i = 0; i < numbers.size(); ++i)
    for (std::size_t j = 0; j < numbers[i].size(); ++j)
      varf[i][j] = QString::number(numbers[i][j], c, p);
}

void EvalDialog::updateWidget() {
  formatVariables();
  if (!tab)
    return;
  {
    // Every cell changes: the view repaints once instead of hearing of each.
    const QSignalBlocker quiet(tab->model());
    for (int i = 0; i < tab->rowCount(); ++i)
      for (int j = 0; j < tab->columnCount(); ++j)
        if (QTableWidgetItem *item = tab->item(i, j); item && j < static_cast<int>(varf[i].size()))
          item->setText(varf[i][j]);
  }
  // The blocked model told the view nothing, so without this the old texts could stay on screen.
  tab->viewport()->update();
}

}
