// The property dialogs through the main window on the shipped projects: an unchanged OK on
// every row, the integrator dialogs written into a flat project the runner reads, a value the
// runner refuses marked where it was typed, a paste beside a namesake, and an undefined name
// reported with the row and field that use it.
#include "editor/core/element.h"
#include "editor/core/embed_item_data.h"
#include "editor/core/file_item_data.h"
#include "editor/core/kinds.h"
#include "editor/core/namespaces.h"
#include "editor/core/object_factory.h"
#include "editor/core/project.h"
#include "editor/core/parameter.h"
#include "editor/core/solver.h"
#include "editor/elements/bodies.h"
#include "editor/elements/integrators.h"
#include "editor/dialogs/property_dialog.h"
#include "editor/dialogs/xml_property_dialogs.h"
#include "editor/widgets/xml_editor_widget.h"
#include "editor/dialogs/solvers/solver_property_dialog.h"
#include "editor/mainwindow/echo_view.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/parameter_tree_model.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "viewer/widgets/abstract_view_filter.h"
#include "editor/tests/window_helpers.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <algorithm>
#include <gtest/gtest.h>
#include <QApplication>
#include <QBrush>
#include <QElapsedTimer>
#include <QTreeView>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTest>
#include <QTreeView>
#include <xercesc/dom/DOMNodeList.hpp>

namespace bfs = boost::filesystem;
using MainWindow = window_test::OpenedWindow;
using namespace window_test;

namespace {

// The rows below `parent`, depth first.
void collectRows(const QAbstractItemModel *m, const QModelIndex &parent, std::vector<QPersistentModelIndex> &rows) {
  for (int r = 0; r < m->rowCount(parent); ++r) {
    const QModelIndex i = m->index(r, 0, parent);
    rows.emplace_back(i);
    collectRows(m, i, rows);
  }
}

// The path of a row by its names, for the messages.
std::string pathOf(const QModelIndex &row) {
  std::string path;
  for (QModelIndex i = row; i.isValid(); i = i.parent())
    path = "/" + i.data().toString().toStdString() + path;
  return path;
}

// Clicks a row's header, as the user defines or removes a property.
void click(JorvakGUI::ExtWidget *row) { QTest::mouseClick(row->layout()->itemAt(0)->widget(), Qt::LeftButton); }

void ok(JorvakGUI::PropertyDialog *d) {
  d->getButtonBox()->button(QDialogButtonBox::Ok)->click();
  QApplication::processEvents();
}

// A shipped project: its folder and its main file.
struct Shipped {
    const char *name;
    bool model; // a flat model of examples/models (else a folder of examples/projects)
};

std::string shippedName(const testing::TestParamInfo<Shipped> &info) { return info.param.name; }
void PrintTo(const Shipped &s, std::ostream *os) { *os << s.name; }

std::vector<Shipped> shippedProjects() {
  std::vector<Shipped> all;
  static std::vector<std::string> names;
  names.clear();
  for (const auto &e : bfs::directory_iterator(JORVAK_EXAMPLE_MODELS)) {
    const std::string f = e.path().filename().string();
    const std::string suffix = ".jorvak.xml";
    if (f.size() > suffix.size() && f.compare(f.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(f.substr(0, f.size() - suffix.size()));
  }
  const std::size_t models = names.size();
  for (const auto &e : bfs::directory_iterator(JORVAK_EXAMPLE_PROJECTS))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.begin() + static_cast<long>(models));
  for (std::size_t i = 0; i < names.size(); ++i)
    all.push_back({names[i].c_str(), i < models});
  return all;
}

class EveryRow : public InTestDirectory, public testing::WithParamInterface<Shipped> {
  protected:
    //! The project copied into the test directory; its main file.
    bfs::path copy() {
      const bfs::path folder = bfs::path(dir.path()) / "project";
      if (GetParam().model) {
        copyDirectory(JORVAK_EXAMPLE_MODELS, folder);
        // Only the model and what it reads: the others are no part of this project.
        return folder / (std::string(GetParam().name) + ".jorvak.xml");
      }
      copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / GetParam().name, folder);
      return folder / (std::string(GetParam().name) + ".jvkx");
    }
};

}

// OK on the dialog of every row, unchanged, writes nothing and ends nothing: built-in frames
// (a system's "I", a body's "C") have no element of their own and keep their owner's as it was.
TEST_P(EveryRow, AnUnchangedOKKeepsTheFilesAndTheWindow) {
  const bfs::path file = copy();
  const auto before = filesOf(file.parent_path());
  MainWindow w(QStringList{QString::fromStdString(file.string())});
  waitIdle(w);
  ASSERT_TRUE(w.getProject());
  std::vector<QPersistentModelIndex> rows;
  collectRows(w.getElementModel(), QModelIndex(), rows);
  int opened = 0, builtIn = 0;
  for (const QPersistentModelIndex &row : rows) {
    ASSERT_TRUE(row.isValid());
    SCOPED_TRACE(pathOf(row));
    if (dynamic_cast<JorvakGUI::InternalFrame *>(w.getElementModel()->getItem(row)->getItemData()))
      ++builtIn;
    w.getElementView()->setCurrentIndex(row);
    w.openElementEditor(true);
    auto *d = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
    if (!d)
      continue;
    ++opened;
    ok(d);
    EXPECT_FALSE(w.getOpenEditor());
  }
  EXPECT_GT(opened, 3);
  EXPECT_GT(builtIn, 0) << "the system's frame I at least";
  EXPECT_FALSE(w.isWindowModified());
  ASSERT_TRUE(w.saveProject());
  EXPECT_EQ(filesOf(file.parent_path()), before);
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryRow, testing::ValuesIn(shippedProjects()), shippedName);

