/*
 * Builds the default XML of a new system and prepares a system's element for evaluation or
 * preview. Both entry points first let the group do its own work and then add to the element it
 * returns. The preparation walks the environment's visualisation objects one after another: an
 * href of an embedded system is evaluated, resolved to a path and replaced by the content of that
 * file, and after that the system's ID is put on the object. That order matters, since the ID may
 * belong on the element just brought in.
 */
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/file_item_data.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/plain_parser.h"
#include "editor/core/project.h"
#include "editor/core/utils.h"
#include "preprocessor/eval.h"
#include <iostream>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

DynamicSystemSolver::DynamicSystemSolver() { icon = Utils::editorIcon("dss.svg"); }

EmbedItemData *DynamicSystemSolver::getEmbedItemParent() { return project; }

DOMElement *DynamicSystemSolver::createXMLElement(DOMNode *parent) {
  DOMElement *e = Group::createXMLElement(parent);
  // The attribute and the member are set together so that the DOM and the object agree on the
  // name.
  Plexary::wrapElement(e)->setAttribute("name", std::string("JVK"));
  name = "JVK";
  auto doc = Plexary::wrapDocument(e->getOwnerDocument());
  DOMElement *environments = doc->createElement(JORVAK % "environments");
  DOMElement *environment = doc->createElement(JORVAK % "JorvakEnvironment");
  DOMElement *gravity = doc->createElement(JORVAK % "accelerationOfGravity");
  Plexary::wrapElement(gravity)->setAttribute("unit", std::string("m/s^2"));
  DOMElement *vector = doc->createElement(PLEXARY % "xmlVector");
  // The components are in the order x, y, z, so gravity points along negative y.
  for (const char *v : {"0", "-9.81", "0"})
    Plexary::wrapElement(vector)->addElementText(PLEXARY % "ele", std::string(v));
  gravity->appendChild(vector);
  environment->appendChild(gravity);
  environments->appendChild(environment);
  e->appendChild(environments);
  return e;
}

namespace {

// The exit state and the error stream are served with or without a main window; only the status
// bar needs one.
void reportFailure(const std::string &status, const std::string &err) {
  MainWindowInterface::exitOK = false;
  if (mw)
    mw->getStatusBar()->showMessage(QString::fromStdString(status));
  std::cerr << err << std::endl;
}

}

DOMElement *DynamicSystemSolver::processIDAndHref(DOMElement *e) {
  DOMElement *r = Group::processIDAndHref(e);
  auto rw = Plexary::wrapElement(r);
  if (currentTask) {
    rw->setAttribute("name", std::string("JVK_tmp"));
    DOMElement *plot = Plexary::wrapDocument(r->getOwnerDocument())->createElement(JORVAK % "plotFeatureRecursive");
    Plexary::wrapElement(plot)->setAttribute("value", std::string("plotRecursive"));
    Plexary::X x;
    plot->appendChild(r->getOwnerDocument()->createTextNode(x % (project ? project->getFalseLiteral().toStdString() : "")));
    // Placed before the first element child; with no such child the reference is null and the node
    // is appended.
    r->insertBefore(plot, r->getFirstElementChild());
  }
  DOMElement *environments = rw->getFirstElementChildNamed(JORVAK % "environments");
  DOMElement *environment =
    environments ? Plexary::wrapElement(environments)->getFirstElementChildNamed(JORVAK % "JorvakEnvironment") : nullptr;
  // A missing level makes each later lookup null, so one test after the chain covers all three.
  DOMElement *objects =
    environment ? Plexary::wrapElement(environment)->getFirstElementChildNamed(JORVAK % "glimraObject") : nullptr;
  if (!objects)
    return r;
  for (DOMElement *c = objects->getFirstElementChild(); c; c = c->getNextElementSibling()) {
    auto cw = Plexary::wrapElement(c);
    if (embed && cw->hasAttribute("href")) {
      std::string file;
      try {
        mw->updateParameters(this, false);
        auto value = mw->getEvaluator()->stringToValue(cw->getAttribute("href"), c, false);
        std::string code = mw->getEvaluator()->cast<Plexary::CodeString>(value);
        // The evaluated value is a quoted literal: "a.xml" with its quotes has 7 characters, and
        // substr(1, 5) leaves a.xml. The size test also keeps size() - 2 from wrapping around on
        // an empty code.
        file = code.size() < 3 ? std::string() : code.substr(1, code.size() - 2);
      } catch (const Plexary::DOMEvalException &ex) {
        reportFailure(ex.getMessage(), ex.getMessage());
        // The object keeps its href and gets no ID; the remaining objects are still handled.
        continue;
      } catch (...) {
        reportFailure("Unknown exception", "Unknwon exception");
        continue;
      }
      // Relative to the file that holds the object (the system's file when it is referenced),
      // as the preprocessor reads it.
      const QString holder = QString::fromStdString(cw->sourceOfElement().string());
      // canonicalPath() resolves symbolic links and is empty when the holder does not exist, hence
      // the fallback to the current directory. With the holder /m/s.xml, sub/a.xml becomes
      // /m/sub/a.xml; an absolute name stays as it is.
      QString dir = QFileInfo(holder).canonicalPath();
      const QString path = QDir(dir.isEmpty() ? QDir::currentPath() : dir).absoluteFilePath(QString::fromStdString(file));
      DOMDocument *doc = mw->getParser().parseFile(path.toStdString());
      if (!doc)
        continue;
      // A node belongs to its document, so the root must be imported as a deep copy before it can
      // be appended here.
      auto *imported = static_cast<DOMElement *>(
        Plexary::wrapDocument(r->getOwnerDocument())->importNode(doc->getDocumentElement(), true));
      c->appendChild(imported);
      Plexary::wrapElement(imported)->addEmbedData(
        "Plexary_OriginalFilename", Plexary::wrapElement(doc->getDocumentElement())->sourceOfElement().string());
      // Removed only once the content is in place, since the object now holds it directly.
      cw->removeAttribute("href");
    }
    // An embed element passes the ID to its first element child, which for an href exists only
    // after the import above.
    if (isEmbedElement(c)) {
      if (DOMElement *inner = c->getFirstElementChild())
        Plexary::wrapElement(inner)->addProcessingInstructionChildNamed("GLIMRA_ID", ID);
    } else
      cw->addProcessingInstructionChildNamed("GLIMRA_ID", ID);
  }
  return r;
}

}
