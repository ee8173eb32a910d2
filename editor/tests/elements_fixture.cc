/*
 * Turns kinds, type paths and menus into plain strings that a test can compare, and repeats the
 * window's steps for opening a project and for running a copy of its document. For a run, copyOf
 * clones the document, the project marks the clone, the first step works on it, and the viewer
 * files it wrote are read back as one text. Opening a model clears the ID registry and gives the
 * window the project before create() is called. The window keeps that pointer, so a test has to
 * reset it before the project goes.
 */
#include "editor/tests/elements_fixture.h"
#include "editor/core/embed.h"
#include "editor/core/project.h"
#include <QSettings>
#include "testsupport/temp_directory.h"
#include <filesystem>
#include <QAction>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>

namespace jorvakgui_test {

std::vector<std::string> names(const JorvakGUI::ObjectFactory::Kinds &list) {
  std::vector<std::string> n;
  for (auto *e : list)
    n.push_back(e->getType().toStdString());
  return n;
}

std::vector<std::string> labels(const JorvakGUI::TypePath &path) {
  std::vector<std::string> n;
  for (auto &e : path)
    n.push_back(e.first.toStdString());
  return n;
}

void actionPaths(const QMenu *menu, const std::string &prefix, std::vector<std::string> &out, bool separators) {
  for (QAction *a : menu->actions()) {
    if (a->isSeparator()) {
      // The prefix is empty at the top level alone, so separators inside submenus are left out
      // even when they are asked for.
      if (separators && prefix.empty())
        out.push_back("-");
    } else if (a->menu())
      actionPaths(a->menu(), prefix + a->menu()->title().toStdString() + ">", out, separators);
    else
      out.push_back(prefix + a->text().toStdString());
  }
}

xercesc::DOMDocument *copyOf(xercesc::DOMDocument *doc) {
  Plexary::X x;
  auto *c = xercesc::DOMImplementationRegistry::getDOMImplementation(x % "")->createDocument();
  // The import brings over the root element, not the document's URI, so that is set by hand.
  c->setDocumentURI(doc->getDocumentURI());
  c->appendChild(Plexary::wrapDocument(c)->importNode(doc->getDocumentElement(), true));
  return c;
}

std::string viewerFilesOfARun(JorvakGUI::Project *project, xercesc::DOMDocument *doc, const std::string &dir) {
  // The flag is global and must be set just while the copy is marked.
  JorvakGUI::currentTask = true;
  xercesc::DOMDocument *c = copyOf(doc);
  project->processIDAndHref(c->getDocumentElement());
  JorvakGUI::currentTask = false;
  const std::string failed = runFirstStep(c, dir, JORVAKGUI_PLEXARYPP, JORVAKGUI_FLATXML);
  c->release();
  EXPECT_EQ(failed, "");
  std::string visu;
  // The directory order is unspecified, so callers may search the text but not rely on the order
  // of files.
  for (const auto &entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".glmrx")
      visu += jorvak_test::readFile(entry.path().string());
  EXPECT_FALSE(visu.empty()) << "no viewer file in " << dir;
  return failed.empty() ? visu : "";
}

std::unique_ptr<JorvakGUI::Project> ElementsFixture::openExampleModel(const std::string &file,
                                                                    xercesc::DOMDocument *&doc) {
  QSettings().remove("mainwindow/options/defaultevaluator");
  const std::string model = dir / file;
  // Throws when the target exists, so a test can open the same model once per directory.
  std::filesystem::copy_file(std::string(JORVAK_EXAMPLE_MODELS) + "/" + file, model);
  doc = window.getParser().parseFile(model);
  EXPECT_TRUE(doc) << window.getParser().lastError();
  if (!doc)
    return nullptr;
  window.getElementRegistry().clear();
  std::unique_ptr<JorvakGUI::Project> project(JorvakGUI::Embed<JorvakGUI::Project>::create(doc->getDocumentElement(), nullptr));
  window.setProject(project.get());
  project->create();
  return project;
}

std::pair<std::string, std::string> firstPI(const xercesc::DOMNode *node) {
  // A null node gives an empty pair, and so does a first child that is text, even if an
  // instruction follows it.
  const xercesc::DOMNode *n = node ? node->getFirstChild() : nullptr;
  if (!n || n->getNodeType() != xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE)
    return {};
  Plexary::X x;
  auto *pi = static_cast<const xercesc::DOMProcessingInstruction *>(n);
  return {x % pi->getTarget(), x % pi->getData()};
}

}