namespace {

class FlatProject : public InTestDirectory {
  protected:
    void SetUp() override {
      InTestDirectory::SetUp();
      copyDirectory(JORVAK_EXAMPLE_MODELS, bfs::path(dir.path()) / "models");
    }
    bfs::path model(const std::string &name) const {
      return bfs::path(dir.path()) / "models" / (name + ".jorvak.xml");
    }
    //! The runner on the file, in a folder of its own: its status and output.
    jorvak_test::RunResult readByTheRunner(const bfs::path &file, const std::string &folder) const {
      const bfs::path run = bfs::path(dir.path()) / folder;
      bfs::create_directories(run);
      return jorvak_test::run("/bin/sh", {"-c", "cd \"$1\" && \"$2\" --donotintegrate \"$3\"", "sh", run.string(),
                                          JORVAK_FLATXML_PROGRAM, file.string()});
    }
};

// The integrators of the kernel's vocabulary, new.
std::vector<JorvakGUI::Solver *> newIntegrators() {
  std::vector<JorvakGUI::Solver *> all;
  for (const auto *funcs : JorvakGUI::ObjectFactory::getInstance()->getAllTypesForContainer<JorvakGUI::Solver>()) {
    const Plexary::FQN type = funcs->getXMLType();
    if (type.first != Plexary::jorvakURI || type.second.find("Unknown") == 0 || type.second == "LinearSystemAnalyzer")
      continue;
    if (auto *s = dynamic_cast<JorvakGUI::Solver *>(funcs->allocate(nullptr, nullptr)))
      all.push_back(s);
  }
  return all;
}

}

// Each integrator chosen in a flat project, every row of its dialog defined at its start value,
// saved: the runner reads the file. The initial state has the size the preview reported, and
// the dialog says that it replaces the model's own.
TEST_F(FlatProject, EveryIntegratorDialogSavedIsReadByTheRunner) {
  const bfs::path file = model("slider_crank");
  MainWindow w(QStringList{QString::fromStdString(file.string())});
  waitIdle(w);
  ASSERT_TRUE(w.getProject());
  w.refresh();
  waitIdle(w);
  ASSERT_GT(w.getStateSize(), 1);
  const std::vector<JorvakGUI::Solver *> integrators = newIntegrators();
  ASSERT_GE(integrators.size(), 20u);
  for (JorvakGUI::Solver *s : integrators) {
    const std::string type = s->getXMLType().second;
    SCOPED_TRACE(type);
    w.selectSolver(s);
    auto *d = dynamic_cast<JorvakGUI::SolverPropertyDialog *>(w.getOpenEditor());
    ASSERT_TRUE(d);
    for (JorvakGUI::ExtWidget *r : d->getRows())
      if (r->isCheckable() && !r->isActive())
        click(r);
    ASSERT_TRUE(d->getRow("Initial state")->isActive());
    auto *integrator = dynamic_cast<JorvakGUI::IntegratorPropertyDialog *>(d);
    ASSERT_TRUE(integrator);
    EXPECT_FALSE(integrator->getInitialStateMeaning()->isHidden());
    ok(d);
    ASSERT_FALSE(w.getOpenEditor());
    ASSERT_TRUE(w.saveProject());
    const std::string text = slurp(file);
    EXPECT_NE(text.find("<initialState>"), std::string::npos);
    EXPECT_NE(text.find("xmlVector"), std::string::npos) << "the initial state is written entry by entry";
    const jorvak_test::RunResult r = readByTheRunner(file, type);
    EXPECT_EQ(r.status, 0) << r.output;
  }
}

