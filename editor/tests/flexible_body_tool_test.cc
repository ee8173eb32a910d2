// The flexible body tool's wizard on the fake window: the page flow, the buttons, the settings
// file (written, validated, read back), the window geometry, Finish against the batch driver
// on the same settings, values with units and parameters, failures that leave the tool usable
// and keep an old file, and the runner on the file the external path writes.

#include "editor/tests/values_fixture.h"
#include "editor/flexiblebodytool/wizard/flexible_body_tool.h"
#include "editor/flexiblebodytool/wizard/pages.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/list_widget.h"
#include "editor/widgets/values/variable_widget.h"
#include "testsupport/child_process.h"
#include "xmlhelper/namespaces.h"
#include <boost/filesystem.hpp>
#include <functional>
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>

using namespace JorvakGUI;

namespace jorvakgui_test {

namespace {

namespace bfs = boost::filesystem;

const std::string fb = Plexary::jorvakFlexibleBodyURI;

// The settings file of these elements (the pv prefix is the Plexary namespace).
std::string settingsText(const std::string &body) {
  // The body is pasted in as it stands, so it has to be well-formed already and can use only the
  // default namespace and the pv prefix, the two that the root declares.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<InputData xmlns=\"" + fb + "\" xmlns:pv=\"" +
         Plexary::plexaryURI + "\">\n" + body + "\n</InputData>\n";
}

// Entries are text and keep their spelling: 1e-10 reaches the tool as 1e-10 and not as a
// reformatted number. An empty list gives a vector element without entries.
std::string xmlVector(const std::vector<std::string> &values) {
  std::string s = "<pv:xmlVector>";
  for (const auto &v : values)
    s += "<pv:ele>" + v + "</pv:ele>";
  return s + "</pv:xmlVector>";
}

// 11 nodes bending about z, free modes 1-6, the two rigid ones below 1 Hz removed.
std::string beamBody(const std::string &length = "<length unit=\"m\">1</length>", const std::string &nodes = "11") {
  // The length is passed as a whole element, so that a test can change its unit or put an
  // expression in it, while nodes is only the text inside its element. Other tests edit the result
  // by searching for exact pieces such as 7870 or the frequency threshold. A spelling changed here
  // has to be changed there too, because replace throws when find has found nothing.
  return "<numberOfNodes>" + nodes + "</numberOfNodes>" + length +
         "<crossSectionArea unit=\"m^2\">1e-4</crossSectionArea>"
         "<momentOfInertia>" + xmlVector({"1e-10", "1e-10", "0"}) + "</momentOfInertia>"
         "<youngsModulus unit=\"N/m^2\">2e11</youngsModulus><density unit=\"kg/m^3\">7870</density>"
         "<tension>0</tension><bendingAboutYAxis>0</bendingAboutYAxis><bendingAboutZAxis>1</bendingAboutZAxis>"
         "<torsion>0</torsion>"
         "<normalModeNumbers>" + xmlVector({"1", "2", "3", "4", "5", "6"}) + "</normalModeNumbers>"
         "<normalModes>\"freeBoundaryNormalModes\"</normalModes>"
         "<removeRigidBodyModes>1</removeRigidBodyModes><numberOfRigidBodyModes>2</numberOfRigidBodyModes>"
         "<frequencyThreshold>1</frequencyThreshold><inputDataFileName>\"beam.h5\"</inputDataFileName>";
}

// The two-node body on a spring along x with its one stretching mode.
const std::string externalModesBody =
  "<nodes>\"two_nodes.asc\"</nodes><massMatrix>\"two_masses.asc\"</massMatrix>"
  "<stiffnessMatrix>\"two_stiffness.asc\"</stiffnessMatrix><modeShapeMatrix>\"two_mode.asc\"</modeShapeMatrix>"
  "<glimraIndices>\"two_indices.asc\"</glimraIndices><inputDataFileName>\"two.h5\"</inputDataFileName>";

// A box the test answers: its title and text.
struct Box {
    // The text is filled for message boxes only. A file dialog leaves it empty and is recognised
    // by shown and the title.
    QString title, text;
    // Stays false when the action opened nothing modal, which is how the tests recognise a Finish
    // that succeeded.
    bool shown = false;
};

// Drives the wizard from inside the test process: settings are written as files, loaded, and the
// pages walked as a user would. Calls that open a modal widget have to go through answering(),
// since they return only after the widget is closed.
class FlexibleBodyToolTest : public ValuesTest {
  protected:
    FlexibleBodyToolTest() {
      // The evaluator most tests run with. Those that depend on a parameter or on an evaluator's
      // words for the switches choose another one before they load.
      useEvaluator("xmlflat");
      // The settings name their matrices without a directory, so copies are put into the test's
      // own directory, where the output goes as well. copy_file without options fails on an
      // existing target, so no file of these names may be there yet.
      for (auto &e : bfs::directory_iterator(JORVAKGUI_FBT_FIXTURES))
        if (e.path().extension() == ".asc")
          bfs::copy_file(e.path(), bfs::path(dir / e.path().filename().string()));
    }

