/*
 * Acts as the editor's main window for tests, so that model code reaching through mw works without
 * the real user interface. Files are parsed into the current project context, and evaluation
 * either runs the interface's own code or answers from values the test has set. Editing requests
 * are not carried out: each becomes a line of text in calls, and objects handed over are kept in
 * received. The status bar and the views are made on first use and share one QMainWindow.
 */
#include "editor/tests/fake_main_window.h"
#include "editor/core/file_item_data.h"
#include "editor/core/group.h"
#include "editor/core/parameter.h"
#include "editor/core/project.h"
#include "editor/core/solver.h"
#include "editor/core/utils.h"
#include "editor/flexiblebodytool/wizard/flexible_body_tool.h"
#include "xmlhelper/dom.h"
#include "preprocessor/eval.h"
#include <stdexcept>
#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>
#include <QTreeView>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace JorvakGUI {

// The old mw is saved in the initialiser list, before the body overwrites it. Windows may
// therefore be nested, provided they are destroyed in reverse order.
FakeMainWindow::FakeMainWindow(const QString &projectFile_) : previous(mw), projectFile(projectFile_) {
  Plexary::X x;
  auto *impl = xercesc::DOMImplementationRegistry::getDOMImplementation(x % "");
  serializer = impl->createLSSerializer();
  serializer->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMWRTFormatPrettyPrint, true);
  getElementRegistry().clear();
  mw = this;
}

// The tool, the received objects and the files go while mw still points here, so destructors that
// reach through mw find this window. Left to member destruction, the tool and the received objects
// would go after mw has been switched back.
FakeMainWindow::~FakeMainWindow() {
  tool.reset();
  received.clear();
  for (FileItemData *f : getFiles())
    delete f;
  // The list holds plain pointers, so it is emptied once they have been deleted.
  ownContext().files.clear();
  mw = previous;
  // Xerces objects of this kind are given back with release, not delete.
  serializer->release();
}

// Worked out from the path alone, so the file need not exist: /a/b/Project.jvkx gives /a/b.
QDir FakeMainWindow::getProjectDir() const { return QFileInfo(projectFile).absoluteDir(); }

// Asking again for a file the context knows returns the same object and leaves parsedFiles
// unchanged. A failed parse throws before anything is counted or listed.
FileItemData *FakeMainWindow::addFile(const QFileInfo &file) {
  ProjectContext &context = getContext();
  if (FileItemData *known = context.findFile(file))
    return known;
  xercesc::DOMDocument *doc = parser.parseFile(file.absoluteFilePath().toStdString());
  if (!doc)
    throw std::runtime_error("Unable to load or parse XML file: " + file.absoluteFilePath().toStdString());
  ++parsedFiles;
  context.files.push_back(new FileItemData(doc));
  return context.files.back();
}

void FakeMainWindow::removeFile(FileItemData *file) {
  // The answer of forgetFile decides the deletion: on false the file stays alive.
  if (getContext().forgetFile(file))
    delete file;
}

MainWindowInterface::ParameterLevels FakeMainWindow::updateParameters(EmbedItemData *item, bool skipRet) {
  if (project)
    return MainWindowInterface::updateParameters(item, skipRet);
  // Without a project each call replaces the evaluator, so changes a test makes to parameters take
  // effect at the next call. The item and skipRet play no part, and the returned levels are empty.
  evaluator = Plexary::Eval::createEvaluator(evaluatorName, &dependencies);
  for (const auto &[name, value] : parameters)
    evaluator->addParam(name, evaluator->create<double>(value));
  return {};
}

MainWindowInterface::InstanceValues FakeMainWindow::evaluateForAllArrayPattern(const ParameterLevels &levels,
                                                                              const std::string &code,
                                                                              xercesc::DOMElement *element) {
  // Checked first, so a set error wins over instanceTexts.
  if (!evaluationError.empty())
    throw Plexary::DOMEvalException(evaluationError, element);
  if (instanceTexts.empty())
    return MainWindowInterface::evaluateForAllArrayPattern(levels, code, element);
  InstanceValues values;
  // The keys count from zero: the texts "a" and "b" become {0} with "a" and {1} with "b".
  for (int i = 0; i < static_cast<int>(instanceTexts.size()); ++i)
    values[{i}] = getEvaluator()->create<std::string>(instanceTexts[i]);
  return values;
}

QDialog *FakeMainWindow::flexibleBodyTool() {
  if (!tool) {
    tool = std::make_unique<FlexibleBodyTool>(nullptr);
    // Runs only when the tool is made. Without a project, this passes null and takes the branch
    // that fills an evaluator from parameters.
    updateParameters(project, false);
  }
  tool->show();
  return tool.get();
}

QString FakeMainWindow::getFlexibleBodyToolInputDataFile() const { return tool ? tool->getInputDataFile() : QString(); }

void FakeMainWindow::expandToDepth(int depth) {
  ++expandCalls;
  lastDepth = depth;
  MainWindowInterface::expandToDepth(depth);
}

QStatusBar *FakeMainWindow::getStatusBar() {
  if (!window)
    window = std::make_unique<QMainWindow>();
  return window->statusBar();
}

QString FakeMainWindow::statusMessage() { return getStatusBar()->currentMessage(); }