// Another integrator chosen keeps what the user gave the one it replaces under the names it
// shares with it: the times and the tolerances of slider_crank (1.5 s, 0.01 s, 1e-10) stay.
TEST_F(FlatProject, AnotherIntegratorKeepsTheTimesAndTolerancesItShares) {
  const bfs::path file = model("slider_crank");
  MainWindow w(QStringList{QString::fromStdString(file.string())});
  waitIdle(w);
  ASSERT_TRUE(w.getProject());
  // Each replaces the one before.
  const struct {
    const char *kind;
    std::function<JorvakGUI::Solver *()> make;
    std::vector<const char *> kept;
  } cases[] = {
    {"RADAU5Integrator", [] { return new JorvakGUI::RADAU5Integrator; },
     {"endTime", "plotStepSize", "absoluteToleranceScalar", "relativeToleranceScalar"}},
    {"LSODEIntegrator", [] { return new JorvakGUI::LSODEIntegrator; },
     {"endTime", "plotStepSize", "absoluteToleranceScalar", "relativeToleranceScalar"}},
    {"TimeSteppingIntegrator", [] { return new JorvakGUI::TimeSteppingIntegrator; }, {"endTime", "plotStepSize"}},
  };
  const std::map<std::string, std::string> given{{"endTime", "1.5"}, {"plotStepSize", "0.01"},
                                                 {"absoluteToleranceScalar", "1e-10"},
                                                 {"relativeToleranceScalar", "1e-10"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    w.selectSolver(c.make());
    auto *d = dynamic_cast<JorvakGUI::SolverPropertyDialog *>(w.getOpenEditor());
    ASSERT_TRUE(d);
    ok(d);
    ASSERT_FALSE(w.getOpenEditor());
    ASSERT_TRUE(w.saveProject());
    const std::string text = slurp(file);
    for (const char *setting : c.kept) {
      const std::string value = std::regex_replace(given.at(setting), std::regex("\\."), "\\.");
      EXPECT_TRUE(std::regex_search(text, std::regex(std::string("<") + setting + "[^>]*>" + value + "</" + setting + ">")))
        << setting << " in\n" << text;
    }
    const jorvak_test::RunResult r = readByTheRunner(file, c.kind);
    EXPECT_EQ(r.status, 0) << r.output;
  }
}

// A tree filtered by a text ("Cou": the coupler) keeps filtering after an edit is undone and
// redone: the tree built anew shows the same rows, hidden and coloured as before.
TEST_F(FlatProject, AFilteredTreeStaysFilteredAfterUndoAndRedo) {
  MainWindow w(QStringList{QString::fromStdString(model("slider_crank").string())});
  waitIdle(w);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // The filter line beside the element tree (no QObject class of its own).
  GlimraGUI::AbstractViewFilter *filter = nullptr;
  for (QWidget *c : w.findChildren<QWidget *>())
    if (auto *f = dynamic_cast<GlimraGUI::AbstractViewFilter *>(c);
        f && f->parentWidget() == w.getElementView()->parentWidget())
      filter = f;
  ASSERT_TRUE(filter);
  filter->show();
  filter->setFilter("Cou");
  auto *view = w.getElementView();
  const QAbstractItemModel *m = view->model();
  // Every row that can show by its path: shown or hidden, and red (context) or not (a match).
  auto state = [view, m] {
    std::map<std::string, std::string> rows;
    std::function<void(const QModelIndex &, const std::string &)> walk = [&](const QModelIndex &parent,
                                                                              const std::string &path) {
      for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        const std::string name = path + "/" + m->data(i).toString().toStdString();
        const bool red = m->data(i, Qt::ForegroundRole).value<QBrush>().color() == QColor(255, 0, 0);
        rows[name] = view->isRowHidden(r, parent) ? "hidden" : red ? "red" : "plain";
        // Below a hidden row nothing shows.
        if (!view->isRowHidden(r, parent))
          walk(i, name);
      }
    };
    walk(QModelIndex(), "");
    return rows;
  };
  const auto filtered = state();
  auto coupler = std::find_if(filtered.begin(), filtered.end(), [](const auto &r) {
    return r.first.size() > 16 && r.first.compare(r.first.size() - 16, 16, "/objects/Coupler") == 0;
  });
  ASSERT_NE(coupler, filtered.end());
  EXPECT_EQ(coupler->second, "plain");
  ASSERT_GT(std::count_if(filtered.begin(), filtered.end(), [](const auto &r) { return r.second == "hidden"; }), 0);
  const QModelIndex crank = child(m, child(m, child(m, m->index(0, 0), "SliderCrank"), "objects"), "Crank");
  ASSERT_TRUE(crank.isValid());
  view->setCurrentIndex(crank);
  w.openElementEditor(true);
  auto *d = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
  ASSERT_TRUE(d);
  rowWriting(d, JorvakGUI::JORVAK % "mass")->findChild<QLineEdit *>()->setText("1.25");
  ok(d);
  waitIdle(w);
  for (const char *step : {"undo", "redo"}) {
    SCOPED_TRACE(step);
    if (std::string(step) == "undo")
      w.undo();
    else
      w.redo();
    waitIdle(w);
    QElapsedTimer t;
    t.start();
    while (state() != filtered && t.elapsed() < 5000)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(state(), filtered);
  }
}

// The integrator's dialog says beside its Initial state what ticking it means: the vector
// replaces the model's own initial state.
TEST_F(FlatProject, TheInitialStateRowSaysThatItReplacesTheModelsOwn) {
  MainWindow w(QStringList{QString::fromStdString(model("pendulum").string())});
  waitIdle(w);
  ASSERT_TRUE(w.getProject());
  const JorvakGUI::ElementTreeModel *m = w.getElementModel();
  QModelIndex solver;
  for (int r = 0; r < m->rowCount(m->index(0, 0)); ++r)
    if (dynamic_cast<JorvakGUI::Solver *>(m->getItem(m->index(r, 0, m->index(0, 0)))->getItemData()))
      solver = m->index(r, 0, m->index(0, 0));
  ASSERT_TRUE(solver.isValid());
  w.getElementView()->setCurrentIndex(solver);
  w.openElementEditor(true);
  auto *d = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
  ASSERT_TRUE(d);
  auto *meaning = d->findChild<QLabel *>("initialStateMeaning");
  ASSERT_TRUE(meaning);
  EXPECT_TRUE(meaning->text().contains("replaces the model's own")) << meaning->text().toStdString();
  // It stands on the tab of the row it explains.
  QVBoxLayout *tab = d->getTabLayout("Initial conditions");
  ASSERT_TRUE(tab);
  EXPECT_GE(tab->indexOf(meaning), 0);
  d->reject();
}

