#include "editor/tests/fake_main_window.h"
#include "editor/core/file_item_data.h"
#include "editor/core/utils.h"
#include "xmlhelper/dom.h"
#include "preprocessor/eval.h"
#include <algorithm>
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

FakeMainWindow::FakeMainWindow(const QString &projectFile_) : previous(mw), projectFile(projectFile_) {
  Plexary::X x;
  auto *impl = xercesc::DOMImplementationRegistry::getDOMImplementation(x % "");
  serializer = impl->createLSSerializer();
  serializer->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMWRTFormatPrettyPrint, true);
  getElementRegistry().clear();
  mw = this;
}

FakeMainWindow::~FakeMainWindow() {
  for (FileItemData *f : files)
    delete f;
  mw = previous;
  serializer->release();
}

QDir FakeMainWindow::getProjectDir() const { return QFileInfo(projectFile).absoluteDir(); }

FileItemData *FakeMainWindow::addFile(const QFileInfo &file) {
  for (FileItemData *f : files)
    if (f->getFileInfo() == file)
      return f;
  xercesc::DOMDocument *doc = parser.parseFile(file.absoluteFilePath().toStdString());
  if (!doc)
    throw std::runtime_error("Unable to load or parse XML file: " + file.absoluteFilePath().toStdString());
  ++parsedFiles;
  files.push_back(new FileItemData(doc));
  return files.back();
}

void FakeMainWindow::removeFile(FileItemData *file) {
  auto it = std::find(files.begin(), files.end(), file);
  if (it != files.end()) {
    files.erase(it);
    delete file;
  }
}

MainWindowInterface::ParameterLevels FakeMainWindow::updateParameters(EmbedItemData *item, bool skipRet) {
  if (project)
    return MainWindowInterface::updateParameters(item, skipRet);
  evaluator = Plexary::Eval::createEvaluator(evaluatorName, &dependencies);
  return {};
}

MainWindowInterface::InstanceValues FakeMainWindow::evaluateForAllArrayPattern(const ParameterLevels &levels,
                                                                              const std::string &code,
                                                                              xercesc::DOMElement *element) {
  if (!evaluationError.empty())
    throw Plexary::DOMEvalException(evaluationError, element);
  if (instanceTexts.empty())
    return MainWindowInterface::evaluateForAllArrayPattern(levels, code, element);
  InstanceValues values;
  for (int i = 0; i < static_cast<int>(instanceTexts.size()); ++i)
    values[{i}] = getEvaluator()->create<std::string>(instanceTexts[i]);
  return values;
}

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
  if (!elementView)
    elementView = new QTreeView(getStatusBar()->window());
  return elementView;
}

QTreeView *FakeMainWindow::getParameterView() {
  if (!parameterView)
    parameterView = new QTreeView(getStatusBar()->window());
  return parameterView;
}

}
