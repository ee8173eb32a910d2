// Rigid bodies: the kinematics of a frame on a body and one state derivative of a body;
// an N-link pendulum chain (each link on the previous link's frame) and N free bodies in
// Cardan coordinates, each against a hand-written C++ right-hand side of the same dense
// formulation (divide the times of the same N); the chain also against MuJoCo's mj_forward.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/bodies/mujoco_chain.h"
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
  for (int i = 0; i < z.size(); ++i) z(i) = 0.1 + 0.01 * (i % 50);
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

// The same chain by hand, in the kernel's dense three-dimensional formulation: for each
// link the orientation, angular velocity, the 3 x N Jacobians of translation and rotation
// of its joint and centre and their gyroscopic accelerations, carried from link to link;
// M = sum m·JPᵀ·JP + JRᵀ·Θw·JR and h = sum JPᵀ·(m·g − m·jP) + JRᵀ·((Θw·ω) x ω − Θw·jR)
// over the lower triangle, then a Cholesky solution; plain loops over arrays allocated once.
class ChainByHand {
 public:
  explicit ChainByHand(int n_) : n(n_), JPZ(3 * n), JR(3 * n), JPC(3 * n), M(n * n), h(n), ud(n) {}

  static void cross(const double *a, const double *b, double *c) {
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
  }

