// The program glimra as a user starts it: exit status, settings file, signals, bad input.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <QSettings>
#include <QThread>
#include <gtest/gtest.h>
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"

namespace {

using jorvak_test::RunResult;

class ProgramTest : public testing::Test {
  protected:
    RunResult glimra(const std::vector<std::string> &args, jorvak_test::Environment env = {}) {
      return jorvak_test::run(GLIMRA_PROGRAM, args, environment(env));
    }
    //! The program's environment: its own HOME (and, in sanitizer builds, Mesa's driver
    //! preloaded, so that the leak report can pass over the driver's allocations).
    jorvak_test::Environment environment(jorvak_test::Environment env = {}) {
      env["HOME"] = home.path();
#ifdef GLIMRA_MESA_DRIVER
      env["LD_PRELOAD"] = GLIMRA_ASAN_RUNTIME " " GLIMRA_MESA_DRIVER;
#endif
      return env;
    }
    std::string ini() const { return home / ".config/jorvak-suite/glimra.ini"; }
    std::string circle() {
      auto result = jorvak_test::run(GLIMRA_VISUALISATION_EXAMPLE, {dir.path()});
      EXPECT_EQ(result.status, 0) << result.output;
      return dir / "circle.glmrx";
    }
    jorvak_test::TestDirectory home{"glimra-home-", jorvak_test::TestDirectory::Home::keep};
    jorvak_test::TestDirectory dir{"glimra-files-", jorvak_test::TestDirectory::Home::keep};
};

TEST_F(ProgramTest, AutoExitWritesEverySetting) {
  RunResult r = glimra({"--autoExit"});
  EXPECT_EQ(r.status, 0) << r.output;
  ASSERT_TRUE(std::filesystem::exists(ini())) << r.output;
  QSettings settings(QString::fromStdString(ini()), QSettings::IniFormat);
  EXPECT_EQ(settings.allKeys().size(), 139);
  EXPECT_NE(jorvak_test::readFile(ini()).find("hdf5RefreshDelta=500"), std::string::npos);
}

// A display without OpenGL (the X server's GL left unused) gets no window that would wait at a
// box: the program says why and fails.
TEST_F(ProgramTest, WithoutOpenGLItSaysSoAndFails) {
  RunResult r = glimra({"--autoExit"}, {{"QT_XCB_GL_INTEGRATION", "none"}});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("glimra: the display offers no OpenGL: the 3D view cannot be shown."), std::string::npos)
    << r.output;
}

// Whether the process has a handler for sig (its SigCgt mask), polled up to timeoutMs.
bool catchesSignal(pid_t pid, int sig, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1) & 1))
        return true;
    QThread::msleep(50);
  }
  return false;
}

TEST_F(ProgramTest, SigtermClosesTheWindowAndWritesTheSettings) {
  jorvak_test::ChildProcess child(GLIMRA_PROGRAM, {}, environment());
  // A signal before the program catches it would end it by default: wait for its handler
  // (the caught signals in /proc), then a moment for the window to show.
  ASSERT_TRUE(catchesSignal(child.pid(), SIGTERM, 60000));
  QThread::msleep(500);
  child.signal(SIGTERM);
  RunResult r = child.finish();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(ini()));
}

// A copy of the circle pair named stem, its data file cut to half its size.
std::string cutCopy(const std::string &dir, const std::string &circle, const std::string &stem) {
  namespace fs = std::filesystem;
  const std::string copy = dir + "/" + stem + ".glmrx", data = dir + "/" + stem + ".glmrh5";
  fs::copy_file(circle, copy);
  fs::copy_file(dir + "/circle.glmrh5", data);
  fs::resize_file(data, fs::file_size(data) / 2);
  return copy;
}

// A copy of the circle pair named stem whose cube has, in place of its data set, what
// `replacement` (Python, h5py group `g`) makes.
std::string replacedDataCopy(const std::string &dir, const std::string &circle, const std::string &stem,
                             const std::string &replacement) {
  namespace fs = std::filesystem;
  fs::copy_file(circle, dir + "/" + stem + ".glmrx");
  fs::copy_file(dir + "/circle.glmrh5", dir + "/" + stem + ".glmrh5");
  const std::string script = "import h5py\n"
                             "g = h5py.File('" + dir + "/" + stem + ".glmrh5', 'r+')['cube']\n"
                             "del g['data']\n" + replacement + "\n";
  const auto r = jorvak_test::run(GLIMRA_PYTHON, {"-c", script});
  EXPECT_EQ(r.status, 0) << r.output;
  return dir + "/" + stem + ".glmrx";
}