// What Edit XML wrote is checked as a dialog's field is: a value the runner refuses marks the
// element's row, the reason in its tooltip, until a preview takes the mended element.
TEST_F(FlatProject, AnEditedXmlTheRunnerRefusesMarksTheRowUntilMended) {
  QSettings().setValue("mainwindow/options/autorefresh", true);
  MainWindow w(QStringList{QString::fromStdString(model("pendulum").string())});
  waitIdle(w);
  ASSERT_TRUE(w.getProject());
  const JorvakGUI::ElementTreeModel *m = w.getElementModel();
  auto rod = [m] { return child(m, child(m, child(m, m->index(0, 0), "Pendulum"), "objects"), "Rod"); };
  ASSERT_TRUE(rod().isValid());
  const QVariant plain = m->data(rod(), Qt::BackgroundRole);
  const struct Step {
      const char *mass;
      bool refused;
  } steps[] = {{"-2", true}, {"-3", true}, {"2", false}};
  for (const Step &s : steps) {
    SCOPED_TRACE(s.mass);
    w.getElementView()->setCurrentIndex(rod());
    w.editElementSource();
    auto *d = dynamic_cast<JorvakGUI::XMLPropertyDialog *>(w.getOpenEditor());
    ASSERT_TRUE(d);
    QTextEdit *text = d->getEditor()->getEditor();
    QString xml = text->toPlainText();
    ASSERT_TRUE(xml.contains("<mass>")) << xml.toStdString();
    text->setPlainText(xml.replace(QRegularExpression("<mass>[^<]*</mass>"), QString("<mass>") + s.mass + "</mass>"));
    ok(d);
    QApplication::processEvents();
    waitIdle(w);
    const QString tip = m->data(rod(), Qt::ToolTipRole).toString();
    if (s.refused) {
      EXPECT_NE(m->data(rod(), Qt::BackgroundRole), plain);
      EXPECT_TRUE(tip.contains("Refused by the runner")) << tip.toStdString();
      EXPECT_TRUE(tip.contains(s.mass)) << tip.toStdString();
      EXPECT_TRUE(tip.contains("pendulum.jorvak.xml")) << tip.toStdString();
    } else {
      EXPECT_EQ(m->data(rod(), Qt::BackgroundRole), plain);
      EXPECT_FALSE(tip.contains("Refused")) << tip.toStdString();
    }
    // The refusal is the row's, not its parent's.
    EXPECT_FALSE(m->data(rod().parent(), Qt::ToolTipRole).toString().contains("Refused"));
  }
}

// A value the runner refuses: after OK the preview's located refusal brings the dialog back with
// the row that wrote it marked and the runner's reason; after Apply the open dialog is marked,
// and a value the runner takes clears the mark. A copy pasted beside its namesake takes a free
// name, and the preview runs.
TEST_F(FlatProject, ARefusedValueIsMarkedAtItsRowAndAPasteTakesAFreeName) {
  QSettings().setValue("mainwindow/options/autorefresh", true);
  MainWindow w(QStringList{QString::fromStdString(model("pendulum").string())});
  waitIdle(w);
  ASSERT_TRUE(w.getProject());
  const JorvakGUI::ElementTreeModel *m = w.getElementModel();
  const QModelIndex system = child(m, m->index(0, 0), "Pendulum");
  const QModelIndex objects = child(m, system, "objects");
  const QModelIndex rod = child(m, objects, "Rod");
  ASSERT_TRUE(rod.isValid());
  auto setMass = [&w](const QString &value) {
    auto *d = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
    EXPECT_TRUE(d);
    JorvakGUI::ExtWidget *mass = d ? rowWriting(d, JorvakGUI::JORVAK % "mass") : nullptr;
    EXPECT_TRUE(mass);
    auto *field = mass ? mass->findChild<QLineEdit *>() : nullptr;
    EXPECT_TRUE(field);
    if (field)
      field->setText(value);
    return d;
  };

  struct Step {
      const char *what, *mass;
      bool apply, refused;
  } steps[] = {
    {"OK on a negative mass", "-5", false, true},
    {"Apply on a negative mass", "-3", true, true},
    {"Apply on a mass the runner takes", "2", true, false},
  };
  w.getElementView()->setCurrentIndex(rod);
  w.openElementEditor(true);
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    JorvakGUI::PropertyDialog *d = setMass(s.mass);
    ASSERT_TRUE(d);
    if (s.apply)
      d->getButtonBox()->button(QDialogButtonBox::Apply)->click();
    else
      ok(d);
    QApplication::processEvents();
    waitIdle(w);
    auto *shown = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
    ASSERT_TRUE(shown) << "the dialog is open after the preview";
    if (!s.refused) {
      EXPECT_EQ(shown->getRunError(), "");
      EXPECT_FALSE(shown->getRunErrorRow());
      continue;
    }
    EXPECT_NE(shown->getRunError(), "");
    EXPECT_NE(shown->getRunError().indexOf(s.mass), -1) << shown->getRunError().toStdString();
    ASSERT_TRUE(shown->getRunErrorRow());
    EXPECT_EQ(shown->getRunErrorRow(), rowWriting(shown, JorvakGUI::JORVAK % "mass"));
    EXPECT_NE(shown->getRunErrorRow()->findChild<QLineEdit *>()->styleSheet(), "");
  }
  ok(dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor()));
  waitIdle(w);
  ASSERT_FALSE(w.getOpenEditor());

  // Copy Rod and paste it into the objects twice.
  auto *rodItem = dynamic_cast<JorvakGUI::Element *>(m->getItem(child(m, objects, "Rod"))->getItemData());
  ASSERT_TRUE(rodItem);
  JorvakGUI::Element *parent = rodItem->getParent();
  w.getElementView()->setCurrentIndex(child(m, objects, "Rod"));
  w.copyElement(false);
  for (int i = 0; i < 2; ++i)
    w.createElement(JorvakGUI::ElementKind::object, w.pasteElement(parent, w.getElementClipboard()), parent, true);
  EXPECT_EQ(rowNames(m, objects), (QStringList{"Rod", "Rod1", "Rod2"}));
  w.refresh();
  waitIdle(w);
  EXPECT_TRUE(w.getRunErrors().empty()) << w.getRunErrors().front().message.toStdString();
}

