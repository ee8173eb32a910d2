// The spatial element's forces for a beam of 32 elements: the closed-form integrals of the
// element against 3-point Gauss–Legendre quadrature of the same energy gradient over Eigen
// fixed-size matrices, in the same binary. Before timing, the quadrature checks that both
// agree to 1e-14 (relative to the largest force); the counter allocs_per_call shows what
// one computeh allocates.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <cmath>
#include <vector>

#include "modules/flexiblebody/ancf/finite_element_1s33_ancf.h"
#include "modules/flexiblebody/ancf/hermite.h"
#include "testsupport/allocation_counter.h"

namespace {

// Two benchmarks compute the twelve generalised forces of each element for the same coordinates
// from states(). One calls computeh on the module's elements, the other runs gaussForces on
// fixed-size matrices. The constants below feed both sides: closedFormElements passes them to the
// elements, gaussForces reads them directly, so a changed value reaches both. The quadrature
// benchmark compares the two results first and returns without timing if they disagree.
constexpr int elements = 32;
constexpr double L = 1.5, rho = 2, E = 3, G = 1.2, A = 0.5, It = 0.07, Iy = 0.05, Iz = 0.03;
constexpr double R1 = 4, R2 = -5;
const double g[3] = {0.1, -0.2, -9.81};

using Vec12 = Eigen::Matrix<double, 12, 1>;
using Mat3x12 = Eigen::Matrix<double, 3, 12>;

// The element coordinates of a slightly stretched spiral of `elements` pieces of length L.
std::vector<talvix::Vec> states() {
  std::vector<talvix::Vec> qs;
  auto point = [](double s, int d) {
    const double a = 0.05 * s, c = std::cos(a), si = std::sin(a);
    // For d = 1 this is the exact derivative of the curve times 1.01, so the nodal slopes are one
    // percent longer than the curve's own.
    return d == 0 ? Eigen::Vector3d(si / 0.05, (1 - c) / 0.05, 0.01 * s * s)
                  : Eigen::Vector3d(c, si, 0.02 * s) * 1.01;
  };
  for (int k = 0; k < elements; ++k) {
    talvix::Vec q(12);
    for (int node = 0; node < 2; ++node)
      for (int d = 0; d < 2; ++d) {
        // Entries run position then slope per node: the z slope of the second node is 6 + 3 + 2 =
        // 11. Element k's second node and element k + 1's first use the same s, so neighbours join
        // in position and slope.
        const Eigen::Vector3d x = point((k + node) * L, d);
        for (int i = 0; i < 3; ++i) q(6 * node + 3 * d + i) = x(i);
      }
    qs.push_back(q);
  }
  return qs;
}

// Derivative of v/|v| with respect to v: the part along v is projected out, the rest scaled by
// 1/|v|. v must not be zero.
Eigen::Matrix3d normalizedDerivative(const Eigen::Vector3d &v) {
  const double nv = v.norm();
  return (Eigen::Matrix3d::Identity() - v * v.transpose() / (nv * nv)) / nv;
}

// Cross product as a matrix: tilde(a) * b equals a × b.
Eigen::Matrix3d tilde(const Eigen::Vector3d &a) {
  Eigen::Matrix3d T;
  T << 0, -a(2), a(1), a(2), 0, -a(0), -a(1), a(0), 0;
  return T;
}

// Gravity minus the gradient of the chord-frame energy, the integral by 3-point Gauss.
Vec12 gaussForces(const Vec12 &q) {
  // v is the chord turned by 90 degrees in the x-y plane, so e2 has no z part. A chord parallel to
  // z makes v zero and leaves e2 without a direction.
  const Eigen::Vector3d d = q.segment<3>(6) - q.segment<3>(0), v(-d(1), d(0), 0);
  const Eigen::Vector3d e1 = d.normalized(), e2 = v.normalized(), e3 = e1.cross(e2);
  Mat3x12 P1 = Mat3x12::Zero(), P2 = Mat3x12::Zero();
  for (int i = 0; i < 3; ++i) {
    P1(i, i) = -1;
    P1(i, 6 + i) = 1;
  }
  // P2 is the derivative of v by q: v(0) = q(1) - q(7) gives +1 in column 1 and -1 in column 7.
  P2(0, 1) = 1;
  P2(0, 7) = -1;
  P2(1, 0) = -1;
  P2(1, 6) = 1;
  const Mat3x12 De1 = normalizedDerivative(d) * P1, De2 = normalizedDerivative(v) * P2;
  // Product rule for e1 × e2; the minus comes from swapping the factors of De1 × e2.
  const Mat3x12 De3 = tilde(e1) * De2 - tilde(e2) * De1;
  static const double x[3] = {-0.7745966692414834, 0, 0.7745966692414834};
  static const double w[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
  Vec12 grad = Vec12::Zero();
  for (int p = 0; p < 3; ++p) {
    // Maps [-1, 1] to [0, L], here s = 0.169, 0.75 and 1.331. Three points integrate degree 5
    // exactly; the frame is constant along the element and the strain term reaches only degree 4.
    const double s = L / 2 * (1 + x[p]);
    double N1[4], N2[4];
    JorvakFlexibleBody::ancf::hermiteFirst(s, L, N1);
    JorvakFlexibleBody::ancf::hermiteSecond(s, L, N2);
    Mat3x12 S1 = Mat3x12::Zero(), S2 = Mat3x12::Zero();
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 3; ++i) {
        S1(i, 3 * k + i) = N1[k];
        S2(i, 3 * k + i) = N2[k];
      }
    const Eigen::Vector3d r1 = S1 * q, r2 = S2 * q;
    const double eps = r1.dot(e1) - 1, ky = -r2.dot(e3), kz = r2.dot(e2), tau = e1(2) * kz;
    const Vec12 gEps = S1.transpose() * e1 + De1.transpose() * r1;
    const Vec12 gKy = -(S2.transpose() * e3 + De3.transpose() * r2);
    const Vec12 gKz = S2.transpose() * e2 + De2.transpose() * r2;
    const Vec12 gTau = e1(2) * gKz + kz * De1.row(2).transpose();
    // The curvatures enter relative to 1/R1 = 0.25 and 1/R2 = -0.2, so bending adds no force at
    // those values. L / 2 is the Jacobian of the mapping.
    grad += w[p] * L / 2 *
            (E * A * eps * gEps + E * Iy * (ky - 1 / R1) * gKy + E * Iz * (kz - 1 / R2) * gKz + G * It * tau * gTau);
  }
  // Integrals of the four Hermite functions over the element, 0.75, 0.1875, 0.75 and -0.1875 for L
  // = 1.5, so gravity needs no quadrature.
  const double gam[4] = {L / 2, L * L / 12, L / 2, -L * L / 12};
  Vec12 h;
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) h(3 * k + i) = rho * A * gam[k] * g[i];
  return h - grad;
}

