// The Cardan rotation RotationAboutAxesXYZ against the same formulas written by hand, each
// timed over 10^7 calls with angles that change every call:
//   KernelMatrices  - value A, Jacobian J (parDer) and its derivative dJ (parDerDirDer)
//   HandMatrices    - A, J and dJ into arrays on the stack
//   KernelVectors   - A, the angular velocity J q̇ (dirDer) and dJ q̇ (dirDerDirDer)
//   HandVectors     - the same by hand
// Counter "allocs": heap allocations per call after the warm-up. A, J q̇ and dJ q̇ are
// fixed-size results (none); J and dJ are matrices of run-time width, returned as copies.
//   KernelZYX, HandZYXMatrices - A and J of RotationAboutAxesZYX, through the kernel and by hand
// Run with --benchmark_counters_tabular=true.

#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>

#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/rotation_about_axes_zyx.h"
#include "testsupport/allocation_counter.h"

using talvix::Mat3xV;
using talvix::RotMat3;
using talvix::Vec3;
using talvix::VecV;

namespace {

constexpr long calls = 10000000;

// The hand-written forms: A = Rx(a) Ry(b) Rz(g), J its angular-velocity Jacobian.
struct Hand {
  double A[9], J[9], dJ[9];

  void rotation(const double *q) {
    const double sa = std::sin(q[0]), ca = std::cos(q[0]), sb = std::sin(q[1]), cb = std::cos(q[1]);
    const double sg = std::sin(q[2]), cg = std::cos(q[2]);
    A[0] = cb * cg, A[1] = -cb * sg, A[2] = sb;
    A[3] = sa * sb * cg + ca * sg, A[4] = ca * cg - sa * sb * sg, A[5] = -sa * cb;
    A[6] = sa * sg - ca * sb * cg, A[7] = sa * cg + ca * sb * sg, A[8] = ca * cb;
  }
  void jacobian(const double *q) {
    const double sa = std::sin(q[0]), ca = std::cos(q[0]), sb = std::sin(q[1]), cb = std::cos(q[1]);
    J[0] = 1, J[1] = 0, J[2] = sb;
    J[3] = 0, J[4] = ca, J[5] = -sa * cb;
    J[6] = 0, J[7] = sa, J[8] = ca * cb;
  }
  void jacobianDerivative(const double *qd, const double *q) {
    const double sa = std::sin(q[0]), ca = std::cos(q[0]), sb = std::sin(q[1]), cb = std::cos(q[1]);
    dJ[0] = 0, dJ[1] = 0, dJ[2] = cb * qd[1];
    dJ[3] = 0, dJ[4] = -sa * qd[0], dJ[5] = -ca * cb * qd[0] + sa * sb * qd[1];
    dJ[6] = 0, dJ[7] = ca * qd[0], dJ[8] = -sa * cb * qd[0] - ca * sb * qd[1];
  }
  static void times(const double *M, const double *x, double *y) {
    for (int i = 0; i < 3; ++i)
      y[i] = M[3 * i] * x[0] + M[3 * i + 1] * x[1] + M[3 * i + 2] * x[2];
  }
};

// Times step, called once before for the warm-up, and counts its allocations per call.
template<class Step>
void timeCalls(benchmark::State &state, Step step) {
  step();
  const long before = jorvak_test::allocations();
  for (auto _ : state)
    step();
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(jorvak_test::allocations() - before),
                                                benchmark::Counter::kAvgIterations);
}

const double q0[3] = {0.3, -0.5, 0.7}, qd0[3] = {0.1, 0.2, -0.3};

// A = Rz(α) Ry(β) Rx(γ) and its Jacobian J by hand.
struct HandZYX {
  double A[9], J[9];

