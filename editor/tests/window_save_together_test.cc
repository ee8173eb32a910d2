// File > Save writes the project and its modified referenced files together or none of them: a
// declined overwrite or a failed write of any one leaves every file byte for byte as it was,
// the window keeps its marks and says which files were kept; a file that cannot be replaced
// is found before any is, and an editor killed between the renames leaves what the next start
// settles to one save's files (and says so). Save As never writes over a referenced file.
#include "editor/core/document_form.h"
#include "editor/core/element.h"
#include "editor/core/file_item_data.h"
#include "editor/mainwindow/echo_view.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/mainwindow/safe_write.h"
#include "editor/tests/window_helpers.h"
#include "filereplacement/joint_publication.h"
#include "filereplacement/replacement_temporary.h"
#include "testsupport/child_process.h"
#include "testsupport/mount_without_links.h"
#include "testsupport/system_call_seam.h"
#include "xmlhelper/dom.h"
#include <csignal>
#include <functional>
#include <regex>
#include <cstring>
#include <list>
#include <map>
#include <iostream>
#include <sstream>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

namespace bfs = boost::filesystem;
using MainWindow = window_test::OpenedWindow;
using namespace window_test;

namespace {

// Begins a publication of `files` as a save does: each new text (here the file's own) whole
// and on disk under its temporary beside it, in `texts`. 0 or the errno.
int beginSave(JorvakFileReplacement::JointPublication &publication,
              std::vector<JorvakFileReplacement::ReplacementTemporary> &texts, const std::vector<bfs::path> &files) {
  std::vector<JorvakFileReplacement::Replacement> replacements;
  texts.resize(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string text = slurp(files[i]);
    if (const int err = texts[i].create(files[i].string(), 0644))
      return err;
    if (const int err = texts[i].write(text.data(), text.size()))
      return err;
    if (const int err = texts[i].sync())
      return err;
    replacements.push_back({files[i].string(), texts[i].path()});
  }
  std::string refused;
  return publication.begin(replacements, refused);
}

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
      // Writable (and changeable) again, so that the folder can go.
      for (const bfs::path &f : {projectFile(), linkFile()}) {
        ::chmod(f.c_str(), 0644);
        setImmutable(f, false);
      }
      w.reset();
      InTestDirectory::TearDown();
    }
    //! The rods' mass set in the Embed row's dialog (an edit of link.jvkmx), and the project's
    //! parameter n (an edit of the project).
    void editBothFiles() {
      editLink();
      editProject();
    }
    //! The rods' mass set to 0.7 in the Embed row's dialog.
    void editLink() {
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
    }
    //! The project's parameter n set to 5.
    void editProject() {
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

    //! The texts File > Save would write now: the project's and the referenced file's.
    std::pair<std::string, std::string> textsToSave() const {
      return {JorvakGUI::documentText(w->getDocument()), JorvakGUI::documentText(w->getFiles()[0]->getXMLDocument())};
    }
    //! Sets or clears the file's immutable flag; false where this process or file system cannot.
    static bool setImmutable(const bfs::path &file, bool on) {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      int flags = 0;
      bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
      if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
      }
      if (fd >= 0)
        ::close(fd);
      return done;
    }
    //! The signal that ended a save of both files killed once its publication began, before
    //! its renames.
    int saveKilledBeforeItsRenames() {
      jorvak_test::ChildProcess editor([&] {
        JorvakFileReplacement::JointPublication publication;
        std::vector<JorvakFileReplacement::ReplacementTemporary> texts;
        if (beginSave(publication, texts, {projectFile(), linkFile()}) != 0)
          return 3;
        ::raise(SIGKILL);
        return 4;
      });
      return editor.finish().signal;
    }
    //! An editor's save of the project's and the link's texts killed after `renamed` renames;
    //! its pid.
    pid_t saveKilledAfter(std::size_t renamed, const std::string &projectText, const std::string &linkText) {
      jorvak_test::ChildProcess editor([&] {
        JorvakGUI::FilesWrittenTogether together;
        together.prepare(projectText, projectFile().string());
        together.prepare(linkText, linkFile().string());
        std::string failure;
        together.commit(failure, [renamed](std::size_t done) {
          if (done == renamed)
            ::raise(SIGKILL);
        });
        return 3;
      });
      EXPECT_EQ(editor.finish().signal, SIGKILL);
      return editor.pid();
    }
    //! An editor's save of the project's and the link's texts killed before the first of its
    //! calls that `killHere` picks (the seam's view of them).
    void saveKilledAt(const std::string &projectText, const std::string &linkText,
                      const std::function<bool(const testsupport::SystemCall &)> &killHere) {
      jorvak_test::ChildProcess editor([&] {
        const testsupport::SystemCallSeam seam([&](const testsupport::SystemCall &call) {
          if (!call.returned && killHere(call))
            ::raise(SIGKILL);
        });
        JorvakGUI::FilesWrittenTogether together;
        together.prepare(projectText, projectFile().string());
        together.prepare(linkText, linkFile().string());
        std::string failure;
        return together.commit(failure) ? 0 : 1;
      });
      EXPECT_EQ(editor.finish().signal, SIGKILL);
    }
    //! The names the settlement keeps of its own beside the files (journals, kept versions).
    std::vector<std::string> settlementsOwn() const {
      std::vector<std::string> own;
      for (const auto &e : bfs::directory_iterator(chain))
        for (const char *infix : {".publication", ".kept", ".undone"})
          if (e.path().filename().string().find(infix) != std::string::npos)
            own.push_back(e.path().filename().string());
      return own;
    }
    //! The folder as `original` again, the editor started on it and both files edited: the
    //! texts a save of them writes, the window's marks cleared (the edits are that save's).
    std::pair<std::string, std::string> editedAfresh(const std::map<std::string, std::string> &original) {
      for (const auto &e : bfs::directory_iterator(chain))
        bfs::remove(e.path());
      for (const auto &[name, text] : original)
        write(chain / name, text);
      startAgain();
      editBothFiles();
      const std::pair<std::string, std::string> texts = textsToSave();
      w->setProjectModified(false);
      w->getFiles()[0]->setModified(false);
      return texts;
    }
    //! The editor started again, the box it shows at the opening (if any) answered with the
    //! button `click`: what the box showed.
    BoxCatcher startAgainAnswering(const QString &click) {
      BoxCatcher box;
      box.click = click;
      box.arm();
      startAgain();
      box.wait();
      return box;
    }
    //! The window closed and a new one opened on the project: the editor started again.
    void startAgain() {
      w.reset();
      w = std::make_unique<MainWindow>(QStringList{QString::fromStdString(projectFile().string())});
      waitIdle(*w);
    }

    const bfs::path chain = bfs::path(dir.path()) / "chain";
    std::unique_ptr<MainWindow> w;
};

