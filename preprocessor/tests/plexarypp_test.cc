// plexarypp driven as a child process on small projects of the kernel's vocabulary; the flat
// files are checked with xmllint against the build's schemas and run by jorvakflatxml, whose
// results are read with h5py.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"

using namespace std;
using jorvak_test::RunResult;

namespace {

const string pv = "http://www.jorvak.org/Plexary";

bool exists(const string &file) {
  struct stat st;
  return stat(file.c_str(), &st) == 0;
}

// A project: a system of the given objects, falling under gravity, integrated over 1 s.
string project(const string &evaluator, const string &objects, const string &parameters = "",
               const string &gravity = "") {
  string g = gravity.empty() ? (evaluator == "python" ? "[0,-9.81,0]" : "[0;-9.81;0]") : gravity;
  string inner = R"(<JorvakProject xmlns="http://www.jorvak.org/JorvakXML" xmlns:pv=")" + pv + R"(">)" +
                 (evaluator.empty() ? "" : "<pv:evaluator>" + evaluator + "</pv:evaluator>") + R"(
  <DynamicSystemSolver name="S" xmlns="http://www.jorvak.org/Jorvak">
    <frames/><contours/><groups/>
    <objects>
)" + objects + R"(
    </objects>
    <links/><constraints/><observers/>
    <environments><JorvakEnvironment><accelerationOfGravity>)" +
                 g + R"(</accelerationOfGravity></JorvakEnvironment></environments>
  </DynamicSystemSolver>
  <DOPRI5Integrator xmlns="http://www.jorvak.org/Jorvak">
    <startTime>0</startTime><endTime>1</endTime><plotStepSize>0.1</plotStepSize>
    <absoluteToleranceScalar>1e-10</absoluteToleranceScalar><relativeToleranceScalar>1e-10</relativeToleranceScalar>
  </DOPRI5Integrator>
</JorvakProject>)";
  if (parameters.empty())
    return inner;
  return R"(<pv:Embed xmlns:pv=")" + pv + R"("><pv:Parameter>)" + parameters + "</pv:Parameter>" + inner +
         "</pv:Embed>";
}

// A body moving along y with the given name, initial velocity and mass texts.
string body(const string &name, const string &v0, const string &mass, const string &inertia) {
  return R"(<RigidBody xmlns="http://www.jorvak.org/Jorvak" xmlns:jv="http://www.jorvak.org/Jorvak" name=")" + name + R"(">
  <plotFeature value="jv:generalizedPosition">1</plotFeature>
  <generalizedInitialVelocity>)" +
         v0 + R"(</generalizedInitialVelocity>
  <mass>)" + mass +
         R"(</mass>
  <inertiaTensor>)" +
         inertia + R"(</inertiaTensor>
  <stateDependentTranslation><TranslationAlongYAxis/></stateDependentTranslation>
</RigidBody>
)";
}

const string pyInertia = "[[0.01,0,0],[0,0.01,0],[0,0,0.01]]";

class Plexarypp : public ::testing::Test {
  protected:
    void SetUp() override {
      char buf[4096];
      ASSERT_NE(getcwd(buf, sizeof(buf)), nullptr);
      oldDir = buf;
      ASSERT_EQ(chdir(dir.path().c_str()), 0);
    }
    void TearDown() override { EXPECT_EQ(chdir(oldDir.c_str()), 0); }

    // Preprocesses project.jvkx into flat.jvkx.
    static RunResult preprocess(const string &projectText, const string &output = "flat.jvkx") {
      jorvak_test::writeFile("project.jvkx", projectText);
      return jorvak_test::run(PLEXARYPP_PROGRAM, {"project.jvkx", output}, {{"PLEXARY_ERROROUTPUT", "GCCNONE"}});
    }
    static void checkSchema(const string &file) {
      RunResult r = jorvak_test::run("xmllint", {"--noout", "--nonet", "--schema", JORVAKPROJECT_XSD, file});
      EXPECT_EQ(r.status, 0) << r.output;
    }
    static RunResult runFlat(const string &file = "flat.jvkx") { return jorvak_test::run(RUNNER_PROGRAM, {file}); }
    // The module folder "mods": a Python module whose schema (namespace urn:generated) is generated.
    static void writeSchemaGeneratingModule() {
      ASSERT_EQ(mkdir("mods", 0755), 0);
      jorvak_test::writeFile("mods/gen.py", R"py(
import xml.etree.ElementTree as ET
def generateXMLSchemaFile():
    return ET.Element("{http://www.w3.org/2001/XMLSchema}schema", targetNamespace="urn:generated")
)py");
      jorvak_test::writeFile("mods/g.jorvakmodule.xml", R"(<JorvakModule xmlns="http://www.jorvak.org/JorvakModule">
  <libraries/><schemas><PythonGenerated moduleName="gen" location="."/></schemas></JorvakModule>)");
    }
    static void python(const string &script) {
      jorvak_test::writeFile("check.py", script);
      RunResult r = jorvak_test::run("/usr/bin/python3", {"check.py"});
      EXPECT_EQ(r.status, 0) << r.output;
    }

    jorvak_test::TestDirectory dir{"plexarypp-"};
    string oldDir;
};