  void operator()(const double *q, const double *u) {
    std::fill(M.begin(), M.end(), 0.0);
    std::fill(h.begin(), h.end(), 0.0);
    std::fill(JPZ.begin(), JPZ.end(), 0.0);
    std::fill(JR.begin(), JR.end(), 0.0);
    double A[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, om[3] = {0, 0, 0}, jPZ[3] = {0, 0, 0}, jR[3] = {0, 0, 0};
    const double Theta[3] = {linkInertia, linkInertia, linkInertia};
    for (int i = 0; i < n; ++i) {
      // Relative rotation about the joint's z axis: axis e = A·ez in world coordinates.
      const double e[3] = {A[2], A[5], A[8]};
      double ew[3];
      cross(om, e, ew);
      for (int a = 0; a < 3; ++a) {
        jR[a] += ew[a] * u[i];
        JR[3 * i + a] = e[a];
        om[a] += e[a] * u[i];
      }
      const double c = std::cos(q[i]), s = std::sin(q[i]);
      double An[9];
      for (int r = 0; r < 3; ++r) {
        An[3 * r] = A[3 * r] * c + A[3 * r + 1] * s;
        An[3 * r + 1] = -A[3 * r] * s + A[3 * r + 1] * c;
        An[3 * r + 2] = A[3 * r + 2];
      }
      std::copy(An, An + 9, A);
      // The centre, half a length below the joint.
      const double d[3] = {-halfLength * A[1], -halfLength * A[4], -halfLength * A[7]};
      double t[3], jPC[3], od[3], ood[3];
      for (int k = 0; k <= i; ++k) {
        cross(&JR[3 * k], d, t);
        for (int a = 0; a < 3; ++a) JPC[3 * k + a] = JPZ[3 * k + a] + t[a];
      }
      cross(jR, d, t);
      cross(om, d, od);
      cross(om, od, ood);
      for (int a = 0; a < 3; ++a) jPC[a] = jPZ[a] + t[a] + ood[a];
      // World inertia and forces.
      double Tw[9];
      for (int r = 0; r < 3; ++r)
        for (int cc = 0; cc < 3; ++cc)
          Tw[3 * r + cc] = A[3 * r] * Theta[0] * A[3 * cc] + A[3 * r + 1] * Theta[1] * A[3 * cc + 1] +
                           A[3 * r + 2] * Theta[2] * A[3 * cc + 2];
      double Tom[3], TjR[3], mom[3];
      for (int a = 0; a < 3; ++a) {
        Tom[a] = Tw[3 * a] * om[0] + Tw[3 * a + 1] * om[1] + Tw[3 * a + 2] * om[2];
        TjR[a] = Tw[3 * a] * jR[0] + Tw[3 * a + 1] * jR[1] + Tw[3 * a + 2] * jR[2];
      }
      cross(Tom, om, mom);
      const double F[3] = {-linkMass * jPC[0], linkMass * g - linkMass * jPC[1], -linkMass * jPC[2]};
      for (int a = 0; a < 3; ++a) mom[a] -= TjR[a];
      for (int k = 0; k <= i; ++k) {
        const double *pk = &JPC[3 * k], *rk = &JR[3 * k];
        h[k] += pk[0] * F[0] + pk[1] * F[1] + pk[2] * F[2] + rk[0] * mom[0] + rk[1] * mom[1] + rk[2] * mom[2];
        double Tr[3];
        for (int a = 0; a < 3; ++a) Tr[a] = Tw[3 * a] * rk[0] + Tw[3 * a + 1] * rk[1] + Tw[3 * a + 2] * rk[2];
        for (int l = k; l <= i; ++l) {
          const double *pl = &JPC[3 * l], *rl = &JR[3 * l];
          M[l * n + k] += linkMass * (pk[0] * pl[0] + pk[1] * pl[1] + pk[2] * pl[2]) + rl[0] * Tr[0] +
                          rl[1] * Tr[1] + rl[2] * Tr[2];
        }
      }
      // The next joint, a whole length below.
      const double dP[3] = {2 * d[0], 2 * d[1], 2 * d[2]};
      for (int k = 0; k <= i; ++k) {
        cross(&JR[3 * k], dP, t);
        for (int a = 0; a < 3; ++a) JPZ[3 * k + a] += t[a];
      }
      cross(jR, dP, t);
      cross(om, dP, od);
      cross(om, od, ood);
      for (int a = 0; a < 3; ++a) jPZ[a] += t[a] + ood[a];
    }
    // Cholesky of the lower triangle in place, then forward and back substitution.
    for (int j = 0; j < n; ++j) {
      double dd = M[j * n + j];
      for (int k = 0; k < j; ++k) dd -= M[j * n + k] * M[j * n + k];
      dd = std::sqrt(dd);
      M[j * n + j] = dd;
      for (int i = j + 1; i < n; ++i) {
        double v = M[i * n + j];
        for (int k = 0; k < j; ++k) v -= M[i * n + k] * M[j * n + k];
        M[i * n + j] = v / dd;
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
  std::vector<double> JPZ, JR, JPC, M, h, ud;
};

// The chain in the kernel, its state set by prepare().
struct KernelChain {
  std::unique_ptr<DynamicSystemSolver> sys;
  std::vector<RigidBody *> links;
  double q(int i) const { return sys->getState()(links[i]->getqInd()); }
  double u(int i) const { return sys->getState()(sys->getqSize() + links[i]->getuInd()); }
  double ud(const talvix::Vec &zd, int i) const { return zd(sys->getqSize() + links[i]->getuInd()); }
};

KernelChain kernelChain(int n) {
  KernelChain c{quietSystem(), {}};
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
    c.sys->addObject(b);
    c.links.push_back(b);
  }
  prepare(*c.sys);
  return c;
}

template <class F> double secondsOf(int calls, F &&f) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < calls; ++k) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The median of 21 ratios of two codes timed in alternating blocks of calls: a loaded
// machine affects both alike.
template <class A, class B> double medianRatio(int calls, A &&a, B &&b) {
  std::vector<double> ratios;
  for (int round = 0; round < 21; ++round) {
    const double ta = secondsOf(calls, a);
    ratios.push_back(ta / secondsOf(calls, b));
  }
  std::nth_element(ratios.begin(), ratios.begin() + 10, ratios.end());
  return ratios[10];
}

// Counter "kernel_over_hand": the kernel's evalzd over the hand-written right-hand side.
void BM_ChainKernel(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  KernelChain c = kernelChain(n);
  DynamicSystemSolver *sys = c.sys.get();
  // Both sides must compute the same accelerations.
  std::vector<double> q(n), u(n);
  for (int i = 0; i < n; ++i) {
    q[i] = c.q(i);
    u[i] = c.u(i);
  }
  ChainByHand byHand(n);
  byHand(q.data(), u.data());
  sys->resetUpToDate();
  const talvix::Vec &zd = sys->evalzd();
  for (int i = 0; i < n; ++i)
    if (std::abs(c.ud(zd, i) - byHand.ud[i]) > 1e-8 * (1 + std::abs(byHand.ud[i]))) {
      state.SkipWithError("the kernel and the hand-written chain differ");
      return;
    }
  for (auto _ : state) {
    sys->resetUpToDate();
    benchmark::DoNotOptimize(sys->evalzd()(0));
  }
  state.counters["kernel_over_hand"] = medianRatio(
      std::max(10, 20000 / (n * n)),
      [&] {
        sys->resetUpToDate();
        benchmark::DoNotOptimize(sys->evalzd()(0));
      },
      [&] {
        byHand(q.data(), u.data());
        benchmark::DoNotOptimize(byHand.ud[0]);
      });
}
BENCHMARK(BM_ChainKernel)->Arg(5)->Arg(10)->Arg(50);

void BM_ChainHandWritten(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> q(n), u(n);
  for (int i = 0; i < n; ++i) {
    q[i] = 0.1 + 0.01 * (i % 50);
    u[i] = 0.1 + 0.01 * ((n + i) % 50);
  }
  ChainByHand chain(n);
  for (auto _ : state) {
    chain(q.data(), u.data());
    benchmark::DoNotOptimize(chain.ud[0]);
  }
}
BENCHMARK(BM_ChainHandWritten)->Arg(5)->Arg(10)->Arg(50);

// The same chain in MuJoCo, one mj_forward (positions, velocities, mass matrix, its factor and
// the accelerations, with MuJoCo's collision and constraint stages finding nothing to do).
// Counter "kernel_over_mujoco": the kernel's evalzd over mj_forward (median of alternating blocks).
bench_mujoco::ChainGeometry mujocoGeometry(int n) {
  bench_mujoco::ChainGeometry c{};
  c.n = n;
  c.mass = linkMass;
  c.inertia[0] = c.inertia[1] = c.inertia[2] = linkInertia;
  c.centre[1] = -halfLength;
  c.next[1] = -2 * halfLength;
  c.gravity[1] = g;
  return c;
}

void BM_ChainMujoco(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  KernelChain c = kernelChain(n);
  bench_mujoco::Chain mj(mujocoGeometry(n));
  for (int i = 0; i < n; ++i) {
    mj.d->qpos[i] = c.q(i);
    mj.d->qvel[i] = c.u(i);
  }
  mj_forward(mj.m, mj.d);
  c.sys->resetUpToDate();
  const talvix::Vec &zd = c.sys->evalzd();
  for (int i = 0; i < n; ++i)
    if (std::abs(c.ud(zd, i) - mj.d->qacc[i]) > 1e-8 * (1 + std::abs(mj.d->qacc[i]))) {
      state.SkipWithError("the kernel and MuJoCo differ on the chain");
      return;
    }
  for (auto _ : state) {
    mj_forward(mj.m, mj.d);
    benchmark::DoNotOptimize(mj.d->qacc[0]);
  }
  state.counters["kernel_over_mujoco"] = medianRatio(
      std::max(10, 20000 / (n * n)),
      [&] {
        c.sys->resetUpToDate();
        benchmark::DoNotOptimize(c.sys->evalzd()(0));
      },
      [&] {
        mj_forward(mj.m, mj.d);
        benchmark::DoNotOptimize(mj.d->qacc[0]);
      });
}
BENCHMARK(BM_ChainMujoco)->Arg(5)->Arg(10)->Arg(50);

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
    q[i] = 0.1 + 0.01 * (i % 50);
    u[i] = 0.1 + 0.01 * ((6 * n + i) % 50);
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
