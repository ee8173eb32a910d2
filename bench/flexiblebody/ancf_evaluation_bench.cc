// The state derivative of an open planar and an open spatial beam in absolute nodal
// coordinates, N = 16 … 256 elements, bent a little out of the straight state, under
// gravity; and, for the planar beam, a hand-coded Eigen version of the same forces
// (elasticity in the chord frame, damping, gravity) with the constant mass matrix in band
// form solved by LAPACK's dpbtrs, in the same binary.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/state_derivative_loop.h"
#include "kernel/core/environment.h"
#include "modules/flexiblebody/ancf/flexible_body_1s21_ancf.h"
#include "modules/flexiblebody/ancf/flexible_body_1s33_ancf.h"
#include "modules/flexiblebody/ancf/hermite.h"
#include "testsupport/kernel_test_objects.h"

extern "C" {
// Fortran calling convention: arguments go by pointer and matrices are stored by column. dpbtrf
// overwrites ab with its Cholesky factor; dpbtrs takes that factor and overwrites b with the
// solution.
void dpbtrf_(const char *uplo, const int *n, const int *kd, double *ab, const int *ldab, int *info);
void dpbtrs_(const char *uplo, const int *n, const int *kd, const int *nrhs, const double *ab, const int *ldab,
             double *b, const int *ldb, int *info);
}

namespace {

constexpr double L = 2, E = 2e5, A = 0.01, I = 1e-6, rho = 7.8, dampStrain = 0.01, dampCurv = 0.001;

// A small bend of the straight beam: node i lifted by 0.01·sin(i).
template <class Body>
std::unique_ptr<jorvak_test::EventSystem> beamSystem(Body *b, int nodeSize) {
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  b->setLength(L);
  b->setYoungsModulus(E);
  b->setCrossSectionArea(A);
  b->setDensity(rho);
  b->initRelaxed(0.3);
  talvix::Vec q0(b->getq0());
  // Index 1 within a node is its vertical position, so with nodeSize 4 node 2 is lifted at q0(9).
  // EigenPlanarBeam repeats the same lift and the 0.3 angle; change them together.
  for (int i = 0; i < q0.size() / nodeSize; ++i) q0(nodeSize * i + 1) += 0.01 * std::sin(i);
  b->setq0(q0);
  sys->addObject(b);
  talvix::Vec3 g;
  g(1) = -9.81;
  sys->getJorvakEnvironment()->setAccelerationOfGravity(g);
  sys->initialize();
  sys->getState() = sys->evalz0();
  return sys;
}

void planarEvalzd(benchmark::State &state) {
  auto *b = new JorvakFlexibleBody::FlexibleBody1s21ANCF("beam", true);
  b->setNumberElements(static_cast<int>(state.range(0)));
  b->setMomentsInertia(I);
  b->setMaterialDamping(dampStrain, dampCurv);
  auto sys = beamSystem(b, 4);
  // The index picks coordinate 5 in the velocity half of the state derivative, the counterpart of
  // the h(5) that accelerations() returns.
  jorvak_bench::timeStateDerivative(state, *sys, b->getuSize() + 5);
}

void spatialEvalzd(benchmark::State &state) {
  auto *b = new JorvakFlexibleBody::FlexibleBody1s33ANCF("beam", true);
  b->setNumberElements(static_cast<int>(state.range(0)));
  b->setShearModulus(8e4);
  b->setMomentsInertia(2 * I, I, I);
  auto sys = beamSystem(b, 6);
  jorvak_bench::timeStateDerivative(state, *sys, b->getuSize() + 5);
}

// The planar beam by hand: element forces with Eigen fixed-size vectors, M in LAPACK's
// lower band storage, factored once.
class EigenPlanarBeam {
 public:
  // The N + 1 nodes carry four coordinates each: position x, y and slope x, y. The mass matrix
  // does not depend on q, so it is assembled and factored just once, here.
  explicit EigenPlanarBeam(int N_) : N(N_), n(4 * N_ + 4), l0(L / N_), ints(l0), q(n), u(n), h(n), ab(kd + 1, n) {
    ab.setZero();
    // Entry (row, column) of the lower triangle is stored at ab(row - column, column). Even local
    // indices are x, odd ones y, and the two do not couple. For k = 1, a = 6, c = 2 the global
    // entry (10, 6) goes to ab(4, 6) with B[3][1].
    for (int k = 0; k < N; ++k)
      for (int a = 0; a < 8; ++a)
        for (int c = 0; c <= a; ++c)
          if (a % 2 == c % 2) ab(a - c, 4 * k + c) += rho * A * ints.B[a / 2][c / 2];
    int info, ld = kd + 1;
    dpbtrf_("L", &n, &kd, ab.data(), &ld, &info);
    for (int i = 0; i <= N; ++i) {
      q.segment<4>(4 * i) << L / N * i * std::cos(0.3), L / N * i * std::sin(0.3), std::cos(0.3), std::sin(0.3);
      q(4 * i + 1) += 0.01 * std::sin(i);
    }
    u.setZero();
  }
  // ud = M⁻¹h into h.
  double accelerations() {
    // h still holds the previous solution, and element() only adds to it.
    h.setZero();
    for (int k = 0; k < N; ++k) element(k);
    int info, one = 1, ld = kd + 1;
    dpbtrs_("L", &n, &kd, &one, ab.data(), &ld, h.data(), &n, &info);
    return h(5);
  }