// An editor killed before the first rename, after the first or after both, leaves the journal
// of its save: the next start finds the files of one save (the new ones only when both were
// renamed), no journal, kept file or temporary beside them, and says what it settled.
TEST_F(SaveTogether, ASaveKilledAtEachRenameIsSettledToOneSaveAtTheNextStart) {
  const std::map<std::string, std::string> original = filesOf(chain, true);
  for (std::size_t renamed = 0; renamed <= 2; ++renamed) {
    SCOPED_TRACE("killed after " + std::to_string(renamed) + " renames");
    for (const auto &[name, text] : original)
      write(chain / name, text);
    startAgain();
    editBothFiles();
    const auto [projectText, linkText] = textsToSave();
    const pid_t editor = saveKilledAfter(renamed, projectText, linkText);
    EXPECT_NE(filesOf(chain, true).size(), original.size()) << "the save left its journal";
    w->setProjectModified(false);
    w->getFiles()[0]->setModified(false);
    startAgain();
    const std::map<std::string, std::string> now = filesOf(chain, true);
    if (renamed == 2) {
      EXPECT_EQ(now.size(), original.size());
      EXPECT_EQ(slurp(projectFile()), projectText);
      EXPECT_EQ(slurp(linkFile()), linkText);
    } else
      EXPECT_TRUE(now == original) << "not the files saved before";
    const QString said = w->getEchoView()->getOutputText();
    const QString expected = "An earlier save of " + QString::fromStdString(projectFile().string()) + ", " +
                             QString::fromStdString(linkFile().string()) + " ended part way (its writer, pid " +
                             QString::number(editor) + ", ended): it was " +
                             (renamed == 2 ? "completed by process " : "undone by process ");
    EXPECT_TRUE(said.contains(expected)) << said.toStdString();
    EXPECT_TRUE(said.contains(renamed == 2 ? "; the files are those of that save." : "; the files are those saved before."))
        << said.toStdString();
    // Settled once: the start after says nothing of it.
    startAgain();
    EXPECT_FALSE(w->getEchoView()->getOutputText().contains("An earlier save")) << w->getEchoView()->getOutputText().toStdString();
  }
}

// A save killed after its first rename is settled by another program before the editor
// starts again (a run of another model in the folder): the next opening says what that one
// did, and who; the opening after says nothing of it.
TEST_F(SaveTogether, ASaveSettledByAnotherProgramIsSaidAtTheNextOpening) {
  editBothFiles();
  const auto [projectText, linkText] = textsToSave();
  w->setProjectModified(false);
  w->getFiles()[0]->setModified(false);
  const pid_t editor = saveKilledAfter(1, projectText, linkText);
  const jorvak_test::RunResult run = jorvak_test::runInChild([&] {
    std::printf("%zu\n", JorvakFileReplacement::settlePublications(projectFile().string()).done.size());
  });
  ASSERT_EQ(run.output, "1\n");
  startAgain();
  const std::string said = w->getEchoView()->getOutputText().toStdString();
  EXPECT_NE(said.find("An earlier save of " + projectFile().string() + ", " + linkFile().string() +
                      " ended part way (its writer, pid " + std::to_string(editor) + ", ended): it was undone by process "),
            std::string::npos)
      << said;
  startAgain();
  EXPECT_EQ(w->getEchoView()->getOutputText().toStdString().find("An earlier save"), std::string::npos);
}

