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
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include <xercesc/dom/DOMText.hpp>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

// Builds a project in a document in memory, imports its root into a second document as the
// runner's copy, and lets processIDAndHref change that copy. The tests then walk the copy for
// names, plot features and GLIMRA_ID instructions, and compare the editor's document with its text
// from before. The global currentTask decides between preview and full run and has to be set
// before the copy is made. The pairing tests further down parse the same text twice, once for the
// items and once for the copy, because processIDAndHref walks both trees together.
class RunCopyTest : public ModelTest {
  protected:
    void SetUp() override {
      // A default evaluator stored on the machine must not influence the project created below.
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
      // The new elements have to come from the same document, since a DOM node cannot be appended
      // to a tree of another one.
      auto d = Plexary::wrapDocument(doc);
      DOMElement *objects = d->createElement(JORVAK % "glimraObject");
      DOMElement *sphere = d->createElement(GLIMRA % "Sphere");
      Plexary::wrapElement(sphere)->setAttribute("name", std::string("Ball"));
      Plexary::wrapElement(sphere)->addElementText(GLIMRA % "radius", std::string("0.5"));
      objects->appendChild(sphere);
      // The sphere is put straight into the XML after the project was created, so an ID can reach
      // it only through the system that holds it.
      environment->appendChild(objects);
    }
    void TearDown() override {
      // The order matters: the flag is global and would turn later tests into previews, the window
      // must let go of the project before it is deleted, and the document goes last because the
      // project refers to its elements.
      currentTask = false;
      window.setProject(nullptr);
      project.reset();
      doc->release();
    }
    //! The copy the window hands to the runner.
    xercesc::DOMDocument *copy() {
      Plexary::X x;
      // The caller owns the returned document and has to release it.
      auto *c = xercesc::DOMImplementationRegistry::getDOMImplementation(x % "")->createDocument();
      // Relative hrefs are resolved against the document's address, so the copy needs the one of
      // the original.
      c->setDocumentURI(doc->getDocumentURI());
      c->appendChild(Plexary::wrapDocument(c)->importNode(doc->getDocumentElement(), true));
      // This step reads currentTask and changes only the tree it is given.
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
  // The system is the second child of the project element.
  DOMElement *system = c->getDocumentElement()->getFirstElementChild()->getNextElementSibling();
  EXPECT_EQ(Plexary::wrapElement(system)->getAttribute("name"), "JVK_tmp");
  // The switch must be the first child, ahead of the frames; in a full run the frames come first.
  DOMElement *plot = system->getFirstElementChild();
  ASSERT_EQ(Plexary::wrapElement(plot)->getTagName(), JORVAK % "plotFeatureRecursive");
  EXPECT_EQ(Plexary::wrapElement(plot)->getAttribute("value"), "plotRecursive");
  Plexary::X x;
  EXPECT_EQ(x % Plexary::wrapElement(plot)->getFirstTextChild()->getData(), "False");

  const std::string failure = runFirstStep(c, dir.path(), JORVAKGUI_PLEXARYPP, JORVAKGUI_FLATXML);
  // Released before the assertion, because a failing ASSERT leaves the test at once and would leak
  // the copy. The result is a string of its own and stays valid.
  c->release();
  ASSERT_EQ(failure, "");
  // The viewer's file of the preview names the frame "I" with its ID and the sphere with the
  // system's.
  std::string visu;
  // The file is found by its content: its name starts with JVK_tmp, it is no .h5 file and it
  // contains an ID instruction.
  for (const auto &entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("JVK_tmp", 0) == 0 && name.find(".h5") == std::string::npos &&
        jorvak_test::readFile(entry.path().string()).find("GLIMRA_ID") != std::string::npos)
      visu = jorvak_test::readFile(entry.path().string());
  }
  ASSERT_FALSE(visu.empty()) << "no visualisation file of the preview in " << dir.path();
  // The attributes may stand in any order, but apart from white space the instruction must
  // directly follow the start tag. The system has ID 0 here and its frame ID 1.
  EXPECT_TRUE(std::regex_search(visu, std::regex("<Frame[^>]*name=\"I\"[^>]*>\\s*<\\?GLIMRA_ID 1\\?>"))) << visu;
  EXPECT_TRUE(std::regex_search(visu, std::regex("<Sphere[^>]*name=\"Ball\"[^>]*>\\s*<\\?GLIMRA_ID 0\\?>"))) << visu;
  EXPECT_EQ(serialize(doc), before);
}

TEST_F(RunCopyTest, FullRunKeepsNameAndPlots) {
  currentTask = false;
  xercesc::DOMDocument *c = copy();
  DOMElement *system = c->getDocumentElement()->getFirstElementChild()->getNextElementSibling();
  EXPECT_EQ(Plexary::wrapElement(system)->getAttribute("name"), "JVK");
  // Frames as the first child show that no plot feature was inserted.
  EXPECT_EQ(Plexary::wrapElement(system->getFirstElementChild())->getTagName(), JORVAK % "frames");
  c->release();
}

}

