// Data files damaged on disk while the window shows them: cut short before a reload, or with a
// chunk of rows that no longer decompresses. Each is reported with the file, nothing crashes
// and the other files stay.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTreeWidget>
#include "viewer/objects/group.h"
#include "viewer/tests/window_fixture.h"

namespace {

namespace fs = std::filesystem;
using GlimraGUI::MainWindow;

class DamagedData : public glimra_test::WindowTest {
  protected:
    // A copy of the circle pair named stem; returns its XML file.
    std::string copyOfCircle(const std::string &stem) {
      const std::string circle = circleFile(), copy = dir / (stem + ".glmrx");
      fs::copy_file(circle, copy);
      fs::copy_file(dir / "circle.glmrh5", dir / (stem + ".glmrh5"));
      return copy;
    }
    // What the status bar showed meanwhile (later messages replace earlier ones there).
    QStringList shown(const QSignalSpy &messages) {
      QStringList all;
      for (const auto &m : messages)
        all << m[0].toString();
      return all;
    }
};

// Reloaded (as for a new writer) after its data file was cut to half: the reload names the
// data file, the other file stays, and the frames after it draw.
TEST_F(DamagedData, ReloadOfACutFileIsReportedAndTheOtherFileStays) {
  const std::string cut = copyOfCircle("cut"), cutData = dir / "cut.glmrh5", circle = dir / "circle.glmrx";
  MainWindow &w = make({cut, circle});
  showWindow();
  ASSERT_EQ(w.objectTree->topLevelItemCount(), 2);
  const int errors = w.openErrors;
  fs::resize_file(cutData, fs::file_size(cutData) / 2);
  auto *group = dynamic_cast<GlimraGUI::Group *>(w.objectTree->topLevelItem(0));
  ASSERT_NE(group, nullptr);
  QSignalSpy messages(w.statusBar(), &QStatusBar::messageChanged);
  emit group->reloadFileSignal();
  EXPECT_TRUE(glimra_test::waitUntil([&] { return w.openErrors > errors; }, 10000));
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown(messages).filter(QString::fromStdString(cutData)).isEmpty()) << shown(messages).join("\n").toStdString();
  EXPECT_GT(w.openErrors, errors);
  auto texts = topLevelTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), circle), texts.end());
  for (unsigned frame : {0u, 50u, 100u}) {
    setFrame(frame);
    grabView();
  }
}

// The cube's last chunk (row 100) overwritten: frame 100 cannot be read. The frame update
// reports it once, names the body and the file, and the other frames still show.
TEST_F(DamagedData, UnreadableRowIsReportedOnceAndOtherFramesShow) {
  const std::string broken = copyOfCircle("broken");
  const std::string script = "import h5py\n"
                             "f = h5py.File('" + std::string(dir / "broken.glmrh5") + "', 'r')\n"
                             "c = f['cube/data'].id.get_chunk_info(1)\n"
                             "print(c.byte_offset, c.size)\n";
  auto r = jorvak_test::run(GLIMRA_PYTHON, {"-c", script});
  ASSERT_EQ(r.status, 0) << r.output;
  std::size_t offset = 0, size = 0;
  std::istringstream(r.output) >> offset >> size;
  ASSERT_GT(size, 0u) << r.output;
  {
    std::fstream data(dir / "broken.glmrh5", std::ios::in | std::ios::out | std::ios::binary);
    data.seekp(std::streamoff(offset));
    data.write(std::string(size, '\xff').data(), std::streamsize(size));
  }
  MainWindow &w = make({broken});
  showWindow();
  ASSERT_EQ(w.objectTree->topLevelItemCount(), 1);
  QSignalSpy messages(w.statusBar(), &QStatusBar::messageChanged);
  setFrame(50);
  EXPECT_EQ(timeText(), "Time: 3.14159");
  for (unsigned frame : {100u, 99u, 100u}) {
    setFrame(frame);
    grabView();
  }
  const QStringList reports = shown(messages).filter("Cannot read the data of");
  ASSERT_EQ(reports.size(), 1) << shown(messages).join("\n").toStdString();
  EXPECT_TRUE(reports[0].contains("cube")) << reports[0].toStdString();
  EXPECT_TRUE(reports[0].contains(QString::fromStdString(broken))) << reports[0].toStdString();
  setFrame(50);
  EXPECT_EQ(timeText(), "Time: 3.14159");
}

}