QTreeView *FakeMainWindow::getElementView() {
  // The view's parent is the QMainWindow around the status bar, which getStatusBar makes if
  // needed. That window deletes the view, so the member is a plain pointer.
  if (!elementView)
    elementView = new QTreeView(getStatusBar()->window());
  return elementView;
}

QTreeView *FakeMainWindow::getParameterView() {
  if (!parameterView)
    parameterView = new QTreeView(getStatusBar()->window());
  return parameterView;
}

namespace {
std::string b(bool v) { return v ? "true" : "false"; }
std::string nameOf(const TreeItemData *item) { return item ? item->getName().toStdString() : "null"; }
// Only the local name is kept, so elements of different namespaces can read the same in calls.
std::string tagOf(const xercesc::DOMElement *e) { return e ? Plexary::wrapElement(e)->getTagName().second : "null"; }
}

// Takes ownership of the object, which must not be null, while the parent may be. A solver of type
// "Unknown solver" passed by selectSolver is recorded as "selectSolver(Unknown solver, null)".
void FakeMainWindow::receive(const char *name, ObjectFactoryBase *object, TreeItemData *parent) {
  record(std::string(name) + "(" + object->getType().toStdString() + ", " + nameOf(parent) + ")");
  received.emplace_back(object);
}

void FakeMainWindow::openElementEditor(bool fromXML) { record("openElementEditor(" + b(fromXML) + ")"); }
void FakeMainWindow::openParameterEditor(bool fromXML) { record("openParameterEditor(" + b(fromXML) + ")"); }
void FakeMainWindow::copyElement(bool cut) { record("copyElement(" + b(cut) + ")"); }

xercesc::DOMElement *FakeMainWindow::pasteElement(Element *parent, Element *element) {
  record("pasteElement(" + nameOf(parent) + ", " + nameOf(element) + ")");
  return pasted;
}

void FakeMainWindow::enableElement(bool enable) { record("enableElement(" + b(enable) + ")"); }
void FakeMainWindow::exportElement(const QString &title) { record("exportElement(" + title.toStdString() + ")"); }

xercesc::DOMElement *FakeMainWindow::loadEmbedItemData(EmbedItemData *parent, const QString &title) {
  record("loadEmbedItemData(" + nameOf(parent) + ", " + title.toStdString() + ")");
  return loaded;
}

void FakeMainWindow::createAny(xercesc::DOMElement *element, Element *parent, const Plexary::FQN &kind) {
  record("createAny(" + tagOf(element) + ", " + nameOf(parent) + ", {" + kind.first + "}" + kind.second + ")");
}

// The kind as part of the name: createObject(…), moveLink(…), addFrame(…).
void FakeMainWindow::createElement(ElementKind kind, xercesc::DOMElement *element, Element *parent, bool showError) {
  // For the kind word Link, an element tagged Joint, a parent named g and showError set, the text
  // is "createLink(Joint, g, true)".
  record(std::string("create") + elementKindWord(kind) + "(" + tagOf(element) + ", " + nameOf(parent) + ", " +
         b(showError) + ")");
}

void FakeMainWindow::createDynamicSystemSolver(xercesc::DOMElement *element) {
  record("createDynamicSystemSolver(" + tagOf(element) + ")");
}
void FakeMainWindow::createSolver(xercesc::DOMElement *element) { record("createSolver(" + tagOf(element) + ")"); }

// The recorded text comes from the method's own name through #name, so the two cannot differ.
#define JORVAKGUI_FAKE_MOVE(name)                                                                                  \
  void FakeMainWindow::name(bool up) { record(#name "(" + b(up) + ")"); }
JORVAKGUI_FAKE_MOVE(moveParameter)
#undef JORVAKGUI_FAKE_MOVE

void FakeMainWindow::moveElement(ElementKind kind, bool up) {
  record(std::string("move") + elementKindWord(kind) + "(" + b(up) + ")");
}
void FakeMainWindow::addElement(ElementKind kind, Element *element, Element *parent) {
  // The temporary string lives until the end of the full expression, so the pointer from c_str is
  // valid throughout receive.
  receive((std::string("add") + elementKindWord(kind)).c_str(), element, parent);
}
void FakeMainWindow::selectSolver(Solver *o) { receive("selectSolver", o, nullptr); }
void FakeMainWindow::addParameter(Parameter *o, EmbedItemData *parent) { receive("addParameter", o, parent); }
void FakeMainWindow::copyParameter(bool cut) { record("copyParameter(" + b(cut) + ")"); }

void FakeMainWindow::pasteParameter(EmbedItemData *parent, Parameter *parameter) {
  record("pasteParameter(" + nameOf(parent) + ", " + nameOf(parameter) + ")");
}

void FakeMainWindow::removeParameter(EmbedItemData *parent) { record("removeParameter(" + nameOf(parent) + ")"); }
void FakeMainWindow::loadParameter(EmbedItemData *parent) { record("loadParameter(" + nameOf(parent) + ")"); }

void FakeMainWindow::highlightObject(const std::string &ID) {
  record("highlightObject(" + ID + ")");
  // Unlike the purely recorded operations, this one also runs the interface's own code.
  MainWindowInterface::highlightObject(ID);
}

}
