/*
 * Asks for the files and options used to load or save models and parameters and to create an FMU.
 * The shared base stacks labelled rows above an Ok and Cancel pair, and each dialog adds its rows
 * in its constructor. The dialogs do not read or write the chosen files themselves: the caller
 * runs one and then asks its getters. In the model dialogs a change of the model file also updates
 * the parameter file, whose name is derived from it.
 */
#include "editor/dialogs/file_dialogs.h"
#include "editor/core/main_window_interface.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/file_widget.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace JorvakGUI {

namespace {
const QString modelFilter = "Jorvak model files (*.jvkmx);;XML files (*.xml);;All files (*.*)";
const QString parameterFilter = "Jorvak parameter files (*.jvkpx);;XML files (*.xml);;All files (*.*)";
// With this option QFileDialog does not ask before an existing file is chosen for saving. The save
// dialogs and the FMU dialog pass it to their file widgets.
constexpr auto noConfirm = QFileDialog::DontConfirmOverwrite;

}

// Replaces the last character but one, so arm.jvkmx becomes arm.jvkpx. A name of fewer than two
// characters has no such position and is returned as it is.
QString parameterFileOf(const QString &modelFile) {
  if (modelFile.size() < 2)
    return modelFile;
  QString p = modelFile;
  p[p.size() - 2] = 'p';
  return p;
}

