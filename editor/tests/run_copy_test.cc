// The runner's copy of a project: the first-step preview's name and plot switch, element IDs
// on the visualised objects that the runner hands on to the viewer's file, and an editor
// document left as it was.
#include "editor/core/embed.h"
#include "editor/core/project.h"
#include "editor/tests/model_fixture.h"
#include "testsupport/child_process.h"
#include <filesystem>
#include <regex>
#include <QSettings>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMText.hpp>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

class RunCopyTest : public ModelTest {
  protected:
    void SetUp() override {
      QSettings().remove("mainwindow/options/defaultevaluator");
      Plexary::X x;
      doc = xercesc::DOMImplementationRegistry::getDOMImplementation(x % "")->createDocument();
      doc->setDocumentURI(x % (dir / "Project.jvkx"));
      project = std::make_unique<Project>();
      window.setProject(project.get());
      project->createXMLElement(doc);
      // A sphere among the environment's static objects.
      DOMElement *environment = Plexary::wrapElement(project->getDynamicSystemSolver()->getXMLElement())
                                  ->getFirstElementChildNamed(JORVAK % "environments")
                                  ->getFirstElementChild();
      auto d = Plexary::wrapDocument(doc);
      DOMElement *objects = d->createElement(JORVAK % "glimraObject");
      DOMElement *sphere = d->createElement(GLIMRA % "Sphere");
      Plexary::wrapElement(sphere)->setAttribute("name", std::string("Ball"));
      Plexary::wrapElement(sphere)->addElementText(GLIMRA % "radius", std::string("0.5"));
      objects->appendChild(sphere);
      environment->appendChild(objects);
    }
    void TearDown() override {
      currentTask = false;
      window.setProject(nullptr);
      project.reset();
      doc->release();
    }
    //! The copy the window hands to the runner.
    xercesc::DOMDocument *copy() {
      Plexary::X x;
      auto *c = xercesc::DOMImplementationRegistry::getDOMImplementation(x % "")->createDocument();
      c->setDocumentURI(doc->getDocumentURI());
      c->appendChild(Plexary::wrapDocument(c)->importNode(doc->getDocumentElement(), true));
      project->processIDAndHref(c->getDocumentElement());
      return c;
    }
    xercesc::DOMDocument *doc;
    std::unique_ptr<Project> project;
};

TEST_F(RunCopyTest, PreviewSwitchesPlotsOffAndIdentifiesObjects) {
  const std::string before = serialize(doc);
  currentTask = true;
  xercesc::DOMDocument *c = copy();
  EXPECT_EQ(serialize(doc), before) << "the editor's document is not touched";
  DOMElement *system = c->getDocumentElement()->getFirstElementChild()->getNextElementSibling();
  EXPECT_EQ(Plexary::wrapElement(system)->getAttribute("name"), "JVK_tmp");
  DOMElement *plot = system->getFirstElementChild();
  ASSERT_EQ(Plexary::wrapElement(plot)->getTagName(), JORVAK % "plotFeatureRecursive");
  EXPECT_EQ(Plexary::wrapElement(plot)->getAttribute("value"), "plotRecursive");
  Plexary::X x;
  EXPECT_EQ(x % Plexary::wrapElement(plot)->getFirstTextChild()->getData(), "False");

  const std::string copyFile = dir / "Project.jvkx.copy.xml";
  jorvak_test::writeFile(copyFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + serialize(c));
  c->release();
  auto pp = jorvak_test::run(JORVAKGUI_PLEXARYPP, {copyFile, dir / "flat.xml"});
  ASSERT_EQ(pp.status, 0) << pp.output;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  auto runner = jorvak_test::run(JORVAKGUI_FLATXML, {"--stopafterfirststep", dir / "flat.xml"});
  std::filesystem::current_path(cwd);
  ASSERT_EQ(runner.status, 0) << runner.output;
  // The viewer's file of the preview names the frame "I" with its ID and the sphere with the
  // system's.
  std::string visu;
  for (const auto &entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("JVK_tmp", 0) == 0 && name.find(".h5") == std::string::npos &&
        jorvak_test::readFile(entry.path().string()).find("GLIMRA_ID") != std::string::npos)
      visu = jorvak_test::readFile(entry.path().string());
  }
  ASSERT_FALSE(visu.empty()) << "no visualisation file of the preview in " << dir.path();
  EXPECT_TRUE(std::regex_search(visu, std::regex("<Frame[^>]*name=\"I\"[^>]*>\\s*<\\?GLIMRA_ID 1\\?>"))) << visu;
  EXPECT_TRUE(std::regex_search(visu, std::regex("<Sphere[^>]*name=\"Ball\"[^>]*>\\s*<\\?GLIMRA_ID 0\\?>"))) << visu;
  EXPECT_EQ(serialize(doc), before);
}

TEST_F(RunCopyTest, FullRunKeepsNameAndPlots) {
  currentTask = false;
  xercesc::DOMDocument *c = copy();
  DOMElement *system = c->getDocumentElement()->getFirstElementChild()->getNextElementSibling();
  EXPECT_EQ(Plexary::wrapElement(system)->getAttribute("name"), "JVK");
  EXPECT_EQ(Plexary::wrapElement(system->getFirstElementChild())->getTagName(), JORVAK % "frames");
  c->release();
}

}
