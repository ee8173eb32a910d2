// The main window on the shipped projects and on bad input: what it opens, shows and saves,
// and that a failure leaves the open project as it was. Each test runs in a fresh directory
// that is also its HOME.
#include "editor/core/file_item_data.h"
#include "editor/core/project.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/file_tree_model.h"
#include "editor/core/parameter.h"
#include "editor/elements/integrators.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/mainwindow/temp_directory.h"
#include "testsupport/temp_directory.h"
#include "editor/tests/window_helpers.h"
#include <algorithm>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QMessageBox>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <sys/stat.h>
#include <unistd.h>

namespace bfs = boost::filesystem;
using MainWindow = window_test::OpenedWindow;

namespace {
using namespace window_test;

// What a window shows of its project, to tell that it did not change.
struct Shown {
    const void *doc;
    QString file, title;
    QStringList system;
    bool operator==(const Shown &o) const { return doc == o.doc && file == o.file && title == o.title && system == o.system; }
};
Shown shown(const MainWindow &w) {
  const auto *model = w.getElementModel();
  return {w.getDocument(), w.getProjectFilePath(), w.windowTitle(),
          rowNames(model, model->index(0, 0, model->index(0, 0)))};
}

class Window : public ::testing::Test {
  protected:
    void SetUp() override {
      oldCwd = bfs::current_path();
      bfs::current_path(dir.path());
      MainWindow::exitOK = true;
    }
    void TearDown() override { bfs::current_path(oldCwd); }

    //! A copy of a shipped project's folder below the test's directory.
    bfs::path project(const std::string &name, const bfs::path &below = "") {
      const bfs::path to = bfs::path(dir.path()) / below / name;
      copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / name, to);
      return to / (name + ".jvkx");
    }
    //! A schema that imports every vocabulary of the catalog the window had the runner write,
    //! as the window's own validating parser sees them.
    QString catalogSchema(const MainWindow &w) {
      const std::string catalog = slurp(w.getUniqueTempDir() / ".jorvakxml.catalog.xml");
      std::string xsd = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n";
      const std::regex entry("<uri name=\"([^\"]+)\" uri=\"([^\"]+)\"");
      int n = 0;
      for (std::sregex_iterator i(catalog.begin(), catalog.end(), entry), end; i != end; ++i, ++n)
        xsd += "<xs:import namespace=\"" + (*i)[1].str() + "\" schemaLocation=\"" + (*i)[2].str() + "\"/>\n";
      EXPECT_GT(n, 3) << catalog;
      const bfs::path file = bfs::path(dir.path()) / "catalog.xsd";
      write(file, xsd + "</xs:schema>\n");
      return QString::fromStdString(file.string());
    }

    jorvak_test::TestDirectory dir{"jorvakgui-window-"};
    bfs::path oldCwd;
};

// --- Opening and saving the shipped projects ---------------------------------------------

TEST_F(Window, SaveAsWritesTheSameDocumentThatValidatesAndRuns) {
  // Every shipped project (a folder of examples/projects) and flat model, each in a copy of
  // its folder.
  std::vector<bfs::path> shipped;
  for (const auto &e : bfs::directory_iterator(JORVAK_EXAMPLE_PROJECTS))
    shipped.push_back(e.path() / (e.path().filename().string() + ".jvkx"));
  for (const auto &e : bfs::directory_iterator(JORVAK_EXAMPLE_MODELS))
    if (boost::algorithm::ends_with(e.path().string(), ".jorvak.xml"))
      shipped.push_back(e.path());
  std::sort(shipped.begin(), shipped.end());
  ASSERT_GT(shipped.size(), 10u);
  for (const bfs::path &original : shipped) {
    SCOPED_TRACE(original.string());
    const bfs::path folder = bfs::path(dir.path()) / "shipped";
    copyDirectory(original.parent_path(), folder);
    const bfs::path file = folder / original.filename();
    const bfs::path copy = file.parent_path() / "saved_copy.jvkx";
    MainWindow w({QString::fromStdString(file.string())});
    ASSERT_TRUE(MainWindow::exitOK) << w.statusBar()->currentMessage().toStdString();
    ASSERT_TRUE(w.saveProjectAs(QString::fromStdString((file.parent_path() / "saved_copy").string())));
    EXPECT_EQ(w.getProjectFilePath().toStdString(), copy.string());
    EXPECT_FALSE(w.isWindowModified());

    QString out;
    EXPECT_EQ(run(JORVAKGUI_PYTHON, {JORVAKGUI_C14N_EQUAL, QString::fromStdString(file.string()),
                                     QString::fromStdString(copy.string())}, &out), 0)
      << out.toStdString();
    EXPECT_EQ(run("xmllint", {"--noout", "--nonet", "--schema", catalogSchema(w), QString::fromStdString(copy.string())},
                  &out), 0)
      << out.toStdString();
    const QString runDir = QString::fromStdString((file.parent_path() / "run").string());
    QDir().mkpath(runDir);
    QProcess runner;
    runner.setWorkingDirectory(runDir);
    runner.setProcessChannelMode(QProcess::MergedChannels);
    runner.start(JORVAK_XML_PROGRAM, {"--stopafterfirststep", QString::fromStdString(copy.string())});
    ASSERT_TRUE(runner.waitForFinished(-1));
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAll().toStdString();
    bfs::remove_all(folder);
  }
}

