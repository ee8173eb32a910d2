// The project: the document of a new project (the golden file, valid by the schema, accepted by
// the preprocessor), the loaded project's evaluator and literals, the project-level wrapper
// made and removed, and the clearing before its dialog writes.
#include "editor/core/embed.h"
#include "editor/core/parameter.h"
#include "editor/core/project.h"
#include "editor/trees/element_tree_model.h"
#include "editor/tests/model_fixture.h"
#include "testsupport/child_process.h"
#include <QSettings>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

// Creates projects from nothing or loads them from text, and checks the resulting DOM along with
// what the Project object reports. newProject() fills an empty document that the fixture owns,
// while load() builds the project from the root of a document made by the test. Both hand the
// window a plain pointer, and the project itself belongs to the test through a unique_ptr. Both
// also register the project with the window before its elements are written or read.
class ProjectTest : public ModelTest {
  protected:
    //! A new project in a new document whose URI is Project.jvkx of the test directory.
    xercesc::DOMDocument *newProject(std::unique_ptr<Project> &project) {
      Plexary::X x;
      // Created straight from the DOM implementation and not by a parser, so nobody else frees it;
      // TearDown releases it.
      doc = xercesc::DOMImplementationRegistry::getDOMImplementation(x % "")->createDocument();
      doc->setDocumentURI(x % (dir / "Project.jvkx"));
      project = std::make_unique<Project>();
      window.setProject(project.get());
      project->createXMLElement(doc);
      return doc;
    }
    //! Loads the document's root as the window does.
    std::unique_ptr<Project> load(xercesc::DOMDocument *d) {
      // A test may load several projects in turn, and the registry is shared between them; entries
      // of the previous one are dropped first.
      window.getElementRegistry().clear();
      // The root may be the project itself or an Embed element around it; the tests pass both.
      std::unique_ptr<Project> p(Embed<Project>::create(d->getDocumentElement(), nullptr));
      window.setProject(p.get());
      p->create();
      return p;
    }
    void TearDown() override {
      window.setProject(nullptr);
      // Stays null in tests that only load, as those documents do not come from newProject().
      if (doc)
        doc->release();
    }
    xercesc::DOMDocument *doc = nullptr;
};

// The first entry is the program and the rest are its arguments, so argv must not be empty. A
// failure is reported here with the program's output, which the caller's comparison of the status
// would not show.
int run(const std::vector<std::string> &argv) {
  auto r = jorvak_test::run(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()));
  EXPECT_EQ(r.status, 0) << r.output;
  return r.status;
}

TEST_F(ProjectTest, NewProjectIsTheGoldenFile) {
  // A value left in the settings would decide the evaluator; without one a new project gets
  // python.
  QSettings().remove("mainwindow/options/defaultevaluator");
  std::unique_ptr<Project> project;
  newProject(project);
  EXPECT_EQ(project->getEvaluator(), "python");
  EXPECT_EQ(project->getDynamicSystemSolver()->getName(), "JVK");
  EXPECT_EQ(project->getSolver()->getName(), "Solver");
  jorvak_test::writeFile(dir / "new.jvkx", serialize(doc));
  EXPECT_EQ(canonical(dir / "new.jvkx", true), canonical(JORVAKGUI_NEW_PROJECT, true));
  // Three independent checks of one file: equal to the golden file, valid by the schema, and
  // accepted by the preprocessor.
  EXPECT_EQ(run({"xmllint", "--noout", "--nonet", "--schema", JORVAKGUI_PROJECT_SCHEMA, dir / "new.jvkx"}), 0);
  EXPECT_EQ(run({JORVAKGUI_PLEXARYPP, dir / "new.jvkx", dir / "flat.xml"}), 0);
  EXPECT_EQ(project->getDynamicSystemSolver()->getXMLFrame(),
            Plexary::wrapElement(project->getDynamicSystemSolver()->getXMLElement())
              ->getFirstElementChildNamed(JORVAK % "enableGlimraFrameI"));
}

TEST_F(ProjectTest, EvaluatorSettingZeroWritesNone) {
  QSettings().setValue("mainwindow/options/defaultevaluator", 0);
  std::unique_ptr<Project> project;
  newProject(project);
  // Removed right after use and before the first expectation, because settings outlive the test
  // and would change the projects created later.
  QSettings().remove("mainwindow/options/defaultevaluator");
  // Without an evaluator element the project reports octave, although a new project with no
  // setting is given python. The next check shows that no element was written: the solver comes
  // first.
  EXPECT_EQ(project->getEvaluator(), "octave");
  EXPECT_EQ(Plexary::wrapElement(project->getXMLElement()->getFirstElementChild())->getTagName(),
            JORVAK % "DynamicSystemSolver");
  jorvak_test::writeFile(dir / "new.jvkx", serialize(doc));
  EXPECT_EQ(run({JORVAKGUI_PLEXARYPP, dir / "new.jvkx", dir / "flat.xml"}), 0);
}

// The text in before is placed directly after the root's start tag, ahead of the evaluator; the
// comment test puts its comments there.
std::string projectText(const std::string &evaluator, const std::string &before = "") {
  return "<x:JorvakProject" + xmlns() + " name='p'>" + before + evaluator +
         "<DynamicSystemSolver name='S'><frames/><contours/><groups/><objects/><links/><constraints/><observers/>"
         "</DynamicSystemSolver><DOPRI5Integrator/></x:JorvakProject>";
}

