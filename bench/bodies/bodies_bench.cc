// Rigid bodies: the kinematics of a frame on a body and one state derivative of a body;
// an N-link pendulum chain (each link on the previous link's frame) and N free bodies in
// Cardan coordinates, each against a hand-written C++ right-hand side of the same dense
// formulation. Counter "ratio" of the chain and free-body pairs: run the hand-written
// benchmark of the same N and divide.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "testsupport/kinematic_test_functions.h"

namespace {

using Jorvak::DynamicSystemSolver;
using Jorvak::FixedRelativeFrame;
using Jorvak::RigidBody;
using talvix::RotMat3;
using talvix::SymMat3;
using talvix::Vec3;
using talvix::VecV;

const double g = -9.81;

std::unique_ptr<DynamicSystemSolver> quietSystem() {
  auto sys = std::make_unique<DynamicSystemSolver>("Bench");
  sys->setPlotFeature(Jorvak::plotRecursive, false);
  sys->setPlotFeature(Jorvak::glimra, false);
  sys->setMessageStreamActive(talvix::Atom::Info, false);
  Vec3 gv;
  gv(1) = g;
  sys->getJorvakEnvironment()->setAccelerationOfGravity(gv);
  return sys;
}

SymMat3 diag(double a, double b, double c) {
  SymMat3 S;
  S(0, 0) = a, S(1, 1) = b, S(2, 2) = c;
  return S;
}

void prepare(DynamicSystemSolver &sys) {
  sys.initialize();
  sys.evalz0();
  talvix::Vec &z = sys.getState();
  for (int i = 0; i < z.size(); ++i) z(i) = 0.1 + 0.01 * i;
}

// A body translating along x, y, z and turning about z, with a frame P off its centre.
RigidBody *translatingAndTurning(const std::string &name) {
  auto *b = new RigidBody(name);
  b->setMass(2);
  b->setInertiaTensor(diag(0.1, 0.2, 0.3));
  b->setTranslation(static_cast<Jorvak::Function<Vec3(VecV)> *>(new bodies_test::TranslationXYZ));
  b->setRotation(static_cast<Jorvak::Function<RotMat3(VecV)> *>(new bodies_test::RotationZ));
  b->addFrame(new FixedRelativeFrame("P", Vec3({0.3, 0.2, 0.1})));
  return b;
}

// Position, orientation, velocities, both Jacobians and gyroscopic accelerations of P.
void BM_RigidBodyKinematics(benchmark::State &state) {
  auto sys = quietSystem();
  RigidBody *b = translatingAndTurning("B");
  sys->addObject(b);
  prepare(*sys);
  Jorvak::Frame *P = b->getFrame("P");
  for (auto _ : state) {
    sys->resetUpToDate();
    benchmark::DoNotOptimize(P->evalPosition()(0));
    benchmark::DoNotOptimize(P->evalVelocity()(0));
    benchmark::DoNotOptimize(P->evalAngularVelocity()(0));
    benchmark::DoNotOptimize(P->evalJacobianOfTranslation()(0, 0));
    benchmark::DoNotOptimize(P->evalGyroscopicAccelerationOfTranslation()(0));
  }
}
BENCHMARK(BM_RigidBodyKinematics);

// One state derivative: mass matrix, force vector, factor and solution.
void BM_RigidBodyKinetics(benchmark::State &state) {
  auto sys = quietSystem();
  sys->addObject(translatingAndTurning("B"));
  prepare(*sys);
  for (auto _ : state) {
    sys->resetUpToDate();
    benchmark::DoNotOptimize(sys->evalzd()(0));
  }
}
BENCHMARK(BM_RigidBodyKinetics);

// ---- N-link pendulum chain ------------------------------------------------------------
// Link i: mass 1, inertia 0.01·E about its centre, turning about z at its joint J, which
// lies 0.5 above its centre, on the frame P 0.5 below the centre of link i − 1.
const double linkMass = 1, linkInertia = 0.01, halfLength = 0.5;

// The same chain by hand: recursive Jacobians and gyroscopic accelerations of the joints
// and centres, M = sum m·JPᵀJP + JRᵀΘJR and h = sum JPᵀ(m·g − m·jP), then a Cholesky
// solution; plain loops over dense arrays allocated once.
class ChainByHand {
 public:
  explicit ChainByHand(int n_) : n(n_), JZ(2 * n), JC(2 * n), M(n * n), h(n), ud(n) {}
  void operator()(const double *q, const double *u) {
    std::fill(M.begin(), M.end(), 0.0);
    std::fill(h.begin(), h.end(), 0.0);
    std::fill(JZ.begin(), JZ.end(), 0.0);  // joint Jacobian (x, y rows), columns 0..i-1 used
    double phi = 0, om = 0, jZx = 0, jZy = 0;
    for (int i = 0; i < n; ++i) {
      phi += q[i];
      om += u[i];
      const double s = std::sin(phi), c = std::cos(phi);
      const double dx = halfLength * s, dy = -halfLength * c;  // centre from the joint
      // Centre: JP = JZ + ez x d over columns 0..i; jP = jZ − om²·d.
      for (int k = 0; k <= i; ++k) {
        JC[2 * k] = JZ[2 * k] - dy;
        JC[2 * k + 1] = JZ[2 * k + 1] + dx;
      }
      const double jCx = jZx - om * om * dx, jCy = jZy - om * om * dy;
      const double Fx = -linkMass * jCx, Fy = linkMass * g - linkMass * jCy;
      for (int k = 0; k <= i; ++k) {
        h[k] += JC[2 * k] * Fx + JC[2 * k + 1] * Fy;
        for (int l = 0; l <= k; ++l)
          M[k * n + l] += linkMass * (JC[2 * k] * JC[2 * l] + JC[2 * k + 1] * JC[2 * l + 1]) + linkInertia;
      }
      // Next joint, 2·d below: JZ += ez x 2d, jZ −= om²·2d.
      for (int k = 0; k <= i; ++k) {
        JZ[2 * k] -= 2 * dy;
        JZ[2 * k + 1] += 2 * dx;
      }
      jZx -= 2 * om * om * dx;
      jZy -= 2 * om * om * dy;
    }
    // Cholesky of the lower triangle in place, then forward and back substitution.
    for (int j = 0; j < n; ++j) {
      double d = M[j * n + j];
      for (int k = 0; k < j; ++k) d -= M[j * n + k] * M[j * n + k];
      d = std::sqrt(d);
      M[j * n + j] = d;
      for (int i = j + 1; i < n; ++i) {
        double v = M[i * n + j];
        for (int k = 0; k < j; ++k) v -= M[i * n + k] * M[j * n + k];
        M[i * n + j] = v / d;
      }
    }
    for (int i = 0; i < n; ++i) {
      double v = h[i];
      for (int k = 0; k < i; ++k) v -= M[i * n + k] * ud[k];
      ud[i] = v / M[i * n + i];
    }
    for (int i = n - 1; i >= 0; --i) {
      double v = ud[i];
      for (int k = i + 1; k < n; ++k) v -= M[k * n + i] * ud[k];
      ud[i] = v / M[i * n + i];
    }
  }
  int n;
  std::vector<double> JZ, JC, M, h, ud;
};

void BM_ChainKernel(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  auto sys = quietSystem();
  std::vector<RigidBody *> links;
  Jorvak::Frame *previous = nullptr;
  for (int i = 0; i < n; ++i) {
    auto *b = new RigidBody("L" + std::to_string(i));
    b->setMass(linkMass);
    b->setInertiaTensor(diag(linkInertia, linkInertia, linkInertia));
    auto *J = new FixedRelativeFrame("J", Vec3({0, halfLength, 0}));
    b->addFrame(J);
    b->addFrame(new FixedRelativeFrame("P", Vec3({0, -halfLength, 0})));
    b->setFrameForKinematics(J);
    b->setRotation(static_cast<Jorvak::Function<RotMat3(VecV)> *>(new bodies_test::RotationZ));
    if (previous) b->setFrameOfReference(previous);
    previous = b->getFrame("P");
    sys->addObject(b);
    links.push_back(b);
  }
  prepare(*sys);
  // Both sides must compute the same accelerations.
  std::vector<double> q(n), u(n);
  const talvix::Vec &z = sys->getState();
  for (int i = 0; i < n; ++i) {
    q[i] = z(links[i]->getqInd());
    u[i] = z(sys->getqSize() + links[i]->getuInd());
  }
  ChainByHand byHand(n);
  byHand(q.data(), u.data());
  sys->resetUpToDate();
  const talvix::Vec &zd = sys->evalzd();
  for (int i = 0; i < n; ++i)
    if (std::abs(zd(sys->getqSize() + links[i]->getuInd()) - byHand.ud[i]) > 1e-8 * (1 + std::abs(byHand.ud[i]))) {
      state.SkipWithError("the kernel and the hand-written chain differ");
      return;
    }
  for (auto _ : state) {
    sys->resetUpToDate();
    benchmark::DoNotOptimize(sys->evalzd()(0));
  }
}
BENCHMARK(BM_ChainKernel)->Arg(5)->Arg(10)->Arg(50);

void BM_ChainHandWritten(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> q(n), u(n);
  for (int i = 0; i < n; ++i) {
    q[i] = 0.1 + 0.01 * i;
    u[i] = 0.1 + 0.01 * (n + i);
  }
  ChainByHand chain(n);
  for (auto _ : state) {
    chain(q.data(), u.data());
    benchmark::DoNotOptimize(chain.ud[0]);
  }
}
BENCHMARK(BM_ChainHandWritten)->Arg(5)->Arg(10)->Arg(50);

// ---- N free bodies in Cardan coordinates ---------------------------------------------------
// Newton–Euler by hand: omega = J·ad, psi = J·add + (dJ/dt)·ad with the Cardan Jacobian J,
// Θw = A·Θ·Aᵀ, Jᵀ·Θw·J·add = Jᵀ·((Θw·omega) x omega − Θw·(dJ/dt)·ad), m·xdd = m·g.
void freeBodyByHand(const double *q, const double *u, double *qd, double *ud) {
  const double m = 2, Th[3] = {0.1, 0.2, 0.3};
  const double ca = std::cos(q[3]), sa = std::sin(q[3]), cb = std::cos(q[4]), sb = std::sin(q[4]),
               cg = std::cos(q[5]), sg = std::sin(q[5]);
  const double A[3][3] = {{cb * cg, -cb * sg, sb},
                          {ca * sg + sa * sb * cg, ca * cg - sa * sb * sg, -sa * cb},
                          {sa * sg - ca * sb * cg, sa * cg + ca * sb * sg, ca * cb}};
  const double J[3][3] = {{1, 0, sb}, {0, ca, -sa * cb}, {0, sa, ca * cb}};
  const double *a = u + 3;
  const double dJa[3] = {cb * a[1] * a[2], -sa * a[0] * a[1] + (-ca * cb * a[0] + sa * sb * a[1]) * a[2],
                         ca * a[0] * a[1] + (-sa * cb * a[0] - ca * sb * a[1]) * a[2]};
  double Tw[3][3], w[3], Tw_w[3], Tw_dJa[3], r[3], TJ[3][3], Mr[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Tw[i][j] = A[i][0] * Th[0] * A[j][0] + A[i][1] * Th[1] * A[j][1] + A[i][2] * Th[2] * A[j][2];
  for (int i = 0; i < 3; ++i) w[i] = J[i][0] * a[0] + J[i][1] * a[1] + J[i][2] * a[2];
  for (int i = 0; i < 3; ++i) {
    Tw_w[i] = Tw[i][0] * w[0] + Tw[i][1] * w[1] + Tw[i][2] * w[2];
    Tw_dJa[i] = Tw[i][0] * dJa[0] + Tw[i][1] * dJa[1] + Tw[i][2] * dJa[2];
  }
  const double mom[3] = {Tw_w[1] * w[2] - Tw_w[2] * w[1] - Tw_dJa[0], Tw_w[2] * w[0] - Tw_w[0] * w[2] - Tw_dJa[1],
                         Tw_w[0] * w[1] - Tw_w[1] * w[0] - Tw_dJa[2]};
  for (int k = 0; k < 3; ++k) r[k] = J[0][k] * mom[0] + J[1][k] * mom[1] + J[2][k] * mom[2];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) TJ[i][k] = Tw[i][0] * J[0][k] + Tw[i][1] * J[1][k] + Tw[i][2] * J[2][k];
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l) Mr[k][l] = J[0][k] * TJ[0][l] + J[1][k] * TJ[1][l] + J[2][k] * TJ[2][l];
  // 3 x 3 Cholesky solution.
  const double l00 = std::sqrt(Mr[0][0]), l10 = Mr[1][0] / l00, l20 = Mr[2][0] / l00;
  const double l11 = std::sqrt(Mr[1][1] - l10 * l10), l21 = (Mr[2][1] - l20 * l10) / l11;
  const double l22 = std::sqrt(Mr[2][2] - l20 * l20 - l21 * l21);
  const double y0 = r[0] / l00, y1 = (r[1] - l10 * y0) / l11, y2 = (r[2] - l20 * y0 - l21 * y1) / l22;
  ud[5] = y2 / l22;
  ud[4] = (y1 - l21 * ud[5]) / l11;
  ud[3] = (y0 - l10 * ud[4] - l20 * ud[5]) / l00;
  ud[0] = 0, ud[1] = g, ud[2] = 0;
  (void)m;
  for (int i = 0; i < 6; ++i) qd[i] = u[i];
}