// The File menu's action of that text.
QAction *fileAction(const MainWindow &w, const QString &text) {
  for (QAction *a : w.findChildren<QAction *>())
    if (a->text() == text)
      return a;
  return nullptr;
}

TEST_F(Window, ANewProjectIsUntitledUntilSavedAsAProjectThatRuns) {
  // No preview runs while the file dialogs are open.
  QSettings().setValue("mainwindow/options/autorefresh", false);
  MainWindow w({});
  QSettings().remove("mainwindow/options/autorefresh");
  EXPECT_EQ(w.windowTitle(), "Project.jvkx[*]");
  EXPECT_EQ(w.getProjectFilePath(), QDir::current().absoluteFilePath("Project.jvkx"));
  // Save and Save project only ask for a file first (Ctrl+S too), then save there.
  const struct {
      const char *action;
      const char *file;
  } saves[] = {{"Save project only", "first.jvkx"}, {"Save", "fresh.JVKX"}};
  for (const auto &c : saves) {
    SCOPED_TRACE(c.action);
    QAction *action = fileAction(w, c.action);
    ASSERT_TRUE(action);
    EXPECT_TRUE(action->isEnabled());
    w.newProject();
    ASSERT_EQ(w.windowTitle(), "Project.jvkx[*]");
    QString asked;
    const QString file = c.file;
    whenShown<QFileDialog>([&asked, file](QFileDialog *d) {
      asked = d->windowTitle();
      answerFileDialog(d, file, {"*.jvkx"});
    });
    action->trigger();
    EXPECT_EQ(asked, "Save Jorvak file");
  }
  EXPECT_EQ(fileAction(w, "Save")->shortcut(), QKeySequence(QKeySequence::Save));
  // Save As answers Ctrl+Shift+S on every desktop, the platform's own binding besides.
  EXPECT_TRUE(fileAction(w, "Save project as...")->shortcuts().contains(QKeySequence("Ctrl+Shift+S")));
  for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::SaveAs))
    EXPECT_TRUE(fileAction(w, "Save project as...")->shortcuts().contains(key));
  EXPECT_TRUE(bfs::exists("first.jvkx"));
  const QString saved = QDir::current().absoluteFilePath("fresh.JVKX.jvkx");
  EXPECT_EQ(w.getProjectFilePath(), saved);
  EXPECT_EQ(w.windowTitle(), "fresh.JVKX.jvkx[*]");
  QString out;
  EXPECT_EQ(run("xmllint", {"--noout", "--nonet", "--schema", catalogSchema(w), saved}, &out), 0) << out.toStdString();
  QProcess runner;
  runner.setProcessChannelMode(QProcess::MergedChannels);
  runner.start(JORVAK_XML_PROGRAM, {"--stopafterfirststep", saved});
  ASSERT_TRUE(runner.waitForFinished(-1));
  EXPECT_EQ(runner.exitCode(), 0) << runner.readAll().toStdString();
}

// File > New, a parameter of the project, Save: the parameters' wrapper is laid out as the rest
// of the file, each element on a line of its own one step below its parent; the file validates
// and runs.
TEST_F(Window, ANewProjectWithAParameterIsSavedIndentedAsEveryOtherFile) {
  QSettings().setValue("mainwindow/options/autorefresh", false);
  MainWindow w({});
  w.newProject();
  w.addParameter(new JorvakGUI::ScalarParameter, w.getProject());
  auto *dialog = dynamic_cast<QDialog *>(w.getOpenEditor());
  ASSERT_TRUE(dialog);
  dialog->accept();
  QApplication::processEvents();
  const QString file = QDir::current().absoluteFilePath("withParameter.jvkx");
  ASSERT_TRUE(w.saveProjectAs(file));
  const std::string text = slurp(file.toStdString());
  const std::string expected = R"(<?xml version="1.0" encoding="UTF-8"?>
<Embed xmlns="http://www.jorvak.org/Plexary">
  <Parameter>
    <scalarParameter name="scalarParameter">0</scalarParameter>
  </Parameter>
  <JorvakProject name="Project" xmlns="http://www.jorvak.org/JorvakXML">
    <evaluator xmlns="http://www.jorvak.org/Plexary">python</evaluator>
    <DynamicSystemSolver name="JVK" xmlns="http://www.jorvak.org/Jorvak">
      <frames/>
      <contours/>
      <groups/>
      <objects/>
      <links/>
      <constraints/>
      <observers/>
      <enableGlimraFrameI/>
      <environments>
        <JorvakEnvironment>
          <accelerationOfGravity unit="m/s^2">
            <xmlVector xmlns="http://www.jorvak.org/Plexary">
              <ele>0</ele>
              <ele>-9.81</ele>
              <ele>0</ele>
            </xmlVector>
          </accelerationOfGravity>
        </JorvakEnvironment>
      </environments>
    </DynamicSystemSolver>
    <DOPRI5Integrator xmlns="http://www.jorvak.org/Jorvak">
      <startTime unit="s">0</startTime>
      <endTime unit="s">1</endTime>
      <plotStepSize unit="s">1e-2</plotStepSize>
    </DOPRI5Integrator>
  </JorvakProject>
</Embed>
)";
  EXPECT_EQ(text, expected);
  QString out;
  EXPECT_EQ(run("xmllint", {"--noout", "--nonet", "--schema", catalogSchema(w), file}, &out), 0) << out.toStdString();
  EXPECT_EQ(run(JORVAK_XML_PROGRAM, {"--stopafterfirststep", file}, &out), 0) << out.toStdString();

  // Another solver takes the line of the one it replaces: no blank line is left.
  w.selectSolver(new JorvakGUI::RADAU5Integrator);
  dialog = dynamic_cast<QDialog *>(w.getOpenEditor());
  ASSERT_TRUE(dialog);
  dialog->accept();
  QApplication::processEvents();
  ASSERT_TRUE(w.saveProject());
  const std::string replaced = slurp(file.toStdString());
  EXPECT_NE(replaced.find("    </DynamicSystemSolver>\n    <RADAU5Integrator"), std::string::npos) << replaced;
  EXPECT_EQ(replaced.find("\n  \n"), std::string::npos) << replaced;
  EXPECT_EQ(replaced.find("\n    \n"), std::string::npos) << replaced;
  EXPECT_EQ(run(JORVAK_XML_PROGRAM, {"--stopafterfirststep", file}, &out), 0) << out.toStdString();
}