// The falling body of the example models run in dir with its backdrop grid given 10^9 lines
// (a typo for 10): the run warns at the count's line, names the limit and ends well. Returns
// the run's visualisation file.
std::string billionLineGridRun(const std::string &dir) {
  std::string model = jorvak_test::readFile(JORVAK_EXAMPLE_MODELS "/falling_body.jorvak.xml");
  const std::string lines = "<gl:nx>3</gl:nx>";
  const auto at = model.find(lines);
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos)
    return dir + "/FallingBody.glmrx";
  model.replace(at, lines.size(), "<gl:nx>1000000000</gl:nx>");
  const auto line = std::count(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
  const std::string file = dir + "/falling_body.jorvak.xml";
  jorvak_test::writeFile(file, model);
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const RunResult run = jorvak_test::run(JORVAK_XML_PROGRAM, {file});
  std::filesystem::current_path(cwd);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(":" + std::to_string(line) +
                            ": nx 1000000000 lies above 100000, the most lines of a grid the viewer draws"),
            std::string::npos)
    << run.output;
  return dir + "/FallingBody.glmrx";
}

// A copy of the circle pair named stem whose XML file has `to` in place of `from`.
std::string editedCopy(const std::string &dir, const std::string &circle, const std::string &stem,
                       const std::string &from, const std::string &to) {
  std::string text = jorvak_test::readFile(circle);
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  jorvak_test::writeFile(dir + "/" + stem + ".glmrx", text);
  std::filesystem::copy_file(dir + "/circle.glmrh5", dir + "/" + stem + ".glmrh5");
  return dir + "/" + stem + ".glmrx";
}

struct BadInput {
  const char *name;
  // Writes the bad input beside the circle pair; returns the argument that names it.
  std::function<std::string(const std::string &dir, const std::string &circle)> write;
  const char *message;
  std::vector<std::string> options = {};  // before the files
};
void PrintTo(const BadInput &c, std::ostream *os) { *os << c.name; }

class BadInputs : public ProgramTest, public testing::WithParamInterface<BadInput> {};

// Each is named on standard error, the status is 1 under --autoExit, the good file still opens.
TEST_P(BadInputs, AreReportedAndTheRestOpens) {
  const BadInput &c = GetParam();
  const std::string good = circle();
  const std::string bad = c.write(dir.path(), good);
  std::vector<std::string> args{"--autoExit"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.insert(args.end(), {bad, good});
  RunResult r = glimra(args);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(bad), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("circle.glmrx"), std::string::npos) << r.output;
}

// The case `name`: the circle pair with the cube's data set replaced (see replacedDataCopy).
BadInput replacedData(const char *name, const std::string &replacement) {
  return BadInput{name,
                  [name, replacement](const std::string &d, const std::string &circle) {
                    return replacedDataCopy(d, circle, name, replacement);
                  },
                  "1 object(s) of "};
}

const char *const emptyGroup = "<?xml version=\"1.0\"?>\n<Group name=\"nodata\" xmlns=\"http://www.jorvak.org/Glimra\"/>\n";

