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

// A symbolic link keeps pointing at its target, which gets the content.
TEST(SerializeToFile, ALinkKeepsItsTarget) {
  jorvak_test::TestDirectory dir("serialize-");
  const std::string target = dir.path() + "/target.xml", link = dir.path() + "/out.xml";
  std::ofstream(target) << "old";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  auto doc = documentOf(3);
  DOMParser::serialize(doc.get(), link);
  EXPECT_TRUE(bfs::is_symlink(link));
  EXPECT_NE(readAll(target).find("<e2/>"), std::string::npos) << readAll(target);
}

} // namespace