// The trees' filter fields explain themselves in sentences a blank apart.
TEST_F(Window, TheFilterTipsSeparateTheirSentences) {
  MainWindow w({});
  int tips = 0;
  for (QLineEdit *field : w.findChildren<QLineEdit *>())
    if (field->toolTip().startsWith("Filter the tree")) {
      ++tips;
      EXPECT_TRUE(field->toolTip().contains("(column 1). Or on the ")) << field->toolTip().toStdString();
    }
  EXPECT_GE(tips, 2) << "the element tree's and the parameter tree's at least";
}

TEST_F(Window, TheActionsOfTheMainMenusAndToolBarsShowAnIcon) {
  // The test's desktop has no icon theme: the editor's drawings stand in.
  MainWindow w({});
  std::vector<QAction *> actions;
  for (QMenu *menu : w.menuBar()->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly))
    if (menu->title() == "File" || menu->title() == "Edit" || menu->title() == "Help")
      for (QAction *a : menu->actions())
        if (!a->isSeparator() && a->isVisible())
          actions.push_back(a);
  for (QToolBar *bar : w.findChildren<QToolBar *>())
    if (bar->objectName() == "toolbar/run" || bar->objectName() == "toolbar/misc")
      for (QAction *a : bar->actions())
        actions.push_back(a);
  ASSERT_GT(actions.size(), 20u);
  for (QAction *a : actions)
    EXPECT_TRUE(paints(a->icon(), 24)) << a->text().toStdString();
}

TEST_F(Window, TheElementModelPassesTheItemModelTester) {
  MainWindow w({});
  std::vector<std::string> failures;
  static std::vector<std::string> *sink;
  sink = &failures;
  QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &m) {
    if (type != QtDebugMsg && type != QtInfoMsg)
      sink->push_back(m.toStdString());
  });
  {
    QAbstractItemModelTester tester(w.getElementModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
    // Every change of the tree the window makes: a project, another, a new one, one again.
    EXPECT_TRUE(w.loadProject(QString::fromStdString(project("pendulum_chain").string()), true));
    EXPECT_TRUE(w.loadProject(QString::fromStdString(project("embedded_system").string()), true));
    w.newProject();
    EXPECT_TRUE(w.loadProject(QString::fromStdString(project("pendulum_chain", "again").string()), false));
    w.getElementView()->expandAll();
  }
  qInstallMessageHandler(previous);
  EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_F(Window, EachRowKeepsItsIndexAndTheChainShowsItsLinks) {
  MainWindow w({QString::fromStdString(project("pendulum_chain").string())});
  const auto *model = w.getElementModel();
  const QModelIndex projectRow = model->index(0, 0);
  const QModelIndex system = child(model, projectRow, "PendulumChain");
  ASSERT_TRUE(system.isValid()) << rowNames(model, projectRow).join(",").toStdString();
  EXPECT_EQ(rowNames(model, system),
            QStringList({"frames", "contours", "groups", "objects", "links", "constraints", "observers"}));
  const QModelIndex objects = child(model, system, "objects");
  // The name is evaluated for every counter value of its Array/Pattern (Python: i from 0).
  const QModelIndex link = child(model, objects, QString::fromUtf8("Link0 \u2759 Link1 \u2759 Link2 \u2759 Link3"));
  ASSERT_TRUE(link.isValid()) << rowNames(model, objects).join(",").toStdString();
  // Each item knows the index of its own row.
  EXPECT_EQ(QModelIndex(w.getProject()->getModelIndex()), projectRow);
  EXPECT_EQ(QModelIndex(model->getItem(system)->getItemData()->getModelIndex()), system);
  EXPECT_EQ(QModelIndex(model->getItem(link)->getItemData()->getModelIndex()), link);
  EXPECT_EQ(w.getElementView()->currentIndex(), projectRow);

  w.resize(900, 700);
  w.show();
  w.getElementView()->expand(projectRow);
  w.getElementView()->expand(system);
  w.getElementView()->expand(objects);
  w.getElementView()->setCurrentIndex(link);
  QApplication::processEvents();
  const QImage shot = w.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QString(JORVAKGUI_SCREENSHOTS) + "/pendulum_chain_tree.png"));
  // The rows are drawn: the tree's rectangle of the link row holds more than one colour.
  const QRect r = w.getElementView()->visualRect(link);
  const QImage row = w.getElementView()->viewport()->grab(r).toImage();
  bool varied = false;
  for (int x = 0; x < row.width() && !varied; ++x)
    for (int y = 0; y < row.height() && !varied; ++y)
      varied = row.pixel(x, y) != row.pixel(0, 0);
  EXPECT_TRUE(varied);
}

