// The program glimra as a user starts it: exit status, settings file, signals, bad input.
#include <csignal>
#include <filesystem>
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
      env["HOME"] = home.path();
      return jorvak_test::run(GLIMRA_PROGRAM, args, env);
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

TEST_F(ProgramTest, SigtermClosesTheWindowAndWritesTheSettings) {
  jorvak_test::ChildProcess child(GLIMRA_PROGRAM, {}, {{"HOME", home.path()}});
  QThread::msleep(3000); // let it build and show its window
  child.signal(SIGTERM);
  RunResult r = child.finish();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(ini()));
}

struct BadInput {
  const char *name;
  const char *file;
  const char *content; // null: no file
  const char *message;
};
void PrintTo(const BadInput &c, std::ostream *os) { *os << c.name; }

class BadInputs : public ProgramTest, public testing::WithParamInterface<BadInput> {};

// Each is named on standard error, the status is 1 under --autoExit, the good file still opens.
TEST_P(BadInputs, AreReportedAndTheRestOpens) {
  const BadInput &c = GetParam();
  std::string bad = dir / c.file;
  if (c.content)
    jorvak_test::writeFile(bad, c.content);
  if (std::string(c.name) == "not_hdf5") {
    jorvak_test::writeFile(dir / "nodata.glmrx", "<?xml version=\"1.0\"?>\n<Group name=\"nodata\" xmlns=\"http://www.jorvak.org/Glimra\"/>\n");
    bad = dir / "nodata.glmrx";
  }
  RunResult r = glimra({"--autoExit", bad, circle()});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(bad), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("circle.glmrx"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
  Cases, BadInputs,
  testing::Values(BadInput{"malformed_xml", "broken.glmrx", "<?xml version=\"1.0\"?>\n<Group name=\"x\"\n", "broken.glmrx:3:"},
                  BadInput{"missing_file", "missing.glmrx", nullptr, "No such file or directory"},
                  BadInput{"not_hdf5", "nodata.glmrh5", "this is no HDF5 file\n", "nodata"}),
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
