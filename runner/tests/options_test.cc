// The runner's options as read from the arguments: a --modulePath value is never the
// project, a last --modulePath is refused, the flags are seen wherever they stand.

#include <list>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "runner/jorvak_xml.h"

using namespace std;
using Options = Jorvak::JorvakXML::Options;

TEST(RunnerOptions, ReadFromTheArguments) {
  struct Case {
    list<string> args;
    set<string> moduleDirs;
    string project;
    bool modulePathWithoutValue;
  };
  const Case cases[] = {
    {{"--modulePath", "a", "m.xml", "--modulePath", "b"}, {"a", "b"}, "m.xml", false},
    {{"--modulePath", "x.xml"}, {"x.xml"}, "", false},
    {{"m.xml", "--modulePath"}, {}, "m.xml", true},
    {{"--donotintegrate", "a.xml", "b.xml"}, {}, "a.xml", false},
    {{"", "-v"}, {}, "", false},  // neither an empty argument nor an option is the project
  };
  for (const Case &c : cases) {
    const Options o(c.args);
    EXPECT_FALSE(o.noArguments);
    set<string> dirs;
    for (const auto &d : o.moduleDirs) dirs.insert(d.string());
    EXPECT_EQ(dirs, c.moduleDirs) << c.args.front();
    EXPECT_EQ(o.projectFile, c.project) << c.args.front();
    EXPECT_EQ(o.modulePathWithoutValue, c.modulePathWithoutValue) << c.args.front();
  }
  EXPECT_TRUE(Options(list<string>{}).noArguments);
}

TEST(RunnerOptions, FlagsAndCatalog) {
  const Options o(list<string>{"--savestatetable", "m.xml", "--stopafterfirststep", "--savefinalstatevector",
                               "--dumpXMLCatalog", "c.xml"});
  EXPECT_TRUE(o.saveStateTable && o.stopAfterFirstStep && o.saveFinalStateVector);
  EXPECT_FALSE(o.doNotIntegrate);
  EXPECT_TRUE(o.dumpXMLCatalog);
  EXPECT_EQ(o.catalogFile, "c.xml");
  const Options last(list<string>{"--dumpXMLCatalog"});
  EXPECT_TRUE(last.dumpXMLCatalog);
  EXPECT_EQ(last.catalogFile, "");
}