    // Goes through the window on each access, so the tool exists before the reference is taken.
    // The loops below rely on getting the same wizard back, with its current page and its fields
    // kept.
    FlexibleBodyTool &tool() {
      window.flexibleBodyTool();
      return *window.getFlexibleBodyTool();
    }
    // The cast is unchecked: the page class has to be the one that belongs to the id, or the
    // behaviour is undefined.
    template<class Page> Page *page(int id) { return static_cast<Page *>(tool().getPage(id)); }
    FieldsPage *fields(int id) { return page<FieldsPage>(id); }
    VariableWidget *value(int id, const QString &row) {
      return fields(id)->getRow(row)->getFirstWidget<VariableWidget>();
    }

    std::string write(const std::string &name, const std::string &body) {
      jorvak_test::writeFile(dir / name, settingsText(body));
      return dir / name;
    }
    // Loads the settings and goes through the pages to the last one.
    void loadAndWalk(const std::string &body) {
      // The same file name serves each load, so a second call in one test replaces the settings of
      // the first.
      tool().load(QString::fromStdString(write("in.xml", body)));
      walk();
    }
    void walk() {
      // The loop below only goes forward, so it has to begin at the first page wherever the last
      // walk or load left the wizard.
      tool().restart();
      // QWizard gives -1 when it has no current page. Without that check a wizard that has left
      // its pages would keep the loop running for good.
      while (tool().currentId() != pageIds::last && tool().currentId() != -1)
        tool().next();
    }
    // Runs `action` answering the modal widget that it opens (if any) by `answer`.
    Box answering(const std::function<void()> &action,
                  const std::function<void(QWidget *)> &answer = [](QWidget *w) {
                    // QMessageBox is itself a QDialog, so it has to be tried first. A message is
                    // confirmed, and another dialog, such as the file dialog, is cancelled.
                    if (auto *box = qobject_cast<QMessageBox *>(w))
                      box->done(QMessageBox::Ok);
                    else if (auto *dialog = qobject_cast<QDialog *>(w))
                      dialog->reject();
                  }) {
      Box box;
      // The action blocks in the event loop of the modal widget it opens. The timer still fires
      // inside that loop, and this is how the test reaches the widget and closes it. If nothing
      // opens, the action returns and the box stays empty.
      QTimer timer;
      timer.setInterval(10);
      QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || box.shown)
          return;
        // Set before the answer is given, because the answer may process events and let the timer
        // fire again. The flag makes one call of answering() answer one widget, so an action is
        // expected to open no more than one.
        box.shown = true;
        box.title = w->windowTitle();
        if (auto *m = qobject_cast<QMessageBox *>(w))
          box.text = m->text();
        answer(w);
      });
      timer.start();
      action();
      timer.stop();
      return box;
    }
    Box finish() {
      return answering([this] { tool().create(); });
    }
    // The arguments follow the script, so the first is sys.argv[1] in the code. A failing script
    // is recorded as a test failure, but its output is still returned and the caller goes on with
    // it.
    std::string python(const std::string &code, const std::vector<std::string> &args = {}) {
      const std::string script = dir / "check.py";
      jorvak_test::writeFile(script, code);
      std::vector<std::string> all{script};
      all.insert(all.end(), args.begin(), args.end());
      auto r = jorvak_test::run("/usr/bin/python3", all);
      EXPECT_EQ(r.status, 0) << r.output;
      return r.output;
    }
    // The tool hands out file names as string literals of the settings, quotes included, so a
    // plain path has to be quoted before it is compared.
    static std::string quoted(const std::string &s) { return "\"" + s + "\""; }
};

