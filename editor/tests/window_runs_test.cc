// The programs the window starts, seen from a fake installation: the test program is copied
// into T/bin beside scripts named after the runner, the debug runner and the FMU creator,
// which record their working directory and arguments and then run the real runner (the FMU
// creator only writes a stand-in FMU). The copy runs the window; this test checks what the
// scripts recorded.
#include "editor/tests/window_helpers.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <QStatusBar>
#include <QTest>

namespace bfs = boost::filesystem;
using MainWindow = window_test::OpenedWindow;
using namespace window_test;

namespace {

const char *const innerKey = "JORVAKGUI_FAKE_PREFIX";

// The calls of one program: each its working directory, then its arguments.
std::vector<std::vector<std::string>> calls(const bfs::path &prefix, const std::string &program) {
  std::vector<std::vector<std::string>> result;
  for (int n = 0; bfs::exists(prefix / ("calls." + program + "." + std::to_string(n))); ++n) {
    const std::string text = slurp(prefix / ("calls." + program + "." + std::to_string(n)));
    std::vector<std::string> call;
    for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
      call.push_back(text.substr(start, end - start));
    result.push_back(call);
  }
  return result;
}

std::vector<std::string> messageOptions() {
  return {"--stdout", "info~<span class=\"JORVAKGUI_INFO\">~</span>",
          "--stdout", "warn~<span class=\"JORVAKGUI_WARN\">~</span>",
          "--stdout", "error~<span class=\"JORVAKGUI_ERROR\">~</span>",
          "--stdout", "depr~<span class=\"JORVAKGUI_DEPRECATED\">~</span>",
          "--stderr", "status~~\n"};
}

// T/bin holds a copy of this test program; share and lib are the real installation's.
void makeFakeInstallation(const bfs::path &prefix) {
  const bfs::path real = MainWindow::getInstallPath();
  bfs::create_directories(prefix / "bin");
  bfs::create_symlink(real / "share", prefix / "share");
  bfs::create_symlink(real / "lib", prefix / "lib");
  bfs::copy_file("/proc/self/exe", prefix / "bin/jorvakgui_window_tests");
}

// Runs one test of the copy in the fake installation, which finds it there by innerKey.
void runInFakeInstallation(const bfs::path &prefix, const QString &test) {
  QProcess inner;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(innerKey, QString::fromStdString(prefix.string()));
  inner.setProcessEnvironment(env);
  inner.setProcessChannelMode(QProcess::MergedChannels);
  inner.start(QString::fromStdString((prefix / "bin/jorvakgui_window_tests").string()), {"--gtest_filter=" + test});
  ASSERT_TRUE(inner.waitForFinished(120000));
  const QString out = QString::fromUtf8(inner.readAll());
  ASSERT_EQ(inner.exitCode(), 0) << out.toStdString();
}

class Runs : public InTestDirectory {};

// A window closed while its preview still runs ends that preview; the editor itself has not
// failed (its exit status stays a success), and the run's end reaches no slot of the window
// being taken apart.
TEST_F(Runs, ClosingTheWindowDuringAPreviewIsNoFailure) {
  if (const char *inPrefix = std::getenv(innerKey)) {
    const bfs::path started = bfs::path(inPrefix) / "preview.started";
    bfs::copy_file(bfs::path(JORVAK_EXAMPLE_MODELS) / "falling_body.jorvak.xml", "fb.jvkx");
    {
      MainWindow w({"fb.jvkx"});
      ASSERT_TRUE(MainWindow::exitOK);
      // The preview is running: the fake runner waits.
      ASSERT_TRUE(QTest::qWaitFor([&] { return bfs::exists(started); }, 60000));
    }
    EXPECT_TRUE(MainWindow::exitOK);
    return;
  }
  const bfs::path prefix = bfs::path(dir.path()) / "prefix";
  makeFakeInstallation(prefix);
  const bfs::path real = MainWindow::getInstallPath();
  // The catalog comes from the real runner; the preview's runner only waits.
  write(prefix / "bin/jorvakxml", "#!/bin/sh\nexec '" + (real / "bin/jorvakxml").string() + "' \"$@\"\n");
  write(prefix / "bin/jorvakflatxml",
        "#!/bin/sh\ntouch '" + (prefix / "preview.started").string() + "'\nexec sleep 60\n");
  for (const char *program : {"jorvakxml", "jorvakflatxml"})
    bfs::permissions(prefix / "bin" / program, bfs::owner_all);
  runInFakeInstallation(prefix, "Runs.ClosingTheWindowDuringAPreviewIsNoFailure");
}

TEST_F(Runs, EachProgramGetsItsArgumentsInTheTemporaryDirectory) {
  if (const char *prefix = std::getenv(innerKey)) {
    // The copy in the fake installation: the preview, a full run, a debug run, an FMU.
    bfs::copy_file(bfs::path(JORVAK_EXAMPLE_MODELS) / "falling_body.jorvak.xml", "fb.jvkx");
    MainWindow w({"fb.jvkx"});
    waitIdle(w);
    w.simulate();
    waitIdle(w);
    w.debug();
    waitIdle(w);
    const bfs::path fmu = bfs::path(dir.path()) / "fb.fmu";
    w.createFMU(QString::fromStdString(fmu.string()), true, true);
    waitIdle(w);
    EXPECT_EQ(slurp(fmu), "stand-in FMU\n");
    // The creator's copy of the model, beside the project while it ran, is gone.
    for (const bfs::directory_entry &e : bfs::directory_iterator(bfs::current_path()))
      EXPECT_EQ(e.path().filename().string().find(".fb.jvkx.fmu-"), std::string::npos) << e.path();
    write(bfs::path(prefix) / "tempdir", w.getUniqueTempDir().string());
    write(bfs::path(prefix) / "projectdir", bfs::current_path().string());
    return;
  }
  const bfs::path prefix = bfs::path(dir.path()) / "prefix";
  const bfs::path real = MainWindow::getInstallPath();
  makeFakeInstallation(prefix);
  for (const char *program : {"jorvakflatxml", "jorvakxml", "jorvakCreateFMU"}) {
    const std::string record = (prefix / ("calls." + std::string(program))).string();
    std::string script = "#!/bin/sh\nn=0\nwhile [ -e '" + record + ".'$n ]; do n=$((n+1)); done\n"
                         "{ printf '%s\\0' \"$(pwd)\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > '" + record +
                         ".'$n\n";
    // The runner's directory is copied when it ends, with what the run left there.
    script += std::string(program) == "jorvakCreateFMU"
                ? "printf 'stand-in FMU\\n' > jorvak.fmu\n"
                : "'" + (real / "bin" / program).string() + "' \"$@\"\nrc=$?\ncp -r \"$(pwd)\" '" + record +
                    ".dir'$n\nexit $rc\n";
    write(prefix / "bin" / program, script);
    bfs::permissions(prefix / "bin" / program, bfs::owner_all);
  }
  runInFakeInstallation(prefix, "Runs.EachProgramGetsItsArgumentsInTheTemporaryDirectory");
  const std::string temp = slurp(prefix / "tempdir");
  const std::string flat = temp + "/Project.flat.jvkx", copy = temp + "/Project.jvkx";

  auto expected = [&](std::vector<std::string> head, const std::string &file) {
    std::vector<std::string> call{temp};
    call.insert(call.end(), head.begin(), head.end());
    for (const std::string &o : messageOptions())
      call.push_back(o);
    call.push_back(file);
    return call;
  };
  const auto runner = calls(prefix, "jorvakflatxml");
  ASSERT_EQ(runner.size(), 2u);
  EXPECT_EQ(runner[0], expected({"--stopafterfirststep"}, flat)); // the preview
  EXPECT_EQ(runner[1], expected({"--savestatetable"}, flat));     // the full run
  // The runner's directory as the preview left it: the flat project and the scene of JVK_tmp.
  const bfs::path previewDir = prefix / "calls.jorvakflatxml.dir0";
  EXPECT_NE(slurp(previewDir / "Project.flat.jvkx").find("name=\"JVK_tmp\""), std::string::npos);
  EXPECT_TRUE(bfs::exists(previewDir / "JVK_tmp.glmrx"));
  EXPECT_TRUE(bfs::exists(prefix / "calls.jorvakflatxml.dir1/FallingBody.jvkh5"));
  std::vector<std::vector<std::string>> debugRuns;
  for (const auto &c : calls(prefix, "jorvakxml"))
    if (c.size() > 1 && c[1] != "--dumpXMLCatalog")
      debugRuns.push_back(c);
  ASSERT_EQ(debugRuns.size(), 1u);
  EXPECT_EQ(debugRuns[0], expected({"--stopafterfirststep"}, copy));
  const auto fmu = calls(prefix, "jorvakCreateFMU");
  ASSERT_EQ(fmu.size(), 1u);
  // The creator reads a copy beside the project, so that the files the model reads are found
  // where they lie: ".<project>.fmu-<pid>.jvkx".
  ASSERT_EQ(fmu[0].size(), 4u);
  EXPECT_EQ(std::vector<std::string>(fmu[0].begin(), fmu[0].begin() + 3), (std::vector<std::string>{temp, "--cosim", "--nocompress"}));
  const std::string input = fmu[0][3], start = slurp(prefix / "projectdir") + "/.fb.jvkx.fmu-", end = ".jvkx";
  EXPECT_TRUE(input.size() > start.size() + end.size() && input.compare(0, start.size(), start) == 0 &&
              input.compare(input.size() - end.size(), end.size(), end) == 0)
    << input;
}

}