// A save of both files killed after the project's rename, then link.jvkmx saved by another
// program (by rename, as most editors write): the files are of two saves, and the settlement
// leaves them as they are. The opening asks which versions to open, naming each file and where
// each of its versions lies, and does what was chosen; a file written since is never lost.
// With --autoExit nobody is asked: the project is not opened, the files are named, status 1.
TEST_F(SaveTogether, AProjectLeftHalfSavedIsOpenedAsItsUserChooses) {
  const std::map<std::string, std::string> original = filesOf(chain, true);
  const std::string before = slurp(linkFile());
  const std::string users = std::regex_replace(before, std::regex("<mass>[^<]*<"), "<mass>0.9<");
  const QString ofThatSave = "Open the versions of that save", fromBefore = "Open the versions from before it",
                asTheyAre = "Open them as they are, marked half saved", cancel = "Cancel";
  const auto journals = [&] {
    std::vector<bfs::path> found;
    for (const auto &e : bfs::directory_iterator(chain))
      if (e.path().filename().string().find(".publication") != std::string::npos)
        found.push_back(e.path());
    return found;
  };
  const bfs::path movedTo = chain / "link.jvkmx.written-since-1";
  const auto keptAside = [&] { return bfs::exists(movedTo) ? slurp(movedTo) : std::string(); };
  for (const QString &choice : {ofThatSave, fromBefore, asTheyAre, cancel, QString("--autoExit")}) {
    SCOPED_TRACE(choice.toStdString());
    const auto [projectText, linkText] = editedAfresh(original);
    saveKilledAfter(1, projectText, linkText);
    JorvakGUI::writeTextSafely(users, linkFile().string());
    if (choice == "--autoExit") {
      QString out;
      EXPECT_EQ(run(JORVAKGUI_PROGRAM, {"--autoExit", QString::fromStdString(projectFile().string())}, &out), 1);
      EXPECT_TRUE(out.contains("The project is not opened. The files of " +
                               QString::fromStdString(projectFile().string()) + " are not all of one version"))
        << out.toStdString();
      EXPECT_TRUE(out.contains(QString::fromStdString("- " + linkFile().string() +
                                                      " holds another file (written since the save)")))
        << out.toStdString();
      EXPECT_EQ(slurp(linkFile()), users);
      EXPECT_EQ(slurp(projectFile()), projectText);
      EXPECT_EQ(journals().size(), 1u);
      continue;
    }
    const BoxCatcher box = startAgainAnswering(choice);
    EXPECT_EQ(box.title, "Project saved part way");
    EXPECT_TRUE(box.text.contains(QString::fromStdString(
      "- " + projectFile().string() + " holds the save's new version; the save's version: " + projectFile().string() +
      "; its version from before: " + chain.string() + "/.pendulum_chain.jvkx.kept")))
      << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QString::fromStdString("- " + linkFile().string() +
                                                         " holds another file (written since the save); the save's "
                                                         "version: " + chain.string() + "/.link.jvkmx.part")))
      << box.text.toStdString();
    // Before the choice is made, the box says where it moves the file written since.
    EXPECT_TRUE(box.text.contains(QString::fromStdString(
      "; opening the versions of that save or from before it moves this file to " + movedTo.string())))
      << box.text.toStdString();
    EXPECT_EQ(box.buttons.mid(0, 4).join(" | ").toStdString(), QStringList({ofThatSave, fromBefore, asTheyAre, cancel}).join(" | ").toStdString());
    const std::string windowsLink =
      w->getFiles().empty() ? "" : JorvakGUI::documentText(w->getFiles()[0]->getXMLDocument());
    const QString title = w->windowTitle();
    if (choice == ofThatSave || choice == fromBefore) {
      const bool ofSave = choice == ofThatSave;
      EXPECT_EQ(slurp(projectFile()), ofSave ? projectText : original.at("pendulum_chain.jvkx"));
      EXPECT_EQ(slurp(linkFile()), ofSave ? linkText : before);
      EXPECT_EQ(windowsLink, slurp(linkFile()));
      EXPECT_EQ(keptAside(), users) << "the file written since is kept where the box said";
      EXPECT_TRUE(w->getEchoView()->getOutputText().contains(QString::fromStdString(" is kept as " + movedTo.string())))
        << w->getEchoView()->getOutputText().toStdString();
      EXPECT_EQ(settlementsOwn(), std::vector<std::string>{});
      EXPECT_FALSE(title.contains("half saved")) << title.toStdString();
      EXPECT_TRUE(w->getEchoView()->getOutputText().contains(ofSave ? "it was completed as its user chose by process"
                                                                    : "it was undone as its user chose by process"))
        << w->getEchoView()->getOutputText().toStdString();
    } else {
      // Nothing changed on disk: every version stays.
      EXPECT_EQ(slurp(projectFile()), projectText);
      EXPECT_EQ(slurp(linkFile()), users);
      EXPECT_EQ(journals().size(), 1u);
      if (choice == cancel) {
        EXPECT_TRUE(w->getFiles().empty()) << "the project is not opened";
        continue;
      }
      EXPECT_EQ(windowsLink, users);
      EXPECT_TRUE(title.contains("[half saved]")) << title.toStdString();
      EXPECT_TRUE(w->isWindowModified());
      EXPECT_TRUE(w->getFiles()[0]->getModified());
      // A save writes both as one version, and the mark goes.
      save();
      EXPECT_EQ(slurp(projectFile()), JorvakGUI::documentText(w->getDocument()));
      EXPECT_EQ(slurp(linkFile()), users);
      EXPECT_FALSE(w->windowTitle().contains("half saved")) << w->windowTitle().toStdString();
      EXPECT_FALSE(w->getFiles()[0]->getModified());
      // That save has replaced the one killed: its journal goes, and each version it left lies
      // beside its file under a visible name, said once.
      EXPECT_TRUE(journals().empty());
      const std::pair<bfs::path, std::string> versions[] = {
        {chain / "pendulum_chain.jvkx.before-save-1", original.at("pendulum_chain.jvkx")},
        {chain / "link.jvkmx.before-save-1", before},
        {chain / "link.jvkmx.before-save-2", linkText}};
      for (const auto &[name, text] : versions) {
        EXPECT_EQ(bfs::exists(name) ? slurp(name) : "-", text) << name;
        EXPECT_TRUE(w->getEchoView()->getOutputText().contains(QString::fromStdString(" is kept as " + name.string())))
          << w->getEchoView()->getOutputText().toStdString();
      }
      BoxCatcher none;
      none.click = cancel;
      none.arm();
      startAgain();
      none.wait();
      EXPECT_EQ(none.title.toStdString(), "") << none.text.toStdString();
      EXPECT_FALSE(w->windowTitle().contains("half saved")) << w->windowTitle().toStdString();
      EXPECT_EQ(slurp(linkFile()), users);
    }
  }
}

