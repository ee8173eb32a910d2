// The cost of plotting in the whole runner on the 10-link chain (100 s, DOPRI5 at 1e-6): a row
// every 1 ms against no plotting, against plot files without deflate and with deflate for
// every chunk, on one processor, two and all; and the cost of the plot files' flush interval at a row every 10 ms.
//
// Each run is a forked child that runs the runner in-process and, before it ends, reads its
// threads' processor times from /proc (/proc/self/task/*/schedstat): all threads, the
// integrating (main) thread and the compression workers ("chronak-deflate") with their
// context switches. The iteration time is the run's wall time; one run per repetition (use
// --benchmark_repetitions for the minimum and the median).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>
#include <unistd.h>

#include "runner/jorvak_xml.h"
#include "timeseries/file.h"
#include "testsupport/chain_model.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"

using namespace std;

namespace {

struct Figures {
  double wall{0}, all{0}, main{0}, workers{0};
  long long workerSwitches{0};
};

// The processor time of this process's threads so far, and the workers' context switches.
Figures threadTimes() {
  Figures f;
  const string self = to_string(getpid());
  for (const auto &task : filesystem::directory_iterator("/proc/self/task")) {
    double seconds = 0;
    {
      ifstream schedstat(task.path() / "schedstat");
      long long ns = 0;
      schedstat >> ns;
      seconds = ns * 1e-9;
    }
    string name;
    getline(ifstream(task.path() / "comm"), name);
    f.all += seconds;
    if (task.path().filename() == self) f.main = seconds;
    if (name != "chronak-deflate") continue;
    f.workers += seconds;
    ifstream status(task.path() / "status");
    for (string line; getline(status, line);)
      if (line.find("ctxt_switches:") != string::npos) f.workerSwitches += stoll(line.substr(line.find(':') + 1));
  }
  return f;
}

// Runs the model in a child, on the first `processors` processors it may use (0: all), with
// the series' minimal deflate gain `minimalGain`.
Figures runModel(const string &model, int processors, double minimalGain = H5::File::minimalDeflateGain) {
  jorvak_test::ChildProcess child(
      [&] {
        H5::File::minimalDeflateGain = minimalGain;
        if (processors > 0) {
          cpu_set_t allowed, first;
          sched_getaffinity(0, sizeof allowed, &allowed);
          CPU_ZERO(&first);
          for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) {
              CPU_SET(cpu, &first);
              ++taken;
            }
          if (sched_setaffinity(0, sizeof first, &first) != 0) return 2;
        }
        const auto start = chrono::steady_clock::now();
        const int status = Jorvak::JorvakXML::run(list<string>{model});
        Figures f = threadTimes();
        f.wall = chrono::duration<double>(chrono::steady_clock::now() - start).count();
        printf("\nfigures %d %.9g %.9g %.9g %.9g %lld\n", status, f.wall, f.all, f.main, f.workers, f.workerSwitches);
        fflush(stdout);
        return status;
      },
      jorvak_test::ChildProcess::Errors::merge);
  const string line = child.waitFor("figures ", 600000, true);
  child.finish();
  istringstream in(line.substr(8));
  int status = -1;
  Figures f;
  in >> status >> f.wall >> f.all >> f.main >> f.workers >> f.workerSwitches;
  if (status != 0) throw runtime_error("the run failed");
  return f;
}

void report(benchmark::State &state, const Figures &f) {
  state.SetIterationTime(f.wall);
  state.counters["cpuAll_s"] = f.all;
  state.counters["cpuMain_s"] = f.main;
  state.counters["cpuWorkers_s"] = f.workers;
  state.counters["workerSwitches"] = static_cast<double>(f.workerSwitches);
}

// Mode 0: no plotting; 1: a row every 1 ms with the default compression; 2: the same without
// deflate; 3: deflate at level 1 for every chunk (no series stores its chunks as they are when
// they deflate poorly). Second argument: the processors it runs on (0: all). Counter
// "fileMB": the size of the plot file.
void BM_Plotting(benchmark::State &state) {
  jorvak_test::WorkingDirectory d("jorvak-bench-plotting-");
  jorvak_test::ChainModel chain;
  chain.endTime = 100;
  chain.plotStep = state.range(0) == 0 ? 0 : 0.001;
  chain.compression = state.range(0) == 2 ? 0 : -1;
  const double minimalGain = state.range(0) == 3 ? 0 : H5::File::minimalDeflateGain;
  ofstream("run.xml") << jorvak_test::chainModel(chain);
  for (auto _ : state) {
    report(state, runModel("run.xml", static_cast<int>(state.range(1)), minimalGain));
    state.counters["fileMB"] = filesystem::exists("Chain.jvkh5") ? filesystem::file_size("Chain.jvkh5") * 1e-6 : 0;
  }
}
BENCHMARK(BM_Plotting)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 2, 0}})
    ->ArgNames({"mode", "processors"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// A row every 10 ms, the plot files flushed every `range(0)` ms (1e12: only on request).
void BM_FlushInterval(benchmark::State &state) {
  jorvak_test::WorkingDirectory d("jorvak-bench-plotting-");
  jorvak_test::ChainModel chain;
  chain.endTime = 100;
  chain.plotStep = 0.01;
  chain.solverSettings = "<flushInterval>" + to_string(state.range(0) * 1e-3) + "</flushInterval>";
  ofstream("run.xml") << jorvak_test::chainModel(chain);
  for (auto _ : state) report(state, runModel("run.xml", 0));
}
BENCHMARK(BM_FlushInterval)
    ->Arg(1000000000000)
    ->Arg(1000)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