// A dialog closed by OK comes back once for the preview's refusal, saying that what OK wrote
// stays on Cancel; an OK that leaves the same refusal closes it with the row marked, so that the
// element the cause lies in (a gear for its contact) can be opened.
TEST_F(FlatProject, ARefusedDialogComesBackOnceAndLetsTheUserGoElsewhere) {
  QSettings().setValue("mainwindow/options/autorefresh", true);
  MainWindow w(QStringList{QString::fromStdString(model("pendulum").string())});
  waitIdle(w);
  ASSERT_TRUE(w.getProject());
  const JorvakGUI::ElementTreeModel *m = w.getElementModel();
  const QModelIndex rod = child(m, child(m, child(m, m->index(0, 0), "Pendulum"), "objects"), "Rod");
  ASSERT_TRUE(rod.isValid());
  w.getElementView()->setCurrentIndex(rod);
  w.openElementEditor(true);
  auto *d = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
  ASSERT_TRUE(d);
  JorvakGUI::ExtWidget *mass = rowWriting(d, JorvakGUI::JORVAK % "mass");
  ASSERT_TRUE(mass);
  mass->findChild<QLineEdit *>()->setText("-5");
  ok(d);
  QApplication::processEvents();
  waitIdle(w);
  auto *shown = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
  ASSERT_TRUE(shown) << "the dialog comes back for the refusal";
  EXPECT_TRUE(shown->getRunError().contains("Cancel keeps it")) << shown->getRunError().toStdString();
  ok(shown);
  QApplication::processEvents();
  waitIdle(w);
  EXPECT_FALSE(w.getOpenEditor()) << "the same refusal again: the dialog stays closed";
  auto *item = m->getItem(child(m, child(m, child(m, m->index(0, 0), "Pendulum"), "objects"), "Rod"));
  ASSERT_TRUE(item);
  EXPECT_NE(item->getRefusal(), "") << "the row stays marked";
}

// What Edit XML puts in is refused at its own row: the body's row is marked (not the system that
// holds it), with the line inside the text that was typed.
TEST_F(FlatProject, WhatEditXMLPutInIsMarkedOnItsOwnRowWithTheLineOfTheTypedText) {
  QSettings().setValue("mainwindow/options/autorefresh", true);
  const struct Case {
      const char *what, *from, *to;
  } cases[] = {
    {"an attribute not declared", "<RigidBody ", "<RigidBody foo=\"1\" "},
    {"a mass below its range", "<mass>1</mass>", "<mass>-5</mass>"},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const bfs::path file = bfs::path(dir.path()) / ("case" + std::to_string(n++) + ".jorvak.xml");
    bfs::copy_file(model("slider_crank"), file);
    MainWindow w(QStringList{QString::fromStdString(file.string())});
    waitIdle(w);
    const JorvakGUI::ElementTreeModel *m = w.getElementModel();
    const QModelIndex system = child(m, m->index(0, 0), "SliderCrank");
    const auto crank = [&] { return child(m, child(m, system, "objects"), "Crank"); };
    ASSERT_TRUE(crank().isValid());
    w.getElementView()->setCurrentIndex(crank());
    w.editElementSource();
    auto *d = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
    ASSERT_TRUE(d);
    auto *text = d->findChild<QTextEdit *>();
    ASSERT_TRUE(text);
    QString typed = text->toPlainText();
    ASSERT_TRUE(typed.contains(c.from)) << typed.toStdString();
    typed.replace(c.from, c.to);
    text->setPlainText(typed);
    // The refused element's line in the text typed, counted from 1.
    const int line = typed.left(typed.indexOf(c.to)).count('\n') + 1;
    ok(d);
    waitIdle(w);
    ASSERT_FALSE(w.getRunErrors().empty()) << w.getEchoView()->getBrowser()->toPlainText().toStdString();
    const QString tip = m->data(crank(), Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains("Refused by the runner")) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QString("line %1 of the text put in by Edit XML)").arg(line))) << tip.toStdString();
    EXPECT_FALSE(m->data(system, Qt::ToolTipRole).toString().contains("Refused"))
      << m->data(system, Qt::ToolTipRole).toString().toStdString();
    // The body's own dialog marks the refusal with the same line.
    w.getElementView()->setCurrentIndex(crank());
    w.openElementEditor(true);
    auto *shown = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->getRunError().contains(QString("line %1 of the text put in by Edit XML").arg(line)))
      << shown->getRunError().toStdString();
    shown->reject();
    QApplication::processEvents();
  }
}

// A refusal inside a body's contour is the contour's: the contour's row and dialog show it, the
// body's dialog (no field of which can mend it) does not.
TEST_F(FlatProject, AChildsRefusalIsShownInTheChildsDialogNotInItsParents) {
  QSettings().setValue("mainwindow/options/autorefresh", true);
  const bfs::path file = model("bouncing_ball");
  std::string text = slurp(file);
  text.replace(text.find("<Point name=\"P\">"), 17, "<Point name=\"P\" foo=\"1\">");
  write(file, text);
  MainWindow w(QStringList{QString::fromStdString(file.string())});
  waitIdle(w);
  ASSERT_FALSE(w.getRunErrors().empty()) << w.getEchoView()->getBrowser()->toPlainText().toStdString();
  const JorvakGUI::ElementTreeModel *m = w.getElementModel();
  const QModelIndex ball = child(m, child(m, child(m, m->index(0, 0), "BouncingBall"), "objects"), "Ball");
  const QModelIndex point = child(m, child(m, ball, "contours"), "P");
  ASSERT_TRUE(point.isValid());
  EXPECT_TRUE(m->data(point, Qt::ToolTipRole).toString().contains("Refused by the runner"));
  EXPECT_FALSE(m->data(ball, Qt::ToolTipRole).toString().contains("Refused"));
  const struct {
      QModelIndex row;
      bool shown;
  } dialogs[] = {{ball, false}, {point, true}};
  for (const auto &c : dialogs) {
    SCOPED_TRACE(c.row.data().toString().toStdString());
    w.getElementView()->setCurrentIndex(c.row);
    w.openElementEditor(true);
    auto *shown = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->getRunError().contains("foo"), c.shown) << shown->getRunError().toStdString();
    shown->reject();
    QApplication::processEvents();
  }
}

