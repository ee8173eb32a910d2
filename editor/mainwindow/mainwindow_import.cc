// Importing model elements and parameters from files (copied or referenced through an Embed
// element) and exporting them into files; replacing the system and the solver by imported ones.
#include "editor/mainwindow/mainwindow.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/embed.h"
#include "editor/core/file_item_data.h"
#include "editor/core/namespaces.h"
#include "editor/core/parameter.h"
#include "editor/core/project.h"
#include "editor/core/solver.h"
#include "editor/dialogs/file_dialogs.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/parameter_tree_model.h"
#include "editor/trees/views.h"
#include "xmlhelper/dom.h"
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

// A path that starts with two slashes, as network shares do, gets backslashes throughout:
// "//host/lib/a.jvkmx" becomes "\\host\lib\a.jvkmx". Other paths pass unchanged.
QString slashRule(QString path) {
  if (path.startsWith("//"))
    path.replace('/', '\\');
  return path;
}

// The path as the dialog asks: absolute, or relative to `dir`.
QString written(const QString &path, bool absolute, const QDir &dir) {
  // With dir "/p/models", the file "/p/lib/a.jvkmx" is written as "../lib/a.jvkmx" when relative.
  return absolute ? QFileInfo(path).absoluteFilePath() : dir.relativeFilePath(path);
}

// An empty name has to stay empty: absoluteFilePath would turn it into the directory itself, which
// exists and would pass the callers' checks as a file.
QString absoluteIn(const QDir &dir, const QString &name) { return name.isEmpty() ? QString() : dir.absoluteFilePath(name); }

}

// The returned element belongs to the parent's document but is not yet inserted in it; that is
// left to the caller. Null means the dialog was cancelled or neither file gave an element.
DOMElement *MainWindow::loadEmbedItemData(EmbedItemData *parent, const QString &title) {
  LoadModelDialog dialog(title);
  if (dialog.exec() != QDialog::Accepted)
    return nullptr;
  updateUndos();
  const QString parameterFile = absoluteIn(getProjectDir(), dialog.getParameterFileName());
  const QString modelFile = absoluteIn(getProjectDir(), dialog.getModelFileName());
  DOMDocument *target = parent->getXMLElement()->getOwnerDocument();
  // References are written relative to the file that holds the parent, while the names from the
  // dialog are resolved against the project directory. The two differ when the parent lives in a
  // file of its own elsewhere.
  const QDir base = QFileInfo(documentFile(target)).canonicalPath();
  Plexary::X x;
  DOMElement *embed = nullptr;
  DOMElement *model = nullptr;
  auto import = [&](const QString &file) -> DOMElement * {
    DOMDocument *parsed = plainParser.parseFile(file.toStdString());
    if (!parsed) {
      statusBar()->showMessage("Unable to load or parse XML file: " + file);
      return nullptr;
    }
    // A DOM node cannot be placed in a foreign document, so a deep copy is made for the target.
    // The copy does not depend on the parsed document, which can then be released.
    auto *copy = static_cast<DOMElement *>(Plexary::wrapDocument(target)->importNode(parsed->getDocumentElement(), true));
    plainParser.releaseDocument(parsed);
    return copy;
  };
  // Parameters come first for two reasons: they must precede the model inside the Embed element,
  // and whether they made one decides below how a copied model is returned.
  if (!parameterFile.isEmpty() && QFileInfo::exists(parameterFile)) {
    const QString file = slashRule(parameterFile);
    embed = Plexary::wrapDocument(target)->createElement(PLEXARY % "Embed");
    if (dialog.referenceParameter())
      embed->setAttribute(x % "parameterHref", x % written(file, dialog.getAbsoluteParameterFilePath(), base).toStdString());
    else if (DOMElement *copy = import(file))
      embed->appendChild(copy);
  }
  if (!modelFile.isEmpty() && QFileInfo::exists(modelFile)) {
    const QString file = slashRule(modelFile);
    // A reference needs an Embed element to carry its href. A copied model is wrapped just when
    // the parameters already made one, and is otherwise returned bare.
    if (dialog.referenceModel()) {
      if (!embed)
        embed = Plexary::wrapDocument(target)->createElement(PLEXARY % "Embed");
      embed->setAttribute(x % "href", x % written(file, dialog.getAbsoluteModelFilePath(), base).toStdString());
    } else if ((model = import(file)) && embed)
      embed->appendChild(model);
  }
  return embed ? embed : model;
}