TEST_F(Window, TheViewMenuWalkOpensLevelsUpToItsDepth) {
  MainWindow w({QString::fromStdString(project("pendulum_chain").string())});
  w.show();
  QApplication::setActiveWindow(&w);
  QTreeView *view = w.getElementView();
  view->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(view->hasFocus());
  const auto *model = w.getElementModel();
  const QModelIndex projectRow = model->index(0, 0);
  const QModelIndex system = model->index(0, 0, projectRow);
  const QModelIndex objects = child(model, system, "objects");
  view->setCurrentIndex(projectRow);
  // Depth d opens the current row and the rows k levels below it with k <= d.
  struct Case {
      int depth;
      bool project, system, objects;
  };
  for (const Case &c : {Case{1000, true, true, true}, Case{0, true, false, false}, Case{1, true, true, false},
                        Case{-1, false, false, false}}) {
    SCOPED_TRACE(c.depth);
    w.expandToDepth(c.depth);
    QApplication::processEvents();
    EXPECT_EQ(view->isExpanded(projectRow), c.project);
    EXPECT_EQ(view->isExpanded(system), c.system);
    EXPECT_EQ(view->isExpanded(objects), c.objects);
    EXPECT_EQ(view->currentIndex(), projectRow);
    // The rows shown are laid out: the link's row has its place exactly when it is shown.
    EXPECT_EQ(view->visualRect(model->index(0, 0, objects)).isValid(), c.objects);
  }
}

// --- Bad input --------------------------------------------------------------------------

std::string nested(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i)
    s += "<e>";
  for (int i = 0; i < levels; ++i)
    s += "</e>";
  return s;
}

const char *const broken = "<r><a>k</a><b>x</r>";
const std::string embedding = R"(<JorvakProject xmlns="http://www.jorvak.org/JorvakXML" xmlns:pv="http://www.jorvak.org/Plexary">
  <pv:Embed href="model.jvkmx"/>
  <DOPRI5Integrator xmlns="http://www.jorvak.org/Jorvak"/>
</JorvakProject>
)";

struct BadInput {
    const char *name;
    std::string project, model; // the project file, and model.jvkmx it may embed
    std::string prefix;         // the message begins with it and the file's absolute path
    bool ofModel;               // the message names the model file, else the project
    const char *reason;
};
// The system embeds a file that is missing, the solver one that does not parse.
const std::string missingThenBroken = R"(<JorvakProject xmlns="http://www.jorvak.org/JorvakXML" xmlns:pv="http://www.jorvak.org/Plexary">
  <DynamicSystemSolver name="S" xmlns="http://www.jorvak.org/Jorvak">
    <frames/><contours/><groups/><objects><pv:Embed href="missing.jvkmx"/></objects><links/><constraints/><observers/>
    <environments/>
  </DynamicSystemSolver>
  <pv:Embed href="model.jvkmx"/>
</JorvakProject>
)";

const BadInput badInputs[] = {
  {"truncated project", broken, "", "Unable load or parse XML file: ", false, "line 1, column "},
  {"truncated model", embedding, broken, "Unable to load or parse XML file: ", true, "line 1, column "},
  {"truncated model after a missing one", missingThenBroken, broken, "Unable to load or parse XML file: ", true,
   "line 1, column "},
  {"deep project", nested(1001), "", "Unable load or parse XML file: ", false,
   "The elements are nested deeper than 1000 levels."},
  {"deep model", embedding, nested(1001), "Unable to load or parse XML file: ", true,
   "The elements are nested deeper than 1000 levels."},
};

