// The evaluator core without documents: integer test, code text of values, parameter scopes,
// the registry, the value cache on elements and the evaluator's output lines.

#include "preprocessor/eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <stdexcept>
#include <limits>
#include <thread>
#include <atomic>
#include <chrono>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <boost/filesystem/operations.hpp>

#include "testsupport/temp_directory.h"

using namespace std;
using namespace Plexary;

namespace {

TEST(Eval, TryDouble2Int) {
  struct Case {
      double x;
      bool result;
      int n;
  } cases[] = {
    {2.0, true, 2},    {2.5, false, 3},    {-2.5, false, -3}, {-7, true, -7}, {3.0000000001, false, 3},
    {2 + 1e-16, true, 2}, {0.0, true, 0},  {-0.0, true, 0},
    // Near 0 only 0 itself: a small value is no rounding residue of an integer.
    {1e-18, false, 0}, {1e-20, false, 0}, {-1e-17, false, 0},
  };
  for (auto &c : cases) {
    int n = 99;
    EXPECT_EQ(tryDouble2Int(c.x, n), c.result) << c.x;
    EXPECT_EQ(n, c.n) << c.x;
  }
  for (double x : {numeric_limits<double>::infinity(), numeric_limits<double>::quiet_NaN()}) {
    int n = 99;
    EXPECT_FALSE(tryDouble2Int(x, n));
    EXPECT_EQ(n, 99);
  }
  int n;
  EXPECT_FALSE(tryDouble2Int(1e30, n));
}

// Two evaluations in their files' folders on two threads at once (two FMUs of one host, the
// editor's background evaluation beside its window): each works in its own folder, and the
// process's other threads keep theirs, during the evaluations and after them in any order.
TEST(Eval, AnElementsFolderIsEnteredByItsThreadAlone) {
  namespace bfs = boost::filesystem;
  jorvak_test::TestDirectory a("eval-folder-a-"), b("eval-folder-b-");
  const bfs::path host = bfs::current_path();
  std::atomic<int> inside{0}, leave{0};
  auto evaluate = [&](const bfs::path &folder, int leaveAt, bfs::path &seen) {
    PreserveCurrentDir keep;
    bfs::current_path(folder);
    ++inside;
    while (leave.load() < leaveAt) std::this_thread::yield();
    seen = bfs::current_path();
  };
  bfs::path seenA, seenB;
  // A enters, then B; A leaves first: each restore of the old shared folder restored the other's.
  std::thread ta([&] { evaluate(a.path(), 1, seenA); }), tb([&] { evaluate(b.path(), 2, seenB); });
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (inside.load() < 2 && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
  EXPECT_EQ(bfs::current_path(), host) << "the host's thread while both evaluate";
  ++leave;
  ta.join();
  EXPECT_EQ(bfs::current_path(), host) << "after the first";
  ++leave;
  tb.join();
  EXPECT_EQ(seenA, bfs::canonical(a.path()));
  EXPECT_EQ(seenB, bfs::canonical(b.path()));
  EXPECT_EQ(bfs::current_path(), host) << "after both";
}

TEST(Eval, CodeStringAndCasts) {
  auto e = Eval::createEvaluator("xmlflat");
  EXPECT_EQ(e->cast<CodeString>(e->create<vector<vector<double>>>({{1, 2}, {3, 4}})), "[1,2; 3,4]");
  EXPECT_EQ(e->cast<CodeString>(e->create<vector<double>>({1, 2, 3})), "[1; 2; 3]");
  EXPECT_EQ(e->cast<CodeString>(e->create<vector<double>>({})), "[]");
  EXPECT_EQ(e->cast<CodeString>(e->create<string>("ab")), "'ab'");
  EXPECT_EQ(e->cast<CodeString>(e->create<double>(1.0 / 3)), "0.3333333333333333");
  EXPECT_EQ(e->cast<CodeString>(e->create<double>(1e20)), "1e+20");
  EXPECT_EQ(e->cast<int>(e->eval("7")), 7);
  // A cast to int still takes a rounding residue around an integer.
  EXPECT_EQ(e->cast<int>(e->create<double>(1e-18)), 0);
  EXPECT_EQ(e->cast<int>(e->create<double>(-1e-17)), 0);
  try {
    e->cast<int>(e->eval("3.0000000001"));
    ADD_FAILURE();
  } catch (const runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "Cannot cast this value to int.");
  }
}

// The flat models' evaluator takes numbers as written: an expression in a number's place is
// said in words for every kind of value, not as the conversion library's text.
TEST(Eval, TheFlatEvaluatorSaysAnExpressionIsNoNumber) {
  auto e = Eval::createEvaluator("xmlflat");
  const struct {
      const char *kind;
      std::function<void()> cast;
      std::string token;
  } cases[] = {
    {"int", [&] { e->cast<int>(e->eval("[0.5+0.5]")); }, "[0.5+0.5]"},
    {"scalar", [&] { e->cast<double>(e->eval("0.5+0.5")); }, "0.5+0.5"},
    {"vector", [&] { e->cast<vector<double>>(e->eval("[1;0.5+0.5]")); }, "0.5+0.5"},
    {"matrix", [&] { e->cast<vector<vector<double>>>(e->eval("[1,0.5+0.5]")); }, "0.5+0.5"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    try {
      c.cast();
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::exception &ex) {
      EXPECT_EQ(string(ex.what()), "'" + c.token + "' is not a number: the evaluator xmlflat of flat models reads "
                                   "numbers as written (as 1 or 2.5e-3), it evaluates no expression; choose another "
                                   "evaluator to write one.");
    }
  }
}

// Parameters added or replaced inside a level are gone after it.
TEST(Eval, ParameterScopes) {
  auto e = Eval::createEvaluator("python");
  e->addParam("a", e->create<double>(1));
  e->addParam("b", e->create<double>(2));
  {
    NewParamLevel level(e);
    e->addParam("a", e->create<double>(10));
    e->addParam("c", e->create<double>(3));
    EXPECT_EQ(e->cast<double>(e->eval("a+b+c")), 15);
  }
  EXPECT_EQ(e->cast<double>(e->eval("a+b")), 3);
  EXPECT_THROW(e->eval("c"), DOMEvalException);
  {
    NewParamLevel noLevel(e, false);
    e->addParam("d", e->create<double>(4));
  }
  EXPECT_EQ(e->cast<double>(e->eval("d")), 4);
}

// A Python evaluator is handed an int only for a value that is one: a tiny number keeps its
// value (and its type), in a value made here and in a number written in the model.
TEST(Eval, PythonGetsAnIntOnlyForAnInteger) {
  auto e = Eval::createEvaluator("python");
  struct Case {
      double x;
      const char *text, *type;
  } cases[] = {
    {1e-20, "1e-20", "float"}, {1e-17, "1e-17", "float"}, {2 + 1e-16, "2.0000000000000001", "int"},
    {3.0, "3.0", "int"},
    {-1e-30, "-1e-30", "float"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    e->addParam("x", e->create<double>(c.x));
    EXPECT_EQ(e->cast<string>(e->eval("type(x).__name__")), c.type);
    EXPECT_EQ(e->cast<double>(e->eval("x")), c.x);
    e->addParam("y", e->eval(c.text));
    EXPECT_EQ(e->cast<string>(e->eval("type(y).__name__")), c.type);
    EXPECT_EQ(e->cast<double>(e->eval("y")), c.x);
  }
}

TEST(Eval, Registry) {
  Eval::createEvaluator("xmlflat");
  EXPECT_EQ(Eval::getEvaluators().count("xmlflat"), 1u);
  for (string name : {"", "a/b", "..", "x.y", "a b"}) {
    try {
      Eval::createEvaluator(name);
      ADD_FAILURE() << name;
    } catch (const runtime_error &ex) {
      EXPECT_EQ(string(ex.what()).rfind("Invalid evaluator name '" + name + "'", 0), 0u) << ex.what();
    }
  }
  try {
    Eval::createEvaluator("nosuch_42");
    ADD_FAILURE();
  } catch (const runtime_error &ex) {
    // No plug-in of that name: the ones there are.
    const string message = ex.what();
    EXPECT_EQ(message.rfind("Unable to load the evaluator named 'nosuch_42'.\nThere is no plug-in libplexary-eval-nosuch_42.so", 0), 0u)
        << message;
    EXPECT_NE(message.find("; the evaluators found are: "), string::npos) << message;
    EXPECT_NE(message.find("xmlflat"), string::npos) << message;
  }
}

// A cached value goes with clones of its element and is freed with each.
TEST(Eval, ValueCacheOnElements) {
  auto parser = DOMParser::create();
  auto doc = parser->createDocument();
  xercesc::DOMElement *e = Detail::createElement(doc.get(), FQN("urn:x", "e"));
  doc->appendChild(e);
  auto eval = Eval::createEvaluator("xmlflat");
  Value v = eval->create<double>(42);
  Eval::setValue(e, v);
  auto *clone = static_cast<xercesc::DOMElement *>(e->cloneNode(true));
  e->getParentNode()->removeChild(e)->release();
  ASSERT_NE(Eval::getCachedValue(clone), nullptr);
  EXPECT_EQ(eval->cast<double>(*Eval::getCachedValue(clone)), 42);
  clone->release();
  EXPECT_EQ(v.use_count(), 1);
}

// An evaluation that runs out of memory says so in words at its element, not as
// "std::bad_alloc"; other failures keep their own text.
TEST(Eval, AFailureOfAnEvaluationIsLocatedAtItsElement) {
  auto parser = DOMParser::create();
  auto doc = parser->createDocument();
  xercesc::DOMElement *e = Detail::createElement(doc.get(), FQN("urn:x", "xyTable"));
  doc->appendChild(e);
  const struct {
      const char *what;
      std::function<void()> fail;
      std::string message;
  } cases[] = {
    {"out of memory", [] { throw std::bad_alloc(); }, "the value of 'xyTable' is too large to evaluate: out of memory"},
    {"another failure", [] { throw std::runtime_error("no such name"); }, "no such name"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    try {
      locatedAt(e, c.fail);
      ADD_FAILURE() << "nothing thrown";
    } catch (const DOMEvalException &ex) {
      EXPECT_EQ(ex.getMessage(), c.message);
    }
  }
}

TEST(Eval, PrintEvaluatorMsg) {
  auto text = make_shared<ostringstream>();
  talvix::Atom current;
  talvix::AdoptCurrentMessageStreamsUntilScopeExit restore(&current);
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Info, make_shared<bool>(true), text);
  ostringstream out;
  Eval::printEvaluatorMsg(out, talvix::Atom::Info);
  EXPECT_EQ(text->str(), "");
  out << "x = 1\n\n  ";
  Eval::printEvaluatorMsg(out, talvix::Atom::Info);
  EXPECT_EQ(text->str(), "Evaluator output: x = 1\n");
}

// The unit table is replaced whole or not at all: a table that fails half-way leaves the
// old one, and a good table read after it is not refused for names the failed one left.
TEST(Eval, UnitTableWholeOrNotAtAll) {
  Eval::createEvaluator("xmlflat"); // the installed table
  const auto installed = Eval::units;
  ASSERT_EQ(installed.count("mm"), 1u);
  jorvak_test::TestDirectory dir("plexary-units-");
  jorvak_test::writeFile(dir / "twice.xml", "<measurement>\n<measure><unit name=\"a\">value</unit><unit name=\"b\">value*2</unit>"
                                            "</measure>\n<measure><unit name=\"a\">value*3</unit></measure></measurement>");
  jorvak_test::writeFile(dir / "good.xml", "<measurement><measure><unit name=\"a\">value</unit><unit name=\"b\">value*2</unit>"
                                           "</measure></measurement>");
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      Eval::buildUnits(dir / "twice.xml");
      ADD_FAILURE() << "a unit defined twice is accepted";
    } catch (const DOMEvalException &ex) {
      EXPECT_EQ(ex.getMessage(), "Internal error: Unit name a is defined more than once.");
      EXPECT_EQ(ex.getLocationStack().at(0).getLineNumber(), 3u);
    }
    EXPECT_EQ(Eval::units, installed);
  }
  Eval::buildUnits(dir / "good.xml");
  EXPECT_EQ(Eval::units, (map<string, string>{{"a", "value"}, {"b", "value*2"}}));
  Eval::buildUnits(Eval::installPath / "share" / "plexary" / "xml" / "measurement.xml");
  EXPECT_EQ(Eval::units, installed);
}

}