// Parameters, an Embed of a file repeated three times with a counter in a name and a value:
// the flat file has the copies, no Embed and no Parameter, evaluator xmlflat, numbers as
// written by the evaluator; the runner runs it.
TEST_F(Plexarypp, PythonEmbedRunsFlat) {
  jorvak_test::writeFile("body.jvkmx", body("Body{i}", "[i]", "b/6", pyInertia));
  RunResult r = preprocess(project("python", R"(<pv:Embed href="body.jvkmx" count="3" counterName="i"/>)",
                                   R"(<pv:scalarParameter name="a">1</pv:scalarParameter>
                                      <pv:scalarParameter name="b">2*a</pv:scalarParameter>)"));
  ASSERT_EQ(r.status, 0) << r.output;
  // Messages: the start, one line per copy, the file parsed once, the end.
  EXPECT_NE(r.output.find("Start XML preprocessing."), string::npos) << r.output;
  for (string n : {"1", "2", "3"})
    EXPECT_NE(r.output.find("Embed \"body.jvkmx\" (" + n + "/3)"), string::npos) << r.output;
  EXPECT_NE(r.output.find("Load, parse and validate file \"body.jvkmx\""), string::npos);
  EXPECT_EQ(r.output.find("Reuse cached file \"body.jvkmx\""), string::npos);
  EXPECT_NE(r.output.find("Finished XML preprocessing in "), string::npos);

  string flat = jorvak_test::readFile("flat.jvkx");
  for (string name : {"Body0", "Body1", "Body2"})
    EXPECT_NE(flat.find("name=\"" + name + "\""), string::npos) << flat;
  EXPECT_EQ(flat.find("pv:Embed"), string::npos) << flat;
  EXPECT_EQ(flat.find("Parameter>"), string::npos) << flat;
  EXPECT_NE(flat.find(">xmlflat<"), string::npos) << flat;
  EXPECT_NE(flat.find("<mass>0.3333333333333333</mass>"), string::npos) << flat;
  checkSchema("flat.jvkx");

  r = runFlat();
  ASSERT_EQ(r.status, 0) << r.output;
  python(R"py(
import h5py
f = h5py.File("S.jvkh5", "r")
for i, expected in enumerate([-4.905, -3.905, -2.905]):
    d = f["/objects/Body%d/data" % i]
    labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs["Column Label"]]
    y = d[-1, labels.index("generalized position (0)")]
    assert abs(d[-1, 0] - 1) < 1e-12 and abs(y - expected) < 1e-8, (i, y)
)py");
}

// Octave, the default evaluator (no evaluator element): counters from 1.
TEST_F(Plexarypp, OctaveEmbedRunsFlat) {
  jorvak_test::writeFile("body.jvkmx", body("Body{i}", "[i]", "b/6", "[0.01,0,0;0,0.01,0;0,0,0.01]"));
  RunResult r = preprocess(project("", R"(<pv:Embed href="body.jvkmx" count="3" counterName="i"/>)",
                                   R"(<pv:scalarParameter name="a">1</pv:scalarParameter>
                                      <pv:scalarParameter name="b">2*a</pv:scalarParameter>)",
                                   "[0;-9.81;0]"));
  ASSERT_EQ(r.status, 0) << r.output;
  string flat = jorvak_test::readFile("flat.jvkx");
  for (string name : {"Body1", "Body2", "Body3"})
    EXPECT_NE(flat.find("name=\"" + name + "\""), string::npos) << flat;
  EXPECT_NE(flat.find("<mass>0.3333333333333333</mass>"), string::npos) << flat;
  checkSchema("flat.jvkx");
  r = runFlat();
  ASSERT_EQ(r.status, 0) << r.output;
  python(R"py(
import h5py
f = h5py.File("S.jvkh5", "r")
for i in (1, 2, 3):
    d = f["/objects/Body%d/data" % i]
    assert abs(d[-1, 1] - (i - 4.905)) < 1e-8, (i, d[-1, :])
)py");

  ASSERT_EQ(unlink("flat.jvkx"), 0);
  r = preprocess(project("octave", body("B", "[0]", "nosuchname", "[0.01,0,0;0,0.01,0;0,0,0.01]")));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Caught octave exception 'nosuchname' undefined"), string::npos) << r.output;
  EXPECT_FALSE(exists("flat.jvkx"));
}

