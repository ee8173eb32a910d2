// The preprocessor on one Embed repeated 1000 times: per copy 20 local parameters and 10
// evaluated values (7 attributes, 3 value elements), with the literal evaluator (literal
// texts) and with Python and Octave (expressions of the parameters and the counter). Counters: the
// evaluations, the time per evaluation and, for Python, the texts compiled (each distinct
// text once per evaluator).

#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

#include <boost/filesystem.hpp>

#include "preprocessor/preprocess.h"
#include "preprocessor/shared_library.h"
#include "testsupport/temp_directory.h"

using namespace std;
using namespace Plexary;
namespace bfs = boost::filesystem;

namespace {

// Only copies and parameters shape the generated model; values just enters the evaluation count,
// so it must be kept equal to the attributes and value elements of Item (7 + 3) by hand.
constexpr int copies = 1000, parameters = 20, values = 10;

enum class Language { xmlflat, python, octave };

string model(Language language) {
  // True for Octave as well, since both languages get expressions; the variable of the same name
  // in preprocess is true for Python alone.
  const bool python = language != Language::xmlflat;
  ostringstream s;
  s << R"(<Model xmlns="urn:plexary-test" xmlns:pv="http://www.jorvak.org/Plexary"><pv:evaluator>)"
    << (language == Language::python ? "python" : language == Language::octave ? "octave" : "xmlflat")
    << "</pv:evaluator>\n"
    << R"(<pv:Embed count=")" << copies << R"(" counterName="i"><pv:Parameter>)";
  // With expressions each parameter builds on the one before it, so the order matters: p0 = 1.5,
  // p1 = 2.0, p3 = 3.0, which makes x = p3*2.5 = 7.5. For xmlflat all are the literal 1.5.
  for (int p = 0; p < parameters; ++p)
    s << R"(<pv:scalarParameter name="p)" << p << R"(">)" << (python && p > 0 ? "p" + to_string(p - 1) + "+0.5" : "1.5")
      << "</pv:scalarParameter>";
  s << "</pv:Parameter>\n";
  // The Octave text needs the raw string delimiter x, because mod(i,2) is followed directly by a
  // quote, which would end a plain raw string there.
  if (language == Language::python)
    s << R"(<Item x="p3*2.5" n="i+2" b="i%2" idx="i" fp="{p2}" ip="{i}" bp="true">)"
      << "<s>p4+i*0.5</s><v>[p5,p6,i]</v><m>[[p7,p8],[p9,i]]</m></Item>";
  else if (language == Language::octave)
    s << R"x(<Item x="p3*2.5" n="i+2" b="mod(i,2)" idx="i" fp="{p2}" ip="{i}" bp="true">)x"
      << "<s>p4+i*0.5</s><v>[p5;p6;i]</v><m>[p7,p8;p9,i]</m></Item>";
  else
    s << R"(<Item x="2.5" n="3" b="1" idx="4" fp="1.5" ip="7" bp="true">)"
      << "<s>0.5</s><v>[1;2;3]</v><m>[1,2;3,4]</m></Item>";
  s << "\n</pv:Embed></Model>\n";
  return s.str();
}

void preprocess(benchmark::State &state, Language language) {
  const bool python = language == Language::python;
  jorvak_test::TestDirectory dir("plexary-bench-");
  const bfs::path schemaDir = Eval::installPath / "share" / "plexary" / "schema";
  // The two names must match the namespaces that model() declares on the root element.
  jorvak_test::writeFile(dir / "catalog.xml", R"(<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">
  <uri name="urn:plexary-test" uri=")" + string(PLEXARY_TEST_FIXTURES) + R"(/model.xsd"/>
  <uri name="http://www.jorvak.org/Plexary" uri=")" + (schemaDir / "http___www_jorvak_org_Plexary" / "plexary.xsd").string() +
                                              R"("/>
</catalog>)");
  jorvak_test::writeFile(dir / "main.xml", model(language));
  // Declared before restore, which holds its address, and so destroyed after it.
  talvix::Atom current;
  talvix::AdoptCurrentMessageStreamsUntilScopeExit restore(&current);
  for (auto type : {talvix::Atom::Info, talvix::Atom::Warn, talvix::Atom::Debug})
    talvix::Atom::setCurrentMessageStream(type, make_shared<bool>(false), make_shared<ostringstream>());

  long (*compileCount)() = nullptr;
  long compiledBefore = 0, runs = 0;
  for (auto _ : state) {
    Preprocess::ParserVariant parser = bfs::path(dir / "catalog.xml");
    Preprocess pp(dir / "main.xml", parser);
    // The symbol is fetched once, after the first Preprocess exists but before it processes, so
    // the compilations of the first processing are counted. For the other languages the pointer
    // stays null and the counter is left out.
    if (python && !compileCount) {
      compileCount = SharedLibrary::getSymbol<long (*)()>(PYTHON_PLUGIN, "plexaryPyEvalCompileCount");
      compiledBefore = compileCount();
    }
    benchmark::DoNotOptimize(pp.processAndGetDocument());
    ++runs;
  }
  const double evaluations = static_cast<double>(copies) * (parameters + values);
  state.counters["evaluations"] = evaluations;
  // The inverted rate is time divided by value: 10 iterations give 30000 * 10 / 1e6 = 0.3, and if
  // they take 3 s the counter shows 3 / 0.3 = 10 microseconds.
  state.counters["us_per_evaluation"] =
    benchmark::Counter(evaluations * static_cast<double>(state.iterations()) / 1e6,
                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (compileCount)
    state.counters["compiled_per_run"] = static_cast<double>(compileCount() - compiledBefore) / static_cast<double>(runs);
}

void BM_PreprocessXmlflat(benchmark::State &state) { preprocess(state, Language::xmlflat); }
void BM_PreprocessPython(benchmark::State &state) { preprocess(state, Language::python); }
void BM_PreprocessOctave(benchmark::State &state) { preprocess(state, Language::octave); }

}

// UseRealTime also makes the rate behind us_per_evaluation use wall-clock instead of CPU time; the
// millisecond unit does not affect that counter.
BENCHMARK(BM_PreprocessXmlflat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreprocessPython)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreprocessOctave)->Unit(benchmark::kMillisecond)->UseRealTime();