// ---- page flow, buttons and texts

TEST_F(FlexibleBodyToolTest, PathsFollowTheChoices) {
  // The visited lists hold page ids in the order of the titles tested below. The reduction counts
  // for source 0 only: choice 0 leads over the pages 6 and 7, choice 1 over page 8. The other
  // sources do not come to page 5, and source 1 goes from its own page straight to 11.
  struct Case {
      int source, reduction;
      QList<int> visited;
  } cases[] = {
    {0, 0, {0, 1, 5, 6, 7, 9, 10, 11, 12}}, {0, 1, {0, 1, 5, 8, 9, 10, 11, 12}}, {1, 0, {0, 2, 11, 12}},
    {2, 0, {0, 3, 6, 7, 9, 11, 12}},        {3, 0, {0, 4, 6, 7, 9, 11, 12}},
  };
  for (const Case &c : cases) {
    // One tool serves all cases and remembers its choices, so both are set each time, also where
    // the reduction does not matter.
    page<FirstPage>(pageIds::first)->getChoice(c.source)->setChecked(true);
    page<ReductionMethodsPage>(pageIds::reductionMethods)->getChoice(c.reduction)->setChecked(true);
    walk();
    EXPECT_EQ(tool().visitedIds(), c.visited) << c.source << " " << c.reduction;
  }
}

TEST_F(FlexibleBodyToolTest, BackToTheStartForgetsTheExternalPath) {
  walk();
  while (tool().currentId() != pageIds::removeRigidBodyModes)
    tool().back();
  while (tool().currentId() != pageIds::first)
    tool().back();
  page<FirstPage>(pageIds::first)->getChoice(2)->setChecked(true);
  while (tool().currentId() != pageIds::removeRigidBodyModes)
    tool().next();
  // Both paths share this page. For the external source it is followed by the Glimra page, for the
  // beam by the damping page, so a choice remembered from the first walk would show up as the
  // wrong next page.
  tool().next();
  EXPECT_EQ(tool().currentId(), pageIds::damping);
}

TEST_F(FlexibleBodyToolTest, SaveIsOnOnlyAtTheLastPage) {
  EXPECT_EQ(tool().buttonText(QWizard::CustomButton1), "&Load");
  EXPECT_EQ(tool().buttonText(QWizard::CustomButton2), "&Save");
  QAbstractButton *save = tool().button(QWizard::CustomButton2);
  tool().restart();
  EXPECT_FALSE(save->isEnabled());
  while (tool().currentId() != pageIds::last) {
    EXPECT_FALSE(save->isEnabled()) << tool().currentId();
    tool().next();
  }
  EXPECT_TRUE(save->isEnabled());
  // The button has to follow the page in both directions; going back from the last page must
  // switch it off again.
  tool().back();
  EXPECT_FALSE(save->isEnabled());
}

TEST_F(FlexibleBodyToolTest, PagesCarryTheirTitlesAndMarkUndefinedRows) {
  // The index is the page id and the loop runs to pageIds::count, so a new page needs its title
  // here at the same place, or the loop reads past the end.
  const char *titles[] = {"Flexible body tool",   "External finite elements data", "CalculiX data",
                          "Flexible beam data",   "Finite elements data",          "Reduction method",
                          "Boundary conditions",  "Component mode synthesis",      "Mode shapes",
                          "Remove rigid body modes", "Glimra",                     "Damping",
                          "Save"};
  for (int id = 0; id < pageIds::count; ++id)
    EXPECT_EQ(tool().getPage(id)->title(), titles[id]) << id;
  tool().show();
  walk();
  ExtWidget *row = fields(pageIds::damping)->getRow("modalDamping");
  // isVisibleTo asks whether the label would be seen if the row were. The answer therefore does
  // not depend on the damping page being the current one, which it is not after walk().
  auto shown = [row] {
    for (QLabel *l : row->findChildren<QLabel *>())
      if (l->text() == "(default employed)" && l->isVisibleTo(row))
        return true;
    return false;
  };
  EXPECT_TRUE(shown());
  row->setActive(true);
  EXPECT_FALSE(shown());
}

