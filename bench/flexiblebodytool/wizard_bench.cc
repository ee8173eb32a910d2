// The flexible body tool's wizard against the batch driver's path on the same saved settings:
// Finish (the pages read and evaluated, then the core's run) beside reading the settings file
// and the same run; and Save followed by Load of a settings file with 100 element entries and
// 100 interfaces. On Qt's offscreen platform, in a scratch directory:
//   build/bench/bin/bench_flexiblebodytool_wizard [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include "bench/run_benchmarks.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QStatusBar>
#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "editor/core/main_window_interface.h"
#include "editor/core/plain_parser.h"
#include "editor/flexiblebodytool/batch/settings_file.h"
#include "editor/flexiblebodytool/wizard/flexible_body_tool.h"
#include "editor/flexiblebodytool/wizard/pages.h"
#include "editor/widgets/list_widget.h"
#include "preprocessor/eval.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/namespaces.h"

namespace {

// The window the tool needs: a parser, a serializer, a status bar and the project's directory
// (the scratch directory); the least evaluation (xmlflat: literal values).
class Window : public JorvakGUI::MainWindowInterface {
  public:
    explicit Window(const std::string &dir_) : dir(QString::fromStdString(dir_)) {
      Plexary::X x;
      serializer = xercesc::DOMImplementationRegistry::getDOMImplementation(x % "")->createLSSerializer();
      serializer->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMWRTFormatPrettyPrint, true);
      JorvakGUI::mw = this;
    }
    ~Window() override {
      JorvakGUI::mw = nullptr;
      serializer->release();
    }
    ParameterLevels updateParameters(JorvakGUI::EmbedItemData *, bool) override {
      evaluator = Plexary::Eval::createEvaluator("xmlflat");
      return {};
    }
    JorvakGUI::PlainParser &getParser() override { return parser; }
    xercesc::DOMLSSerializer *getSerializer() override { return serializer; }
    JorvakGUI::Project *getProject() override { return nullptr; }
    JorvakGUI::FileItemData *addFile(const QFileInfo &) override { return nullptr; }
    void removeFile(JorvakGUI::FileItemData *) override {}
    QString getProjectFilePath() const override { return dir + "/Project.jvkx"; }
    QDir getProjectDir() const override { return QDir(dir); }
    void setProjectModified(bool) override {}
    QStatusBar *getStatusBar() override { return window.statusBar(); }
    QTreeView *getElementView() override { return nullptr; }
    QTreeView *getParameterView() override { return nullptr; }
    boost::filesystem::path getRunDirectory() const override { return dir.toStdString(); }

  private:
    QString dir;
    JorvakGUI::PlainParser parser;
    xercesc::DOMLSSerializer *serializer;
    QMainWindow window;
};

std::string vec(std::initializer_list<int> v) {
  std::string s = "<pv:xmlVector>";
  for (int x : v)
    s += "<pv:ele>" + std::to_string(x) + "</pv:ele>";
  return s + "</pv:xmlVector>";
}

std::string settings(const std::string &body) {
  return std::string("<InputData xmlns=\"") + Plexary::jorvakFlexibleBodyURI + "\" xmlns:pv=\"" + Plexary::plexaryURI +
         "\">" + body + "</InputData>";
}

// A bar of nx × 1 × 1 serendipity hexahedra of edge 0.1 (nodes on a grid of half edges).
void writeHexBar(const std::string &dir, int nx) {
  auto number = [&](int i, int j, int k) { return 1 + i + (2 * nx + 1) * (j + 3 * k); };
  std::ostringstream nodes, elements;
  for (int k = 0; k <= 2; ++k)
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i <= 2 * nx; ++i)
        nodes << number(i, j, k) << " " << 0.05 * i << " " << 0.05 * j << " " << 0.05 * k << "\n";
  // Corners, then the mid-side nodes of the bottom, the top and the vertical edges.
  const int natural[20][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1},
                              {-1, 1, 1},   {0, -1, -1}, {1, 0, -1}, {0, 1, -1},  {-1, 0, -1}, {0, -1, 1}, {1, 0, 1},
                              {0, 1, 1},    {-1, 0, 1},  {-1, -1, 0}, {1, -1, 0}, {1, 1, 0},   {-1, 1, 0}};
  for (int c = 0; c < nx; ++c)
    for (int a = 0; a < 20; ++a)
      elements << number(2 * c + 1 + natural[a][0], 1 + natural[a][1], 1 + natural[a][2]) << (a < 19 ? " " : "\n");
  jorvak_test::writeFile(dir + "/bar_nodes.asc", nodes.str());
  jorvak_test::writeFile(dir + "/bar_elements.asc", elements.str());
}

const std::string beam =
  "<numberOfNodes>11</numberOfNodes><length unit=\"m\">1</length><crossSectionArea unit=\"m^2\">1e-4</crossSectionArea>"
  "<momentOfInertia><pv:xmlVector><pv:ele>1e-10</pv:ele><pv:ele>1e-10</pv:ele><pv:ele>0</pv:ele></pv:xmlVector>"
  "</momentOfInertia><youngsModulus unit=\"N/m^2\">2e11</youngsModulus><density unit=\"kg/m^3\">7870</density>"
  "<tension>0</tension><bendingAboutYAxis>0</bendingAboutYAxis><bendingAboutZAxis>1</bendingAboutZAxis>"
  "<torsion>0</torsion><normalModeNumbers>" + vec({1, 2, 3, 4, 5, 6}) + "</normalModeNumbers>"
  "<removeRigidBodyModes>1</removeRigidBodyModes><numberOfRigidBodyModes>2</numberOfRigidBodyModes>"
  "<frequencyThreshold>1</frequencyThreshold><inputDataFileName>\"out.h5\"</inputDataFileName>";