 private:
  // An element couples 8 consecutive coordinates, so row and column differ by at most 7.
  static constexpr int kd = 7;
  // Members are initialised in this order: l0 must precede ints, and n the vectors and the matrix
  // sized by it.
  int N, n;
  double l0;
  JorvakFlexibleBody::ancf::HermiteIntegrals ints;
  Eigen::VectorXd q, u, h;
  Eigen::MatrixXd ab;

  // Jacobian of v / |v|, for nonzero v: it removes the part along v and divides by the length. For
  // v = (2, 0) it is diag(0, 0.5).
  static Eigen::Matrix2d normalizedDerivative(const Eigen::Vector2d &v) {
    const double nv = v.norm();
    return (Eigen::Matrix2d::Identity() - v * v.transpose() / (nv * nv)) / nv;
  }

  // Adds one element's forces to h. The nodal vectors are projected on the chord direction t and
  // its normal nn, the generalised forces are formed there, and the chord's own dependence on the
  // end positions is added last.
  void element(int k) {
    Eigen::Vector2d p[4], w[4];
    for (int j = 0; j < 4; ++j) {
      p[j] = q.segment<2>(4 * k + 2 * j);
      w[j] = u.segment<2>(4 * k + 2 * j);
    }
    const Eigen::Vector2d d = p[2] - p[0], nt(-d(1), d(0));
    const Eigen::Matrix2d Dd = normalizedDerivative(d), Dn = normalizedDerivative(nt);
    const Eigen::Vector2d t = d.normalized(), nn(-t(1), t(0));
    const Eigen::Vector2d dw = w[2] - w[0];
    const Eigen::Vector2d td = Dd * dw, nd = Dn * Eigen::Vector2d(-dw(1), dw(0));
    Eigen::Vector4d a, b, ad, bd;
    for (int j = 0; j < 4; ++j) {
      a(j) = p[j].dot(t);
      b(j) = p[j].dot(nn);
      // Product rule: the frame turns with the end nodes, so its rates td and nd contribute beside
      // the nodal velocities.
      ad(j) = w[j].dot(t) + p[j].dot(td);
      bd(j) = w[j].dot(nn) + p[j].dot(nd);
    }
    const Eigen::Matrix4d K1 = Eigen::Map<const Eigen::Matrix<double, 4, 4, Eigen::RowMajor>>(&ints.K1[0][0]);
    const Eigen::Matrix4d K2 = Eigen::Map<const Eigen::Matrix<double, 4, 4, Eigen::RowMajor>>(&ints.K2[0][0]);
    const Eigen::Vector4d z1(-1, 0, 1, 0);
    // z1 takes out the unstretched state, so a straight element at its rest length gives no
    // elastic axial force. The damping term works on rates and needs no such offset.
    const Eigen::Vector4d cA = E * A * (K1 * a - z1) + dampStrain * (K1 * ad);
    const Eigen::Vector4d cB = E * ::I * (K2 * b) + dampCurv * (K2 * bd);
    Eigen::Vector2d Ft = Eigen::Vector2d::Zero(), Fn = Eigen::Vector2d::Zero();
    for (int j = 0; j < 4; ++j) {
      Ft += cA(j) * p[j];
      Fn += cB(j) * p[j];
    }
    const Eigen::Vector2d DF = Dd * Ft, y = Dn * Fn;
    // Chain rule through the chord: Dd and Dn are symmetric and serve as their own transposes, and
    // (y(1), -y(0)) undoes the quarter turn that made nt from d.
    const Eigen::Vector2d frame(DF(0) + y(1), DF(1) - y(0));
    const Eigen::Vector2d g(0, -9.81);
    for (int j = 0; j < 4; ++j) {
      Eigen::Vector2d hj = rho * A * ints.gamma[j] * g - cA(j) * t - cB(j) * nn;
      // The chord is p[2] - p[0], so the frame term enters the two end positions with opposite
      // signs and adds no net force.
      if (j == 0) hj += frame;
      if (j == 2) hj -= frame;
      // Neighbouring elements share a node, hence the sum: element 0 and element 1 both add to
      // coordinates 4 to 7.
      h.segment<2>(4 * k + 2 * j) += hj;
    }
  }
};

void planarEigenBanded(benchmark::State &state) {
  EigenPlanarBeam beam(static_cast<int>(state.range(0)));
  double sum = 0;
  // q and u stay fixed, so each iteration does the same work; the sum keeps the results in use.
  for (auto _ : state) sum += beam.accelerations();
  benchmark::DoNotOptimize(sum);
}

// Doubles the element count from 16 to 256, giving the same five sizes to each benchmark.
#define BEAM_SIZES RangeMultiplier(2)->Range(16, 256)
BENCHMARK(planarEvalzd)->BEAM_SIZES;
BENCHMARK(planarEigenBanded)->BEAM_SIZES;
BENCHMARK(spatialEvalzd)->BEAM_SIZES;

} // namespace