// The ball's initial position, "[1]", read into the Editor form: the Vector form chosen by the
// keyboard holds its one entry (the dialog sizes the form to the ball's one degree of freedom),
// says nothing of a default, and OK writes the entry.
TEST_F(FlatProject, AnotherFormOfAValueHoldsTheValueOfItsSize) {
  MainWindow w(QStringList{QString::fromStdString(model("bouncing_ball").string())});
  waitIdle(w);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const JorvakGUI::ElementTreeModel *m = w.getElementModel();
  const QModelIndex ball = child(m, child(m, child(m, m->index(0, 0), "BouncingBall"), "objects"), "Ball");
  ASSERT_TRUE(ball.isValid());
  w.getElementView()->setCurrentIndex(ball);
  w.openElementEditor(true);
  auto *d = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
  ASSERT_TRUE(d && QTest::qWaitForWindowExposed(d));
  JorvakGUI::ExtWidget *row = rowWriting(d, JorvakGUI::JORVAK % "generalizedInitialPosition");
  ASSERT_TRUE(row);
  QTabWidget *tabs = d->getTabWidget();
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == "Initial conditions")
      tabs->setCurrentIndex(i);
  auto *choice = row->findChild<JorvakGUI::ChoiceWidget *>();
  ASSERT_TRUE(choice);
  JorvakGUI::CustomComboBox *forms = choice->getComboBox();
  ASSERT_EQ(forms->currentText(), "Editor");
  forms->setFocus();
  QTest::keyClick(forms, Qt::Key_Home);
  ASSERT_EQ(forms->currentText(), "Vector");
  const QList<QLineEdit *> entries = choice->getWidgetVirtual()->findChildren<QLineEdit *>();
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries.at(0)->text(), "1");
  EXPECT_EQ(choice->getResetNote(), "");
  ok(d);
  Plexary::X x;
  xercesc::DOMNodeList *written =
    w.getDocument()->getElementsByTagNameNS(x % "*", x % "generalizedInitialPosition");
  ASSERT_EQ(written->getLength(), 1u);
  const std::string position = x % written->item(0)->getTextContent();
  EXPECT_EQ(position.substr(position.find_first_not_of(" \n"), 1), "1") << position;
}

// The preview's refusals in the model's words: a contact's law refused at initialisation names
// the laws as the dialog offers them and the contact's element and its line in the model's file
// (not the runner's path of it), and a value refused inside the system names the system by its
// own name (not the preview's).
TEST_F(FlatProject, ARefusalNamesTheModelsElementAndLine) {
  QSettings().setValue("mainwindow/options/autorefresh", true);
  const struct Case {
      const char *what, *from, *to;
      const char *said;  // in the refusal the window keeps
  } cases[] = {
    {"an impact law beside a regularized law", "<normalForceLaw><UnilateralConstraint/></normalForceLaw>",
     "<normalForceLaw><RegularizedUnilateralConstraint><forceFunction><LinearRegularizedUnilateralConstraint>"
     "<stiffnessCoefficient>1e5</stiffnessCoefficient><dampingCoefficient>10</dampingCoefficient>"
     "</LinearRegularizedUnilateralConstraint></forceFunction></RegularizedUnilateralConstraint></normalForceLaw>",
     "The normal impact law \"Unilateral Newton impact\" acts only beside a set-valued normal force law, but the "
     "normal force law \"Regularized unilateral constraint\" is regularized: the impact law would be ignored. Remove "
     "the normal impact law, or choose a set-valued normal force law.\nIn the element Contact \"Impact\" at line 46."},
    {"a gravity of two entries", "<accelerationOfGravity>[0;-9.81;0]</accelerationOfGravity>",
     "<accelerationOfGravity>[0;-9.81]</accelerationOfGravity>", "DynamicSystemSolver \"BouncingBall\""},
  };
  const bfs::path file = model("bouncing_ball");
  const std::string shipped = slurp(file);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = shipped;
    text.replace(text.find(c.from), std::strlen(c.from), c.to);
    write(file, text);
    MainWindow w(QStringList{QString::fromStdString(file.string())});
    waitIdle(w);
    ASSERT_FALSE(w.getRunErrors().empty()) << w.getEchoView()->getBrowser()->toPlainText().toStdString();
    // In the dialog's refusal, or in the echo view, which shows the whole of the runner's.
    const std::string refusal = w.getRunErrors().front().message.toStdString();
    const std::string echoed = w.getEchoView()->getBrowser()->toPlainText().toStdString();
    EXPECT_NE((refusal + echoed).find(c.said), std::string::npos) << refusal << echoed;
    EXPECT_EQ(refusal.find("(At Jorvak element"), std::string::npos) << refusal;
    EXPECT_EQ(echoed.find("DynamicSystemSolver \"JVK_tmp\""), std::string::npos) << echoed;
  }
}