TEST_F(Window, BadInputIsReportedAndLeavesTheOpenProject) {
  for (const BadInput &c : badInputs) {
    SCOPED_TRACE(c.name);
    MainWindow::exitOK = true;
    const bfs::path good = project("pendulum_chain", c.name);
    MainWindow w({QString::fromStdString(good.string())});
    ASSERT_TRUE(MainWindow::exitOK);
    const bfs::path bad = bfs::path(dir.path()) / c.name / "bad" / "bad.jvkx";
    write(bad, c.project);
    if (!c.model.empty())
      write(bad.parent_path() / "model.jvkmx", c.model);
    const Shown before = shown(w);

    EXPECT_FALSE(w.loadProject(QString::fromStdString(bad.string()), true));
    EXPECT_FALSE(MainWindow::exitOK);
    const std::string message = w.statusBar()->currentMessage().toStdString();
    const bfs::path named = c.ofModel ? bad.parent_path() / "model.jvkmx" : bad;
    EXPECT_EQ(message.rfind(c.prefix + named.string(), 0), 0u) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_TRUE(shown(w) == before);
    EXPECT_TRUE(w.getFiles().size() == 1); // link.jvkmx of the chain, still
    // No box follows about a file of the project that was not opened.
    BoxCatcher box;
    box.tries = 6;
    box.arm();
    box.wait();
    EXPECT_EQ(box.text.toStdString(), "");

    // Save writes the open project to its own file and never touches the refused one.
    const std::string badText = slurp(bad);
    MainWindow::exitOK = true;
    EXPECT_TRUE(w.saveProject());
    EXPECT_EQ(slurp(bad), badText);
    EXPECT_EQ(w.getProjectFilePath().toStdString(), good.string());
  }
}

// What a window holds of its project's context: the file items with their rows, and the
// element IDs (the entries by their pointers, compared and never followed).
struct Held {
    std::vector<const void *> files;
    QStringList fileRows;
    int counter = 0;
    std::vector<std::pair<int, const void *>> ids;
    bool operator==(const Held &o) const {
      return files == o.files && fileRows == o.fileRows && counter == o.counter && ids == o.ids;
    }
};
Held held(MainWindow &w) {
  Held h;
  for (const JorvakGUI::FileItemData *f : w.getFiles())
    h.files.push_back(f);
  h.fileRows = rowNames(w.getFileModel(), QModelIndex());
  const JorvakGUI::ElementRegistry &ids = w.getElementRegistry();
  h.counter = ids.getCounter();
  for (int i = 0; i < h.counter; ++i)
    if (const void *e = ids.find(std::to_string(i)))
      h.ids.emplace_back(i, e);
  EXPECT_EQ(h.ids.size(), ids.size()) << "every entry is under an ID the counter gave";
  return h;
}

std::string systemProject(const std::string &objects, const std::string &solver) {
  return R"(<JorvakProject xmlns="http://www.jorvak.org/JorvakXML" xmlns:pv="http://www.jorvak.org/Plexary">
  <DynamicSystemSolver name="S" xmlns="http://www.jorvak.org/Jorvak">
    <frames/><contours/><groups/><objects>)" +
         objects + R"(</objects><links/><constraints/><observers/><environments/>
  </DynamicSystemSolver>)" +
         solver + "\n</JorvakProject>\n";
}