void MainWindow::loadParameter(EmbedItemData *item) {
  LoadParameterDialog dialog;
  if (dialog.exec() != QDialog::Accepted)
    return;
  updateUndos();
  // The new file replaces the present parameters and is not merged with them, so accepting the
  // dialog without a file name just clears them.
  if (item->getNumberOfParameters() > 0)
    removeParameter(item);
  const QString file = absoluteIn(getProjectDir(), dialog.getParameterFileName());
  Plexary::X x;
  try {
    if (!file.isEmpty() && QFileInfo::exists(file)) {
      const QString name = slashRule(file);
      DOMElement *embed = item->createEmbedXMLElement();
      DOMElement *old = Plexary::wrapElement(embed)->getFirstElementChildNamed(PLEXARY % "Parameter");
      if (dialog.referenceParameter()) {
        if (old)
          embed->removeChild(old);
        const QDir base = QFileInfo(documentFile(embed->getOwnerDocument())).canonicalPath();
        embed->setAttribute(x % "parameterHref", x % written(name, dialog.getAbsoluteFilePath(), base).toStdString());
        item->setParameterFileItem(addFile(QFileInfo(name)));
      } else if (DOMDocument *parsed = plainParser.parseFile(name.toStdString())) {
        if (old)
          embed->removeChild(old);
        DOMNode *copy = Plexary::wrapDocument(embed->getOwnerDocument())->importNode(parsed->getDocumentElement(), true);
        // The copy goes in front of the model. The first child is looked up after the old
        // Parameter element is gone, since a detached node is no valid place to insert at; with no
        // child left, the null makes this an append.
        embed->insertBefore(copy, embed->getFirstElementChild());
        plainParser.releaseDocument(parsed);
      } else
        statusBar()->showMessage("Unable to load or parse XML file: " + name);
    }
    item->createParameters();
    item->updateName();
  } catch (const std::exception &e) {
    // The error ends here so that the references and views below are still brought up to date with
    // whatever state the item has reached.
    reportError(QString::fromStdString(e.what()));
  }
  updateParameterReferences(item);
  elementChanged(elementView->currentIndex());
  if (autoRefresh)
    refresh();
}

// The element must already belong to the project's document, as one from loadEmbedItemData for an
// item of that document does, because it is inserted without being imported. Null, as after a
// cancelled dialog, changes nothing.
void MainWindow::createDynamicSystemSolver(DOMElement *element) {
  if (!element)
    return;
  DynamicSystemSolver *old = project->getDynamicSystemSolver();
  // The rows lead to the item data behind them, so both trees are emptied before the system is
  // exchanged.
  parameterModel->removeRows(0, parameterModel->rowCount());
  const QModelIndex projectRow = project->getModelIndex();
  // This takes out every row below the project, the solver's included, which is why that one is
  // created again further down.
  elementModel->removeRows(0, elementModel->rowCount(projectRow), projectRow);
  if (old)
    old->removeXMLElement(true);
  DynamicSystemSolver *system = Embed<DynamicSystemSolver>::create(element, project);
  if (!system) {
    // The project keeps a system: the old one, its element gone, is replaced by an empty one
    // so that nothing later reaches the removed element.
    project->setDynamicSystemSolver(new DynamicSystemSolver);
    project->getDynamicSystemSolver()->createXMLElement(project->getXMLElement());
    QMessageBox::warning(this, "Create dynamic system solver", "Cannot create dynamic system solver.");
  } else {
    Solver *solver = project->getSolver();
    // The system goes before the solver. If the solver is wrapped in an Embed element, the wrapper
    // is the project's child, and insertBefore accepts no deeper node; with no solver, null
    // appends.
    DOMElement *before = solver ? (solver->getEmbedXMLElement() ? solver->getEmbedXMLElement() : solver->getXMLElement()) : nullptr;
    project->getXMLElement()->insertBefore(element, before);
    project->setDynamicSystemSolver(system);
    system->create();
  }
  setWindowModified(true);
  elementModel->createGroupItem(project->getDynamicSystemSolver(), projectRow);
  if (project->getSolver())
    elementModel->createSolverItem(project->getSolver(), projectRow);
  // The index exists once createGroupItem has made the row, so the selection has to come after it.
  elementView->selectionModel()->setCurrentIndex(project->getDynamicSystemSolver()->getModelIndex(),
                                                 QItemSelectionModel::ClearAndSelect);
  if (autoRefresh)
    refresh();
}