  void rotation(const double *q) {
    const double sa = std::sin(q[0]), ca = std::cos(q[0]), sb = std::sin(q[1]), cb = std::cos(q[1]);
    const double sg = std::sin(q[2]), cg = std::cos(q[2]);
    A[0] = ca * cb, A[1] = ca * sb * sg - sa * cg, A[2] = sa * sg + ca * sb * cg;
    A[3] = sa * cb, A[4] = ca * cg + sa * sb * sg, A[5] = sa * sb * cg - ca * sg;
    A[6] = -sb, A[7] = cb * sg, A[8] = cb * cg;
  }
  void jacobian(const double *q) {
    const double sa = std::sin(q[0]), ca = std::cos(q[0]), sb = std::sin(q[1]), cb = std::cos(q[1]);
    if (std::abs(cb) <= 1e-13)
      throw std::runtime_error("Singularity in rotation.");
    J[0] = 0, J[1] = -sa, J[2] = ca * cb;
    J[3] = 0, J[4] = ca, J[5] = sa * cb;
    J[6] = 1, J[7] = 0, J[8] = -sb;
  }
};

// ZYX: the value A and the Jacobian J per call, through the kernel and by hand.
void KernelZYX(benchmark::State &state) {
  Jorvak::RotationAboutAxesZYX<VecV> f;
  VecV q({q0[0], q0[1], q0[2]});
  timeCalls(state, [&] {
    q(0) += 1e-9;
    const RotMat3 A = f(q);
    const Mat3xV J = f.parDer(q);
    benchmark::DoNotOptimize(A.ele[4] + J.ele[4]);
  });
}

void HandZYXMatrices(benchmark::State &state) {
  HandZYX h;
  double q[3] = {q0[0], q0[1], q0[2]};
  timeCalls(state, [&] {
    q[0] += 1e-9;
    benchmark::DoNotOptimize(q);
    h.rotation(q);
    h.jacobian(q);
    benchmark::DoNotOptimize(h.A[4] + h.J[4]);
  });
}

void KernelMatrices(benchmark::State &state) {
  Jorvak::RotationAboutAxesXYZ<VecV> f;
  VecV q({q0[0], q0[1], q0[2]});
  const VecV qd({qd0[0], qd0[1], qd0[2]});
  timeCalls(state, [&] {
    q(0) += 1e-9;
    const RotMat3 A = f(q);
    const Mat3xV J = f.parDer(q);
    const Mat3xV dJ = f.parDerDirDer(qd, q);
    benchmark::DoNotOptimize(A.ele[4] + J.ele[4] + dJ.ele[4]);
  });
}

void HandMatrices(benchmark::State &state) {
  Hand h;
  double q[3] = {q0[0], q0[1], q0[2]};
  timeCalls(state, [&] {
    q[0] += 1e-9;
    benchmark::DoNotOptimize(q);
    h.rotation(q);
    h.jacobian(q);
    h.jacobianDerivative(qd0, q);
    benchmark::DoNotOptimize(h.A[4] + h.J[4] + h.dJ[4]);
  });
}

void KernelVectors(benchmark::State &state) {
  Jorvak::RotationAboutAxesXYZ<VecV> f;
  VecV q({q0[0], q0[1], q0[2]});
  const VecV qd({qd0[0], qd0[1], qd0[2]});
  timeCalls(state, [&] {
    q(0) += 1e-9;
    const RotMat3 A = f(q);
    const Vec3 w = f.dirDer(qd, q);
    const Vec3 dw = f.dirDerDirDer(qd, qd, q);
    benchmark::DoNotOptimize(A.ele[4] + w(1) + dw(1));
  });
}

void HandVectors(benchmark::State &state) {
  Hand h;
  double q[3] = {q0[0], q0[1], q0[2]}, w[3], dw[3];
  timeCalls(state, [&] {
    q[0] += 1e-9;
    benchmark::DoNotOptimize(q);
    h.rotation(q);
    h.jacobian(q);
    Hand::times(h.J, qd0, w);
    h.jacobianDerivative(qd0, q);
    Hand::times(h.dJ, qd0, dw);
    benchmark::DoNotOptimize(h.A[4] + w[1] + dw[1]);
  });
}

}

BENCHMARK(KernelMatrices)->Iterations(calls);
BENCHMARK(HandMatrices)->Iterations(calls);
BENCHMARK(KernelVectors)->Iterations(calls);
BENCHMARK(HandVectors)->Iterations(calls);
BENCHMARK(KernelZYX)->Iterations(calls);
BENCHMARK(HandZYXMatrices)->Iterations(calls);