// The literal evaluator counts from 1 and has no names: a counter in a partial evaluation
// is an error; counters in plain numbers work.
TEST_F(Plexarypp, XmlflatCountsFromOneAndHasNoNames) {
  jorvak_test::writeFile("body.jvkmx", body("Body{i}", "[1]", "1", "[0.01,0,0;0,0.01,0;0,0,0.01]"));
  RunResult r = preprocess(project("xmlflat", R"(<pv:Embed href="body.jvkmx" count="3" counterName="i"/>)"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("body.jvkmx:1: [ecount=1] Partial evaluations can only be of type scalar or string."),
            string::npos)
    << r.output;
  EXPECT_NE(r.output.find("project.jvkx:5: [ecount=1] included from here"), string::npos) << r.output;
  EXPECT_FALSE(exists("flat.jvkx"));

  jorvak_test::writeFile("body.jvkmx", body("Body", "[1]", "1", "[0.01,0,0;0,0.01,0;0,0,0.01]"));
  r = preprocess(project("xmlflat", R"(<pv:Embed href="body.jvkmx"/>)"));
  ASSERT_EQ(r.status, 0) << r.output;
  checkSchema("flat.jvkx");
}

// A scalar is written as an integer only when it is one: a tiny value keeps its value in the
// flat file, with the Python and with the Octave evaluator.
TEST_F(Plexarypp, TinyScalarsAreWrittenAsTheyAre) {
  struct Case {
      const char *value;
      double written;
      bool integer; // written as an integer
  } cases[] = {{"1e-20", 1e-20, false}, {"1e-17", 1e-17, false}, {"-1e-30", -1e-30, false},
               {"2 + 1e-16", 2, true},  {"3.0", 3, true}};
  for (const char *evaluator : {"python", "octave"})
    for (const Case &c : cases) {
      SCOPED_TRACE(string(evaluator) + " " + c.value);
      unlink("flat.jvkx");
      RunResult r = preprocess(project(evaluator, body("B", "[0]", "m", evaluator == string("python") ? pyInertia : "eye(3)"),
                                       string(R"(<pv:scalarParameter name="m">)") + c.value + "</pv:scalarParameter>"));
      ASSERT_EQ(r.status, 0) << r.output;
      const string flat = jorvak_test::readFile("flat.jvkx");
      const size_t at = flat.find("<mass>");
      ASSERT_NE(at, string::npos) << flat;
      const string text = flat.substr(at + 6, flat.find('<', at + 6) - at - 6);
      if (c.integer)
        EXPECT_EQ(text, to_string(static_cast<int>(c.written)));
      else
        EXPECT_NEAR(stod(text), c.written, 1e-15 * fabs(c.written)) << text;
    }
}

// Mass on a spring (unloaded length 1): parameters m, k = 4 m and the displacement x0 =
// 0.1; the displacement is 0.1 cos 2t.
TEST_F(Plexarypp, MassSpringFromParameters) {
  string model = R"(<pv:Embed xmlns:pv=")" + pv + R"(">
  <pv:Parameter>
    <pv:scalarParameter name="m">0.5</pv:scalarParameter>
    <pv:scalarParameter name="k">4*m</pv:scalarParameter>
    <pv:scalarParameter name="x0">0.1</pv:scalarParameter>
  </pv:Parameter>
<JorvakProject xmlns="http://www.jorvak.org/JorvakXML">
  <pv:evaluator>python</pv:evaluator>
  <DynamicSystemSolver name="MassSpring" xmlns="http://www.jorvak.org/Jorvak">
    <frames/><contours/><groups/>
    <objects>
      <RigidBody name="Mass" xmlns:jv="http://www.jorvak.org/Jorvak">
        <plotFeature value="jv:generalizedPosition">1</plotFeature>
        <generalizedInitialPosition>[1+x0]</generalizedInitialPosition>
        <mass>m</mass>
        <inertiaTensor>[[0.01,0,0],[0,0.01,0],[0,0,0.01]]</inertiaTensor>
        <stateDependentTranslation><TranslationAlongXAxis/></stateDependentTranslation>
      </RigidBody>
    </objects>
    <links>
      <SpringDamper name="Spring">
        <connect ref2="../Object[Mass]/Frame[C]"/>
        <forceFunction><LinearSpringDamperForce>
          <stiffnessCoefficient>k</stiffnessCoefficient><dampingCoefficient>0</dampingCoefficient>
        </LinearSpringDamperForce></forceFunction>
        <unloadedLength>1</unloadedLength>
      </SpringDamper>
    </links>
    <constraints/><observers/>
    <environments><JorvakEnvironment><accelerationOfGravity>[0,0,0]</accelerationOfGravity></JorvakEnvironment></environments>
  </DynamicSystemSolver>
  <DOPRI5Integrator xmlns="http://www.jorvak.org/Jorvak">
    <startTime>0</startTime><endTime>3</endTime><plotStepSize>0.01</plotStepSize>
    <absoluteToleranceScalar>1e-10</absoluteToleranceScalar><relativeToleranceScalar>1e-10</relativeToleranceScalar>
  </DOPRI5Integrator>
</JorvakProject>
</pv:Embed>)";
  RunResult r = preprocess(model);
  ASSERT_EQ(r.status, 0) << r.output;
  checkSchema("flat.jvkx");
  r = runFlat();
  ASSERT_EQ(r.status, 0) << r.output;
  python(R"py(
import h5py, numpy as np
from scipy.integrate import solve_ivp
d = h5py.File("MassSpring.jvkh5", "r")["/objects/Mass/data"]
labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs["Column Label"]]
t = d[:, labels.index("time")]
x = d[:, labels.index("generalized position (0)")]
err = np.max(np.abs(x - 1 - 0.1 * np.cos(2 * t)))
assert err < 1e-5, err
m, k = 0.5, 2.0
s = solve_ivp(lambda t, y: [y[1], -k / m * y[0]], (0, 3), [0.1, 0], t_eval=t, rtol=1e-11, atol=1e-12)
err = np.max(np.abs(x - 1 - s.y[0]))
assert err < 1e-5, err
)py");
}

// Errors of Embed and of Python code: the message, the place, exit status 1, no output.
TEST_F(Plexarypp, ErrorsNameThePlaceAndWriteNothing) {
  jorvak_test::writeFile("body.jvkmx", body("B", "[0]", "1", pyInertia));
  const string inlineBody = body("B", "[0]", "1", pyInertia);
  struct Case {
      string objects, parameters, message;
  } cases[] = {
    {R"(<pv:Embed href="body.jvkmx">)" + inlineBody + "</pv:Embed>", "",
     "Only the href attribute OR a child element (expect pv:Parameter) is allowed in Embed!"},
    {R"(<pv:Embed/>)", "", "Only the href attribute OR a child element (expect pv:Parameter) is allowed in Embed!"},
    {R"(<pv:Embed href="body.jvkmx" count="2"/>)", "",
     "Only both, the count and counterName attribute must be given or none of both!"},
    {R"(<pv:Embed href="nosuch.jvkmx"/>)", "", "Embed file \"nosuch.jvkmx\" not found."},
    {R"(<pv:Embed href="body.jvkmx" count="1.5" counterName="i"/>)", "",
     "The count attribute of an Embed must evaluate to a non-negative integer; it is 1.5."},
    {body("B", "[0]", "x = 1", pyInertia), "",
     "Invalid expression or statement does not define the 'ret' variable in expression:\nx = 1"},
    {body("B", "[0]", "1/0", pyInertia), "", "Python exception:\n"},
    {body("B", "[0]", "\n  x = 1\n ret = 2", pyInertia), "", "Unexpected indentation at line 2: "},
    {body("B", "[0]", "nosuchname", pyInertia), "", "NameError"},
    {body("B", "[0]", "1", pyInertia), R"(<pv:scalarParameter name="p">1/0</pv:scalarParameter>)",
     "ZeroDivisionError"},
    {body("B", "[0]", "'text'", pyInertia), "", "Value is not of type scalar"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.objects);
    RunResult r = preprocess(project("python", c.objects, c.parameters));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.message), string::npos) << r.output;
    // file:line: and the XPath of the element concerned.
    EXPECT_NE(r.output.find(".jvk"), string::npos) << r.output;
    EXPECT_FALSE(exists("flat.jvkx"));
  }
  // The default error format of plexarypp names file, line and XPath.
  jorvak_test::writeFile("project.jvkx", project("python", body("B", "[0]", "1/0", pyInertia)));
  RunResult r = jorvak_test::run(PLEXARYPP_PROGRAM, {"project.jvkx", "flat.jvkx"}, {}, jorvak_test::ChildProcess::Errors::merge);
  EXPECT_NE(r.output.find("project.jvkx:8: [/{http://www.jorvak.org/JorvakXML}JorvakProject[1]/"), string::npos)
    << r.output;
  EXPECT_FALSE(exists("flat.jvkx"));
}

