// FMUs made by jorvakCreateFMU from the fixtures, unpacked by Python's zipfile outside the
// build tree and driven by the C host fmi_host (model exchange by its explicit Euler with
// events, co-simulation by doStep), checked against closed forms and SciPy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <boost/filesystem.hpp>

#include "kernel/core/object_factory.h"
#include "kernel/integrators/integrator.h"
#include "testsupport/child_process.h"
#include "testsupport/python_reference.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/namespaces.h"

using namespace std;
using namespace jorvak_test;
namespace bfs = boost::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// The creators and hosts these tests start go without the final leak scan (withoutLeakScan).
const bool childrenWithoutLeakScan = [] {
  for (const auto &[name, value] : withoutLeakScan())
    setenv(name.c_str(), value.c_str(), 1);
  return true;
}();
#endif

namespace {

const string fixtures = FMI_FIXTURE_DIR;
const string flatModel = fixtures + "/mass_spring_damper_io.jorvak.xml";
const string projectModel = fixtures + "/msd_project/mass_spring_damper.jvkx";
const string ballModel = string(EXAMPLE_MODEL_DIR) + "/bouncing_ball.jorvak.xml";
const string reference = FMI_REFERENCE_SCRIPT;

// Host output: lines split into words, and the rows.
struct HostRun {
  RunResult result;
  vector<vector<double>> rows;
  vector<string> logs, fails;
  vector<double> events;
  vector<double> done;  // the end time of each run of the Python host
  vector<int> mapped;   // each "maps" count
  vector<string> environment;  // NAME=VALUE of each variable the Python host's runs set
  map<unsigned, string> values;       // the last value got of each reference
  vector<pair<unsigned, double>> got;  // every value got, in order, read as a number
  explicit HostRun(RunResult r) : result(std::move(r)) {
    // A message may span lines (HDF5's error stack holds the time as ctime writes it, with a
    // line end): a line that is none of the host's own continues the message before it.
    static const set<string> heads{"row", "log", "fail", "event", "value", "instance", "time", "missing", "dlopen",
                                   "no", "unknown", "rmtree", "filelimit", "done", "maps", "copytree", "env"};
    istringstream in(result.output);
    bool inMessage = false;
    for (string line; getline(in, line);) {
      istringstream words(line);
      string head;
      words >> head;
      if (inMessage && !heads.count(head)) {
        logs.back() += "\n" + line;
        continue;
      }
      inMessage = head == "log";
      if (head == "row") {
        rows.emplace_back();
        for (double v; words >> v;) rows.back().push_back(v);
      } else if (head == "log")
        logs.push_back(line.substr(4));
      else if (head == "fail")
        fails.push_back(line.substr(5));
      else if (head == "event") {
        double t;
        words >> t;
        events.push_back(t);
      } else if (head == "done") {
        int run;
        double t;
        words >> run >> t;
        done.push_back(t);
      } else if (head == "env") {
        environment.push_back(line.substr(4));
      } else if (head == "maps") {
        words >> mapped.emplace_back();
      } else if (head == "value") {
        unsigned vr;
        string v;
        words >> vr >> v;
        values[vr] = v;
        got.emplace_back(vr, strtod(v.c_str(), nullptr));
      }
    }
  }
  // Whether a logger call holds `text`.
  bool logged(const string &text) const {
    for (const auto &l : logs)
      if (l.find(text) != string::npos) return true;
    return false;
  }
};

// Every plot file (*.jvkh5) directly in `dir` holds each time at most once in each of its time
// series: a run writes one row per time, also at its end.
void expectOneRowPerTime(const string &dir) {
  vector<string> args{"repeated"};
  for (const auto &e : bfs::directory_iterator(dir))
    if (e.path().extension() == ".jvkh5") args.push_back(e.path().string());
  ASSERT_GT(args.size(), 1u) << "no plot file in " << dir;
  for (const auto &line : pythonLines(reference, args)) ADD_FAILURE() << "a row twice: " << line.at(1) << " " << line.at(2) << " t " << line.at(3);
}

// The rows of a data set of a plot file: time and first value.
vector<pair<double, double>> plotRows(const string &file, const string &dataset) {
  vector<pair<double, double>> rows;
  for (const auto &line : pythonLines(reference, {"rows", file, dataset})) rows.emplace_back(stod(line.at(0)), stod(line.at(1)));
  return rows;
}

// The flat fixture with `integrator` (its element name, `settings` its elements besides the
// time span) from 0 to `endTime`, plotting every 0.01 s.
string modelWithIntegrator(const string &integrator, const string &endTime, const string &settings) {
  string model = readFile(flatModel);
  const size_t from = model.find("<RKSuiteIntegrator"), to = model.find("</RKSuiteIntegrator>") + 20;
  const string ns = model.substr(model.find("xmlns=", from), model.find('>', from) - model.find("xmlns=", from));
  model.replace(from, to - from, "<" + integrator + " " + ns + "><startTime>0</startTime><endTime>" + endTime +
                                   "</endTime><plotStepSize>0.01</plotStepSize>" + settings + "</" + integrator + ">");
  return model;
}

// A time as the host reads it back exactly (17 significant digits).
string number(double value) {
  ostringstream out;
  out.precision(17);
  out << value;
  return out.str();
}

// The names of the entries of `dir`, sorted.
vector<string> entriesOf(const string &dir) {
  vector<string> names;
  for (const auto &e : bfs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  sort(names.begin(), names.end());
  return names;
}

// Every data set of the plot file `stepped` has the shape, the texts and, within rtol times the
// largest magnitude of its column plus atol, the numbers of that of `whole`. Returns the
// largest difference relative to that magnitude.
double expectDataOfAWholeRun(const string &whole, const string &stepped, double rtol, double atol) {
  double worst = 0;
  for (const auto &line : pythonLines(reference, {"compare", whole, stepped, number(rtol), number(atol)})) {
    if (line.at(0) == "worst")
      worst = max(worst, stod(line.at(2)));
    else {
      string text;
      for (const auto &word : line) text += word + " ";
      ADD_FAILURE() << stepped << " against " << whole << ": " << text;
    }
  }
  return worst;
}

class FMUTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { dir = make_unique<TestDirectory>("jorvak-fmu-", TestDirectory::Home::keep); }
    static void TearDownTestSuite() { dir.reset(); }

    // The root directory of the unpacked FMU that the creator makes with `args`. A test run
    // makes each FMU once, before the tests, into the directory JORVAK_FMU_STORE names (the
    // tests run in processes of their own); without it the FMU is made here, once per process.
    static string fmu(const string &key, const vector<string> &args) {
      static map<string, string> made;
      if (made.count(key)) return made[key];
      const char *store = getenv("JORVAK_FMU_STORE");
      const string root = store ? string(store) + "/" + key : *dir / key;
      if (!store) {
        vector<string> make{MAKE_FMU_SCRIPT, CREATE_FMU_PROGRAM, root};
        make.insert(make.end(), args.begin(), args.end());
        const auto result = run("/usr/bin/python3", make);
        EXPECT_EQ(result.status, 0) << result.output;
      }
      string expected;
      for (const auto &a : args) expected += a + "\n";
      if (!bfs::exists(root + ".args"))
        ADD_FAILURE() << "The FMU " << key << " was not made (in a test run by the test fmi.fmu.make." << key << ").";
      else
        EXPECT_EQ(readFile(root + ".args"), expected) << "The FMU " << root << " was made from another model.";
      return made[key] = root;
    }
    static string binary(const string &root) { return root + "/binaries/linux64/jorvak.so"; }

    static RunResult runIn(const string &cwd, const string &program, const vector<string> &args, const Environment &env = {}) {
      const bfs::path previous = bfs::current_path();
      bfs::current_path(cwd);
      auto result = run(program, args, env);
      bfs::current_path(previous);
      return result;
    }

    static HostRun host(const string &root, const string &kind, const vector<string> &commands, const string &cwd = "",
                        const Environment &env = {}) {
      vector<string> args{binary(root), kind};
      args.insert(args.end(), commands.begin(), commands.end());
      const string where = cwd.empty() ? *dir / ("run-" + to_string(++runs)) : cwd;
      bfs::create_directories(where);
      return HostRun(runIn(where, FMI_HOST_PROGRAM, args, env));
    }

    // The co-simulation FMU of `work`/`model`, stepped by 0.05 s `steps` times from 0 to its
    // end time, writes the rows of the runner's whole run of the model (in `work`): the same
    // times, each once, and the values of the first column of `dataset` within `tolerance`.
    // A scheme that writes its rows at the ends of its own steps (`stepEndRows`) writes them at
    // other times when the steps end at the communication points: then each row is compared
    // with the whole run's rows interpolated linearly at its time.
    static void expectRowsOfAWholeRun(const string &work, const string &model, const string &plotFile, const string &dataset,
                                      int steps, double tolerance, bool stepEndRows = false) {
      const string root = work + "/fmu";
      bfs::create_directories(work + "/host");
      const auto made = run("/usr/bin/python3", {MAKE_FMU_SCRIPT, CREATE_FMU_PROGRAM, root, "--cosim", work + "/" + model});
      ASSERT_EQ(made.status, 0) << made.output;
      const HostRun r = host(root, "cs", {"instantiate", "-", "-", "init", "0", to_string(steps * 0.05), "cosim", "0.05",
                                          to_string(steps), "-1", "terminate", "free"}, work + "/host");
      EXPECT_TRUE(r.fails.empty()) << r.result.output;
      const auto ran = runIn(work, RUNNER_PROGRAM, {model});
      ASSERT_EQ(ran.status, 0) << ran.output;
      const auto whole = plotRows(work + "/" + plotFile, dataset);
      const auto stepped = plotRows(work + "/host/" + plotFile, dataset);
      if (stepEndRows) {
        ASSERT_GE(whole.size(), 2u);
        for (size_t k = 0; k < stepped.size(); ++k) {
          if (k > 0) {
            EXPECT_GT(stepped[k].first, stepped[k - 1].first) << "row " << k;
          }
          const double t = stepped[k].first;
          ASSERT_GE(t, whole.front().first - 1e-12) << "row " << k;
          ASSERT_LE(t, whole.back().first + 1e-12) << "row " << k;
          size_t j = 1;
          while (j + 1 < whole.size() && whole[j].first < t) ++j;
          const auto &a = whole[j - 1], &b = whole[j];
          const double w = b.first > a.first ? (t - a.first) / (b.first - a.first) : 0.0;
          EXPECT_NEAR(stepped[k].second, a.second + w * (b.second - a.second), tolerance) << "t " << t;
        }
        return;
      }
      EXPECT_EQ(stepped.size(), whole.size()) << "last rows at " << (stepped.empty() ? NAN : stepped.back().first) << " and "
                                              << (whole.empty() ? NAN : whole.back().first);
      for (size_t k = 0; k < min(whole.size(), stepped.size()); ++k) {
        if (k > 0) {
          EXPECT_GT(stepped[k].first, stepped[k - 1].first) << "row " << k;
        }
        EXPECT_NEAR(stepped[k].first, whole[k].first, 1e-12) << "row " << k;
        EXPECT_NEAR(stepped[k].second, whole[k].second, tolerance) << "t " << whole[k].first;
      }
    }

    static string flatME() { return fmu("flat-me", {flatModel}); }
    static string flatCS() { return fmu("flat-cs", {"--cosim", flatModel}); }
    static string projectME() { return fmu("project-me", {projectModel}); }
    static string compiledME() { return fmu("compiled-me", {COMPILED_MODEL}); }
    static string compiledCS() { return fmu("compiled-cs", {"--cosim", COMPILED_MODEL}); }
    static string pendulumCS() { return fmu("pendulum-cs", {"--cosim", PENDULUM_PROJECT}); }

    // The Python host (python_host.py on the system's interpreter) in `cwd`: `runs` runs of
    // `steps` steps of `h` from 0.
    static HostRun pythonHost(const string &root, const string &cwd, int steps, double h, const vector<string> &runs) {
      vector<string> args{PYTHON_HOST_SCRIPT, binary(root), to_string(steps), number(h)};
      args.insert(args.end(), runs.begin(), runs.end());
      bfs::create_directories(cwd);
#ifdef FMI_ASAN_RUNTIME
      const Environment env{{"LD_PRELOAD", FMI_ASAN_RUNTIME}};
#else
      const Environment env;
#endif
      return HostRun(runIn(cwd, "/usr/bin/python3", args, env));
    }

    static unique_ptr<TestDirectory> dir;
    static int runs;
};
unique_ptr<TestDirectory> FMUTest::dir;
int FMUTest::runs = 0;

const char *const u = "6", *const y = "7";  // flat model exchange: after the six predefined parameters
// Why the creator refuses a co-simulation of a model whose solver does not run piecewise.
const string needsPiecewise = "a co-simulation FMU needs an integrator that runs piecewise (the README lists them).";

// Explicit Euler under u = sin 3t: every step's derivatives are the model's, and the global
// error against SciPy halves with the step size (first order).
TEST_F(FMUTest, ModelExchangeEulerIsFirstOrder) {
  const string root = flatME();
  double errors[2];
  int i = 0;
  for (const char *h : {"1e-4", "5e-5"}) {
    const HostRun r = host(root, "me", {"instantiate", "-", "-", "init", "0", "-", "euler", h, "2", u, y, "sin3", "terminate", "free"});
    ASSERT_TRUE(r.fails.empty()) << r.fails.front();
    ASSERT_FALSE(r.rows.empty()) << r.result.output;
    ASSERT_NEAR(r.rows.back()[0], 2, 1e-12);
    const string rows = *dir / ("euler-" + string(h) + ".txt");
    ofstream(rows) << r.result.output;
    const auto lines = pythonLines(reference, {"euler", rows});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LT(stod(lines[0][1]), 1e-12) << "h " << h;
    errors[i++] = stod(lines[1][1]);
  }
  EXPECT_NEAR(errors[0] / errors[1], 2, 0.1) << errors[0] << " " << errors[1];
}

// RKSUITE (1e-8) in 200 communication steps of 0.01 under u = 50 set before initialisation:
// y follows the damped oscillation about l0 + u / c = 1.25, and the runner's own integration.
TEST_F(FMUTest, CoSimulationFollowsTheClosedForm) {
  const HostRun r = host(flatCS(), "cs", {"instantiate", "-", "-", "setr", "1", "50", "init", "0", "2", "cosim", "0.01", "200", "2",
                                          "terminate", "getr", "2", "free"});
  ASSERT_TRUE(r.fails.empty()) << r.fails.front();
  ASSERT_EQ(r.rows.size(), 200u);
  const double w = 10, zeta = 0.1, wd = w * sqrt(1 - zeta * zeta);
  for (const auto &row : r.rows) {
    const double t = row[0];
    const double x = 1.25 + (1.1 - 1.25) * exp(-zeta * w * t) * (cos(wd * t) + zeta * w / wd * sin(wd * t));
    ASSERT_NEAR(row[1], x, 1e-6) << "t " << t;
  }
  EXPECT_NEAR(r.rows.back()[1], 1.25, 0.03);

  // The runner on the same model with u a constant sensor of 50 N agrees at every step end.
  const string runner = *dir / "runner-constant-u";
  bfs::create_directories(runner);
  string model = readFile(flatModel);
  const size_t from = model.find("<ctl:ExternSignalSource name=\"u\">"), to = model.find("</ctl:ExternSignalSource>") + 25;
  model.replace(from, to - from, "<ctl:FunctionSensor name=\"u\"><ctl:function><ConstantFunction><a0>50</a0></ConstantFunction>"
                                 "</ctl:function></ctl:FunctionSensor>");
  writeFile(runner + "/constant.jorvak.xml", model);
  const auto ran = runIn(runner, RUNNER_PROGRAM, {"constant.jorvak.xml"});
  ASSERT_EQ(ran.status, 0) << ran.output;
  const auto plotted = pythonLines(reference, {"rows", runner + "/MassSpringDamper.jvkh5", "objects/Mass/data"});
  ASSERT_EQ(plotted.size(), r.rows.size() + 1);
  for (size_t k = 0; k < r.rows.size(); ++k) {
    ASSERT_NEAR(stod(plotted[k + 1][0]), r.rows[k][0], 1e-12) << k;
    EXPECT_NEAR(stod(plotted[k + 1][1]), r.rows[k][1], 1e-6) << "t " << r.rows[k][0];
  }
  // After termination the output keeps its last value.
  ASSERT_EQ(r.values.count(2), 1u);
  EXPECT_EQ(stod(r.values.at(2)), r.rows.back()[1]);
}

// The input set between two communication steps takes effect at once, although the steps
// go on with the integrator's state while the input stays: u = 0 up to t = 1 (set again at
// every step, unchanged), then 50 N, against the closed form of the step response.
TEST_F(FMUTest, CoSimulationFollowsAnInputStep) {
  vector<string> commands{"instantiate", "-", "-", "init", "0", "2"};
  for (int k = 0; k < 200; ++k) {
    for (const char *word : {"setr", "1", k < 100 ? "0" : "50", "dostep"}) commands.push_back(word);
    commands.push_back(to_string(k * 0.01));
    commands.push_back("0.01");
    for (const char *word : {"getr", "2"}) commands.push_back(word);
  }
  commands.insert(commands.end(), {"terminate", "free"});
  const HostRun r = host(flatCS(), "cs", commands);
  ASSERT_TRUE(r.fails.empty()) << r.result.output;
  // x'' = (u - 200 (x - 1) - 4 x') / 2 from x = 1.1 at rest: the free response to t = 1, then
  // the response around 1.25 from the state at t = 1.
  const double w = 10, zeta = 0.1, wd = w * sqrt(1 - zeta * zeta), s = zeta * w;
  auto response = [&](double xe, double a, double v0, double tau, double &x, double &v) {
    const double b = (v0 + s * a) / wd, e = exp(-s * tau);
    x = xe + e * (a * cos(wd * tau) + b * sin(wd * tau));
    v = e * ((-s * a + wd * b) * cos(wd * tau) + (-s * b - wd * a) * sin(wd * tau));
  };
  double x1, v1;
  response(1.0, 0.1, 0.0, 1.0, x1, v1);
  ASSERT_EQ(r.got.size(), 200u) << r.result.output;
  for (size_t k = 0; k < r.got.size(); ++k) {
    const double t = (k + 1) * 0.01;
    double x, v;
    if (k < 100)
      response(1.0, 0.1, 0.0, t, x, v);
    else
      response(1.25, x1 - 1.25, v1, t - 1, x, v);
    ASSERT_NEAR(r.got[k].second, x, 1e-6) << "t " << t;
  }
}

// A host that ends without terminating or freeing its instance: the process's exit closes the
// plot file, so that a second run in the same directory writes it at once, without waiting
// for the first one's entry to expire.
TEST_F(FMUTest, InstanceNeverFreedReleasesItsFilesAtExit) {
  const string root = flatCS(), out = *dir / "never-freed";
  bfs::create_directories(out);
  const HostRun first = host(root, "cs", {"instantiate", "-", "-", "init", "0", "1", "cosim", "0.01", "10", "2"}, out);
  ASSERT_EQ(first.result.status, 0) << first.result.output;
  ASSERT_TRUE(first.fails.empty()) << first.result.output;
  const HostRun second = host(root, "cs", {"instantiate", "-", "-", "init", "0", "1", "cosim", "0.01", "10", "2", "terminate", "free"}, out);
  EXPECT_TRUE(second.fails.empty()) << second.result.output;
  EXPECT_FALSE(second.logged("Blocking until other writer has finished")) << second.result.output;
  EXPECT_EQ(second.rows, first.rows);
}

// A plot file that may not grow any more while the slave runs (a full disk): the rows that
// the steps could not store make the termination fail with the file's name and the cause,
// and the host ends normally, HDF5's exit handler included.
TEST_F(FMUTest, FullDiskDuringTheStepsFailsTheTermination) {
  const string out = *dir / "full-disk";
  bfs::create_directories(out);
  const HostRun r = host(flatCS(), "cs", {"instantiate", "-", "-", "init", "0", "-", "filelimit", "MassSpringDamper.jvkh5",
                                          "cosim", "0.01", "300", "2", "terminate", "free"}, out);
  ASSERT_TRUE(r.result.exited()) << "signal " << r.result.signal << ":\n" << r.result.output;
  EXPECT_EQ(r.result.status, 0) << r.result.output;
  ASSERT_FALSE(r.fails.empty()) << r.result.output;
  EXPECT_EQ(r.fails.back(), "fmiTerminateSlave 3") << r.result.output;
  EXPECT_TRUE(r.logged("MassSpringDamper.jvkh5")) << r.result.output;
  EXPECT_TRUE(r.logged("File too large")) << r.result.output;
}

// Communication steps that are no multiple of the plot step: every step succeeds and the next
// one starts where the last ended (the FMU checks the time to 1e-13).
TEST_F(FMUTest, CoSimulationStepsOffThePlotGrid) {
  const string root = flatCS(), out = *dir / "offgrid";
  bfs::create_directories(out);
  const HostRun r = host(root, "cs", {"instantiate", "-", "-", "init", "0", "-", "cosim", "0.1", "10", "2", "dostep", "1.0", "0", "terminate", "free"}, out);
  EXPECT_TRUE(r.fails.empty()) << r.result.output;
  ASSERT_EQ(r.rows.size(), 10u) << r.result.output;
  EXPECT_NEAR(r.rows.back()[0], 1.0, 1e-15);
}

// Without its system (after termination, or after a reset of a slave) an instance answers
// with the last values, the input as set and the output as last computed, and a reset slave
// runs again from the start. In the sanitizer build a read of the released system ends the host.
TEST_F(FMUTest, ValuesOutliveTheSystem) {
  struct Case {
    const char *what;
    bool cosim;
    vector<string> commands;
    unsigned input, output;
    size_t runs;
  };
  const vector<Case> cases{
    {"terminated model", false, {"instantiate", "-", "-", "setr", u, "0.5", "init", "0", "-", "euler", "1e-3", "0.005", u, y, "none",
                                 "terminate", "getr", u, "getr", y, "free"}, 6, 7, 1},
    {"terminated slave", true, {"instantiate", "-", "-", "setr", "1", "0.5", "init", "0", "1", "cosim", "0.01", "5", "2",
                                "terminate", "getr", "1", "getr", "2", "free"}, 1, 2, 1},
    {"reset slave", true, {"instantiate", "-", "-", "setr", "1", "0.5", "init", "0", "1", "cosim", "0.01", "5", "2",
                           "reset", "getr", "1", "getr", "2", "init", "0", "1", "cosim", "0.01", "5", "2", "free"}, 1, 2, 2},
  };
  for (const Case &c : cases) {
    const HostRun r = host(c.cosim ? flatCS() : flatME(), c.cosim ? "cs" : "me", c.commands);
    EXPECT_EQ(r.result.status, 0) << c.what << ":\n" << r.result.output;
    ASSERT_TRUE(r.fails.empty()) << c.what << ":\n" << r.result.output;
    ASSERT_EQ(r.values.count(c.input) + r.values.count(c.output), 2u) << c.what << ":\n" << r.result.output;
    ASSERT_EQ(r.rows.size() % c.runs, 0u) << c.what;
    const size_t perRun = r.rows.size() / c.runs;
    ASSERT_GT(perRun, 0u) << c.what;
    EXPECT_EQ(stod(r.values.at(c.input)), 0.5) << c.what;
    EXPECT_EQ(stod(r.values.at(c.output)), r.rows[perRun - 1].back()) << c.what;
    for (size_t k = perRun; k < r.rows.size(); ++k) EXPECT_EQ(r.rows[k], r.rows[k - perRun]) << c.what << ", row " << k;
  }
}

// The description: well-formed, the names and value references of the variables.
TEST_F(FMUTest, ModelDescriptionListsTheVariablesInOrder) {
  struct Case {
    string root;
    vector<pair<string, string>> variables;
  };
  for (const Case &c : {Case{flatME(), {{"'Output directory'", "0"}, {"Plot.mode", "1"}, {"Links.'u'", "6"}, {"Links.'y'", "7"}}},
                        Case{flatCS(), {{"'Output directory'", "0"}, {"Links.'u'", "1"}, {"Links.'y'", "2"}}},
                        Case{projectME(), {{"c", "6"}, {"m", "7"}, {"Links.'u'", "8"}, {"Links.'y'", "9"}}}}) {
    const string file = c.root + "/modelDescription.xml";
    EXPECT_EQ(run("xmllint", {"--noout", file}).status, 0) << file;
    const string text = readFile(file);
    for (const auto &[name, vr] : c.variables)
      EXPECT_NE(text.find("name=\"" + name + "\" valueReference=\"" + vr + "\""), string::npos) << name << " in " << file;
    // RKSUITE (the fixtures' integrator) integrates one system of a process at a time; a
    // model-exchange FMU has no such capability to state.
    EXPECT_EQ(text.find("canBeInstantiatedOnlyOncePerProcess=\"true\"") != string::npos, c.root == flatCS()) << file;
  }
}

// The GUID of an FMU's model description, or why there is none.
string guidOf(const string &description) {
  static const regex guidAttribute("guid=\"([^\"]*)\"");
  smatch m;
  const string text = readFile(description);
  return regex_search(text, m, guidAttribute) ? m[1].str() : string("none in " + description);
}

// Every FMU names its own model: a GUID in a GUID's form, the same in both copies of the
// description and again when the model is exported anew, another for another model (also for
// the compiled variant of the flat model, whose library is another file than the flat one); an
// instance accepts only the GUID of its own FMU.
TEST_F(FMUTest, EachModelHasAGUIDOfItsOwn) {
  const regex guidAttribute("guid=\"([^\"]*)\"");
  map<string, string> descriptionOf; // GUID -> the description without it
  for (const string &root : {flatME(), flatCS(), projectME(), compiledME(), compiledCS()}) {
    SCOPED_TRACE(root);
    const string guid = guidOf(root + "/modelDescription.xml");
    EXPECT_TRUE(regex_match(guid, regex("\\{[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\}"))) << guid;
    EXPECT_EQ(guidOf(root + "/resources/modelDescription.xml"), guid);
    const string description = regex_replace(readFile(root + "/modelDescription.xml"), guidAttribute, "guid=\"\"");
    const auto [known, added] = descriptionOf.emplace(guid, description);
    EXPECT_TRUE(added) << "one GUID for two models";
  }

  const string again = *dir / "guid-again";
  const auto made = run("/usr/bin/python3", {MAKE_FMU_SCRIPT, CREATE_FMU_PROGRAM, again, flatModel});
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_EQ(guidOf(again + "/modelDescription.xml"), guidOf(flatME() + "/modelDescription.xml"));

  const string other = guidOf(projectME() + "/modelDescription.xml");
  const HostRun r = host(flatME(), "me", {"instantiate", "-", other});
  EXPECT_TRUE(r.logged("GUID provided by caller and internal GUID does not match. The host gave " + other)) << r.result.output;
  EXPECT_NE(r.result.output.find("instance null"), string::npos) << r.result.output;
}

// The GUID digests everything that makes the model, not only what its description shows: a
// value that no variable of the FMU exposes (the flat model's mass, the project's damping, the
// inertia of a body the project embeds from a file of its own) gives another GUID, and the
// same files, exported again from another folder, give the same one.
TEST_F(FMUTest, AValueNoVariableExposesChangesTheGUID) {
  // The project's body in a file of its own, embedded by the project.
  const string project = readFile(projectModel);
  const size_t bodyFrom = project.find("<RigidBody name=\"Mass\">"), bodyTo = project.find("</RigidBody>") + 12;
  ASSERT_NE(bodyFrom, string::npos);
  smatch ns;
  ASSERT_TRUE(regex_search(project, ns, regex("<DynamicSystemSolver[^>]* xmlns=\"([^\"]*)\"")));
  const string embedding = string(project).replace(bodyFrom, bodyTo - bodyFrom, "<pv:Embed href=\"mass.jvkmx\"/>");
  const string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                      regex_replace(project.substr(bodyFrom, bodyTo - bodyFrom), regex("^<RigidBody name=\"Mass\""),
                                    "<RigidBody name=\"Mass\" xmlns=\"" + ns[1].str() + "\" xmlns:jv=\"" + ns[1].str() + "\"") +
                      "\n";
  struct Case {
    const char *key;
    vector<pair<string, string>> files;  // the model's files (name, text): the first is the one exported
    string file, from, to;       // the change: in `file`, `from` becomes `to`
  };
  const string flatName = bfs::path(flatModel).filename().string(), projectName = bfs::path(projectModel).filename().string();
  for (const Case &c : {Case{"flat", {{flatName, readFile(flatModel)}}, flatName, "<mass>2</mass>", "<mass>5</mass>"},
                        Case{"project", {{projectName, project}}, projectName, "<dampingCoefficient>4</dampingCoefficient>",
                             "<dampingCoefficient>5</dampingCoefficient>"},
                        Case{"embedded", {{projectName, embedding}, {"mass.jvkmx", body}}, "mass.jvkmx",
                             "[[0.01,0,0],[0,0.01,0],[0,0,0.01]]", "[[0.02,0,0],[0,0.02,0],[0,0,0.02]]"}}) {
    SCOPED_TRACE(c.key);
    map<string, string> guid, description;  // of the model as it is and as changed (the description without GUID)
    for (const bool changed : {false, true}) {
      const string folder = *dir / ("guid-" + string(c.key) + (changed ? "-changed" : "-same"));
      bfs::create_directories(folder + "/model");
      for (auto [name, text] : c.files) {
        if (changed && name == c.file) {
          const size_t at = text.find(c.from);
          ASSERT_NE(at, string::npos) << c.from << " in " << name;
          text.replace(at, c.from.size(), c.to);
        }
        writeFile(folder + "/model/" + name, text);
      }
      const auto made = run("/usr/bin/python3", {MAKE_FMU_SCRIPT, CREATE_FMU_PROGRAM, folder + "/fmu", folder + "/model/" + c.files.front().first});
      ASSERT_EQ(made.status, 0) << made.output;
      const string which = changed ? "changed" : "same";
      guid[which] = guidOf(folder + "/fmu/modelDescription.xml");
      description[which] = regex_replace(readFile(folder + "/fmu/modelDescription.xml"), regex("guid=\"[^\"]*\""), "");
    }
    EXPECT_EQ(description["changed"], description["same"]) << "no variable shows the value";
    EXPECT_NE(guid["changed"], guid["same"]);
    if (string(c.key) == "flat") {
      EXPECT_EQ(guid["same"], guidOf(flatME() + "/modelDescription.xml"));
    }
    if (string(c.key) == "project") {
      EXPECT_EQ(guid["same"], guidOf(projectME() + "/modelDescription.xml"));
    }
  }
}

// The three variants give the same outputs; the project's parameter set by the host is in
// effect: c = 800 with m = 2 gives ω² = 400 at the start (ẍ = -ω² (x - l0)).
TEST_F(FMUTest, VariantsAgreeAndProjectParametersApply) {
  const HostRun flat = host(flatME(), "me", {"instantiate", "-", "-", "init", "0", "-", "euler", "1e-3", "0.5", u, y, "sin3", "free"});
  const HostRun project = host(projectME(), "me", {"instantiate", "-", "-", "init", "0", "-", "euler", "1e-3", "0.5", "8", "9", "sin3", "free"});
  const HostRun compiled = host(compiledME(), "me", {"instantiate", "-", "-", "init", "0", "-", "euler", "1e-3", "0.5", u, y, "sin3", "free"});
  ASSERT_TRUE(flat.fails.empty() && project.fails.empty() && compiled.fails.empty())
    << flat.result.output << project.result.output << compiled.result.output;
  ASSERT_EQ(flat.rows.size(), project.rows.size());
  ASSERT_EQ(flat.rows.size(), compiled.rows.size());
  for (size_t k = 0; k < flat.rows.size(); ++k) {
    ASSERT_NEAR(flat.rows[k].back(), project.rows[k].back(), 1e-12) << k;
    ASSERT_NEAR(flat.rows[k].back(), compiled.rows[k].back(), 1e-12) << k;
  }
  // The compiled model's integrator runs the co-simulation steps.
  const HostRun steps = host(compiledCS(), "cs", {"instantiate", "-", "-", "setr", "1", "50", "init", "0", "1", "cosim", "0.01", "100", "2", "free"});
  ASSERT_TRUE(steps.fails.empty()) << steps.result.output;
  const HostRun flatSteps = host(flatCS(), "cs", {"instantiate", "-", "-", "setr", "1", "50", "init", "0", "1", "cosim", "0.01", "100", "2", "free"});
  ASSERT_EQ(steps.rows.size(), flatSteps.rows.size());
  for (size_t k = 0; k < steps.rows.size(); ++k) EXPECT_NEAR(steps.rows[k][1], flatSteps.rows[k][1], 1e-12) << k;

  const HostRun stiff = host(projectME(), "me", {"instantiate", "-", "-", "setr", "6", "800", "init", "0", "-", "euler", "1e-3", "0", "8", "9", "none", "free"});
  ASSERT_TRUE(stiff.fails.empty()) << stiff.result.output;
  ASSERT_FALSE(stiff.rows.empty()) << stiff.result.output;
  const auto &row = stiff.rows.front();  // t x v xd vd u y
  EXPECT_NEAR(-row[4] / (row[1] - 1), 400, 1e-9);
}

// The bouncing ball of the examples (e = 0.5) by the host's Euler with h = 1e-5: the first
// impact at the closed form's time within two steps, the next apex at 0.25.
TEST_F(FMUTest, ModelExchangeEventsOfTheBouncingBall) {
  const string root = fmu("ball-me", {ballModel});
  const HostRun r = host(root, "me", {"instantiate", "-", "-", "init", "0", "-", "euler", "1e-5", "0.8", "-1", "-1", "none", "free"});
  ASSERT_TRUE(r.fails.empty()) << r.fails.front();
  ASSERT_FALSE(r.events.empty());
  EXPECT_NEAR(r.events.front(), 0.4515236, 2e-5);
  double apex = 0;
  for (const auto &row : r.rows)
    if (row[0] > r.events.front() + 1e-3) apex = max(apex, row[1]);
  EXPECT_NEAR(apex, 0.25, 1e-3);
}

// The plot modes write their rows at the times they promise, each once, into the output
// directory; the working directory stays as it was and gets no file (no lock file either).
TEST_F(FMUTest, PlotModesWriteRowsIntoTheOutputDirectory) {
  struct Case {
    const char *mode, *h, *n, *sample;
    vector<double> times;  // of the rows after the initial one, before the final one
  };
  // Mode 1's last completed step ends at 0.3, where the termination's row stands: once.
  const vector<Case> cases{{"1", "0.01", "5", "0.001", {0.05, 0.10, 0.15, 0.20, 0.25}},
                           {"2", "0.01", "5", "0.125", {0.13, 0.25}},
                           {"3", "0.0125", "5", "0.125", {0.125, 0.25}}};
  for (const Case &c : cases) {
    const string cwd = *dir / ("plot-mode-" + string(c.mode));
    bfs::create_directories(cwd);
    const HostRun r = host(flatME(), "me", {"instantiate", "-", "-", "sets", "0", "out", "seti", "1", c.mode, "seti", "2", c.n, "setr", "3",
                                            c.sample, "init", "0", "-", "euler", c.h, "0.3", u, y, "none", "terminate", "free"}, cwd);
    ASSERT_TRUE(r.fails.empty()) << r.result.output;
    vector<string> inCwd;
    for (const auto &e : bfs::directory_iterator(cwd)) inCwd.push_back(e.path().filename().string());
    EXPECT_EQ(inCwd, vector<string>{"out"}) << "mode " << c.mode;
    const auto lines = pythonLines(reference, {"times", cwd + "/out/MassSpringDamper.jvkh5", "objects/Mass/data"});
    ASSERT_EQ(lines.size(), c.times.size() + 2) << "mode " << c.mode;
    EXPECT_EQ(stod(lines.front()[0]), 0);
    for (size_t k = 0; k < c.times.size(); ++k) EXPECT_NEAR(stod(lines[k + 1][0]), c.times[k], 1e-12) << "mode " << c.mode << ", row " << k + 1;
    EXPECT_NEAR(stod(lines.back()[0]), 0.3, 1e-12) << "mode " << c.mode;
    expectOneRowPerTime(cwd + "/out");
  }
}

// The settings with which plotting would never end, or compute nothing, are refused at
// initialisation with the parameter's name.
TEST_F(FMUTest, PlotSettingsThatCannotWorkAreRefused) {
  struct Case {
    const char *command, *vr, *value, *message;
  };
  for (const Case &c : {Case{"seti", "1", "4", "Plot.mode must be 1, 2 or 3, not 4"},
                        Case{"seti", "2", "0", "Plot.'each n-th step' must be at least 1, not 0"},
                        Case{"setr", "3", "0", "Plot.'sample time' must be finite and > 0, not 0"}}) {
    vector<string> commands{"instantiate", "-", "-", c.command, c.vr, c.value};
    if (string(c.vr) == "2") commands.insert(commands.end(), {"seti", "1", "1"});
    commands.insert(commands.end(), {"init", "0", "-", "free"});
    const HostRun r = host(flatME(), "me", commands);
    EXPECT_EQ(r.fails, vector<string>{"fmiInitialize 3"}) << c.message;
    EXPECT_TRUE(r.logged(c.message)) << r.result.output;
  }
}

// The binaries export the FMI functions only and need only the runtime libraries (and the
// sanitizers' in that build); an FMU
// moved to a fresh directory and loaded through a path with "/./" runs, and none of its
// libraries reaches into the build tree.
TEST_F(FMUTest, FMUIsSelfContained) {
  const string moved = *dir / "moved/again";
  bfs::create_directories(moved);
  const string from = flatME();
  run("cp", {"-r", from + "/.", moved});
  for (const string &kind : {string("me"), string("cs")}) {
    const string bin = binary(kind == "me" ? flatME() : flatCS());
    const auto needed = run("readelf", {"-d", bin});
    istringstream in(needed.output);
    for (string line; getline(in, line);)
      if (line.find("(NEEDED)") != string::npos) {
        EXPECT_TRUE(line.find("libstdc++") != string::npos || line.find("libgcc_s") != string::npos ||
                    line.find("libc.so") != string::npos || line.find("libm.so") != string::npos ||
                    line.find("libasan") != string::npos || line.find("libubsan") != string::npos)
          << line;
      }
  }
  vector<string> commands{moved + "/./binaries/linux64/jorvak.so", "me", "instantiate", "-", "-", "init", "0", "-", "euler", "1e-3", "0.01", u, y, "none", "free"};
  const HostRun r(runIn(*dir / "moved", FMI_HOST_PROGRAM, commands));
  EXPECT_TRUE(r.fails.empty()) << r.result.output;
  EXPECT_EQ(r.rows.size(), 11u);
  for (const auto &e : bfs::directory_iterator(moved + "/resources/local/lib")) {
    const auto ldd = run("ldd", {e.path().string()});
    EXPECT_EQ(ldd.output.find(BUILD_TREE), string::npos) << e.path() << ":\n" << ldd.output;
  }
}

// An FMU loads the modules it ships only: a module named by the user's module path file (one
// whose library does not exist, so loading it would fail) is not looked at.
TEST_F(FMUTest, UsersModulePathIsNotRead) {
  const string home = *dir / "home", modules = *dir / "user-modules";
  bfs::create_directories(home + "/.config/jorvak-suite");
  bfs::create_directories(modules);
  writeFile(home + "/.config/jorvak-suite/jorvakxml.modulepath", modules + "\n");
  writeFile(modules + "/planted.jorvakmodule.xml",
            R"(<JorvakModule xmlns="http://www.jorvak.org/JorvakModule"><libraries><CppLibrary location=")" + modules +
              R"(" basename="planted"/></libraries></JorvakModule>)");
  const HostRun r = host(flatME(), "me", {"instantiate", "-", "-", "init", "0", "-", "free"}, "", {{"HOME", home}});
  EXPECT_TRUE(r.fails.empty()) << r.result.output;
  EXPECT_FALSE(r.logged("planted")) << r.result.output;
}

// Failures reach the host as fmiError (or a null instance) with one logger call, the message
// saying what and where; nothing crashes.
TEST_F(FMUTest, ErrorsReachTheLogger) {
  struct Case {
    const char *what;
    bool cosim;
    vector<string> commands;
    vector<string> fails;
    string message;
    string (*root)() = nullptr;  // the flat FMU of the kind when null
  };
  const string refusedAfterInit = ": refused, the initialization of this instance failed (";
  const vector<Case> cases{
    {"wrong GUID", false, {"instantiate", "-", "{wrong}"}, {}, "GUID provided by caller and internal GUID does not match."},
    {"unknown reference", false, {"instantiate", "-", "-", "getr", "99"}, {"fmiGetReal 3"}, "No such value reference 99"},
    {"real read as integer", false, {"instantiate", "-", "-", "geti", "3"}, {"fmiGetInteger 3"},
     "In variable '#r3#': This variable is not of type integer."},
    {"output set", false, {"instantiate", "-", "-", "init", "0", "-", "setr", y, "1"}, {"fmiSetReal 3"},
     "In variable '#r7#': Setting this variable is not allowed or is not of type real."},
    {"time of a communication point", true, {"instantiate", "-", "-", "init", "0", "-", "dostep", "2.273736754432321e-13", "0.01"},
     {"fmiDoStep 3"}, "Internal time 0 and the time got by fmiDoStep 2.2737367544323211e-13 differs."},
    // Times that agree in their first digits print to the digit where they part.
    {"time after a step", true, {"instantiate", "-", "-", "init", "0", "-", "dostep", "0", "0.05", "dostep", "0.0500000000002", "0.05"},
     {"fmiDoStep 3"}, "Internal time 0.050000000000000003 and the time got by fmiDoStep 0.050000000000200003 differs."},
    {"input derivatives", true, {"instantiate", "-", "-", "refused"}, {}, "This call is not allowed accoring the cabability flags of this FMU."},
    {"status queries", true, {"instantiate", "-", "-", "refused"}, {}, "This call is not allowed according the capability flags of this FMU."},
    {"host count", false, {"instantiate", "-", "-", "init", "0", "-", "derivatives", "3"}, {"fmiGetDerivatives 3"},
     "fmiGetDerivatives: the caller passes 3 derivatives, the model has 2."},
    {"no system", false, {"instantiate", "-", "-", "derivatives", "2"}, {"fmiGetDerivatives 3"}, "fmiGetDerivatives: the model is not initialized"},
    {"second writer of a plot file", false, {"instantiate", "-", "-", "init", "0", "-", "instantiate", "-", "-", "init", "0", "-"},
     {"fmiInitialize 3"}, "MassSpringDamper.jvkh5 is being written by another instance of this process"},
    {"percent signs", false, {"instantiate", "a%s%d", "-", "sets", "0", "o%s%d", "debug", "1", "init", "0", "-", "free"}, {},
     "debug {a%s%d} Write Jorvak output files to o%s%d"},
    // A refused initialisation leaves an instance that refuses all but terminate and free; a
    // massless body fails inside the system's initialisation, an output directory below a
    // file before the system is built.
    {"calls after a model error at initialization", false,
     {"instantiate", "-", "-", "setr", "7", "0", "init", "0", "-", "derivatives", "2", "getr", "9", "settime", "1", "debug", "1",
      "terminate", "free"},
     {"fmiInitialize 3", "fmiGetDerivatives 3", "fmiGetReal 3", "fmiSetTime 3", "fmiSetDebugLogging 3"},
     "fmiGetDerivatives" + refusedAfterInit + "/", &FMUTest::projectME},
    {"model exchange after a refused initialization", false,
     {"instantiate", "-", "-", "sets", "0", "/dev/null/out", "init", "0", "-", "init", "0", "-", "derivatives", "2", "terminate", "free"},
     {"fmiInitialize 3", "fmiSetTime 3", "fmiInitialize 3", "fmiGetDerivatives 3"},
     "only fmiTerminate and fmiFreeModelInstance may follow."},
    {"co-simulation after a refused initialization", true,
     {"instantiate", "-", "-", "sets", "0", "/dev/null/out", "init", "0", "1", "dostep", "0", "0.01", "reset", "getr", "2", "terminate", "free"},
     {"fmiInitializeSlave 3", "fmiDoStep 3", "fmiResetSlave 3", "fmiGetReal 3"},
     "fmiDoStep" + refusedAfterInit + "boost::filesystem::create_directory: Not a directory: \"/dev/null/out\")"},
    // Times and steps that are no numbers, or go back, are refused and nothing is done: the
    // next valid call starts where the instance was.
    // A second initialisation after a good one is refused; the instance goes on.
    {"second initialization", false,
     {"instantiate", "-", "-", "init", "0", "-", "init", "0", "-", "derivatives", "2", "terminate", "free"},
     {"fmiInitialize 3"}, "fmiInitialize: refused, this instance is initialized already; only one fmiInitialize may follow"},
    {"second slave initialization", true,
     {"instantiate", "-", "-", "init", "0", "1", "init", "0", "1", "dostep", "0", "0.01", "terminate", "free"},
     {"fmiInitializeSlave 3"}, "fmiInitializeSlave: refused, this instance is initialized already"},
    {"NaN time", false, {"instantiate", "-", "-", "init", "0", "-", "settime", "nan", "euler", "0.01", "0.02", u, y, "none", "free"},
     {"fmiSetTime 3"}, "fmiSetTime: the time must be finite, not nan; the time stays 0."},
    {"infinite time", false, {"instantiate", "-", "-", "settime", "-inf"}, {"fmiSetTime 3"},
     "fmiSetTime: the time must be finite, not -inf"},
    {"negative step", true, {"instantiate", "-", "-", "init", "0", "1", "dostep", "0", "-0.01", "dostep", "0", "0.01", "free"},
     {"fmiDoStep 3"}, "fmiDoStep: the communication step size must be ≥ 0, not -0.01; nothing was integrated."},
    {"NaN step", true, {"instantiate", "-", "-", "init", "0", "1", "dostep", "0", "nan", "dostep", "0", "0.01", "free"},
     {"fmiDoStep 3"}, "fmiDoStep: the communication step size must be ≥ 0, not nan"},
    {"infinite step", true, {"instantiate", "-", "-", "init", "0", "-", "dostep", "0", "inf", "dostep", "0", "0.01", "free"},
     {"fmiDoStep 3"}, "fmiDoStep: the communication step size must be finite, not inf"},
    {"NaN communication point", true, {"instantiate", "-", "-", "init", "0", "1", "dostep", "nan", "0.01", "dostep", "0", "0.01", "free"},
     {"fmiDoStep 3"}, "fmiDoStep: the communication point must be finite, not nan; nothing was integrated."},
    {"NaN start time", true, {"instantiate", "-", "-", "init", "nan", "1", "init", "0", "1", "dostep", "0", "0.01", "free"},
     {"fmiInitializeSlave 3"}, "fmiInitializeSlave: the start time must be finite, not nan."},
    {"stop before start", true, {"instantiate", "-", "-", "init", "1", "0.5", "init", "0", "1", "dostep", "0", "0.01", "free"},
     {"fmiInitializeSlave 3"}, "fmiInitializeSlave: the start time (1) must not be greater than the stop time (0.5)."},
    // The rows end at the stop time: a step past it is refused, the step up to it goes on.
    {"step past the stop time", true,
     {"instantiate", "-", "-", "init", "0", "1", "dostep", "0", "0.5", "dostep", "0.5", "0.75", "dostep", "0.5", "0.5", "terminate", "free"},
     {"fmiDoStep 3"}, "fmiDoStep: the step from 0.5 to 1.25 ends past the stop time 1 given to fmiInitializeSlave; nothing was integrated."},
  };
  for (const Case &c : cases) {
    vector<string> commands = c.commands;
    const HostRun r = host(c.root ? c.root() : c.cosim ? flatCS() : flatME(), c.cosim ? "cs" : "me", commands);
    EXPECT_EQ(r.result.status, 0) << c.what << ":\n" << r.result.output;
    if (!c.fails.empty()) {
      EXPECT_EQ(r.fails, c.fails) << c.what << ":\n" << r.result.output;
    }
    EXPECT_TRUE(r.logged(c.message)) << c.what << ":\n" << r.result.output;
  }
}

// A description that does not fit the model (3 states where it has 2), an extraction removed
// before the initialisation and an FMU without its instance library fail with messages that
// say so.
TEST_F(FMUTest, BrokenFMUsAreReported) {
  const string broken = *dir / "broken";
  run("cp", {"-r", flatME(), broken});
  string description = readFile(broken + "/modelDescription.xml");
  description.replace(description.find("numberOfContinuousStates=\"2\""), 28, "numberOfContinuousStates=\"3\"");
  writeFile(broken + "/modelDescription.xml", description);
  HostRun r = host(broken, "me", {"instantiate", "-", "-", "init", "0", "-", "derivatives", "2", "getr", y, "free"});
  // The instance that refused its initialisation refuses what follows too.
  EXPECT_EQ(r.fails, (vector<string>{"fmiInitialize 3", "fmiGetDerivatives 3", "fmiGetReal 3"})) << r.result.output;
  EXPECT_TRUE(r.logged("The number of continuous states in modelDescription.xml and the current model differ: 3, 2. Maybe the model "
                       "topologie has changed due to a parameter change but this is not allowed."))
    << r.result.output;

  // A count that is no unsigned number is refused by name, not read as 4294967295.
  description.replace(description.find("numberOfEventIndicators=\"0\""), 27, "numberOfEventIndicators=\"-1\"");
  writeFile(broken + "/modelDescription.xml", description);
  r = host(broken, "me", {"instantiate", "-", "-"});
  EXPECT_NE(r.result.output.find("instance null"), string::npos);
  EXPECT_TRUE(r.logged("attribute 'numberOfEventIndicators' must be an unsigned integer, not '-1'.")) << r.result.output;

  // An extraction the host removed between instantiation and initialisation: the error says
  // what the host can do about it.
  const string removed = *dir / "removed";
  run("cp", {"-r", flatME(), removed});
  r = host(removed, "me", {"instantiate", "-", "-", "rmtree", removed, "init", "0", "-", "free"});
  EXPECT_EQ(r.fails, (vector<string>{"fmiInitialize 3"})) << r.result.output;
  EXPECT_TRUE(r.logged("the FMU's extraction folder " + removed + " is gone")) << r.result.output;
  EXPECT_FALSE(r.logged("canonical")) << r.result.output;

  bfs::remove(broken + "/resources/local/lib/libjorvakXXX_fmi.so");
  r = host(broken, "me", {"instantiate", "-", "-"});
  EXPECT_NE(r.result.output.find("instance null"), string::npos);
  EXPECT_TRUE(r.logged("Unable to load the library '" + broken + "/resources/local/lib/libjorvakXXX_fmi.so'")) << r.result.output;
  EXPECT_EQ(r.logs.size(), 1u) << r.result.output;
}

// A host's null where a call reads or writes values: each such call fails with fmiError and
// one logger line naming the call and the argument, and the instance goes on working.
TEST_F(FMUTest, NullArgumentsAreErrorsOfTheCall) {
  using Refusal = pair<string, string>;  // call, argument
  const vector<Refusal> common{{"fmiSetReal", "vr"},    {"fmiSetReal", "value"},    {"fmiSetInteger", "value"},
                               {"fmiSetBoolean", "value"}, {"fmiSetString", "vr"}, {"fmiSetString", "value"},
                               {"fmiGetReal", "vr"},    {"fmiGetReal", "value"},    {"fmiGetInteger", "value"},
                               {"fmiGetBoolean", "value"}, {"fmiGetString", "vr"}, {"fmiGetString", "value"}};
  struct Case {
    const char *kind;
    string root;
    const char *output;
    vector<Refusal> own;
  };
  const Case cases[] = {
    {"me", flatME(), y, {{"fmiInitialize", "eventInfo"}, {"fmiEventUpdate", "eventInfo"},
                      {"fmiCompletedIntegratorStep", "callEventUpdate"}, {"fmiSetContinuousStates", "x"},
                      {"fmiGetContinuousStates", "states"}, {"fmiGetNominalContinuousStates", "x_nominal"},
                      {"fmiGetDerivatives", "derivatives"}, {"fmiGetStateValueReferences", "vrx"}}},
    {"cs", flatCS(), "2", {{"fmiSetRealInputDerivatives", "order"}, {"fmiGetRealOutputDerivatives", "value"},
                      {"fmiGetStatus", "value"}, {"fmiGetRealStatus", "value"}, {"fmiGetIntegerStatus", "value"},
                      {"fmiGetBooleanStatus", "value"}, {"fmiGetStringStatus", "value"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    const HostRun r = host(c.root, c.kind, {"instantiate", "-", "-", "init", "0", "1", "nulls", "getr", c.output, "terminate", "free"});
    ASSERT_EQ(r.result.status, 0) << r.result.output;
    vector<Refusal> expected = common;
    expected.insert(expected.end(), c.own.begin(), c.own.end());
    EXPECT_EQ(r.fails.size(), expected.size()) << r.result.output;
    for (const auto &[call, argument] : expected) {
      EXPECT_TRUE(r.logged(call + ": the array '" + argument + "' is null") || r.logged(call + ": the pointer '" + argument + "' is null"))
        << call << " " << argument << ":\n" << r.result.output;
      EXPECT_NE(find(r.fails.begin(), r.fails.end(), call + " 3"), r.fails.end()) << call << ":\n" << r.result.output;
    }
    EXPECT_TRUE(r.values.count(stoul(c.output))) << r.result.output;
  }
}

// A co-simulation FMU is made for every integrator that runs step by step, one row per family,
// and follows the closed form under u = 50; an integrator that only runs the whole span at
// once is refused by the creator, naming it and those that can, and no FMU is left.
TEST_F(FMUTest, CoSimulationTakesTheIntegratorsThatRunStepByStep) {
  struct Case {
    const char *integrator;
    const char *settings;
    double tolerance;  // 0: refused
  };
  const Case cases[] = {
    {"DOPRI5Integrator", "", 1e-4},
    {"RKSuiteIntegrator", "", 1e-4},
    {"BoostOdeintDOS_RKDOPRI5", "", 1e-4},
    {"ExplicitEulerIntegrator", "<stepSize>1e-4</stepSize>", 1e-2},
    {"LSODEIntegrator", "", 0},
    {"RADAU5Integrator", "", 0},
    {"SEULEXIntegrator", "", 0},
    {"DASPKIntegrator", "", 0},
    {"PHEM56Integrator", "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.integrator);
    const string work = *dir / ("integrator-" + string(c.integrator));
    bfs::create_directories(work);
    writeFile(work + "/m.jorvak.xml", modelWithIntegrator(c.integrator, "2", c.settings));
    if (c.tolerance == 0) {
      const auto made = runIn(work, CREATE_FMU_PROGRAM, {"--cosim", "m.jorvak.xml"});
      EXPECT_EQ(made.status, 1) << made.output;
      EXPECT_NE(made.output.find("The model's " + string(c.integrator) + " integrates only the whole time span at once"),
                string::npos) << made.output;
      EXPECT_NE(made.output.find(needsPiecewise), string::npos) << made.output;
      for (const auto &e : bfs::directory_iterator(work)) EXPECT_NE(e.path().extension(), ".fmu") << e.path();
      continue;
    }
    const string root = work + "/fmu";
    const auto made = run("/usr/bin/python3", {MAKE_FMU_SCRIPT, CREATE_FMU_PROGRAM, root, "--cosim", work + "/m.jorvak.xml"});
    ASSERT_EQ(made.status, 0) << made.output;
    // The creator names the class (the Boost steppers by their template's name).
    const string name = string(c.integrator).substr(0, string(c.integrator).find('_'));
    EXPECT_NE(readFile(root + ".out").find("integrates with the model's " + name), string::npos) << readFile(root + ".out");
    const HostRun r = host(root, "cs", {"instantiate", "-", "-", "setr", "1", "50", "init", "0", "2", "cosim", "0.01", "50", "2",
                                        "terminate", "free"});
    ASSERT_TRUE(r.fails.empty()) << r.result.output;
    ASSERT_EQ(r.rows.size(), 50u);
    const double w = 10, zeta = 0.1, wd = w * sqrt(1 - zeta * zeta);
    for (const auto &row : r.rows) {
      const double t = row[0];
      const double x = 1.25 + (1.1 - 1.25) * exp(-zeta * w * t) * (cos(wd * t) + zeta * w / wd * sin(wd * t));
      ASSERT_NEAR(row[1], x, c.tolerance) << "t " << t;
    }
  }
}

// A co-simulation FMU says which integrator of the model runs its steps; a model-exchange
// FMU has none.
TEST_F(FMUTest, CreatorNamesTheIntegratorOfACoSimulation) {
  struct Case {
    string root;
    const char *integrator;
  };
  for (const Case &c : {Case{flatCS(), "RKSuiteIntegrator"}, Case{compiledCS(), "RKSuiteIntegrator"}, Case{flatME(), nullptr}}) {
    const string printed = readFile(c.root + ".out");
    if (c.integrator)
      EXPECT_NE(printed.find("The co-simulation FMU integrates with the model's " + string(c.integrator) + "."), string::npos)
        << c.root << ":\n" << printed;
    else
      EXPECT_EQ(printed.find("integrates with"), string::npos) << c.root << ":\n" << printed;
  }
}

// Asked for no compression (as the editor asks by default) the creator stores every file as it
// is; by default it deflates them.
TEST_F(FMUTest, CreatorStoresTheFilesUncompressedOnRequest) {
  const string check = "import sys, zipfile\n"
                       "methods = {i.compress_type for i in zipfile.ZipFile(sys.argv[1]).infolist() if not i.is_dir()}\n"
                       "print(sorted(methods))\n";
  for (const bool compress : {false, true}) {
    SCOPED_TRACE(compress);
    const string work = *dir / (compress ? "deflated" : "stored");
    bfs::create_directories(work);
    vector<string> args{flatModel};
    if (!compress) args.insert(args.begin(), "--nocompress");
    const auto made = runIn(work, CREATE_FMU_PROGRAM, args);
    ASSERT_EQ(made.status, 0) << made.output;
    string archive;
    for (const auto &e : bfs::directory_iterator(work))
      if (e.path().extension() == ".fmu") archive = e.path().string();
    ASSERT_FALSE(archive.empty());
    const auto methods = run("/usr/bin/python3", {"-c", check, archive});
    ASSERT_EQ(methods.status, 0) << methods.output;
    EXPECT_EQ(methods.output, compress ? "[8]\n" : "[0]\n");
  }
}

// The archive is written beside the FMU under a temporary of the suite's scheme: what a killed
// creator left there (its temporary, and libzip's file made to replace it) goes with the next
// export, and the new FMU replaces the old one whole.
TEST_F(FMUTest, CreatorSweepsWhatAKilledCreatorLeft) {
  const string work = *dir / "sweep";
  bfs::create_directories(work);
  ASSERT_EQ(runIn(work, CREATE_FMU_PROGRAM, {flatModel}).status, 0);
  string archive;
  for (const auto &e : bfs::directory_iterator(work))
    if (e.path().extension() == ".fmu") archive = e.path().filename().string();
  ASSERT_FALSE(archive.empty());
  const string left = work + "/." + archive + ".part" + to_string(jorvak_test::deadProcessId()) + "-0";
  for (const string &file : {left, left + ".Xy12Ab"}) writeFile(file, "half");
  const auto made = runIn(work, CREATE_FMU_PROGRAM, {flatModel});
  ASSERT_EQ(made.status, 0) << made.output;
  for (const auto &e : bfs::directory_iterator(work))
    EXPECT_EQ(e.path().filename().string().find(".part"), string::npos) << e.path();
  const auto listed = run("/usr/bin/python3", {"-c", "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).testzip()",
                                               work + "/" + archive});
  EXPECT_EQ(listed.status, 0) << listed.output;
}

// A model that cannot be built: the creator says where, ends with status 1 and leaves no FMU.
TEST_F(FMUTest, CreatorRefusesABadModel) {
  const string work = *dir / "bad-model";
  bfs::create_directories(work);
  string model = readFile(flatModel);
  model.replace(model.find("<RigidBody name=\"Mass\">"), 23, "<RigidBodyy name=\"Mass\">");
  model.replace(model.find("</RigidBody>"), 12, "</RigidBodyy>");
  writeFile(work + "/bad.jorvak.xml", model);
  const auto result = runIn(work, CREATE_FMU_PROGRAM, {"bad.jorvak.xml"});
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_NE(result.output.find("RigidBodyy"), string::npos) << result.output;
  EXPECT_NE(result.output.find("bad.jorvak.xml"), string::npos) << result.output;
  for (const auto &e : bfs::directory_iterator(work)) EXPECT_NE(e.path().extension(), ".fmu") << e.path();
}

// The creator takes a flat project for what its XML says, not for how it is spelt: the
// evaluator with another prefix, in a default namespace or with blanks around its text is the
// flat variant (the model goes in as Model.flat.jvkx, not preprocessed), and so is a comment
// before the root; an evaluator of another namespace is none.
TEST_F(FMUTest, CreatorReadsTheEvaluatorAsXML) {
  const string model = readFile(flatModel);
  const string evaluator = "<pv:evaluator>xmlflat</pv:evaluator>";
  const size_t at = model.find("xmlns:pv=\"") + 10;
  const string plexary = model.substr(at, model.find('"', at) - at);
  struct Case {
    const char *name;
    string evaluator;
    bool flat;
  };
  const Case cases[] = {
    {"prefix", "<p:evaluator xmlns:p=\"" + plexary + "\">xmlflat</p:evaluator>", true},
    {"default-namespace", "<evaluator xmlns=\"" + plexary + "\">xmlflat</evaluator>", true},
    {"white-space", "<pv:evaluator>\n    xmlflat\t</pv:evaluator>", true},
    {"comment-first", "<!-- <evaluator> --><pv:evaluator>xmlflat</pv:evaluator>", true},
    {"other-namespace", "<evaluator xmlns=\"urn:not-plexary\">xmlflat</evaluator>", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const string work = *dir / ("evaluator-" + string(c.name));
    bfs::create_directories(work);
    string text = model;
    text.replace(text.find(evaluator), evaluator.size(), c.evaluator);
    writeFile(work + "/m.jorvak.xml", text);
    const auto made = runIn(work, CREATE_FMU_PROGRAM, {"m.jorvak.xml"});
    if (!c.flat) {
      // Preprocessed, the project is refused by its schema for the unknown element.
      EXPECT_EQ(made.status, 1) << made.output;
      EXPECT_NE(made.output.find("m.jorvak.xml"), string::npos) << made.output;
      continue;
    }
    ASSERT_EQ(made.status, 0) << made.output;
    const auto names = run("/usr/bin/python3", {"-c", "import sys, zipfile; print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))",
                                                work + "/MassSpringDamper.fmu"});
    ASSERT_EQ(names.status, 0) << names.output;
    EXPECT_NE(names.output.find("resources/model/Model.flat.jvkx"), string::npos) << names.output;
    EXPECT_EQ(names.output.find("XMLProjectFile.txt"), string::npos) << names.output;
  }
}

// Whether the kernel runs the integrator of `model` (the element after its DynamicSystemSolver)
// piecewise: the property the creator accepts a co-simulation integrator by.
// The solver element of the flat model `model`: the element after its DynamicSystemSolver.
const xercesc::DOMElement *solverElementOf(const xercesc::DOMDocument &doc, const string &model) {
  const xercesc::DOMElement *e = doc.getDocumentElement()->getFirstElementChild();
  while (e && Plexary::wrapElement(e)->getTagName().second != "DynamicSystemSolver") e = e->getNextElementSibling();
  if (!e || !(e = e->getNextElementSibling())) throw runtime_error(model + ": no solver after the DynamicSystemSolver");
  return e;
}

bool kernelRunsPiecewise(const string &model) {
  auto parser = Plexary::DOMParser::create(static_cast<xercesc::DOMElement *>(nullptr));
  const shared_ptr<xercesc::DOMDocument> doc = parser->parse(model, nullptr, false);
  unique_ptr<Jorvak::Integrator> integrator(Jorvak::ObjectFactory::createAndInit<Jorvak::Integrator>(solverElementOf(*doc, model)));
  return integrator->runsPiecewise();
}

// A host that unpacked only binaries/ and resources/ (it read the description from the
// archive) runs either kind of FMU as one that unpacked all; without any description the
// instantiation fails with null and says why, and every call with the null handle fails.
TEST_F(FMUTest, FMUUnpackedWithoutItsDescriptionRuns) {
  struct Case {
    const char *kind;
    string root;
    vector<string> commands;
    const char *initCall;
  };
  const Case cases[] = {
    {"me", flatME(), {"instantiate", "-", "-", "init", "0", "-", "euler", "1e-3", "0.05", u, y, "sin3", "terminate", "free"}, "fmiSetTime"},
    {"cs", flatCS(), {"instantiate", "-", "-", "setr", "1", "50", "init", "0", "1", "cosim", "0.05", "4", "2", "terminate", "free"},
     "fmiInitializeSlave"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    const string partial = *dir / ("partial-" + string(c.kind));
    bfs::create_directories(partial);
    for (const char *part : {"binaries", "resources"}) run("cp", {"-r", c.root + "/" + part, partial});
    const HostRun full = host(c.root, c.kind, c.commands);
    ASSERT_TRUE(full.fails.empty()) << full.result.output;
    ASSERT_FALSE(full.rows.empty()) << full.result.output;
    vector<string> commands{"--description", c.root + "/modelDescription.xml"};
    commands.insert(commands.end(), c.commands.begin(), c.commands.end());
    const HostRun unpacked = host(partial, c.kind, commands);
    EXPECT_TRUE(unpacked.fails.empty()) << unpacked.result.output;
    EXPECT_EQ(unpacked.rows, full.rows);

    bfs::remove(partial + "/resources/modelDescription.xml");
    const HostRun none = host(partial, c.kind, commands);
    EXPECT_NE(none.result.output.find("instance null"), string::npos) << none.result.output;
    ASSERT_EQ(none.logs.size(), 1u) << none.result.output;
    EXPECT_NE(none.logs[0].find("The FMU has no model description: neither " + partial + "/modelDescription.xml nor " + partial +
                                "/resources/modelDescription.xml exists."),
              string::npos)
      << none.result.output;
    EXPECT_NE(find(none.fails.begin(), none.fails.end(), string(c.initCall) + " 3"), none.fails.end()) << none.result.output;
    for (const auto &f : none.fails) EXPECT_EQ(f.substr(f.size() - 2), " 3") << f;
  }
}

// The integrators of the kernel's vocabulary (the elements of its integrator schema).
vector<string> integratorsOfTheSchema() {
  const string schema = readFile(INTEGRATOR_SCHEMA);
  vector<string> integrators;
  const string marker = "\" substitutionGroup=\"Integrator\"/>";
  for (size_t end = schema.find(marker); end != string::npos; end = schema.find(marker, end + 1)) {
    const size_t name = schema.rfind("<xs:element name=\"", end) + 18;
    integrators.push_back(schema.substr(name, schema.find('"', name) - name));
  }
  return integrators;
}

// Every integrator of the kernel's vocabulary in a co-simulation FMU stepped by 0.05 s, one
// case each: one the kernel runs piecewise is accepted and writes the rows of a whole run by
// the runner, the start time's row once; any other is refused by the creator.
class CoSimulationOfEachIntegrator : public FMUTest, public testing::WithParamInterface<string> {};

TEST_P(CoSimulationOfEachIntegrator, WritesTheRowsOfAWholeRun) {
  const string integrator = GetParam();
  // Settings besides the time span: the fixed-step schemes step by 1 ms, Boost's Euler by 0.1 ms.
  const map<string, string> settings{{"ExplicitEulerIntegrator", "<stepSize>1e-3</stepSize>"},
                                     {"ImplicitEulerIntegrator", "<stepSize>1e-3</stepSize>"},
                                     {"TimeSteppingIntegrator", "<stepSize>1e-3</stepSize>"},
                                     {"ThetaTimeSteppingIntegrator", "<stepSize>1e-3</stepSize>"},
                                     {"HETS2Integrator", "<stepSize>1e-3</stepSize>"},
                                     {"QuasiStaticIntegrator", "<stepSize>1e-3</stepSize>"},
                                     {"BoostOdeintDOS_Euler", "<initialStepSize>1e-4</initialStepSize>"}};
  const string work = *dir / ("whole-run-" + integrator);
  bfs::create_directories(work);
  const auto setting = settings.find(integrator);
  writeFile(work + "/m.jorvak.xml", modelWithIntegrator(integrator, "0.5", setting == settings.end() ? "" : setting->second));
  if (!kernelRunsPiecewise(work + "/m.jorvak.xml")) {
    const auto made = runIn(work, CREATE_FMU_PROGRAM, {"--cosim", "m.jorvak.xml"});
    EXPECT_EQ(made.status, 1) << made.output;
    EXPECT_NE(made.output.find("integrates only the whole time span at once"), string::npos) << made.output;
    return;
  }
  // Step-size control writes the row of the first step that ends at or past each plot time.
  const bool stepEndRows = integrator == "TimeSteppingSSCIntegrator";
  expectRowsOfAWholeRun(work, "m.jorvak.xml", "MassSpringDamper.jvkh5", "objects/Mass/data", 10, stepEndRows ? 1e-3 : 1e-5,
                        stepEndRows);
}

INSTANTIATE_TEST_SUITE_P(KernelVocabulary, CoSimulationOfEachIntegrator, testing::ValuesIn(integratorsOfTheSchema()),
                         [](const testing::TestParamInfo<string> &info) { return info.param; });

// The table above reads the vocabulary from the schema: it finds the integrators there, and
// enough of them run piecewise for the table to test co-simulation at all.
TEST_F(FMUTest, IntegratorTableCoversTheVocabulary) {
  const vector<string> integrators = integratorsOfTheSchema();
  ASSERT_GE(integrators.size(), 20u);
  size_t piecewise = 0;
  for (const string &integrator : integrators) {
    const string work = *dir / ("vocabulary-" + integrator);
    bfs::create_directories(work);
    writeFile(work + "/m.jorvak.xml", modelWithIntegrator(integrator, "0.5", ""));
    piecewise += kernelRunsPiecewise(work + "/m.jorvak.xml") ? 1 : 0;
  }
  EXPECT_GE(piecewise, 10u);
}

// The steps whose impact solve did not converge (the bouncing ball's first impact under an
// iteration limit of 0) are counted and told once at termination, in either kind of FMU, as
// at the end of a runner's run; a run whose every step converged says nothing.
TEST_F(FMUTest, TerminationWarnsOfStepsThatDidNotConverge) {
  const string summary = "The results are not valid where the constraints were not met: ";
  const string original = readFile(ballModel);
  for (const bool limited : {true, false}) {
    SCOPED_TRACE(limited);
    const string work = *dir / (limited ? "not-converged" : "converged");
    bfs::create_directories(work);
    string text = original;
    if (limited) {
      const size_t at = text.find("</environments>") + 15;
      text.insert(at, "<maximumNumberOfIterations>0</maximumNumberOfIterations>");
    }
    writeFile(work + "/m.jorvak.xml", text);
    for (const char *kind : {"me", "cs"}) {
      SCOPED_TRACE(kind);
      const string root = work + "/fmu-" + kind;
      vector<string> args{MAKE_FMU_SCRIPT, CREATE_FMU_PROGRAM, root};
      if (string(kind) == "cs") args.push_back("--cosim");
      args.push_back(work + "/m.jorvak.xml");
      const auto made = run("/usr/bin/python3", args);
      ASSERT_EQ(made.status, 0) << made.output;
      const vector<string> commands =
        string(kind) == "cs" ? vector<string>{"instantiate", "-", "-", "init", "0", "0.5", "cosim", "0.05", "10", "-1", "terminate", "free"}
                             : vector<string>{"instantiate", "-", "-", "init", "0", "-", "euler", "1e-4", "0.5", "-1", "-1", "none",
                                              "terminate", "free"};
      const HostRun r = host(root, kind, commands);
      EXPECT_TRUE(r.fails.empty()) << r.result.output;
      size_t told = 0;
      for (const auto &l : r.logs)
        if (l.find(summary) != string::npos) {
          ++told;
          EXPECT_EQ(l.compare(0, 10, "1 warning "), 0) << l;
        }
      EXPECT_EQ(told, limited ? 1u : 0u) << r.result.output;
    }
  }
}

// The rolling wheel reads its tyre's property file: the FMU carries it, at its place beside
// the model, and runs as the runner does; a model whose file is missing is refused by the
// element and the name as written, and one that names a file outside its directory too. A
// project (preprocessed in the FMU) carries its files the same way.
TEST_F(FMUTest, FMUCarriesTheFilesItsModelReads) {
  const string examples = EXAMPLE_MODEL_DIR, work = *dir / "rolling-wheel";
  bfs::create_directories(work);
  for (const char *file : {"rolling_wheel.jorvak.xml", "rolling_wheel.prop"}) run("cp", {examples + "/" + file, work});
  expectRowsOfAWholeRun(work, "rolling_wheel.jorvak.xml", "RollingWheel.jvkh5", "objects/Hub/data", 8, 1e-6);
  EXPECT_EQ(readFile(work + "/fmu/resources/model/rolling_wheel.prop"), readFile(work + "/rolling_wheel.prop"));
  // Reached by a symbolic link, the file goes in under the name the model reads, not its target's.
  {
    const string linked = *dir / "rolling-wheel-linked";
    bfs::create_directories(linked + "/tyres");
    run("cp", {examples + "/rolling_wheel.jorvak.xml", linked});
    run("cp", {examples + "/rolling_wheel.prop", linked + "/tyres/v2.prop"});
    bfs::create_symlink("tyres/v2.prop", linked + "/rolling_wheel.prop");
    expectRowsOfAWholeRun(linked, "rolling_wheel.jorvak.xml", "RollingWheel.jvkh5", "objects/Hub/data", 8, 1e-6);
    EXPECT_EQ(readFile(linked + "/fmu/resources/model/rolling_wheel.prop"), readFile(work + "/rolling_wheel.prop"));
    EXPECT_FALSE(bfs::exists(linked + "/fmu/resources/model/tyres"));
  }

  struct Refusal {
    const char *what, *name, *message;
  };
  const Refusal refusals[] = {
    {"missing", "\"missing.prop\"", "element 'inputDataFileName': the file 'missing.prop' does not exist"},
    {"outside", "\"../outside.prop\"", "element 'inputDataFileName': the file '../outside.prop' ("},
    {"fifo", "\"pipe.prop\"", ") is a FIFO (named pipe), not a regular file"},
  };
  writeFile(*dir / "outside.prop", readFile(work + "/rolling_wheel.prop"));
  for (const Refusal &c : refusals) {
    SCOPED_TRACE(c.what);
    const string bad = *dir / ("rolling-wheel-" + string(c.what));
    bfs::create_directories(bad);
    string text = readFile(work + "/rolling_wheel.jorvak.xml");
    const string written = "\"rolling_wheel.prop\"";
    text.replace(text.find(written), written.size(), c.name);
    writeFile(bad + "/m.jorvak.xml", text);
    ASSERT_EQ(::mkfifo((bad + "/pipe.prop").c_str(), 0600), 0);
    const auto refused = runIn(bad, CREATE_FMU_PROGRAM, {"--cosim", "m.jorvak.xml"});
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find(bad + "/m.jorvak.xml, line "), string::npos) << refused.output;
    EXPECT_NE(refused.output.find(c.message), string::npos) << refused.output;
    for (const auto &e : bfs::directory_iterator(bad)) EXPECT_NE(e.path().extension(), ".fmu") << e.path();
  }

  // A project's files are found in its preprocessed document: the Inventor drawing of the
  // mass, in a folder below the project, travels along; a missing one is refused by element.
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present);
    const string project = *dir / (present ? "project-drawing" : "project-no-drawing");
    bfs::create_directories(project + "/drawing");
    string text = readFile(projectModel);
    const string body = "<stateDependentTranslation><TranslationAlongXAxis/></stateDependentTranslation>";
    text.insert(text.find(body) + body.size(), "<glimraRigidBody><gl:IvBody name=\"Shape\" xmlns:gl=\"" + string(Plexary::glimraURI) +
                                                 "\"><gl:ivFileName>'drawing/shape.iv'</gl:ivFileName></gl:IvBody></glimraRigidBody>");
    writeFile(project + "/msd.jvkx", text);
    const string drawing = "#Inventor V2.1 ascii\n\nSeparator { Cube { } }\n";
    if (present) writeFile(project + "/drawing/shape.iv", drawing);
    const string root = project + "/fmu";
    const auto made = run("/usr/bin/python3", {MAKE_FMU_SCRIPT, CREATE_FMU_PROGRAM, root, project + "/msd.jvkx"});
    if (!present) {
      EXPECT_NE(made.status, 0) << made.output;
      EXPECT_NE(made.output.find(project + "/msd.jvkx, line "), string::npos) << made.output;
      EXPECT_NE(made.output.find("element 'ivFileName': the file 'drawing/shape.iv' does not exist"), string::npos) << made.output;
      continue;
    }
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_EQ(readFile(root + "/resources/model/drawing/shape.iv"), drawing);
    const HostRun r = host(root, "me", {"instantiate", "-", "-", "init", "0", "-", "euler", "1e-3", "0.01", "8", "9", "none", "free"});
    EXPECT_TRUE(r.fails.empty()) << r.result.output;
    EXPECT_EQ(r.rows.size(), 11u) << r.result.output;
  }
}

// A staging copy that finds the disk full says so, with the reason and the folder that needs
// the room, and leaves no FMU.
TEST_F(FMUTest, FullStagingFolderIsSaid) {
  const string examples = EXAMPLE_MODEL_DIR, work = *dir / "rolling-wheel-full";
  bfs::create_directories(work);
  run("cp", {examples + "/rolling_wheel.jorvak.xml", work});
  writeFile(work + "/rolling_wheel.prop", readFile(examples + "/rolling_wheel.prop") + string(512 * 1024, '\n'));
  const auto refused = runWithFileSizeLimit(256 * 1024, CREATE_FMU_PROGRAM, {"--cosim", work + "/rolling_wheel.jorvak.xml"});
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_NE(refused.output.find("Cannot copy " + work + "/rolling_wheel.prop to "), string::npos) << refused.output;
  EXPECT_NE(refused.output.find(": File too large; the FMU is assembled in a staging folder below "), string::npos)
    << refused.output;
  EXPECT_FALSE(bfs::exists(bfs::current_path() / "RollingWheel.fmu"));
}

// An instance given an 'Output directory' of its own (absolute, elsewhere) writes there the
// files of a run in the working directory, with the same rows, and leaves no temporary file
// behind; the working directory gets nothing. Either kind of FMU.
TEST_F(FMUTest, OutputDirectoryOfItsOwn) {
  struct Case {
    const char *kind;
    string root;
    vector<string> run;
  };
  const Case cases[] = {
    {"me", flatME(), {"init", "0", "-", "euler", "1e-3", "0.1", u, y, "none", "terminate", "free"}},
    {"cs", flatCS(), {"init", "0", "1", "cosim", "0.01", "20", "2", "terminate", "free"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    const string base = *dir / ("own-output-" + string(c.kind)), here = base + "/default", cwd = base + "/cwd",
                 elsewhere = base + "/elsewhere";
    vector<string> plain{"instantiate", "-", "-"}, moved{"instantiate", "-", "-", "sets", "0", elsewhere};
    plain.insert(plain.end(), c.run.begin(), c.run.end());
    moved.insert(moved.end(), c.run.begin(), c.run.end());
    const HostRun first = host(c.root, c.kind, plain, here);
    ASSERT_TRUE(first.fails.empty()) << first.result.output;
    const HostRun r = host(c.root, c.kind, moved, cwd);
    EXPECT_TRUE(r.fails.empty()) << r.result.output;
    ASSERT_TRUE(bfs::is_directory(elsewhere)) << r.result.output;
    EXPECT_EQ(entriesOf(elsewhere), entriesOf(here));
    EXPECT_EQ(entriesOf(cwd), vector<string>{});
    EXPECT_EQ(r.rows, first.rows);
    expectDataOfAWholeRun(here + "/MassSpringDamper.jvkh5", elsewhere + "/MassSpringDamper.jvkh5", 1e-14, 0);
    expectOneRowPerTime(elsewhere);
  }
}

// Two instances of one co-simulation FMU in one process, each with its own output directory,
// step in turn: each writes the rows of a single run of its own. Its description says that
// it may be instantiated more than once per process. (The published codes, as RKSUITE of
// the fixture, integrate one system of a process at a time: Boost's DOPRI5 here.)
TEST_F(FMUTest, TwoInstancesOfOneProcessStepSideBySide) {
  const string base = *dir / "side-by-side", root = base + "/fmu";
  bfs::create_directories(base);
  writeFile(base + "/m.jorvak.xml", modelWithIntegrator("BoostOdeintDOS_RKDOPRI5", "1", ""));
  const auto made = run("/usr/bin/python3", {MAKE_FMU_SCRIPT, CREATE_FMU_PROGRAM, root, "--cosim", base + "/m.jorvak.xml"});
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_NE(readFile(root + "/modelDescription.xml").find("canBeInstantiatedOnlyOncePerProcess=\"false\""), string::npos);
  const int steps = 50;
  const double h = 0.01;
  const HostRun single = host(root, "cs", {"instantiate", "-", "-", "init", "0", "1", "cosim", number(h), to_string(steps), "2",
                                           "terminate", "free"}, base + "/single");
  ASSERT_TRUE(single.fails.empty()) << single.result.output;
  vector<string> commands;
  for (const char *name : {"first", "second"})
    commands.insert(commands.end(), {"instantiate", name, "-", "sets", "0", base + "/" + name, "init", "0", "1"});
  for (int k = 0; k < steps; ++k)
    for (const char *instance : {"0", "1"}) commands.insert(commands.end(), {"use", instance, "dostep", number(k * h), number(h)});
  for (const char *instance : {"0", "1"}) commands.insert(commands.end(), {"use", instance, "terminate", "free"});
  const HostRun r = host(root, "cs", commands, base + "/host");
  EXPECT_TRUE(r.fails.empty()) << r.result.output;
  for (const char *name : {"first", "second"}) {
    SCOPED_TRACE(name);
    expectDataOfAWholeRun(base + "/single/MassSpringDamper.jvkh5", base + "/" + name + "/MassSpringDamper.jvkh5", 1e-14, 0);
    expectOneRowPerTime(base + "/" + name);
  }
}

// A host that extracts an FMU afresh for each simulation and removes the extraction after it
// (as a widely used Python host does) runs it a second time in the same process from the new
// extraction, also where the suite's libraries stay loaded from the first: the second run
// gives the rows of the first. The co-simulation FMU is found by the location the host gives
// and, without one, by the binary the host loaded. A project FMU preprocesses its model
// against the schemas of its own extraction, also those the XML helper library resolves itself.
TEST_F(FMUTest, SecondExtractionRunsAfterTheFirstIsRemoved) {
  struct Case {
    const char *what, *kind;
    string root;
    vector<string> run;
  };
  const vector<string> me{"instantiate", "-", "-", "init", "0", "-", "euler", "1e-3", "0.05", u, y, "none", "terminate", "free"};
  const vector<string> projectMe{"instantiate", "-", "-", "init", "0", "-", "euler", "1e-3", "0.05", "8", "9", "none", "terminate", "free"};
  const vector<string> cs{"instantiate", "-", "-", "init", "0", "1", "cosim", "0.01", "10", "2", "terminate", "free"};
  vector<string> unlocated{"location", "none"};
  unlocated.insert(unlocated.end(), cs.begin(), cs.end());
  const Case cases[] = {
    {"model-exchange", "me", flatME(), me},
    {"project-model-exchange", "me", projectME(), projectMe},
    {"co-simulation-located", "cs", flatCS(), cs},
    {"co-simulation-unlocated", "cs", flatCS(), unlocated},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const string base = *dir / ("extractions-" + string(c.what)), first = base + "/first", second = base + "/second";
    for (const string &extraction : {first, second}) {
      bfs::create_directories(extraction);
      run("cp", {"-r", c.root + "/.", extraction});
    }
    vector<string> commands = c.run;
    commands.insert(commands.end(), {"rmtree", first, "load", binary(second)});
    commands.insert(commands.end(), c.run.begin(), c.run.end());
    const HostRun r = host(first, c.kind, commands, base + "/host");
    EXPECT_TRUE(r.fails.empty()) << r.result.output;
    EXPECT_FALSE(bfs::exists(first));
    ASSERT_FALSE(r.rows.empty()) << r.result.output;
    ASSERT_EQ(r.rows.size() % 2, 0u) << r.result.output;
    const size_t half = r.rows.size() / 2;
    EXPECT_EQ(vector<vector<double>>(r.rows.begin() + half, r.rows.end()), vector<vector<double>>(r.rows.begin(), r.rows.begin() + half));
  }
}

// Two different project FMUs in one host process: the first preprocesses with the flat
// evaluator and ships only its plug-in, the second with Python. The suite's libraries stay
// loaded from the first extraction; the second still loads its evaluator from its own.
TEST_F(FMUTest, TwoProjectFMUsOfOneHostProcess) {
  const string base = *dir / "two-projects", first = base + "/fmu";
  bfs::create_directories(base);
  string flat = readFile(string(FMI_FIXTURE_DIR) + "/mass_spring_damper_io.jorvak.xml");
  flat.erase(0, flat.find("?>") + 2);
  writeFile(base + "/embedded.jvkx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pv:Embed xmlns:pv=\"" +
                                         string(Plexary::plexaryURI) + "\">" + flat + "</pv:Embed>\n");
  const auto made = run("/usr/bin/python3", {MAKE_FMU_SCRIPT, CREATE_FMU_PROGRAM, first, base + "/embedded.jvkx"});
  ASSERT_EQ(made.status, 0) << made.output;
  ASSERT_TRUE(bfs::exists(first + "/resources/model/XMLProjectFile.txt")) << "not preprocessed at initialisation";
  for (const auto &e : bfs::directory_iterator(first + "/resources/local/lib"))
    ASSERT_EQ(e.path().filename().string().find("python"), string::npos) << e.path();

  const HostRun r = host(first, "me", {"instantiate", "-", "-", "init", "0", "-", "terminate", "free", "load", binary(projectME()),
                                       "instantiate", "-", "-", "init", "0", "-", "euler", "1e-3", "0.05", "8", "9", "none",
                                       "terminate", "free"}, base + "/host");
  EXPECT_TRUE(r.fails.empty()) << r.result.output;
  EXPECT_FALSE(r.rows.empty()) << r.result.output;
}

// Two threads of a host instantiate and initialise instances at once, each writing into a
// folder of its own, three times over, a flat and a project FMU: every instance builds its
// model and then steps as one instance alone does.
TEST_F(FMUTest, TwoThreadsInstantiateAtOnce) {
  struct Case {
    const char *what;
    string root;
    const char *u, *y;
  };
  const Case cases[] = {{"flat", flatME(), u, y}, {"project", projectME(), "8", "9"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const string base = *dir / ("threads-" + string(c.what));
    const vector<string> euler{"euler", "1e-3", "0.02", c.u, c.y, "none", "terminate", "free"};
    vector<string> commands{"instantiate", "alone", "-", "sets", "0", base + "/alone", "init", "0", "-"};
    commands.insert(commands.end(), euler.begin(), euler.end());
    const int rounds = 3;
    for (int k = 0; k < rounds; ++k) {
      const string a = base + "/a" + to_string(k), b = base + "/b" + to_string(k);
      commands.insert(commands.end(), {"threads", "a", a, "b", b, "0", "-"});
      for (int i : {1, 2}) {
        commands.insert(commands.end(), {"use", to_string(1 + 2 * k + i - 1)});
        commands.insert(commands.end(), euler.begin(), euler.end());
      }
    }
    const HostRun r = host(c.root, "me", commands, base + "/host");
    EXPECT_TRUE(r.fails.empty()) << r.result.output;
    const size_t perRun = r.rows.size() / (1 + 2 * rounds);
    ASSERT_GT(perRun, 0u) << r.result.output;
    ASSERT_EQ(r.rows.size(), perRun * (1 + 2 * rounds)) << r.result.output;
    for (size_t k = 1; k < 1 + 2 * rounds; ++k)
      EXPECT_EQ(vector<vector<double>>(r.rows.begin() + k * perRun, r.rows.begin() + (k + 1) * perRun),
                vector<vector<double>>(r.rows.begin(), r.rows.begin() + perRun))
          << "instance " << k;
  }
}

// A project whose values are Python code, exported for co-simulation and run by a Python
// program that loads the FMU binary into its own interpreter (as Python FMI hosts do, here
// on the system's interpreter): the FMU's evaluator runs in the host's interpreter, twice in
// one process, the second time on a thread of the host, and steps as the C host does. It
// leaves the host's environment as it was, but for the one variable an instance sets.
TEST_F(FMUTest, PythonHostRunsAPythonProject) {
  const string root = pendulumCS(), base = *dir / "python-host";
  const HostRun python = pythonHost(root, base + "/python", 100, 0.01, {"-", "thread:-"});
  EXPECT_EQ(python.result.status, 0) << python.result.output;
  EXPECT_TRUE(python.fails.empty()) << python.result.output;
  ASSERT_EQ(python.done, (vector<double>{1.0, 1.0})) << python.result.output;
  const vector<string> errorOutput =
    getenv("PLEXARY_ERROROUTPUT") ? vector<string>() : vector<string>{"PLEXARY_ERROROUTPUT=GCCNONE"};
  EXPECT_EQ(python.environment, errorOutput) << python.result.output;
  const HostRun c = host(root, "cs", {"instantiate", "-", "-", "init", "0", "1", "cosim", "0.01", "100", "-1", "terminate", "free"},
                         base + "/c");
  ASSERT_TRUE(c.fails.empty()) << c.result.output;
  expectDataOfAWholeRun(base + "/c/PendulumChain.jvkh5", base + "/python/PendulumChain.jvkh5", 0, 0);
}

// A Python error of a project's code inside a Python host's interpreter is the failed
// initialisation of that instance, with Python's message; the host goes on and runs the next
// instance (on a thread of its own).
TEST_F(FMUTest, PythonErrorInAPythonHostFailsTheInitialisationOnly) {
  const string base = *dir / "python-host-error", root = base + "/fmu";
  bfs::create_directories(base);
  string project = readFile(projectModel);
  const string damping = "<dampingCoefficient>4</dampingCoefficient>";
  ASSERT_NE(project.find(damping), string::npos);
  project.replace(project.find(damping), damping.size(), "<dampingCoefficient>4 + 1 / (c - 100)</dampingCoefficient>");
  writeFile(base + "/mass_spring_damper.jvkx", project);
  const auto made = run("/usr/bin/python3", {MAKE_FMU_SCRIPT, CREATE_FMU_PROGRAM, root, "--cosim", base + "/mass_spring_damper.jvkx"});
  ASSERT_EQ(made.status, 0) << made.output;
  const string description = readFile(root + "/modelDescription.xml");
  const size_t c = description.find("name=\"c\"");
  ASSERT_NE(c, string::npos) << description;
  const size_t vr = description.find("valueReference=\"", description.rfind("<ScalarVariable", c)) + 16;
  const string cRef = description.substr(vr, description.find('"', vr) - vr);

  const HostRun r = pythonHost(root, base + "/host", 10, 0.01, {cRef + "=100", "thread:-"});
  EXPECT_EQ(r.result.status, 0) << r.result.output;
  EXPECT_EQ(r.fails, vector<string>{"fmiInitializeSlave 3"}) << r.result.output;
  EXPECT_TRUE(r.logged("ZeroDivisionError")) << r.result.output;
  EXPECT_EQ(r.done, vector<double>{0.1}) << r.result.output;
}

// A host that extracts an FMU afresh for every run, runs it and removes the extraction: the
// libraries of the first extraction serve the later ones (the same build), so that each
// stays mapped once however many extractions the host made; every run gives the first's rows.
TEST_F(FMUTest, FreshExtractionsShareTheFirstOnesLibraries) {
  struct Case {
    const char *what, *kind;
    string root;
    vector<string> run;
    vector<const char *> libraries;
  };
  const vector<string> cs{"instantiate", "-", "-", "init", "0", "1", "cosim", "0.1", "10", "2", "terminate", "free"};
  const vector<string> projectMe{"instantiate", "-", "-", "init", "0", "-", "euler", "1e-3", "0.02", "8", "9", "none", "terminate", "free"};
  const Case cases[] = {
    {"flat", "cs", flatCS(), cs, {"/libjorvakXXX_fmi.so"}},
    {"compiled", "cs", compiledCS(), cs, {"/libjorvakXXX_fmi.so", "/libjorvakfmi_model.so"}},
    {"project", "me", projectME(), projectMe, {"/libjorvakXXX_fmi.so", "/libplexarypyeval.so"}},
  };
  const int extractions = 4;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const string base = *dir / ("fresh-extractions-" + string(c.what));
    bfs::create_directories(base);
    vector<string> commands;
    for (int k = 0; k < extractions; ++k) {
      const string extraction = base + "/x" + to_string(k);
      if (k > 0) commands.insert(commands.end(), {"copytree", c.root, extraction, "load", binary(extraction)});
      commands.insert(commands.end(), c.run.begin(), c.run.end());
      commands.insert(commands.end(), {"unload", "rmtree", k > 0 ? extraction : base + "/x0"});
    }
    for (const char *library : c.libraries) commands.insert(commands.end(), {"maps", library});
    // The first extraction is a copy too, so that removing it leaves the test's FMU.
    run("cp", {"-r", c.root, base + "/x0"});
    const HostRun r = host(base + "/x0", c.kind, commands, base + "/host");
    EXPECT_TRUE(r.fails.empty()) << r.result.output;
    EXPECT_EQ(r.mapped, vector<int>(c.libraries.size(), 1)) << r.result.output;
    ASSERT_FALSE(r.rows.empty()) << r.result.output;
    ASSERT_EQ(r.rows.size() % extractions, 0u) << r.result.output;
    const size_t perRun = r.rows.size() / extractions;
    for (int k = 1; k < extractions; ++k)
      EXPECT_EQ(vector<vector<double>>(r.rows.begin() + k * perRun, r.rows.begin() + (k + 1) * perRun),
                vector<vector<double>>(r.rows.begin(), r.rows.begin() + perRun))
          << "extraction " << k;
  }
}

// The integrator element of a flat model (the one after its DynamicSystemSolver) and what it says.
struct ModelIntegrator {
  string name;
  int line;
  double startTime, endTime, plotStepSize, relativeTolerance, absoluteTolerance;
};

ModelIntegrator integratorOf(const string &model) {
  auto parser = Plexary::DOMParser::create(static_cast<xercesc::DOMElement *>(nullptr));
  const shared_ptr<xercesc::DOMDocument> doc = parser->parse(model, nullptr, false);
  const xercesc::DOMElement *e = solverElementOf(*doc, model);
  ModelIntegrator integrator{Plexary::wrapElement(e)->getTagName().second, Plexary::wrapElement(e)->getLineNumber(), 0, 0, 0, 0, 0};
  const pair<const char *, double *> settings[] = {{"startTime", &integrator.startTime},
                                                    {"endTime", &integrator.endTime},
                                                    {"plotStepSize", &integrator.plotStepSize},
                                                    {"relativeToleranceScalar", &integrator.relativeTolerance},
                                                    {"absoluteToleranceScalar", &integrator.absoluteTolerance}};
  for (const xercesc::DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
    for (const auto &[name, value] : settings)
      if (Plexary::wrapElement(c)->getTagName().second == name) *value = stod(Plexary::X() % c->getTextContent());
  return integrator;
}

// The shipped flat examples, by name.
vector<string> shippedExamples() {
  vector<string> names;
  const string suffix = ".jorvak.xml";
  for (const auto &e : bfs::directory_iterator(EXAMPLE_MODEL_DIR)) {
    const string file = e.path().filename().string();
    if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(file.substr(0, file.size() - suffix.size()));
  }
  sort(names.begin(), names.end());
  return names;
}

// Every shipped flat example as a co-simulation FMU, stepped by the host at the model's plot
// step over its span: each data set of each plot file holds the rows of the whole run by
// jorvakflatxml within the model's tolerances, each time once. An example whose solver does not
// run piecewise is refused by the creator, at its element and line, saying why.
class ShippedExampleInCoSimulation : public FMUTest, public testing::WithParamInterface<string> {};

TEST_P(ShippedExampleInCoSimulation, StepsAsTheWholeRun) {
  const string name = GetParam(), model = string(EXAMPLE_MODEL_DIR) + "/" + name + ".jorvak.xml";
  const ModelIntegrator integrator = integratorOf(model);
  const string work = *dir / ("example-" + name);
  bfs::create_directories(work + "/whole");
  bool piecewise = false;
  try {
    piecewise = kernelRunsPiecewise(model);
  } catch (const exception &) {
    // A solver of a module, which the kernel alone cannot make: no integrator of the kernel.
  }
  if (!piecewise) {
    const auto made = runIn(work, CREATE_FMU_PROGRAM, {"--cosim", model});
    EXPECT_EQ(made.status, 1) << made.output;
    EXPECT_NE(made.output.find(model + ":" + to_string(integrator.line)), string::npos) << made.output;
    EXPECT_NE(made.output.find("'" + integrator.name + "'"), string::npos) << made.output;
    EXPECT_NE(made.output.find(needsPiecewise), string::npos) << made.output;
    EXPECT_EQ(made.output.find("envvar"), string::npos) << made.output;
    EXPECT_EQ(made.output.find("JORVAK_PRINT_NOT_CASTABLE"), string::npos) << made.output;
    for (const auto &e : bfs::directory_iterator(work)) EXPECT_NE(e.path().extension(), ".fmu") << e.path();
    return;
  }
  const string root = work + "/fmu";
  const auto made = run("/usr/bin/python3", {MAKE_FMU_SCRIPT, CREATE_FMU_PROGRAM, root, "--cosim", model});
  ASSERT_EQ(made.status, 0) << made.output;
  const long steps = lround((integrator.endTime - integrator.startTime) / integrator.plotStepSize);
  const HostRun r = host(root, "cs", {"instantiate", "-", "-", "init", number(integrator.startTime), number(integrator.endTime),
                                      "cosim", number(integrator.plotStepSize), to_string(steps), "-1", "terminate", "free"},
                         work + "/host");
  EXPECT_TRUE(r.fails.empty()) << r.result.output.substr(0, 4000);
  const auto ran = runIn(work + "/whole", RUNNER_PROGRAM, {model});
  ASSERT_EQ(ran.status, 0) << ran.output;
  double worst = 0;
  size_t files = 0;
  for (const auto &e : bfs::directory_iterator(work + "/whole"))
    if (e.path().extension() == ".jvkh5") {
      ++files;
      worst = max(worst, expectDataOfAWholeRun(e.path().string(), work + "/host/" + e.path().filename().string(),
                                               integrator.relativeTolerance, integrator.absoluteTolerance));
    }
  EXPECT_GT(files, 0u) << entriesOf(work + "/whole").size();
  expectOneRowPerTime(work + "/host");
  RecordProperty("worst_relative_difference", number(worst));
  cout << name << ": worst relative difference " << worst << " (model tolerance " << integrator.relativeTolerance << ")" << endl;
}

INSTANTIATE_TEST_SUITE_P(Examples, ShippedExampleInCoSimulation, testing::ValuesIn(shippedExamples()),
                         [](const testing::TestParamInfo<string> &info) { return info.param; });

}
