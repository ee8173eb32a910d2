// The result views of a run: the state table and the linear system analysis of a damped
// oscillator (w0 = 2 pi, zeta = 0.1) that analysis_results.py writes with h5py, checked
// against the closed forms of its responses and its mode, and on bad input.
#include "editor/dialogs/results/frequency_response_widget.h"
#include "editor/dialogs/results/linear_system_analysis_dialog.h"
#include "editor/dialogs/results/modal_analysis_widget.h"
#include "editor/dialogs/results/run_table.h"
#include "editor/dialogs/results/state_table_dialog.h"
#include "editor/tests/model_fixture.h"
#include <boost/filesystem/operations.hpp>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QTextEdit>
#include <QTreeWidget>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_engine.h>

using namespace jorvakgui_test;
namespace G = JorvakGUI;

namespace {

// The temporary stream truncates an existing file and is closed at the end of the statement, so a
// reader called next sees the complete new text; an empty text leaves an empty file.
void writeFile(const std::string &file, const std::string &text) { std::ofstream(file) << text; }

// Ties the test's directory to the views: the script, the runner and writeFile put results there,
// and a view reads them when it is built and again on loadData or updateWidget. Results must
// therefore be written before either of these steps.
class ResultsTest : public ModelTest {
  protected:
    // The views are built without a path argument, so the run directory has to be set before a
    // test body creates one.
    ResultsTest() { window.runDirectory = dir.path(); }
    //! The oscillator's results with the script's options.
    void writeResults(const std::string &options = "") {
      // The command goes through the shell, which is why a test can quote an option value that
      // holds blanks, as in --omit 'modal analysis'. A failing script ends only this helper, not
      // the calling test.
      const std::string command = std::string(JORVAKGUI_PYTHON) + " " + JORVAKGUI_ANALYSIS_RESULTS + " " + dir.path() + " " + options;
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Takes the number of columns from the list itself, so comparing the result with an expected
    // row also checks that there is no extra or lacking column.
    static std::vector<QString> rowTexts(const QTreeWidget *list, int row) {
      std::vector<QString> texts;
      for (int c = 0; c < list->columnCount(); ++c)
        texts.push_back(list->topLevelItem(row)->text(c));
      return texts;
    }
    //! The samples of a curve as (x, y) pairs.
    static std::vector<std::pair<double, double>> samples(const QwtPlotCurve *curve) {
      std::vector<std::pair<double, double>> s;
      for (size_t i = 0; i < curve->dataSize(); ++i)
        s.emplace_back(curve->sample(static_cast<int>(i)).x(), curve->sample(static_cast<int>(i)).y());
      return s;
    }
    // Compares point by point in order. The size check comes first because the loop indexes both
    // lists with one counter; on a mismatch it leaves this helper, while the calling test goes on.
    // The abscissa must agree to 1e-12, only the ordinate has a tolerance of its own.
    static void expectSamples(const QwtPlotCurve *curve, const std::vector<std::pair<double, double>> &expected,
                              double tolerance) {
      const auto s = samples(curve);
      ASSERT_EQ(s.size(), expected.size()) << curve->title().text().toStdString();
      for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_NEAR(s[i].first, expected[i].first, 1e-12) << i;
        EXPECT_NEAR(s[i].second, expected[i].second, tolerance) << i;
      }
    }
};

TEST(RunTables, LinesByTheLastBracket) {
  jorvak_test::TestDirectory dir("jorvakgui-runtable-");
  // The lines cover a plain row, a bracket nested in a name, a blank line, a name whose bracket is
  // never closed and a row without a number.
  writeFile(dir / "t.asc", "/Object[m] q 0\n/Group[a]/Object[b[1]] u 3\n\n/Link[no bracket q 2\n/Link[x] y\n");
  const G::RunTable t = G::readRunTable(dir / "t.asc");
  ASSERT_EQ(t.size(), 4);
  // In "/Group[a]/Object[b[1]] u 3" the last "]" ends the name, leaving label "u" and number 3.
  // Without any "]" the whole line becomes the name, with a "]" appended and an empty label. The
  // blank line gives no row, and a number that is absent reads as 0.
  EXPECT_EQ(t.names, (std::vector<QString>{"/Object[m]", "/Group[a]/Object[b[1]]", "/Link[no bracket q 2]", "/Link[x]"}));
  EXPECT_EQ(t.labels, (std::vector<QString>{"q", "u", "", "y"}));
  EXPECT_EQ(t.numbers, (std::vector<int>{0, 3, 0, 0}));
  EXPECT_EQ(G::readRunTable(dir / "missing.asc").size(), 0);
}

TEST_F(ResultsTest, StateTableFollowsEachRun) {
  // Indices in the file count from 0 within a label, the dialog shows them from 1: "/Object[m] q
  // 1" becomes number "2". The first column counts the rows of the whole table instead.
  writeFile(dir / "statetable.asc", "/Object[m] q 0\n/Object[m] q 1\n/Object[m] u 0\n/Object[m] u 1\n/Link[s] i 0\n");
  G::StateTableDialog dialog;
  QTreeWidget *list = dialog.getList();
  ASSERT_EQ(list->topLevelItemCount(), 5);
  const std::vector<std::vector<QString>> rows = {{"1", "/Object[m]", "q", "1"}, {"2", "/Object[m]", "q", "2"},
                                                  {"3", "/Object[m]", "u", "1"}, {"4", "/Object[m]", "u", "2"},
                                                  {"5", "/Link[s]", "i", "1"}};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(rowTexts(list, i), rows[i]) << i;
  // A new run: the new table; an empty one: no rows; a missing one: no rows either.
  writeFile(dir / "statetable.asc", "/Object[n] x 4\n");
  // The list pointer taken above is used again after each reload, so updateWidget has to refill
  // the same list widget and not replace it.
  dialog.updateWidget();
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(rowTexts(list, 0), (std::vector<QString>{"1", "/Object[n]", "x", "5"}));
  writeFile(dir / "statetable.asc", "");
  dialog.updateWidget();
  EXPECT_EQ(list->topLevelItemCount(), 0);
  boost::filesystem::remove(dir / "statetable.asc");
  dialog.updateWidget();
  EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(ResultsTest, FrequencyResponsesOfTheOscillator) {
  writeResults("--internal");
  G::FrequencyResponseWidget view;
  // The view is never shown in this test, so plain visibility would be false in any case;
  // isVisibleTo asks whether the message would appear together with the view.
  EXPECT_FALSE(view.getMessage()->isVisibleTo(&view));
  ASSERT_EQ(view.getInputList()->topLevelItemCount(), 1);
  EXPECT_EQ(rowTexts(view.getInputList(), 0), (std::vector<QString>{"1", "/Link[in]", "u", "1"}));
  // One row per state response row (the internal state of the table is none), then the output.
  QTreeWidget *list = view.getResponseList();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(rowTexts(list, 0), (std::vector<QString>{"State", "1", "/Object[m]", "q", "1"}));
  EXPECT_EQ(rowTexts(list, 1), (std::vector<QString>{"State", "2", "/Object[m]", "u", "1"}));
  EXPECT_EQ(rowTexts(list, 2), (std::vector<QString>{"Output", "1", "/Link[out]", "y", "1"}));

  // The amplitude and phase vectors run parallel to the three frequencies in f.
  struct Case {
    int row;
    const char *title;
    std::vector<double> amplitude, phase;
  };
  // State 1 at f = 1 is at resonance: 1 / (2 * 0.1 * (2 pi)^2) = 0.126651. State 2 is its
  // derivative, so its amplitude is larger by 2 pi f, 0.126651 * 6.28319 = 0.795775, and its phase
  // is 90 degrees ahead, for example -82.4054 + 90 = 7.5946 at f = 2. The output equals state 1.
  const std::vector<Case> cases = {
    {0, "Response of State 1", {0.0334775, 0.126651, 0.00836937}, {82.4054, 0, -82.4054}},
    {1, "Response of State 2", {0.105173, 0.795775, 0.105173}, {172.405, 90, 7.59464}},
    {2, "Response of Output 1", {0.0334775, 0.126651, 0.00836937}, {82.4054, 0, -82.4054}},
  };
  const std::vector<double> f = {0.5, 1, 2};
  for (const Case &c : cases) {
    // Choosing the row is the only trigger: title and both curves have to follow the selection at
    // once, without a reload.
    list->setCurrentItem(list->topLevelItem(c.row));
    EXPECT_EQ(view.getPlot()->title().text(), c.title);
    std::vector<std::pair<double, double>> a, p;
    for (int k = 0; k < 3; ++k) {
      a.emplace_back(f[k], c.amplitude[k]);
      p.emplace_back(f[k], c.phase[k]);
    }
    expectSamples(view.getAmplitudeCurve(), a, 5e-6);
    // The tolerance is half a unit in the last digit of the largest expected phase, 172.405.
    expectSamples(view.getPhaseCurve(), p, 5e-4);
  }

  // The log switches change the engine of their axis only; the phase axis keeps -181...181.
  QwtPlot *plot = view.getPlot();
  view.getLogX()->setChecked(true);
  EXPECT_NE(dynamic_cast<QwtLogScaleEngine *>(plot->axisScaleEngine(QwtPlot::xBottom)), nullptr);
  // Stays checked until the end of the test, where the reload must leave it on.
  view.getLogY()->setChecked(true);
  EXPECT_NE(dynamic_cast<QwtLogScaleEngine *>(plot->axisScaleEngine(QwtPlot::yLeft)), nullptr);
  view.getLogX()->setChecked(false);
  EXPECT_NE(dynamic_cast<QwtLinearScaleEngine *>(plot->axisScaleEngine(QwtPlot::xBottom)), nullptr);
  EXPECT_EQ(plot->axisScaleDiv(QwtPlot::yRight).lowerBound(), -181);
  EXPECT_EQ(plot->axisScaleDiv(QwtPlot::yRight).upperBound(), 181);

  // A reload with new values keeps the chosen row (same kind and number) and shows them.
  list->setCurrentItem(list->topLevelItem(1));
  writeResults("--scale 2");
  view.loadData();
  EXPECT_EQ(list->currentItem()->text(0), "State");
  EXPECT_EQ(list->currentItem()->text(1), "2");
  // Sample 1 is the one at f = 1, and the chosen row is State 2, so the doubled results must give
  // 1.59155. The old curve or a selection fallen back to State 1 would fail here.
  EXPECT_NEAR(view.getAmplitudeCurve()->sample(1).y(), 2 * 0.795775, 1e-5);
  EXPECT_TRUE(view.getLogY()->isChecked());
}

TEST_F(ResultsTest, ModesOfTheOscillator) {
  writeResults();
  G::ModalAnalysisWidget view;
  QTreeWidget *modes = view.getModeList();
  ASSERT_EQ(modes->topLevelItemCount(), 1);
  // The eigenvalue is -zeta w0 + i w0 sqrt(1 - zeta^2) = -0.628319 + 6.25169i. The row shows its
  // imaginary part over 2 pi, 0.994987, then the decay 0.628319, the imaginary part itself and the
  // damping ratio 0.1.
  EXPECT_EQ(rowTexts(modes, 0), (std::vector<QString>{"1", "0.994987", "0.628319", "6.25169", "0.1"}));
  EXPECT_EQ(modes->headerItem()->text(2), "Expotential decay");
  QComboBox *labels = view.getLabelSelector();
  ASSERT_EQ(labels->count(), 3);
  EXPECT_EQ(labels->itemText(0), "State (q)");
  EXPECT_EQ(labels->itemText(1), "State (u)");
  EXPECT_EQ(labels->itemText(2), "Output (y)");

  // Here label is the index in the selector, while x is the number of the entry in its own table;
  // u is the second state, hence x = 2, and the output starts again at 1.
  struct Case {
    int label;
    const char *title;
    double x, amplitude, phase;
    std::vector<QString> entry;
  };
  // The mode shape has unit length: q has 1 / sqrt(1 + (2 pi)^2) = 0.157177 and u has 2 pi times
  // that, 0.98757. The phase of u is that of q plus the eigenvalue's angle, 174.261 + 95.739 =
  // 270, which is shown as -90.
  const std::vector<Case> cases = {
    {0, "Mode 1 of State (q)", 1, 0.157177, 174.261, {"1", "/Object[m]", "q", "1"}},
    {1, "Mode 1 of State (u)", 2, 0.98757, -90, {"2", "/Object[m]", "u", "1"}},
    {2, "Mode 1 of Output (y)", 1, 0.157177, 174.261, {"1", "/Link[out]", "y", "1"}},
  };
  for (const Case &c : cases) {
    labels->setCurrentIndex(c.label);
    EXPECT_EQ(view.getPlot()->title().text(), c.title);
    expectSamples(view.getAmplitudeCurve(), {{c.x, c.amplitude}}, 5e-6);
    expectSamples(view.getPhaseCurve(), {{c.x, c.phase}}, 5e-4);
    ASSERT_EQ(view.getEntryTable()->topLevelItemCount(), 1);
    EXPECT_EQ(rowTexts(view.getEntryTable(), 0), c.entry);
  }
  // Relies on the loop having ended with the output label, since the header names the kind of
  // entry now chosen.
  EXPECT_EQ(view.getEntryTable()->headerItem()->text(0), "Output number");
  EXPECT_EQ(view.getPlot()->axisScaleDiv(QwtPlot::yRight).upperBound(), 180);

  // A reload keeps the label chosen.
  labels->setCurrentIndex(1);
  writeResults("--scale 2");
  view.loadData();
  EXPECT_EQ(labels->currentText(), "State (u)");
  // With "State (u)" still chosen the doubled value is 1.97514; had the reload gone back to the
  // first label, the curve would show 0.314354.
  EXPECT_NEAR(view.getAmplitudeCurve()->sample(0).y(), 2 * 0.98757, 1e-5);
}

TEST_F(ResultsTest, DialogShowsInitialOutputAndEigenanalysisAndFollowsRuns) {
  writeResults();
  G::LinearSystemAnalysisDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Linear system analysis");
  // Numbers are right-aligned in a field of 28 characters: 27 blanks and "1", or 25 blanks and
  // "0.5".
  const QString pad(27, ' ');
  EXPECT_EQ(dialog.getInitialOutput()->getText()->toPlainText(),
            "State (z)\n" + pad + "1\n" + QString(25, ' ') + "0.5\n\nOutput (y)\n" + pad + "1\n");
  const QString eigen = dialog.getEigenanalysis()->getText()->toPlainText();
  EXPECT_TRUE(eigen.startsWith("Eigenvalues\n")) << eigen.toStdString();
  const QString value = "(-0.628319,6.25169)";
  // The complex value has 19 characters, so 9 blanks must precede it to fill the same field of 28.
  EXPECT_TRUE(eigen.contains(QString(28 - value.size(), ' ') + value + "\n")) << eigen.toStdString();
  const QStringList lines = eigen.split('\n');
  const int at = lines.indexOf("Eigenvectors");
  ASSERT_GT(at, 0);
  ASSERT_GT(lines.size(), at + 2);
  // Two states give two entries per line, each 28 wide and followed by a blank, 58 characters in
  // all; the last blank is kept.
  EXPECT_EQ(lines[at + 1].size(), 2 * 29);
  EXPECT_TRUE(lines[at + 1].endsWith(' '));

  // The slot the window connects to the end of a run reloads every view.
  writeResults("--scale 2");
  dialog.updateWidget();
  EXPECT_TRUE(dialog.getInitialOutput()->getText()->toPlainText().startsWith("State (z)\n" + pad + "2\n"));
  // No label or row has been chosen in this dialog, so these two checks also fix the defaults: the
  // modal view starts with "State (q)" and the frequency response with State 1, whose sample 1
  // lies at f = 1.
  EXPECT_NEAR(dialog.getModalAnalysis()->getAmplitudeCurve()->sample(0).y(), 2 * 0.157177, 1e-5);
  EXPECT_NEAR(dialog.getFrequencyResponse()->getAmplitudeCurve()->sample(1).y(), 2 * 0.126651, 1e-5);
}

// Input a killed or a short run may leave: every view says why, shows nothing and recovers
// with the next good results.
TEST_F(ResultsTest, BadResultsShowAMessageAndAGoodReloadRecovers) {
  // Each damage is a function and not a prepared file because it has to run after the dialog has
  // loaded good results; only then is there old content to clear.
  struct Case {
    const char *name;
    std::function<void()> damage;
    const char *message;
  };
  const std::vector<Case> cases = {
    {"no file", [this] { boost::filesystem::remove(dir / "linear_system_analysis.h5"); }, "does not exist"},
    {"modes missing", [this] { writeResults("--omit 'modal analysis'"); }, "modal analysis"},
    {"responses missing", [this] { writeResults("--omit 'frequency response analysis'"); }, "frequency response"},
    {"truncated", [this] { boost::filesystem::resize_file(dir / "linear_system_analysis.h5", 600); }, ""},
    {"short state table", [this] { writeFile(dir / "statetable.asc", "/Object[m] q 0\n"); }, "state table"},
    {"no output table", [this] { boost::filesystem::remove(dir / "outputtable.asc"); }, "output table"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the damage of the previous case, including changed or removed tables, so that the
    // cases do not depend on their order.
    writeResults();
    G::LinearSystemAnalysisDialog dialog;
    G::ModalAnalysisWidget *modal = dialog.getModalAnalysis();
    G::FrequencyResponseWidget *response = dialog.getFrequencyResponse();
    ASSERT_EQ(modal->getModeList()->topLevelItemCount(), 1);
    c.damage();
    dialog.updateWidget();
    // A damage may hit just one of the two views, so their messages are joined and the expected
    // words may come from either.
    const QString reason = modal->getMessage()->text() + response->getMessage()->text();
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(reason.contains(c.message)) << reason.toStdString();
    // Only a view that reports a problem has to be empty; the other may go on showing what it
    // could read.
    if (!modal->getMessage()->text().isEmpty()) {
      EXPECT_EQ(modal->getModeList()->topLevelItemCount(), 0);
      EXPECT_EQ(modal->getLabelSelector()->count(), 0);
      EXPECT_EQ(modal->getAmplitudeCurve()->dataSize(), 0u);
      EXPECT_EQ(modal->getEntryTable()->topLevelItemCount(), 0);
    }
    if (!response->getMessage()->text().isEmpty()) {
      EXPECT_EQ(response->getResponseList()->topLevelItemCount(), 0);
      EXPECT_EQ(response->getAmplitudeCurve()->dataSize(), 0u);
      EXPECT_EQ(response->getPhaseCurve()->dataSize(), 0u);
    }
    // The same dialog is used for the recovery, so leftovers of the failed load would show up in
    // the counts below.
    writeResults();
    dialog.updateWidget();
    EXPECT_TRUE(modal->getMessage()->text().isEmpty() || modal->getMessage()->isHidden());
    EXPECT_TRUE(response->getMessage()->isHidden());
    EXPECT_EQ(modal->getModeList()->topLevelItemCount(), 1);
    EXPECT_EQ(response->getResponseList()->topLevelItemCount(), 3);
    EXPECT_EQ(response->getAmplitudeCurve()->dataSize(), 3u);
  }
  // No frequencies: the old rows and curves go (they would index the new, empty data).
  writeResults();
  // Built while the results are still complete, so it holds rows and curves that the reload must
  // drop.
  G::FrequencyResponseWidget response;
  writeResults("--no-frequencies");
  response.loadData();
  EXPECT_EQ(response.getResponseList()->topLevelItemCount(), 0);
  EXPECT_EQ(response.getAmplitudeCurve()->dataSize(), 0u);
  EXPECT_FALSE(response.getMessage()->text().isEmpty());
}

// The example chain of three masses analysed by the runner: the views show what numpy computes
// from the same file.
TEST_F(ResultsTest, ChainAnalysedByTheRunnerMatchesNumpy) {
  boost::filesystem::copy_file(JORVAK_EXAMPLE_MODELS "/linear_system_analysis.jorvak.xml", dir / "model.jorvak.xml");
  // The runner is started inside the test's directory so that its result files and the state table
  // land where the views look. The "&&" makes a failed change of directory count as a failed run.
  const std::string run = "cd " + dir.path() + " && " + JORVAKGUI_FLATXML + " --savestatetable model.jorvak.xml > run.log 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0) << run;
  const std::string reference = dir / "reference.txt";
  // Needs the runner's results, so it comes second; its standard output becomes the reference
  // file.
  const std::string python = std::string(JORVAKGUI_PYTHON) + " " + JORVAKGUI_ANALYSIS_REFERENCE + " " + dir.path() + " > " + reference;
  ASSERT_EQ(std::system(python.c_str()), 0) << python;
  std::ifstream in(reference);
  // After these three counts the file is a plain sequence of numbers: four for each mode, then for
  // each response row all amplitudes followed by all phases, then three amplitudes for each mode.
  // The loops below must read in just this order.
  int modes = 0, rows = 0, frequencies = 0;
  in >> modes >> rows >> frequencies;
  ASSERT_EQ(modes, 3);
  // Holds the stream by reference, so each call goes on where the last one stopped. If the stream
  // ends early the remaining values stay 0.
  auto numbers = [&in](int n) {
    std::vector<double> v(n);
    for (double &x : v)
      in >> x;
    return v;
  };

  G::LinearSystemAnalysisDialog dialog;
  G::ModalAnalysisWidget *modal = dialog.getModalAnalysis();
  ASSERT_EQ(modal->getModeList()->topLevelItemCount(), 3) << modal->getMessage()->text().toStdString();
  for (int m = 0; m < 3; ++m) {
    const std::vector<double> expected = numbers(4);
    // Column 0 is the mode's number and has no reference value, hence c + 1. The cells are text
    // with few digits, so the tolerance grows with the value: about 7e-5 for an expected 6.
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(modal->getModeList()->topLevelItem(m)->text(c + 1).toDouble(), expected[c], 1e-5 * (1 + std::abs(expected[c])))
        << "mode " << m << " column " << c + 1;
  }
  G::FrequencyResponseWidget *response = dialog.getFrequencyResponse();
  QTreeWidget *list = response->getResponseList();
  ASSERT_EQ(list->topLevelItemCount(), rows);
  for (int r = 0; r < rows; ++r) {
    // The two initialisers run from left to right, so the amplitudes are taken from the stream
    // before the phases.
    const std::vector<double> a = numbers(frequencies), p = numbers(frequencies);
    list->setCurrentItem(list->topLevelItem(r));
    ASSERT_EQ(static_cast<int>(response->getAmplitudeCurve()->dataSize()), frequencies);
    for (int k = 0; k < frequencies; ++k) {
      EXPECT_NEAR(response->getAmplitudeCurve()->sample(k).y(), a[k], 1e-6 * (1 + a[k])) << r << " " << k;
      EXPECT_NEAR(response->getPhaseCurve()->sample(k).y(), p[k], 1e-6 * (1 + std::abs(p[k]))) << r << " " << k;
    }
  }
  // The label is set before the modes are stepped through, and it must survive each change of
  // mode. It is looked up by its text, so the test does not depend on its position in the
  // selector.
  modal->getLabelSelector()->setCurrentIndex(modal->getLabelSelector()->findText("State (q)"));
  for (int m = 0; m < 3; ++m) {
    modal->getModeList()->setCurrentItem(modal->getModeList()->topLevelItem(m));
    const std::vector<double> a = numbers(3);
    // One point for each of the three masses; the check also guards the sample access below.
    ASSERT_EQ(modal->getAmplitudeCurve()->dataSize(), 3u);
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(modal->getAmplitudeCurve()->sample(j).y(), a[j], 1e-6) << m << " " << j;
  }
}

// The plot as drawn: a red diamond at every amplitude, a green one at every phase.
TEST_F(ResultsTest, PlotShowsRedAmplitudesAndGreenPhases) {
  writeResults();
  G::FrequencyResponseWidget view;
  view.resize(1000, 700);
  view.show();
  QwtPlot *plot = view.getPlot();
  // Draws at once, so that the axis scales used by transform below are those of the picture
  // grabbed next.
  plot->replot();
  QWidget *canvas = plot->canvas();
  // Only the canvas is grabbed, not the whole plot, because transform gives positions relative to
  // the canvas; with axes and title in the image every pixel would be shifted.
  const QImage image = canvas->grab().toImage();
  image.save(QString(JORVAKGUI_SCREENSHOTS) + "/frequency_response.png");
  struct Curve {
    const QwtPlotCurve *curve;
    QwtPlot::Axis axis;
    bool red;
  };
  // Each curve is paired with the axis it is drawn against; mapping a phase over the left axis
  // would give a wrong height.
  for (const Curve &c : {Curve{view.getAmplitudeCurve(), QwtPlot::yLeft, true}, Curve{view.getPhaseCurve(), QwtPlot::yRight, false}})
    for (size_t i = 0; i < c.curve->dataSize(); ++i) {
      const QPointF p = c.curve->sample(static_cast<int>(i));
      // The positions are fractional, so they are rounded to the nearest pixel, which lies inside
      // the diamond around the sample.
      const int x = qRound(plot->transform(QwtPlot::xBottom, p.x())), y = qRound(plot->transform(c.axis, p.y()));
      const QColor pixel = image.pixelColor(x, y);
      // The limits accept shades near the pure colour but reject the background, grid lines and
      // the other curve's symbol.
      if (c.red)
        EXPECT_TRUE(pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80) << i << " " << pixel.name().toStdString();
      else
        EXPECT_TRUE(pixel.green() > 200 && pixel.red() < 80 && pixel.blue() < 80) << i << " " << pixel.name().toStdString();
    }
}

}