// A save killed after the project's rename, then each file saved whole by another program: the
// files are of one version, none of the killed save's. The next opening asks nothing, opens them
// as they are (not marked half saved), and says that it set the save aside and where each of
// its versions lies; the journal and the kept files go.
TEST_F(SaveTogether, AProjectWhoseEveryFileWasWrittenSinceIsOpenedWithoutAQuestion) {
  const std::map<std::string, std::string> original = filesOf(chain, true);
  const auto [projectText, linkText] = editedAfresh(original);
  saveKilledAfter(1, projectText, linkText);
  const std::string usersProject = std::regex_replace(projectText, std::regex("name=\"l\">[^<]*<"), "name=\"l\">0.6<"),
                    usersLink = std::regex_replace(original.at("link.jvkmx"), std::regex("<mass>[^<]*<"), "<mass>0.9<");
  JorvakGUI::writeTextSafely(usersProject, projectFile().string());
  JorvakGUI::writeTextSafely(usersLink, linkFile().string());
  const BoxCatcher box = startAgainAnswering("Cancel");
  EXPECT_EQ(box.title.toStdString(), "") << box.text.toStdString();
  ASSERT_EQ(w->getFiles().size(), 1u) << "the project is opened";
  EXPECT_FALSE(w->windowTitle().contains("half saved")) << w->windowTitle().toStdString();
  EXPECT_EQ(slurp(projectFile()), usersProject);
  EXPECT_EQ(slurp(linkFile()), usersLink);
  EXPECT_EQ(JorvakGUI::documentText(w->getFiles()[0]->getXMLDocument()), usersLink);
  EXPECT_EQ(settlementsOwn(), std::vector<std::string>{});
  const QString said = w->getEchoView()->getOutputText();
  EXPECT_TRUE(said.contains("every one of its files was written since (by another save or program)")) << said.toStdString();
  EXPECT_TRUE(said.contains(QString::fromStdString(" is kept as " + (chain / "pendulum_chain.jvkx.before-save-1").string())))
    << said.toStdString();
  EXPECT_EQ(slurp(chain / "pendulum_chain.jvkx.before-save-1"), original.at("pendulum_chain.jvkx"));
}

// A save killed after both renames, where its own end had begun (its decision "completed"
// recorded): at the removal of its first kept version, or at the removal of its journal (every
// kept version gone). Then link.jvkmx is saved by another program. The first is asked about,
// offering only what its settlement can do (never the versions from before it, which a
// completion begun has decided against); the second had finished and is opened without a word.
TEST_F(SaveTogether, ASaveKilledInItsOwnEndIsAskedAboutOnlyAsItsSettlementCanDo) {
  const std::map<std::string, std::string> original = filesOf(chain, true);
  const std::string users = std::regex_replace(original.at("link.jvkmx"), std::regex("<mass>[^<]*<"), "<mass>0.9<");
  struct Case {
    const char *what, *removing; // the kill: before the first removal of a name holding this
    QStringList buttons;         // offered ({}: not asked)
  };
  const std::vector<Case> cases = {
    {"killed removing its first kept version", ".kept", {"Open them as they are, marked half saved", "Cancel"}},
    {"killed removing its journal", ".publication", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const auto [projectText, linkText] = editedAfresh(original);
    saveKilledAt(projectText, linkText, [&](const testsupport::SystemCall &call) {
      return call.kind == testsupport::SystemCall::Kind::unlink && call.path.find(c.removing) != std::string::npos;
    });
    JorvakGUI::writeTextSafely(users, linkFile().string());
    const BoxCatcher box = startAgainAnswering("Open them as they are, marked half saved");
    // Past the choices, the box's own "Show Details..." button.
    EXPECT_EQ(box.buttons.mid(0, c.buttons.isEmpty() ? -1 : c.buttons.size()).join(" | ").toStdString(),
              c.buttons.join(" | ").toStdString())
      << box.text.toStdString();
    EXPECT_EQ(slurp(projectFile()), projectText);
    EXPECT_EQ(slurp(linkFile()), users);
    ASSERT_EQ(w->getFiles().size(), 1u) << "the project is opened";
    EXPECT_EQ(w->windowTitle().contains("[half saved]"), !c.buttons.isEmpty()) << w->windowTitle().toStdString();
    if (c.buttons.isEmpty()) {
      EXPECT_EQ(settlementsOwn(), std::vector<std::string>{});
      EXPECT_FALSE(w->getEchoView()->getOutputText().contains("ended part way"))
        << w->getEchoView()->getOutputText().toStdString();
    }
  }
}

// A save killed after the project's rename, then link.jvkmx saved by another program: the
// opening's settlement finds the same journal from the recovery check, the project and the
// referenced file, and says what it found once, on standard error and in the echo view; after
// a choice it says what it did once, and not again what it found before.
TEST_F(SaveTogether, AnOpeningSaysEachStateOfAHalfSavedProjectOnce) {
  const std::map<std::string, std::string> original = filesOf(chain, true);
  const std::string users = std::regex_replace(original.at("link.jvkmx"), std::regex("<mass>[^<]*<"), "<mass>0.9<");
  const QString found = "is neither completed nor undone", done = "it was completed as its user chose";
  for (const QString &choice : {QString("Open them as they are, marked half saved"), QString("Open the versions of that save")}) {
    SCOPED_TRACE(choice.toStdString());
    const auto [projectText, linkText] = editedAfresh(original);
    saveKilledAfter(1, projectText, linkText);
    JorvakGUI::writeTextSafely(users, linkFile().string());
    std::ostringstream errors;
    std::streambuf *const before = std::cerr.rdbuf(errors.rdbuf());
    const BoxCatcher box = startAgainAnswering(choice);
    std::cerr.rdbuf(before);
    const QString printed = QString::fromStdString(errors.str()), echoed = w->getEchoView()->getOutputText();
    EXPECT_FALSE(box.title.isEmpty());
    const bool chosen = choice != "Open them as they are, marked half saved";
    EXPECT_EQ(printed.count(found), 1) << printed.toStdString();
    EXPECT_EQ(echoed.count(found), chosen ? 0 : 1) << echoed.toStdString();
    EXPECT_EQ(printed.count(done), chosen ? 1 : 0) << printed.toStdString();
    EXPECT_EQ(echoed.count(done), chosen ? 1 : 0) << echoed.toStdString();
    w->setProjectModified(false);
    for (JorvakGUI::FileItemData *f : w->getFiles())
      f->setModified(false);
  }
}

// The journal of a save killed after the project's rename is one the settlement must leave
// alone (others may write it): the files are of two saves, but no version can be put back. The
// opening asks all the same, says why, and offers only to open them as they are, or not.
TEST_F(SaveTogether, AHalfSavedProjectWhoseJournalIsLeftAloneIsOpenedAsItIsOrNotAtAll) {
  editBothFiles();
  const auto [projectText, linkText] = textsToSave();
  w->setProjectModified(false);
  w->getFiles()[0]->setModified(false);
  saveKilledAfter(1, projectText, linkText);
  for (const auto &e : bfs::directory_iterator(chain))
    if (e.path().filename().string().find(".publication") != std::string::npos) {
      ASSERT_EQ(::chmod(e.path().c_str(), 0666), 0);
    }
  const BoxCatcher box = startAgainAnswering("Open them as they are, marked half saved");
  EXPECT_EQ(box.buttons.mid(0, 2), QStringList({box.click, "Cancel"}));
  EXPECT_TRUE(box.text.contains(QString::fromStdString("- " + linkFile().string() + " (its versions cannot be told: ")) &&
              box.text.contains("is left alone: others may write it (mode 0666)."))
    << box.text.toStdString();
  EXPECT_TRUE(w->windowTitle().contains("[half saved]")) << w->windowTitle().toStdString();
  EXPECT_EQ(JorvakGUI::documentText(w->getDocument()), projectText);
  EXPECT_EQ(slurp(projectFile()), projectText);
}

// What saves killed before their journals had their names left beside the project (the new
// text of a file the project did not reference yet, which no opening reads) goes at the next
// opening, as the temporaries of the files it reads do.
TEST_F(SaveTogether, TheOpeningRemovesWhatKilledSavesLeftInTheProjectsFolder) {
  const pid_t gone = jorvak_test::deadProcessId();
  const std::string tag = std::to_string(gone) + "-0";
  const std::vector<bfs::path> left = {chain / (".pivot.jvkmx.part" + tag), chain / (".link.jvkmx.part" + tag),
                                       chain / ("..pendulum_chain.jvkx.publication" + tag + ".part" + tag)};
  for (const bfs::path &file : left)
    write(file, "<left/>");
  startAgain();
  for (const bfs::path &file : left)
    EXPECT_FALSE(bfs::exists(file)) << file;
}

// A referenced file whose mode lets it be written but that another user owns in a sticky folder:
// the saver (nobody: root may replace anything there) may not replace it. The save is refused
// before any file is renamed, naming that file.
TEST_F(SaveTogether, AnotherUsersFileInAStickyFolderStopsTheSaveBeforeAnyFileIsWritten) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to make another user's file";
  editBothFiles();
  const auto [projectText, linkText] = textsToSave();
  // nobody reaches the folder through the test's own and owns the project there; the
  // referenced file stays root's, writable by anyone.
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(chain.c_str(), 01777);
  ::chmod(linkFile().c_str(), 0666);
  ASSERT_EQ(::chown(projectFile().c_str(), 65534, 65534), 0);
  const std::map<std::string, std::string> before = filesOf(chain, true);
  jorvak_test::ChildProcess editor(
    [&, projectText = projectText, linkText = linkText] {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0)
        return 3;
      JorvakGUI::FilesWrittenTogether together;
      together.prepare(projectText, projectFile().string());
      together.prepare(linkText, linkFile().string());
      std::string failure;
      if (together.commit(failure))
        return 0;
      std::printf("%s\n", failure.c_str());
      return 1;
    },
    jorvak_test::ChildProcess::Errors::merge);
  const jorvak_test::RunResult result = editor.finish();
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_EQ(result.output, "Unable to write XML file " + linkFile().string() + ": " + std::strerror(EPERM) +
                             "; the file is left as it was\n");
  const std::map<std::string, std::string> after = filesOf(chain, true);
  for (const auto &[name, text] : after)
    EXPECT_TRUE(before.count(name) && before.at(name) == text) << name << " written or left";
  EXPECT_EQ(after.size(), before.size());
}