namespace {

class RunCopyPairingTest : public ModelTest {
  protected:
    // Runs even when a failed ASSERT skips the rest of a test, so the window does not carry a
    // project over into the next one.
    void TearDown() override { window.setProject(nullptr); }
};

// A child no item could be made for (its file is missing) has no row; the items after it are
// paired with the copy by identity and still meet their own elements: the group after it
// marks its own frame.
TEST_F(RunCopyPairingTest, ASkippedChildDoesNotShiftThePairing) {
  const std::string inner = "<Group name='g2'><frames/><contours/><groups/><objects/><links/><constraints/>"
                            "<observers/><enableGlimraFrameI/></Group>";
  // The missing file comes first on purpose: the copy has two children in groups where the editor
  // has one item. Pairing by position would match item 0, which is g2, with the Embed element.
  const std::string text = "<Group" + xmlns() + " name='g'><frames/><contours/><groups><pv:Embed href='missing.xml'/>" +
                           inner + "</groups><objects/><links/><constraints/><observers/><enableGlimraFrameI/></Group>";
  Group group;
  group.setXMLElement(root(text));
  group.create();
  EmbedWarnings::take();
  ASSERT_EQ(group.getNumberOfGroups(), 1);
  auto *copyDoc = document("copy.xml", text);
  group.processIDAndHref(copyDoc->getDocumentElement());
  // The last child is g2, the element after the skipped one.
  DOMElement *g2 = Plexary::wrapElement(copyDoc->getDocumentElement())
                     ->getFirstElementChildNamed(JORVAK % "groups")
                     ->getLastElementChild();
  auto *pi = Plexary::wrapElement(Plexary::wrapElement(g2)->getFirstElementChildNamed(JORVAK % "enableGlimraFrameI"))
               ->getFirstProcessingInstructionChildNamed("GLIMRA_ID");
  ASSERT_NE(pi, nullptr);
  Plexary::X x;
  // The outer group has a frame with an ID of its own, so a mark made by the wrong group would
  // show as a different number.
  EXPECT_EQ(x % pi->getData(), group.getGroup(0)->getFrame(0)->getID());
}

// The href of an environment object of an embedded system is read against the file that holds
// the system, as the preprocessor reads it, not against the project's directory.
TEST_F(RunCopyPairingTest, EnvironmentHrefOfAnEmbeddedSystem) {
  std::filesystem::create_directories(dir / "sub");
  jorvak_test::writeFile(dir / "sub/ball.xml", "<Sphere xmlns='" + std::string(Plexary::glimraURI) +
                                                 "' name='Ball'><radius>1</radius></Sphere>");
  // A second ball.xml lies beside the project. Resolving the href against the wrong directory
  // still finds a file, and the name "Wrong" gives it away.
  jorvak_test::writeFile(dir / "ball.xml", "<Sphere xmlns='" + std::string(Plexary::glimraURI) +
                                             "' name='Wrong'><radius>1</radius></Sphere>");
  jorvak_test::writeFile(dir / "sub/system.xml",
                         "<DynamicSystemSolver" + xmlns() + " name='S'><frames/><contours/><groups/><objects/><links/>"
                         "<constraints/><observers/><environments><JorvakEnvironment><glimraObject>"
                         "<pv:Embed href='ball.xml'/></glimraObject></JorvakEnvironment></environments>"
                         "</DynamicSystemSolver>");
  const std::string text = "<x:JorvakProject" + xmlns() + " name='p'><pv:evaluator>xmlflat</pv:evaluator>"
                           "<pv:Embed href='sub/system.xml'/><DOPRI5Integrator/></x:JorvakProject>";
  auto *d = document("Project.jvkx", text);
  std::unique_ptr<Project> project(Embed<Project>::create(d->getDocumentElement(), nullptr));
  window.setProject(project.get());
  project->create();
  auto *copyDoc = document("copy.jvkx", text);
  // The copy was parsed under another name and takes over the address of the project's document,
  // as the runner's copy does.
  copyDoc->setDocumentURI(d->getDocumentURI());
  project->processIDAndHref(copyDoc->getDocumentElement());
  // In the text the Embed element of the system is empty. Its first child here is the system that
  // processIDAndHref put in from the file.
  DOMElement *system = copyDoc->getDocumentElement()->getFirstElementChild()->getNextElementSibling()->getFirstElementChild();
  DOMElement *wrapper = Plexary::wrapElement(Plexary::wrapElement(Plexary::wrapElement(system)
                                                                    ->getFirstElementChildNamed(JORVAK % "environments"))
                                               ->getFirstElementChild())
                          ->getFirstElementChild()
                          ->getFirstElementChild();
  ASSERT_TRUE(isEmbedElement(wrapper));
  // The object now stands inside the wrapper, and the href is removed with it, so the relative
  // path is not resolved a second time from another place.
  EXPECT_FALSE(Plexary::wrapElement(wrapper)->hasAttribute("href"));
  ASSERT_NE(wrapper->getFirstElementChild(), nullptr);
  EXPECT_EQ(Plexary::wrapElement(wrapper->getFirstElementChild())->getAttribute("name"), "Ball");
  Plexary::X x;
  auto *pi = Plexary::wrapElement(wrapper->getFirstElementChild())->getFirstProcessingInstructionChildNamed("GLIMRA_ID");
  ASSERT_NE(pi, nullptr);
  // The object has no ID of its own and carries that of the system.
  EXPECT_EQ(x % pi->getData(), project->getDynamicSystemSolver()->getID());
  // The project is local and is destroyed when the test returns, which is before TearDown runs.
  window.setProject(nullptr);
}

}
