// The planar Cosserat ring of 64 elements at a deformed state: the body's force vector
// against a hand-written loop of the same formulas (axial and shear springs and dampers of
// the segments, bending springs at the nodes) over plain arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/core/environment.h"
#include "modules/flexiblebody/rods/flexible_body_1s21_cosserat.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/kernel_test_objects.h"

namespace {

constexpr int n = 64;
// I1 is side⁴/12 of the square section with area A (side 0.01). Both benchmarks read these
// constants, so a change reaches the body and the hand loop alike.
constexpr double E = 2.1e11, G = 8.1e10, A = 1e-4, I1 = 1e-8 / 12, rho = 7850, d0 = 1, d1 = 1;

// Layout of z: x, y and angle of each node, 3n positions in all, then 3n velocities in the same
// order. The vector starts at zero, so only the x velocities set below are nonzero.
std::vector<double> ringState() {
  std::vector<double> z(6 * n);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n;
    z[3 * k] = std::cos(a) * (1 + 1e-3 * std::sin(3 * a));
    z[3 * k + 1] = std::sin(a);
    // The chord from node k to k + 1 is perpendicular to the radius at a + π/n, hence the added
    // π/2: the angle belongs to the segment, not to the node's own tangent.
    z[3 * k + 2] = a + M_PI / 2 + M_PI / n + 1e-3 * std::cos(a);
    z[3 * n + 3 * k] = 0.01 * std::sin(a);
  }
  return z;
}

void BM_RingForces(benchmark::State &state) {
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  auto *b = new JorvakFlexibleBody::FlexibleBody1s21Cosserat("ring", false);
  b->setNumberElements(n);
  b->setLength(2 * M_PI);
  b->setYoungsModulus(E);
  b->setShearModulus(G);
  b->setCrossSectionArea(A);
  b->setDensity(rho);
  b->setMomentsInertia(I1);
  b->setCurlRadius(1);
  b->setMaterialDamping(d0, d1);
  sys->addObject(b);
  sys->initialize();
  const std::vector<double> z = ringState();
  for (int i = 0; i < 6 * n; ++i) sys->getState()(i) = z[i];
  long allocs = 0;
  for (auto _ : state) {
    b->resetUpToDate();
    allocs += jorvak_test::allocationsOf([&] {
      b->updateh(0);
      benchmark::DoNotOptimize(b->geth(0));
    });
  }
  state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(allocs) / state.iterations());
}

void BM_RingForcesHandLoop(benchmark::State &state) {
  const std::vector<double> z = ringState();
  const double *q = z.data(), *u = z.data() + 3 * n;
  std::vector<double> h(3 * n);
  const double l0 = 2 * M_PI / n, c0 = n * d0, c1 = d1;
  for (auto _ : state) {
    std::fill(h.begin(), h.end(), 0.0);
    for (int k = 0; k < n; ++k) {
      // The last segment closes the ring: k = 63 gives a = 189 and b = 0.
      const int a = 3 * k, b = k < n - 1 ? 3 * k + 3 : 0;
      const double c = std::cos(q[a + 2]), s = std::sin(q[a + 2]);
      const double dx = q[b] - q[a], dy = q[b + 1] - q[a + 1], vx = u[b] - u[a], vy = u[b + 1] - u[a + 1];
      // Chord and relative velocity turned into the segment's frame: tr and tv along it, nr and nv
      // across it.
      const double tr = c * dx + s * dy, nr = -s * dx + c * dy, tv = c * vx + s * vy, nv = -s * vx + c * vy;
      const double fe = E * A * (tr - l0) / l0, fg = G * A * nr / l0, de = 2 * c0 * tv / l0,
                   dg = 2 * c1 * (nv / l0 - u[a + 2]);
      const double fx = (fe + de) * c - (fg + dg) * s, fy = (fe + de) * s + (fg + dg) * c;
      h[a] += fx;
      h[a + 1] += fy;
      // Turning the segment changes tr by nr and nr by −tr, which gives the spring terms. Only
      // node a gets a moment, since the segment's angle is stored there.
      h[a + 2] -= fe * nr - fg * tr - dg * l0;
      h[b] -= fx;
      h[b + 1] -= fy;
    }
    for (int k = 0; k < n; ++k) {
      const int pa = k > 0 ? 3 * k - 1 : 3 * n - 1, pb = 3 * k + 2;
      double phiA = q[pa];
      // The angle grows by 2π around the ring, so the closing pair needs a turn taken off: 7.805 −
      // 2π ≈ 1.522 against 1.620 at node 0, a difference of about l0 ≈ 0.098 as at the other
      // nodes.
      if (k == 0) phiA += phiA > q[pb] ? -2 * M_PI : 2 * M_PI;
      // The 1 is the curvature of the unstressed ring of radius 1; on the exact circle the angles
      // differ by l0 and the moment vanishes.
      const double m = E * I1 * ((q[pb] - phiA) / l0 - 1);
      h[pa] += m;
      h[pb] -= m;
    }
    benchmark::DoNotOptimize(h.data());
  }
}

} // namespace

BENCHMARK(BM_RingForces);
BENCHMARK(BM_RingForcesHandLoop);
