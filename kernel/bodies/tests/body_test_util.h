#ifndef KERNEL_BODIES_TESTS_BODY_TEST_UTIL_H
#define KERNEL_BODIES_TESTS_BODY_TEST_UTIL_H

// A system solver with gravity (0, -9.81, 0), a plain RK4 loop over evalzd, and finite
// differences of the state.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "testsupport/kernel_temp_dir_test.h"

namespace bodies_test {

inline std::unique_ptr<Jorvak::DynamicSystemSolver> makeSystem(const std::string &name = "TS", bool files = false) {
  auto sys = std::make_unique<Jorvak::DynamicSystemSolver>(name);
  talvix::Vec3 g;
  g(1) = -9.81;
  sys->getJorvakEnvironment()->setAccelerationOfGravity(g);
  if (!files) {
    for (const Jorvak::PlotFeatureEnum *f : {&Jorvak::plotRecursive, &Jorvak::glimra}) {
      sys->setPlotFeature(*f, false);
      sys->setPlotFeatureForChildren(*f, false);
    }
  }
  return sys;
}

// Sets the state and the time and marks everything out of date.
inline void setState(Jorvak::DynamicSystemSolver &sys, const std::vector<double> &z, double t) {
  for (size_t i = 0; i < z.size(); ++i) sys.getState()(static_cast<int>(i)) = z[i];
  sys.setTime(t);
  sys.resetUpToDate();
}

inline std::vector<double> zdOf(Jorvak::DynamicSystemSolver &sys, const std::vector<double> &z, double t) {
  setState(sys, z, t);
  const talvix::Vec &zd = sys.evalzd();
  return std::vector<double>(zd.begin(), zd.end());
}

// Integrates from the initial state to tEnd with steps h; calls `atStep` after every step
// with the state set (zd evaluated). Returns the final state.
inline std::vector<double> rk4(Jorvak::DynamicSystemSolver &sys, double tEnd, double h,
                               const std::function<void(double)> &atStep = {}) {
  talvix::Vec z0 = sys.evalz0();
  std::vector<double> y(z0.begin(), z0.end()), tmp(y.size());
  const size_t n = y.size();
  const int steps = static_cast<int>(tEnd / h + 0.5);
  double t = 0;
  for (int s = 0; s < steps; ++s) {
    const auto k0 = zdOf(sys, y, t);
    for (size_t i = 0; i < n; ++i) tmp[i] = y[i] + h / 2 * k0[i];
    const auto k1 = zdOf(sys, tmp, t + h / 2);
    for (size_t i = 0; i < n; ++i) tmp[i] = y[i] + h / 2 * k1[i];
    const auto k2 = zdOf(sys, tmp, t + h / 2);
    for (size_t i = 0; i < n; ++i) tmp[i] = y[i] + h * k2[i];
    const auto k3 = zdOf(sys, tmp, t + h);
    for (size_t i = 0; i < n; ++i) y[i] += h / 6 * (k0[i] + 2 * k1[i] + 2 * k2[i] + k3[i]);
    t = (s + 1) * h;
    if (atStep) {
      zdOf(sys, y, t);
      atStep(t);
    }
  }
  setState(sys, y, t);
  return y;
}

} // namespace bodies_test

#endif
