// The preprocessor on documents of the test vocabulary (fixtures/model.xsd) with the literal
// and the Python evaluator: evaluated attributes and values, Embed expansion, parameter
// scopes and files, overwriting of top-level parameters, the messages and the errors.

#include "preprocessor/preprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "filereplacement/joint_publication.h"
#include "filereplacement/replacement_temporary.h"
#include "kernel/functions/symbolic_function.h"
#include "testsupport/captured_messages.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "testsupport/test_seed.h"

using namespace std;
using namespace Plexary;
namespace bfs = boost::filesystem;
using plexary_test::CapturedMessages;

namespace {

class Preprocessor : public ::testing::Test {
  protected:
    void SetUp() override {
      const bfs::path schemaDir = Eval::installPath / "share" / "plexary" / "schema";
      jorvak_test::writeFile(dir / "catalog.xml", R"(<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">
  <uri name="urn:plexary-test" uri=")" + string(PLEXARY_TEST_FIXTURES) + R"(/model.xsd"/>
  <uri name="http://www.jorvak.org/Plexary" uri=")" + (schemaDir / "http___www_jorvak_org_Plexary" / "plexary.xsd").string() +
                                                  R"("/>
</catalog>)");
    }

    // A model document with the evaluator and the content.
    static string model(const string &evaluator, const string &content) {
      return R"(<Model xmlns="urn:plexary-test" xmlns:pv="http://www.jorvak.org/Plexary"><pv:evaluator>)" + evaluator +
             "</pv:evaluator>" + content + "</Model>";
    }
    static string rootEmbed(const string &parameters, const string &inner) {
      return R"(<pv:Embed xmlns:pv="http://www.jorvak.org/Plexary"><pv:Parameter>)" + parameters + "</pv:Parameter>" +
             inner + "</pv:Embed>";
    }

    // The preprocessed document of the text (file main.xml) as text.
    string flat(const string &text, shared_ptr<Preprocess::ParamSet> param = {},
                const function<void(Preprocess &)> &before = {}) {
      CapturedMessages captured;
      struct Keep {
          CapturedMessages &c;
          string &log;
          ~Keep() { log = c.str(); }
      } keep{captured, messages};
      jorvak_test::writeFile(dir / "main.xml", text);
      Preprocess::ParserVariant parser = bfs::path(dir / "catalog.xml");
      Preprocess pp(dir / "main.xml", parser);
      if (before)
        before(pp);
      if (param)
        pp.setParam(param);
      auto doc = pp.processAndGetDocument();
      dependencies = pp.getDependencies();
      string out;
      DOMParser::serializeToString(doc->getDocumentElement(), out);
      return out;
    }
    // The message of the error that preprocessing the text raises ("" when none).
    string error(const string &text, const function<void(Preprocess &)> &before = {}) {
      try {
        flat(text, {}, before);
      } catch (const DOMEvalException &ex) {
        lastError = ex;
        return ex.getMessage();
      } catch (const exception &ex) {
        return ex.what();
      }
      return "";
    }

    jorvak_test::TestDirectory dir{"plexary-preprocess-"};
    string messages; // of the last preprocessing
    vector<bfs::path> dependencies;
    DOMEvalException lastError;
};

// Attributes of each evaluation type: the text written back, or the error.
TEST_F(Preprocessor, Attributes) {
  struct Case {
      string evaluator, attribute, expected;
  } cases[] = {
    {"python", R"(x="1/3")", R"(x="0.3333333333333333")"},
    {"python", R"(x="3.0")", R"(x="3")"},
    {"python", R"(x="0.1")", R"(x="0.1")"},
    {"python", R"(n="2*3")", R"(n="6")"},
    {"python", R"(b="1")", R"(b="1")"},
    {"python", R"(idx="0")", R"(idx="1")"},
    {"python", R"(text="'a'+'b'")", R"(text="ab")"},
    {"python", R"(name="model_{1+2}.txt")", R"(name="model_3.txt")"},
    {"python", R"(name="model_{2.5}.txt")", R"(name="model_2.5.txt")"},
    {"python", R"(name="{'ab'}x")", R"(name="abx")"},
    {"python", R"(name="a}b\c")", R"(name="a}b\c")"},
    {"python", R"(name="{'\}'}")", R"(name="}")"},
    {"python", R"(var="x_{1}")", R"(var="x_1")"},
    {"python", R"(fp="{1.5}e1")", R"(fp="15")"},
    {"python", R"(ip="{3}")", R"(ip="3")"},
    {"python", R"(bp="true")", R"(bp="1")"},
    {"python", R"(q="[urn:other]local")", R"(:local")"},
    {"xmlflat", R"(x="0.25" n="7" idx="2")", R"(idx="2" n="7" x="0.25")"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.attribute);
    string out = flat(model(c.evaluator, "<Item " + c.attribute + "/>"));
    EXPECT_NE(out.find(c.expected), string::npos) << out;
  }
}

