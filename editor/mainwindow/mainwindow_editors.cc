// The property editors: one non-modal dialog at a time; OK and Apply write the dialog into the
// DOM and, when that changed a document, take the undo snapshot (not for a new item's first
// write) and mark the change, let the
// other items that show the same XML follow, and run the preview. Also adding new elements
// and parameters, whose dialog's Cancel undoes the add, and choosing another solver.
#include "editor/mainwindow/mainwindow.h"
#include "editor/core/document_form.h"
#include "editor/core/element.h"
#include "editor/core/embed.h"
#include "editor/core/file_item_data.h"
#include "editor/core/group.h"
#include "editor/core/kinds.h"
#include "editor/core/object_factory.h"
#include "editor/core/parameter.h"
#include "editor/core/plain_parser.h"
#include "editor/core/project.h"
#include "editor/core/solver.h"
#include "editor/dialogs/clone_dialog.h"
#include "editor/dialogs/elements/body_dialogs.h"
#include "editor/dialogs/elements/link_dialogs.h"
#include "editor/dialogs/property_dialog.h"
#include "editor/dialogs/solvers/solver_property_dialog.h"
#include "editor/dialogs/xml_property_dialogs.h"
#include "editor/trees/element_tree_model.h"
#include "editor/widgets/laws/law_kinds.h"
#include "editor/trees/parameter_tree_model.h"
#include "editor/trees/views.h"
#include "editor/core/plain_message.h"
#include "editor/mainwindow/echo_view.h"
#include "xmlhelper/dom.h"
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

using namespace xercesc;