void BM_FreeBodiesKernel(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  auto sys = quietSystem();
  std::vector<RigidBody *> bodies;
  for (int i = 0; i < n; ++i) {
    auto *b = new RigidBody("B" + std::to_string(i));
    b->setMass(2);
    b->setInertiaTensor(diag(0.1, 0.2, 0.3));
    b->setTranslation(static_cast<Jorvak::Function<Vec3(VecV)> *>(new bodies_test::TranslationXYZ));
    b->setRotation(static_cast<Jorvak::Function<RotMat3(VecV)> *>(new bodies_test::CardanRotation));
    sys->addObject(b);
    bodies.push_back(b);
  }
  prepare(*sys);
  sys->resetUpToDate();
  const talvix::Vec &zd = sys->evalzd();
  const talvix::Vec &z = sys->getState();
  for (RigidBody *b : bodies) {
    double q[6], u[6], qd[6], ud[6];
    for (int i = 0; i < 6; ++i) {
      q[i] = z(b->getqInd() + i);
      u[i] = z(sys->getqSize() + b->getuInd() + i);
    }
    freeBodyByHand(q, u, qd, ud);
    for (int i = 0; i < 6; ++i)
      if (std::abs(zd(sys->getqSize() + b->getuInd() + i) - ud[i]) > 1e-8 * (1 + std::abs(ud[i]))) {
        state.SkipWithError("the kernel and the hand-written free bodies differ");
        return;
      }
  }
  for (auto _ : state) {
    sys->resetUpToDate();
    benchmark::DoNotOptimize(sys->evalzd()(0));
  }
  state.counters["per_body"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_FreeBodiesKernel)->Arg(10)->Arg(100)->Arg(500);

void BM_FreeBodiesHandWritten(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> q(6 * n), u(6 * n), qd(6 * n), ud(6 * n);
  for (int i = 0; i < 6 * n; ++i) {
    q[i] = 0.1 + 0.01 * i;
    u[i] = 0.1 + 0.01 * (6 * n + i);
  }
  for (auto _ : state) {
    for (int b = 0; b < n; ++b) freeBodyByHand(&q[6 * b], &u[6 * b], &qd[6 * b], &ud[6 * b]);
    benchmark::DoNotOptimize(ud[0]);
  }
  state.counters["per_body"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_FreeBodiesHandWritten)->Arg(10)->Arg(100)->Arg(500);

} // namespace
