// The Octave evaluator (loaded from lib/ of the build tree): values and their types, the
// evaluation of texts and its failures, output capture, imports with their search paths and
// variables, the required files, the built-ins noteDependency and sourceOfElement, and the
// symbolic functions over the objects of the symbolic module.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include <boost/filesystem.hpp>

#include "preprocessor/eval.h"
#include "testsupport/captured_messages.h"
#include "testsupport/temp_directory.h"

using namespace std;
using namespace Plexary;
namespace bfs = boost::filesystem;
using plexary_test::CapturedMessages;

namespace {

shared_ptr<Eval> octave(Eval::Dependencies *dependencies = nullptr) { return Eval::createEvaluator("octave", dependencies); }

// The message of what f throws ("" when nothing).
template<class F> string failure(F &&f) {
  try {
    f();
  } catch (const DOMEvalException &ex) {
    return ex.getMessage();
  } catch (const exception &ex) {
    return ex.what();
  }
  return "";
}

bool startsWith(const string &text, const string &head) { return text.compare(0, head.size(), head) == 0; }

TEST(OctaveEval, ValuesAndTypes) {
  auto eval = octave();
  struct Case {
      string text;
      bool scalar, vector, matrix, isString;
      std::vector<std::vector<double>> rows; // as a matrix, when it is one
  } cases[] = {
    {"true", true, true, true, false, {{1}}},
    {"false", true, true, true, false, {{0}}},
    {" 2.5 ", true, true, true, false, {{2.5}}},
    {"1e3", true, true, true, false, {{1000}}},
    {"0x10", true, true, true, false, {{16}}},
    {"3;", true, true, true, false, {{3}}}, // not a number: a statement, its value through ans
    {"[1;2;3]", false, true, true, false, {{1}, {2}, {3}}},
    {"[1 2 3]", false, false, true, false, {{1, 2, 3}}},
    {"[]", false, true, true, false, {}},
    {"'abc'", false, false, false, true, {}},
    {"1+2i", false, false, false, false, {}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.text);
    Value v = eval->eval(c.text);
    EXPECT_EQ(eval->valueIsOfType(v, Eval::ScalarType), c.scalar);
    EXPECT_EQ(eval->valueIsOfType(v, Eval::VectorType), c.vector);
    EXPECT_EQ(eval->valueIsOfType(v, Eval::MatrixType), c.matrix);
    EXPECT_EQ(eval->valueIsOfType(v, Eval::StringType), c.isString);
    EXPECT_FALSE(eval->valueIsOfType(v, Eval::FunctionType));
    if (c.matrix) {
      EXPECT_EQ(eval->cast<std::vector<std::vector<double>>>(v), c.rows);
    } else {
      EXPECT_EQ(failure([&] { eval->cast<std::vector<std::vector<double>>>(v); }),
                "Cannot cast this value to vector<vector<double> >.");
    }
    if (!c.scalar) {
      EXPECT_EQ(failure([&] { eval->cast<double>(v); }), "Cannot cast this value to double.");
    }
    if (!c.vector) {
      EXPECT_EQ(failure([&] { eval->cast<std::vector<double>>(v); }), "Cannot cast this value to vector<double>.");
    }
    if (!c.isString) {
      EXPECT_EQ(failure([&] { eval->cast<string>(v); }), "Cannot cast this value to string.");
    }
  }
  EXPECT_EQ(eval->cast<string>(eval->eval("['a', 'bc']")), "abc");
  EXPECT_EQ(eval->cast<std::vector<double>>(eval->create<std::vector<double>>({1, 2})), (std::vector<double>{1, 2}));
  Value m = eval->create<std::vector<std::vector<double>>>({{1, 2}, {3, 4}});
  EXPECT_EQ(eval->cast<std::vector<std::vector<double>>>(m), (std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
  EXPECT_EQ(eval->cast<string>(eval->create<string>("it's")), "it's");
}

// Which variable gives the result: the trimmed text's, else ret, else ans.
TEST(OctaveEval, ResultVariable) {
  auto eval = octave();
  eval->addParam("p", eval->create<double>(7));
  EXPECT_EQ(eval->cast<double>(eval->eval("p")), 7);
  EXPECT_EQ(eval->cast<double>(eval->eval(" p;\n")), 7);
  EXPECT_EQ(eval->cast<double>(eval->eval("a=1;\nret=a+1")), 2);
  EXPECT_EQ(eval->cast<double>(eval->eval("p*2")), 14);
  const string head = "'ret' variable not defined in multi statement octave expression or incorrect single statement: ";
  EXPECT_EQ(failure([&] { eval->eval("a=1"); }), head + "a=1");
  EXPECT_EQ(failure([&] { eval->eval(""); }), head);
  EXPECT_EQ(eval->eval("ret=1", nullptr, true), nullptr); // execute only
}

TEST(OctaveEval, ParameterNamedRetPassesEveryStatement) {
  auto eval = octave();
  eval->addParam("ret", eval->create<double>(5));
  EXPECT_EQ(eval->cast<double>(eval->eval("a=1")), 5);
  EXPECT_EQ(eval->cast<double>(eval->eval("ret=3")), 3);
}

// Every evaluation starts from the parameters: what the last one left is gone, but globals.
TEST(OctaveEval, ScopeIsClearedBetweenEvaluations) {
  auto eval = octave();
  eval->eval("x=3; global g; g=5; ret=1");
  EXPECT_NE(failure([&] { eval->eval("x+1"); }).find("'x' undefined"), string::npos);
  EXPECT_EQ(eval->cast<double>(eval->eval("global g; ret=g")), 5);
  eval->eval("clear -global g; ret=1");
}

TEST(OctaveEval, FailuresRestoreTheWorkingDirectory) {
  auto eval = octave();
  const bfs::path before = bfs::current_path();
  struct Case {
      string text, head, contains;
  } cases[] = {
    {"error('boom')", "Caught octave exception boom", ""},
    {"1+", "Caught octave exception ", "parse error"},
    {"nosuchname+1", "Caught octave exception 'nosuchname' undefined", ""},
    {"1/0", "Caught octave exception ", ""}, // division by zero is raised as an error
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.text);
    string message = failure([&] { eval->eval(c.text); });
    if (c.text == "1/0" && message.empty())
      continue; // this interpreter has no divide-by-zero warning left to raise
    EXPECT_TRUE(startsWith(message, c.head)) << message;
    EXPECT_NE(message.find(c.contains), string::npos) << message;
    EXPECT_EQ(bfs::current_path(), before);
  }
  EXPECT_EQ(eval->cast<double>(eval->eval("2+2")), 4); // the interpreter recovered
}

// What evaluated code writes becomes evaluator messages: output as info, errors as warnings.
TEST(OctaveEval, OutputIsCaptured) {
  auto eval = octave();
  CapturedMessages messages;
  eval->eval("disp(42); fprintf(stderr, 'careful\\n'); ret=1");
  EXPECT_NE(messages.str().find("Evaluator output: 42"), string::npos) << messages.str();
  EXPECT_NE(messages.str().find("Evaluator output: careful"), string::npos) << messages.str();
  // A failing evaluation hands over its output, and its error output goes into the message.
  string message = failure([&] { eval->eval("disp(43); fprintf(stderr, 'before\\n'); error('after')"); });
  EXPECT_NE(messages.str().find("Evaluator output: 43"), string::npos) << messages.str();
  EXPECT_EQ(message, "Caught octave exception after\nbefore\n");
}

TEST(OctaveEval, CallFunction) {
  auto eval = octave();
  Value v = eval->callFunction("plus", {eval->create<double>(1), eval->create<double>(2)});
  EXPECT_EQ(eval->cast<double>(v), 3);
  EXPECT_NE(failure([&] { eval->callFunction("noSuchOctaveFunction", {}); }).find("noSuchOctaveFunction"), string::npos);
  EXPECT_TRUE(startsWith(failure([&] { eval->callFunction("error", {eval->create<string>("inside")}); }),
                         "Caught octave exception inside"));
}

// A directory of functions with a PKG_ADD file that creates a variable.
class OctaveImports : public ::testing::Test {
  protected:
    void SetUp() override {
      bfs::create_directories(root / "lib1" / "sub");
      bfs::create_directories(root / "lib2");
      jorvak_test::writeFile((root / "lib1" / "twice.m").string(), "function y = twice(x)\n  y = 2*x;\nend\n");
      jorvak_test::writeFile((root / "lib1" / "PKG_ADD").string(), "pkgVar = 7;\n");
      jorvak_test::writeFile((root / "lib1" / "notes.txt").string(), "not code");
      jorvak_test::writeFile((root / "lib1" / "sub" / "hidden.m").string(), "function y = hidden()\n  y = 1;\nend\n");
      jorvak_test::writeFile((root / "lib2" / "thrice.m").string(), "function y = thrice(x)\n  y = 3*x;\nend\n");
    }
    jorvak_test::TestDirectory dir{"plexary-octave-"};
    const bfs::path root = dir.path();
};

TEST_F(OctaveImports, DirectoryFunctionsAndVariables) {
  Eval::Dependencies dependencies;
  auto eval = octave(&dependencies);
  eval->addParam("pkgVar", eval->create<double>(1));
  eval->addImport("", nullptr); // nothing
  eval->addImport((root / "lib1").string(), nullptr);
  EXPECT_EQ(eval->cast<double>(eval->eval("twice(3)")), 6);
  EXPECT_EQ(eval->cast<double>(eval->eval("pkgVar")), 7); // the import's variable replaces the parameter
  EXPECT_EQ(eval->cast<double>(eval->eval("pkgVar")), 7); // in every later evaluation
  EXPECT_EQ(dependencies, Eval::Dependencies{root / "lib1" / "twice.m"});

  // A second evaluator object has its own search path in the same interpreter.
  auto other = octave();
  other->addImport((root / "lib2").string(), nullptr);
  EXPECT_EQ(other->cast<double>(other->eval("thrice(2)")), 6);
  EXPECT_NE(failure([&] { other->eval("twice(2)"); }).find("'twice' undefined"), string::npos);
  EXPECT_EQ(eval->cast<double>(eval->eval("twice(4)")), 8);
  EXPECT_NE(failure([&] { eval->eval("thrice(2)"); }).find("'thrice' undefined"), string::npos);
}

// An import made inside a parameter level stays after the level ends.
TEST_F(OctaveImports, ImportOutlivesItsLevel) {
  auto eval = octave();
  {
    NewParamLevel level(eval);
    eval->addImport((root / "lib1").string(), nullptr);
  }
  EXPECT_EQ(eval->cast<double>(eval->eval("twice(5)")), 10);
  // The evaluator's own directory is on every object's path.
  EXPECT_EQ(eval->cast<std::vector<std::vector<double>>>(eval->eval("rotateAboutZ(0)")),
            (std::vector<std::vector<double>>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
}

TEST(OctaveEval, RequiredFiles) {
  auto eval = octave();
  CapturedMessages messages;
  const Eval::RequiredFiles &files = eval->requiredFiles();
  const string first = messages.str();
  EXPECT_EQ(&eval->requiredFiles(), &files);
  EXPECT_EQ(messages.str(), first); // built once, announced once
  for (const char *m : {"Generate file list for Plexary m-files.", "Generate file list for octave m-files.",
                        "Generate file list for octave oct-files (excluding dependencies)."})
    EXPECT_NE(first.find(m), string::npos) << m;

  auto own = files.find(Eval::installPath / "share" / "plexary" / "octave" / "cardan.m");
  ASSERT_NE(own, files.end());
  EXPECT_EQ(own->second, make_pair(bfs::path("share/plexary/octave"), false));
  for (const char *module : {"noteDependency.oct", "talvix_symbolic_octave.oct"}) {
    auto m = files.find(Eval::installPath / "lib" / module);
    ASSERT_NE(m, files.end()) << module;
    EXPECT_EQ(m->second, make_pair(bfs::path("lib"), true));
  }
  // The interpreter's own function files and compiled modules, relative to its home.
  bool mFile = false, octFile = false;
  for (auto &[source, target] : files) {
    if (source.extension() == ".m" && !startsWith(target.first.string(), "share/plexary"))
      mFile = mFile || source.string().find(target.first.string()) != string::npos;
    if (source.extension() == ".oct" && target.first != "lib")
      octFile = octFile || (target.second && source.string().find(target.first.string()) != string::npos);
    EXPECT_NE(source.filename(), "__init_gnuplot__.oct");
  }
  EXPECT_TRUE(mFile);
  EXPECT_TRUE(octFile);
}

TEST(OctaveEval, Builtins) {
  Eval::Dependencies dependencies;
  auto eval = octave(&dependencies);
  eval->eval("noteDependency('a.txt'); noteDependency('b.txt'); ret=1");
  EXPECT_EQ(dependencies, (Eval::Dependencies{"a.txt", "b.txt"}));
  EXPECT_EQ(eval->cast<string>(eval->eval("ret=sourceOfElement")), ""); // no element
  struct Case {
      string text, message;
  } cases[] = {
    {"x=noteDependency('c.txt')", "Must be called with one argument and zero return values."},
    {"noteDependency(1)", "Argument must be of type string."},
    {"sourceOfElement", "Must be called without arguments and one return value."},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.text);
    string message = failure([&] { eval->eval(c.text); });
    EXPECT_TRUE(startsWith(message, "Caught octave exception ")) << message;
    EXPECT_NE(message.find(c.message), string::npos) << message;
  }
  // A dependency noted by an evaluation that failed is not recorded.
  failure([&] { eval->eval("noteDependency('d.txt'); error('no')"); });
  EXPECT_EQ(dependencies.size(), 2u);
}

// Symbolic functions: independent variables and dependent values are objects of the symbolic
// module, loaded at start-up; a function is written as f(arguments)=value in the text forms.
TEST(OctaveEval, SymbolicFunctions) {
  auto eval = octave();
  auto type = [&](const Value &v) { return eval->cast<string>(eval->callFunction("swig_type", {v})); };
  auto uuids = [](const string &text) {
    std::vector<string> found;
    const regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    for (sregex_iterator it(text.begin(), text.end(), uuid); it != sregex_iterator(); ++it)
      found.push_back(it->str());
    return found;
  };
  Value x = eval->createFunctionIndep(0), q = eval->createFunctionIndep(3);
  EXPECT_EQ(type(x), "IndependentVariable");
  EXPECT_EQ(type(q), "VectorIndep");
  const string X = uuids(eval->serializeFunction(eval->createFunction({x}, x))).at(0);

  // Three distinct variables, written as a vector on both sides.
  const string vector = eval->serializeFunction(eval->createFunction({q}, q));
  const std::vector<string> qs = uuids(vector);
  ASSERT_EQ(qs.size(), 6u) << vector;
  EXPECT_EQ(set<string>(qs.begin(), qs.end()).size(), 3u) << vector;
  EXPECT_EQ(vector, "f([" + qs[0] + "; " + qs[1] + "; " + qs[2] + "])=[" + qs[0] + "; " + qs[1] + "; " + qs[2] + "]");

  // Values computed by Octave code from the variables.
  eval->addParam("t", x);
  eval->addParam("v", q);
  struct Case {
      string code, value; // X stands for the variable t
  } cases[] = {
    {"2", "2.0e00"},
    {"2*t", "mult(2.0e00,X)"},
    {"t^2", "pow(X,2.0e00)"},
    {"power(t, 2)", "pow(X,2)"},
    {"sin(t)", "sin(X)"},
    {"ret = t; ret = ret - 1", "minus(X,1.0e00)"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.code);
    string expected = c.value;
    for (size_t at = expected.find('X'); at != string::npos; at = expected.find('X', at + X.size()))
      expected.replace(at, 1, X);
    EXPECT_EQ(eval->serializeFunction(eval->createFunction({x}, eval->eval(c.code))), "f(" + X + ")=" + expected);
  }
  EXPECT_EQ(type(eval->eval("v(2)*t")), "SymbolicExpression");
  EXPECT_EQ(type(eval->eval("2*v")), "VectorSym");

  // Dependent vectors and matrices from lists of values.
  Value dep = eval->createFunctionDep(std::vector<Value>{x, eval->create<double>(2)});
  EXPECT_EQ(type(dep), "VectorSym");
  EXPECT_EQ(eval->serializeFunction(eval->createFunction({x}, dep)), "f(" + X + ")=[" + X + "; 2.0e00]");
  Value matrix = eval->createFunctionDep(
    std::vector<std::vector<Value>>{{x, eval->create<double>(1)}, {eval->create<double>(2), eval->eval("t*2")}});
  EXPECT_EQ(type(matrix), "MatrixSym");
  EXPECT_EQ(eval->serializeFunction(eval->createFunction({}, matrix)),
            "f()=[" + X + ", 1.0e00; 2.0e00, mult(" + X + ",2.0e00)]");
  EXPECT_EQ(failure([&] { eval->createFunctionDep(std::vector<Value>{eval->create<string>("s")}); }),
            "Value is not scalar symbolic or independent variable (but is ).");
  EXPECT_EQ(failure([&] { eval->createFunctionDep(std::vector<Value>{q}); }),
            "Value is not scalar symbolic or independent variable (but is VectorIndep).");

  // Values without variables.
  EXPECT_EQ(eval->serializeFunction(eval->createFunction({}, eval->create<double>(2))), "f()=2.0e00");
  Value numbers = eval->create<std::vector<std::vector<double>>>({{1, 2}, {3, 4}});
  EXPECT_EQ(eval->serializeFunction(eval->createFunction({}, numbers)), "f()=[1.0e00, 2.0e00; 3.0e00, 4.0e00]");
  EXPECT_TRUE(eval->valueIsOfType(eval->createFunction({}, numbers), Eval::FunctionType));
  EXPECT_EQ(failure([&] { eval->serializeFunction(eval->createFunction({eval->create<double>(1)}, numbers)); }),
            "Unknown type for independent variable in function: ");
  EXPECT_EQ(failure([&] { eval->serializeFunction(eval->createFunction({}, eval->create<string>("s"))); }),
            "Unknown type for dependent variable in function: ");

  // The library's size checks end the evaluation, also inside a called function; the
  // interpreter goes on in the evaluation's own scope.
  for (const char *code : {"v + [1; 2]", "f = @(a) a - [1; 2]; ret = f(v)"}) {
    SCOPED_TRACE(code);
    EXPECT_NE(failure([&] { eval->eval(code); }).find("Assertion `a1.size() == a2.size()' failed."), string::npos);
    EXPECT_EQ(type(eval->eval("t")), "IndependentVariable");
    EXPECT_EQ(eval->cast<double>(eval->eval("2+2")), 4);
  }

  // Numeric code keeps Octave's own functions.
  EXPECT_EQ(eval->cast<double>(eval->eval("sin(0)")), 0);
  EXPECT_EQ(eval->cast<double>(eval->eval("[m, i] = max([1 3 2]); ret = i")), 2);
}

}
