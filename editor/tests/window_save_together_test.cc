// File > Save writes the project and its modified referenced files together or none of them: a
// declined overwrite or a failed write of any one leaves every file byte for byte as it was,
// the window keeps its marks and says which files were kept.
#include "editor/core/element.h"
#include "editor/core/file_item_data.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/tests/window_helpers.h"
#include "xmlhelper/dom.h"
#include <map>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <sys/stat.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

namespace bfs = boost::filesystem;
using MainWindow = window_test::OpenedWindow;
using namespace window_test;

namespace {

class SaveTogether : public InTestDirectory {
  public:
    bfs::path projectFile() const { return chain / "pendulum_chain.jvkx"; }
    bfs::path linkFile() const { return chain / "link.jvkmx"; }

  protected:
    void SetUp() override {
      InTestDirectory::SetUp();
      copyDirectory(bfs::path(JORVAK_EXAMPLE_PROJECTS) / "pendulum_chain", chain);
      w = std::make_unique<MainWindow>(QStringList{QString::fromStdString(projectFile().string())});
      waitIdle(*w);
      ASSERT_EQ(w->getFiles().size(), 1u);
    }
    void TearDown() override {
      // Writable again, so that the folder can go.
      for (const bfs::path &f : {projectFile(), linkFile()})
        ::chmod(f.c_str(), 0644);
      w.reset();
      InTestDirectory::TearDown();
    }
    //! The rods' mass set in the Embed row's dialog (an edit of link.jvkmx), and the project's
    //! parameter n (an edit of the project).
    void editBothFiles() {
      JorvakGUI::FileItemData *link = w->getFiles()[0];
      auto *rods = dynamic_cast<JorvakGUI::Element *>(link->getReferences()[0]);
      ASSERT_TRUE(rods);
      w->getElementView()->setCurrentIndex(rods->getModelIndex());
      w->openElementEditor(true);
      auto *d = dynamic_cast<JorvakGUI::PropertyDialog *>(w->getOpenEditor());
      ASSERT_TRUE(d);
      JorvakGUI::ExtWidget *mass = rowWriting(d, JorvakGUI::JORVAK % "mass");
      ASSERT_TRUE(mass);
      mass->findChild<QLineEdit *>()->setText("0.7");
      d->accept();
      QApplication::processEvents();
      ASSERT_TRUE(link->getModified());

      Plexary::X x;
      xercesc::DOMNodeList *parameters = w->getDocument()->getElementsByTagNameNS(x % "*", x % "scalarParameter");
      ASSERT_GT(parameters->getLength(), 0u);
      parameters->item(0)->setTextContent(x % "5");
      w->setProjectModified(true);
    }
    //! File > Save, as the menu runs it.
    void save() {
      QAction *entry = menuEntry(*w, "Save");
      ASSERT_TRUE(entry);
      entry->trigger();
      QApplication::processEvents();
    }

    const bfs::path chain = bfs::path(dir.path()) / "chain";
    std::unique_ptr<MainWindow> w;
};

TEST_F(SaveTogether, ADeclinedOrFailedSaveOfAnyOneFileWritesNoneOfThem) {
  const struct Case {
      const char *what;
      std::function<void(SaveTogether &)> spoil;
      const char *title; // of the box the save shows
      QMessageBox::StandardButton answer;
  } cases[] = {
    {"another program changed the project, its overwrite declined",
     [](SaveTogether &t) { std::ofstream(t.projectFile().string(), std::ios::app) << "<!-- another program -->\n"; },
     "Save", QMessageBox::No},
    {"the project is read-only", [](SaveTogether &t) { ::chmod(t.projectFile().c_str(), 0444); }, "Save failed",
     QMessageBox::Ok},
    {"the referenced file is read-only", [](SaveTogether &t) { ::chmod(t.linkFile().c_str(), 0444); }, "Save failed",
     QMessageBox::Ok},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(w->loadProject(QString::fromStdString(projectFile().string()), true));
    waitIdle(*w);
    editBothFiles();
    c.spoil(*this);
    const std::map<std::string, std::string> before = filesOf(chain, true);
    BoxCatcher box;
    box.answer = c.answer;
    box.arm();
    save();
    box.wait();
    EXPECT_EQ(box.title.toStdString(), c.title);
    EXPECT_TRUE(filesOf(chain, true) == before) << "a file was written, or a temporary left";
    // The marks stay, and the window names both files as kept.
    EXPECT_TRUE(w->isWindowModified());
    EXPECT_TRUE(w->getFiles()[0]->getModified());
    EXPECT_TRUE(w->windowTitle().contains("*") || w->isWindowModified());
    const QString said = w->statusBar()->currentMessage();
    EXPECT_TRUE(said.contains("None of the files was written; kept as they were: ")) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromStdString(projectFile().string()))) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromStdString(linkFile().string()))) << said.toStdString();
    for (const bfs::path &f : {projectFile(), linkFile()})
      ::chmod(f.c_str(), 0644);
    // Back to the files on disk, unasked: the next case starts from them.
    w->setProjectModified(false);
    w->getFiles()[0]->setModified(false);
  }

  // Nothing in the way, both are written at once.
  ASSERT_TRUE(w->loadProject(QString::fromStdString(projectFile().string()), true));
  waitIdle(*w);
  editBothFiles();
  save();
  EXPECT_FALSE(w->isWindowModified());
  EXPECT_FALSE(w->getFiles()[0]->getModified());
  EXPECT_NE(slurp(linkFile()).find("<mass>0.7</mass>"), std::string::npos) << slurp(linkFile());
  EXPECT_NE(slurp(projectFile()).find("<pv:scalarParameter name=\"n\">5</pv:scalarParameter>"), std::string::npos)
    << slurp(projectFile());
  QString out;
  EXPECT_EQ(run(JORVAK_XML_PROGRAM, {"--stopafterfirststep", QString::fromStdString(projectFile().string())}, &out), 0)
    << out.toStdString();
}

// The question before the project goes saves the same way: a failure of one file keeps both.
TEST_F(SaveTogether, SaveInTheCloseQuestionWritesBothOrNeither) {
  editBothFiles();
  ::chmod(linkFile().c_str(), 0444);
  const std::map<std::string, std::string> before = filesOf(chain, true);
  BoxSequence boxes;
  boxes.answers = {QMessageBox::Save, QMessageBox::Ok};
  boxes.arm();
  EXPECT_FALSE(w->close());
  EXPECT_EQ(boxes.titles, (QStringList{"Application", "Save failed"}));
  EXPECT_TRUE(filesOf(chain, true) == before);
  EXPECT_TRUE(w->isWindowModified());
  EXPECT_TRUE(w->getFiles()[0]->getModified());
}

}
