/*
 * Builds a settings form from Qt widgets and lets the caller move values in and out of it. The
 * constructor creates the widgets, and the setters and getters work straight on them, with no
 * separate copy of the values. Two check boxes also enable or disable the fields that depend on
 * them, by signal when the user clicks and by direct calls from the constructor and the setters.
 * Ok and Cancel only end the dialog with a result; storing the values is left to the code that
 * reads the getters.
 */
#include "editor/mainwindow/options_dialog.h"
#include "editor/core/settings.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace JorvakGUI {

OptionsDialog::OptionsDialog(QWidget *parent) : QDialog(parent) {
  setWindowTitle("Options");
  auto *layout = new QVBoxLayout(this);
  // The widgets are created without a parent; adding the finished row to the dialog's layout makes
  // the dialog their parent and so their owner.
  auto row = [layout](std::initializer_list<QWidget *> widgets) {
    auto *h = new QHBoxLayout;
    for (QWidget *w : widgets)
      h->addWidget(w);
    layout->addLayout(h);
  };
  autoSave = new QCheckBox("Auto save project every");
  autoSaveInterval = new QSpinBox;
  // The range must be set before a value is: a spin box clamps setValue to its limits, and under
  // the default range of 0 to 99 a value of 120 would become 99.
  const auto range = [](QSpinBox *box, Settings::Option option) {
    box->setRange(Settings::entry(option).minimum, Settings::entry(option).maximum);
  };
  range(autoSaveInterval, Settings::autoSaveInterval);
  row({autoSave, autoSaveInterval, new QLabel("min")});
  connect(autoSave, &QCheckBox::stateChanged, this, &OptionsDialog::autoSaveChanged);
  autoExport = new QCheckBox("Auto export simulation data");
  autoExportDir = new QLineEdit("Export directory");
  browse = new QPushButton("Browse");
  row({autoExport, autoExportDir, browse});
  connect(autoExport, &QCheckBox::stateChanged, this, &OptionsDialog::autoExportChanged);
  connect(browse, &QPushButton::clicked, this, &OptionsDialog::openFileBrowser);
  saveStateVector = new QCheckBox("Save final state vector");
  layout->addWidget(saveStateVector);
  maxUndo = new QSpinBox;
  range(maxUndo, Settings::maxUndo);
  row({new QLabel("Maximum number of undos"), maxUndo});
  showFilters = new QCheckBox("Show list filters");
  layout->addWidget(showFilters);
  showHiddenElements = new QCheckBox("Show hidden elements");
  showHiddenElements->setToolTip("For several elements a 'hidden' flag can be set which prevents these elements from "
                                 "appearing in the model/parameter tree. Settings this option will show even hidden elements.");
  layout->addWidget(showHiddenElements);
  autoRefresh = new QCheckBox("Auto refresh");
  layout->addWidget(autoRefresh);
  statusUpdate = new QCheckBox("Always update element status");
  layout->addWidget(statusUpdate);
  layout->addWidget(new QLabel("JorvakGUI plugin search dirs (one directory per line; libjorvakgui-plugin-*.[so|dll]):"));
  plugins = new QPlainTextEdit;
  layout->addWidget(plugins);
  defaultEvaluator = new QComboBox;
  // The position in this list is the value that getDefaultEvaluator and setDefaultEvaluator
  // exchange, 0 for octave and 1 for python, so reordering the entries changes what an existing
  // index means.
  defaultEvaluator->addItems({"octave", "python"});
  row({new QLabel("Default evaluator"), defaultEvaluator});
  auto *group = new QGroupBox("jorvakxml options");
  auto *groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(new QLabel("Jorvak module search path (one directory per line):"));
  modulePath = new QPlainTextEdit;
  // Without wrapping, a long path stays on one line on screen, so a visible line is one directory.
  modulePath->setLineWrapMode(QPlainTextEdit::NoWrap);
  groupLayout->addWidget(modulePath);
  layout->addWidget(group);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Both boxes start unchecked and connecting sends no signal, so without these calls the
  // dependent fields would start enabled beside an unchecked box.
  autoSaveChanged(autoSave->checkState());
  autoExportChanged(autoExport->checkState());
}