// ---- the settings file

TEST_F(FlexibleBodyToolTest, SaveWritesTheFiniteElementDefaults) {
  page<FirstPage>(pageIds::first)->getChoice(3)->setChecked(true);
  walk();
  // The name is given without a suffix and the file has to appear as s.xml. The last check of the
  // test makes sure that the suffix is added only once.
  tool().save(QString::fromStdString(dir / "s"));
  const std::string saved = dir / "s.xml";
  ASSERT_TRUE(bfs::exists(saved));
  EXPECT_EQ(canonical(saved, true),
            canonical("<InputData xmlns=\"" + fb +
                        "\"><youngsModulus unit=\"N/m^2\">2e11</youngsModulus><poissonsRatio unit=\"-\">0.3</poissonsRatio>"
                        "<density unit=\"kg/m^3\">7870</density><nodes/><elementType>\"C3D10\"</elementType><elements/>"
                        "<inputDataFileName>\"input_data.h5\"</inputDataFileName></InputData>",
                      false));
  // The nodes and elements have no value yet and are written as empty elements; the schema has to
  // accept a file in this state.
  auto r = jorvak_test::run("xmllint", {"--noout", "--nonet", "--schema", JORVAKGUI_FLEXIBLEBODY_SCHEMA, saved});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(bfs::exists(dir / "s.xml.xml"));
}

TEST_F(FlexibleBodyToolTest, SaveProposesTheOutputsNameBesideTheProject) {
  walk();
  QString proposed;
  answering([this] { tool().save(); },
            [&](QWidget *w) {
              auto *d = qobject_cast<QFileDialog *>(w);
              ASSERT_TRUE(d);
              proposed = d->selectedFiles().value(0);
              // The dialog leaves the name field as it is while the field has the focus
              // (the user may be typing): the focus goes before the choice.
              if (QWidget *focused = d->focusWidget())
                focused->clearFocus();
              d->selectFile(QString::fromStdString(dir / "settings"));
              // QFileDialog makes accept() protected while it is public in QDialog. The call is
              // virtual, so the file dialog's own version runs all the same.
              static_cast<QDialog *>(d)->accept();
            });
  // The proposal is the output name with its suffix exchanged: input_data.h5 gives input_data.xml.
  EXPECT_EQ(proposed.toStdString(), dir / "input_data.xml");
  EXPECT_TRUE(bfs::exists(dir / "settings.xml"));
  // Cancelled: nothing written.
  bfs::remove(dir / "settings.xml");
  EXPECT_TRUE(answering([this] { tool().save(); }).shown);
  EXPECT_FALSE(bfs::exists(dir / "settings.xml"));
}

TEST_F(FlexibleBodyToolTest, BeamSwitchesAreSavedAsTheEvaluatorsWords) {
  // The second pass works on the pages the first one left, so the word has to be chosen from the
  // current evaluator at saving and not kept from the time the page was made.
  for (auto [evaluator, word] : {std::pair{"octave", "false"}, std::pair{"python", "False"}}) {
    useEvaluator(evaluator);
    page<FirstPage>(pageIds::first)->getChoice(2)->setChecked(true);
    walk();
    tool().save(QString::fromStdString(dir / "beam.xml"));
    const std::string text = jorvak_test::readFile(dir / "beam.xml");
    EXPECT_NE(text.find(std::string("<tension>") + word + "</tension>"), std::string::npos) << evaluator << text;
  }
}

