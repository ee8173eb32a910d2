// The bending-torsion beam of 64 elements at a bounded deformed state: (1) the body's mass
// matrix and its banded factor (half-bandwidth 9) against assembling the same M and factoring
// it with LAPACK's dpbtrf; (2) one element's forces against a hand-written linear Hermite
// beam (constant stiffness times q over Eigen fixed 10 × 10). The counter allocs_per_call
// shows what one evaluation allocates.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <cmath>
#include <memory>
#include <vector>

#include "kernel/core/environment.h"
#include "modules/flexiblebody/rods/flexible_body_1s23_bta.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/kernel_test_objects.h"

extern "C" {
// Fortran takes each argument by address; ab goes in as the lower band, column by column, and
// comes back overwritten by the Cholesky factor.
void dpbtrf_(const char *uplo, const int *n, const int *kd, double *ab, const int *ldab, int *info);
}

namespace {

constexpr int elements = 64;

struct Beam {
  std::unique_ptr<jorvak_test::EventSystem> sys;
  JorvakFlexibleBody::FlexibleBody1s23BTA *body;
  Beam() : sys(std::make_unique<jorvak_test::EventSystem>("S")) {
    body = new JorvakFlexibleBody::FlexibleBody1s23BTA("beam");
    body->setNumberElements(elements);
    body->setLength(1);
    body->setYoungsModulus(2.1e11);
    body->setShearModulus(8.1e10);
    body->setDensity(7850);
    body->setCrossSectionArea(1e-4);
    // A square section of side 0.01: its area is 1e-4, both bending moments are 0.01⁴/12 =
    // 1e-8/12, and the third value is their sum, 1e-8/6.
    body->setMomentsInertia(1e-8 / 12, 1e-8 / 12, 1e-8 / 6);
    sys->addObject(body);
    sys->initialize();
    talvix::Vec &z = sys->getState();
    // Written after initialize, over the state it leaves; every entry, position or velocity, stays
    // within ±1e-3.
    for (int i = 0; i < z.size(); ++i) z(i) = 1e-3 * std::sin(0.7 * i);
  }
};

void BM_BtaMassAndBandedFactor(benchmark::State &state) {
  Beam b;
  long allocs = 0;
  for (auto _ : state) {
    // The reset is timed but stays outside the allocation count, which covers the lambda alone.
    b.body->resetUpToDate();
    allocs += jorvak_test::allocationsOf([&] {
      b.body->updateM();
      b.body->updateLLM();
      benchmark::DoNotOptimize(b.body->getLLM());
    });
  }
  state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(allocs) / state.iterations());
}

void BM_BtaMassAndDpbtrf(benchmark::State &state) {
  Beam b;
  // An element has 10 coordinates, so coupled rows and columns differ by at most 9, and a band
  // column holds the diagonal and 9 entries below it.
  const int n = b.body->getuSize(), kd = 9, ld = kd + 1;
  std::vector<double> ab(ld * n);
  for (auto _ : state) {
    b.body->resetUpToDate();
    b.body->updateM();
    const talvix::SymMat &M = b.body->getM();
    // Refilled in each iteration because dpbtrf leaves its factor in ab. M(12, 10) goes to ab[2 +
    // 10 · 10] = ab[102]; the min ends the last columns at the matrix's edge.
    for (int j = 0; j < n; ++j)
      for (int i = j; i < std::min(n, j + kd + 1); ++i) ab[(i - j) + j * ld] = M(i, j);
    int info;
    dpbtrf_("L", &n, &kd, ab.data(), &ld, &info);
    benchmark::DoNotOptimize(ab.data());
  }
}

void BM_BtaElementForces(benchmark::State &state) {
  // The length 1/64, 17.5, 0.135 and the values of q recur in BM_LinearHermiteBeamEigen; keep them
  // equal, or the two timings no longer compare like inputs.
  JorvakFlexibleBody::FiniteElement1s23BTA e(1.0 / elements, 0.785, 17.5, 17.5, 1.3e-6, 0.135, talvix::Vec(3));
  talvix::Vec q(10), u(10);
  for (int i = 0; i < 10; ++i) {
    q(i) = 1e-3 * std::sin(i);
    u(i) = 0.1 * std::cos(i);
  }
  long allocs = 0;
  for (auto _ : state) allocs += jorvak_test::allocationsOf([&] {
      e.computeh(q, u);
      benchmark::DoNotOptimize(e.geth());
    });
  state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(allocs) / state.iterations());
}

// The linear beam: bending stiffness on v and w, the torsion spring, K·q with Eigen.
void BM_LinearHermiteBeamEigen(benchmark::State &state) {
  const double l = 1.0 / elements, EI = 17.5, GI = 0.135;
  Eigen::Matrix<double, 10, 10> K = Eigen::Matrix<double, 10, 10>::Zero();
  // Bending stiffness without its factor EI/l³, ordered deflection, slope at one end, then at the
  // other. Equal deflections at both ends cancel (12 − 12), so a rigid shift gives no force.
  const double k[4][4] = {{12, 6 * l, -12, 6 * l}, {6 * l, 4 * l * l, -6 * l, 2 * l * l},
                          {-12, -6 * l, 12, -6 * l}, {6 * l, 2 * l * l, -6 * l, 4 * l * l}};
  // Where v and w sit among the 10 coordinates; 0 and 5 are left for the torsion angles of the two
  // ends.
  const int v[4] = {1, 2, 6, 7}, w[4] = {3, 4, 8, 9};
  for (int a = 0; a < 4; ++a)
    for (int c = 0; c < 4; ++c) K(v[a], v[c]) = K(w[a], w[c]) = EI / (l * l * l) * k[a][c];
  K(0, 0) = K(5, 5) = GI / l;
  K(0, 5) = K(5, 0) = -GI / l;
  Eigen::Matrix<double, 10, 1> q, h;
  for (int i = 0; i < 10; ++i) q(i) = 1e-3 * std::sin(i);
  for (auto _ : state) {
    // Lets q's address escape, so that the compiler can't take q as constant and compute the
    // product once ahead of the loop.
    benchmark::DoNotOptimize(q.data());
    h.noalias() = -K * q;
    benchmark::DoNotOptimize(h.data());
  }
}

} // namespace

BENCHMARK(BM_BtaMassAndBandedFactor);
BENCHMARK(BM_BtaMassAndDpbtrf);
BENCHMARK(BM_BtaElementForces);
BENCHMARK(BM_LinearHermiteBeamEigen);
