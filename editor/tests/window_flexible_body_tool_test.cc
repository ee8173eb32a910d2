// The flexible body tool of the real main window: one tool, modeless, kept; Finish through its
// button writes the file named beside the project, which the window reports quoted.

#include "editor/flexiblebodytool/wizard/flexible_body_tool.h"
#include "editor/flexiblebodytool/wizard/pages.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/tests/opened_window.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/namespaces.h"
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

namespace bfs = boost::filesystem;
using namespace JorvakGUI;
using MainWindow = window_test::OpenedWindow;

TEST(WindowFlexibleBodyTool, TheOneToolWritesBesideTheProject) {
  jorvak_test::TestDirectory dir("jorvakgui-fbt-window-");
  const bfs::path oldCwd = bfs::current_path();
  MainWindow w({});
  ASSERT_TRUE(w.saveProjectAs(QString::fromStdString(dir / "p.jvkx")));
  // Run from elsewhere: the output goes beside the project, not into the working directory.
  bfs::create_directories(dir / "elsewhere");
  bfs::current_path(dir / "elsewhere");

  QDialog *opened = w.flexibleBodyTool();
  auto *tool = qobject_cast<FlexibleBodyTool *>(opened);
  ASSERT_TRUE(tool);
  EXPECT_EQ(w.flexibleBodyTool(), opened);
  EXPECT_TRUE(tool->isVisible());
  EXPECT_FALSE(tool->isModal());
  EXPECT_EQ(tool->parentWidget(), &w);

  const std::string settings = dir / "beam.xml";
  jorvak_test::writeFile(
    settings, std::string("<InputData xmlns=\"") + Plexary::jorvakFlexibleBodyURI + "\" xmlns:pv=\"" +
                Plexary::plexaryURI +
                "\"><numberOfNodes>5</numberOfNodes><momentOfInertia><pv:xmlVector><pv:ele>1e-10</pv:ele>"
                "<pv:ele>1e-10</pv:ele><pv:ele>0</pv:ele></pv:xmlVector></momentOfInertia>"
                "<tension>1</tension><inputDataFileName>\"out/bar\"</inputDataFileName></InputData>");
  bfs::create_directories(dir / "out");
  tool->load(QString::fromStdString(settings));
  while (tool->currentId() != pageIds::last)
    tool->next();
  // A failure's box would stop the click: answered, its text kept.
  QString box;
  QTimer answer;
  answer.setInterval(50);
  QObject::connect(&answer, &QTimer::timeout, [&box] {
    if (auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      box = m->text();
      m->accept();
    }
  });
  answer.start();
  tool->button(QWizard::FinishButton)->click();
  answer.stop();
  EXPECT_TRUE(box.isEmpty()) << box.toStdString();
  EXPECT_FALSE(tool->isVisible());
  EXPECT_TRUE(tool->getLastError().isEmpty()) << tool->getLastError().toStdString();
  const std::string written = dir / "out/bar.h5";
  EXPECT_TRUE(bfs::exists(written));
  EXPECT_FALSE(bfs::exists(dir / "elsewhere/out/bar.h5"));
  EXPECT_EQ(w.getFlexibleBodyToolInputDataFile().toStdString(), "\"" + written + "\"");
  // Shown again: the last page with its values.
  w.flexibleBodyTool();
  EXPECT_EQ(tool->currentId(), pageIds::last);

  // The settings saved whole or not at all: onto a full disk the old file stays, and the box
  // says so.
  const std::string saved = dir / "saved.xml";
  tool->save(QString::fromStdString(saved));
  const std::string before = jorvak_test::readFile(saved);
  ASSERT_NE(before.find("numberOfNodes"), std::string::npos) << before;
  jorvak_test::writeFile(saved, before + "<!-- the file the user had -->\n");
  answer.start();
  {
    const jorvak_test::FileSizeLimit full(100);
    ASSERT_TRUE(full.isActive());
    tool->save(QString::fromStdString(saved));
  }
  answer.stop();
  EXPECT_EQ(box.toStdString(), "Unable to write the settings file " + saved + ": File too large; the file is left as it was");
  EXPECT_EQ(jorvak_test::readFile(saved), before + "<!-- the file the user had -->\n");
  bfs::current_path(oldCwd);
}

}