FileDialogBase::FileDialogBase() {
  auto *layout = new QVBoxLayout;
  setLayout(layout);
  rows = new QVBoxLayout;
  rows->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(rows);
  // This stretch has to stay the last item: it takes up the spare height, and addRow inserts just
  // before it.
  rows->addStretch(1);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ExtWidget *FileDialogBase::addRow(const QString &label, Widget *content, bool checkable, bool active) {
  auto *row = new ExtWidget(label, content, checkable, active);
  // Counts the stretch too: the first row goes to index 0, the second to index 1, so rows appear
  // in the order they are added.
  rows->insertWidget(rows->count() - 1, row);
  return row;
}

// Returns only the second button. The first one starts checked, so asking the returned button
// whether it is checked is enough to tell the two options apart. The row goes out through the
// pointer, for a caller that must switch it later.
QRadioButton *FileDialogBase::addOptions(const QString &first, const QString &second, ExtWidget **row, bool checkable) {
  auto *box = new Widget;
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  box->setLayout(layout);
  // A group for each call keeps pairs independent: choosing how to load the model does not change
  // the choice for the parameters. The dialog owns the group.
  auto *group = new QButtonGroup(this);
  auto *a = new QRadioButton(first), *b = new QRadioButton(second);
  for (QRadioButton *r : {a, b}) {
    group->addButton(r);
    layout->addWidget(r);
  }
  a->setChecked(true);
  *row = addRow("Option", box, checkable);
  return b;
}

LoadModelDialog::LoadModelDialog(const QString &title) : KeepsGeometry<FileDialogBase>("loadmodeldialog/geometry") {
  setWindowTitle(title);
  modelFile = new FileWidget("", "Open model file", modelFilter, 0, false, true);
  addRow("Model file", modelFile);
  // Filled in by addOptions but not needed again, since this row is not switched on or off with
  // another.
  ExtWidget *option;
  referenceModelButton = addOptions("Import model", "Reference model file", &option);
  parameterFile = new FileWidget("", "Open parameter file", parameterFilter, 0, false, true);
  parameterRow = addRow("Parameter file", parameterFile, true);
  referenceParameterButton = addOptions("Import parameters", "Reference parameter file", &parameterOptionRow, true);
  // The parameter rows are checked or unchecked together.
  connect(parameterRow, &ExtWidget::clicked, parameterOptionRow, &ExtWidget::setActive);
  // The link runs both ways, so a click on either row's check box carries over to the other.
  connect(parameterOptionRow, &ExtWidget::clicked, parameterRow, &ExtWidget::setActive);
  connect(modelFile, &FileWidget::valueChanged, this, &LoadModelDialog::modelFileChanged);
}

QString LoadModelDialog::getModelFileName() const { return modelFile->getFile(); }
// An unchecked row gives an empty name even if the field still holds one, so empty means no
// parameter file.
QString LoadModelDialog::getParameterFileName() const { return parameterRow->isActive() ? parameterFile->getFile() : QString(); }
bool LoadModelDialog::referenceModel() const { return referenceModelButton->isChecked(); }
bool LoadModelDialog::referenceParameter() const { return referenceParameterButton->isChecked(); }
bool LoadModelDialog::getAbsoluteModelFilePath() const { return modelFile->getCheckBox()->isChecked(); }
bool LoadModelDialog::getAbsoluteParameterFilePath() const { return parameterFile->getCheckBox()->isChecked(); }

void LoadModelDialog::modelFileChanged(const QString &file) {
  const QString derived = parameterFileOf(file);
  // A relative name is looked up from the project file's directory, an absolute one is used as it
  // is. For a project in /work, sub/arm.jvkmx leads to a test for /work/sub/arm.jvkpx, while the
  // field receives the relative sub/arm.jvkpx.
  const QString resolved = QFileInfo(mw->getProjectFilePath()).absoluteDir().absoluteFilePath(derived);
  // An empty name would resolve to the project directory itself, which exists, so it is ruled out
  // first.
  const bool exists = !file.isEmpty() && QFileInfo::exists(resolved);
  // Clearing the field when nothing is found keeps the parameter file of a previously chosen model
  // from being loaded with this one.
  parameterFile->setFile(exists ? derived : QString());
  parameterRow->setActive(exists);
  parameterOptionRow->setActive(exists);
}

SaveModelDialog::SaveModelDialog(const QString &title, const QString &file, bool hasParameters)
  : KeepsGeometry<FileDialogBase>("savemodeldialog/geometry") {
  setWindowTitle(title);
  modelFile = new FileWidget(file, "Save model file", modelFilter, 1, false, false, noConfirm);
  addRow("Model file", modelFile);
  if (hasParameters) {
    parameterFile =
      new FileWidget(parameterFileOf(file), "Save parameter file", parameterFilter, 1, false, false, noConfirm);
    parameterRow = addRow("Parameter file", parameterFile, true, true);
    // Connected only here because the slot uses parameterFile, which is created only for a model
    // with parameters.
    connect(modelFile, &FileWidget::valueChanged, this, &SaveModelDialog::modelFileChanged);
  }
}

QString SaveModelDialog::getModelFileName() const { return modelFile->getFile(); }
QString SaveModelDialog::getParameterFileName() const {
  // The row is tested first, as a model without parameters has none; the name is then empty, just
  // as for an unchecked row.
  return parameterRow && parameterRow->isActive() ? parameterFile->getFile() : QString();
}
// Each change of the model file replaces the parameter name, even one entered by hand, so a
// different name has to be entered last.
void SaveModelDialog::modelFileChanged(const QString &file) { parameterFile->setFile(parameterFileOf(file)); }

LoadParameterDialog::LoadParameterDialog() : KeepsGeometry<FileDialogBase>("loadparameterdialog/geometry") {
  setWindowTitle("Import/Reference Parameters");
  parameterFile = new FileWidget("", "Open parameter file", parameterFilter, 0, false, true);
  addRow("Parameter file", parameterFile);
  ExtWidget *option;
  referenceParameterButton = addOptions("Import parameters", "Reference parameter file", &option);
}

QString LoadParameterDialog::getParameterFileName() const { return parameterFile->getFile(); }
bool LoadParameterDialog::referenceParameter() const { return referenceParameterButton->isChecked(); }
bool LoadParameterDialog::getAbsoluteFilePath() const { return parameterFile->getCheckBox()->isChecked(); }

SaveParameterDialog::SaveParameterDialog(const QString &file)
  : KeepsGeometry<FileDialogBase>("saveparameterdialog/geometry") {
  setWindowTitle("Export Parameters");
  parameterFile = new FileWidget(file, "Save parameter file", parameterFilter, 1, false, false, noConfirm);
  addRow("Parameter file", parameterFile);
}

QString SaveParameterDialog::getParameterFileName() const { return parameterFile->getFile(); }

CreateFMUDialog::CreateFMUDialog(const QString &name) : KeepsGeometry<FileDialogBase>("createfmudialog/geometry") {
  setWindowTitle("Create FMU file");
  file = new FileWidget(name, "FMU file", "Jorvak FMU files (*.fmu);;All files (*.*)", 1, false, false, noConfirm);
  addRow("FMU file", file);
  auto *options = new Widget;
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  options->setLayout(layout);
  auto *group = new QButtonGroup(this);
  auto *exchange = new QRadioButton("Model exchange");
  cosimButton = new QRadioButton("Co-simulation");
  group->addButton(exchange);
  group->addButton(cosimButton);
  exchange->setChecked(true);
  compression = new QCheckBox("Compression");
  layout->addWidget(exchange);
  layout->addWidget(cosimButton);
  layout->addWidget(compression);
  addRow("Options", options);
  // The defaults are not those of the command-line creator: the dialog says what each means.
  optionsNote = new QLabel(
    "Model exchange: the importing tool integrates the model with its own solver. Co-simulation: the FMU integrates "
    "the model itself between the importer's communication points. Without Compression the archive is stored "
    "uncompressed: several times larger, quicker to write. jorvakCreateFMU makes model exchange unless given --cosim "
    "and compresses unless given --nocompress.");
  optionsNote->setObjectName("fmuOptionsNote");
  optionsNote->setWordWrap(true);
  // Inserted directly instead of through addRow, so the note has no label and spans the width of
  // the rows.
  rows->insertWidget(rows->count() - 1, optionsNote);
  rows->addStretch(1);
}

QString CreateFMUDialog::getFileName() const { return file->getFile(); }
// Model exchange is the other button of the group, so this one button's state answers for both.
bool CreateFMUDialog::cosim() const { return cosimButton->isChecked(); }
// The inverse of the check box, which starts unchecked: unless the user ticks it, this returns
// true.
bool CreateFMUDialog::nocompress() const { return !compression->isChecked(); }

}
