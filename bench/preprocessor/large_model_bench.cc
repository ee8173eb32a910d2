// plexarypp, the whole process, on projects of N free bodies with a spring each (N = 10^3,
// 10^4, 10^5): the bodies listed one by one (literal values) and one Embed repeated N times
// (Python evaluator). Reading, validating, expanding and writing should grow linearly with
// N: compare the counter us_per_body across N.

#include <benchmark/benchmark.h>

#include <string>

#include "testsupport/free_bodies_model.h"
#include "testsupport/program_benchmark.h"
#include "testsupport/temp_directory.h"

using namespace std;

namespace {

using Layout = jorvak_test::FreeBodiesModel::Layout;

void preprocessFreeBodies(benchmark::State &state, Layout layout) {
  jorvak_test::FreeBodiesModel model;
  model.bodies = static_cast<int>(state.range(0));
  model.layout = layout;
  jorvak_test::WorkingDirectory dir("plexary-bench-large-");
  jorvak_test::writeFile("project.xml", jorvak_test::freeBodiesModel(model));
  // Some 20 elements per body: above the default limit of the expanded document.
  const vector<string> args{"--maxElements", "100000000", "project.xml", "flat.xml"};
  jorvak_test::runProgramEachIteration(state, PLEXARYPP_PROGRAM, args, model.bodies, "body");
}

void BM_PlexaryppFreeBodiesListed(benchmark::State &state) { preprocessFreeBodies(state, Layout::plainList); }
void BM_PlexaryppFreeBodiesEmbedded(benchmark::State &state) { preprocessFreeBodies(state, Layout::embed); }

} // namespace

BENCHMARK(BM_PlexaryppFreeBodiesListed)
  ->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PlexaryppFreeBodiesEmbedded)
  ->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
