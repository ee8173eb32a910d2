// Reloading files that a new writer writes anew (the writer is the program glimra_test_peer).
#include <QSignalSpy>
#include <QTreeWidget>
#include "testsupport/child_process.h"
#include "viewer/objects/group.h"
#include "viewer/tests/object_fixture.h"

namespace {

using glimra_test::ObjectTest;

// The peer's first line that is no library message; "" after the time-out.
std::string answer(jorvak_test::ChildProcess &peer) {
  std::string line;
  glimra_test::waitUntil([&] {
    line = peer.nextLine(10);
    return !line.empty() && line.rfind("Info: ", 0) != 0 && line.rfind("Warn: ", 0) != 0;
  });
  return line;
}

// Two top-level groups of one file: the new writer waits for both readers, so the first
// group's reload must not block the event loop before the second one lets go.
TEST_F(ObjectTest, NewWriterReloadsTwoGroupsOfOneFileInTheirPlaces) {
  qRegisterMetaType<GlimraGUI::Group *>();
  const std::string file = dir / "shared.glmrx";
  auto first = std::make_unique<jorvak_test::ChildProcess>(GLIMRA_TEST_PEER, std::vector<std::string>{file});
  ASSERT_EQ(answer(*first), "ready");
  writePair("other", [this](const std::shared_ptr<Glimra::Group> &g) {
    add<Glimra::Group>("inner", g);
    return std::function<void()>();
  });
  ASSERT_TRUE(window->openFile(file));
  ASSERT_TRUE(window->openFile(dir / "other.glmrx"));
  ASSERT_TRUE(window->openFile(file));
  QSignalSpy reloaded(window.get(), &GlimraGUI::MainWindow::fileReloaded);
  first->send("quit");
  first.reset();
  jorvak_test::ChildProcess second(GLIMRA_TEST_PEER, {file});
  ASSERT_TRUE(glimra_test::waitUntil([&] { return reloaded.size() == 2; }, 30000)) << reloaded.size();
  EXPECT_EQ(answer(second), "ready");
  ASSERT_EQ(window->objectTree->topLevelItemCount(), 3);
  EXPECT_EQ(window->objectTree->topLevelItem(0)->text(0).toStdString(), file);
  EXPECT_EQ(window->objectTree->topLevelItem(1)->text(0).toStdString(), dir / "other.glmrx");
  EXPECT_EQ(window->objectTree->topLevelItem(2)->text(0).toStdString(), file);
  for (int i = 0; i < 2; ++i)
    EXPECT_NE(reloaded[i][0].value<GlimraGUI::Group *>(), nullptr);
  second.send("quit");
}

}
