// The preferences (settings store and the runner's module search path file) and the
// conversion of old model files.
#include "editor/mainwindow/mainwindow.h"
#include "editor/core/namespaces.h"
#include "editor/core/project.h"
#include "editor/core/settings.h"
#include "editor/mainwindow/options_dialog.h"
#include "editor/trees/views.h"
#include "viewer/widgets/abstract_view_filter.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/whole_file.h"
#include <cstring>
#include <iostream>
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTreeView>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

using namespace xercesc;

namespace JorvakGUI {

// Carries the preferences between the settings store, the options dialog and the running window,
// and converts old model files to the current element names and structure. The dialog object holds
// the values in both modes: it is filled from the store and the module path file, shown unless
// only applying, then read back into the store and into timers, filters and flags. Conversion is
// separate: one overload handles the file dialogs, parsing, saving and release, the other changes
// the parsed tree in place.
void MainWindow::openOptionsMenu(bool applyOnly) {
  OptionsDialog dialog(this);
  dialog.setAutoSave(Settings::boolValue(Settings::autoSave));
  dialog.setAutoSaveInterval(Settings::intValue(Settings::autoSaveInterval));
  dialog.setAutoExport(Settings::boolValue(Settings::autoExport));
  dialog.setAutoExportDir(Settings::stringValue(Settings::autoExportDir));
  dialog.setSaveStateVector(Settings::boolValue(Settings::saveStateVector));
  dialog.setMaxUndo(Settings::intValue(Settings::maxUndo));
  dialog.setShowFilters(Settings::boolValue(Settings::showFilters));
  dialog.setShowHiddenElements(Settings::boolValue(Settings::showHiddenElements));
  dialog.setAutoRefresh(Settings::boolValue(Settings::autoRefresh));
  dialog.setStatusUpdate(Settings::boolValue(Settings::statusUpdate));
  dialog.setPlugins(Settings::stringValue(Settings::plugins));
  dialog.setDefaultEvaluator(Settings::intValue(Settings::defaultEvaluator));
  // Both old values are read back from the dialog, not from the store, so the later comparisons
  // see only what the user changed and not a difference made by passing a value through the
  // dialog.
  const bool hiddenBefore = dialog.getShowHiddenElements();
  const QString pluginsBefore = dialog.getPlugins();
  QFile modulePath(configPath + "jorvakxml.modulepath");
  if (modulePath.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QByteArray content = modulePath.readAll();
    // The text ends at the first zero byte: a file holding "a", a zero and "b" shows as "a".
    const int zero = content.indexOf('\0');
    if (zero >= 0)
      content.truncate(zero);
    dialog.setModulePath(QString::fromUtf8(content));
    modulePath.close();
  }
  // Taken after the file was read, or with the dialog's initial text if it could not be opened. An
  // apply-only pass therefore finds no difference and writes nothing, while an accepted dialog
  // writes the file even when the path is the same.
  const QString modulePathBefore = dialog.getModulePath();

  // When only applying, the short circuit keeps the dialog from being shown. A cancelled dialog
  // leaves here, before any setting is stored or applied.
  if (!applyOnly && dialog.exec() != QDialog::Accepted)
    return;

  Settings::setValue(Settings::autoSave, dialog.getAutoSave());
  Settings::setValue(Settings::autoSaveInterval, dialog.getAutoSaveInterval());
  Settings::setValue(Settings::autoExport, dialog.getAutoExport());
  Settings::setValue(Settings::autoExportDir, dialog.getAutoExportDir());
  Settings::setValue(Settings::saveStateVector, dialog.getSaveStateVector());
  Settings::setValue(Settings::maxUndo, dialog.getMaxUndo());
  Settings::setValue(Settings::showFilters, dialog.getShowFilters());
  Settings::setValue(Settings::showHiddenElements, dialog.getShowHiddenElements());
  Settings::setValue(Settings::autoRefresh, dialog.getAutoRefresh());
  Settings::setValue(Settings::statusUpdate, dialog.getStatusUpdate());
  Settings::setValue(Settings::plugins, dialog.getPlugins());
  Settings::setValue(Settings::defaultEvaluator, dialog.getDefaultEvaluator());
  // Only a changed path is written: applying the stored values at start must never replace
  // a file that was not read faithfully (unreadable, or holding a zero byte).
  if (!applyOnly || dialog.getModulePath() != modulePathBefore) {
    // The whole file or the old one: a full disk never leaves the runners an empty path.
    const QString file = configPath + "jorvakxml.modulepath";
    // Kept in a named variable because the call below takes a bare pointer into its bytes.
    const QByteArray text = dialog.getModulePath().toUtf8();
    QDir().mkpath(configPath);
    // Zero means success, any other value is an error number for strerror. A failure is reported,
    // and the remaining preferences are still applied.
    if (const int err = Plexary::Detail::replaceWholeFile(QFile::encodeName(file).toStdString(), text.constData(),
                                                          static_cast<std::size_t>(text.size()))) {
      const QString message = "Unable to write the module path file " + file + ": " + QString::fromLocal8Bit(std::strerror(err)) +
                              (QFileInfo::exists(file) ? "; the file is left as it was." : ".");
      echoMessage("ERROR", message);
      reportError(message);
    }
  }

  if (!dialog.getSaveStateVector())
    actionSaveStateVectorAs->setEnabled(false);
  // The interval is in minutes, the timer's in milliseconds: 5 becomes 300000. Starting a running
  // timer restarts it with the new interval.
  if (dialog.getAutoSave())
    autoSaveTimer.start(dialog.getAutoSaveInterval() * 60000);
  else
    autoSaveTimer.stop();
  maxUndo = dialog.getMaxUndo();
  elementViewFilter->setVisible(dialog.getShowFilters());
  parameterViewFilter->setVisible(dialog.getShowFilters());
  // Handles the current element again so that the changed visibility shows at once.
  if (dialog.getShowHiddenElements() != hiddenBefore)
    elementChanged(elementView->currentIndex());
  autoRefresh = dialog.getAutoRefresh();
  statusUpdate = dialog.getStatusUpdate();
  if (dialog.getPlugins() != pluginsBefore)
    QMessageBox::information(this, "Program restart required!",
                             "The JorvakGUI plugin search path has changed.\nThis needs a restart of JorvakGUI to take effect.");
  // Without a project only the stored default changes.
  if (project)
    project->setEvaluatorIndex(dialog.getDefaultEvaluator());
}

void MainWindow::convertDocument(DOMDocument *document) {
  Plexary::X x;
  // Copies the matches into a vector because the DOM's node list is live: renaming or inserting
  // elements while walking it would shift the positions and skip some.
  auto byName = [&](const char *name) {
    std::vector<DOMElement *> found;
    DOMNodeList *list = document->getElementsByTagName(x % name);
    for (XMLSize_t i = 0; i < list->getLength(); ++i)
      found.push_back(static_cast<DOMElement *>(list->item(i)));
    return found;
  };
  const std::pair<const char *, const char *> renames[] = {{"naturalModeScaleFactor", "normalModeScaleFactor"},
                                                           {"naturalModeScale", "normalModeScale"},
                                                           {"visualizeNaturalModeShapes", "visualizeNormalModes"}};
  for (const auto &[from, to] : renames)
    for (DOMElement *e : byName(from))
      document->renameNode(e, x % JORVAKCONTROL.getNamespaceURI(), x % to);
  for (DOMElement *e : byName("SymbolicFunction")) {
    // Already in the new form, so converting a file twice does not wrap it twice.
    if (Plexary::wrapElement(e)->getFirstElementChildNamed(JORVAK % "definition"))
      continue;
    // Fetched before the renaming, which may put a new node in the place of the old one; for the
    // same reason only the returned pointer is used afterwards.
    DOMNode *parent = e->getParentNode();
    auto *definition = static_cast<DOMElement *>(document->renameNode(e, x % JORVAK.getNamespaceURI(), x % "definition"));
    DOMElement *wrapper = Plexary::wrapDocument(document)->createElement(JORVAK % "SymbolicFunction");
    // The old element, now the definition, still marks the position here, so the wrapper takes its
    // place among the siblings before the definition moves inside. The result is SymbolicFunction
    // containing definition, with the former content and attributes on the definition.
    parent->insertBefore(wrapper, definition);
    wrapper->appendChild(parent->removeChild(definition));
  }
}

// Parses the chosen file, converts it in memory and asks where to save it. The source file changes
// only if it is also picked as the target.
void MainWindow::convertDocument() {
  const QString filter = "Jorvak files (*.jvkx);;Jorvak model files (*.jvkmx);;XML files (*.xml);;All files (*.*)";
  const QString file = QFileDialog::getOpenFileName(this, "Open Jorvak file", getProjectFilePath(), filter);
  if (file.isEmpty())
    return;
  DOMDocument *document = plainParser.parseFile(file.toStdString());
  if (!document) {
    statusBar()->showMessage("Unable to load or parse XML file: " + file);
    return;
  }
  convertDocument(document);
  const QString target = QFileDialog::getSaveFileName(this, "Save Jorvak file", file, filter);
  if (!target.isEmpty()) {
    // No exception leaves this block, so the release below is reached after a failed write too.
    try {
      writeDocument(document, target);
    } catch (const std::exception &e) {
      reportError(QString::fromStdString(e.what()));
      showWriteFailure(QString::fromStdString(e.what()));
    } catch (...) {
      reportError("Unknown exception");
      showWriteFailure("Unknown exception");
    }
  }
  // The parser owns the document until this call; a cancelled save also ends here and drops the
  // converted tree.
  plainParser.releaseDocument(document);
}

}