TEST_F(Preprocessor, AttributeErrors) {
  struct Case {
      string attribute, message;
  } cases[] = {
    {R"(x="[1,2]")", "Value is not of type scalar float"},
    {R"(text="1")", "Value is not of type scalar string"},
    {R"(b="2")", "Value is not of type scalar boolean"},
    {R"(n="2.5")", "Cannot cast this value to int."},
    {R"(var="{''}")", "A variable name must consist of at least 1 character"},
    {R"(var="1a")", "A variable name start with _, a-z or A-Z"},
    {R"(var="a-b")", "Only the characters _, a-z, A-Z and 0-9 are allowed for variable names"},
    {R"(fp="x")", "Value is not of type scalar float"},
    {R"(ip="1.5")", "Value is not of type scalar integer"},
    {R"(bp="maybe")", "Value is not of type scalar boolean"},
    {R"(q="[urn:x")", "QName attribute value defined by '[uri]localname' syntax but no ] found."},
    {R"(name="{[1,2]}")", "Partial evaluations can only be of type scalar or string."},
    {R"(name="a{b")", "Cannot parse the partial evaluation string:\na{b"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.attribute);
    EXPECT_EQ(error(model("python", "<Item " + c.attribute + "/>")), c.message);
  }
  // Located at the attribute: file, line and XPath.
  error(model("python", "\n<Item name=\"x\"/>\n<Item b=\"2\"/>"));
  ASSERT_FALSE(lastError.getLocationStack().empty());
  auto &loc = lastError.getLocationStack()[0];
  EXPECT_EQ(loc.getLineNumber(), 3u);
  EXPECT_EQ(loc.getRootXPathExpression(), "/{urn:plexary-test}Model[1]/{urn:plexary-test}Item[2]/@b");
}

// Value elements: written back as code of the literal language, units applied and removed.
TEST_F(Preprocessor, Values) {
  struct Case {
      string evaluator, content, expected;
  } cases[] = {
    {"python", "<s>1/3</s>", "<s>0.3333333333333333</s>"},
    {"python", R"(<s unit="mm">5</s>)", "<s>0.005</s>"},
    {"python", R"(<s convertUnit="value+1">5</s>)", "<s>6</s>"},
    {"python", R"(<s unit="mm" convertUnit="value+1">5</s>)", "<s>0.005</s>"},
    {"python", "<v>[1,2.5]</v>", "<v>[1; 2.5]</v>"},
    {"python", "<v>[]</v>", "<v>[]</v>"},
    {"python", "<v><pv:xmlVector><pv:ele>1</pv:ele><pv:ele>1+1</pv:ele></pv:xmlVector></v>", "<v>[1; 2]</v>"},
    {"python", "<m>[[1,2],[3,4]]</m>", "<m>[1,2; 3,4]</m>"},
    {"python", "<m><pv:aboutZ>0</pv:aboutZ></m>", "<m>[1,-0,0; 0,1,0; 0,0,1]</m>"},
    {"python", "<iv>[0,1]</iv>", "<iv>[1; 2]</iv>"},
    {"python", "<iv><pv:xmlVector><pv:ele>1</pv:ele><pv:ele>2</pv:ele></pv:xmlVector></iv>", "<iv>[2; 3]</iv>"},
    {"python", "<str>'x'*2</str>", "<str>'xx'</str>"},
    {"python", "<int>41/2+0.5</int>", "<int>21</int>"},
    // The one entry of a vector's element form takes an expression in brackets, as the text form does.
    {"python", "<v><pv:xmlVector><pv:ele>[3.141592653589793/4]</pv:ele></pv:xmlVector></v>", "<v>[0.7853981633974483]</v>"},
    {"python", "<v><pv:xmlVector><pv:ele>[0.25]</pv:ele><pv:ele>2</pv:ele></pv:xmlVector></v>", "<v>[0.25; 2]</v>"},
    {"xmlflat", "<v><pv:xmlVector><pv:ele>[0.25]</pv:ele></pv:xmlVector></v>", "<v>[0.25]</v>"},
    {"python", "<s>\n  a = 2\n  ret = a*3\n</s>", "<s>6</s>"},
    {"python", "<s>\n  # comment\n    a = 2\n    assert False\n    ret = a\n</s>", "<s>2</s>"},
    {"xmlflat", "<s> 2.5 </s>", "<s>2.5</s>"},
    {"xmlflat", "<v>[1;2]</v>", "<v>[1; 2]</v>"},
    {"xmlflat", "<m>[1,2;3,4]</m>", "<m>[1,2; 3,4]</m>"},
    {"xmlflat", "<iv>[1;2]</iv>", "<iv>[1; 2]</iv>"},
    // The literal language converts units by the table's arithmetic, to the text an
    // interpreter's value gives.
    {"python", R"(<s unit="degree">30</s>)", "<s>0.5235987755982988</s>"},
    {"xmlflat", R"(<s unit="degree">30</s>)", "<s>0.5235987755982988</s>"},
    {"xmlflat", R"(<s unit="mm">5</s>)", "<s>0.005</s>"},
    {"xmlflat", R"(<s unit="degC">20</s>)", "<s>293.15</s>"},
    {"xmlflat", R"(<s convertUnit="-(value - 1)/2">5</s>)", "<s>-2</s>"},
    {"xmlflat", R"(<s unit="mm" convertUnit="value+1">5</s>)", "<s>0.005</s>"},
    {"xmlflat", R"(<v unit="mm">[1;2.5]</v>)", "<v>[0.001; 0.0025]</v>"},
    {"xmlflat", R"(<m unit="km">[1,2;3,4]</m>)", "<m>[1000,2000; 3000,4000]</m>"},
    {"xmlflat", R"(<v unit="mm"><pv:xmlVector><pv:ele>1</pv:ele><pv:ele>2</pv:ele></pv:xmlVector></v>)", "<v>[0.001; 0.002]</v>"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.content);
    string out;
    try {
      out = flat(model(c.evaluator, "<Item>" + c.content + "</Item>"));
    } catch (const exception &ex) {
      out = ex.what();
    }
    string compact;
    for (char ch : out)
      if (ch != '\n')
        compact += ch;
    // Blank text between elements of the serialised form.
    size_t pos;
    while ((pos = compact.find(">  ")) != string::npos)
      compact.erase(pos + 1, 1);
    EXPECT_NE(compact.find(c.expected), string::npos) << compact;
  }
}

TEST_F(Preprocessor, ValueErrors) {
  struct Case {
      string content, message;
  } cases[] = {
    // The type messages say what holds the value and what it is.
    {"<s>[1,2]</s>", "Value is not of type scalar: s is the vector "},
    {"<v>1+'a'</v>", "TypeError"},
    {"<v>'a'</v>", "Value is not of type vector"},
    {"<m>[1,2]</m>", "Value is not of type matrix"},
    {"<str>1</str>", "Value is not of type scalar string"},
    {"<iv>[0.5]</iv>", "Value is not of type integer."},
    {"<int>20+0.5</int>", "Value is not of type integer: int is the scalar 20.5"},
    {"<int>[20]</int>", "Value is not of type scalar integer: int is the vector [20]"},
    {"<v><pv:xmlVector><pv:ele>[1,2]</pv:ele></pv:xmlVector></v>",
     "An entry of a vector or matrix must be a number; this expression gives 2 numbers."},
    {"<s>x = 1</s>", "Invalid expression or statement does not define the 'ret' variable in expression:\nx = 1"},
    {"<s>\n  x = 1\n ret = 1</s>", "Unexpected indentation at line 2: \n  x = 1\n ret = 1"},
    {"<s>raise SystemExit(3)</s>", "SystemExit"},
    {"<s>print('out'); import sys; sys.stderr.write('err'); 1/0</s>", "Python stderr:\nerr"},
    // Refused by validation: only units of the measurement list are valid.
    {R"(<s unit="furlong">1</s>)", "Error: value 'furlong' not in enumeration"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_NE(error(model("python", "<Item>" + c.content + "</Item>")).find(c.message), string::npos)
      << lastError.what();
  }
  // A parameter is named by its name.
  EXPECT_NE(error(model("python", R"(<pv:Embed><pv:Parameter><pv:scalarParameter name="m">"0.02"</pv:scalarParameter>
      </pv:Parameter><Item><s>m</s></Item></pv:Embed>)"))
              .find("Value is not of type scalar: the parameter \"m\" is the string "),
            string::npos)
    << lastError.what();
}

// Output of Python code goes to the info stream, its standard error to warn; the working
// directory during evaluation is the model file's and is restored.
TEST_F(Preprocessor, PythonOutputAndWorkingDirectory) {
  const string before = bfs::current_path().string();
  string out = flat(model("python", "<Item><s>print('hello')\nimport os\nret = len(os.getcwd())</s></Item>"));
  EXPECT_NE(messages.find("Evaluator output: hello"), string::npos) << messages;
  EXPECT_NE(out.find("<s>" + to_string(bfs::canonical(dir.path()).string().size()) + "</s>"), string::npos) << out;
  EXPECT_EQ(bfs::current_path().string(), before);
}

// Embed: inline repetitions with a counter and local parameters, parameters of enclosing
// Embeds visible, nothing left after the scope, onlyif, count 0.
TEST_F(Preprocessor, EmbedScopes) {
  string out = flat(model("python", R"(
    <pv:Embed count="2" counterName="i">
      <pv:Parameter><pv:scalarParameter name="p">10*(i+1)</pv:scalarParameter></pv:Parameter>
      <Item name="outer{i}" n="i_count">
        <pv:Embed count="2" counterName="j"><Item name="inner{i}{j}" x="p+j"/></pv:Embed>
      </Item>
    </pv:Embed>
    <pv:Embed count="0" counterName="k" href="nosuch.xml"/>
    <pv:Embed count="3" counterName="k" onlyif="k == 1"><Item name="only{k}"/></pv:Embed>)"));
  // (Attributes are written in the order of their names.)
  for (string s : {R"(n="2" name="outer0")", R"(name="inner00" x="10")", R"(name="inner01" x="11")",
                   R"(n="2" name="outer1")", R"(name="inner11" x="21")", R"(name="only1")"})
    EXPECT_NE(out.find(s), string::npos) << s << "\n" << out;
  EXPECT_EQ(out.find("only0"), string::npos);
  EXPECT_EQ(out.find("<pv:Embed"), string::npos);
  // The missing file of the count-0 Embed is a dependency all the same.
  EXPECT_NE(find(dependencies.begin(), dependencies.end(), bfs::path(dir / "nosuch.xml")), dependencies.end());

  // A parameter of one repetition is not visible after it.
  EXPECT_NE(error(model("python", R"(<pv:Embed><pv:Parameter><pv:scalarParameter name="p">1</pv:scalarParameter>
    </pv:Parameter><Item/></pv:Embed><Item x="p"/>)"))
              .find("NameError"),
            string::npos);
}

// Files: an embedded file parsed once, a parameter file, errors located at the Embed.
TEST_F(Preprocessor, EmbedFiles) {
  jorvak_test::writeFile(dir / "sub.xml", R"(<Item xmlns="urn:plexary-test" name="sub{n}" x="q"/>)");
  jorvak_test::writeFile(dir / "param.xml",
                         R"(<pv:Parameter xmlns:pv="http://www.jorvak.org/Plexary"><pv:scalarParameter name="q">n*2</pv:scalarParameter></pv:Parameter>)");
  jorvak_test::writeFile(dir / "notparam.xml", R"(<Item xmlns="urn:plexary-test"/>)");
  string out = flat(model("python", R"(<pv:Embed href="sub.xml" parameterHref="param.xml" count="2" counterName="n"/>
    <pv:Embed href="sub.xml" parameterHref="param.xml" count="1" counterName="n"/>)"));
  EXPECT_NE(out.find(R"(name="sub0" x="0")"), string::npos) << out;
  EXPECT_NE(out.find(R"(name="sub1" x="2")"), string::npos) << out;
  string m = messages;
  auto count = [&m](const string &s) {
    size_t n = 0;
    for (size_t p = m.find(s); p != string::npos; p = m.find(s, p + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("Load, parse and validate file \"" + (dir / "sub.xml") + "\": Embed file."), 1u) << m;
  EXPECT_EQ(count("Reuse cached file \"" + (dir / "sub.xml") + "\": Embed file."), 1u) << m;
  EXPECT_EQ(count("Generate local parameters for"), 3u) << m;

  EXPECT_EQ(error(model("python", R"(<pv:Embed href="sub.xml" parameterHref="notparam.xml"/>)")),
            "The root element of a parameter file '" + (dir / "notparam.xml") +
              "' must be {http://www.jorvak.org/Plexary}Parameter");
  EXPECT_EQ(error(model("python", R"(<pv:Embed href="sub.xml" parameterHref="none.xml"/>)")),
            "Parameter file \"" + (dir / "none.xml") + "\" not found.");
  EXPECT_EQ(error(model("python", "\n\n<pv:Embed href=\"none.xml\"/>")), "Embed file \"" + (dir / "none.xml") + "\" not found.");
  EXPECT_EQ(lastError.getLocationStack().at(0).getLineNumber(), 3u);
  EXPECT_EQ(error(model("python", R"(<pv:Embed href="sub.xml" parameterHref="param.xml"><pv:Parameter/></pv:Embed>)")),
            "Only the parameterHref attribute OR the child element pv:Parameter is allowed in Embed!");
  // An error inside the embedded file is located there, included from the Embed.
  jorvak_test::writeFile(dir / "bad.xml", "<Item xmlns=\"urn:plexary-test\"\n x=\"1/0\"/>");
  error(model("python", R"(<pv:Embed href="bad.xml"/>)"));
  ASSERT_EQ(lastError.getLocationStack().size(), 2u);
  EXPECT_EQ(bfs::path(X() % lastError.getLocationStack()[0].getURI()).filename(), "bad.xml");
  EXPECT_EQ(bfs::path(X() % lastError.getLocationStack()[1].getURI()).filename(), "main.xml");
}

// Embeds that would never end or grow the document without bound, and counts that are no
// non-negative integers: refused with the error located at the Embed (file and line).
TEST_F(Preprocessor, EmbedRefusals) {
  const string item = R"(<Item xmlns="urn:plexary-test" xmlns:pv="http://www.jorvak.org/Plexary">)";
  jorvak_test::writeFile(dir / "self.xml", item + "\n<pv:Embed href=\"self.xml\"/></Item>");
  jorvak_test::writeFile(dir / "a.xml", item + "<pv:Embed href=\"b.xml\"/></Item>");
  jorvak_test::writeFile(dir / "b.xml", item + "\n\n<pv:Embed href=\"a.xml\"/></Item>");
  auto q = [this](const string &name) { return "\"" + (dir / name) + "\""; };
  auto limit = [](size_t n) { return [n](Preprocess &pp) { pp.setElementLimit(n); }; };
  const string larger = "makes the document larger than the limit of 20 elements";
  const string expected = "The count attribute of an Embed must evaluate to a non-negative integer";
  struct Case {
      const char *what;
      string evaluator, content;
      function<void(Preprocess &)> before;
      vector<string> parts;
      string file;
      unsigned line;
  } cases[] = {
    {"main file embeds itself", "python", "\n<pv:Embed href=\"main.xml\"/>", {},
     {"Embed of " + q("main.xml") + " forms a cycle", q("main.xml") + " -> " + q("main.xml") + "."}, "main.xml", 2},
    {"embedded file embeds itself", "python", "<pv:Embed href=\"self.xml\"/>", {},
     {q("main.xml") + " -> " + q("self.xml") + " -> " + q("self.xml") + "."}, "self.xml", 2},
    {"a -> b -> a", "python", "<pv:Embed href=\"a.xml\"/>", {},
     {q("main.xml") + " -> " + q("a.xml") + " -> " + q("b.xml") + " -> " + q("a.xml") + "."}, "b.xml", 3},
    {"negative count", "python", "\n<pv:Embed count=\"-2\" counterName=\"i\"><Item/></pv:Embed>", {},
     {expected + "; it is -2."}, "main.xml", 2},
    {"count abc, literal", "xmlflat", "\n<pv:Embed count=\"abc\" counterName=\"i\"><Item/></pv:Embed>", {},
     {expected + " (\"abc\"): "}, "main.xml", 2},
    {"count abc, python", "python", "\n<pv:Embed count=\"abc\" counterName=\"i\"><Item/></pv:Embed>", {},
     {expected + " (\"abc\"): ", "NameError"}, "main.xml", 2},
    {"count empty, python", "python", "\n<pv:Embed count=\"\" counterName=\"i\"><Item/></pv:Embed>", {},
     {expected + "; it is empty."}, "main.xml", 2},
    {"count blank, octave", "octave", "\n<pv:Embed count=\" \" counterName=\"i\"><Item/></pv:Embed>", {},
     {expected + "; it is empty."}, "main.xml", 2},
    {"count empty, literal", "xmlflat", "\n<pv:Embed count=\"\" counterName=\"i\"><Item/></pv:Embed>", {},
     {expected + "; it is empty."}, "main.xml", 2},
    {"count 1.5", "python", "\n<pv:Embed count=\"1.5\" counterName=\"i\"><Item/></pv:Embed>", {},
     {expected + "; it is 1.5."}, "main.xml", 2},
    {"limit, every copy inserted", "python", "\n<pv:Embed count=\"10\" counterName=\"i\"><Item><Item/><Item/></Item></pv:Embed>",
     limit(20), {"(10 copies of 3 elements) " + larger}, "main.xml", 2},
    {"limit, copies chosen by onlyif", "python",
     "\n<pv:Embed count=\"100\" counterName=\"i\" onlyif=\"i % 2 == 0\"><Item><Item/></Item></pv:Embed>", limit(20),
     {"(9 copies of 2 elements) " + larger}, "main.xml", 2},
    {"limit, nested Embeds", "python",
     "<pv:Embed count=\"5\" counterName=\"i\"><Item>\n<pv:Embed count=\"5\" counterName=\"j\"><Item/></pv:Embed></Item></pv:Embed>",
     limit(20), {larger}, "main.xml", 2},
  };
  for (auto &c : cases) {
    string message = error(model(c.evaluator, c.content), c.before);
    for (const string &part : c.parts)
      EXPECT_NE(message.find(part), string::npos) << c.what << ": " << message;
    ASSERT_FALSE(lastError.getLocationStack().empty()) << c.what;
    EXPECT_EQ(bfs::path(X() % lastError.getLocationStack()[0].getURI()).filename(), c.file) << c.what;
    EXPECT_EQ(lastError.getLocationStack()[0].getLineNumber(), c.line) << c.what;
  }

  // The same file more than once, side by side or repeated, is no cycle; a limit that fits passes.
  jorvak_test::writeFile(dir / "leaf.xml", item + "</Item>");
  string out = flat(model("python", R"(<pv:Embed href="leaf.xml" count="3" counterName="i"/><pv:Embed href="leaf.xml"/>)"), {},
                    limit(10));
  EXPECT_EQ(out.find("<pv:Embed"), string::npos) << out;
  size_t items = 0;
  for (size_t p = out.find("<Item"); p != string::npos; p = out.find("<Item", p + 1))
    ++items;
  EXPECT_EQ(items, 4u) << out;
}

// An element the schema refuses only in the expanded document is named at its own line, in
// its own file and with the Embed it came from, whether its text has blanks between the
// elements or none: a Model put into a Model by an Embed (refused at the end of the outer
// one) and the root of an embedded file that the catalog does not declare (read without
// validation, refused at its start tag).
TEST_F(Preprocessor, ElementRefusedAfterExpansionIsNamedAtItsLine) {
  const string ns = "xmlns=\"urn:plexary-test\"";
  jorvak_test::writeFile(dir / "indented.xml", "\n\n<Model " + ns + ">\n  <Item/>\n</Model>\n");
  jorvak_test::writeFile(dir / "blankless.xml", "<Model " + ns + "\n\n><Item/></Model>");
  jorvak_test::writeFile(dir / "unknown.xml", "\n\n\n<Unknown " + ns + "/>\n");
  struct Case {
      const char *what;
      string content;                            // of main.xml's Model
      vector<pair<string, unsigned>> locations; // file and line of each entry
      string named = "'Model'";                 // in the message
  } cases[] = {
    {"inline, indented", "\n<pv:Embed count=\"2\" counterName=\"i\">\n  <Model>\n    <Item/>\n  </Model>\n</pv:Embed>",
     {{"main.xml", 3}}},
    {"inline, no blanks", "<pv:Embed count=\"2\" counterName=\"i\"\n><Model\n\n><Item/></Model></pv:Embed>",
     {{"main.xml", 4}}},
    {"inline, inside an item", "\n<Item>\n  <Item/>\n  <pv:Embed>\n    <Model/>\n  </pv:Embed>\n</Item>",
     {{"main.xml", 5}}},
    {"file, indented", "\n<pv:Embed href=\"indented.xml\"/>", {{"indented.xml", 3}, {"main.xml", 2}}},
    {"file, no blanks", "<Item/><pv:Embed\n href=\"blankless.xml\" count=\"2\" counterName=\"i\"/>",
     {{"blankless.xml", 3}, {"main.xml", 2}}},
    {"undeclared file root, indented", "\n<Item/>\n<pv:Embed href=\"unknown.xml\"/>\n<Item/>",
     {{"unknown.xml", 4}, {"main.xml", 3}}, "'Unknown'"},
    {"undeclared file root, no blanks", "<Item/><pv:Embed\n href=\"unknown.xml\"/><Item/>",
     {{"unknown.xml", 4}, {"main.xml", 2}}, "'Unknown'"},
    {"undeclared file root, first", "<pv:Embed href=\"unknown.xml\"/>", {{"unknown.xml", 4}, {"main.xml", 1}},
     "'Unknown'"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    const string message = error(model("python", c.content));
    EXPECT_EQ(message.rfind("Error: ", 0), 0u) << message;
    EXPECT_NE(message.find(c.named), string::npos) << message;
    ASSERT_EQ(lastError.getLocationStack().size(), c.locations.size()) << lastError.what();
    for (size_t i = 0; i < c.locations.size(); ++i) {
      EXPECT_EQ(bfs::path(X() % lastError.getLocationStack()[i].getURI()).filename(), c.locations[i].first) << i;
      EXPECT_EQ(lastError.getLocationStack()[i].getLineNumber(), c.locations[i].second) << i;
    }
  }
}

// Which evaluator a part is written for: an evaluator element of a parameter set or of an
// embedded file is the model's own, or the part is refused where it says otherwise; a root
// Embed of a file takes that file's evaluator.
TEST_F(Preprocessor, EvaluatorsOfParametersAndEmbeddedParts) {
  jorvak_test::writeFile(dir / "proj.xml", model("python", "\n<Item x=\"3 if True else 0\"/>"));
  jorvak_test::writeFile(dir / "octave.xml", model("octave", "\n<Item/>"));
  jorvak_test::writeFile(dir / "bad.xml", model("python", "\n<Item\n x=\"1/0\"/>"));
  const string inParameters = "<pv:evaluator>python</pv:evaluator><pv:scalarParameter name=\"a\">2</pv:scalarParameter>";
  string out = flat(rootEmbed(inParameters, model("python", "<Item x=\"a\"/>")));
  EXPECT_NE(out.find("x=\"2\""), string::npos) << out;
  EXPECT_EQ(messages.find("parameter named ''"), string::npos) << messages;
  out = flat("<pv:Embed xmlns:pv=\"http://www.jorvak.org/Plexary\" href=\"proj.xml\"/>");
  EXPECT_NE(out.find("x=\"3\""), string::npos) << out;

  struct Case {
      const char *what;
      string text;
      string message;                            // the start of the message
      vector<pair<string, unsigned>> locations; // file and line of each entry
  } cases[] = {
    {"parameters of another evaluator",
     rootEmbed("\n<pv:evaluator>octave</pv:evaluator>", model("python", "<Item/>")),
     "This part is written for the evaluator 'octave', but the model is evaluated by 'python'", {{"main.xml", 2}}},
    {"embedded file of another evaluator", model("python", "\n\n<pv:Embed href=\"octave.xml\"/>"),
     "This part is written for the evaluator 'octave', but the model is evaluated by 'python'",
     {{"octave.xml", 1}, {"main.xml", 3}}},
    // The file's element takes the root's place: its own file, not the Embed's.
    {"error in the file of a root Embed",
     "<pv:Embed xmlns:pv=\"http://www.jorvak.org/Plexary\"\n href=\"bad.xml\"/>", "", {{"bad.xml", 3}}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    const string message = error(c.text);
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    ASSERT_EQ(lastError.getLocationStack().size(), c.locations.size()) << lastError.what();
    for (size_t i = 0; i < c.locations.size(); ++i) {
      EXPECT_EQ(bfs::path(X() % lastError.getLocationStack()[i].getURI()).filename(), c.locations[i].first) << i;
      EXPECT_EQ(lastError.getLocationStack()[i].getLineNumber(), c.locations[i].second) << i;
    }
  }
}

// Mistakes that must be named once, at their place, without a warning that misleads.
TEST_F(Preprocessor, MistakesAreNamedAtTheirPlace) {
  // An unknown evaluator: the plug-ins there are.
  string message = error(model("matlab", "<Item/>"));
  EXPECT_EQ(message.rfind("Unable to load the evaluator named 'matlab'.\n", 0), 0u) << message;
  for (const char *name : {"octave", "python", "xmlflat"})
    EXPECT_NE(message.find(name, message.find("the evaluators found are: ")), string::npos) << message;
  ASSERT_EQ(lastError.getLocationStack().size(), 1u);
  EXPECT_EQ(bfs::path(X() % lastError.getLocationStack()[0].getURI()).filename(), "main.xml");
  EXPECT_EQ(lastError.getLocationStack()[0].getLineNumber(), 1u);

  // An unknown unit of a top-level parameter: refused by validation at its line, no warning first.
  message = error(rootEmbed("\n<pv:scalarParameter name=\"a\" unit=\"furlong\">1</pv:scalarParameter>",
                            model("python", "<Item x=\"a\"/>")));
  EXPECT_EQ(message.rfind("Error: value 'furlong' not in enumeration", 0), 0u) << message;
  EXPECT_EQ(messages.find("not provided as overwritable"), string::npos) << messages;
  ASSERT_FALSE(lastError.getLocationStack().empty());
  EXPECT_EQ(lastError.getLocationStack()[0].getLineNumber(), 2u);

  // Embeds nested past the bound: one short message, not one line per level.
  string nested;
  for (int i = 0; i <= Preprocess::maxEmbedDepth; ++i)
    nested += "<pv:Embed><Item>\n";
  for (int i = 0; i <= Preprocess::maxEmbedDepth; ++i)
    nested += "</Item></pv:Embed>";
  message = error(model("python", nested));
  EXPECT_EQ(message, "The Embeds are nested deeper than " + to_string(Preprocess::maxEmbedDepth) + " levels.");
  EXPECT_LE(lastError.getLocationStack().size(), 2u);
  EXPECT_LT(string(lastError.what()).size(), 1000u) << lastError.what();
}

// Top-level parameters: overwritten by the caller's map, which afterwards holds every
// parameter that evaluates on its own. One that uses another parameter or an import is
// computed from them (not overwritable) without a warning; only one that cannot be evaluated
// before the Embed's repetitions (it uses the counter) is warned about.
TEST_F(Preprocessor, OverwriteTopLevelParameters) {
  for (const char *evaluator : {"python", "octave"}) {
    SCOPED_TRACE(evaluator);
    const bool py = evaluator == string("python");
    auto param = make_shared<Preprocess::ParamSet>();
    const string parameters = string(R"(<pv:scalarParameter name="a">1</pv:scalarParameter>
                                 <pv:scalarParameter name="b">2*a</pv:scalarParameter>
                                 <pv:import>)") + (py ? "import math" : "'.'") + R"(</pv:import>
                                 <pv:scalarParameter name="c">3</pv:scalarParameter>
                                 <pv:scalarParameter name="d">)" + (py ? "math.floor(b + 0.5)" : "floor(b + 0.5)") + R"(</pv:scalarParameter>
                                 <pv:scalarParameter name="e">d + c</pv:scalarParameter>
                                 <pv:scalarParameter name="f">i + 1</pv:scalarParameter>)";
    string out = flat(R"(<pv:Embed xmlns:pv="http://www.jorvak.org/Plexary" count="1" counterName="i"><pv:Parameter>)" +
                          parameters + "</pv:Parameter>" + model(evaluator, R"(<Item x="a" n="b" fp="{e}"/>)") + "</pv:Embed>",
                      param, [&param](Preprocess &pp) {
                        (*param)["a"] = pp.getEvaluator()->create<double>(5);
                        (*param)["z"] = pp.getEvaluator()->create<double>(9);
                      });
    EXPECT_NE(out.find(R"(fp="13" n="10" x="5")"), string::npos) << out;
    string m = messages;
    EXPECT_NE(m.find("Parameter 'a' overwritten with value 5"), string::npos) << m;
    EXPECT_NE(m.find("Parameter 'z' not found and not overwritten"), string::npos) << m;
    for (const char *name : {"b", "d", "e"})
      EXPECT_EQ(m.find("parameter named '" + string(name) + "'"), string::npos) << m;
    EXPECT_NE(m.find("The 'pv:scalarParameter' parameter named 'f' is not provided as overwritable parameter. "
                     "Cannot evaluate this parameter."),
              string::npos)
      << m;
    EXPECT_EQ(m.find("parameter named ''"), string::npos) << m;
    EXPECT_EQ(param->count("a"), 1u);
    EXPECT_EQ(param->count("c"), 1u);
    for (const char *name : {"b", "d", "e", "f"})
      EXPECT_EQ(param->count(name), 0u) << name;
  }
}

// fromFile: the file named relative to the model file (with a partial evaluation), loaded
// in the model file's directory, recorded as a dependency; a unit applies to the result.
TEST_F(Preprocessor, FromFile) {
  ASSERT_EQ(mkdir((dir / "data").c_str(), 0755), 0);
  jorvak_test::writeFile(dir / "data/m2.txt", "1 2\n3 4\n");
  string out = flat(model("python", R"(<pv:Embed><pv:Parameter><pv:scalarParameter name="n">2</pv:scalarParameter>
    </pv:Parameter><Item><m unit="mm"><pv:fromFile href="data/m{n}.txt"/></m></Item></pv:Embed>)"));
  EXPECT_NE(out.find("<m>[0.001,0.002; 0.003,0.004]</m>"), string::npos) << out;
  EXPECT_NE(find(dependencies.begin(), dependencies.end(), bfs::path(dir / "data/m2.txt")), dependencies.end());
  EXPECT_NE(error(model("python", R"(<Item><m><pv:fromFile href="none.txt"/></m></Item>)")).find("FileNotFoundError"),
            string::npos);
}

// import makes names visible to every later evaluation, also after the scope it was made in.
TEST_F(Preprocessor, Imports) {
  string out = flat(model("python", R"x(
    <pv:Embed><pv:Parameter><pv:import>import math as mm</pv:import></pv:Parameter><Item x="mm.pi"/></pv:Embed>
    <Item n="round(mm.e)"/>)x"));
  EXPECT_NE(out.find(R"(x="3.141592653589793")"), string::npos) << out;
  EXPECT_NE(out.find(R"(n="3")"), string::npos) << out;
  EXPECT_NE(error(model("xmlflat", R"(<pv:Embed><pv:Parameter><pv:import>x</pv:import></pv:Parameter><Item/></pv:Embed>)"))
              .find("addImport not possible."),
            string::npos);
}

// Octave: an import from a parameter file adds the directory beside that file; the built-ins
// name the element's file and note files relative to it.
TEST_F(Preprocessor, OctaveImportsAndBuiltins) {
  bfs::create_directories(bfs::path(dir / "sub") / "funcs");
  jorvak_test::writeFile(dir / "sub/funcs/quad.m", "function y = quad(x)\n  y = x^2;\nend\n");
  jorvak_test::writeFile(dir / "sub/param.xml", R"(<pv:Parameter xmlns:pv="http://www.jorvak.org/Plexary"><pv:import>'funcs'</pv:import></pv:Parameter>)");
  jorvak_test::writeFile(dir / "sub/part.xml", R"(<Item xmlns="urn:plexary-test"><s>quad(3)</s>
    <str>noteDependency('data.txt'); s = sourceOfElement; ret = s(end-7:end)</str></Item>)");
  string out = flat(model("octave", R"(<pv:Embed href="sub/part.xml" parameterHref="sub/param.xml"/>)"));
  EXPECT_NE(out.find("<s>9</s>"), string::npos) << out;
  EXPECT_NE(out.find("part.xml"), string::npos) << out;
  EXPECT_NE(find(dependencies.begin(), dependencies.end(), bfs::path(dir / "sub/funcs/quad.m")), dependencies.end());
  EXPECT_NE(find(dependencies.begin(), dependencies.end(), bfs::path(dir / "sub/data.txt")), dependencies.end());
  EXPECT_EQ(error(model("octave", R"(<pv:Embed><pv:Parameter><pv:import>3</pv:import></pv:Parameter><Item/></pv:Embed>)")),
            "Cannot cast this value to string.");
}

// Symbolic functions: the arguments are visible only inside; the text is f(args)=expression.
TEST_F(Preprocessor, SymbolicFunctions) {
  string out = flat(model("python", R"(<Item><f arg1="t" arg2="q" arg2Dim="2">2*t+q[1]</f></Item><Item x="1"/>)"));
  size_t start = out.find(">f("), end = out.find("</f>");
  ASSERT_NE(start, string::npos) << out;
  string text = out.substr(start + 1, end - start - 1);
  // f(<uuid>,[<uuid>;<uuid>])=plus(mult(2,<uuid>),<uuid>) in some argument order of plus
  EXPECT_EQ(text.find("f("), 0u) << text;
  EXPECT_NE(text.find(",["), string::npos) << text;
  EXPECT_NE(text.find(")=plus("), string::npos) << text;
  EXPECT_NE(text.find("mult(2,"), string::npos) << text;
  EXPECT_NE(error(model("python", R"(<Item><f arg1="t">2*t</f></Item><Item x="t"/>)")).find("NameError"), string::npos);
  EXPECT_EQ(error(model("python", R"(<Item><f arg2="t">2*t</f></Item>)")),
            "All argXName attributes up to the largest argument number must be specified.");
}

// A function written in Python or Octave evaluates like the same function written by hand:
// values and partial derivatives at random points.
TEST_F(Preprocessor, SymbolicFunctionAgreesWithHandWritten) {
  struct Case {
      string evaluator, code;
  } cases[] = {
    {"python", "import sympy\nret = sympy.sin(t)*q[0]+q[1]**2"},
    {"octave", "ret = sin(t)*q(1) + q(2)^2"},
    {"octave", "ret = sin(t)*q(1) + power(q(2), 2)"},
    {"octave", "w = 0*q; w(1) = q(2); ret = condition(t, 1, 1)*sin(t)*q(1) + norm(w)^2"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.evaluator + ": " + c.code);
    string out = flat(model(c.evaluator, R"(<Item><f arg1="t" arg2="q" arg2Dim="2">)" + c.code + "</f></Item>"));
    size_t start = out.find(">f("), end = out.find("</f>");
    ASSERT_NE(start, string::npos) << out;
    // The kernel's reading of such a text: arguments, then the expression bound to them.
    struct FromText : talvix::SymbolicFunction<double(double, talvix::VecV)> {
        explicit FromText(const string &text) {
          istringstream is(text);
          EXPECT_TRUE(Jorvak::detail::readLiteral(is, "f(", 2));
          Jorvak::detail::readSymbolic(is, arg1S);
          EXPECT_TRUE(Jorvak::detail::readLiteral(is, ",", 1));
          Jorvak::detail::readSymbolic(is, arg2S);
          EXPECT_TRUE(Jorvak::detail::readLiteral(is, ")=", 2));
          Jorvak::detail::readSymbolic(is, funcS);
          init();
        }
    } f(out.substr(start + 1, end - start - 1));
    uniform_real_distribution<double> value(-2, 2);
    for (int i = 0; i < 10; ++i) {
      const double t = value(jorvak_test::randomEngine());
      talvix::VecV q(2);
      q(0) = value(jorvak_test::randomEngine());
      q(1) = value(jorvak_test::randomEngine());
      EXPECT_NEAR(f(t, q), sin(t) * q(0) + q(1) * q(1), 1e-14);
      EXPECT_NEAR(f.parDer1(t, q), cos(t) * q(0), 1e-14);
      auto d2 = f.parDer2(t, q);
      EXPECT_NEAR(d2(0), sin(t), 1e-14);
      EXPECT_NEAR(d2(1), 2 * q(1), 1e-14);
    }
  }
}

// The preprocessor's own rules: one run, dependencies after it, a validating parser only,
// the evaluator from the document (octave without one).
TEST_F(Preprocessor, Lifecycle) {
  jorvak_test::writeFile(dir / "main.xml", model("python", "<Item/>"));
  Preprocess::ParserVariant parser = bfs::path(dir / "catalog.xml");
  Preprocess pp(dir / "main.xml", parser);
  EXPECT_NE(get_if<shared_ptr<DOMParser>>(&parser), nullptr);
  EXPECT_EQ(pp.getEvaluator()->getName(), "python");
  EXPECT_EQ(pp.getParam(), nullptr);
  try {
    pp.getDependencies();
    ADD_FAILURE();
  } catch (const DOMEvalException &ex) {
    EXPECT_EQ(ex.getMessage(), "Preprocess::getDependencies() is only useful after Preprocess::processAndGetDocument!");
  }
  auto doc = pp.processAndGetDocument();
  EXPECT_NE(pp.getParam(), nullptr);
  try {
    pp.processAndGetDocument();
    ADD_FAILURE();
  } catch (const DOMEvalException &ex) {
    EXPECT_EQ(ex.getMessage(), "Preprocess::processAndGetDocument and only be called ones!");
  }

  // Without a catalog nothing would be evaluated: refused.
  Preprocess::ParserVariant noCatalog = DOMParser::create();
  try {
    Preprocess unvalidated(dir / "main.xml", noCatalog);
    ADD_FAILURE();
  } catch (const runtime_error &ex) {
    EXPECT_NE(string(ex.what()).find("needs a validating parser"), string::npos);
  }

  // A document without evaluator element is evaluated by Octave; the result names xmlflat.
  string out = flat(R"(<Model xmlns="urn:plexary-test"><Item x="[1 2]*[3;4]"/></Model>)");
  EXPECT_NE(out.find(R"(x="11")"), string::npos) << out;
  EXPECT_NE(out.find("<evaluator xmlns=\"http://www.jorvak.org/Plexary\">xmlflat</evaluator>"), string::npos) << out;
}

}

namespace {

// Replaces `files` by `texts` together as a save does, in a child that ends after `renames`
// of its renames (its journal and kept files left as a killed save leaves them).
void publishEndingAfter(const vector<string> &files, const vector<string> &texts, size_t renames) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    vector<JorvakFileReplacement::ReplacementTemporary> temporaries(files.size());
    vector<JorvakFileReplacement::Replacement> replacements;
    for (size_t i = 0; i < files.size(); ++i) {
      if (temporaries[i].create(files[i], 0644) != 0 || temporaries[i].write(texts[i].data(), texts[i].size()) != 0 ||
          temporaries[i].sync() != 0)
        ::_exit(1);
      replacements.push_back({files[i], temporaries[i].path()});
    }
    static JorvakFileReplacement::JointPublication publication; // never finished: _exit ends it
    string refused;
    if (publication.begin(replacements, refused) != 0)
      ::_exit(2);
    for (size_t i = 0; i < renames; ++i)
      if (::rename(temporaries[i].path().c_str(), files[i].c_str()) != 0)
        ::_exit(3);
    ::_exit(0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}

// A project and the file it embeds from a folder of its own, saved together by a save killed
// before, between and after its renames: the preprocessor reads them as one save left them,
// both of the last save or both of the new one (the new project with the last embedded file
// is a model no one saved), and so do the files on disk, nothing else of the save left. Also
// for a project read through a symbolic link, whose save replaced the file it names.
TEST_F(Preprocessor, FilesOfAKilledSaveAreReadAsOneSave) {
  const auto projectText = [&](const string &version) {
    return model("xmlflat", "<Item name=\"project-" + version + "\"/><pv:Embed href=\"sub/inner.xml\"/>");
  };
  const auto embeddedText = [](const string &version) {
    return "<Item xmlns=\"urn:plexary-test\" name=\"inner-" + version + "\"/>";
  };
  for (const bool linked : {false, true})
    for (const size_t renames : {0, 1, 2}) {
      SCOPED_TRACE((linked ? "through a link, " : "") + to_string(renames) + " renamed");
      const string folder = dir / (linked ? "real" : "plain");
      bfs::remove_all(folder);
      bfs::create_directories(folder + "/sub");
      const string project = folder + "/main.xml", embedded = folder + "/sub/inner.xml";
      // Through a link, with the embedded file's folder reached through one beside it.
      const string read = linked ? dir / "view/main.xml" : project;
      if (linked) {
        bfs::remove_all(dir / "view");
        bfs::create_directories(dir / "view");
        bfs::create_symlink(project, read);
        bfs::create_symlink(folder + "/sub", dir / "view/sub");
      }
      jorvak_test::writeFile(project, projectText("last"));
      jorvak_test::writeFile(embedded, embeddedText("last"));
      publishEndingAfter({project, embedded}, {projectText("new"), embeddedText("new")}, renames);
      Preprocess::ParserVariant parser = bfs::path(dir / "catalog.xml");
      Preprocess pp(read, parser);
      string out;
      DOMParser::serializeToString(pp.processAndGetDocument()->getDocumentElement(), out);
      const string version = renames == 2 ? "new" : "last";
      EXPECT_NE(out.find("name=\"project-" + version + "\""), string::npos) << out;
      EXPECT_NE(out.find("name=\"inner-" + version + "\""), string::npos) << out;
      EXPECT_EQ(jorvak_test::readFile(project), projectText(version));
      EXPECT_EQ(jorvak_test::readFile(embedded), embeddedText(version));
      // Nothing of the save is left (no journal, kept file or temporary) but the note of what
      // was done, for the next opening to say.
      for (const string &searched : {folder, folder + "/sub"})
        for (const auto &entry : bfs::directory_iterator(searched))
          if (entry.path().filename().string() != ".main.xml.settled") {
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
          }
      const vector<string> notes = JorvakFileReplacement::takeSettlementNotes(project);
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_NE(notes[0].find(renames == 2 ? ": it was completed by " : ": it was undone by "), string::npos) << notes[0];
    }
}

// A project and the file it embeds, saved together by a save killed after the project's
// rename, then each saved whole by another program: the files are of one version again, none
// of that save's, and a run reads them as they are; the save's versions lie beside them.
TEST_F(Preprocessor, FilesOfAKilledSaveEachWrittenSinceAreRead) {
  const string folder = dir / "since", project = folder + "/main.xml", embedded = folder + "/sub/inner.xml";
  bfs::create_directories(folder + "/sub");
  const auto projectText = [&](const string &version) {
    return model("xmlflat", "<Item name=\"project-" + version + "\"/><pv:Embed href=\"sub/inner.xml\"/>");
  };
  const auto embeddedText = [](const string &version) {
    return "<Item xmlns=\"urn:plexary-test\" name=\"inner-" + version + "\"/>";
  };
  jorvak_test::writeFile(project, projectText("last"));
  jorvak_test::writeFile(embedded, embeddedText("last"));
  publishEndingAfter({project, embedded}, {projectText("new"), embeddedText("new")}, 1);
  jorvak_test::writeFile(project, projectText("since"));
  jorvak_test::writeFile(embedded, embeddedText("since"));
  Preprocess::ParserVariant parser = bfs::path(dir / "catalog.xml");
  Preprocess pp(project, parser);
  string out;
  DOMParser::serializeToString(pp.processAndGetDocument()->getDocumentElement(), out);
  EXPECT_NE(out.find("name=\"project-since\""), string::npos) << out;
  EXPECT_NE(out.find("name=\"inner-since\""), string::npos) << out;
  EXPECT_EQ(jorvak_test::readFile(project + ".before-save-1"), projectText("last"));
  EXPECT_EQ(jorvak_test::readFile(embedded + ".before-save-1"), embeddedText("new"));
}

// A project that embeds a file of a second folder, which embeds one of a third, saved in the
// other order (the third folder's file first, where the journal lies) by a save killed after
// two renames: the first file read, the project, is of the last save, but the journal is
// found through its mark beside it, and every file is read as one save left them. Where that
// journal cannot be settled (its folder read-only, or it is another user's), no file of the
// mixed save is read: the project is refused, naming the file.
TEST_F(Preprocessor, FilesOfAKilledSaveInThreeFoldersAreReadAsOneSaveOrRefused) {
  enum class Journal { settled, readOnlyFolder, anotherUsers };
  for (const Journal journal : {Journal::settled, Journal::readOnlyFolder, Journal::anotherUsers}) {
    SCOPED_TRACE(static_cast<int>(journal));
    const string top = dir / ("three" + to_string(static_cast<int>(journal)));
    for (const char *sub : {"/p", "/x", "/y"})
      bfs::create_directories(top + sub);
    const string project = top + "/p/main.xml", x = top + "/x/x.xml", y = top + "/y/y.xml";
    const auto projectText = [&](const string &v) {
      return model("xmlflat", "<Item name=\"project-" + v + "\"/><pv:Embed href=\"../x/x.xml\"/>");
    };
    const auto xText = [](const string &v) {
      return "<Item xmlns=\"urn:plexary-test\" xmlns:pv=\"http://www.jorvak.org/Plexary\" name=\"x-" + v +
             "\"><pv:Embed href=\"../y/y.xml\"/></Item>";
    };
    const auto yText = [](const string &v) { return "<Item xmlns=\"urn:plexary-test\" name=\"y-" + v + "\"/>"; };
    jorvak_test::writeFile(project, projectText("last"));
    jorvak_test::writeFile(x, xText("last"));
    jorvak_test::writeFile(y, yText("last"));
    publishEndingAfter({y, x, project}, {yText("new"), xText("new"), projectText("new")}, 2);
    string journalFile;
    for (const auto &entry : bfs::directory_iterator(top + "/y"))
      if (entry.path().filename().string().find(".publication") != string::npos)
        journalFile = entry.path().string();
    ASSERT_NE(journalFile, "");
    if (journal == Journal::anotherUsers) {
      if (::geteuid() != 0) {
        cout << "[ SKIPPED CASE ] another user's journal: needs root to give a file to another user\n";
        continue;
      }
      ASSERT_EQ(::chown(journalFile.c_str(), 65534, 65534), 0);
    }
    const jorvak_test::RunResult read = jorvak_test::runInChild([&] {
      if (journal == Journal::readOnlyFolder &&
          (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
           ::mount((top + "/y").c_str(), (top + "/y").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
           ::mount(nullptr, (top + "/y").c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)) {
        printf("skip: cannot mount a folder read-only in a mount namespace of its own (%s)\n", strerror(errno));
        return;
      }
      try {
        Preprocess::ParserVariant parser = bfs::path(dir / "catalog.xml");
        Preprocess pp(project, parser);
        string out;
        DOMParser::serializeToString(pp.processAndGetDocument()->getDocumentElement(), out);
        printf("read: %s\n", out.c_str());
      } catch (const DOMEvalException &ex) {
        printf("refused: %s\n", ex.getMessage().c_str());
      }
    });
    if (read.output.rfind("skip: ", 0) == 0) {
      cout << "[ SKIPPED CASE ] " << read.output;
      continue;
    }
    if (journal == Journal::settled) {
      EXPECT_NE(read.output.find("name=\"project-last\""), string::npos) << read.output;
      EXPECT_NE(read.output.find("name=\"x-last\""), string::npos) << read.output;
      EXPECT_NE(read.output.find("name=\"y-last\""), string::npos) << read.output;
      EXPECT_EQ(jorvak_test::readFile(y), yText("last"));
      continue;
    }
    EXPECT_EQ(read.output.rfind("refused: The file " + project + " is not read: a save of it and other files", 0), 0u)
        << read.output;
    EXPECT_NE(read.output.find(journalFile), string::npos) << read.output;
    EXPECT_EQ(jorvak_test::readFile(y), yText("new"));
    EXPECT_EQ(jorvak_test::readFile(project), projectText("last"));
  }
}
