// jorvakflatxml --donotintegrate, the whole process (reading, building and initialising the
// system, no time step), on flat models of N free bodies with a spring each (N = 10^3, 10^4,
// 10^5), without plotting and with the bodies' positions plotted. It should grow linearly
// with N: compare the counter us_per_body across N. And the first plotted step of N = 300,
// 1000, 3000 and 30000 such bodies (--stopafterfirststep: initialisation, the first row of
// every series and the flushes of the files), which should grow linearly too.

#include <benchmark/benchmark.h>

#include <string>

#include "testsupport/free_bodies_model.h"
#include "testsupport/program_benchmark.h"
#include "testsupport/temp_directory.h"

using namespace std;

namespace {

void BM_InitialiseFreeBodies(benchmark::State &state) {
  jorvak_test::FreeBodiesModel model;
  model.bodies = static_cast<int>(state.range(0));
  model.plot = state.range(1) != 0;
  jorvak_test::WorkingDirectory dir("jorvak-bench-large-");
  jorvak_test::writeFile("model.xml", jorvak_test::freeBodiesModel(model));
  jorvak_test::runProgramEachIteration(state, RUNNER_PROGRAM, {"--donotintegrate", "model.xml"}, model.bodies, "body");
}

void BM_FirstPlottedStepOfFreeBodies(benchmark::State &state) {
  jorvak_test::FreeBodiesModel model;
  model.bodies = static_cast<int>(state.range(0));
  model.plot = true;
  jorvak_test::WorkingDirectory dir("jorvak-bench-first-step-");
  jorvak_test::writeFile("model.xml", jorvak_test::freeBodiesModel(model));
  jorvak_test::runProgramEachIteration(state, RUNNER_PROGRAM, {"--stopafterfirststep", "model.xml"}, model.bodies,
                                       "body");
}

} // namespace

BENCHMARK(BM_FirstPlottedStepOfFreeBodies)
  ->Arg(300)->Arg(1000)->Arg(3000)->Arg(30000)
  ->ArgNames({"bodies"})
  ->Unit(benchmark::kSecond)
  ->UseRealTime()
  ->Iterations(1);

BENCHMARK(BM_InitialiseFreeBodies)
  ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
  ->ArgNames({"bodies", "plot"})
  ->Unit(benchmark::kSecond)
  ->UseRealTime()
  ->Iterations(1);