INSTANTIATE_TEST_SUITE_P(
  Cases, BadInputs,
  testing::Values(BadInput{"malformed_xml",
                           [](const std::string &d, const std::string &) {
                             jorvak_test::writeFile(d + "/broken.glmrx", "<?xml version=\"1.0\"?>\n<Group name=\"x\"\n");
                             return d + "/broken.glmrx";
                           },
                           "broken.glmrx:3:"},
                  // Drawn, the grid would take tens of gigabytes: it is left out, named.
                  BadInput{"grid_of_a_billion_lines",
                           [](const std::string &d, const std::string &) { return billionLineGridRun(d); },
                           "Backdrop: the grid of 1000000000 by 10 lines has more than 100000 in a direction; it is "
                           "not drawn"},
                  // Counts beyond what is drawn, warned of where they are read, left out by the viewer.
                  BadInput{"spring_of_two_million_coils",
                           [](const std::string &d, const std::string &circle) {
                             return editedCopy(d, circle, "coils", "<numberOfCoils>8</numberOfCoils>",
                                               "<numberOfCoils>2e6</numberOfCoils>");
                           },
                           "numberOfCoils 2000000 lies above 1000000, the most coils of a spring the viewer draws"},
                  BadInput{"revolution_of_a_huge_span",
                           [](const std::string &d, const std::string &circle) {
                             return editedCopy(d, circle, "span", "<Group boundingBox",
                                               "<Rotation name=\"turned\"><endAngle>1e8</endAngle></Rotation>"
                                               "<Group boundingBox");
                           },
                           "turned: the angle span 1e+08 gives more than 100000 segments; nothing is drawn."},
                  BadInput{"missing_file", [](const std::string &d, const std::string &) { return d + "/missing.glmrx"; },
                           "No such file or directory"},
                  BadInput{"not_hdf5",
                           [](const std::string &d, const std::string &) {
                             jorvak_test::writeFile(d + "/nodata.glmrx", emptyGroup);
                             jorvak_test::writeFile(d + "/nodata.glmrh5", "this is no HDF5 file\n");
                             return d + "/nodata.glmrx";
                           },
                           "nodata.glmrh5"},
                  BadInput{"cut_hdf5", [](const std::string &d, const std::string &circle) { return cutCopy(d, circle, "cut"); },
                           "cut.glmrh5"},
                  // Objects without their data file: the pair is incomplete.
                  BadInput{"missing_hdf5",
                           [](const std::string &d, const std::string &circle) {
                             std::filesystem::copy_file(circle, d + "/orphan.glmrx");
                             return d + "/orphan.glmrx";
                           },
                           "orphan.glmrh5: no such file; the file "},
                  // The cube's last frame (row 100, its second chunk) does not decompress: shown at
                  // the start, an object cannot show its data.
                  BadInput{"unreadable_last_row",
                           [](const std::string &d, const std::string &circle) {
                             namespace fs = std::filesystem;
                             fs::copy_file(circle, d + "/damaged.glmrx");
                             fs::copy_file(d + "/circle.glmrh5", d + "/damaged.glmrh5");
                             const std::string script = "import h5py\n"
                                                        "c = h5py.File('" + d + "/damaged.glmrh5', 'r')['cube/data'].id.get_chunk_info(1)\n"
                                                        "print(c.byte_offset, c.size)\n";
                             const auto r = jorvak_test::run(GLIMRA_PYTHON, {"-c", script});
                             EXPECT_EQ(r.status, 0) << r.output;
                             std::size_t offset = 0, size = 0;
                             std::istringstream(r.output) >> offset >> size;
                             EXPECT_GT(size, 0u) << r.output;
                             std::fstream data(d + "/damaged.glmrh5", std::ios::in | std::ios::out | std::ios::binary);
                             data.seekp(std::streamoff(offset));
                             data.write(std::string(size, '\xff').data(), std::streamsize(size));
                             return d + "/damaged.glmrx";
                           },
                           "the files hold data that could not be shown (named above)", {"--lastframe"}},
                  // Data sets that cannot be shown: the object shows nothing, the status tells.
                  replacedData("two_columns", "g.create_dataset('data', data=[[0.0, 1.0]], maxshape=(None, 2))"),
                  replacedData("one_dimensional", "g.create_dataset('data', data=[0.0, 1.0], maxshape=(None,))"),
                  replacedData("strings", "g.create_dataset('data', data=[['a'] * 8], maxshape=(None, 8))"),
                  replacedData("group_as_data", "g.create_group('data')"),
                  replacedData("data_missing", ""),
                  // A directory of other files only: a data file without its visualisation file.
                  BadInput{"directory_without_visualisation_file",
                           [](const std::string &d, const std::string &) {
                             std::filesystem::create_directory(d + "/results");
                             jorvak_test::writeFile(d + "/results/run.glmrh5", "");
                             jorvak_test::writeFile(d + "/results/notes.txt", "");
                             return d + "/results";
                           },
                           "Nothing to open in the directory "}),
  [](const auto &info) { return std::string(info.param.name); });

// An unknown node type in an Inventor file must not make Coin load a library of that name.
TEST_F(ProgramTest, UnknownNodeTypeLoadsNoLibrary) {
  jorvak_test::writeFile(dir / "foo.camera.iv", "#Inventor V2.1 ascii\n\nFoo { }\n");
  RunResult r = glimra({"--autoExit", "--camera", dir / "foo.camera.iv"}, {{"LD_DEBUG", "libs"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.find("Foo.so"), std::string::npos) << r.output.substr(0, 2000);
  EXPECT_EQ(r.output.find("libfoo"), std::string::npos);
}

}
