// Start-up of the runner programs as a user meets it: the whole process, from spawning it to
// its exit, with /bin/true beside it for the cost of a process as such. Each case runs 21
// times; the report gives the median and the minimum of the wall time and the child's CPU
// time (user + system, counter "cpu_ms").

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "testsupport/temp_directory.h"

extern char **environ;

using namespace std;

namespace {

struct Case {
  const char *name;
  vector<string> argv;
  int status; // the exit status of a good run (the usage text asked for ends with 0)
};

const vector<Case> &cases() {
  static const vector<Case> all{
    {"true", {"/bin/true"}, 0},
    {"jorvakflatxml --help", {RUNNER_PROGRAM, "--help"}, 0},
    {"jorvakflatxml --donotintegrate pendulum",
     {RUNNER_PROGRAM, "--donotintegrate", RUNNER_MODEL_DIR "/pendulum.jorvak.xml"}, 0},
    {"jorvakflatxml pendulum", {RUNNER_PROGRAM, RUNNER_MODEL_DIR "/pendulum.jorvak.xml"}, 0},
    {"jorvakxml --donotintegrate pendulum_chain (Python evaluator)",
     {JORVAKXML_PROGRAM, "--donotintegrate", RUNNER_PROJECT_DIR "/pendulum_chain/pendulum_chain.jvkx"}, 0},
  };
  return all;
}

// Runs argv with its output thrown away; the wall time in seconds, the child's CPU time in
// *cpu. Returns a negative time when the program could not run or ended with another status.
double runOnce(const vector<string> &argv, int expectedStatus, double *cpu) {
  vector<char *> args;
  for (const string &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  auto start = chrono::steady_clock::now();
  pid_t pid;
  int err = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0)
    return -1;
  int status;
  rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid)
    return -1;
  double wall = chrono::duration<double>(chrono::steady_clock::now() - start).count();
  *cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  return WIFEXITED(status) && WEXITSTATUS(status) == expectedStatus ? wall : -1;
}

void BM_StartUp(benchmark::State &state, const Case &c) {
  jorvak_test::WorkingDirectory d("jorvak-bench-startup-");
  double cpuSum = 0;
  for (auto _ : state) {
    double cpu = 0, wall = runOnce(c.argv, c.status, &cpu);
    if (wall < 0) {
      state.SkipWithError((string(c.name) + ": the program failed").c_str());
      break;
    }
    state.SetIterationTime(wall);
    cpuSum += cpu;
  }
  state.counters["cpu_ms"] = benchmark::Counter(1e3 * cpuSum, benchmark::Counter::kAvgIterations);
}

double minimum(const vector<double> &v) {
  double m = v.empty() ? 0 : v[0];
  for (double x : v)
    m = x < m ? x : m;
  return m;
}

const int registered = [] {
  for (const Case &c : cases())
    benchmark::RegisterBenchmark((string("BM_StartUp/") + c.name).c_str(), BM_StartUp, c)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(21)
      ->ComputeStatistics("min", minimum)
      ->ReportAggregatesOnly(true);
  return 0;
}();

}