TEST_F(FlexibleBodyToolTest, LoadChoosesTheSourceOfTheLastPageThatFindsItsData) {
  // Both beam and finite elements: the finite elements come later.
  tool().load(QString::fromStdString(
    write("both.xml", "<momentOfInertia>" + xmlVector({"1", "2", "3"}) + "</momentOfInertia><poissonsRatio>0.25</poissonsRatio>")));
  // The moment of inertia belongs to the beam page and Poisson's ratio to the finite element page.
  // Both find data, and the later page makes the choice.
  EXPECT_TRUE(page<FirstPage>(pageIds::first)->getChoice(3)->isChecked());
  EXPECT_EQ(value(pageIds::finiteElements, "poissonsRatio")->getValue(), "0.25");

  // A beam file: page 4 takes the shared modulus and density, its choice is not made.
  page<FirstPage>(pageIds::first)->getChoice(0)->setChecked(true);
  // The choice was put back to 0 just before, so choice 2 can only come from this load.
  tool().load(QString::fromStdString(write("beam.xml", beamBody())));
  EXPECT_TRUE(page<FirstPage>(pageIds::first)->getChoice(2)->isChecked());
  EXPECT_EQ(value(pageIds::finiteElements, "youngsModulus")->getValue(), "2e11");
  // The modulus and the density of the beam body equal the defaults of the finite element page, so
  // the check above could pass without anything being read. A density of 1000 can come only from
  // the file.
  std::string soft = beamBody();
  soft.replace(soft.find("7870"), 4, "1000");
  tool().load(QString::fromStdString(write("soft.xml", soft)));
  EXPECT_EQ(value(pageIds::finiteElements, "density")->getValue(), "1000");
  EXPECT_FALSE(page<FirstPage>(pageIds::first)->getChoice(3)->isChecked());

  // Two element data entries.
  tool().load(QString::fromStdString(write("two.xml", "<poissonsRatio>0.3</poissonsRatio>"
                                                      "<elementType>\"C3D10\"</elementType><elements>\"a.asc\"</elements>"
                                                      "<elementType>\"C3D20\"</elementType><elements>\"b.asc\"</elements>")));
  EXPECT_EQ(fields(pageIds::finiteElements)->getList("Element data")->getSize(), 2);
  EXPECT_EQ(fields(pageIds::finiteElements)->getList("Element data")->getSpinBox()->value(), 2);

  // Mode shapes win over the synthesis on page 5.
  tool().load(QString::fromStdString(write("modes.xml", externalModesBody)));
  // The nodes element also exists on the finite element page, yet the matrices have to lead to the
  // external source.
  EXPECT_TRUE(page<FirstPage>(pageIds::first)->getChoice(0)->isChecked());
  EXPECT_TRUE(page<ReductionMethodsPage>(pageIds::reductionMethods)->getChoice(1)->isChecked());
}

TEST_F(FlexibleBodyToolTest, LoadCancelledOrRefusedReadsNothing) {
  loadAndWalk(beamBody("<length unit=\"m\">2.5</length>"));
  ASSERT_EQ(tool().currentId(), pageIds::last);
  const Box cancelled = answering([this] { tool().load(); });
  EXPECT_TRUE(cancelled.shown);
  // A cancelled load still takes the wizard back to its first page; only the fields are left
  // alone.
  EXPECT_EQ(tool().currentId(), pageIds::first);
  EXPECT_EQ(value(pageIds::flexibleBeam, "length")->getValue(), "2.5");

  const std::string other = beamBody("<length unit=\"m\">7</length>");
  // The first text ends after 200 characters, before the root is closed. The second holds complete
  // settings behind a document type declaration whose entity is not used anywhere, so the
  // declaration itself is the reason for the refusal.
  struct Case {
      const char *name;
      std::string text;
  } cases[] = {
    {"cut.xml", settingsText(other).substr(0, 200)},
    {"doctype.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE InputData [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>\n" +
                      settingsText(other).substr(settingsText(other).find("<InputData"))},
    {"other-root.xml", "<Project xmlns=\"" + fb + "\">" + other + "</Project>"},
  };
  for (const Case &c : cases) {
    jorvak_test::writeFile(dir / c.name, c.text);
    tool().load(QString::fromStdString(dir / c.name));
    EXPECT_EQ(window.statusMessage(), QString::fromStdString("Unable to load or parse XML file: " + dir / c.name)) << c.name;
    // The files carry a length of 7, so 2.5 shows that no part of a refused file has reached the
    // fields.
    EXPECT_EQ(value(pageIds::flexibleBeam, "length")->getValue(), "2.5") << c.name;
  }
}

