// A serialised document replaces its file only once it is complete: a write that fails (a
// full disk, here a file-size limit with SIGXFSZ ignored) at the first byte, in the middle or
// at the last byte leaves the file as it was and no part beside it, and says so with the
// cause.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/whole_file.h"
#include <sys/wait.h>

namespace bfs = boost::filesystem;
using namespace Plexary;

namespace {

std::string readAll(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::shared_ptr<xercesc::DOMDocument> documentOf(int elements) {
  auto doc = DOMParser::create()->createDocument();
  X x;
  auto *root = doc->createElementNS(x % "urn:test", x % "root");
  doc->appendChild(root);
  for (int i = 0; i < elements; ++i)
    root->appendChild(doc->createElementNS(x % "urn:test", x % ("e" + std::to_string(i))));
  return doc;
}

// Files in the directory other than the output and its lock file.
std::string strayFiles(const std::string &dir) {
  std::string stray;
  for (const auto &entry : bfs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "out.xml" && name != ".out.xml.lock")
      stray += name + " ";
  }
  return stray;
}

TEST(SerializeToFile, AFailedWriteKeepsTheOldFileAndLeavesNoPart) {
  jorvak_test::TestDirectory dir("serialize-");
  const std::string out = dir.path() + "/out.xml";
  auto doc = documentOf(200);
  DOMParser::serialize(doc.get(), out);
  const std::string whole = readAll(out);
  ASSERT_GT(whole.size(), 1000u);
  std::ofstream(out, std::ios::binary) << "old content";
  ::chmod(out.c_str(), 0640);

  // The limit lets through no byte, half the document, all but its last byte.
  for (const std::size_t limit : {std::size_t(0), whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    const auto child = jorvak_test::runInChild([&] {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit l{};
      getrlimit(RLIMIT_FSIZE, &l);
      l.rlim_cur = limit;
      if (setrlimit(RLIMIT_FSIZE, &l) != 0)
        std::_Exit(2);
      try {
        DOMParser::serialize(doc.get(), out);
        std::cout << "no error" << std::endl;
      } catch (const std::exception &ex) {
        std::cout << ex.what() << std::endl;
      }
    });
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_EQ(child.output, "Writing " + out + " failed: File too large\n");
    EXPECT_EQ(readAll(out), "old content");
    EXPECT_EQ(strayFiles(dir.path()), "");
  }

  // Complete: the new content, and the file keeps its permissions.
  DOMParser::serialize(doc.get(), out);
  EXPECT_EQ(readAll(out), whole);
  struct stat st {};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(strayFiles(dir.path()), "");
}

// A symbolic link keeps pointing at its target, which gets the content; the file written keeps
// its mode and (where this user may give them: root here) its owner and group, whether it is
// named itself or through a link.
TEST(SerializeToFile, TheFileKeepsItsLinkOwnerAndMode) {
  const bool root = ::geteuid() == 0;
  for (const bool throughLink : {false, true}) {
    SCOPED_TRACE(throughLink ? "through a link" : "the file itself");
    jorvak_test::TestDirectory dir("serialize-");
    const std::string named = dir.path() + "/out.xml";
    const std::string target = throughLink ? dir.path() + "/target.xml" : named;
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0604);
    // Another user's file, as root edits it.
    const uid_t owner = root ? 4321 : ::getuid();
    const gid_t group = root ? 4322 : ::getgid();
    if (root) {
      ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
    }
    if (throughLink) {
      ASSERT_EQ(::symlink(target.c_str(), named.c_str()), 0);
    }
    auto doc = documentOf(3);
    DOMParser::serialize(doc.get(), named);
    EXPECT_EQ(bfs::is_symlink(named), throughLink);
    EXPECT_NE(readAll(target).find("<e2/>"), std::string::npos) << readAll(target);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(strayFiles(dir.path()).find(".part"), std::string::npos) << strayFiles(dir.path());
  }
}

// A new file gets the mode asked for less the umask: a private one is never readable by others.
TEST(ReplaceWholeFile, ANewFileGetsTheModeAskedForLessTheUmask) {
  jorvak_test::TestDirectory dir("whole-file-");
  const mode_t mask = ::umask(022);
  struct Case {
      mode_t asked, made;
  } const cases[] = {{0666, 0644}, {0600, 0600}};
  for (const Case &c : cases) {
    const std::string file = dir.path() + "/new" + std::to_string(c.asked);
    EXPECT_EQ(Detail::replaceWholeFile(file, "abc", 3, c.asked), 0);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.made);
    EXPECT_EQ(readAll(file), "abc");
  }
  ::umask(mask);
}

// A writer killed between its write and its rename leaves its temporary beside the file (and
// the old file whole): the next write of the file removes it once no lock is held on it and
// no process of its pid has it open, and leaves those of living writers (also one whose pid
// cannot be seen from here, and one that has not taken its lock yet) and the names that are
// no temporary of the file.
TEST(ReplaceWholeFile, TheNextWriteRemovesTheTemporariesOfWritersThatAreGone) {
  jorvak_test::TestDirectory dir("whole-file-");
  const std::string file = dir.path() + "/out.xml";
  std::ofstream(file) << "old";
  const pid_t gone = jorvak_test::deadProcessId();
  const std::string dead = ".out.xml.part" + std::to_string(gone) + "-0";
  // Named after the writer that holds it open, once it holds it.
  std::ofstream(dir.path() + "/made") << "x";
  const auto opener = jorvak_test::holdWriterLock(dir.path() + "/made", false);
  const std::string living = ".out.xml.part" + std::to_string(opener->pid()) + "-3";
  ASSERT_EQ(::rename((dir.path() + "/made").c_str(), (dir.path() + "/" + living).c_str()), 0);
  // A writer in another pid namespace (a container, another machine on a shared folder): its
  // pid names no process here, the lock it holds says that it lives.
  const std::string unseen = ".out.xml.part" + std::to_string(gone) + "-1";
  const std::string others[] = {living, unseen, ".out.xml.partx-1", ".other.xml.part" + std::to_string(gone) + "-0"};
  std::ofstream(dir.path() + "/" + dead) << "half";
  for (const std::string &name : others)
    if (name != living)
      std::ofstream(dir.path() + "/" + name) << "x";
  const auto holder = jorvak_test::holdWriterLock(dir.path() + "/" + unseen);
  EXPECT_EQ(Detail::replaceWholeFile(file, "new", 3), 0);
  EXPECT_EQ(readAll(file), "new");
  EXPECT_FALSE(bfs::exists(dir.path() + "/" + dead));
  for (const std::string &name : others)
    EXPECT_TRUE(bfs::exists(dir.path() + "/" + name)) << name;
}

} // namespace