// Save project as... onto the project's own referenced file: refused before the question
// whether the file may be replaced, naming the row that refers to it; the file keeps its model
// and the project its name.
TEST_F(SaveTogether, SaveAsOntoAReferencedFileIsRefusedBeforeItsReplacementIsAsked) {
  // The chain with its link as a ".jvkx" file, a name Save As can give.
  std::string project = slurp(projectFile());
  project.replace(project.find("href=\"link.jvkmx\""), 17, "href=\"link.jvkx\"");
  write(projectFile(), project);
  bfs::rename(linkFile(), chain / "link.jvkx");
  ASSERT_TRUE(w->loadProject(QString::fromStdString(projectFile().string()), true));
  waitIdle(*w);
  const std::map<std::string, std::string> before = filesOf(chain, true);
  const QString title = w->windowTitle();
  for (const char *typed : {"link.jvkx", "link"}) {
    SCOPED_TRACE(typed);
    whenShown<QFileDialog>([this, typed](QFileDialog *d) {
      answerFileDialog(d, QString::fromStdString((chain / typed).string()), {"*.jvkx"});
    });
    BoxCatcher box;
    box.arm();
    // A file dialog still open once the box was answered (its own question declined) is closed.
    const auto asking = std::make_shared<bool>(true);
    QTimer::singleShot(4000, [asking] {
      if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); d && *asking)
        d->reject();
    });
    QAction *entry = menuEntry(*w, "Save project as...");
    ASSERT_TRUE(entry);
    entry->trigger();
    *asking = false;
    box.wait();
    ASSERT_EQ(box.title.toStdString(), "Save failed") << box.text.toStdString();
    EXPECT_EQ(box.text.toStdString(), "Not saved: " + (chain / "link.jvkx").string() +
                                        " is a file of the project, referred to by \"Link0\" and 3 more: saved over it, the "
                                        "project would replace that model. Choose another name.");
    EXPECT_TRUE(filesOf(chain, true) == before);
    EXPECT_EQ(w->windowTitle(), title);
    EXPECT_EQ(w->getProjectFilePath().toStdString(), projectFile().string());
  }
}