// A flat file that cannot be written whole (a full disk, here a file-size limit with SIGXFSZ
// ignored): status 1, the file and the cause named, the flat file of before kept and no
// part of the new one left; at the first byte, in the middle and at the last byte.
TEST_F(Plexarypp, AFlatFileThatCannotBeWrittenWholeLeavesTheOldOne) {
  ASSERT_EQ(preprocess(project("python", body("B", "[0]", "1", pyInertia))).status, 0);
  struct stat st {};
  ASSERT_EQ(stat("flat.jvkx", &st), 0);
  const long long whole = static_cast<long long>(st.st_size);
  jorvak_test::writeFile("flat.jvkx", "the flat file of before");
  for (const long long limit : {0LL, whole / 2, whole - 1}) {
    SCOPED_TRACE("limit " + to_string(limit));
    RunResult r = jorvak_test::runWithFileSizeLimit(limit, PLEXARYPP_PROGRAM, {"project.jvkx", "flat.jvkx"});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Writing flat.jvkx failed: File too large"), string::npos) << r.output;
    EXPECT_EQ(jorvak_test::readFile("flat.jvkx"), "the flat file of before");
    RunResult parts = jorvak_test::run("/bin/sh", {"-c", "ls -a | grep part || true"});
    EXPECT_EQ(parts.output, "");
  }
}

// Count 0 embeds nothing, also of a missing file; the root Embed must give one element.
TEST_F(Plexarypp, EmbedCountsAndConditions) {
  jorvak_test::writeFile("body.jvkmx", body("Body{i}", "[i]", "1", pyInertia));
  RunResult r = preprocess(project("python", R"(<pv:Embed href="nosuch.jvkmx" count="0" counterName="i"/>
      <pv:Embed href="body.jvkmx" count="3" counterName="i" onlyif="i != 1"/>)"));
  ASSERT_EQ(r.status, 0) << r.output;
  string flat = jorvak_test::readFile("flat.jvkx");
  EXPECT_NE(flat.find("Body0"), string::npos);
  EXPECT_EQ(flat.find("Body1"), string::npos);
  EXPECT_NE(flat.find("Body2"), string::npos);
  EXPECT_NE(r.output.find("Skip embeding \"body.jvkmx\" (2/3); onlyif attribute is false"), string::npos) << r.output;

  jorvak_test::writeFile("project.jvkx", "");
  string twoRoots = R"(<pv:Embed xmlns:pv=")" + pv + R"(" count="2" counterName="n">)" + project("python", "") +
                    "</pv:Embed>";
  r = preprocess(twoRoots);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("An Embed being the root XML node must expand to exactly one element."), string::npos)
    << r.output;
}

