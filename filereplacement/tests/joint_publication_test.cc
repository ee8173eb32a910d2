// Files published together, all or none: a publisher killed after each of its renames, a
// refused rename, a destination that cannot be replaced, and a living publisher whose
// journal a settlement must leave alone.
#include "filereplacement/joint_publication.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = boost::filesystem;
using JorvakFileReplacement::JointPublication;

const std::vector<std::string> names = {"r.jvkh5", "r.glmrh5", "r.glmrx"};

struct Set {
  const jorvak_test::TestDirectory &dir;
  std::vector<std::string> paths() const {
    std::vector<std::string> all;
    for (const std::string &n : names)
      all.push_back(dir / n);
    return all;
  }
  // The three files' contents ("-" for a missing one), joined.
  std::string contents() const {
    std::string all;
    for (const std::string &p : paths())
      all += (fs::exists(p) ? jorvak_test::readFile(p) : std::string("-")) + "|";
    return all;
  }
  void write(const std::string &run, bool withLast = true) const {
    for (const std::string &n : names)
      if (withLast)
        jorvak_test::writeFile(dir / n, run + " " + n);
  }
  // The new run's files under temporary names; renames the first `count` over their files.
  void renameNew(std::size_t count) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      jorvak_test::writeFile(dir / (".new." + names[i]), "new " + names[i]);
    for (std::size_t i = 0; i < count; ++i)
      ASSERT_EQ(::rename((dir / (".new." + names[i])).c_str(), (dir / names[i]).c_str()), 0);
  }
  // What is in the folder besides the three files and the new ones not renamed.
  std::vector<std::string> leftOver() const {
    std::vector<std::string> left;
    for (const auto &e : fs::directory_iterator(dir.path())) {
      const std::string n = e.path().filename().string();
      if (n.rfind(".new.", 0) != 0 && std::find(names.begin(), names.end(), n) == names.end())
        left.push_back(n);
    }
    std::sort(left.begin(), left.end());
    return left;
  }
};

// A publisher killed after 0 to 3 of its renames, with and without the last run's files: the
// next writer's settlement makes them all the last run's again, or (all renamed) keeps the
// new ones, and leaves neither journal nor kept files behind.
TEST(JointPublication, KilledPublisherIsSettledToOneRun) {
  for (const bool withLast : {true, false})
    for (std::size_t renamed = 0; renamed <= names.size(); ++renamed) {
      SCOPED_TRACE(std::to_string(renamed) + (withLast ? " renamed over the last run's" : " renamed, first run"));
      jorvak_test::TestDirectory dir("publication-");
      const Set set{dir};
      set.write("last", withLast);
      const std::string last = set.contents();
      jorvak_test::ChildProcess publisher([&] {
        JointPublication publication;
        std::string refused;
        if (publication.begin(set.paths(), refused) != 0)
          return 1;
        set.renameNew(renamed);
        ::raise(SIGKILL);
        return 2;
      });
      EXPECT_EQ(publisher.finish().signal, SIGKILL);
      EXPECT_FALSE(set.leftOver().empty()) << "the journal stays until the next writer";
      JorvakFileReplacement::settleAbandonedPublications(dir / names[0]);
      if (renamed == names.size())
        EXPECT_EQ(set.contents(), "new r.jvkh5|new r.glmrh5|new r.glmrx|");
      else
        EXPECT_EQ(set.contents(), last);
      EXPECT_EQ(set.leftOver(), std::vector<std::string>{});
    }
}

// In the publisher itself: a refused rename puts the last run's files back, a finished
// publication drops what it kept.
TEST(JointPublication, UndoPutsBackAndFinishKeepsTheNewFiles) {
  for (const bool finish : {false, true}) {
    jorvak_test::TestDirectory dir("publication-");
    const Set set{dir};
    set.write("last");
    const std::string last = set.contents();
    {
      JointPublication publication;
      std::string refused;
      ASSERT_EQ(publication.begin(set.paths(), refused), 0) << refused;
      set.renameNew(finish ? 3 : 2);
      if (finish)
        publication.finish();
      else
        publication.undo();
    }
    EXPECT_EQ(set.contents(), finish ? "new r.jvkh5|new r.glmrh5|new r.glmrx|" : last);
    EXPECT_EQ(set.leftOver(), std::vector<std::string>{});
  }
}

// A living publisher's journal is left alone, though its lock is all that tells it lives.
TEST(JointPublication, LivingPublisherIsNotSettled) {
  jorvak_test::TestDirectory dir("publication-");
  const Set set{dir};
  set.write("last");
  jorvak_test::ChildProcess publisher(
      [&] {
        JointPublication publication;
        std::string refused;
        if (publication.begin(set.paths(), refused) != 0)
          return 1;
        set.renameNew(1);
        std::printf("renamed\n");
        std::fflush(stdout);
        char c;
        return ::read(0, &c, 1) >= 0 ? 0 : 3;
      },
      jorvak_test::ChildProcess::Errors::merge);
  ASSERT_NE(publisher.waitFor("renamed", 10000), "");
  JorvakFileReplacement::settleAbandonedPublications(dir / names[0]);
  EXPECT_EQ(set.contents(), "new r.jvkh5|last r.glmrh5|last r.glmrx|");
  publisher.closeInput();
  EXPECT_EQ(publisher.finish().status, 0);
  // Its destructor undid the unfinished publication.
  EXPECT_EQ(set.contents(), "last r.jvkh5|last r.glmrh5|last r.glmrx|");
}

// A destination that cannot be replaced is named before anything changes: one in a folder that
// does not exist, a folder, one whose kept name would not fit in a path, and (where this
// process may set it) an immutable file.
TEST(JointPublication, UnreplaceableDestinationIsRefusedBeforeAnyChange) {
  jorvak_test::TestDirectory dir("publication-");
  const Set set{dir};
  set.write("last");
  fs::create_directory(dir / "folder");
  struct Case {
    std::string destination;
    int error;
  };
  std::vector<Case> cases = {{dir / "missing/r.glmrx", ENOENT}, {dir / "folder", EISDIR}};
  // The file fits in a path, the name of its kept version does not.
  jorvak_test::TestDirectory deep("publication-", jorvak_test::TestDirectory::Home::keep);
  const std::size_t deepLength = PATH_MAX - 6;
  std::string deepFolder = deep.path();
  while (deepLength - deepFolder.size() - 1 > 150) {
    deepFolder += "/" + std::string(100, 'd');
    fs::create_directory(deepFolder);
  }
  const std::string tooDeep = deepFolder + "/" + std::string(deepLength - deepFolder.size() - 1, 'f');
  jorvak_test::writeFile(tooDeep, "x");
  cases.push_back({tooDeep, ENAMETOOLONG});
  const std::string immutable = dir / "immutable.glmrx";
  jorvak_test::writeFile(immutable, "x");
  const int fd = ::open(immutable.c_str(), O_RDONLY);
  int flags = 0;
  const bool madeImmutable = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                             (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (madeImmutable)
    cases.push_back({immutable, EPERM});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.destination);
    std::vector<std::string> paths = set.paths();
    paths.back() = c.destination;
    JointPublication publication;
    std::string refused;
    EXPECT_EQ(publication.begin(paths, refused), c.error);
    EXPECT_EQ(refused, c.destination);
    EXPECT_FALSE(publication.isOpen());
    EXPECT_EQ(set.leftOver(), (std::vector<std::string>{"folder", "immutable.glmrx"}));
  }
  if (madeImmutable) {
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  if (fd >= 0)
    ::close(fd);
}

} // namespace
