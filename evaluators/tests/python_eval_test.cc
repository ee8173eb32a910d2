// What a self-contained copy of a model evaluated by Python must carry: the package plexary
// and the interpreter's standard library with the packages the evaluator imports.

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "preprocessor/eval.h"
#include "testsupport/captured_messages.h"

using namespace std;
using namespace Plexary;
namespace bfs = boost::filesystem;
using plexary_test::CapturedMessages;

namespace {

TEST(PythonEval, RequiredFiles) {
  auto eval = Eval::createEvaluator("python");
  CapturedMessages messages;
  const Eval::RequiredFiles &files = eval->requiredFiles();
  const string first = messages.str();
  EXPECT_EQ(&eval->requiredFiles(), &files);
  EXPECT_EQ(messages.str(), first); // built once, announced once
  EXPECT_NE(first.find("Generate file list for Plexary py-files."), string::npos) << first;

  auto own = files.find(Eval::installPath / "share" / "plexary" / "python" / "plexary.py");
  ASSERT_NE(own, files.end());
  EXPECT_EQ(own->second, make_pair(bfs::path("share/plexary/python"), false));

  bool osModule = false, numpyLibrary = false;
  for (auto &[source, target] : files) {
    const string dest = target.first.string();
    if (source.filename() == "os.py" && source.parent_path().filename().string().rfind("python3", 0) == 0) {
      osModule = true;
      EXPECT_EQ(target, make_pair(bfs::path("lib") / source.parent_path().filename(), false));
    }
    if (dest.find("-packages/numpy") != string::npos && target.second)
      numpyLibrary = true;
    // Of the installed packages only those the evaluator imports; never the build configuration.
    EXPECT_EQ(dest.find("-packages/scipy"), string::npos) << source;
    EXPECT_EQ(dest.find("/config/"), string::npos) << source;
    if (target.second) {
      EXPECT_NE(source.string().find(".so"), string::npos) << source;
    }
  }
  EXPECT_TRUE(osModule);
  EXPECT_TRUE(numpyLibrary);
}

}