bool OptionsDialog::getAutoSave() const { return autoSave->checkState() == Qt::Checked; }
void OptionsDialog::setAutoSave(bool on) {
  autoSave->setChecked(on);
  // setChecked signals only when the state changes; the direct call puts the interval field in
  // step even when the box already had this state.
  autoSaveChanged(autoSave->checkState());
}
int OptionsDialog::getAutoSaveInterval() const { return autoSaveInterval->value(); }
void OptionsDialog::setAutoSaveInterval(int minutes) { autoSaveInterval->setValue(minutes); }
bool OptionsDialog::getAutoExport() const { return autoExport->checkState() == Qt::Checked; }
void OptionsDialog::setAutoExport(bool on) {
  autoExport->setChecked(on);
  autoExportChanged(autoExport->checkState());
}
QString OptionsDialog::getAutoExportDir() const { return autoExportDir->text(); }
void OptionsDialog::setAutoExportDir(const QString &dir) { autoExportDir->setText(dir); }
bool OptionsDialog::getSaveStateVector() const { return saveStateVector->checkState() == Qt::Checked; }
void OptionsDialog::setSaveStateVector(bool on) { saveStateVector->setChecked(on); }
int OptionsDialog::getMaxUndo() const { return maxUndo->value(); }
void OptionsDialog::setMaxUndo(int n) { maxUndo->setValue(n); }
bool OptionsDialog::getShowFilters() const { return showFilters->checkState() == Qt::Checked; }
void OptionsDialog::setShowFilters(bool on) { showFilters->setChecked(on); }
bool OptionsDialog::getShowHiddenElements() const { return showHiddenElements->checkState() == Qt::Checked; }
void OptionsDialog::setShowHiddenElements(bool on) { showHiddenElements->setChecked(on); }
bool OptionsDialog::getAutoRefresh() const { return autoRefresh->checkState() == Qt::Checked; }
void OptionsDialog::setAutoRefresh(bool on) { autoRefresh->setChecked(on); }
bool OptionsDialog::getStatusUpdate() const { return statusUpdate->checkState() == Qt::Checked; }
void OptionsDialog::setStatusUpdate(bool on) { statusUpdate->setChecked(on); }
// Gives the raw editor text with newlines between directories; blank lines and stray spaces are
// not removed here.
QString OptionsDialog::getPlugins() const { return plugins->toPlainText(); }
void OptionsDialog::setPlugins(const QString &dirs) { plugins->setPlainText(dirs); }
int OptionsDialog::getDefaultEvaluator() const { return defaultEvaluator->currentIndex(); }
void OptionsDialog::setDefaultEvaluator(int index) { defaultEvaluator->setCurrentIndex(index); }
QString OptionsDialog::getModulePath() const { return modulePath->toPlainText(); }
void OptionsDialog::setModulePath(const QString &path) { modulePath->setPlainText(path); }

// The state arrives as a Qt::CheckState in an int, 0 for unchecked and 2 for checked. Disabling
// the field keeps its number, so getAutoSaveInterval still returns it.
void OptionsDialog::autoSaveChanged(int state) { autoSaveInterval->setEnabled(state != Qt::Unchecked); }

void OptionsDialog::autoExportChanged(int state) {
  autoExportDir->setEnabled(state != Qt::Unchecked);
  browse->setEnabled(state != Qt::Unchecked);
}

void OptionsDialog::openFileBrowser() {
  const QString dir = QFileDialog::getExistingDirectory(this, "Select directory", ".");
  // An empty string means the user cancelled, so the directory already entered stays.
  if (!dir.isEmpty())
    autoExportDir->setText(dir);
}

}
