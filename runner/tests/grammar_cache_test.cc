// The runner's grammar cache: the build tree's cache holds the schemas as they are (the build
// writes it again whenever a schema or module file changes), and a project is refused with
// the same located errors whether the schemas come from it or are compiled.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "runner/tests/test_module_files.h"
#include "testsupport/child_process.h"
#include "testsupport/run_directory_test.h"
#include "testsupport/temp_directory.h"

using namespace std;
using jorvak_test::RunResult;

namespace {

const string pendulum = RUNNER_MODEL_DIR "/pendulum.jorvak.xml";
const string debug = "debug~D: ~";
const string fromCache = "D: The schemas come from the grammar cache " JORVAK_GRAMMAR_CACHE ".\n";

class RunnerGrammarCache : public jorvak_test::RunDirectoryTest {
 protected:
  RunnerGrammarCache() : RunDirectoryTest("jorvak-runner-grammars-") {}

  static RunResult runner(const vector<string> &args) { return jorvak_test::run(RUNNER_PROGRAM, args); }

  // The output without the debug lines.
  static string withoutDebugLines(const string &output) {
    istringstream in(output);
    string line, rest;
    while (getline(in, line))
      if (line.rfind("D: ", 0) != 0)
        rest += line + "\n";
    return rest;
  }
};

TEST_F(RunnerGrammarCache, BuildTreeCacheIsUsedForThePendulum) {
  RunResult r = runner({"--stdout", debug, "--donotintegrate", pendulum});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(fromCache), string::npos) << r.output;
}

// Each refusal of a pendulum variant, once with the schemas from the cache and once compiled
// (a module of the test's own vocabulary makes another catalog, for which the cache is not
// used): the same status and the same located message.
TEST_F(RunnerGrammarCache, CachedAndCompiledSchemasRefuseAlike) {
  ASSERT_EQ(mkdir("mods", 0755), 0);
  jorvak_test::writeFile("mods/m.jorvakmodule.xml", runner_test::moduleFile(runner_test::cppLibrary("good")));
  const string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  struct Case {
    const char *what;
    vector<pair<string, string>> replacements;
  };
  const vector<Case> cases{
      {"misspelt element", {{"<mass>1</mass>", "<mas>1</mas>"}}},
      {"misspelt element of a substitution group", {{"<RotationAboutZAxis/>", "<RotationAboutZAxes/>"}}},
      {"element out of order", {{"<mass>1</mass>", ""}, {"</inertiaTensor>", "</inertiaTensor><mass>1</mass>"}}},
      {"missing element", {{"<frames/>", ""}}},
      {"undeclared attribute", {{"<mass>1</mass>", "<mass colour=\"red\">1</mass>"}}},
      {"element of no vocabulary", {{"<links/>", "<links><Spring xmlns=\"urn:nowhere\"/></links>"}}},
      {"wrong root", {{"<JorvakProject", "<JorvakProjekt"}, {"</JorvakProject>", "</JorvakProjekt>"}}},
      {"DOCTYPE with an entity", {{head, head + "\n<!DOCTYPE JorvakProject [<!ENTITY e \"1\">]>"}}},
      {"external entity", {{head, head + "\n<!DOCTYPE JorvakProject [<!ENTITY e SYSTEM \"/etc/hostname\">]>"},
                           {"<mass>1<", "<mass>&e;<"}}},
      {"schema location of the network",
       {{"xmlns:pv=\"http://www.jorvak.org/Plexary\">",
         "xmlns:pv=\"http://www.jorvak.org/Plexary\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:schemaLocation=\"urn:far http://127.0.0.1:9/far.xsd\">"},
        {"<links/>", "<links><Spring xmlns=\"urn:far\"/></links>"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const string file = jorvak_test::writeVariant(pendulum, c.replacements);
    const RunResult cached = runner({"--stdout", debug, "--donotintegrate", file});
    const RunResult compiled = runner({"--stdout", debug, "--modulePath", "mods", "--donotintegrate", file});
    EXPECT_NE(cached.output.find(fromCache), string::npos) << cached.output;
    EXPECT_NE(compiled.output.find("is not used: it holds the schemas of another catalog."), string::npos)
        << compiled.output;
    EXPECT_EQ(cached.status, 1) << cached.output;
    EXPECT_EQ(compiled.status, 1) << compiled.output;
    // Located at the model file.
    EXPECT_NE(cached.output.find(file + ":"), string::npos) << cached.output;
    EXPECT_EQ(withoutDebugLines(cached.output), withoutDebugLines(compiled.output));
  }
}

}
