#include "editor/widgets/values/value_factories.h"
#include "editor/widgets/values/from_file_widget.h"
#include "editor/widgets/values/matrix_widgets.h"
#include "editor/widgets/values/rotation_widgets.h"
#include "editor/widgets/values/vector_widgets.h"

namespace JorvakGUI {

QStringMatrix zeroMatrix(int m, int n, bool identity) {
  QStringMatrix A(m, std::vector<QString>(n, "0"));
  if (identity)
    for (int i = 0; i < m && i < n; ++i)
      A[i][i] = "1";
  return A;
}

void ValueWidgetFactory::addForm(const QString &display, Maker make, bool evalButton) {
  name.push_back(display);
  maker.push_back(std::move(make));
  eval.push_back(evalButton);
}

Widget *ValueWidgetFactory::createWidget(int i) {
  if (i < 0 || i >= getSize())
    return nullptr;
  const std::size_t k = i;
  return new PhysicalVariableWidget(maker[k](), k < unit.size() ? unit[k] : QStringList(),
                                    k < defaultUnit.size() ? defaultUnit[k] : 0, eval[k]);
}

namespace {
auto fileForm() {
  return [] { return new FromFileWidget; };
}
auto editorForm(int varType = 0) {
  return [varType] { return new ExpressionWidget("", varType); };
}
}

StringWidgetFactory::StringWidgetFactory(const QString &value, const QString &placeholder)
  : ValueWidgetFactory(UnitLists(2), UnitIndices(2, 0)) {
  addForm("String", [=] { return new StringWidget(value, placeholder); });
  addForm("Editor", editorForm(1));
}

BoolWidgetFactory::BoolWidgetFactory(const QString &value) : ValueWidgetFactory(UnitLists(2), UnitIndices(2, 0)) {
  addForm("Boolean", [=] { return new BoolWidget(value); });
  addForm("Editor", editorForm());
}

ScalarWidgetFactory::ScalarWidgetFactory(const QString &value, UnitLists unit, UnitIndices defaultUnit,
                                         const QString &defaultValue)
  : ValueWidgetFactory(std::move(unit), std::move(defaultUnit)) {
  addForm("Scalar", [=] { return new ScalarWidget(value, defaultValue); });
  addForm("Editor", editorForm());
}

VecWidgetFactory::VecWidgetFactory(int m, UnitLists unit, UnitIndices defaultUnit, bool transpose, bool table,
                                   bool evalButton)
  : ValueWidgetFactory(std::move(unit), std::move(defaultUnit)) {
  const std::vector<QString> x(m, "0");
  if (table)
    addForm("Table", [=] { return new VecTableWidget(x); });
  else
    addForm("Vector", [=] { return new VecWidget(x, transpose); }, evalButton);
  addForm("File", fileForm(), evalButton);
  addForm("Editor", editorForm(), evalButton);
}

VecWidgetFactory::VecWidgetFactory(const std::vector<QString> &x, UnitLists unit, UnitIndices defaultUnit,
                                   bool transpose, bool evalButton)
  : ValueWidgetFactory(std::move(unit), std::move(defaultUnit)) {
  addForm("Vector", [=] { return new VecWidget(x, transpose); }, evalButton);
  addForm("File", fileForm(), evalButton);
  addForm("Editor", editorForm(), evalButton);
}

VecSizeVarWidgetFactory::VecSizeVarWidgetFactory(int m, int minSize, int maxSize, int singleStep, UnitLists unit,
                                                 UnitIndices defaultUnit, bool transpose, bool table,
                                                 bool evalButton, const QString &defaultValue)
  : ValueWidgetFactory(std::move(unit), std::move(defaultUnit)) {
  addForm(table ? "Table" : "Vector",
          [=] { return new VecSizeVarWidget(m, minSize, maxSize, singleStep, transpose, table, defaultValue); },
          evalButton);
  addForm("File", fileForm(), evalButton);
  addForm("Editor", editorForm(), evalButton);
}

void ValueWidgetFactory::addMatrixForms(const QString &display, Maker make) {
  addForm(display, std::move(make));
  addForm("File", fileForm());
  addForm("Editor", editorForm());
}

MatWidgetFactory::MatWidgetFactory(const QStringMatrix &A, UnitLists unit, UnitIndices defaultUnit, bool table)
  : ValueWidgetFactory(std::move(unit), std::move(defaultUnit)) {
  if (table)
    addMatrixForms("Table", [=] { return new MatTableWidget(A); });
  else
    addMatrixForms("Matrix", [=] { return new MatWidget(A); });
}

MatWidgetFactory::MatWidgetFactory(int m, int n, UnitLists unit, UnitIndices defaultUnit, bool table)
  : MatWidgetFactory(zeroMatrix(m, n), std::move(unit), std::move(defaultUnit), table) {}

MatRowsVarWidgetFactory::MatRowsVarWidgetFactory(int m, int n, UnitLists unit, UnitIndices defaultUnit, bool table)
  : ValueWidgetFactory(std::move(unit), std::move(defaultUnit)) {
  addMatrixForms(table ? "Table" : "Matrix", [=] { return new MatRowsVarWidget(m, n, 1, 100, table); });
}

MatColsVarWidgetFactory::MatColsVarWidgetFactory(int m, int n, UnitLists unit, UnitIndices defaultUnit, bool table,
                                                 const QString &initial)
  : ValueWidgetFactory(std::move(unit), std::move(defaultUnit)) {
  addMatrixForms(table ? "Table" : "Matrix", [=] {
    auto *w = new MatColsVarWidget(m, n, 1, 100, table);
    if (!initial.isEmpty())
      w->setValue(initial);
    return w;
  });
}

MatRowsColsVarWidgetFactory::MatRowsColsVarWidgetFactory(int, int, UnitLists unit, UnitIndices defaultUnit,
                                                         bool table)
  : ValueWidgetFactory(std::move(unit), std::move(defaultUnit)) {
  addMatrixForms(table ? "Table" : "Matrix",
                         [=] { return new MatRowsColsVarWidget(2, 2, 1, 100, 1, 100, table); });
}

SqrMatSizeVarWidgetFactory::SqrMatSizeVarWidgetFactory(int m, UnitLists unit, UnitIndices defaultUnit)
  : ValueWidgetFactory(std::move(unit), std::move(defaultUnit)) {
  addMatrixForms("Matrix", [=] { return new SqrMatSizeVarWidget(m, 1, 100); });
}

SymMatWidgetFactory::SymMatWidgetFactory(const QStringMatrix &A, UnitLists unit, UnitIndices defaultUnit)
  : ValueWidgetFactory(std::move(unit), std::move(defaultUnit)) {
  addMatrixForms("Matrix", [=] { return new SymMatWidget(A); });
}

SymMatSizeVarWidgetFactory::SymMatSizeVarWidgetFactory(const QStringMatrix &, UnitLists unit, UnitIndices defaultUnit)
  : ValueWidgetFactory(std::move(unit), std::move(defaultUnit)) {
  addMatrixForms("Matrix", [=] { return new SymMatSizeVarWidget(2, 1, 100); });
}

RotMatWidgetFactory::RotMatWidgetFactory() : ValueWidgetFactory(UnitLists(6), UnitIndices(6, 0)) {
  addForms({"AboutX", "AboutY", "AboutZ", "Cardan", "Matrix", "Editor"});
}

RotMatWidgetFactory::RotMatWidgetFactory(const std::vector<QString> &names, UnitLists unit, UnitIndices defaultUnit)
  : ValueWidgetFactory(std::move(unit), std::move(defaultUnit)) {
  addForms(names);
}

void RotMatWidgetFactory::addForms(const std::vector<QString> &names) {
  const std::vector<Maker> forms = {
    [] { return new AboutXWidget; },
    [] { return new AboutYWidget; },
    [] { return new AboutZWidget; },
    [] { return new CardanWidget; },
    [] { return new MatWidget(zeroMatrix(3, 3, true)); },
    editorForm(),
  };
  for (std::size_t i = 0; i < forms.size() && i < names.size(); ++i)
    addForm(names[i], forms[i]);
}

}