TEST_F(Window, AFailedOpenLeavesTheProjectsFilesAndIDsAndTheNextOpenHoldsOnlyItsOwn) {
  const char *const integrator = R"(<DOPRI5Integrator xmlns="http://www.jorvak.org/Jorvak"/>)";
  const struct {
    const char *name;
    std::string project;
    const char *reason;
  } failures[] = {
    {"project in a missing file", R"(<pv:Embed xmlns:pv="http://www.jorvak.org/Plexary" href="missing.jvkx"/>)",
     "cannot be built (a file it embeds is missing)."},
    {"no solver after a system with a file", systemProject("<pv:Embed href='model.jvkmx'/>", ""),
     "The project holds no solver element after its system."},
    {"model that does not parse after one that does",
     systemProject("<pv:Embed href='model.jvkmx'/><pv:Embed href='bad.jvkmx'/>", integrator),
     "Unable to load or parse XML file: "},
    {"element whose parameter has no class after one with a file",
     systemProject("<pv:Embed href='model.jvkmx'/><pv:Embed><pv:Parameter><pv:unknownParameter name='p'/>"
                   "</pv:Parameter><RigidBody name='c'/></pv:Embed>",
                   integrator),
     "No class found for XML element {http://www.jorvak.org/Plexary}unknownParameter"},
  };
  // What the project opened at last holds when a window opens it first.
  const bfs::path last = project("embedded_system", "last");
  Held reference;
  {
    MainWindow w({QString::fromStdString(last.string())});
    ASSERT_TRUE(MainWindow::exitOK);
    reference = held(w);
  }
  ASSERT_EQ(reference.fileRows, QStringList{"system.jvkmx"});

  MainWindow w({QString::fromStdString(project("pendulum_chain").string())});
  ASSERT_TRUE(MainWindow::exitOK);
  const Shown shownBefore = shown(w);
  const Held before = held(w);
  ASSERT_EQ(before.files.size(), 1u);
  ASSERT_GT(before.ids.size(), 4u);
  for (const auto &c : failures) {
    SCOPED_TRACE(c.name);
    const bfs::path bad = bfs::path(dir.path()) / c.name / "bad.jvkx";
    write(bad, c.project);
    write(bad.parent_path() / "model.jvkmx", R"(<RigidBody name="b" xmlns="http://www.jorvak.org/Jorvak"/>)");
    write(bad.parent_path() / "bad.jvkmx", broken);
    MainWindow::exitOK = true;
    EXPECT_FALSE(w.loadProject(QString::fromStdString(bad.string()), true));
    EXPECT_FALSE(MainWindow::exitOK);
    const std::string message = w.statusBar()->currentMessage().toStdString();
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_TRUE(shown(w) == shownBefore);
    EXPECT_TRUE(held(w) == before);
  }

  MainWindow::exitOK = true;
  ASSERT_TRUE(w.loadProject(QString::fromStdString(last.string()), true));
  EXPECT_TRUE(MainWindow::exitOK);
  const Held after = held(w);
  EXPECT_EQ(after.fileRows, reference.fileRows);
  EXPECT_EQ(after.files.size(), reference.files.size());
  EXPECT_EQ(after.counter, reference.counter) << "the IDs count from 0 again";
  EXPECT_EQ(after.ids.size(), reference.ids.size());
  for (const JorvakGUI::FileItemData *f : w.getFiles())
    EXPECT_FALSE(std::count(before.files.begin(), before.files.end(), f)) << f->getName().toStdString();
}

// A failed open that read a file of the open project again vouches for nothing: a change
// another program made after the open project read the file is still asked about.
TEST_F(Window, AFailedOpenLeavesWhatTheWindowKnowsOfItsFilesOnDisk) {
  const bfs::path file = project("pendulum_chain");
  MainWindow w({QString::fromStdString(file.string())});
  ASSERT_EQ(w.getFiles().size(), 1u);
  waitIdle(w);
  const bfs::path link = file.parent_path() / "link.jvkmx";
  std::ofstream(link.string(), std::ios::app) << "<!-- another program -->\n";
  const std::string other = slurp(link);
  const bfs::path bad = bfs::path(dir.path()) / "bad" / "bad.jvkx";
  write(bad, systemProject("<pv:Embed href='" + link.string() + "'/>", "")); // no solver
  EXPECT_FALSE(w.loadProject(QString::fromStdString(bad.string()), true));

  BoxCatcher box;
  box.answer = QMessageBox::No;
  box.arm();
  EXPECT_FALSE(w.saveReferencedFile(0));
  box.wait();
  EXPECT_EQ(box.title, "Save");
  EXPECT_EQ(slurp(link), other);
}

TEST_F(Window, AMissingFileShowsItsBoxAndChangesNothing) {
  MainWindow w({QString::fromStdString(project("pendulum_chain").string())});
  const Shown before = shown(w);
  BoxCatcher box;
  box.arm();
  EXPECT_FALSE(w.loadProject(QDir::current().absoluteFilePath("missing.jvkx"), true));
  box.wait();
  EXPECT_EQ(box.title, "Project load");
  EXPECT_EQ(box.text, "Project file does not exist: " + QDir::current().absoluteFilePath("missing.jvkx") + ".");
  EXPECT_TRUE(shown(w) == before);
  EXPECT_TRUE(MainWindow::exitOK); // a missing file is no failure of the run
}

TEST_F(Window, AProjectBelowADirectoryWithUrlCharactersOpensAndSavesThere) {
  const bfs::path file = project("pendulum_chain", "a#b %41?");
  MainWindow w({QString::fromStdString(file.string())});
  ASSERT_TRUE(MainWindow::exitOK) << w.statusBar()->currentMessage().toStdString();
  EXPECT_EQ(w.getProjectFilePath().toStdString(), file.string());
  // The embedded rod came from the folder's own link.jvkmx.
  ASSERT_EQ(w.getFiles().size(), 1u);
  EXPECT_EQ(w.getFiles()[0]->getFileInfo().absoluteFilePath().toStdString(), (file.parent_path() / "link.jvkmx").string());
  // Named relative to the project opened, not to the directory before it.
  EXPECT_EQ(w.getFiles()[0]->getName().toStdString(), "link.jvkmx");
  bfs::remove(file); // a file changed since it was read would be a question first
  ASSERT_TRUE(w.saveProject());
  EXPECT_NE(slurp(file).find("PendulumChain"), std::string::npos);
  // Nothing was written under a decoded name ("a", "a#b A"); .config holds the settings.
  std::vector<std::string> names;
  for (const auto &e : bfs::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, std::vector<std::string>({".config", "a#b %41?"}));
}

TEST_F(Window, UnsavedChangesAreAskedForBeforeTheyGo) {
  struct Case {
      bool project, referenced;
      QMessageBox::StandardButton answer;
      const char *text;
      bool goOn, written;
  };
  const Case cases[] = {
    {true, false, QMessageBox::Cancel, "Project has been modified.", false, false},
    {false, true, QMessageBox::Discard, "Referenced file has been modified.", true, false},
    {true, true, QMessageBox::Save, "Project and referenced file have been modified.", true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const bfs::path file = project("pendulum_chain", c.text);
    MainWindow w({QString::fromStdString(file.string())});
    ASSERT_EQ(w.getFiles().size(), 1u);
    const bfs::path link = file.parent_path() / "link.jvkmx";
    // Gone files show whether the save wrote them (a file changed since it was read would be
    // a question first).
    bfs::remove(file);
    bfs::remove(link);
    w.setProjectModified(c.project);
    w.getFiles()[0]->setModified(c.referenced);
    BoxCatcher box;
    box.answer = c.answer;
    box.arm();
    EXPECT_EQ(w.maybeSave(), c.goOn);
    EXPECT_EQ(box.title, "Application");
    // Each file the answer saves or drops is named.
    std::string files;
    if (c.referenced)
      files = "\nModified files:" + (c.project ? "\n  " + file.string() : std::string()) + "\n  " + link.string();
    EXPECT_EQ(box.text.toStdString(), c.text + files + "\nDo you want to save your changes?");
    EXPECT_EQ(bfs::exists(file), c.written);
    EXPECT_EQ(bfs::exists(link), c.written);
    if (c.written) {
      EXPECT_FALSE(w.isWindowModified());
      EXPECT_FALSE(w.getFiles()[0]->getModified());
    }
    w.setProjectModified(false);
    w.getFiles()[0]->setModified(false);
  }
  // Nothing modified: no question.
  MainWindow w({QString::fromStdString(project("pendulum_chain").string())});
  EXPECT_TRUE(w.maybeSave());
}

// --- Writing files ----------------------------------------------------------------------

TEST_F(Window, SavingReplacesTheFileInOneStepAndKeepsItsMode) {
  const bfs::path file = project("pendulum_chain");
  MainWindow w({QString::fromStdString(file.string())});
  chmod(file.c_str(), 0640);
  ASSERT_TRUE(w.saveProject());
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Through a link, the file it points to is written and the link stays.
  const bfs::path link = file.parent_path() / "linked.jvkx";
  bfs::create_symlink(file.filename(), link);
  ASSERT_TRUE(w.saveProject(QString::fromStdString(link.string())));
  EXPECT_TRUE(bfs::is_symlink(link));
  if (geteuid() == 0)
    return; // the rest needs a directory the test cannot write into
  // A directory that cannot be written: the save fails, says so, and leaves the file.
  const std::string before = slurp(file);
  chmod(file.parent_path().c_str(), 0500);
  EXPECT_FALSE(w.saveProject());
  chmod(file.parent_path().c_str(), 0700);
  EXPECT_FALSE(MainWindow::exitOK);
  EXPECT_EQ(w.statusBar()->currentMessage().toStdString().rfind("Unable to write XML file ", 0), 0u);
  EXPECT_EQ(slurp(file), before);
  int entries = 0;
  for (const auto &e : bfs::directory_iterator(file.parent_path()))
    entries += e.path().filename().string()[0] == '.';
  EXPECT_EQ(entries, 0); // no temporary file left
}

TEST_F(Window, ASaveChecksTheFileOnDiskBeforeItWritesOverIt) {
  // What happened to the file on disk after the editor read it, and what the user answers.
  enum class Change { none, rewritten, replaced, removed, readOnly };
  struct Case {
      const char *what;
      bool referenced;
      Change change;
      QMessageBox::StandardButton answer; // NoButton: no question expected
      bool written;
      const char *status; // the start of the status bar's message after the save
  };
  const Case cases[] = {
    {"unchanged project", false, Change::none, QMessageBox::NoButton, true, ""},
    {"project rewritten, kept", false, Change::rewritten, QMessageBox::No, false, "Not saved: "},
    {"project rewritten, overwritten", false, Change::rewritten, QMessageBox::Yes, true, ""},
    {"project replaced by a second editor, kept", false, Change::replaced, QMessageBox::No, false, "Not saved: "},
    {"project removed", false, Change::removed, QMessageBox::NoButton, true, ""},
    {"read-only project", false, Change::readOnly, QMessageBox::NoButton, false, "Unable to write XML file "},
    {"referenced file rewritten, kept", true, Change::rewritten, QMessageBox::No, false, "Not saved: "},
    {"referenced file rewritten, overwritten", true, Change::rewritten, QMessageBox::Yes, true, ""},
    {"read-only referenced file", true, Change::readOnly, QMessageBox::NoButton, false, "Unable to write XML file "},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const bfs::path file = project("pendulum_chain", std::to_string(n++));
    MainWindow w({QString::fromStdString(file.string())});
    ASSERT_EQ(w.getFiles().size(), 1u);
    waitIdle(w); // the preview's end would overwrite the status bar
    w.statusBar()->clearMessage();
    const bfs::path target = c.referenced ? file.parent_path() / "link.jvkmx" : file;
    switch (c.change) {
      case Change::none: break;
      case Change::rewritten: std::ofstream(target.string(), std::ios::app) << "<!-- another program -->\n"; break;
      case Change::replaced:
        write(file.parent_path() / "other", slurp(target) + "<!-- a second editor -->\n");
        bfs::rename(file.parent_path() / "other", target);
        break;
      case Change::removed: bfs::remove(target); break;
      case Change::readOnly: chmod(target.c_str(), 0444); break;
    }
    const std::string other = c.change == Change::removed ? "" : slurp(target);
    struct stat before {};
    stat(target.c_str(), &before);
    auto save = [&] { return c.referenced ? w.saveReferencedFile(0) : w.saveProject(); };
    BoxCatcher box;
    box.answer = c.answer;
    if (c.answer == QMessageBox::NoButton)
      box.tries = 2; // a box would be a fault: it is closed, and seen below
    box.arm();
    EXPECT_EQ(save(), c.written);
    while (box.title.isEmpty() && box.tries > 0)
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (c.answer == QMessageBox::NoButton)
      EXPECT_EQ(box.title, "");
    else {
      EXPECT_EQ(box.title, "Save");
      EXPECT_TRUE(box.text.startsWith(QString::fromStdString(target.string()) + " has been changed on disk")) << box.text.toStdString();
    }
    // A save writes a new file over the old (a new inode; the text may be the same).
    struct stat after {};
    const bool exists = stat(target.c_str(), &after) == 0;
    EXPECT_EQ(exists && (c.change == Change::removed || after.st_ino != before.st_ino), c.written);
    if (!c.written) {
      EXPECT_EQ(slurp(target), other);
    }
    EXPECT_EQ(w.statusBar()->currentMessage().toStdString().rfind(c.status, 0), 0u)
      << w.statusBar()->currentMessage().toStdString();
    if (c.change == Change::readOnly) {
      // The file itself stays: same mode, the text it had.
      EXPECT_EQ(after.st_mode & 07777, 0444u);
      EXPECT_NE(w.statusBar()->currentMessage().indexOf("the file is read-only"), -1);
    }
    if (c.written) {
      // The editor knows the file it wrote: the next save asks nothing.
      BoxCatcher again;
      again.tries = 2;
      again.arm();
      EXPECT_TRUE(save());
      while (again.title.isEmpty() && again.tries > 0)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
      EXPECT_EQ(again.title, "");
    }
  }
}

TEST_F(Window, TheTemporaryDirectoryIsPrivateAndGoesWithTheWindow) {
  const bfs::path base = dir.path();
  const bfs::path a = JorvakGUI::makeUniqueTempDirectory(base), b = JorvakGUI::makeUniqueTempDirectory(base);
  EXPECT_NE(a, b);
  for (const bfs::path &d : {a, b}) {
    EXPECT_TRUE(std::regex_match(d.filename().string(), std::regex("jorvakgui_[0-9a-f]{4}(-[0-9a-f]{4}){3}")));
    struct stat st;
    ASSERT_EQ(stat(d.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }
  bfs::path used;
  {
    MainWindow w({});
    used = w.getUniqueTempDir();
    EXPECT_TRUE(bfs::is_directory(used));
  }
  EXPECT_FALSE(bfs::exists(used));
}

// --- Command line -----------------------------------------------------------------------

TEST_F(Window, TheCommandLineNamesTheProject) {
  write(bfs::path(dir.path()) / "folder" / "b.jvkx", embedding);
  write(bfs::path(dir.path()) / "folder" / "A.jvkx", broken);
  write(bfs::path(dir.path()) / "empty" / "notes.txt", "");
  const QString chain = QString::fromStdString(project("pendulum_chain").string());
  struct Case {
      QStringList arguments;
      QString opened; // the project file, relative to the test's directory; empty: a new project
  };
  const Case cases[] = {
    {{"--autoexit", "-x"}, ""},
    {{"empty", chain}, "pendulum_chain/pendulum_chain.jvkx"},
    {{"--maximized", chain, "folder"}, "pendulum_chain/pendulum_chain.jvkx"},
  };
  // Named from the folder the program starts in: read before any window evaluates, as an
  // evaluation in the background runs in the folder of the file it reads.
  const QDir start = QDir::current();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments.join(" ").toStdString());
    MainWindow w(c.arguments);
    EXPECT_EQ(w.getProjectFilePath().toStdString(),
              start.absoluteFilePath(c.opened.isEmpty() ? QString("Project.jvkx") : c.opened).toStdString());
  }
  // A project named that is not there is no new project: the window says so and has failed.
  {
    BoxCatcher box;
    box.arm();
    MainWindow w({"-x", "missing.jvkx", chain});
    box.wait();
    EXPECT_EQ(box.text, "Project file does not exist: " + QDir::current().absoluteFilePath("missing.jvkx") + ".");
    EXPECT_FALSE(MainWindow::exitOK);
  }
  // A folder opens its first project by name, case ignored: A.jvkx, which does not parse.
  // The report reaches standard error (the status bar then shows the new project's preview).
  MainWindow::exitOK = true;
  std::stringstream err;
  std::streambuf *old = std::cerr.rdbuf(err.rdbuf());
  {
    MainWindow w({"folder"});
    std::cerr.rdbuf(old);
    EXPECT_FALSE(MainWindow::exitOK);
  }
  std::cerr.rdbuf(old);
  EXPECT_NE(err.str().find("folder/A.jvkx"), std::string::npos) << err.str();
}

}