TEST_F(SaveTogether, ADeclinedOrFailedSaveOfAnyOneFileWritesNoneOfThem) {
  const struct Case {
      const char *what;
      std::function<bool(SaveTogether &)> spoil; // false: not possible here
      const char *title; // of the box the save shows
      QMessageBox::StandardButton answer;
  } cases[] = {
    {"another program changed the project, its overwrite declined",
     [](SaveTogether &t) {
       std::ofstream(t.projectFile().string(), std::ios::app) << "<!-- another program -->\n";
       return true;
     },
     "Save", QMessageBox::No},
    {"the project is read-only", [](SaveTogether &t) { return ::chmod(t.projectFile().c_str(), 0444) == 0; },
     "Save failed", QMessageBox::Ok},
    {"the referenced file is read-only", [](SaveTogether &t) { return ::chmod(t.linkFile().c_str(), 0444) == 0; },
     "Save failed", QMessageBox::Ok},
    // Its mode lets it be written, but no rename may replace it (renamed last of the two).
    {"the referenced file is immutable", [](SaveTogether &t) { return setImmutable(t.linkFile(), true); },
     "Save failed", QMessageBox::Ok},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(w->loadProject(QString::fromStdString(projectFile().string()), true));
    waitIdle(*w);
    editBothFiles();
    if (!c.spoil(*this)) {
      std::cout << "Not tried here (needs root and a file system with the immutable flag): " << c.what << std::endl;
      w->setProjectModified(false);
      w->getFiles()[0]->setModified(false);
      continue;
    }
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
    for (const bfs::path &f : {projectFile(), linkFile()}) {
      ::chmod(f.c_str(), 0644);
      setImmutable(f, false);
    }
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

// A preview's refusal names the project's file: after Save As, the echo view and the status
// bar name the file the project has now, not the one it had.
TEST_F(SaveTogether, AfterSaveAsThePreviewsReportNamesTheNewFile) {
  QSettings().setValue("mainwindow/options/autorefresh", true);
  startAgain();
  Plexary::X x;
  xercesc::DOMNodeList *parameters = w->getDocument()->getElementsByTagNameNS(x % "*", x % "scalarParameter");
  ASSERT_GT(parameters->getLength(), 0u);
  parameters->item(0)->setTextContent(x % "undefinedName");
  w->refresh();
  waitIdle(*w);
  const QString before = QString::fromStdString(projectFile().string());
  ASSERT_TRUE(w->getEchoView()->getBrowser()->toPlainText().contains(before))
    << w->getEchoView()->getBrowser()->toPlainText().toStdString();
  const QString renamed = QString::fromStdString((chain / "renamed.jvkx").string());
  ASSERT_TRUE(w->saveProjectAs(renamed));
  waitIdle(*w);
  const QString echo = w->getEchoView()->getBrowser()->toPlainText();
  EXPECT_TRUE(echo.contains(renamed)) << echo.toStdString();
  EXPECT_FALSE(echo.contains(before)) << echo.toStdString();
  EXPECT_TRUE(w->statusBar()->currentMessage().contains("renamed.jvkx")) << w->statusBar()->currentMessage().toStdString();
}

// A save that nothing of is written says why once, without a list of what was written.
TEST_F(SaveTogether, ASaveOntoAFolderSaysWhyAndNothingElse) {
  bfs::create_directory(chain / "sub.jvkx");
  const std::map<std::string, std::string> before = filesOf(chain, true);
  EXPECT_FALSE(w->saveProjectAs(QString::fromStdString((chain / "sub.jvkx").string())));
  EXPECT_EQ(w->statusBar()->currentMessage().toStdString(), "Unable to write XML file " + (chain / "sub.jvkx").string() +
                                                                 ": " + std::strerror(EISDIR) + "; the file is left as it was.");
  EXPECT_TRUE(filesOf(chain, true) == before);
  EXPECT_EQ(w->getProjectFilePath().toStdString(), projectFile().string());
}

// A save killed right after any of its links, renames, unlinks and syncs leaves each name
// holding a whole file, its text of before or the one saved; the next start settles the folder
// to the files of one save with nothing of the save left beside them (its temporaries made
// before its journal too), and says so where a journal was left.
TEST_F(SaveTogether, ASaveKilledAfterAnyOfItsCallsLeavesWholeFilesThatTheNextStartSettles) {
  const std::map<std::string, std::string> original = filesOf(chain, true);
  editBothFiles();
  const auto [projectText, linkText] = textsToSave();
  w->setProjectModified(false);
  w->getFiles()[0]->setModified(false);
  for (int n = 1;; ++n) {
    SCOPED_TRACE("killed after call " + std::to_string(n));
    for (const auto &[name, text] : original)
      write(chain / name, text);
    jorvak_test::ChildProcess editor([&, n, projectText = projectText, linkText = linkText] {
      testsupport::KillAtCall kill(chain.string(), n);
      JorvakGUI::FilesWrittenTogether together;
      together.prepare(projectText, projectFile().string());
      together.prepare(linkText, linkFile().string());
      std::string failure;
      return together.commit(failure) ? 0 : 1;
    });
    const jorvak_test::RunResult result = editor.finish();
    if (result.signal != SIGKILL) {
      // Past its last call the save ends whole.
      EXPECT_EQ(result.status, 0);
      EXPECT_GT(n, 4) << "the save was not counted";
      EXPECT_EQ(slurp(projectFile()), projectText);
      EXPECT_EQ(filesOf(chain, true).size(), original.size());
      break;
    }
    for (const auto &[file, saved] : {std::pair{projectFile(), projectText}, std::pair{linkFile(), linkText}}) {
      ASSERT_TRUE(bfs::exists(file)) << file << " is missing";
      const std::string there = slurp(file);
      EXPECT_TRUE(there == original.at(file.filename().string()) || there == saved) << file << " holds neither text";
    }
    startAgain();
    const std::map<std::string, std::string> now = filesOf(chain, true);
    const bool saved = slurp(projectFile()) == projectText;
    EXPECT_TRUE(saved ? slurp(linkFile()) == linkText : now == original) << "not the files of one save";
    EXPECT_EQ(now.size(), original.size()) << "the save left files beside them";
    const QString said = w->getEchoView()->getOutputText();
    if (said.contains("An earlier save")) {
      EXPECT_TRUE(said.contains(saved ? "it was completed" : "it was undone")) << said.toStdString();
    }
  }
}

// A project whose file was moved aside after a save killed before its renames (the journal
// and the kept file there) is opened from the command line: the save had put none of its
// files in place, so the opening drops it without changing a file, keeps the project's version
// from before and says where; the project is missing, and the box says where its text is.
TEST_F(SaveTogether, AProjectMovedAsideAfterAKilledSaveIsLeftAsItIsByItsOpening) {
  const std::map<std::string, std::string> original = filesOf(chain, true);
  jorvak_test::ChildProcess editor([&] {
    JorvakFileReplacement::JointPublication publication;
    std::vector<JorvakFileReplacement::ReplacementTemporary> texts;
    if (beginSave(publication, texts, {projectFile(), linkFile()}) != 0)
      return 3;
    const std::string aside = (chain / (".pendulum_chain.jvkx.part" + std::to_string(::getpid()) + "-900000")).string();
    if (::rename(projectFile().c_str(), aside.c_str()) != 0)
      return 4;
    ::raise(SIGKILL);
    return 5;
  });
  ASSERT_EQ(editor.finish().signal, SIGKILL);
  ASSERT_FALSE(bfs::exists(projectFile()));
  w.reset();
  BoxCatcher box;
  box.arm();
  // What the opening says goes to standard error too: the window shows no project after.
  std::stringstream errors;
  std::streambuf *const standardError = std::cerr.rdbuf(errors.rdbuf());
  w = std::make_unique<MainWindow>(QStringList{QString::fromStdString(projectFile().string())});
  box.wait();
  std::cerr.rdbuf(standardError);
  EXPECT_FALSE(bfs::exists(projectFile()));
  EXPECT_EQ(slurp(linkFile()), original.at("link.jvkmx"));
  std::string kept;
  for (const auto &[name, text] : filesOf(chain, true))
    if (name.rfind(".pendulum_chain.jvkx.kept", 0) == 0 && text == original.at("pendulum_chain.jvkx"))
      kept = (chain / name).string();
  ASSERT_NE(kept, "") << "the project's text is kept";
  const std::string said = errors.str();
  EXPECT_NE(said.find(projectFile().string() + " was removed since"), std::string::npos) << said;
  EXPECT_NE(said.find("the version from before of " + projectFile().string() + " is kept as " + kept), std::string::npos)
      << said;
  EXPECT_NE(box.text.toStdString().find("Project file does not exist: " + projectFile().string()), std::string::npos)
      << box.text.toStdString();
}

// A save killed before its renames, after which the user wrote the project anew (another
// program's save renamed its file there): the next opening keeps the user's project and the
// last referenced file, says where the project's version of before is kept, and does not say
// that the files are those of the killed save or those saved before.
TEST_F(SaveTogether, AKilledSaveSettledAroundTheUsersLaterFileIsSaidSo) {
  const std::map<std::string, std::string> original = filesOf(chain, true);
  ASSERT_EQ(saveKilledBeforeItsRenames(), SIGKILL);
  const std::string users = original.at("pendulum_chain.jvkx") + "<!-- written by the user -->\n";
  write(chain / "users.tmp", users);
  bfs::rename(chain / "users.tmp", projectFile());
  startAgain();
  EXPECT_EQ(slurp(projectFile()), users);
  EXPECT_EQ(slurp(linkFile()), original.at("link.jvkmx"));
  const std::string said = w->getEchoView()->getOutputText().toStdString();
  EXPECT_NE(said.find("An earlier save of " + projectFile().string() + ", " + linkFile().string() + " ended part way"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("before it put any of its files in place"), std::string::npos) << said;
  EXPECT_NE(said.find(projectFile().string() + " holds another file"), std::string::npos) << said;
  EXPECT_NE(said.find("the version from before of " + projectFile().string() + " is kept as "), std::string::npos)
      << said;
  EXPECT_EQ(said.find("it was completed"), std::string::npos) << said;
  EXPECT_EQ(said.find("the files are those saved before"), std::string::npos) << said;
}

// A project named on the command line that is not there is an error, not a new project: the
// window says so (where a save left texts of it, naming them and keeping them) and the program
// ends with status 1.
TEST_F(SaveTogether, AMissingProjectArgumentIsAnErrorThatSaysWhereASavesTextIs) {
  const std::string text = slurp(projectFile());
  // Left by a writer whose process is gone (no pid is that large).
  const bfs::path left = chain / ".pendulum_chain.jvkx.part999999999-900000";
  bfs::rename(projectFile(), left);
  w.reset();
  BoxCatcher box;
  box.arm();
  w = std::make_unique<MainWindow>(QStringList{QString::fromStdString(projectFile().string())});
  box.wait();
  EXPECT_EQ(box.title.toStdString(), "Project load");
  EXPECT_EQ(box.text.toStdString(), "Project file does not exist: " + projectFile().string() +
                                      ". A save of it that ended part way left texts of it in " + left.string() +
                                      ": check one and rename it to pendulum_chain.jvkx to open it.");
  EXPECT_FALSE(JorvakGUI::MainWindow::exitOK);
  EXPECT_EQ(slurp(left), text) << "the text is kept";
  EXPECT_FALSE(bfs::exists(projectFile()));

  QString out;
  EXPECT_EQ(run(JORVAKGUI_PROGRAM, {"--autoExit", QString::fromStdString(projectFile().string())}, &out), 1)
    << out.toStdString();
  EXPECT_TRUE(out.contains(QString::fromStdString("Project file does not exist: " + projectFile().string())))
    << out.toStdString();
  EXPECT_EQ(slurp(left), text);
}

// Where the folder's file system has neither hard links nor renames that refuse to replace,
// Save writes both files and says once that it keeps copies; the next save says nothing more:
// on a FUSE file system that refuses links (as FUSE exFAT on a USB stick does), and with the
// seam refusing them as that file system does (EPERM) or as a sandbox's filter of system calls
// does (ENOSYS). Each case in a folder of its own: the copies are said once per folder.
TEST_F(SaveTogether, ASaveWithoutHardLinksWritesBothFilesAndSaysOnceThatItCopies) {
  struct Case {
      const char *name;
      int linkError; // 0: the FUSE file system
  };
  std::list<BoxCatcher> boxes;
  for (const Case &c : {Case{"FUSE file system", 0}, Case{"link refused (EPERM)", EPERM},
                        Case{"link not implemented (ENOSYS)", ENOSYS}}) {
    SCOPED_TRACE(c.name);
    const bfs::path caseFolder = bfs::path(dir.path()) / ("case" + std::to_string(c.linkError));
    bfs::create_directory(caseFolder);
    std::unique_ptr<jorvak_test::MountWithoutLinks> mount;
    std::unique_ptr<testsupport::WithoutHardLinks> refusal;
    bfs::path folder = caseFolder / "chain";
    if (c.linkError == 0) {
      mount = std::make_unique<jorvak_test::MountWithoutLinks>(caseFolder.string());
      if (!mount->mounted()) {
        std::cout << "The FUSE case is skipped: " << mount->why() << std::endl;
        continue;
      }
      folder = bfs::path(mount->path()) / "chain";
      // Copied into the folder it shows (the copy's own calls may not cross into FUSE).
      copyDirectory(chain, caseFolder / "backing" / "chain");
    } else {
      refusal = std::make_unique<testsupport::WithoutHardLinks>(folder.string(), c.linkError);
      copyDirectory(chain, folder);
    }
    w.reset();
    w = std::make_unique<MainWindow>(QStringList{QString::fromStdString((folder / "pendulum_chain.jvkx").string())});
    waitIdle(*w);
    const QString notice = QString::fromStdString("No hard links can be made in " + folder.string() + " (its file system");
    for (const char *n : {"5", "6"}) {
      SCOPED_TRACE(n);
      if (std::string(n) == "5")
        editBothFiles();
      else
        editProject();
      Plexary::X x;
      w->getDocument()->getElementsByTagNameNS(x % "*", x % "scalarParameter")->item(0)->setTextContent(x % n);
      const auto texts = textsToSave();
      // A refused save's box is answered, and said.
      BoxCatcher &refused = boxes.emplace_back();
      refused.tries = 10;
      refused.arm();
      save();
      refused.wait();
      EXPECT_EQ(refused.text.toStdString(), "");
      EXPECT_FALSE(w->isWindowModified()) << w->getEchoView()->getOutputText().toStdString();
      EXPECT_EQ(slurp(folder / "pendulum_chain.jvkx"), texts.first);
      EXPECT_EQ(slurp(folder / "link.jvkmx"), texts.second);
      EXPECT_EQ(w->getEchoView()->getOutputText().count(notice), 1) << w->getEchoView()->getOutputText().toStdString();
    }
    // Closed before its folder is unmounted.
    w.reset();
    w = std::make_unique<MainWindow>(QStringList{QString::fromStdString(projectFile().string())});
    waitIdle(*w);
  }
}

// A journal of a killed save that settling must leave alone (others may write it) is said with
// its reason at the opening and again at a save, not passed over.
TEST_F(SaveTogether, AJournalLeftAloneIsSaidAtTheOpeningAndAtASave) {
  ASSERT_EQ(saveKilledBeforeItsRenames(), SIGKILL);
  bfs::path journal;
  for (const auto &e : bfs::directory_iterator(chain))
    if (e.path().filename().string().rfind(".pendulum_chain.jvkx.publication", 0) == 0)
      journal = e.path();
  ASSERT_FALSE(journal.empty());
  ASSERT_EQ(::chmod(journal.c_str(), 0666), 0);
  const QString warning = QString::fromStdString("The journal " + journal.string() +
                                                 " of an unfinished publication, owned by ");
  const QString reason = "is left alone: others may write it (mode 0666).";
  startAgain();
  const QString opened = w->getEchoView()->getOutputText();
  EXPECT_TRUE(opened.contains(warning) && opened.contains(reason)) << opened.toStdString();
  const int saidAtOpening = opened.count(warning);
  editProject();
  save();
  EXPECT_TRUE(w->statusBar()->currentMessage().contains(reason) || w->getEchoView()->getOutputText().count(warning) > saidAtOpening)
    << w->getEchoView()->getOutputText().toStdString();
  EXPECT_TRUE(bfs::exists(journal)) << "a journal left alone stays";
}

// Another window saved its change of the project after this one opened it; this one changed only
// the referenced file. Save writes that file alone and asks nothing: the project keeps the other
// window's change. With nothing changed, Save writes nothing.
TEST_F(SaveTogether, SaveLeavesAFileThisWindowDidNotChangeAsAnotherWindowSavedIt) {
  const std::string other =
    std::regex_replace(slurp(projectFile()), std::regex("name=\"n\">[^<]*<"), "name=\"n\">7<");
  ASSERT_NE(other, slurp(projectFile()));
  JorvakGUI::writeTextSafely(other, projectFile().string());
  const auto inode = [](const bfs::path &file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const ino_t project = inode(projectFile());
  editLink();
  BoxCatcher box;
  box.answer = QMessageBox::Yes;
  box.tries = 20;
  box.arm();
  save();
  box.wait();
  EXPECT_EQ(box.title.toStdString(), "") << "asked: " << box.text.toStdString();
  EXPECT_EQ(slurp(projectFile()), other);
  EXPECT_EQ(inode(projectFile()), project) << "the project was written";
  EXPECT_NE(slurp(linkFile()).find("<mass>0.7</mass>"), std::string::npos) << slurp(linkFile());
  EXPECT_FALSE(w->getFiles()[0]->getModified());

  const ino_t link = inode(linkFile());
  save();
  EXPECT_EQ(inode(projectFile()), project);
  EXPECT_EQ(inode(linkFile()), link) << "an unchanged file was written";
  EXPECT_TRUE(JorvakGUI::MainWindow::exitOK);
}
