// The whole runner program on Andrews' squeezing mechanism (the links tests' model file: seven
// rigid bodies in four small trees closed by three joints at one point) at tolerance 1e-10 to
// 0.3 s, under RADAU5 in its state equations and in its index-2 form and under DASPK: the cost
// of a small tree with loops, where the trees' mass matrices are summed over two bodies each
// and every evaluation solves the joints' forces (or carries them as unknowns). The processor
// time per run is cpu_s; JORVAK_BENCH_RUNNER (a program's path) times another build of the
// runner instead, to set the two side by side.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/program_benchmark.h"
#include "testsupport/temp_directory.h"

using namespace std;

namespace {

// The model file under `code` with `settings`, its tolerances at 1e-10 and its end at 0.3 s.
string squeezerUnder(const string &code, const string &settings) {
  string text = jorvak_test::readFile(SQUEEZER_MODEL);
  const auto replace = [&text](const string &from, const string &to) {
    const auto at = text.find(from);
    if (at != string::npos) text.replace(at, from.size(), to);
  };
  replace("<DOPRI5Integrator", "<" + code);
  replace("</DOPRI5Integrator>", "</" + code + ">");
  replace("<endTime>0.03</endTime>", "<endTime>0.3</endTime>");
  replace("<relativeToleranceScalar>1e-10</relativeToleranceScalar>",
          "<relativeToleranceScalar>1e-10</relativeToleranceScalar>" + settings);
  return text;
}

void runSqueezer(benchmark::State &state, const string &code, const string &settings) {
  jorvak_test::WorkingDirectory dir("jorvak-bench-squeezer-");
  jorvak_test::writeFile("squeezer.xml", squeezerUnder(code, settings));
  const char *other = getenv("JORVAK_BENCH_RUNNER");
  jorvak_test::runProgramEachIteration(state, other && *other ? other : RUNNER_PROGRAM, {"squeezer.xml"}, 7, "body");
}

void BM_SqueezerRADAU5(benchmark::State &state) { runSqueezer(state, "RADAU5Integrator", ""); }
void BM_SqueezerRADAU5DAE2(benchmark::State &state) {
  runSqueezer(state, "RADAU5Integrator", "<formalism>\"DAE2\"</formalism>");
}
void BM_SqueezerDASPK(benchmark::State &state) { runSqueezer(state, "DASPKIntegrator", ""); }

} // namespace

BENCHMARK(BM_SqueezerRADAU5)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SqueezerRADAU5DAE2)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SqueezerDASPK)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);