// Units, convertUnit, the parameter value hidden during a conversion only, a unit unknown to
// the measurement list (refused by validation, at its line).
TEST_F(Plexarypp, Units) {
  // 5 mm is 0.005 m, convertUnit adds one, the outer value is 7 again afterwards.
  string p = project("python", body("B", "[value]", "len*1000+plus", pyInertia),
              R"(<pv:scalarParameter name="value">7</pv:scalarParameter>
                 <pv:scalarParameter name="len" unit="mm">5</pv:scalarParameter>
                 <pv:scalarParameter name="plus" convertUnit="value+1">5</pv:scalarParameter>)");
  RunResult r = preprocess(p);
  ASSERT_EQ(r.status, 0) << r.output;
  string flat = jorvak_test::readFile("flat.jvkx");
  EXPECT_NE(flat.find("<mass>11</mass>"), string::npos) << flat;
  EXPECT_NE(flat.find("<generalizedInitialVelocity>[7]</generalizedInitialVelocity>"), string::npos) << flat;

  r = preprocess(project("python", body("B", "[0]", "len", pyInertia),
                         R"(<pv:scalarParameter name="len" unit="furlong">5</pv:scalarParameter>)"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("project.jvkx:1: Error: value 'furlong' not in enumeration"), string::npos) << r.output;
}

// The unit of a value element is one of its quantity; elements whose quantity is open take
// any unit of the table. A unit of another quantity is refused by validation at its line.
TEST_F(Plexarypp, UnitsOfTheElementsQuantity) {
  const string model = project("python", body("B", "[0]", "1", pyInertia));
  struct Case {
      string from, to, expected; // in the flat file, or the error
  } cases[] = {
    {"<mass>1</mass>", R"(<mass unit="mm">1500</mass>)", "Error: value 'mm' not in enumeration"},
    {"<mass>1</mass>", R"(<mass unit="g">1500</mass>)", "<mass>1.5</mass>"},
    {"<mass>1</mass>", R"(<mass convertUnit="value*2">1</mass>)", "<mass>2</mass>"},
    {"<inertiaTensor>", R"(<inertiaTensor unit="kg*mm^2">)", "<inertiaTensor>[1e-08,0,0; 0,1e-08,0; 0,0,1e-08]"},
    {"<inertiaTensor>", R"(<inertiaTensor unit="kg">)", "Error: value 'kg' not in enumeration"},
    {"<endTime>1</endTime>", R"(<endTime unit="ms">1000</endTime>)", "<endTime>1</endTime>"},
    {"<endTime>1</endTime>", R"(<endTime unit="m">1</endTime>)", "Error: value 'm' not in enumeration"},
    {"<accelerationOfGravity>[0,-9.81,0]", R"(<accelerationOfGravity unit="mm/s^2">[0,-9810,0])",
     "<accelerationOfGravity>[0; -9.81; 0]"},
    // A generalized velocity has no fixed quantity: any unit of the table, none outside it.
    {"<generalizedInitialVelocity>[0]", R"(<generalizedInitialVelocity unit="km">[2])", "<generalizedInitialVelocity>[2000]"},
    {"<generalizedInitialVelocity>[0]", R"(<generalizedInitialVelocity unit="furlong">[2])",
     "Error: value 'furlong' not in enumeration"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.to);
    string text = model;
    size_t at = text.find(c.from);
    ASSERT_NE(at, string::npos);
    text.replace(at, c.from.size(), c.to);
    unlink("flat.jvkx");
    RunResult r = preprocess(text);
    if (c.expected.compare(0, 6, "Error:") != 0) {
      ASSERT_EQ(r.status, 0) << r.output;
      EXPECT_NE(jorvak_test::readFile("flat.jvkx").find(c.expected), string::npos) << jorvak_test::readFile("flat.jvkx");
      continue;
    }
    EXPECT_EQ(r.status, 1);
    const string line = to_string(1 + count(text.begin(), text.begin() + at, '\n'));
    EXPECT_NE(r.output.find("project.jvkx:" + line + ": " + c.expected), string::npos) << r.output;
    EXPECT_FALSE(exists("flat.jvkx"));
  }
}

// A value without dimension (here the restitution coefficient of the shipped bouncing ball)
// takes only the units of no dimension: a length unit is refused at its line, not converted.
TEST_F(Plexarypp, DimensionlessValuesTakeNoUnitOfAQuantity) {
  const string model = jorvak_test::readFile(string(JORVAK_MODEL_DIR) + "/bouncing_ball.jorvak.xml");
  const string from = "<restitutionCoefficient>0.5</restitutionCoefficient>";
  const size_t at = model.find(from);
  ASSERT_NE(at, string::npos);
  const string line = to_string(1 + count(model.begin(), model.begin() + at, '\n'));
  struct Case {
      string to, expected;
  } cases[] = {
    {R"(<restitutionCoefficient unit="mm">500</restitutionCoefficient>)", "Error: value 'mm' not in enumeration"},
    {R"(<restitutionCoefficient unit="s">0.5</restitutionCoefficient>)", "Error: value 's' not in enumeration"},
    {R"(<restitutionCoefficient unit="%">50</restitutionCoefficient>)", from},
    {R"(<restitutionCoefficient unit="-">0.5</restitutionCoefficient>)", from},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.to);
    string text = model;
    text.replace(at, from.size(), c.to);
    unlink("flat.jvkx");
    RunResult r = preprocess(text);
    if (c.expected.compare(0, 6, "Error:") == 0) {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.output.find("project.jvkx:" + line + ": " + c.expected), string::npos) << r.output;
      EXPECT_FALSE(exists("flat.jvkx"));
    } else {
      ASSERT_EQ(r.status, 0) << r.output;
      EXPECT_NE(jorvak_test::readFile("flat.jvkx").find(c.expected), string::npos);
    }
  }
}