TEST_F(FlexibleBodyToolTest, GeometryIsKeptUnderItsKey) {
  tool().show();
  tool().resize(700, 530);
  // Lets the resize reach the shown window before hide() ends its life on the screen, when the
  // geometry has to be in the settings.
  QApplication::processEvents();
  tool().hide();
  EXPECT_FALSE(QSettings().value("wizard/geometry").toByteArray().isEmpty());
  // The second tool shares nothing with the first but the settings, so the size of 700 by 530 can
  // only have come from there.
  FlexibleBodyTool second(nullptr);
  second.show();
  QApplication::processEvents();
  EXPECT_EQ(second.size(), QSize(700, 530));
}

// ---- Finish

constexpr const char *beamFrequencies =
  "import sys, math, h5py\n"
  "f = h5py.File(sys.argv[1], 'r')\n"
  "K = f['stiffness matrix'][()]\n"
  "n = K.shape[0]\n"
  "Q = f['shape function shape function integral'][()]\n"
  "M = Q[0:n] + Q[3 * n:4 * n] + Q[5 * n:6 * n]\n"
  "print(' '.join('%.10g' % (math.sqrt(K[i, i] / M[i, i]) / (2 * math.pi)) for i in range(4)))\n";

TEST_F(FlexibleBodyToolTest, FinishOnTheBeamWritesWhatTheBatchDriverWrites) {
  // Python's words for the switches in the saved settings.
  useEvaluator("python");
  loadAndWalk(beamBody());
  const Box box = finish();
  EXPECT_FALSE(box.shown) << box.text.toStdString();
  const std::string out = dir / "beam.h5";
  ASSERT_TRUE(bfs::exists(out));
  EXPECT_EQ(tool().getInputDataFile().toStdString(), quoted(out));
  std::istringstream f(python(beamFrequencies, {out}));
  // Six modes less the two rigid ones leave four. A uniform free beam has its first bending
  // frequency at 22.373 / (2 pi) * sqrt(E I / (rho A)); with E I = 20 and rho A = 0.787 that is
  // 17.95 Hz, which the first value for 11 nodes matches.
  for (double expected : {17.95070036, 49.49093332, 97.08330215, 160.7134354}) {
    double got = 0;
    f >> got;
    EXPECT_NEAR(got, expected, 1e-8 * expected);
  }
  // The saved settings of literal values run unchanged in the batch driver.
  tool().save(QString::fromStdString(dir / "saved.xml"));
  // The batch driver writes to the same name. Moving the wizard's file away keeps it for the
  // comparison, and a driver that writes nothing cannot be compared with the wizard's own output.
  bfs::rename(out, dir / "wizard.h5");
  auto r = jorvak_test::run(JORVAKGUI_FBT_BATCH, {dir / "saved.xml"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(differingDatasets(dir / "wizard.h5", out), "");
}

TEST_F(FlexibleBodyToolTest, ListEntriesReachTheRunAsTheBatchDriverReadsThem) {
  struct Case {
      const char *name;
      // The output is the file expected on disk: the name tet is given without a suffix and
      // becomes tet.h5, while chains.h5 stays as it is.
      std::string body, output;
  } cases[] = {
    {"tetrahedron held at two nodes",
     "<poissonsRatio unit=\"-\">0.3</poissonsRatio><nodes>\"tet_nodes.asc\"</nodes>"
     "<elementType>\"C3D10\"</elementType><elements>\"tet_elements.asc\"</elements>"
     "<boundaryNodeNumbers>" + xmlVector({"1", "2"}) + "</boundaryNodeNumbers>"
     "<constrainedDegreesOfFreedom>" + xmlVector({"1", "2", "3"}) + "</constrainedDegreesOfFreedom>"
     "<normalModeNumbers>" + xmlVector({"1", "2", "3", "4", "5", "6"}) + "</normalModeNumbers>"
     "<inputDataFileName>\"tet\"</inputDataFileName>",
     "tet.h5"},
    {"chain with an interface",
     "<nodes>\"chain_nodes.asc\"</nodes><massMatrix>\"chain_mass.asc\"</massMatrix>"
     "<stiffnessMatrix>\"chain_stiffness.asc\"</stiffnessMatrix>"
     "<interfaceNodeNumbers>" + xmlVector({"1"}) + "</interfaceNodeNumbers>"
     "<weightingFactorsForInterfaceNodes>" + xmlVector({"1"}) + "</weightingFactorsForInterfaceNodes>"
     "<normalModeNumbers>" + xmlVector({"1", "2"}) + "</normalModeNumbers>"
     "<normalModes>\"fixedBoundaryNormalModes\"</normalModes>"
     "<modalDamping>" + xmlVector({"0.02"}) + "</modalDamping><inputDataFileName>\"chains.h5\"</inputDataFileName>",
     "chains.h5"},
  };
  for (const Case &c : cases) {
    loadAndWalk(c.body);
    const Box box = finish();
    ASSERT_FALSE(box.shown) << c.name << ": " << box.text.toStdString();
    tool().save(QString::fromStdString(dir / "saved.xml"));
    bfs::rename(dir / c.output, dir / "wizard.h5");
    auto r = jorvak_test::run(JORVAKGUI_FBT_BATCH, {dir / "saved.xml"});
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.output;
    EXPECT_EQ(differingDatasets(dir / "wizard.h5", dir / c.output), "") << c.name;
  }
}

TEST_F(FlexibleBodyToolTest, UnitsAndParametersGiveTheSameBody) {
  useEvaluator("octave");
  loadAndWalk(beamBody());
  ASSERT_FALSE(finish().shown);
  bfs::rename(dir / "beam.h5", dir / "metre.h5");
  // With l = 1 the length l in metres is the same beam as 1000 mm and as the 1 m of the reference
  // run.
  window.parameters["l"] = 1;
  for (const std::string length : {"<length unit=\"mm\">1000</length>", "<length unit=\"m\">l</length>"}) {
    loadAndWalk(beamBody(length));
    const Box box = finish();
    EXPECT_FALSE(box.shown) << length << box.text.toStdString();
    EXPECT_EQ(differingDatasets(dir / "metre.h5", dir / "beam.h5"), "") << length;
  }
}

TEST_F(FlexibleBodyToolTest, FinishStartsAfreshEveryTime) {
  loadAndWalk(beamBody());
  ASSERT_FALSE(finish().shown);
  bfs::rename(dir / "beam.h5", dir / "lone.h5");
  // Finish is run again without loading, so lists or results left over from the first run would
  // change the second file.
  ASSERT_FALSE(finish().shown);
  EXPECT_EQ(differingDatasets(dir / "lone.h5", dir / "beam.h5"), "");
  // A failing run, then a good one: nothing of the failure stays.
  loadAndWalk(beamBody("<length unit=\"m\">1</length>", "1"));
  EXPECT_TRUE(finish().shown);
  loadAndWalk(beamBody());
  ASSERT_FALSE(finish().shown);
  EXPECT_EQ(differingDatasets(dir / "lone.h5", dir / "beam.h5"), "");
}

TEST_F(FlexibleBodyToolTest, BadInputIsShownAndKeepsTheOldFile) {
  useEvaluator("octave");
  const std::string fe = "<poissonsRatio>0.3</poissonsRatio><nodes>\"tet_nodes.asc\"</nodes>"
                         "<elementType>\"C3D10\"</elementType><elements>\"tet_elements.asc\"</elements>"
                         "<inputDataFileName>\"beam.h5\"</inputDataFileName>";
  // Six modes are computed, and six are to be removed below 1e6 Hz, so no mode is left. The
  // numbers 26 and 22 are the lengths of the searched pieces and have to change with them.
  std::string allRemoved = beamBody();
  allRemoved.replace(allRemoved.find("<numberOfRigidBodyModes>2<"), 26, "<numberOfRigidBodyModes>6<");
  allRemoved.replace(allRemoved.find("<frequencyThreshold>1<"), 22, "<frequencyThreshold>1e6<");
  std::string c3d8 = fe;
  c3d8.replace(c3d8.find("C3D10"), 5, "C3D8");
  std::string noNodes = fe;
  noNodes.replace(noNodes.find("tet_nodes.asc"), 13, "missing.asc");
  struct Case {
      const char *name;
      std::string body, message;
  } cases[] = {
    {"one node", beamBody("<length unit=\"m\">1</length>", "1"), "beam: numberOfNodes must be ≥ 2, not 1"},
    {"missing nodes file", noNodes, "missing.asc"},
    {"element type", c3d8, "Unknown element type."},
    {"all modes removed", allRemoved, "All modes"},
    {"expression", beamBody("<length unit=\"m\">2*undefinedName</length>"), "Field \"Length\" (length)"},
  };
  for (const Case &c : cases) {
    // All the bodies write to beam.h5. The text is put there anew for each case, so a run that
    // truncates or replaces the file before it fails is noticed.
    jorvak_test::writeFile(dir / "beam.h5", "old");
    loadAndWalk(c.body);
    const Box box = finish();
    EXPECT_EQ(box.title, "Flexible body tool") << c.name;
    EXPECT_NE(box.text.toStdString().find(c.message), std::string::npos) << c.name << ": " << box.text.toStdString();
    EXPECT_EQ(tool().getLastError(), box.text) << c.name;
    EXPECT_EQ(jorvak_test::readFile(dir / "beam.h5"), "old") << c.name;
  }
  // The tool stays usable.
  loadAndWalk(beamBody());
  EXPECT_FALSE(finish().shown);
}

// ---- the external path end to end

TEST_F(FlexibleBodyToolTest, TheRunnerFollowsTheModeTheExternalPathWrites) {
  loadAndWalk(externalModesBody);
  ASSERT_EQ(tool().visitedIds(), (QList<int>{0, 1, 5, 8, 9, 10, 11, 12}));
  ASSERT_FALSE(finish().shown);
  const std::string written = dir / "two.h5";
  EXPECT_EQ(window.getFlexibleBodyToolInputDataFile().toStdString(), quoted(written));
  ASSERT_TRUE(bfs::exists(written));

  std::string model = jorvak_test::readFile(JORVAKGUI_FBT_MODEL);
  // The eight characters replaced include the quotes, because the name from the window brings its
  // own.
  model.replace(model.find("\"two.h5\""), 8, window.getFlexibleBodyToolInputDataFile().toStdString());
  jorvak_test::writeFile(dir / "model.jorvak.xml", model);
  auto valid = jorvak_test::run("xmllint", {"--noout", "--nonet", "--schema", JORVAKGUI_FBT_VALIDATION, dir / "model.jorvak.xml"});
  ASSERT_EQ(valid.status, 0) << valid.output;
  ASSERT_EQ(runModel(JORVAKGUI_FLATXML, dir / "model.jorvak.xml", dir / "run"), "");
  // The body starts at rest, deflected by 0.01, and without damping follows 0.01 * cos(sqrt(200) *
  // t), about 14.14 rad/s. The script prints the largest distance from that curve over all stored
  // times. Labels are decoded because h5py may give them as bytes or as text.
  const std::string err = python("import sys, h5py, numpy\n"
                                 "d = h5py.File(sys.argv[1], 'r')['objects/B/data']\n"
                                 "labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs['Column Label']]\n"
                                 "data = d[()]\n"
                                 "q = data[:, labels.index('generalized position (0)')]\n"
                                 "print(numpy.max(numpy.abs(q - 0.01 * numpy.cos(numpy.sqrt(200) * data[:, 0]))))\n",
                                 {dir / "run/Tool.jvkh5"});
  EXPECT_LT(std::stod(err), 1e-7);
}

}

}