namespace JorvakGUI {

void MainWindow::updateNames(EmbedItemData *item) {
  EmbedItemData *dedicated = item->getDedicatedItem();
  if (FileItemData *file = dedicated->getFileItem())
    for (EmbedItemData *other : file->getReferences())
      if (other != dedicated) {
        other->updateNames();
        refreshElementRow(other);
      }
}

void MainWindow::refreshElementRow(EmbedItemData *item) {
  const QModelIndex row = item->getModelIndex();
  if (row.isValid())
    emit elementModel->dataChanged(row, row.sibling(row.row(), elementModel->columnCount(row.parent()) - 1));
}

void MainWindow::updateValues(EmbedItemData *item) {
  EmbedItemData *dedicated = item->getDedicatedItem();
  if (FileItemData *file = dedicated->getFileItem())
    for (EmbedItemData *other : file->getReferences())
      if (other != dedicated) {
        other->updateValues();
        other->updateNames();
      }
  if (FileItemData *file = item->getParameterFileItem())
    for (EmbedItemData *other : file->getReferences())
      if (other != item)
        other->updateValues();
}

bool MainWindow::startEditor(PropertyDialog *dialog, bool config) {
  if (!dialog)
    return false;
  menuBar()->setEnabled(false);
  setOpenEditor(dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  if (config)
    dialog->toWidget();
  else {
    // The add (or the choice of another solver) took its undo snapshot: Cancel undoes it.
    dialog->setNewItem(true);
    dialog->setAddUndoable(true);
    // A new body is drawn beside the model at a tenth of what the 3D view shows of it, neither
    // hiding small parts nor lost among large ones (at its 1 m where nothing is drawn yet); a
    // new spring between frames without a body drawing has a coil a quarter as wide.
    if (const double extent = drawnModelExtent(); extent > 0) {
      if (auto *body = dynamic_cast<RigidBodyPropertyDialog *>(dialog))
        body->drawNewBodyAt(extent / 10);
      if (auto *link = dynamic_cast<FrameLinkPropertyDialog *>(dialog))
        link->drawNewSpringAt(extent / 40);
    }
  }
  connect(dialog, &PropertyDialog::showXMLHelp, this, [this] { xmlHelp(QString()); });
  connect(dialog, &QDialog::finished, this, [this] {
    menuBar()->setEnabled(true);
    setOpenEditor(nullptr);
  });
  dialog->show();
  return true;
}

void MainWindow::onWrite(PropertyDialog *dialog, const std::function<void()> &write, bool cancelAfterApply) {
  connect(dialog, &QDialog::finished, this, [this, dialog, write](int result) {
    if (result == QDialog::Accepted)
      editSafely("OK", write);
    else if (dialog->isNewItem())
      cancelAdd();
  });
  // After the first Apply a new item's dialog may be cancelled too: it exists now.
  connect(dialog, &PropertyDialog::apply, this, [this, dialog, write, cancelAfterApply] {
    if (!editSafely("Apply", write)) {
      // The model was rebuilt as it was: the dialog's item is gone with the failed edit.
      dialog->reject();
      return;
    }
    if (cancelAfterApply)
      dialog->setNewItem(false);
  });
}

bool MainWindow::writeChanges(FileItemData *dedicated, bool newItem, const std::function<void()> &write) {
  // Packing what the write left also refuses a value that no file could hold: the edit then
  // fails, and the model is shown as it was.
  if (!newItem) {
    if (!snapshotIfChanged(write))
      return false;
  } else {
    // A new item's first write takes no snapshot: its add operation took one.
    write();
    packDocuments();
  }
  // The snapshot comes before the mark: the mark of a change without one leaves the saved state.
  if (dedicated)
    dedicated->setModified(true);
  else
    setWindowModified(true);
  return true;
}

void MainWindow::writeEditor(PropertyDialog *dialog, EmbedItemData *item, Parameter *parameter) {
  FileItemData *dedicated = parameter ? item->getDedicatedParameterFileItem() : item->getDedicatedFileItem();
  // OK hid the dialog: should the preview refuse what it wrote, the dialog comes back.
  lastClosedItem = !parameter && !dialog->isVisible() ? item : nullptr;
  // The rows and the preview follow as after any write; only a change is marked.
  writeChanges(dedicated, dialog->isNewItem(), [dialog] { dialog->fromWidget(); });
  if (parameter) {
    parameter->updateValue();
    item->updateName();
    updateValues(item);
    if (statusUpdate)
      item->updateStatus();
    parameterView->viewport()->update();
  } else {
    item->updateName();
    refreshElementRow(item);
    updateNames(item);
  }
  if (autoRefresh)
    refresh();
}

void MainWindow::openElementEditor(bool config) {
  if (getOpenEditor())
    return;
  auto *item = dynamic_cast<EmbedItemData *>(elementModel->getItem(elementView->currentIndex())->getItemData());
  if (!item)
    return;
  updateParameters(item);
  // Items whose dialog is not built yet give none: Edit does nothing for them.
  auto *dialog = dynamic_cast<PropertyDialog *>(item->createPropertyDialog());
  if (startEditor(dialog, config)) {
    onWrite(dialog, [this, dialog, item] { writeEditor(dialog, item, nullptr); }, true);
    markRunErrors(dialog, item);
  }
}

namespace {

// The runner's info lines of the parts of the state ("qSize = 2", "uSize = 2", "xSize = 0",
// "isSize = 0"): their sum, the size of an initial state; -1 when a part is missing.
int reportedStateSize(const QString &output) {
  static const QRegularExpression part("\\b(q|u|x|is)Size = (\\d+)");
  std::map<QString, long long> sizes;
  for (auto it = part.globalMatch(output); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    sizes.emplace(m.captured(1), m.captured(2).toLongLong());
  }
  if (sizes.size() != 4)
    return -1;
  long long sum = 0;
  for (const auto &[part, size] : sizes)
    sum += size;
  return sum > std::numeric_limits<int>::max() ? -1 : static_cast<int>(sum);
}

// The first location of each located error of the output (the runner's error links:
// href="<file>?xpath=<xpath>[&ecount=<n>][&line=<n>]"), with its message as plain text.
std::vector<MainWindow::RunError> locatedErrors(const QString &output) {
  static const QRegularExpression located(
    "<span class=\"PLEXARY_ERROROUTPUT\"><a href=\"(.*?)\\?xpath=(.*?)(?:&ecount=\\d+)?(?:&line=(\\d+))?\">"
    ".*?</a>: <span class=\"PLEXARY_MSG\">(.*?)</span></span>",
    QRegularExpression::DotMatchesEverythingOption);
  std::vector<MainWindow::RunError> errors;
  for (auto it = located.globalMatch(output); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    errors.push_back({plainMessage(m.captured(1)), plainMessage(m.captured(2)), plainMessage(m.captured(4)).trimmed(),
                      m.captured(3).toInt()});
  }
  return errors;
}

// A row's name as a place names it, on one line: the row of an Embed (named for each of its
// instances, apart) by its instances' common form, "Link{0..299}" for names that differ only in
// a run of consecutive numbers at one place, else the first name "and <k> more".
QString placeName(const QString &rowName) {
  const QStringList names = rowName.split(QString::fromUtf8(" \u2759 "));
  if (names.size() < 2)
    return rowName;
  static const QRegularExpression numbered("^(.*?)(\\d+)(\\D*)$");
  const QRegularExpressionMatch first = numbered.match(names.front());
  bool consecutive = first.hasMatch();
  long long from = first.captured(2).toLongLong();
  for (int i = 1; consecutive && i < names.size(); ++i) {
    const QRegularExpressionMatch m = numbered.match(names[i]);
    consecutive = m.hasMatch() && m.captured(1) == first.captured(1) && m.captured(3) == first.captured(3) &&
                  m.captured(2).toLongLong() == from + i && QString::number(from + i) == m.captured(2);
  }
  if (consecutive && QString::number(from) == first.captured(2))
    return first.captured(1) + "{" + QString::number(from) + ".." + QString::number(from + names.size() - 1) + "}" +
           first.captured(3);
  return names.front() + " and " + QString::number(names.size() - 1) + " more";
}

// Whether `node` is `ancestor` or lies below it.
bool within(const DOMNode *node, const DOMNode *ancestor) {
  for (; node; node = node->getParentNode())
    if (node == ancestor)
      return true;
  return false;
}

// The row of the element tree that shows the item (invalid when it is no longer there).
QModelIndex rowOf(const ElementTreeModel *model, const EmbedItemData *item, const QModelIndex &parent = QModelIndex()) {
  for (int r = 0; r < model->rowCount(parent); ++r) {
    const QModelIndex i = model->index(r, 0, parent);
    if (model->getItem(i)->getItemData() == item)
      return i;
    if (const QModelIndex below = rowOf(model, item, i); below.isValid())
      return below;
  }
  return QModelIndex();
}

// Whether a refusal at `e` is one that the item's dialog can mend: inside the item's element,
// and not inside the element (or the Embed) of an item shown below its row, whose own dialog
// holds that field (a body's contour, a group's body).
bool mendableIn(const ElementTreeModel *model, const EmbedItemData *item, const DOMElement *e) {
  if (!item->getXMLElement() || !within(e, item->getXMLElement()))
    return false;
  std::function<bool(const QModelIndex &)> heldBelow = [&](const QModelIndex &parent) {
    for (int r = 0; r < model->rowCount(parent); ++r) {
      const QModelIndex i = model->index(r, 0, parent);
      if (auto *data = dynamic_cast<const EmbedItemData *>(model->getItem(i)->getItemData());
          data && data != item &&
          ((data->getXMLElement() && within(e, data->getXMLElement())) ||
           (data->getEmbedXMLElement() && within(e, data->getEmbedXMLElement()))))
        return true;
      if (heldBelow(i))
        return true;
    }
    return false;
  };
  const QModelIndex row = rowOf(model, item);
  return !row.isValid() || !heldBelow(row);
}

}

namespace {
// Whether two names name one file. A project never saved (File > New) has no file on disk yet:
// its name is compared as written, made absolute.
bool sameFile(const QFileInfo &a, const QFileInfo &b) {
  const QString canonical = a.canonicalFilePath();
  if (!canonical.isEmpty() && canonical == b.canonicalFilePath())
    return true;
  return QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath());
}
}

DOMDocument *MainWindow::documentOf(const QString &name) const {
  QFileInfo file(name);
  if (file.isRelative())
    file = QFileInfo(getProjectDir(), name);
  if (name.isEmpty())
    return nullptr;
  if (const QString project = getProjectFilePath(); !project.isEmpty() && sameFile(file, QFileInfo(project)))
    return doc;
  for (FileItemData *f : getFiles())
    if (sameFile(file, f->getFileInfo()))
      return f->getXMLDocument();
  return nullptr;
}

DOMElement *MainWindow::locate(const RunError &error) const {
  DOMDocument *holder = documentOf(error.file);
  if (!holder)
    return nullptr;
  try {
    DOMNode *n = Plexary::wrapDocument(holder)->evalRootXPathExpression(error.xpath.toStdString());
    if (n && n->getNodeType() == DOMNode::ATTRIBUTE_NODE)
      return static_cast<DOMAttr *>(n)->getOwnerElement();
    return n && n->getNodeType() == DOMNode::ELEMENT_NODE ? static_cast<DOMElement *>(n) : nullptr;
  } catch (...) {
    // A location the editor's documents no longer have (edited since the run) marks nothing.
    return nullptr;
  }
}

QString MainWindow::refusalPlace(const RunError &error, const DOMElement *located) {
  // An element Edit XML put in has the lines of the text typed there, not of its file: the
  // refused element's own line there.
  if (const int typed = PlainParser::typedLine(located); typed > 0)
    return " (" + QFileInfo(error.file).fileName() + ", line " + QString::number(typed) +
           " of the text put in by Edit XML)";
  return " (" + QFileInfo(error.file).fileName() + (error.line > 0 ? ":" + QString::number(error.line) : QString()) + ")";
}

bool MainWindow::markRunErrors(PropertyDialog *dialog, EmbedItemData *item) {
  auto *d = dynamic_cast<EmbedItemPropertyDialog *>(dialog);
  if (!d)
    return false;
  if (item->getXMLElement())
    for (const RunError &error : runErrors)
      if (DOMElement *e = locate(error); e && mendableIn(elementModel, item, e)) {
        // Put in by Edit XML, the refusal says where inside the text that was typed.
        QString message = PlainParser::typedLine(e) > 0 ? error.message + refusalPlace(error, e) : error.message;
        if (reopeningRefused)
          message += "\nWhat OK wrote is applied: Cancel keeps it (Undo takes it back). OK leaves the refusal "
                     "marked in the tree and closes this dialog, so that an element the cause lies in can be opened.";
        d->markRunError(e, message);
        return true;
      }
  d->showRunError(QString(), nullptr);
  return false;
}

QString MainWindow::placeOf(const Plexary::DOMEvalException &error) const {
  if (error.getLocationStack().empty())
    return QString();
  const Plexary::EmbedDOMLocator &at = error.getLocationStack().front();
  Plexary::X x;
  const QString file = QString::fromStdString(x % at.getURI());
  const DOMElement *located = locate({file, QString::fromStdString(at.getRootXPathExpression()), QString(), 0});
  // A parameter is evaluated in a document of its level's own (its path is not the file's):
  // the element of the file at that line by that name is the one the user wrote.
  const std::string &xpath = at.getRootXPathExpression();
  const std::size_t step = xpath.rfind('}');
  if (const DOMDocument *holder = located ? nullptr : documentOf(file); holder && at.getLineNumber() > 0 &&
                                                                          step != std::string::npos) {
    const std::string local = xpath.substr(step + 1, xpath.find('[', step) - step - 1);
    // In document order, without recursion (1000 levels may come).
    const DOMElement *e = holder->getDocumentElement();
    while (e && !(PlainParser::lineOf(e) == static_cast<int>(at.getLineNumber()) && x % e->getLocalName() == local)) {
      if (e->getFirstElementChild()) {
        e = e->getFirstElementChild();
        continue;
      }
      while (e && !e->getNextElementSibling())
        e = e->getParentNode() && e->getParentNode()->getNodeType() == DOMNode::ELEMENT_NODE
              ? static_cast<const DOMElement *>(e->getParentNode())
              : nullptr;
      if (e)
        e = e->getNextElementSibling();
    }
    located = e;
  }
  if (!located)
    return QString();
  // The innermost row whose element (or the Embed that gives its parameters) holds it.
  const TreeItem *holder = nullptr;
  const EmbedItemData *holderData = nullptr;
  std::function<void(const TreeItem *)> visit = [&](const TreeItem *item) {
    if (auto *data = dynamic_cast<const EmbedItemData *>(item->getItemData());
        data && ((data->getXMLElement() && within(located, data->getXMLElement())) ||
                 (data->getEmbedXMLElement() && within(located, data->getEmbedXMLElement())))) {
      holder = item;
      holderData = data;
    }
    for (int r = 0; r < item->childCount(); ++r)
      visit(item->child(r));
  };
  visit(elementModel->getItem(QModelIndex()));
  if (!holder)
    return QString();
  // The row's path as the tree shows it, the project's row left out.
  QString path;
  for (const TreeItem *item = holder; item && item->getParent(); item = item->getParent())
    if (item->getItemData() && item->getParent()->getParent())
      path = "/" + placeName(item->getItemData()->getName()) + path;
  if (path.isEmpty())
    path = placeName(holderData->getName());
  // The field: a parameter by its name, else the property element of the row's element.
  const std::string local = x % located->getLocalName();
  if (local.size() > 9 && local.compare(local.size() - 9, 9, "Parameter") == 0 && located->hasAttribute(x % "name"))
    return path + ": parameter " + QString::fromStdString(x % located->getAttribute(x % "name"));
  const DOMNode *field = located;
  while (field && field->getParentNode() != holderData->getXMLElement())
    field = field->getParentNode();
  if (field && field->getNodeType() == DOMNode::ELEMENT_NODE)
    return path + ": " + QString::fromStdString(x % field->getLocalName());
  return path;
}

QString MainWindow::withPlace(const Plexary::DOMEvalException &error) const {
  Plexary::DOMEvalException placed(error);
  const QString place = placeOf(error);
  if (!place.isEmpty())
    placed.setMessage(place.toStdString() + ": " + error.getMessage());
  return QString::fromStdString(placed.what());
}

namespace {
// A law the runner names by its class in quotes ("RegularizedUnilateralConstraint"), named as
// the dialogs offer it ("Regularized unilateral constraint").
QString lawsAsOffered(QString message) {
  const ObjectFactory *factory = ObjectFactory::getInstance();
  for (const ObjectFactory::Kinds *kinds :
       {&factory->getAllTypesForContainer<GeneralizedForceLawWidget>(),
        &factory->getAllTypesForContainer<GeneralizedImpactLawWidget>(),
        &factory->getAllTypesForContainer<FrictionForceLawWidget>(),
        &factory->getAllTypesForContainer<FrictionImpactLawWidget>()})
    for (const ObjectFactory::Funcs *funcs : *kinds)
      message.replace("\"" + QString::fromStdString(funcs->getXMLType().second) + "\"", "\"" + funcs->getType() + "\"");
  return message;
}
}

QString MainWindow::inTheModelsWords(const RunError &error) const {
  QString message = lawsAsOffered(error.message);
  static const QRegularExpression runnersPath("\\s*\\(At Jorvak element [^\n]*\\)\\s*$");
  const DOMElement *located = locate(error);
  if (!located || message.contains("In the element ") || !runnersPath.match(message).hasMatch())
    return message;
  Plexary::X x;
  QString words = QString::fromStdString(x % located->getLocalName());
  if (const QString name = QString::fromStdString(x % located->getAttribute(x % "name")); !name.isEmpty())
    words += " \"" + name + "\"";
  const int line = PlainParser::lineOf(located) > 0 ? PlainParser::lineOf(located) : error.line;
  if (line > 0)
    words += " at line " + QString::number(line);
  return message.remove(runnersPath) + "\nIn the element " + words + ".";
}

void MainWindow::takeRunReport() { takeRunReport(echoView->getOutputText()); }

void MainWindow::takeRunReport(const QString &output) {
  if (const int size = reportedStateSize(output); size >= 0)
    stateSize = size;
  runErrors = locatedErrors(output);
  for (RunError &error : runErrors)
    error.message = parametersCause(error) + inTheModelsWords(error);
  markRefusedRows();
  EmbedItemData *closed = lastClosedItem;
  lastClosedItem = nullptr;
  if (auto *open = dynamic_cast<EmbedItemPropertyDialog *>(getOpenEditor())) {
    markRunErrors(open, open->getItem());
    return;
  }
  if (!closed || runErrors.empty() || getOpenEditor())
    return;
  const QModelIndex row = rowOf(elementModel, closed);
  if (!row.isValid() || !closed->getXMLElement())
    return;
  const bool refused = std::any_of(runErrors.begin(), runErrors.end(), [this, closed](const RunError &error) {
    const DOMElement *e = locate(error);
    return e && mendableIn(elementModel, closed, e);
  });
  if (!refused) {
    reopenedFor = {nullptr, QString()};
    return;
  }
  // The dialog comes back with the refused row marked and the runner's reason, once for a
  // refusal: an OK that leaves it as it was closes the dialog, the row marked in the tree,
  // since what mends it may lie in another element (a gear's start angle, for its contact).
  QString refusal;
  for (const RunError &error : runErrors)
    refusal += error.message + "\n";
  if (reopenedFor.first == closed && reopenedFor.second == refusal) {
    reopenedFor = {nullptr, QString()};
    statusBar()->showMessage("The refusal stands; its row is marked in the tree. Its cause may lie in another element.");
    return;
  }
  reopenedFor = {closed, refusal};
  elementView->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
  reopeningRefused = true;
  openElementEditor(true);
  reopeningRefused = false;
}

void MainWindow::markRefusedRows() {
  std::vector<std::pair<const DOMElement *, QString>> refused;
  for (const RunError &error : runErrors)
    if (const DOMElement *e = locate(error))
      refused.emplace_back(e, error.message + refusalPlace(error, e));
  // A row is visited before the rows below it: the last match of a refusal is its innermost.
  std::vector<TreeItem *> innermost(refused.size(), nullptr);
  std::function<void(TreeItem *)> visit = [&](TreeItem *item) {
    item->setRefusal(QString());
    if (auto *data = dynamic_cast<EmbedItemData *>(item->getItemData()); data && data->getXMLElement())
      for (std::size_t i = 0; i < refused.size(); ++i)
        if (within(refused[i].first, data->getXMLElement()))
          innermost[i] = item;
    for (int r = 0; r < item->childCount(); ++r)
      visit(item->child(r));
  };
  visit(elementModel->getItem(QModelIndex()));
  for (std::size_t i = 0; i < refused.size(); ++i)
    if (innermost[i] && innermost[i]->getRefusal().isEmpty())
      innermost[i]->setRefusal(refused[i].second);
  elementView->viewport()->update();
  markRefusedParameters();
}

void MainWindow::openParameterEditor(bool config) {
  if (getOpenEditor())
    return;
  auto *parameter = dynamic_cast<Parameter *>(parameterModel->getItem(parameterView->currentIndex())->getItemData());
  if (!parameter)
    return;
  EmbedItemData *owner = parameter->getParent();
  updateParameters(owner, true);
  auto *dialog = dynamic_cast<PropertyDialog *>(parameter->createPropertyDialog());
  if (startEditor(dialog, config))
    onWrite(dialog, [this, dialog, owner, parameter] { writeEditor(dialog, owner, parameter); }, true);
}

void MainWindow::edit() {
  if (elementView->hasFocus())
    openElementEditor(true);
  else if (parameterView->hasFocus())
    openParameterEditor(true);
}

void MainWindow::openCloneEditor() {
  if (getOpenEditor())
    return;
  auto *element = dynamic_cast<Element *>(elementModel->getItem(elementView->currentIndex())->getItemData());
  if (!element)
    return;
  updateParameters(element);
  auto *dialog = new ClonePropertyDialog(element);
  startEditor(dialog, true);
  auto write = [this, dialog, element] {
    writeChanges(element->getDedicatedFileItem(), false, [dialog] { dialog->fromWidget(); });
    element->updateName();
    element->updateStatus();
    refreshElementRow(element);
    if (autoRefresh)
      refresh();
  };
  onWrite(dialog, write, false);
}

void MainWindow::editElementSource() {
  if (getOpenEditor())
    return;
  auto *item = dynamic_cast<EmbedItemData *>(elementModel->getItem(elementView->currentIndex())->getItemData());
  if (!item)
    return;
  auto *dialog = new XMLPropertyDialog(item);
  startEditor(dialog, true);
  // The item's children are built again from the new XML; a source edit is an undo step as
  // any other edit.
  auto write = [this, dialog, item] {
    if (!snapshotIfChanged([dialog] { dialog->fromWidget(); }))
      return;
    item->clear();
    const QModelIndex row = item->getModelIndex();
    if (row.isValid())
      elementModel->removeRows(0, elementModel->rowCount(row), row);
    item->create();
    elementModel->updateElementItem(item);
    updateReferences(item);
    if (autoRefresh)
      refresh();
  };
  onWrite(dialog, write, false);
}

void MainWindow::editParametersSource() {
  if (getOpenEditor())
    return;
  TreeItemData *data = parameterModel->getItem(parameterView->currentIndex())->getItemData();
  EmbedItemData *owner = nullptr;
  if (auto *p = dynamic_cast<ParameterItem *>(data))
    owner = p->getParent();
  if (!owner || owner->getNumberOfParameters() == 0)
    return;
  auto *dialog = new ParameterXMLPropertyDialog(owner);
  startEditor(dialog, true);
  auto write = [this, dialog, owner] {
    if (!snapshotIfChanged([dialog] { dialog->fromWidget(); }))
      return;
    owner->clearParameters();
    owner->createParameters();
    updateParameterReferences(owner);
    elementChanged(elementView->currentIndex());
    if (autoRefresh)
      refresh();
  };
  onWrite(dialog, write, false);
}

void MainWindow::cancelAdd() {
  // The state before the add comes back, and the add is not left to redo.
  const int undos = getNumberOfUndos();
  undo();
  if (getNumberOfUndos() < undos)
    keepUndos(0, getNumberOfUndos());
}

template<class T> void MainWindow::addElementOfKind(T *element, Element *parent, void (Element::*add)(T *),
                                                    DOMElement *(Element::*container)(),
                                                    void (ElementTreeModel::*row)(T *, const QModelIndex &)) {
  updateUndos();
  const QModelIndex containerRow = elementView->currentIndex();
  (parent->*add)(element);
  layOutNew(element->createXMLElement((parent->*container)()));
  // The row shows the name the element got, as its dialog does.
  element->updateName();
  (elementModel->*row)(element, containerRow);
  updateReferences(parent);
  elementView->selectionModel()->setCurrentIndex(element->getModelIndex(), QItemSelectionModel::ClearAndSelect);
  openElementEditor(false);
}

void MainWindow::addElement(ElementKind kind, Element *e, Element *p) {
  // An element of another kind than asked for has no place here.
  auto as = [e](auto *none) {
    using T = std::remove_pointer_t<decltype(none)>;
    T *t = dynamic_cast<T *>(e);
    if (!t)
      delete e;
    return t;
  };
  // Each kind's list, container element and row maker.
#define JORVAKGUI_ADD_KIND(kind, T)                                                                                 \
  case ElementKind::kind:                                                                                          \
    if (auto *t = as(static_cast<T *>(nullptr)))                                                                   \
      addElementOfKind<T>(t, p, &Element::add##T, &Element::getXML##T##s, &ElementTreeModel::create##T##Item);     \
    break;
  switch (kind) {
    JORVAKGUI_ADD_KIND(frame, Frame)
    JORVAKGUI_ADD_KIND(contour, Contour)
    JORVAKGUI_ADD_KIND(group, Group)
    JORVAKGUI_ADD_KIND(object, Object)
    JORVAKGUI_ADD_KIND(link, Link)
    JORVAKGUI_ADD_KIND(constraint, Constraint)
    JORVAKGUI_ADD_KIND(observer, Observer)
  }
#undef JORVAKGUI_ADD_KIND
}

void MainWindow::addParameter(Parameter *parameter, EmbedItemData *owner) {
  updateUndos();
  const QModelIndex listRow = parameterView->currentIndex();
  owner->addParameter(parameter);
  layOutNew(parameter->createXMLElement(owner->createParameterXMLElement()));
  updateParameterReferences(owner);
  parameterModel->createParameterItem(parameter, listRow);
  // The new row stands before the list's trailing level row, when there is one.
  parameterView->selectionModel()->setCurrentIndex(parameter->getModelIndex(), QItemSelectionModel::ClearAndSelect);
  openParameterEditor(false);
}

void MainWindow::selectSolver(Solver *solver) {
  updateUndos();
  setWindowModified(true);
  Solver *old = project->getSolver();
  // The settings of the kind replaced, for those the new kind has under the same name (the
  // times, the tolerances, the initial state): the user's values stay.
  std::unique_ptr<DOMElement, Plexary::DOMNodeReleaser> previous;
  if (old && old->getXMLElement())
    previous.reset(static_cast<DOMElement *>(doc->importNode(old->getXMLElement(), true)));
  FileItemData *parameterFile = old ? old->getParameterFileItem() : nullptr;
  DOMElement *wrapper = old ? old->getEmbedXMLElement() : nullptr;
  DOMElement *parameters = nullptr;
  if (parameterFile)
    parameters = parameterFile->getXMLDocument()->getDocumentElement();
  else if (wrapper)
    parameters = Plexary::wrapElement(wrapper)->getFirstElementChildNamed(PLEXARY % "Parameter");
  parameterModel->removeRows(0, parameterModel->rowCount());
  if (old) {
    const QModelIndex row = old->getModelIndex();
    if (row.isValid())
      elementModel->removeRows(row.row(), 1, row.parent());
    // A solver embedded by reference keeps its wrapper (and its parameters), now holding the
    // new solver inline.
    if (old->getFileItem() && wrapper)
      wrapper->removeAttribute(Plexary::X() % "href");
    else if (old->getXMLElement() && old->getXMLElement()->getParentNode()) {
      // Its line goes with it: the new solver takes a line of its own.
      removePrecedingText(old->getXMLElement());
      old->getXMLElement()->getParentNode()->removeChild(old->getXMLElement());
    }
  }
  project->setSolver(solver);
  elementModel->createSolverItem(solver, project->getModelIndex());
  layOutNew(solver->createXMLElement(wrapper ? static_cast<DOMNode *>(wrapper) : project->getXMLElement()));
  solver->setEmbedXMLElement(wrapper);
  elementView->selectionModel()->setCurrentIndex(solver->getModelIndex(), QItemSelectionModel::ClearAndSelect);
  if (parameters) {
    solver->setParameterFileItem(parameterFile);
    solver->createParameters();
  }
  openElementEditor(false);
  if (auto *d = dynamic_cast<SolverPropertyDialog *>(getOpenEditor()); d && previous)
    d->takeSharedSettings(previous.get());
}

}