TEST_F(ProjectTest, EvaluatorsAndTheirLiterals) {
  struct Case {
      std::string element;
      std::string evaluator;
      QString trueLiteral, falseLiteral;
  };
  // The first row has no evaluator element and expects the fallback. Python is the only one here
  // with capitalised literals.
  const Case cases[] = {
    {"", "octave", "true", "false"},
    {"<pv:evaluator>xmlflat</pv:evaluator>", "xmlflat", "true", "false"},
    {"<pv:evaluator>python</pv:evaluator>", "python", "True", "False"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.evaluator);
    window.setProject(nullptr);
    auto project = load(document("p.jvkx", projectText(c.element)));
    EXPECT_EQ(project->getEvaluator(), c.evaluator);
    EXPECT_EQ(project->getTrueLiteral(), c.trueLiteral);
    EXPECT_EQ(project->getFalseLiteral(), c.falseLiteral);
    window.setProject(nullptr);
  }
  // An evaluator outside the known ones gives empty literals, not those of the fallback.
  Project other;
  other.setEvaluator("lua");
  EXPECT_EQ(other.getTrueLiteral(), "");
  EXPECT_EQ(other.getFalseLiteral(), "");
}

TEST_F(ProjectTest, AProjectWithoutANameShowsItsFileName) {
  std::string text = projectText("");
  // The nine characters are the blank, name= and 'p' with its quotes. The first match is in the
  // root's start tag; the solver is named S and is not touched.
  text.erase(text.find(" name='p'"), 9);
  auto project = load(document("unnamed.jvkx", text));
  // The fallback to the file name is for display only. getName() stays empty, so the file name is
  // not written into the document as a name.
  EXPECT_EQ(project->getName(), ""); // what its dialog shows and writes back
  EXPECT_EQ(project->getRowName(), "unnamed.jvkx");
  EXPECT_EQ(project->getParametersItem()->getName(), "unnamed.jvkx parameters");
  ElementTreeModel model;
  model.createProjectItem(project.get(), QModelIndex());
  EXPECT_EQ(model.index(0, 0).data().toString(), "unnamed.jvkx");
  // The row is taken out while the project it was made from still exists.
  model.removeRows(0, model.rowCount());
  // A named project shows its name.
  window.setProject(nullptr);
  auto named = load(document("named.jvkx", projectText("")));
  EXPECT_EQ(named->getRowName(), "p");
}

TEST_F(ProjectTest, ProjectLevelWrapper) {
  auto *d = document("p.jvkx", projectText("<pv:evaluator>xmlflat</pv:evaluator>"));
  auto project = load(d);
  // The first call puts the wrapper around the project and makes it the document's root; a second
  // call returns the same element and does not nest another.
  DOMElement *w = project->createEmbedXMLElement();
  EXPECT_EQ(project->createEmbedXMLElement(), w);
  EXPECT_EQ(d->getDocumentElement(), w);
  EXPECT_EQ(w->getFirstElementChild(), project->getXMLElement());
  DOMElement *p = project->createParameterXMLElement();
  // The container for parameters goes in front of the project element, which was the wrapper's
  // first child until now.
  EXPECT_EQ(w->getFirstElementChild(), p);
  auto *a = new ScalarParameter;
  project->addParameter(a);
  a->createXMLElement(p);
  project->maybeRemoveEmbedXMLElement();
  EXPECT_EQ(d->getDocumentElement(), w) << "a parameter keeps the wrapper";
  project->removeParameter(a);
  // With the parameter gone, an attribute is now the only thing that holds the wrapper. The call
  // below therefore keeps the wrapper but drops the empty Parameter element.
  Plexary::wrapElement(w)->setAttribute("count", std::string("1"));
  project->maybeRemoveEmbedXMLElement();
  EXPECT_EQ(d->getDocumentElement(), w);
  EXPECT_EQ(Plexary::wrapElement(w)->getFirstElementChildNamed(PLEXARY % "Parameter"), nullptr);
  Plexary::wrapElement(w)->removeAttribute("count");
  project->maybeRemoveEmbedXMLElement();
  // Neither parameters nor attributes are left, so the wrapper disappears and the project element
  // is the document's root again.
  EXPECT_EQ(d->getDocumentElement(), project->getXMLElement());
  EXPECT_EQ(project->getEmbedXMLElement(), nullptr);
  window.setProject(nullptr);
}

TEST_F(ProjectTest, RemoveXMLElementsTakesTheFirstCommentAndTheEvaluator) {
  auto project = load(document("p.jvkx", projectText("<pv:evaluator>xmlflat</pv:evaluator>", "<!--one--><!--two-->")));
  // Of the two comments only the first is taken, so "two" must survive. The evaluator goes as
  // well, and the removal stops before the solver, which is then the first element.
  project->removeXMLElements();
  DOMElement *e = project->getXMLElement();
  EXPECT_EQ(Plexary::wrapElement(e->getFirstElementChild())->getTagName(), JORVAK % "DynamicSystemSolver");
  ASSERT_NE(Plexary::wrapElement(e)->getFirstCommentChild(), nullptr);
  Plexary::X x;
  EXPECT_EQ(x % Plexary::wrapElement(e)->getFirstCommentChild()->getData(), "two");
  window.setProject(nullptr);
}

// Loading reads the document and changes none of its nodes.
TEST_F(ProjectTest, LoadingChangesNoNode) {
  const std::string text = projectText("<pv:evaluator>xmlflat</pv:evaluator>");
  // The wrapper has no Parameter child on purpose: loading must cope with that and must not add
  // one, which the comparison of the text before and after would show.
  auto *d = document("p.jvkx", "<pv:Embed" + xmlns() + ">" + text + "</pv:Embed>");
  const std::string before = serialize(d);
  auto project = load(d);
  EXPECT_EQ(serialize(d), before);
  EXPECT_EQ(project->getNumberOfParameters(), 0);
  window.setProject(nullptr);
}

}