// A value refused for what a parameter made of it (the ball's contact point a circle of radius
// R, R = -0.05): the refusal names R and its value, R's row of the parameter tree is marked,
// and the circle's dialog shows the refusal at its radius.
TEST_F(FlatProject, ARefusalOfAValueAParameterMadeNamesTheParameter) {
  QSettings().setValue("mainwindow/options/autorefresh", true);
  const struct Case {
      const char *what, *radius, *said;
  } cases[] = {
    {"the parameter's name", "R", "R = -0.05 makes radius = R refused: radius must be > 0, not -0.05"},
    {"an expression of parameters", "2 * R", "R = -0.05 makes radius = 2 * R refused: radius must be > 0, not -0.1"},
  };
  const bfs::path file = model("bouncing_ball");
  std::string shipped = slurp(file);
  shipped = shipped.substr(shipped.find("<JorvakProject"));
  shipped.replace(shipped.find(">xmlflat<"), 9, ">octave<");
  const std::string point = "<Point name=\"P\">";
  ASSERT_NE(shipped.find(point), std::string::npos);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = shipped;
    text.replace(text.find(point), point.size(), "<Circle name=\"P\">");
    text.replace(text.find("</Point>"), 8, std::string("<radius>") + c.radius + "</radius></Circle>");
    write(file, "<pv:Embed xmlns:pv=\"http://www.jorvak.org/Plexary\"><pv:Parameter>\n"
                "<pv:scalarParameter name=\"R\">-0.05</pv:scalarParameter>\n</pv:Parameter>" + text + "</pv:Embed>\n");
    MainWindow w(QStringList{QString::fromStdString(file.string())});
    waitIdle(w);
    ASSERT_FALSE(w.getRunErrors().empty()) << w.getEchoView()->getBrowser()->toPlainText().toStdString();
    const QString refusal = w.getRunErrors().front().message;
    EXPECT_TRUE(refusal.startsWith(c.said)) << refusal.toStdString();

    const JorvakGUI::ElementTreeModel *m = w.getElementModel();
    const QModelIndex circle =
      child(m, child(m, child(m, child(m, child(m, m->index(0, 0), "BouncingBall"), "objects"), "Ball"), "contours"), "P");
    ASSERT_TRUE(circle.isValid());
    w.getElementView()->setCurrentIndex(circle);
    QApplication::processEvents();
    std::vector<QPersistentModelIndex> rows;
    collectRows(w.getParameterModel(), QModelIndex(), rows);
    for (const QPersistentModelIndex &row : rows) {
      SCOPED_TRACE(pathOf(row));
      const QString marked = w.getParameterModel()->getItem(row)->getRefusal();
      EXPECT_EQ(marked.startsWith(c.said), row.data().toString() == "R") << marked.toStdString();
    }
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const QPersistentModelIndex &row) { return row.data().toString() == "R"; }));

    w.openElementEditor(true);
    auto *d = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->getRunError().startsWith(c.said)) << d->getRunError().toStdString();
    d->reject();
    QApplication::processEvents();
  }
}

// Each kind of dialog keeps its own size, and only one a user gave it: a parameter's dialog
// resized first does not cut a body's or a contour's, which open showing their rows.
TEST_F(FlatProject, EachKindOfDialogOpensAtItsOwnSizeShowingItsRows) {
  MainWindow w(QStringList{QString::fromStdString(model("bouncing_ball").string())});
  waitIdle(w);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const JorvakGUI::ElementTreeModel *m = w.getElementModel();
  const QModelIndex system = child(m, m->index(0, 0), "BouncingBall");
  // Opened, shown, checked to show its rows; then closed as the user leaves it.
  const auto showsItsRows = [](JorvakGUI::PropertyDialog *d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    const QSize rows = d->sizeShowingRows();
    EXPECT_GE(d->width(), rows.width()) << d->metaObject()->className();
    EXPECT_GE(d->height(), rows.height()) << d->metaObject()->className();
    const QTabWidget *tabs = d->getTabWidget();
    EXPECT_LE(tabs->tabBar()->sizeHint().width(), tabs->width()) << "the tab bar is cut";
  };
  const auto openRow = [&](const QModelIndex &row) {
    w.getElementView()->setCurrentIndex(row);
    w.openElementEditor(true);
    return dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
  };

  w.addParameter(new JorvakGUI::ScalarParameter, w.getProject());
  auto *parameter = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
  ASSERT_TRUE(parameter);
  showsItsRows(parameter);
  const QSize given = parameter->size() + QSize(60, 40);
  parameter->resize(given);
  ASSERT_TRUE(QTest::qWaitFor([&] { return parameter->size() == given; }, 5000));
  ok(parameter);
  ASSERT_FALSE(w.getOpenEditor());

  for (const QModelIndex &row : {child(m, child(m, system, "objects"), "Ball"), child(m, child(m, system, "contours"), "Ground")}) {
    SCOPED_TRACE(row.data().toString().toStdString());
    JorvakGUI::PropertyDialog *d = openRow(row);
    ASSERT_TRUE(d);
    EXPECT_NE(d->size(), given);
    showsItsRows(d);
    d->reject();
    QApplication::processEvents();
  }
  // The parameter's dialog opens at the size the user gave it.
  w.getElementView()->setCurrentIndex(m->index(0, 0));
  w.getParameterView()->setCurrentIndex(w.getProject()->getParameter(0)->getModelIndex());
  w.openParameterEditor(true);
  auto *again = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
  ASSERT_TRUE(again);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(again));
  EXPECT_EQ(again->size(), given);
  again->reject();
}

// A value that names a parameter nobody defined (a mass "m2"): wherever the editor shows the
// evaluator's message (the echo view, the status bar, the dialog's marked row, the parameters
// evaluated for a dialog) it comes after the tree row and the field that use the name.
class UndefinedName : public InTestDirectory {};

