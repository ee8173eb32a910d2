// The whole runner program on long pendulum chains in relative coordinates (testsupport's
// chain: N rods of 1 kg and 1 m, each turning about z at the tip of the one before), N =
// 300, 1000, 3000, 10^4 and 10^5: the initialisation alone (--donotintegrate) and a run over
// the first millisecond (DOPRI5, tolerance 1e-6, no plotting), with the peak resident set per
// rod. No frame of the chain holds a Jacobian (nothing asks for one: h comes from a backward
// pass over the rods), and neither M nor its factor is formed: the articulated-body recursion
// applies M⁻¹ in O(N) an evaluation, so the memory and the time of an evaluation grow with N
// (the number of steps DOPRI5 takes grows with the chain's highest frequency). Compare
// kB_per_rod and the time across N. For instruction counts run one case under `valgrind
// --tool=callgrind --trace-children=yes` (the program is a child of this one) or `perf stat
// -e instructions:u` where the processor's counters are there.

#include <benchmark/benchmark.h>

#include <string>

#include "testsupport/chain_model.h"
#include "testsupport/program_benchmark.h"
#include "testsupport/temp_directory.h"

using namespace std;

namespace {

void runChain(benchmark::State &state, const vector<string> &flags, double endTime) {
  jorvak_test::ChainModel chain;
  chain.links = static_cast<int>(state.range(0));
  chain.endTime = endTime;
  chain.plotStep = 0;
  jorvak_test::WorkingDirectory dir("jorvak-bench-chain-size-");
  jorvak_test::writeFile("chain.xml", jorvak_test::chainModel(chain));
  vector<string> args(flags);
  args.push_back("chain.xml");
  jorvak_test::runProgramEachIteration(state, RUNNER_PROGRAM, args, chain.links, "rod");
}

void BM_InitialiseChain(benchmark::State &state) { runChain(state, {"--donotintegrate"}, 1e-3); }
void BM_FirstMillisecondOfChain(benchmark::State &state) { runChain(state, {}, 1e-3); }

} // namespace

BENCHMARK(BM_InitialiseChain)->Arg(300)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(100000)->ArgNames({"rods"})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FirstMillisecondOfChain)->Arg(300)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(100000)->ArgNames({"rods"})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