// The caller owns the returned elements and must delete them.
std::vector<JorvakFlexibleBody::FiniteElement1s33ANCF *> closedFormElements() {
  talvix::Vec gv(3);
  for (int i = 0; i < 3; ++i) gv(i) = g[i];
  std::vector<JorvakFlexibleBody::FiniteElement1s33ANCF *> es;
  for (int k = 0; k < elements; ++k) {
    es.push_back(new JorvakFlexibleBody::FiniteElement1s33ANCF(L, rho, E, G, A, It, Iy, Iz, gv));
    es.back()->setCurlRadius(R1, R2);
  }
  return es;
}

void spatialComputehClosedForm(benchmark::State &state) {
  const auto qs = states();
  auto es = closedFormElements();
  const talvix::Vec u(12);
  double sum = 0;
  long allocs = 0, calls = 0;
  for (auto _ : state) {
    const long before = jorvak_test::allocations();
    for (int k = 0; k < elements; ++k) {
      es[k]->computeh(qs[k], u);
      sum += es[k]->geth()(5);
    }
    allocs += jorvak_test::allocations() - before;
    calls += elements;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["allocs_per_call"] = calls ? static_cast<double>(allocs) / calls : 0;
  for (auto *e : es) delete e;
}

void spatialComputehGauss3Eigen(benchmark::State &state) {
  const auto qs = states();
  // Copied to fixed-size vectors beforehand so that the conversion stays out of the timed loop.
  std::vector<Vec12> qe(elements);
  for (int k = 0; k < elements; ++k)
    for (int i = 0; i < 12; ++i) qe[k](i) = qs[k](i);
  // Both forms of every element agree before either is timed.
  auto es = closedFormElements();
  double worst = 0;
  for (int k = 0; k < elements; ++k) {
    es[k]->computeh(qs[k], talvix::Vec(12));
    const Vec12 hq = gaussForces(qe[k]);
    double scale = 0, diff = 0;
    for (int i = 0; i < 12; ++i) {
      // The scale is the largest force of this element, not of the whole beam, so a weakly loaded
      // element cannot hide its error behind another's forces.
      scale = std::max(scale, std::fabs(hq(i)));
      diff = std::max(diff, std::fabs(hq(i) - es[k]->geth()(i)));
    }
    worst = std::max(worst, diff / scale);
  }
  for (auto *e : es) delete e;
  state.counters["rel_difference"] = worst;
  if (!(worst <= 1e-14)) {
    state.SkipWithError("the closed form and the quadrature differ by more than 1e-14");
    return;
  }
  double sum = 0;
  for (auto _ : state)
    for (int k = 0; k < elements; ++k) sum += gaussForces(qe[k])(5);
  benchmark::DoNotOptimize(sum);
}

BENCHMARK(spatialComputehClosedForm);
BENCHMARK(spatialComputehGauss3Eigen);

} // namespace