TEST_F(UndefinedName, IsReportedWithTheRowAndTheFieldThatUseIt) {
  QSettings().setValue("mainwindow/options/autorefresh", true);
  const char *const rod = "/EmbeddedSystem/objects/Rod: mass: ", *const parameter = "/EmbeddedSystem: parameter m: ";
  enum class Path { dialogApply, dialogOK, preview, parametersOfADialog };
  const struct Case {
      const char *what;
      Path path;
      const char *place;
  } cases[] = {
    {"Apply of the dialog's mass field", Path::dialogApply, rod},
    {"OK of the dialog's mass field", Path::dialogOK, rod},
    {"the preview of the project's parameter", Path::preview, parameter},
    {"the project's parameter evaluated for a dialog", Path::parametersOfADialog, parameter},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const bfs::path folder = bfs::path(dir.path()) / ("case" + std::to_string(n++));
    copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "embedded_system", folder);
    MainWindow w(QStringList{QString::fromStdString((folder / "embedded_system.jvkx").string())});
    waitIdle(w);
    const JorvakGUI::ElementTreeModel *m = w.getElementModel();
    const QModelIndex system = child(m, m->index(0, 0), "EmbeddedSystem");
    const QModelIndex row = child(m, child(m, system, "objects"), "Rod");
    ASSERT_TRUE(row.isValid());
    const bool inDialog = c.path == Path::dialogApply || c.path == Path::dialogOK;
    if (inDialog) {
      w.getElementView()->setCurrentIndex(row);
      w.openElementEditor(true);
      auto *d = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
      ASSERT_TRUE(d);
      JorvakGUI::ExtWidget *mass = rowWriting(d, JorvakGUI::JORVAK % "mass");
      ASSERT_TRUE(mass);
      mass->findChild<QLineEdit *>()->setText("m2");
      if (c.path == Path::dialogApply)
        d->getButtonBox()->button(QDialogButtonBox::Apply)->click();
      else
        ok(d);
    } else {
      Plexary::X x;
      xercesc::DOMNodeList *list = w.getDocument()->getElementsByTagNameNS(x % "*", x % "scalarParameter");
      ASSERT_GT(list->getLength(), 0u);
      list->item(0)->setTextContent(x % "m2");
    }
    QString said;
    if (c.path == Path::parametersOfADialog) {
      w.updateParameters(dynamic_cast<JorvakGUI::EmbedItemData *>(m->getItem(row)->getItemData()));
      said = w.statusBar()->currentMessage();
      EXPECT_TRUE(said.startsWith("An exception occurred in updateParameters: ")) << said.toStdString();
    } else {
      if (c.path == Path::preview)
        w.refresh();
      QApplication::processEvents();
      waitIdle(w);
      said = w.getEchoView()->getBrowser()->toPlainText();
      EXPECT_NE(w.getRunFailureNote(), "");
      EXPECT_TRUE(w.statusBar()->currentMessage().contains(c.place)) << w.statusBar()->currentMessage().toStdString();
    }
    // The evaluator's own message stays whole, right after the place.
    const int at = said.indexOf(c.place);
    EXPECT_GE(at, 0) << said.toStdString();
    EXPECT_TRUE(said.mid(at + static_cast<int>(std::strlen(c.place))).contains(QRegularExpression("^Python exception:\\s.*NameError: name 'm2' is not defined",
                                                                                QRegularExpression::DotMatchesEverythingOption))) << said.toStdString();
    if (!inDialog)
      continue;
    // The dialog is open (OK brings it back) with the mass row marked and the same words.
    auto *shown = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->getRunError().startsWith(c.place)) << shown->getRunError().toStdString();
    EXPECT_TRUE(shown->getRunError().contains("NameError: name 'm2' is not defined")) << shown->getRunError().toStdString();
    EXPECT_EQ(shown->getRunErrorRow(), rowWriting(shown, JorvakGUI::JORVAK % "mass"));
    EXPECT_TRUE(m->data(row, Qt::ToolTipRole).toString().contains(c.place));
    shown->reject();
  }
}

// A project made by File > New and never saved has no file on disk: a refusal in it is placed
// on its row and field all the same, as it is once the project is saved.
TEST_F(UndefinedName, IsPlacedOnItsRowAndFieldInAProjectNeverSaved) {
  QSettings().setValue("mainwindow/options/autorefresh", true);
  MainWindow w({});
  w.newProject();
  waitIdle(w);
  const JorvakGUI::ElementTreeModel *m = w.getElementModel();
  const QModelIndex system = child(m, m->index(0, 0), "JVK");
  ASSERT_TRUE(system.isValid());
  auto *body = new JorvakGUI::RigidBody;
  w.addElement(JorvakGUI::ElementKind::object,
               body, dynamic_cast<JorvakGUI::Element *>(m->getItem(system)->getItemData()));
  auto *d = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
  ASSERT_TRUE(d);
  JorvakGUI::ExtWidget *mass = rowWriting(d, JorvakGUI::JORVAK % "mass");
  ASSERT_TRUE(mass);
  mass->findChild<QLineEdit *>()->setText("a*a*a");
  ok(d);
  QApplication::processEvents();
  waitIdle(w);
  const QString place = "/" + body->getName() + ": mass: ";
  EXPECT_TRUE(w.statusBar()->currentMessage().contains(place)) << w.statusBar()->currentMessage().toStdString();
  auto *shown = dynamic_cast<JorvakGUI::PropertyDialog *>(w.getOpenEditor());
  ASSERT_TRUE(shown) << "OK brings the dialog back with the refusal";
  EXPECT_TRUE(shown->getRunError().contains("NameError: name 'a' is not defined")) << shown->getRunError().toStdString();
  EXPECT_EQ(shown->getRunErrorRow(), rowWriting(shown, JorvakGUI::JORVAK % "mass"));
  EXPECT_TRUE(m->data(body->getModelIndex(), Qt::ToolTipRole).toString().contains(place));
  shown->reject();
}
