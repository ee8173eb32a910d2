// What the benchmarks of the explicit codes on Arenstorf's orbit share: the evaluation
// counter, the right-hand side in the codes' and ARKODE's conventions, the error after one
// period (the closed orbit is its own reference) and ARKODE's ERKStep with its memory made
// once (the table chosen by the caller).
#ifndef JORVAK_BENCH_RK_ARENSTORF_RUNS_H
#define JORVAK_BENCH_RK_ARENSTORF_RUNS_H

#include <arkode/arkode_erkstep.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "testsupport/reference_problems.h"

namespace arenstorf_bench {

inline long evaluations = 0;

inline void rhs(const int*, const double* x, const double* y, double* f, double*, int*) {
  ++evaluations;
  jorvak_test::arenstorf(*x, y, f, nullptr);
}

inline int arkodeRhs(realtype t, N_Vector y, N_Vector ydot, void*) {
  ++evaluations;
  jorvak_test::arenstorf(t, N_VGetArrayPointer(y), N_VGetArrayPointer(ydot), nullptr);
  return 0;
}

inline void noOutput(int*, double*, double*, double*, int*, double*, int*, int*, double*, int*, int*) {}

inline double orbitError(const double* y) {
  double e = 0.0;
  for (int i = 0; i < 4; ++i) e = std::max(e, std::fabs(y[i] - jorvak_test::arenstorfStart[i]));
  return e;
}

// ARKODE's ERKStep over one period; choose sets its table (after every re-initialisation).
class ArkodeRun {
 public:
  explicit ArkodeRun(std::function<void(void*)> choose_) : choose(std::move(choose_)) {
    SUNContext_Create(nullptr, &context_);
    y_ = N_VNew_Serial(4, context_);
    std::copy(jorvak_test::arenstorfStart, jorvak_test::arenstorfStart + 4, N_VGetArrayPointer(y_));
    memory_ = ERKStepCreate(arkodeRhs, 0.0, y_, context_);
    choose(memory_);
    ERKStepSetMaxNumSteps(memory_, 10000000);
  }
  ~ArkodeRun() {
    ERKStepFree(&memory_);
    N_VDestroy(y_);
    SUNContext_Free(&context_);
  }
  ArkodeRun(const ArkodeRun&) = delete;
  ArkodeRun& operator=(const ArkodeRun&) = delete;

  double run(double tol) {
    std::copy(jorvak_test::arenstorfStart, jorvak_test::arenstorfStart + 4, N_VGetArrayPointer(y_));
    ERKStepReInit(memory_, arkodeRhs, 0.0, y_);
    choose(memory_);
    ERKStepSStolerances(memory_, tol, tol);
    ERKStepSetStopTime(memory_, jorvak_test::arenstorfPeriod);
    realtype t = 0.0;
    const int flag = ERKStepEvolve(memory_, jorvak_test::arenstorfPeriod, y_, &t, ARK_NORMAL);
    if (flag < 0) std::fprintf(stderr, "ARKODE failed: flag %d\n", flag);
    return orbitError(N_VGetArrayPointer(y_));
  }

 private:
  std::function<void(void*)> choose;
  SUNContext context_ = nullptr;
  N_Vector y_ = nullptr;
  void* memory_ = nullptr;
};

}  // namespace arenstorf_bench

#endif