const std::string bar = "<poissonsRatio unit=\"-\">0.3</poissonsRatio><nodes>\"bar_nodes.asc\"</nodes>"
                        "<elementType>\"C3D20\"</elementType><elements>\"bar_elements.asc\"</elements>"
                        "<normalModeNumbers>" + vec({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) + "</normalModeNumbers>"
                        "<inputDataFileName>\"out.h5\"</inputDataFileName>";

// A tool loaded with the settings and walked to its last page, in a fresh directory.
struct Loaded {
    explicit Loaded(const std::string &body) : dir("fbt-wizard-bench-", jorvak_test::TestDirectory::Home::keep), window(dir.path()), tool(nullptr) {
      writeHexBar(dir.path(), 10);
      jorvak_test::writeFile(dir / "in.xml", settings(body));
      tool.load(QString::fromStdString(dir / "in.xml"));
      walk();
      tool.save(QString::fromStdString(dir / "saved.xml"));
    }
    // Load leaves the wizard at its first page: Next to the last one, as Save needs it.
    void walk() {
      tool.restart();
      while (tool.currentId() != JorvakGUI::pageIds::last)
        tool.next();
    }
    jorvak_test::TestDirectory dir;
    Window window;
    JorvakGUI::FlexibleBodyTool tool;
};

const std::string &source(int which) { return which == 0 ? beam : bar; }

// 100 element entries and 100 interfaces (with their weights when asked).
std::string manyEntries(bool weights) {
  std::string body = "<poissonsRatio>0.3</poissonsRatio><nodes>\"bar_nodes.asc\"</nodes>";
  for (int i = 0; i < 100; ++i)
    body += "<elementType>\"C3D20\"</elementType><elements>\"e" + std::to_string(i) + ".asc\"</elements>";
  for (int i = 0; i < 100; ++i)
    body += "<interfaceNodeNumbers>" + vec({i + 1, i + 2}) + "</interfaceNodeNumbers>" +
            (weights ? "<weightingFactorsForInterfaceNodes>" + vec({1, 2}) + "</weightingFactorsForInterfaceNodes>" : "");
  return body;
}

void BM_WizardFinish(benchmark::State &state) {
  Loaded l(source(static_cast<int>(state.range(0))));
  for (auto _ : state)
    if (!l.tool.create())
      state.SkipWithError(l.tool.getLastError().toStdString().c_str());
}
BENCHMARK(BM_WizardFinish)->Arg(0)->Arg(1)->ArgName("bar")->Unit(benchmark::kMillisecond);

// The wizard's own part of Finish: the pages written and evaluated into the core's input.
void BM_WizardReadPages(benchmark::State &state) {
  Loaded l(source(static_cast<int>(state.range(0))));
  for (auto _ : state)
    benchmark::DoNotOptimize(l.tool.readPages());
}
BENCHMARK(BM_WizardReadPages)->Arg(0)->Arg(1)->ArgName("bar")->Unit(benchmark::kMicrosecond);

// What flexiblebodytool-batch does with the saved settings, in this process.
void BM_BatchDriverRun(benchmark::State &state) {
  Loaded l(source(static_cast<int>(state.range(0))));
  const std::string saved = l.dir / "saved.xml";
  for (auto _ : state) {
    const JorvakGUI::PipelineInput in = JorvakGUI::readSettingsFile(saved);
    JorvakGUI::FlexibleBodyToolCore core;
    benchmark::DoNotOptimize(core.run(in));
  }
}
BENCHMARK(BM_BatchDriverRun)->Arg(0)->Arg(1)->ArgName("bar")->Unit(benchmark::kMillisecond);

// Save, then Load, of 100 element entries and 100 interfaces.
void BM_SaveThenLoad(benchmark::State &state) {
  Loaded l(manyEntries(true));
  const QString file = QString::fromStdString(l.dir / "many.xml");
  for (auto _ : state) {
    l.tool.save(file);
    l.tool.load(file);
    // What the window's event loop does after the click (the new entries' posted events).
    QApplication::processEvents();
    state.PauseTiming();
    l.walk();
    state.ResumeTiming();
  }
  if (static_cast<JorvakGUI::FieldsPage *>(l.tool.getPage(JorvakGUI::pageIds::componentModeSynthesis))
        ->getList("Interface data")
        ->getSize() != 100)
    state.SkipWithError("the interfaces were not read back");
}
BENCHMARK(BM_SaveThenLoad)->Unit(benchmark::kMillisecond);

// Split of Load's cost: entries made (into empty lists) or dropped (by a file without any).
void BM_LoadPart(benchmark::State &state) {
  Loaded l(manyEntries(false));
  const QString full = QString::fromStdString(l.dir / "in.xml"), none = QString::fromStdString(l.dir / "none.xml");
  jorvak_test::writeFile(l.dir / "none.xml", settings("<poissonsRatio>0.3</poissonsRatio>"));
  const bool make = state.range(0) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    l.tool.load(make ? none : full);
    QApplication::processEvents();
    state.ResumeTiming();
    l.tool.load(make ? full : none);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_LoadPart)->Arg(0)->Arg(1)->ArgName("make")->Unit(benchmark::kMillisecond);

// Save alone, of the same many entries.
void BM_SaveOnly(benchmark::State &state) {
  Loaded l(manyEntries(false));
  const QString file = QString::fromStdString(l.dir / "many.xml");
  for (auto _ : state)
    l.tool.save(file);
}
BENCHMARK(BM_SaveOnly)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv) {
  jorvak_test::TestDirectory home("fbt-wizard-bench-home-");
  unsetenv("XDG_CONFIG_HOME");
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  return jorvak_bench::runBenchmarks(argc, argv);
}
