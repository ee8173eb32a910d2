#include "editor/tests/fake_main_window.h"
#include "xmlhelper/dom.h"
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
  mw = previous;
  serializer->release();
}

QDir FakeMainWindow::getProjectDir() const { return QFileInfo(projectFile).absoluteDir(); }

FileItemData *FakeMainWindow::addFile(const QFileInfo &) {
  throw std::runtime_error("FakeMainWindow::addFile: no file items yet");
}

void FakeMainWindow::removeFile(FileItemData *) {}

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
