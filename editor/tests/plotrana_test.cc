// The plot program's window on the plot file of a run that is still writing it: the
// elements with their column labels, a chosen column plotted, its rows growing.
#include "editor/plotrana/plot_window.h"
#include "editor/tests/window_helpers.h"
#include "testsupport/temp_directory.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/vector_serie.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStatusBar>
#include <QTreeWidget>
#include <csignal>
#include <sstream>

namespace bfs = boost::filesystem;
using namespace window_test;

namespace {

void spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(Plotrana, ARunningModelsColumnsAreListedPlottedAndFollowed) {
  jorvak_test::TestDirectory dir("plotrana-");
  const bfs::path model = bfs::path(dir.path()) / "falling_body.jorvak.xml";
  bfs::copy_file(bfs::path(JORVAK_EXAMPLE_MODELS) / "falling_body.jorvak.xml", model);
  makeLongRun(model);
  QProcess runner;
  runner.setWorkingDirectory(QString::fromStdString(dir.path()));
  runner.start(JORVAK_FLATXML_PROGRAM, {QString::fromStdString(model.string())});
  ASSERT_TRUE(runner.waitForStarted());
  const QString plotFile = QString::fromStdString((bfs::path(dir.path()) / "FallingBody.jvkh5").string());
  std::unique_ptr<Plotrana::PlotWindow> w;
  QElapsedTimer t;
  t.start();
  // The file is there once the run has initialised; the window opens it as soon as it can.
  while (t.elapsed() < 60000 && (!w || w->getTree()->topLevelItemCount() == 0)) {
    spin(200);
    if (!w && bfs::exists(plotFile.toStdString()))
      w = std::make_unique<Plotrana::PlotWindow>(plotFile);
  }
  ASSERT_TRUE(w);
  QStringList columns;
  QTreeWidgetItem *body = nullptr;
  for (int i = 0; i < w->getTree()->topLevelItemCount(); ++i)
    if (w->getTree()->topLevelItem(i)->text(0) == "/objects/Body0")
      body = w->getTree()->topLevelItem(i);
  ASSERT_TRUE(body);
  for (int c = 0; c < body->childCount(); ++c)
    columns << body->child(c)->text(0);
  EXPECT_TRUE(columns.contains("generalized position (0)")) << columns.join(", ").toStdString();
  EXPECT_TRUE(columns.contains("generalized velocity (0)"));
  EXPECT_FALSE(columns.contains("time"));

  ASSERT_TRUE(w->check("/objects/Body0", "generalized position (0)"));
  w->resize(900, 500);
  w->show();
  spin(1500);
  const std::size_t first = w->plottedRows("/objects/Body0", "generalized position (0)");
  spin(1500);
  const std::size_t later = w->plottedRows("/objects/Body0", "generalized position (0)");
  EXPECT_GT(first, 0u);
  EXPECT_GT(later, first);
  const QImage shot = w->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QString(JORVAKGUI_SCREENSHOTS) + "/plotrana_falling_body.png"));
  // Interrupted, the run closes its files and their shared memory goes with them (a killed
  // run would leave the blocks behind).
  w.reset();
  runner.terminate();
  EXPECT_TRUE(runner.waitForFinished(60000));
  if (runner.state() != QProcess::NotRunning) {
    runner.kill();
    runner.waitForFinished();
    std::ostringstream report;
    for (const char *name : {"FallingBody.jvkh5", "FallingBody.glmrh5"})
      H5::File::removeSharedMemory(bfs::path(dir.path()) / name, report);
  }
}

// The program ended by SIGTERM or SIGINT ends as on a close: normally, its reader gone, and
// with it (the last user) the file's shared-memory block.
TEST(Plotrana, EndingSignalsCloseTheProgramAndItsSharedMemory) {
  jorvak_test::TestDirectory dir("plotrana-");
  const std::string name = dir.path() + "/ended.h5";
  {
    H5::File file(name, H5::File::write);
    auto *data = file.createChildObject<H5::Group>("B")()->createChildObject<H5::VectorSerie<double>>("data")(2);
    data->setColumnLabel({"time", "x"});
    data->append({0.0, 1.0});
  }
  const bfs::path block = bfs::path("/dev/shm") / H5::File::createShmName(name);
  for (const int sig : {SIGTERM, SIGINT}) {
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
#ifdef JORVAKGUI_PROGRAM_PRELOAD
    // Sanitizer builds: Mesa's driver preloaded, as for the editor program, so that the leak
    // report at the program's normal end can name (and suppress) the driver's allocations.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD", JORVAKGUI_PROGRAM_PRELOAD);
    program.setProcessEnvironment(environment);
#endif
    program.start(PLOTRANA_PROGRAM, {QString::fromStdString(name)});
    ASSERT_TRUE(program.waitForStarted());
    QElapsedTimer t;
    t.start();
    while (!bfs::exists(block) && t.elapsed() < 60000 && program.state() == QProcess::Running)
      spin(50);
    ASSERT_TRUE(bfs::exists(block)) << "signal " << sig << ": " << program.readAll().toStdString();
    ::kill(static_cast<pid_t>(program.processId()), sig);
    EXPECT_TRUE(program.waitForFinished(60000)) << "signal " << sig;
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished();
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "signal " << sig;
    EXPECT_EQ(program.exitCode(), 0) << "signal " << sig << ": " << program.readAll().toStdString();
    EXPECT_FALSE(bfs::exists(block)) << "signal " << sig;
    if (bfs::exists(block)) {
      std::ostringstream report;
      H5::File::removeSharedMemory(name, report);
    }
  }
}

// A series that claims far more rows than its file can hold (10^9 rows of an extent whose
// chunks were never written) is refused with the file and its size named; nothing is loaded
// and the window stays.
TEST(Plotrana, ASeriesWhoseRowsCannotBeLoadedIsRefusedAndTheWindowStays) {
  jorvak_test::TestDirectory dir("plotrana-");
  const std::string name = dir.path() + "/claims.h5";
  {
    H5::File file(name, H5::File::write);
    auto *data = file.createChildObject<H5::Group>("B")()->createChildObject<H5::VectorSerie<double>>("data")(2);
    data->setColumnLabel({"time", "x"});
    for (int r = 0; r < 10; ++r)
      data->append({0.1 * r, 1.0 * r});
    file.flush();
    const hsize_t claimed[2] = {1000000000, 2};
    ASSERT_GE(H5Dset_extent(data->getID(), claimed), 0);
  }
  Plotrana::PlotWindow w(QString::fromStdString(name));
  ASSERT_TRUE(w.check("/B", "x"));
  const std::string message = w.statusBar()->currentMessage().toStdString();
  EXPECT_NE(message.find("The series /B of " + name + " ("), std::string::npos) << message;
  EXPECT_NE(message.find(" bytes) claims 1000000000 rows"), std::string::npos) << message;
  EXPECT_EQ(w.plottedRows("/B", "x"), 0u);
  EXPECT_TRUE(w.check("/B", "x", false));
}

}
