/*
 * Supplies the window-independent half of the editor's main window: the bookkeeping of what a
 * project build creates, and base versions of the virtual operations. Items reach it through the
 * global mw, and getContext() directs their IDs and files either to the shown context or to the
 * one a BuildingInto guard has put in its place. After a successful build, replaceContext() swaps
 * the new context in. Evaluation is reduced to an evaluator without parameters, and most editing
 * operations are empty, so a derived window overrides what it needs.
 */
#include "editor/core/main_window_interface.h"
#include "editor/core/file_item_data.h"
#include "editor/core/group.h"
#include "editor/core/parameter.h"
#include "editor/core/project.h"
#include "editor/core/solver.h"
#include "editor/core/utils.h"
#include "preprocessor/eval.h"
#include "xmlhelper/out_of_memory.h"
#include <algorithm>
#include <stdexcept>
#include <boost/dll/runtime_symbol_info.hpp>
#include <QDir>
#include <QTreeView>

namespace JorvakGUI {

const char *elementKindWord(ElementKind kind) {
  switch (kind) {
    case ElementKind::frame: return "Frame";
    case ElementKind::contour: return "Contour";
    case ElementKind::group: return "Group";
    case ElementKind::object: return "Object";
    case ElementKind::link: return "Link";
    case ElementKind::constraint: return "Constraint";
    case ElementKind::observer: return "Observer";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new kind lacks its word.
  return "";
}

MainWindowInterface *mw = nullptr;
std::vector<boost::filesystem::path> dependencies;
bool currentTask = false;
bool MainWindowInterface::exitOK = true;
bool MainWindowInterface::autoExit = false;

// The reserve is checked at counts 0, 256, 512 and so on, before counter or map change, so an
// exception from it leaves the registry as it was.
std::string ElementRegistry::enter(Element *element) {
  // A huge project fails here, in the builder's words, while the 3D view and the toolkit still
  // have room: at the limit itself they would end the process.
  if (counter % 256 == 0)
    Plexary::keepAddressSpaceReserve();
  // Post-increment: the first element after construction or clear() gets "0", the next "1".
  std::string id = std::to_string(counter++);
  ids[id] = element;
  return id;
}

// The pointer comparison matters because clear() makes IDs repeat. If A held "0", the registry was
// cleared and B then took "0", a late erase("0", A) must leave B findable.
void ElementRegistry::erase(const std::string &id, const Element *element) {
  auto it = ids.find(id);
  if (it != ids.end() && it->second == element)
    ids.erase(it);
}

Element *ElementRegistry::find(const std::string &id) const {
  auto it = ids.find(id);
  return it == ids.end() ? nullptr : it->second;
}

void ElementRegistry::clear() {
  counter = 0;
  ids.clear();
}

ProjectContext::ProjectContext() = default;

ProjectContext::~ProjectContext() {
  for (FileItemData *f : files)
    delete f;
}

FileItemData *ProjectContext::findFile(const QFileInfo &file) const {
  for (FileItemData *f : files)
    if (f->getFileInfo() == file)
      return f;
  return nullptr;
}

// On success ownership passes to the caller, since the destructor deletes only what is still in
// the list.
bool ProjectContext::forgetFile(const FileItemData *file) {
  auto it = std::find(files.begin(), files.end(), file);
  if (it == files.end())
    return false;
  files.erase(it);
  return true;
}

// The window starts with an empty context, so getContext() can dereference shown before any
// project is open.
MainWindowInterface::MainWindowInterface() : shown(std::make_unique<ProjectContext>()) {}
MainWindowInterface::~MainWindowInterface() = default;

// The initializer saves the old target before the body overwrites it. Guards can therefore nest,
// provided they end in reverse order: each destructor restores what its own constructor found.
MainWindowInterface::BuildingInto::BuildingInto(MainWindowInterface &window_, ProjectContext &fresh)
  : window(window_), previous(window_.building) {
  window.building = &fresh;
}

MainWindowInterface::BuildingInto::~BuildingInto() { window.building = previous; }

// After the swap, fresh holds the former context, and the caller decides when it dies. Passing
// null would leave shown null, which getContext() dereferences.
std::unique_ptr<ProjectContext> MainWindowInterface::replaceContext(std::unique_ptr<ProjectContext> fresh) {
  shown.swap(fresh);
  return fresh;
}

boost::filesystem::path MainWindowInterface::getInstallPath() {
  static const boost::filesystem::path installPath = [] {
    boost::system::error_code ec;
    boost::filesystem::path program = boost::dll::program_location(ec);
    if (ec || program.empty())
      throw std::runtime_error("boost::dll::program_location() failed");
    // The first parent_path() drops the file name, the second its directory: /opt/a/bin/prog gives
    // /opt/a. If the initializer throws, the static stays uninitialized and the next call tries
    // again.
    return program.parent_path().parent_path();
  }();
  return installPath;
}

QString MainWindowInterface::getIconPath() {
  // Joined once: every element's constructor asks for its icon by this directory.
  static const QString iconPath =
    QString::fromStdString((getInstallPath() / "share" / "jorvakgui" / "icons").string());
  return iconPath;
}

// Created on first use through the virtual updateParameters(), so an override that leaves
// evaluator unset makes this return null.
std::shared_ptr<Plexary::Eval> MainWindowInterface::getEvaluator() {
  if (!evaluator)
    updateParameters(nullptr);
  return evaluator;
}

MainWindowInterface::ParameterLevels MainWindowInterface::updateParameters(EmbedItemData *, bool) {
  // Least evaluation: a fresh evaluator of the project's kind, no parameter levels.
  Project *project = getProject();
  // Without a project the evaluator kind falls back to "octave". The address of the global
  // dependencies list is handed over, not a copy.
  evaluator = Plexary::Eval::createEvaluator(project ? project->getEvaluator() : "octave", &dependencies);
  return {};
}

void MainWindowInterface::expandToDepth(int depth) {
  QTreeView *view = nullptr;
  if (QTreeView *v = getElementView(); v && v->hasFocus())
    view = v;
  else if (QTreeView *v = getParameterView(); v && v->hasFocus())
    view = v;
  // The qualified name is required: inside the member function, a plain expandToDepth would find
  // the member, which hides the free function.
  if (view)
    JorvakGUI::expandToDepth(view, view->currentIndex(), depth);
}

MainWindowInterface::InstanceValues MainWindowInterface::evaluateForAllArrayPattern(const ParameterLevels &,
                                                                                    const std::string &code,
                                                                                    xercesc::DOMElement *) {
  // Least evaluation: the text is kept as written, one instance.
  return {{std::vector<int>(), getEvaluator()->create<std::string>(code)}};
}

// The editing operations of the views and menus: nothing here (see the header).
QDialog *MainWindowInterface::flexibleBodyTool() { return nullptr; }
QString MainWindowInterface::getFlexibleBodyToolInputDataFile() const { return QString(); }
void MainWindowInterface::openElementEditor(bool) {}
void MainWindowInterface::openParameterEditor(bool) {}
void MainWindowInterface::editElementSource() {}
void MainWindowInterface::editParametersSource() {}
void MainWindowInterface::openCloneEditor() {}
void MainWindowInterface::copyElement(bool) {}
xercesc::DOMElement *MainWindowInterface::pasteElement(Element *, Element *) { return nullptr; }
void MainWindowInterface::removeElement() {}
void MainWindowInterface::enableElement(bool) {}
void MainWindowInterface::exportElement(const QString &) {}
xercesc::DOMElement *MainWindowInterface::loadEmbedItemData(EmbedItemData *, const QString &) { return nullptr; }
void MainWindowInterface::createAny(xercesc::DOMElement *, Element *, const Plexary::FQN &) {}
void MainWindowInterface::createElement(ElementKind, xercesc::DOMElement *, Element *, bool) {}
void MainWindowInterface::createDynamicSystemSolver(xercesc::DOMElement *) {}
void MainWindowInterface::createSolver(xercesc::DOMElement *) {}
void MainWindowInterface::moveElement(ElementKind, bool) {}
// Ownership arrives with the call, so this and the two other deleting operations below free the
// argument. Callers must not use the pointer afterwards.
void MainWindowInterface::addElement(ElementKind, Element *element, Element *) { delete element; }
void MainWindowInterface::selectSolver(Solver *solver) { delete solver; }
void MainWindowInterface::addParameter(Parameter *parameter, EmbedItemData *) { delete parameter; }
void MainWindowInterface::copyParameter(bool) {}
void MainWindowInterface::pasteParameter(EmbedItemData *, Parameter *) {}
void MainWindowInterface::moveParameter(bool) {}
void MainWindowInterface::removeParameter() {}
void MainWindowInterface::removeParameter(EmbedItemData *) {}
void MainWindowInterface::exportParameters() {}
void MainWindowInterface::loadParameter(EmbedItemData *) {}

}