// SIGINT or SIGTERM while an evaluator runs a loop that never ends, the program started by
// setsid (no terminal, as a batch system starts it): the evaluation ends with the interpreter's
// interrupt as an error, the program exits with 1 (no signal, no crash) and writes nothing. The
// loop as a value and as a parameter of the root Embed, whose first evaluation (the
// overwritable parameters) took the interrupt for a parameter that cannot be evaluated and
// then left the interpreter's own SIGINT handler in place, which crashed at the next SIGINT.
TEST_F(Plexarypp, InterruptEndsAnEvaluationWithAnError) {
  struct Case {
    const char *evaluator, *loop, *message;
  };
  const Case cases[] = {
      {"octave", "fclose(fopen('started','w')); while true; end; ret = 1;", "Interrupt exception"},
      {"python", "open('started','w').close()\nwhile True: pass\nret=1", "KeyboardInterrupt"},
  };
  for (const Case &c : cases)
    for (bool asParameter : {false, true})
      for (const char *program : {PLEXARYPP_PROGRAM, JORVAKXML_PROGRAM})
        for (int sig : {SIGINT, SIGTERM}) {
          SCOPED_TRACE(string(c.evaluator) + (asParameter ? " parameter " : " value ") + program + " " + strsignal(sig));
          unlink("started");
          const bool python = c.evaluator == string("python");
          const string inertia = python ? pyInertia : "[0.01,0,0;0,0.01,0;0,0,0.01]";
          jorvak_test::writeFile("project.jvkx",
                                 asParameter ? project(c.evaluator, body("B", "[0]", "m", inertia),
                                                       "<pv:scalarParameter name=\"m\">" + string(c.loop) + "</pv:scalarParameter>")
                                             : project(c.evaluator, body("B", "[0]", c.loop, inertia)));
          vector<string> args{program, "project.jvkx"};
          if (program == string(PLEXARYPP_PROGRAM))
            args.push_back("flat.jvkx");
          jorvak_test::ChildProcess child("setsid", args, {{"PLEXARY_ERROROUTPUT", "GCCNONE"}});
          for (int waited = 0; !exists("started") && waited < 60000; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          ASSERT_TRUE(exists("started"));
          child.signal(sig);
          // Bounded: a program that takes no notice of the signal fails the case, not the run.
          const string before = child.pending();
          const string message = child.waitFor(c.message, 30000);
          if (message.empty()) {
            const string output = before + child.pending();
            child.killAndReap();
            ADD_FAILURE() << "still running 30 s after the signal: " << output;
            continue;
          }
          const RunResult r = child.finish();
          EXPECT_EQ(r.signal, 0) << r.output;
          EXPECT_EQ(r.status, 1) << r.output;
          EXPECT_EQ((before + r.output).find("not provided as overwritable parameter"), string::npos) << before << r.output;
          EXPECT_FALSE(exists("flat.jvkx"));
        }
}

TEST_F(Plexarypp, UsageAndArguments) {
  RunResult r = jorvak_test::run(PLEXARYPP_PROGRAM, {"only-one"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Usage: plexarypp"), string::npos);
  r = jorvak_test::run(PLEXARYPP_PROGRAM, {"nosuch.jvkx", "flat.jvkx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(exists("flat.jvkx"));
}

// An unknown evaluator (at the element that names it, with the evaluators there are), and a
// name that could reach a file elsewhere.
TEST_F(Plexarypp, EvaluatorNames) {
  RunResult r = preprocess(project("nosuch", ""));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("project.jvkx:1: Unable to load the evaluator named 'nosuch'.\nThere is no plug-in "),
            string::npos)
    << r.output;
  EXPECT_NE(r.output.find("; the evaluators found are: octave, python, xmlflat."), string::npos) << r.output;
  r = preprocess(project("../../tmp/x", ""));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Invalid evaluator name '../../tmp/x'"), string::npos) << r.output;
}

// A flat model gets the same verdict from jorvakflatxml and from jorvakxml: both validate
// it through the build's catalog, so that a misspelt optional setting is an error naming
// the element and the file, not dropped.
TEST_F(Plexarypp, BothRunnersGiveTheSameVerdict) {
  const string flat = project("xmlflat", body("B", "[0]", "1", "[0.01,0,0;0,0.01,0;0,0,0.01]"));
  struct Case {
      const char *what;
      string from, to, named;
  } cases[] = {
    {"valid", "", "", ""},
    {"misspelt optional setting", "<relativeToleranceScalar>1e-10</relativeToleranceScalar>",
     "<relativeToleranceScalr>1e-10</relativeToleranceScalr>", "relativeToleranceScalr"},
    {"unknown element in a body", "<mass>1</mass>", "<mass>1</mass><colour>red</colour>", "colour"},
    {"elements out of order", "<mass>1</mass>\n  <inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>",
     "<inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>\n  <mass>1</mass>", "inertiaTensor"},
    {"text for a number", "<endTime>1</endTime>", "<endTime>one</endTime>", "model.jvkx:"},
  };
  for (const Case &c : cases) {
    string text = flat;
    if (!c.from.empty()) {
      size_t at = text.find(c.from);
      ASSERT_NE(at, string::npos) << c.what;
      text.replace(at, c.from.size(), c.to);
    }
    jorvak_test::writeFile("model.jvkx", text);
    for (const char *program : {RUNNER_PROGRAM, JORVAKXML_PROGRAM}) {
      RunResult r = jorvak_test::run(program, {"--donotintegrate", "model.jvkx"});
      if (c.named.empty()) {
        EXPECT_EQ(r.status, 0) << c.what << ", " << program << ": " << r.output;
        continue;
      }
      EXPECT_EQ(r.status, 1) << c.what << ", " << program << ": " << r.output;
      EXPECT_NE(r.output.find("model.jvkx:"), string::npos) << c.what << ", " << program << ": " << r.output;
      EXPECT_NE(r.output.find(c.named), string::npos) << c.what << ", " << program << ": " << r.output;
    }
  }
}

// The private folder of schemas generated by a Python module goes at the end of every run of
// jorvakxml and jorvakflatxml that made one; a dumped catalog names copies beside it, which stay.
TEST_F(Plexarypp, GeneratedSchemasLeaveNoFolderBehind) {
  writeSchemaGeneratingModule();
  ASSERT_EQ(mkdir("tmp", 0700), 0);
  jorvak_test::writeFile("model.jvkx", project("xmlflat", body("B", "[0]", "1", "[0.01,0,0;0,0.01,0;0,0,0.01]")));
  const jorvak_test::Environment tmp{{"TMPDIR", dir.path() + "/tmp"}};
  auto leftInTmp = [&] {
    RunResult ls = jorvak_test::run("ls", {"-A", "tmp"});
    return ls.output;
  };
  struct Case {
      const char *what, *program;
      vector<string> args;
  } cases[] = {
    {"catalog dump", JORVAKXML_PROGRAM, {"--modulePath", "mods", "--dumpXMLCatalog", "c.xml"}},
    {"jorvakxml run", JORVAKXML_PROGRAM, {"--modulePath", "mods", "--donotintegrate", "model.jvkx"}},
    {"jorvakflatxml run", RUNNER_PROGRAM, {"--modulePath", "mods", "--donotintegrate", "model.jvkx"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = jorvak_test::run(c.program, c.args, tmp);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(leftInTmp(), "");
  }
  python(R"py(
import os, xml.etree.ElementTree as ET
gen = [u.get("uri") for u in ET.parse("c.xml").getroot() if u.get("name") == "urn:generated"]
assert len(gen) == 1 and gen[0] == os.path.abspath("c.xml.schemas/.jorvakmodule.python.gen.xsd"), gen
assert ET.parse(gen[0]).getroot().get("targetNamespace") == "urn:generated"
)py");
}

// A flat file (evaluator xmlflat, as written by hand) with values in other units gives, through
// jorvakflatxml and through jorvakxml, the results of the same model in SI units: the values are
// converted by the unit table, not read as SI numbers.
TEST_F(Plexarypp, FlatFileUnitsGiveTheResultsOfSIUnits) {
  auto model = [](const string &name) { return string(JORVAK_MODEL_DIR) + "/" + name + ".jorvak.xml"; };
  const string angleAt = "<frames>"; // the rod's frames
  struct Case {
      const char *quantity, *model, *plotFile;
      string from, si, other;
  } cases[] = {
    {"length", "mass_spring_damper", "MassSpringDamper.jvkh5", "<unloadedLength>1</unloadedLength>",
     "<unloadedLength>1</unloadedLength>", R"(<unloadedLength unit="mm">1000</unloadedLength>)"},
    {"mass", "mass_spring_damper", "MassSpringDamper.jvkh5", "<mass>2</mass>", "<mass>2</mass>",
     R"(<mass unit="g">2000</mass>)"},
    {"moment of inertia (matrix)", "mass_spring_damper", "MassSpringDamper.jvkh5",
     "<inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>",
     "<inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>",
     R"(<inertiaTensor unit="kg*mm^2">[10000,0,0;0,10000,0;0,0,10000]</inertiaTensor>)"},
    {"time", "mass_spring_damper", "MassSpringDamper.jvkh5", "<endTime>2</endTime>", "<endTime>2</endTime>",
     R"(<endTime unit="ms">2000</endTime>)"},
    {"angle (vector)", "pendulum", "Pendulum.jvkh5", angleAt,
     "<generalizedInitialPosition>[-0.3490658503988659]</generalizedInitialPosition>" + angleAt,
     R"(<generalizedInitialPosition unit="degree">[-20]</generalizedInitialPosition>)" + angleAt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.quantity);
    const string si = jorvak_test::writeVariant(model(c.model), {{c.from, c.si}});
    const string other = jorvak_test::writeVariant(model(c.model), {{c.from, c.other}});
    RunResult r = runFlat(si);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(rename(c.plotFile, "si.jvkh5"), 0);
    for (const char *program : {RUNNER_PROGRAM, JORVAKXML_PROGRAM}) {
      SCOPED_TRACE(program);
      r = jorvak_test::run(program, {other});
      ASSERT_EQ(r.status, 0) << r.output;
      python(string(R"py(
import h5py, numpy as np
si, other = h5py.File("si.jvkh5", "r"), h5py.File(")py") + c.plotFile + R"py(", "r")
names = []
si.visititems(lambda name, node: names.append(name) if isinstance(node, h5py.Dataset) else None)
assert names
for name in names:
    assert np.array_equal(si[name][()], other[name][()]), (name, si[name][()], other[name][()])
)py");
    }
  }
}

// What a flat file cannot convert is refused at its line: a conversion that needs an interpreter
// and a unit of a text by both runners. A vector written entry by entry with a unit both runners
// convert, as the preprocessor does.
TEST_F(Plexarypp, FlatFileUnitsRefused) {
  const string flat = project("xmlflat", body("B", "[0]", "1", "[0.01,0,0;0,0.01,0;0,0,0.01]"));
  const string needsInterpreter = "cannot be evaluated without an interpreter";
  struct Case {
      string from, to, flatMessage, jorvakxmlMessage; // jorvakxml runs it without a message
  } cases[] = {
    {"<generalizedInitialVelocity>[0]</generalizedInitialVelocity>",
     R"(<generalizedInitialVelocity unit="km"><pv:xmlVector><pv:ele>2</pv:ele></pv:xmlVector></generalizedInitialVelocity>)",
     "", ""},
    {"<mass>1</mass>", R"x(<mass convertUnit="exp(value)">1</mass>)x",
     "The unit conversion 'exp(value)' " + needsInterpreter + " (unexpected 'e' at character 1)",
     "The unit conversion 'exp(value)' " + needsInterpreter + " (unexpected 'e' at character 1)"},
    {"<mass>1</mass>", R"(<mass convertUnit="value*">1</mass>)",
     "The unit conversion 'value*' " + needsInterpreter + " (the expression ends too early",
     "The unit conversion 'value*' " + needsInterpreter + " (the expression ends too early"},
    {"<mass>1</mass>", R"(<mass unit="g">'heavy'</mass>)", "A unit converts numbers only, not ''heavy''.",
     "Value is not of type scalar"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.to);
    string text = flat;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, string::npos);
    text.replace(at, c.from.size(), c.to);
    jorvak_test::writeFile("model.jvkx", text);
    const string line = to_string(1 + count(text.begin(), text.begin() + at, '\n'));
    for (auto [program, message] : {pair{RUNNER_PROGRAM, c.flatMessage}, pair{JORVAKXML_PROGRAM, c.jorvakxmlMessage}}) {
      RunResult r = jorvak_test::run(program, {"--donotintegrate", "model.jvkx"}, {{"PLEXARY_ERROROUTPUT", "GCCNONE"}});
      EXPECT_EQ(r.status, message.empty() ? 0 : 1) << program << ": " << r.output;
      if (!message.empty()) {
        EXPECT_NE(r.output.find("model.jvkx:" + line + ": " + message), string::npos) << program << ": " << r.output;
      }
    }
  }
}

// jorvakxml: the catalog of the core schemas, names from the schemas' targetNamespace, paths
// absolute; a schema generated by a Python module is written into a private directory, not
// into the current one; a project preprocessed in memory runs like its flat file.
TEST_F(Plexarypp, JorvakxmlCatalogAndRun) {
  RunResult r = jorvak_test::run(JORVAKXML_PROGRAM, {"--dumpXMLCatalog", "c.xml"});
  ASSERT_EQ(r.status, 0) << r.output;
  python(R"py(
import os, xml.etree.ElementTree as ET
ns = "{urn:oasis:names:tc:entity:xmlns:xml:catalog}"
root = ET.parse("c.xml").getroot()
assert root.tag == ns + "catalog", root.tag
uris = root.findall(ns + "uri")
# The four core vocabularies and one per model module (installed in share/jorvakmodules).
modules = ["JorvakControl", "JorvakFlexibleBody", "JorvakPhysics", "JorvakHydraulics", "JorvakInterface"]
names = [u.get("name") for u in uris]
assert len(uris) == 4 + len(modules), names
for m in modules:
    assert any(n.endswith("/" + m) for n in names), (m, names)
for u in uris:
    assert os.path.isabs(u.get("uri")), u.get("uri")
    assert ET.parse(u.get("uri")).getroot().get("targetNamespace") == u.get("name"), u.get("name")
)py");

  writeSchemaGeneratingModule();
  r = jorvak_test::run(JORVAKXML_PROGRAM, {"--modulePath", "mods", "--dumpXMLCatalog", "c.xml"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(exists(".jorvakmodule.python.gen.xsd"));
  python(R"py(
import os, xml.etree.ElementTree as ET
ns = "{urn:oasis:names:tc:entity:xmlns:xml:catalog}"
gen = [u.get("uri") for u in ET.parse("c.xml").getroot() if u.get("name") == "urn:generated"]
assert len(gen) == 1 and os.path.isabs(gen[0]) and os.path.dirname(gen[0]) != os.getcwd(), gen
assert open(gen[0]).read().startswith("<?xml version='1.0' encoding='UTF-8'?>"), open(gen[0]).read()
)py");

  jorvak_test::writeFile("body.jvkmx", body("Body{i}", "[i]", "1", pyInertia));
  jorvak_test::writeFile("project.jvkx", project("python", R"(<pv:Embed href="body.jvkmx" count="2" counterName="i"/>)"));
  r = jorvak_test::run(JORVAKXML_PROGRAM, {"project.jvkx"});
  ASSERT_EQ(r.status, 0) << r.output;
  python(R"py(
import h5py
d = h5py.File("S.jvkh5", "r")["/objects/Body1/data"]
assert abs(d[-1, 1] - (1 - 4.905)) < 1e-8, d[-1, :]
)py");
  r = jorvak_test::run(JORVAKXML_PROGRAM, {"nosuch.jvkx"});
  EXPECT_EQ(r.status, 1);
}

// Bodies repeated by an Embed counter hang in a chain of springs repeated by the same counter,
// each watched by an observer repeated so: every reference is written with the counter. Run
// by jorvakxml, damped to rest: spring k carries the weight of the n - k bodies below it.
TEST_F(Plexarypp, SpringChainBetweenRepeatedBodies) {
  jorvak_test::writeFile("project.jvkx", R"(<pv:Embed xmlns:pv=")" + pv + R"(">
  <pv:Parameter>
    <pv:scalarParameter name="n">4</pv:scalarParameter>
    <pv:scalarParameter name="m">1.5</pv:scalarParameter>
    <pv:scalarParameter name="c">100</pv:scalarParameter>
    <pv:scalarParameter name="l0">0.5</pv:scalarParameter>
  </pv:Parameter>
<JorvakProject xmlns="http://www.jorvak.org/JorvakXML">
  <pv:evaluator>python</pv:evaluator>
  <DynamicSystemSolver name="Chain" xmlns="http://www.jorvak.org/Jorvak" xmlns:jv="http://www.jorvak.org/Jorvak">
    <frames/><contours/><groups/>
    <objects>
      <pv:Embed count="n" counterName="i">
        <RigidBody name="Rod{i}">
          <generalizedInitialPosition>[-(i + 1) * l0]</generalizedInitialPosition>
          <mass>m</mass>
          <inertiaTensor>[[0.01,0,0],[0,0.01,0],[0,0,0.01]]</inertiaTensor>
          <stateDependentTranslation><TranslationAlongYAxis/></stateDependentTranslation>
        </RigidBody>
      </pv:Embed>
    </objects>
    <links>
      <pv:Embed count="n" counterName="i">
        <SpringDamper name="Spring{i}">
          <plotFeature value="jv:deflection">1</plotFeature>
          <connect ref1="{'../Frame[I]' if i == 0 else '../Object[Rod%d]/Frame[C]' % (i - 1)}"
                   ref2="../Object[Rod{i}]/Frame[C]"/>
          <forceFunction><LinearSpringDamperForce>
            <stiffnessCoefficient>c</stiffnessCoefficient><dampingCoefficient>30</dampingCoefficient>
          </LinearSpringDamperForce></forceFunction>
          <unloadedLength>l0</unloadedLength>
        </SpringDamper>
      </pv:Embed>
    </links>
    <constraints/>
    <observers>
      <pv:Embed count="n" counterName="i">
        <FrameObserver name="Observer{i}">
          <plotFeature value="jv:position">1</plotFeature>
          <frame ref="../Object[Rod{i}]/Frame[C]"/>
        </FrameObserver>
      </pv:Embed>
    </observers>
    <environments><JorvakEnvironment><accelerationOfGravity>[0,-9.81,0]</accelerationOfGravity></JorvakEnvironment></environments>
  </DynamicSystemSolver>
  <DOPRI5Integrator xmlns="http://www.jorvak.org/Jorvak">
    <startTime>0</startTime><endTime>12</endTime><plotStepSize>0.1</plotStepSize>
    <absoluteToleranceScalar>1e-10</absoluteToleranceScalar><relativeToleranceScalar>1e-10</relativeToleranceScalar>
  </DOPRI5Integrator>
</JorvakProject>
</pv:Embed>)");
  RunResult r = jorvak_test::run(JORVAKXML_PROGRAM, {"project.jvkx"});
  ASSERT_EQ(r.status, 0) << r.output;
  python(R"py(
import h5py
f = h5py.File("Chain.jvkh5", "r")
def last(path, label):
    d = f[path]
    labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs["Column Label"]]
    assert abs(d[-1, 0] - 12) < 1e-12, d[-1, 0]
    return d[-1, labels.index(label)]
n, m, c, l0, g = 4, 1.5, 100.0, 0.5, 9.81
y = 0.0
for k in range(n):
    stretch = (n - k) * m * g / c
    y -= l0 + stretch
    s = last("/links/Spring%d/data" % k, "deflection")
    assert abs(s - stretch) < 1e-4, (k, s, stretch)
    yk = last("/observers/Observer%d/data" % k, "position (y)")
    assert abs(yk - y) < 1e-4, (k, yk, y)
)py");
}

}