void MainWindow::createSolver(DOMElement *element) {
  if (!element)
    return;
  // Unlike the system, the new solver is created before anything old is taken away.
  Solver *solver = Embed<Solver>::create(element, project);
  if (!solver) {
    // The old solver stays as it was: nothing was removed yet.
    QMessageBox::warning(this, "Create solver", "Cannot create solver.");
    return;
  }
  parameterModel->removeRows(0, parameterModel->rowCount());
  if (Solver *old = project->getSolver()) {
    const QModelIndex row = old->getModelIndex();
    if (row.isValid())
      elementModel->removeRows(row.row(), 1, row.parent());
    old->removeXMLElement(true);
  }
  // Appending keeps the solver behind the system, the same order createDynamicSystemSolver keeps.
  project->getXMLElement()->appendChild(element);
  project->setSolver(solver);
  solver->create();
  setWindowModified(true);
  elementModel->createSolverItem(solver, project->getModelIndex());
  elementView->selectionModel()->setCurrentIndex(solver->getModelIndex(), QItemSelectionModel::ClearAndSelect);
}

// A file that does not exist needs no question. Closing the box counts as No.
bool MainWindow::askReplace(const QString &file) {
  return !QFileInfo::exists(file) ||
         QMessageBox::question(this, "Replace file", "A file named " + file + " already exists. Do you want to replace it?",
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void MainWindow::writeCopy(const DOMElement *element, const QString &file) {
  DOMDocument *out = impl->createDocument();
  // Importing makes a deep copy, so the element in the project stays where it is and the new
  // document holds just this subtree.
  out->appendChild(out->importNode(element, true));
  try {
    writeDocument(out, file);
  } catch (const std::exception &e) {
    reportError(QString::fromStdString(e.what()));
    showWriteFailure(QString::fromStdString(e.what()));
  }
  // Reached after a failed write too, since the handler does not return; otherwise the document
  // would leak.
  out->release();
}

void MainWindow::exportElement(const QString &title) {
  auto *item = dynamic_cast<EmbedItemData *>(elementModel->getItem(elementView->currentIndex())->getItemData());
  if (!item)
    return;
  const bool hasParameters = item->getNumberOfParameters() > 0;
  SaveModelDialog dialog(title, getProjectDir().absoluteFilePath(item->getName() + ".jvkmx"), hasParameters);
  if (dialog.exec() != QDialog::Accepted)
    return;
  const QString model = dialog.getModelFileName();
  // The two files are independent: declining to replace the model file still lets the parameters
  // be written.
  if (!model.isEmpty() && askReplace(model))
    writeCopy(item->getXMLElement(), model);
  const QString parameters = dialog.getParameterFileName();
  // The parent of the first parameter's element is the list that holds them all, so the whole list
  // is written. hasParameters guards getParameter(0), which needs at least one.
  if (hasParameters && !parameters.isEmpty() && askReplace(parameters))
    writeCopy(static_cast<DOMElement *>(item->getParameter(0)->getXMLElement()->getParentNode()), parameters);
}

void MainWindow::exportParameters() {
  auto *list = dynamic_cast<ParameterItem *>(parameterModel->getItem(parameterView->currentIndex())->getItemData());
  EmbedItemData *item = list ? list->getParent() : nullptr;
  // The count is checked here because the list element is reached through the first parameter
  // below.
  if (!item || item->getNumberOfParameters() == 0)
    return;
  SaveParameterDialog dialog(getProjectDir().absoluteFilePath(item->getName() + ".jvkpx"));
  if (dialog.exec() != QDialog::Accepted)
    return;
  const QString file = dialog.getParameterFileName();
  if (!file.isEmpty() && askReplace(file))
    writeCopy(static_cast<DOMElement *>(item->getParameter(0)->getXMLElement()->getParentNode()), file);
}

}
