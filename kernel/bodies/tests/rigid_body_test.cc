// The rigid body: free motion, rotation driven by the state and by time, a pendulum
// against SciPy, kinematics against finite differences, lazy evaluation, the errors of the
// set-up, and the plot and visualisation files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "kernel/bodies/function_adaptors.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/contours/contour.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/core/cholesky.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/core/object_factory.h"
#include "kernel/links/joint.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/rotation_about_three_axes.h"
#include "kernel/functions/kinematic/translation_along_fixed_axis.h"
#include "kernel/utils/glimra_settings.h"
#include "kernel/utils/rotation.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/child_process.h"
#include "testsupport/file_size_limit.h"
#include "visualisation/cuboid.h"
#include "visualisation/object_factory.h"
#include "body_test_util.h"
#include "testsupport/kinematic_test_functions.h"

using namespace Jorvak;
using namespace bodies_test;
using talvix::Mat3xV;
using talvix::SqrMat3;
using talvix::SymMat3;
using talvix::Vec;
using talvix::Vec3;
using talvix::VecV;

namespace {

std::string errorOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const JorvakError &e) {
    return e.getErrorMessage();
  } catch (const std::exception &e) {
    return e.what();
  }
  return "";
}

SymMat3 diag(double a, double b, double c) {
  SymMat3 S;
  S(0, 0) = a, S(1, 1) = b, S(2, 2) = c;
  return S;
}

// The free body of mass 2: translation along x, y, z and Cardan angles of the state.
RigidBody *freeBody(const std::string &name = "B") {
  auto *b = new RigidBody(name);
  b->setMass(2);
  b->setInertiaTensor(diag(0.1, 0.2, 0.3));
  b->setTranslation(static_cast<Function<Vec3(VecV)> *>(new TranslationXYZ));
  b->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new CardanRotation));
  return b;
}

class RigidBodyTest : public jorvak_test::KernelTempDirTest {
 protected:
  // The rigid body of a model fixture, read through the object factory.
  RigidBody *fixture(const std::string &model) {
    docs.push_back(parser->parse(KERNEL_BODIES_FIXTURE_DIR "/" + model + ".xml", nullptr, false));
    return ObjectFactory::createAndInit<RigidBody>(docs.back()->getDocumentElement());
  }
};

// Velocities, Jacobians and accelerations of a frame against central differences of the
// state along its own derivative: v = d r/dt = WJP·u, omega from d A/dt·Aᵀ, a = d v/dt =
// WJP·ud + WjP (and the same for rotation).
void checkKinematics(DynamicSystemSolver &sys, Frame &F, const std::vector<double> &z, const std::string &what) {
  const double eps = 1e-6;
  const auto zd = zdOf(sys, z, 0);
  const int n = static_cast<int>(z.size());
  std::vector<double> zp(z), zm(z);
  for (int i = 0; i < n; ++i) {
    zp[i] += eps * zd[i];
    zm[i] -= eps * zd[i];
  }
  setState(sys, zp, 0);
  const Vec3 rp = F.evalPosition(), vp = F.evalVelocity(), wp = F.evalAngularVelocity();
  const SqrMat3 Ap = F.evalOrientation();
  setState(sys, zm, 0);
  const Vec3 rm = F.evalPosition(), vm = F.evalVelocity(), wm = F.evalAngularVelocity();
  const SqrMat3 Am = F.evalOrientation();
  zdOf(sys, z, 0);
  const Vec3 v = F.evalVelocity(), w = F.evalAngularVelocity(), a = F.evalAcceleration(),
             psi = F.evalAngularAcceleration();
  const SqrMat3 A = F.evalOrientation();
  const Mat3xV &JP = F.evalJacobianOfTranslation(0);
  const Mat3xV &JR = F.evalJacobianOfRotation(0);
  const Vec3 &jP = F.evalGyroscopicAccelerationOfTranslation();
  const Vec3 &jR = F.evalGyroscopicAccelerationOfRotation();
  const Vec &u = sys.getu();
  const Vec &ud = sys.getud();
  const int h0 = F.gethInd(0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(v(i), (rp(i) - rm(i)) / (2 * eps), 1e-7) << what << " velocity " << i;
    EXPECT_NEAR(a(i), (vp(i) - vm(i)) / (2 * eps), 1e-6) << what << " acceleration " << i;
    EXPECT_NEAR(psi(i), (wp(i) - wm(i)) / (2 * eps), 1e-6) << what << " angular acceleration " << i;
    double Ju = 0, JRu = 0, Jud = jP(i), JRud = jR(i);
    for (int k = 0; k < JP.cols(); ++k) {
      Ju += JP(i, k) * u(h0 + k);
      JRu += JR(i, k) * u(h0 + k);
      Jud += JP(i, k) * ud(h0 + k);
      JRud += JR(i, k) * ud(h0 + k);
    }
    EXPECT_NEAR(v(i), Ju, 1e-12) << what << " WJP·u " << i;
    EXPECT_NEAR(w(i), JRu, 1e-12) << what << " WJR·u " << i;
    EXPECT_NEAR(a(i), Jud, 1e-12) << what << " WJP·ud + WjP " << i;
    EXPECT_NEAR(psi(i), JRud, 1e-12) << what << " WJR·ud + WjR " << i;
  }
  // tilde(omega) = dA/dt·Aᵀ.
  double W[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      W[i][j] = 0;
      for (int k = 0; k < 3; ++k) W[i][j] += (Ap(i, k) - Am(i, k)) / (2 * eps) * A(j, k);
    }
  EXPECT_NEAR(w(0), W[2][1], 1e-7) << what << " omega x";
  EXPECT_NEAR(w(1), W[0][2], 1e-7) << what << " omega y";
  EXPECT_NEAR(w(2), W[1][0], 1e-7) << what << " omega z";
}

// A general rotation by Cardan angles whose Jacobian gives the angular velocity in the
// rotated frame's coordinates: the velocities of rotation are then those coordinates.
class CardanInBodyCoordinates : public Function<talvix::RotMat3(VecV, double)> {
 public:
  int getArg1Size() const override { return 3; }
  talvix::RotMat3 operator()(const VecV &q, const double &) override { return c(q); }
  Mat3xV parDer1(const VecV &q, const double &) override {
    const talvix::RotMat3 A = c(q);
    const Mat3xV J = c.parDer(q);
    Mat3xV K(3);
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a) K(i, k) += A(a, i) * J(a, k);
    return K;
  }
  Vec3 parDer2(const VecV &, const double &) override { return Vec3(); }
  // d(Aᵀ J)/dq · qd = Aᵀ (J' - tilde(J qd) J), with A' = tilde(J qd) A.
  Mat3xV parDer1DirDer1(const VecV &qd, const VecV &q, const double &) override {
    const talvix::RotMat3 A = c(q);
    const Mat3xV J = c.parDer(q), dJ = c.parDerDirDer(qd, q);
    Vec3 w;
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) w(i) += J(i, k) * qd(k);
    Mat3xV K(3);
    for (int k = 0; k < 3; ++k) {
      const Vec3 col({J(0, k), J(1, k), J(2, k)});
      const Vec3 wx({w(1) * col(2) - w(2) * col(1), w(2) * col(0) - w(0) * col(2), w(0) * col(1) - w(1) * col(0)});
      for (int i = 0; i < 3; ++i)
        for (int a = 0; a < 3; ++a) K(i, k) += A(a, i) * (dJ(a, k) - wx(a));
    }
    return K;
  }
  Mat3xV parDer1DirDer2(const double &, const VecV &, const double &) override { return Mat3xV(3); }
  Vec3 parDer2DirDer1(const VecV &, const VecV &, const double &) override { return Vec3(); }
  Vec3 parDer2DirDer2(const double &, const VecV &, const double &) override { return Vec3(); }
  CardanRotation c;
};

// Three angles without mapping functions.
class ThreeAxesWithoutMapping : public RotationAboutThreeAxes<VecV> {
 public:
  talvix::RotMat3 operator()(const VecV &) override { return talvix::RotMat3(talvix::EYE); }
};

} // namespace

// q = (t, 10 + 2t − 4.905t², 0, 0, 0, 3t) and ud = (0, −9.81, 0, 0, 0, 0) at every step; C's
// gamma wraps through atan2.
TEST_F(RigidBodyTest, FreeBody) {
  auto sys = makeSystem();
  RigidBody *b = fixture("free_body");
  sys->addObject(b);
  sys->initialize();
  int rows = 0;
  rk4(*sys, 1.5, 0.01, [&](double t) {
    const VecV &q = b->evalGeneralizedPosition();
    const VecV &ud = b->evalGeneralizedAcceleration();
    const double expected[6] = {t, 10 + 2 * t - 4.905 * t * t, 0, 0, 0, 3 * t};
    const double acc[6] = {0, -9.81, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(q(i), expected[i], 1e-8) << "q " << i << " at " << t;
      EXPECT_NEAR(ud(i), acc[i], 1e-8) << "ud " << i << " at " << t;
    }
    ++rows;
  });
  EXPECT_EQ(rows, 150);
  const Vec3 angles = AIK2Cardan(b->getFrameC()->evalOrientation());
  EXPECT_NEAR(angles(2), -1.7831853072, 1e-9);
  EXPECT_NEAR(b->getFrameC()->evalPosition()(1), 10 + 3 - 4.905 * 2.25, 1e-8);
  EXPECT_TRUE(b->hasNonCostantMassMatrix());  // the Cardan Jacobian depends on the state
  // The full forces at Z with Z's accelerations balance for a free body: h of the six
  // free-body velocities is zero.
  const Vec &h1 = b->evalh(1);
  ASSERT_EQ(h1.size(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(h1(i), 0, 1e-12) << "h[1] " << i;
}

// A free body whose frame for kinematics is C has a block-diagonal mass matrix, computed
// and factorised by blocks: the same mass matrix, factor and accelerations as the same body
// moved through a frame at C's place (computed whole). A factor that fails names the row of
// the whole matrix.
TEST_F(RigidBodyTest, MassMatrixByBlocks) {
  std::vector<double> results[2];
  for (int whole = 0; whole < 2; ++whole) {
    auto sys = makeSystem();
    RigidBody *b = freeBody();
    if (whole) {
      auto *K = new FixedRelativeFrame("K");
      b->addFrame(K);
      b->setFrameForKinematics(K);
    }
    sys->addObject(b);
    sys->initialize();
    sys->evalz0();
    for (int i = 0; i < sys->getzSize(); ++i) sys->getState()(i) = 0.3 + 0.1 * i;
    sys->resetUpToDate();
    const Vec &zd = sys->evalzd();
    for (int i = 0; i < zd.size(); ++i) results[whole].push_back(zd(i));
    for (int j = 0; j < 6; ++j)
      for (int i = j; i < 6; ++i) {
        results[whole].push_back(b->getM()(i, j));
        results[whole].push_back(b->getLLM()(i, j));
      }
  }
  ASSERT_EQ(results[0].size(), results[1].size());
  for (size_t i = 0; i < results[0].size(); ++i) EXPECT_EQ(results[0][i], results[1][i]) << i;

  auto sys = makeSystem();
  RigidBody *b = freeBody();
  // A thin rod along x: admissible, but its mass matrix is singular in the first rotation.
  b->setInertiaTensor(diag(0, 0.3, 0.3));
  sys->addObject(b);
  sys->initialize();
  sys->evalz0();
  EXPECT_EQ(errorOf([&] { sys->evalzd(); }), "mass matrix not positive definite at t = 0 (a mass or an inertia that is "
                                             "0, negative or not a number?): Exception in facLL: dpotrf exited with info=4");
}

// The inertia tensor in world coordinates is A·Θ·Aᵀ with C's orientation A, for a tensor of
// principal axes (the products with its zeros left out) and for a full one.
TEST_F(RigidBodyTest, GlobalInertiaTensorIsTheRotatedTensor) {
  SymMat3 full = diag(0.3, 0.4, 0.5);
  full(1, 0) = 0.05, full(2, 0) = -0.02, full(2, 1) = 0.01;
  for (const SymMat3 &Theta : {diag(0.1, 0.2, 0.3), full}) {
    auto sys = makeSystem();
    RigidBody *b = freeBody();
    b->setInertiaTensor(Theta);
    sys->addObject(b);
    sys->initialize();
    sys->evalz0();
    for (int i = 0; i < sys->getzSize(); ++i) sys->getState()(i) = 0.3 + 0.1 * i;
    sys->resetUpToDate();
    const SqrMat3 &A = b->getFrameC()->evalOrientation();
    const SymMat3 &W = b->evalGlobalInertiaTensor();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = 0;
        for (int a = 0; a < 3; ++a)
          for (int c = 0; c < 3; ++c) s += A(i, a) * Theta(a, c) * A(j, c);
        EXPECT_NEAR(W(i, j), s, 1e-15) << i << ", " << j << (Theta(1, 0) == 0 ? " principal axes" : " full");
      }
  }
}

// A rotation about z at 2 rad/s driven once by the state and once by time (Rz of a linear
// function of t): frame P at (1, 0, 0) of C moves alike; the time-driven body has no
// coordinates.
TEST_F(RigidBodyTest, RotationAboutZByStateAndByTime) {
  auto sys = makeSystem();
  RigidBody *byState = fixture("rotation_by_state");
  RigidBody *byTime = fixture("rotation_by_time");
  for (RigidBody *b : {byState, byTime}) sys->addObject(b);
  sys->initialize();
  EXPECT_EQ(byTime->getqSize(), 0);
  rk4(*sys, 2, 0.01, [&](double t) {
    const Vec3 &a = byState->getFrame("P")->evalPosition();
    const Vec3 &c = byTime->getFrame("P")->evalPosition();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a(i), c(i), 1e-12) << i << " at " << t;
    const Vec3 &va = byState->getFrame("P")->evalVelocity();
    const Vec3 &vc = byTime->getFrame("P")->evalVelocity();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(va(i), vc(i), 1e-12) << "velocity " << i << " at " << t;
  });
  Frame *P = byTime->getFrame("P");
  EXPECT_NEAR(P->evalPosition()(0), -0.6536436209, 1e-10);
  EXPECT_NEAR(P->evalPosition()(1), -0.7568024953, 1e-10);
  EXPECT_NEAR(P->evalPosition()(2), 0, 1e-15);
  EXPECT_NEAR(AIK2Cardan(P->evalOrientation())(2), -2.2831853072, 1e-10);
  EXPECT_NEAR(P->evalAcceleration()(0), -4 * std::cos(4.0), 1e-10);  // centripetal, from the time derivatives
}

// A rate given as a constant of time is asked once, at the start.
TEST_F(RigidBodyTest, ConstantRateIsAskedOnce) {
  auto sys = makeSystem();
  auto *byTime = new RigidBody("T");
  byTime->setMass(1);
  auto *f = new RotationZInTime(2);
  byTime->setRotation(static_cast<Function<talvix::RotMat3(double)> *>(f));
  byTime->addFrame(new FixedRelativeFrame("P", Vec3({1, 0, 0})));
  sys->addObject(byTime);
  sys->initialize();
  sys->evalz0();
  const int before = f->counts.parDer, values = f->counts.value;
  for (double t : {0.5, 1.0}) {
    sys->setTime(t);
    sys->resetUpToDate();
    byTime->getFrame("P")->evalVelocity();
  }
  EXPECT_EQ(f->counts.parDer, before);
  EXPECT_EQ(f->counts.value - values, 2);  // one evaluation per state
}

// The pendulum: frame P at (0, 0.5, 0) of C as frame for kinematics, rotation about z.
// SciPy's DOP853 gives the reference; the energy stays.
TEST_F(RigidBodyTest, PendulumAgainstScipy) {
  const auto result = jorvak_test::run(JORVAK_PYTHON, {KERNEL_BODIES_TEST_DIR "/pendulum_reference.py"}, {},
                                       jorvak_test::ChildProcess::Errors::inherit);
  ASSERT_EQ(result.status, 0);
  std::istringstream in(result.output);
  std::map<std::string, double> reference;
  for (std::string key; in >> key;) in >> reference[key];
  EXPECT_NEAR(reference["0.5"], -0.2695747618, 1e-10);
  EXPECT_NEAR(reference["1.0"], -0.2124127645, 1e-10);
  EXPECT_NEAR(reference["2.0"], -0.3220790820, 1e-10);

  auto sys = makeSystem();
  RigidBody *b = fixture("pendulum");
  sys->addObject(b);
  sys->initialize();
  double eMin = 1e300, eMax = -1e300;
  std::map<int, double> phi;
  rk4(*sys, 2, 1e-3, [&](double t) {
    FixedRelativeFrame *C = b->getFrameC();
    const Vec3 &v = C->evalVelocity();
    const double w = C->evalAngularVelocity()(2);
    const double e = 0.5 * (v(0) * v(0) + v(1) * v(1) + v(2) * v(2)) + 0.5 * 0.01 * w * w + 9.81 * C->evalPosition()(1);
    eMin = std::min(eMin, e);
    eMax = std::max(eMax, e);
    const int ms = static_cast<int>(std::lround(t * 1000));
    if (ms == 500 || ms == 1000 || ms == 2000) phi[ms] = b->evalGeneralizedPosition()(0);
  });
  EXPECT_NEAR(phi[500], reference["0.5"], 1e-6);
  EXPECT_NEAR(phi[1000], reference["1.0"], 1e-6);
  EXPECT_NEAR(phi[2000], reference["2.0"], 1e-6);
  EXPECT_NEAR(eMax, reference["energy"], 1e-7);
  EXPECT_LE(eMax - eMin, 1e-7);
  EXPECT_TRUE(b->hasNonCostantMassMatrix());  // K is not C
}

// Velocities, Jacobians and accelerations of a free body, of a body on a frame of another
// body, of a link that only turns on a body, and with rotational velocities in the
// coordinates of the frame for kinematics.
TEST_F(RigidBodyTest, KinematicsAgainstFiniteDifferences) {
  auto sys = makeSystem();
  RigidBody *A = freeBody("A");
  A->addFrame(new FixedRelativeFrame("P", Vec3({0.3, 0.2, 0.1})));
  RigidBody *B = freeBody("B");
  B->setFrameOfReference(A->getFrame("P"));
  auto *K = new FixedRelativeFrame("K", Vec3({0.1, -0.2, 0.4}),
                                   SqrMat3({{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}));
  B->addFrame(K);
  B->setFrameForKinematics(K);
  B->addFrame(new FixedRelativeFrame("Q", Vec3({-0.5, 0.25, 0.75})));
  auto *D = new RigidBody("D");
  D->setMass(1.5);
  D->setInertiaTensor(diag(0.2, 0.3, 0.4));
  D->setTranslation(static_cast<Function<Vec3(VecV)> *>(new TranslationXYZ));
  D->setRotation(new CardanInBodyCoordinates);
  D->setGeneralizedVelocityOfRotation(RigidBody::coordinatesOfAngularVelocityWrtFrameForKinematics);
  // Cardan angles whose velocities are angular-velocity coordinates in K and in R.
  RigidBody *E = freeBody("E"), *G = freeBody("G");
  E->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationAboutAxesXYZ<VecV>));
  E->setGeneralizedVelocityOfRotation(RigidBody::coordinatesOfAngularVelocityWrtFrameForKinematics);
  G->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationAboutAxesXYZ<VecV>));
  G->setGeneralizedVelocityOfRotation(RigidBody::coordinatesOfAngularVelocityWrtFrameOfReference);
  // A link turning about z alone, hung at its frame J on Q of B (no relative translation).
  auto *H = new RigidBody("H");
  H->setMass(1);
  H->setInertiaTensor(diag(0.01, 0.02, 0.03));
  H->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationZ));
  auto *J = new FixedRelativeFrame("J", Vec3({0, 0.5, 0}));
  H->addFrame(J);
  H->setFrameForKinematics(J);
  H->setFrameOfReference(B->getFrame("Q"));
  for (RigidBody *b : {A, B, D, E, G, H}) sys->addObject(b);
  sys->initialize();
  const std::vector<double> q = {0.1, -0.2, 0.3, 0.4, -0.5, 0.6}, u = {0.7, -0.1, 0.2, 1.1, 0.3, -0.8};
  const int n = sys->getzSize();
  std::vector<double> z(n);
  for (RigidBody *b : {A, B, D, E, G, H})
    for (int i = 0; i < b->getqSize(); ++i) {
      z[b->getqInd() + i] = q[i] * (1 + 0.3 * b->getqInd());
      z[sys->getqSize() + b->getuInd() + i] = u[i] * (1 - 0.1 * b->getuInd());
    }
  checkKinematics(*sys, *A->getFrameC(), z, "free body C");
  checkKinematics(*sys, *A->getFrame("P"), z, "free body P");
  checkKinematics(*sys, *B->getFrameC(), z, "body on a body C");
  checkKinematics(*sys, *B->getFrame("Q"), z, "body on a body Q");
  checkKinematics(*sys, *H->getFrameC(), z, "link turning on a body C");
  checkKinematics(*sys, *D->getFrameC(), z, "rotation in K coordinates");
  checkKinematics(*sys, *E->getFrameC(), z, "angular velocity in K coordinates");
  checkKinematics(*sys, *G->getFrameC(), z, "angular velocity in R coordinates");
  // H's axes are Q's turned about Q's z axis: the full product, which its update shortens.
  zdOf(*sys, z, 0);
  const SqrMat3 &AQ = B->getFrame("Q")->evalOrientation();
  const SqrMat3 &AH = H->getFrameC()->evalOrientation();
  const talvix::RotMat3 Rz = rotZ(z[H->getqInd()]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(AH(i, j), AQ(i, 0) * Rz(0, j) + AQ(i, 1) * Rz(1, j) + AQ(i, 2) * Rz(2, j), 1e-15) << i << ", " << j;
  // E's and G's velocities of rotation are their angular velocity in K's (C's) and in R's
  // (the world's) coordinates.
  zdOf(*sys, z, 0);
  for (int i = 0; i < 3; ++i) {
    const SqrMat3 &AE = E->getFrameC()->evalOrientation();
    const Vec3 &wE = E->getFrameC()->evalAngularVelocity();
    EXPECT_NEAR(AE(0, i) * wE(0) + AE(1, i) * wE(1) + AE(2, i) * wE(2), z[sys->getqSize() + E->getuInd() + 3 + i],
                1e-12);
    EXPECT_NEAR(G->getFrameC()->evalAngularVelocity()(i), z[sys->getqSize() + G->getuInd() + 3 + i], 1e-12);
  }
  // D's angular velocity in its own coordinates is its Jacobian in those coordinates times
  // its rotational velocities.
  zdOf(*sys, z, 0);
  const SqrMat3 &AWC = D->getFrameC()->evalOrientation();
  const Vec3 &w = D->getFrameC()->evalAngularVelocity();
  const Mat3xV &JK = D->evalPJRR();
  for (int i = 0; i < 3; ++i) {
    const double wK = AWC(0, i) * w(0) + AWC(1, i) * w(1) + AWC(2, i) * w(2);
    double Ju = 0;
    for (int k = 0; k < 3; ++k) Ju += JK(i, k) * z[sys->getqSize() + D->getuInd() + 3 + k];
    EXPECT_NEAR(wK, Ju, 1e-12) << i;
  }
}

// Z's Jacobians on a fixed relative frame are formed from that frame's source when the frame's
// own are not current: the same bits as when they are (asked first), for every pairing of
// a zero and a non-zero offset of the frame and of Z.
TEST_F(RigidBodyTest, FrameZOnAFixedFrameWithOrWithoutItsJacobians) {
  auto sys = makeSystem();
  RigidBody *A = freeBody("A");
  A->addFrame(new FixedRelativeFrame("P", Vec3({0.3, 0.2, 0.1})));
  A->addFrame(new FixedRelativeFrame("O"));
  struct Case {
    const char *what, *reference;
    bool translates;
  };
  const Case cases[] = {{"turning on an offset", "P", false},
                        {"moving on an offset", "P", true},
                        {"turning at the origin", "O", false},
                        {"moving at the origin", "O", true}};
  std::vector<RigidBody *> bodies;
  for (const Case &c : cases) {
    RigidBody *b = c.translates ? freeBody(c.what) : new RigidBody(c.what);
    if (!c.translates) {
      b->setMass(1);
      b->setInertiaTensor(diag(0.01, 0.02, 0.03));
      b->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationZ));
    }
    b->setFrameOfReference(A->getFrame(c.reference));
    bodies.push_back(b);
  }
  sys->addObject(A);
  for (RigidBody *b : bodies) sys->addObject(b);
  sys->initialize();
  std::vector<double> z(sys->getzSize());
  for (size_t i = 0; i < z.size(); ++i) z[i] = 0.3 - 0.07 * static_cast<double>(i);
  auto bits = [](const Mat3xV &J) {
    std::vector<uint64_t> b(3 * J.cols());
    std::memcpy(b.data(), J.data(), b.size() * sizeof(double));
    return b;
  };
  for (size_t k = 0; k < bodies.size(); ++k) {
    Frame *Z = bodies[k]->getFrameForKinematics();
    Frame *R = A->getFrame(cases[k].reference);
    setState(*sys, z, 0);
    const auto JP = bits(Z->evalJacobianOfTranslation(0)), JR = bits(Z->evalJacobianOfRotation(0));
    EXPECT_TRUE(R->getUpdateJacobians(0)) << cases[k].what << ": the frame's own were formed";
    setState(*sys, z, 0);
    R->evalJacobianOfTranslation(0);
    EXPECT_EQ(bits(Z->evalJacobianOfTranslation(0)), JP) << cases[k].what;
    EXPECT_EQ(bits(Z->evalJacobianOfRotation(0)), JR) << cases[k].what;
  }
}

// A pendulum chain of n links, each turning about z on the previous link's frame P (at an
// offset and, with a tilt, turned), its frame for kinematics J off its centre.
std::vector<RigidBody *> chainOf(DynamicSystemSolver &sys, int n, bool tilted) {
  std::vector<RigidBody *> links;
  Frame *previous = nullptr;
  for (int i = 0; i < n; ++i) {
    auto *b = new RigidBody("L" + std::to_string(i));
    b->setMass(1 + 0.1 * i);
    b->setInertiaTensor(diag(0.01, 0.02 + 0.001 * i, 0.03));
    auto *J = new FixedRelativeFrame("J", Vec3({0, 0.5, 0}));
    b->addFrame(J);
    SqrMat3 A(talvix::EYE);
    if (tilted) A(1, 1) = A(2, 2) = 0.8, A(1, 2) = -0.6, A(2, 1) = 0.6;
    b->addFrame(new FixedRelativeFrame("P", Vec3({0.1, -0.5, 0}), A));
    b->setFrameForKinematics(J);
    b->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationZ));
    if (previous) b->setFrameOfReference(previous);
    previous = b->getFrame("P");
    sys.addObject(b);
    links.push_back(b);
  }
  return links;
}

std::vector<double> chainState(const DynamicSystemSolver &sys) {
  std::vector<double> z(sys.getzSize());
  for (size_t i = 0; i < z.size(); ++i) z[i] = 0.3 - 0.07 * static_cast<double>(i);
  return z;
}

// A body's mass matrix over a chain of up to sixteen columns is summed two rows at a time: the
// bits of the sums m·JPᵀ·JP + JRᵀ·Θ·JR over C's Jacobians body after body, element by element,
// for even and odd orders (a pair or a single row last in a column). The chain's graph forms
// its own M from the composite inertias: the bodies' sums are asked for directly.
TEST_F(RigidBodyTest, ChainMassMatrixByPairsOfRows) {
  for (int n : {1, 2, 3, 4, 5, 8, 11, 16}) {
    auto sys = makeSystem();
    const std::vector<RigidBody *> links = chainOf(*sys, n, true);
    sys->initialize();
    setState(*sys, chainState(*sys), 0);
    sys->evalzd();
    std::vector<double> M(n * n, 0.0);
    for (RigidBody *b : links) {
      const Mat3xV &JP = b->getFrameC()->evalJacobianOfTranslation(0);
      const Mat3xV &JR = b->getFrameC()->evalJacobianOfRotation(0);
      const SymMat3 &T = b->evalGlobalInertiaTensor();
      const double m = b->getMass();
      for (int j = 0; j < b->gethSize(0); ++j) {
        double t[3], p[3];
        for (int a = 0; a < 3; ++a) {
          t[a] = T(a, 0) * JR(0, j) + T(a, 1) * JR(1, j) + T(a, 2) * JR(2, j);
          p[a] = m * JP(a, j);
        }
        for (int i = j; i < b->gethSize(0); ++i)
          M[j * n + i] += p[0] * JP(0, i) + p[1] * JP(1, i) + p[2] * JP(2, i) + JR(0, i) * t[0] +
                          JR(1, i) * t[1] + JR(2, i) * t[2];
      }
    }
    talvix::SymMat &MS = links.back()->getM();  // the whole block of the chain
    ASSERT_EQ(MS.size(), n);
    clearLowerTriangle(MS);
    for (RigidBody *b : links) b->updateM();
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; ++i) EXPECT_EQ(MS(i, j), M[j * n + i]) << "order " << n << ", (" << i << ", " << j << ")";
  }
}

// A body's frames hold Jacobians of the equations of motion only once asked for: on a chain
// the last link's frame P, which no one reads, holds none after an evaluation (each would be
// 3 x n twice); asked afterwards it gets them, C's motion carried to P.
TEST_F(RigidBodyTest, FrameNoOneAsksHoldsNoJacobians) {
  const int n = 5;
  auto sys = makeSystem();
  const std::vector<RigidBody *> links = chainOf(*sys, n, true);
  sys->initialize();
  setState(*sys, chainState(*sys), 0);
  sys->evalzd();
  Frame *P = links.back()->getFrame("P");
  EXPECT_EQ(P->getJacobianOfTranslation(0).cols(), 0);
  EXPECT_EQ(P->getJacobianOfRotation(0).cols(), 0);
  FixedRelativeFrame *C = links.back()->getFrameC();
  const Mat3xV &JPC = C->evalJacobianOfTranslation(0), &JRC = C->evalJacobianOfRotation(0);
  const Vec3 r = P->evalPosition() - C->evalPosition();
  const Mat3xV &JP = P->evalJacobianOfTranslation(0), &JR = P->evalJacobianOfRotation(0);
  ASSERT_EQ(JP.cols(), n);
  ASSERT_EQ(JR.cols(), n);
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < 3; ++i) {
      const int a = (i + 1) % 3, b = (i + 2) % 3;
      EXPECT_NEAR(JP(i, k), JPC(i, k) + JRC(a, k) * r(b) - JRC(b, k) * r(a), 1e-14) << i << ", " << k;
      EXPECT_EQ(JR(i, k), JRC(i, k)) << i << ", " << k;
    }
}

// A body's own state split into its relative coordinates, their translational part (the
// first nT) and rotational part (from r0; from 0 too when the rotation takes the
// translation's coordinates), and qd = u, for layouts of one and of several coordinates;
// a free body ahead in the state puts the body's coordinates off the state's start.
TEST_F(RigidBodyTest, OwnStateSplitIntoTranslationAndRotation) {
  struct Case {
    const char *what;
    int nT, nR, r0;  // translation's and rotation's sizes, the rotation's first coordinate
    bool dependent;  // the rotation takes the translation's coordinates
  };
  const Case cases[] = {
      {"turn about z", 0, 1, 0, false},
      {"slide along an axis", 1, 0, 0, false},
      {"slide and turn on one coordinate", 1, 1, 0, true},
      {"Cardan angles", 0, 3, 0, false},
      {"translation and Cardan angles", 3, 3, 3, false},
      {"Cardan angles of the translation's coordinates", 3, 3, 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const int nT = c.nT, nR = c.nR;
    const bool one = std::max(nT, nR) == 1;
    auto sys = makeSystem();
    sys->addObject(freeBody("Ahead"));
    auto *b = new RigidBody("B");
    b->setMass(1);
    b->setInertiaTensor(diag(0.1, 0.2, 0.3));
    if (nT) {
      if (one)
        b->setTranslation(new TranslationAlongFixedAxis<VecV>(Vec3({0.6, 0.0, 0.8})));
      else
        b->setTranslation(static_cast<Function<Vec3(VecV)> *>(new TranslationXYZ));
    }
    if (nR) {
      if (one)
        b->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationZ));
      else
        b->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new CardanRotation));
    }
    b->setTranslationDependentRotation(c.dependent);
    sys->addObject(b);
    sys->initialize();
    std::vector<double> z(sys->getzSize());
    for (size_t i = 0; i < z.size(); ++i) z[i] = 0.25 + 0.125 * static_cast<double>(i);
    setState(*sys, z, 0);
    const int nq = b->getq().size();
    ASSERT_EQ(nq, c.dependent ? nT : nT + nR);
    const Vec &q = b->getq(), &u = b->getu();
    ASSERT_NE(q(0), u(0));
    const VecV &qT = b->evalqTRel(), &qR = b->evalqRRel(), &uT = b->evaluTRel(), &uR = b->evaluRRel();
    ASSERT_EQ(qT.size(), nT);
    ASSERT_EQ(qR.size(), nR);
    for (int i = 0; i < nT; ++i) EXPECT_EQ(qT(i), q(i)) << i;
    for (int i = 0; i < nT; ++i) EXPECT_EQ(uT(i), u(i)) << i;
    for (int i = 0; i < nR; ++i) EXPECT_EQ(qR(i), q(c.r0 + i)) << i;
    for (int i = 0; i < nR; ++i) EXPECT_EQ(uR(i), u(c.r0 + i)) << i;
    const VecV &qRel = b->evalGeneralizedPosition(), &uRel = b->evalGeneralizedVelocity();
    for (int i = 0; i < nq; ++i) EXPECT_EQ(qRel(i), q(i)) << i;
    for (int i = 0; i < nq; ++i) EXPECT_EQ(uRel(i), u(i)) << i;
    const Vec &qd = b->evalqd();
    for (int i = 0; i < nq; ++i) EXPECT_EQ(qd(i), u(i)) << i;
  }
}

// A frame class of its own with a reset of its own, beside the plain frames.
class CountingFrame : public FixedRelativeFrame {
 public:
  using FixedRelativeFrame::FixedRelativeFrame;
  void resetUpToDate() override {
    ++resets;
    FixedRelativeFrame::resetUpToDate();
  }
  int resets{0};
};

// The body's reset reaches every frame: the plain frames' flags set again in place, and a
// frame that overrides the reset through its own.
TEST_F(RigidBodyTest, ResetReachesEveryFrameThroughItsOwnReset) {
  auto sys = makeSystem();
  RigidBody *b = freeBody();
  auto *counting = new CountingFrame("Counting", Vec3({0.1, 0.2, 0.3}));
  b->addFrame(new FixedRelativeFrame("P", Vec3({0.3, 0.2, 0.1})));
  b->addFrame(counting);
  sys->addObject(b);
  sys->initialize();
  std::vector<double> z(sys->getzSize(), 0.25);
  setState(*sys, z, 0);
  sys->evalzd();
  const int before = counting->resets;
  for (Frame *f : {b->getFrame("C"), b->getFrame("P"), static_cast<Frame *>(counting)}) {
    f->evalPosition();
    f->evalVelocity();
    f->evalJacobianOfTranslation(0);
    f->evalGyroscopicAccelerationOfTranslation();
    ASSERT_FALSE(f->getUpdatePositions() || f->getUpdateVelocities() || f->getUpdateJacobians(0) ||
                 f->getUpdateGyroscopicAccelerations())
        << f->getName();
  }
  sys->resetUpToDate();
  EXPECT_EQ(counting->resets, before + 1);
  for (Frame *f : {b->getFrame("C"), b->getFrame("P"), static_cast<Frame *>(counting)}) {
    EXPECT_TRUE(f->getUpdatePositions() && f->getUpdateVelocities() && f->getUpdateAccelerations() &&
                f->getUpdateJacobians(0) && f->getUpdateJacobians(1) && f->getUpdateJacobians(2) &&
                f->getUpdateGyroscopicAccelerations())
        << f->getName();
  }
}

// One evaluation of each function per state; a constant Jacobian is never asked again.
TEST_F(RigidBodyTest, FunctionsAreEvaluatedOncePerState) {
  auto sys = makeSystem();
  auto *b = new RigidBody("B");
  b->setMass(2);
  b->setInertiaTensor(diag(0.1, 0.2, 0.3));
  auto *tr = new TranslationXYZ;
  auto *rot = new CardanRotation;
  b->setTranslation(static_cast<Function<Vec3(VecV)> *>(tr));
  b->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(rot));
  b->addFrame(new FixedRelativeFrame("P", Vec3({1, 0, 0})));
  sys->addObject(b);
  sys->initialize();
  sys->evalz0();
  const int parDerAfterInit = tr->counts.parDer;
  for (int k = 0; k < 3; ++k) {
    const Counts t0 = tr->counts, r0 = rot->counts;
    sys->getState()(1) += 0.1;
    sys->resetUpToDate();
    sys->evalzd();
    b->getFrame("P")->evalAcceleration();
    b->getFrameC()->evalPosition();
    EXPECT_EQ(tr->counts.value - t0.value, 1);
    EXPECT_EQ(rot->counts.value - r0.value, 1);
    EXPECT_EQ(rot->counts.parDer - r0.parDer, 1);
    EXPECT_EQ(rot->counts.parDerDirDer - r0.parDerDirDer, 1);
  }
  EXPECT_EQ(tr->counts.parDer, parDerAfterInit);
}

// After a warm-up an evaluation allocates nothing: a body with constant Jacobians, free
// bodies whose rotation Jacobian changes with the angles (the kernel's Cardan angles with
// derivatives or angular-velocity coordinates as velocities, the test rotation) and the
// links of a chain, each on the previous link's frame.
TEST_F(RigidBodyTest, EvaluationAllocatesNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  const auto cardan = [](RigidBody::GeneralizedVelocityOfRotation velocities) {
    return [velocities](DynamicSystemSolver &sys) {
      RigidBody *b = freeBody();
      b->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationAboutAxesXYZ<VecV>));
      b->setGeneralizedVelocityOfRotation(velocities);
      sys.addObject(b);
      return b;
    };
  };
  struct Case {
    const char *what;
    std::function<RigidBody *(DynamicSystemSolver &)> build;  // the last body
  };
  const std::vector<Case> cases = {
      {"constant Jacobians",
       [](DynamicSystemSolver &sys) {
         auto *b = new RigidBody("B");
         b->setMass(2);
         b->setInertiaTensor(diag(0.1, 0.2, 0.3));
         b->setTranslation(static_cast<Function<Vec3(VecV)> *>(new TranslationXYZ));
         b->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationZ));
         auto *P = new FixedRelativeFrame("P", Vec3({0, 0.5, 0}));
         b->addFrame(P);
         b->setFrameForKinematics(P);
         sys.addObject(b);
         return b;
       }},
      {"free body, test Cardan rotation", [](DynamicSystemSolver &sys) {
         RigidBody *b = freeBody();
         sys.addObject(b);
         return b;
       }},
      {"free body, Cardan angles", cardan(RigidBody::derivativeOfGeneralizedPositionOfRotation)},
      {"free body, angular velocity in the frame of reference",
       cardan(RigidBody::coordinatesOfAngularVelocityWrtFrameOfReference)},
      {"free body, angular velocity in the frame for kinematics",
       cardan(RigidBody::coordinatesOfAngularVelocityWrtFrameForKinematics)},
      {"chain of three links",
       [](DynamicSystemSolver &sys) {
         Frame *previous = nullptr;
         RigidBody *b = nullptr;
         for (int i = 0; i < 3; ++i) {
           b = new RigidBody("L" + std::to_string(i));
           b->setMass(1);
           b->setInertiaTensor(diag(0.01, 0.01, 0.01));
           auto *J = new FixedRelativeFrame("J", Vec3({0, 0.5, 0}));
           b->addFrame(J);
           b->addFrame(new FixedRelativeFrame("P", Vec3({0, -0.5, 0})));
           b->setFrameForKinematics(J);
           if (i == 1)
             b->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new CardanRotation));
           else
             b->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationZ));
           if (previous) b->setFrameOfReference(previous);
           previous = b->getFrame("P");
           sys.addObject(b);
         }
         return b;
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto sys = makeSystem();
    RigidBody *last = c.build(*sys);
    sys->initialize();
    sys->evalz0();
    for (int i = 0; i < sys->getzSize(); ++i) sys->getState()(i) += 0.1 + 0.01 * i;
    sys->resetUpToDate();
    sys->evalzd();
    const long n = jorvak_test::allocationsOf([&] {
      for (int k = 0; k < 10; ++k) {
        sys->getState()(sys->getqSize() - 1) += 0.1;
        sys->resetUpToDate();
        sys->evalzd();
        sys->updateT();
        last->getFrameC()->evalAcceleration();
      }
    });
    EXPECT_EQ(n, 0);
  }
}

// The set-up's errors, located at the body or the XML element.
TEST_F(RigidBodyTest, ErrorsOfTheSetUp) {
  const std::string head = "<j:RigidBody @J@ name=\"B\">";
  const std::string mass = "<j:mass>1</j:mass><j:inertiaTensor>[1,0,0;0,1,0;0,0,1]</j:inertiaTensor>";
  struct Case {
    const char *what;
    std::string xml;  // the body's element
    std::function<void(RigidBody &)> change;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"negative mass", head + "<j:mass>-1</j:mass></j:RigidBody>", {}, "Mass must be nonnegative, not -1"},
      {"negative inertia",
       head + "<j:mass>1</j:mass><j:inertiaTensor>[1,0,0;0,-1,0;0,0,1]</j:inertiaTensor></j:RigidBody>",
       {},
       "The diagonal elements of the inertia tensor must be nonnegative."},
      {"indefinite inertia with a positive diagonal",
       head + "<j:mass>1</j:mass><j:inertiaTensor>[1,2,0;2,1,0;0,0,1]</j:inertiaTensor></j:RigidBody>",
       {},
       "case2.xml:1: The inertia tensor must be positive semi-definite"},
      {"inertia not finite",
       head + "<j:mass>1</j:mass><j:inertiaTensor>[1,0,0;0,1,inf;0,inf,1]</j:inertiaTensor></j:RigidBody>",
       {},
       "The inertia tensor entry (3, 2) must be finite, not inf."},
      {"mass not a number", head + "<j:mass>nan</j:mass>" + mass.substr(mass.find("<j:inertia")) + "</j:RigidBody>",
       {}, "The mass must be finite, not nan: the mass matrix would not be positive definite."},
      {"infinite mass", head + "<j:mass>inf</j:mass>" + mass.substr(mass.find("<j:inertia")) + "</j:RigidBody>",
       {}, "The mass must be finite, not inf: the mass matrix would not be positive definite."},
      {"massless body free to translate", head + "<j:mass>0</j:mass>" + mass.substr(mass.find("<j:inertia")) +
       "</j:RigidBody>",
       [](RigidBody &b) { b.setTranslation(static_cast<Function<Vec3(VecV)> *>(new TranslationXYZ)); },
       "The mass must be > 0, not 0: a body with translational degrees of freedom needs one, else its mass matrix "
       "is not positive definite."},
      {"no inertia about the axis it turns about",
       head + "<j:mass>1</j:mass><j:inertiaTensor>[1,0,0;0,1,0;0,0,0]</j:inertiaTensor></j:RigidBody>",
       [](RigidBody &b) { b.setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationZ)); },
       "mass matrix not positive definite at t = 0 (a mass or an inertia that is 0, negative or not a number?): "
       "Exception in facLL: dpotrf exited with info=1"},
      {"unknown velocity of rotation",
       head + mass + "<j:generalizedVelocityOfRotation>\"bogus\"</j:generalizedVelocityOfRotation></j:RigidBody>",
       {},
       "Generalized velocity of rotation unknown"},
      {"empty velocity of rotation",
       head + mass + "<j:generalizedVelocityOfRotation></j:generalizedVelocityOfRotation></j:RigidBody>",
       {},
       "A quoted string is expected here, not ''."},
      {"q0 of size 2", head + mass + "</j:RigidBody>",
       [](RigidBody &b) {
         b.setTranslation(static_cast<Function<Vec3(VecV)> *>(new TranslationXYZ));
         b.setGeneralizedInitialPosition(Vec({1, 2}));
       },
       "(Object::initz): size of q0 does not match, must be 3, but is 2."},
      {"two frames P",
       head + "<j:frames><j:FixedRelativeFrame name=\"P\"/><j:FixedRelativeFrame name=\"P\"/></j:frames>" + mass +
           "</j:RigidBody>",
       {},
       "(Body::addFrame): The body can only comprise one frame by the name \"P\"!"},
      {"a frame of another kind in the frame list",
       head + "<j:frames><j:FixedRelativeFrame name=\"P\"/><j:NodeFrame name=\"N\"/></j:frames>" + mass +
           "</j:RigidBody>",
       {},
       "Only FixedRelativeFrame elements are allowed here, not 'NodeFrame'."},
      {"frame of reference inside the body",
       head + "<j:frameOfReference ref=\"Frame[C]\"/>" + mass + "</j:RigidBody>", {},
       "(Body::init): frame of reference must not be part of B"},
      {"frame for kinematics off C's chain", head + mass + "</j:RigidBody>",
       [](RigidBody &b) {
         auto *X = new FixedRelativeFrame("X");
         auto *Y = new FixedRelativeFrame("Y", Vec3(), SqrMat3(talvix::EYE), X);
         X->setFrameOfReference(Y);
         b.addFrame(X);
         b.addFrame(Y);
         b.setFrameForKinematics(X);
       },
       "(RigidBody::init): the frames of reference of the frame for kinematics \"X\" do not lead to the frame C"},
      {"angular velocity coordinates of a rotation about one axis", head + mass + "</j:RigidBody>",
       [](RigidBody &b) {
         b.setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationZ));
         b.setGeneralizedVelocityOfRotation(RigidBody::coordinatesOfAngularVelocityWrtFrameOfReference);
       },
       "(RigidBody::init): coordinate transformation only valid for spatial rotations"},
      {"angular velocity coordinates without a mapping", head + mass + "</j:RigidBody>",
       [](RigidBody &b) {
         b.setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new ThreeAxesWithoutMapping));
         b.setGeneralizedVelocityOfRotation(RigidBody::coordinatesOfAngularVelocityWrtFrameForKinematics);
       },
       "(RigidBody::init): coordinate transformation not yet available for current rotation"},
      {"frames of a body in a cycle", head + mass + "</j:RigidBody>",
       [](RigidBody &b) {
         auto *X = new FixedRelativeFrame("X");
         auto *Y = new FixedRelativeFrame("Y", Vec3(), SqrMat3(talvix::EYE), X);
         X->setFrameOfReference(Y);
         b.addFrame(X);
         b.addFrame(Y);
       },
       "the frames of reference of frame \"X\" form a cycle"},
      // Izz above Ixx + Iyy: positive definite, yet no body has it.
      {"principal moments beyond the triangle inequality",
       head + "<j:mass>1</j:mass><j:inertiaTensor>[0.1,0,0;0,0.1,0;0,0,0.5]</j:inertiaTensor></j:RigidBody>", {},
       ".xml:1: The principal moments of the inertia tensor must satisfy the triangle inequality"},
      {"the same in turned axes",
       head + "<j:mass>1</j:mass><j:inertiaTensor>[0.2,0.1,0;0.1,0.2,0;0,0,0.1]</j:inertiaTensor></j:RigidBody>",
       {}, ".xml:1: The principal moments of the inertia tensor must satisfy the triangle inequality"},
  };
  // A rotation of time alone has no coordinates to transform: no error.
  {
    auto sys = makeSystem();
    auto *b = new RigidBody("T");
    b->setMass(1);
    b->setRotation(static_cast<Function<talvix::RotMat3(double)> *>(new RotationZInTime(1)));
    b->setGeneralizedVelocityOfRotation(RigidBody::coordinatesOfAngularVelocityWrtFrameOfReference);
    sys->addObject(b);
    EXPECT_EQ(errorOf([&] { sys->initialize(); }), "");
  }
  int file = 0;
  for (const Case &c : cases) {
    const std::string msg = errorOf([&] {
      auto sys = makeSystem();
      auto *e = parse(c.xml, "case" + std::to_string(file++) + ".xml");
      RigidBody *b = ObjectFactory::createAndInit<RigidBody>(e);
      sys->addObject(b);
      if (c.change) c.change(*b);
      sys->initialize();
      sys->evalz0();
    });
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.what << ": " << msg;
  }
}

// The plot file read with h5py: 19 columns of the free body, 16 of its frame C, no group of
// Z, no series of a body without coordinates; the visualisation rows of the body and of
// C's axes cross equal C's plotted pose.
TEST_F(RigidBodyTest, PlotAndVisualisationFiles) {
  {
    auto sys = makeSystem("TS", true);
    sys->addObject(fixture("free_body"));
    auto *byTime = new RigidBody("T");
    byTime->setMass(1);
    byTime->setRotation(static_cast<Function<talvix::RotMat3(double)> *>(new RotationZInTime(2)));
    byTime->setPlotFeature(generalizedPosition, true);
    sys->addObject(byTime);
    sys->initialize();
    rk4(*sys, 0.5, 0.05, [&](double) { sys->plot(); });
  }
  std::ofstream("check.py") << R"py(
import h5py, numpy as np
def text(x):
    return x.decode() if isinstance(x, bytes) else x
def labels(d):
    return [text(x) for x in d.attrs["Column Label"]]
f = h5py.File("TS.jvkh5", "r")
B = f["objects/B"]
assert len(labels(B["data"])) == 19, labels(B["data"])
assert labels(B["data"])[:2] == ["time", "generalized position (0)"], labels(B["data"])
assert labels(B["data"])[13] == "derivative of generalized position (0)", labels(B["data"])
C = B["frames/C"]
assert text(C.attrs["Description"]) == "Object of class: Jorvak::FixedRelativeFrame"
l = labels(C["data"])
assert len(l) == 16 and l[4] == "angle (alpha)" and l[13] == "acceleration (x)", l
assert "Z" not in B["frames"], list(B["frames"].keys())
assert "T" not in f["objects"] or "data" not in f["objects/T"], list(f["objects/T"].keys())
pose = C["data"][:, 0:7]
assert pose.shape == (10, 7), pose.shape
assert abs(pose[-1, 2] - (10 + 2 * 0.5 - 4.905 * 0.25)) < 1e-8, pose[-1]
g = h5py.File("TS.glmrh5", "r")
names = []
g.visititems(lambda n, o: names.append(n) if isinstance(o, h5py.Dataset) else None)
body = [n for n in names if n.endswith("objects/B/B/data")]
frame = [n for n in names if n.endswith("objects/B/frames/C/data")]
assert len(body) == 1 and len(frame) == 1, names
assert any(n.endswith("objects/B/frames/P/data") for n in names), names
for n in body + frame:
    rows = g[n][:, 0:7]
    assert np.array_equal(rows, pose), (n, rows - pose)
)py";
  EXPECT_EQ(std::system(JORVAK_PYTHON " check.py"), 0);
  EXPECT_EQ(std::system("xmllint --noout --nonet --schema " GLIMRA_XSD " TS.glmrx"), 0);
}

// A host that runs a system again (the Python binding) gets new files for each run: the plot
// file with the first one's tree and only this run's rows, the visualisation pair with this
// run's rows and one mark in both files; the rows of the second run equal the first's.
TEST_F(RigidBodyTest, EachRunOfASystemHasFilesOfItsOwn) {
  std::ofstream("check.py") << R"py(
import h5py, numpy as np
f = h5py.File("TS.jvkh5", "r")
pose = f["objects/B/frames/C/data"][:, 0:7]
assert pose.shape == (10, 7), pose.shape
assert np.all(np.diff(pose[:, 0]) > 0), pose[:, 0]
assert abs(pose[-1, 2] - (10 + 2 * 0.5 - 4.905 * 0.25)) < 1e-8, pose[-1]
g = h5py.File("TS.glmrh5", "r")
assert np.array_equal(g["objects/B/B/data"][:, 0:7], pose), g["objects/B/B/data"][:]
xml = open("TS.glmrx").read()
start = xml.index("<?glimra-run ") + len("<?glimra-run ")
mark = g.attrs["runMark"]
assert xml[start:xml.index("?>", start)] == (mark.decode() if isinstance(mark, bytes) else mark)
)py";
  auto sys = makeSystem("TS", true);
  sys->addObject(fixture("free_body"));
  sys->keepPlotTreeForAnotherRun();
  sys->initialize();
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    if (run > 1) sys->remakePlotFiles();
    sys->beginRunOfPlotFiles();
    rk4(*sys, 0.5, 0.05, [&](double) { sys->plot(); });
    sys->endRunOfPlotFiles();
    EXPECT_TRUE(sys->havePlotFilesClosed());
    EXPECT_EQ(std::system(JORVAK_PYTHON " check.py"), 0);
  }
}

// A run whose rows the disk cannot take (a file-size limit, SIGXFSZ ignored) fails, naming
// the file; once there is room, the next run of the same system writes every row, as wide as
// the tree the first run made. In a child: HDF5's exit handler runs at its end.
TEST_F(RigidBodyTest, RunAfterAFullDiskRunsWhole) {
  std::ofstream("check.py") << R"py(
import h5py
with h5py.File("TS.jvkh5", "r") as f:
    print("rows", f["objects/B/frames/C/data"].shape)
)py";
  const auto child = jorvak_test::runInChild([&] {
    auto sys = makeSystem("TS", true);
    // The plot file alone, in small chunks: a row's own write meets the full disk.
    sys->setPlotFeature(glimra, false);
    sys->setChunkSize(10);
    sys->setCacheSize(10);
    sys->addObject(fixture("free_body"));
    sys->keepPlotTreeForAnotherRun();
    sys->initialize();
    for (int run = 1; run <= 2; ++run) {
      if (run > 1) sys->remakePlotFiles();
      try {
        std::optional<jorvak_test::FileSizeLimit> full;
        if (run == 1) {
          full.emplace(20000);
          if (!full->isActive()) std::_Exit(2);
        }
        sys->beginRunOfPlotFiles();
        rk4(*sys, 5, 0.005, [&](double) { sys->plot(); });
        full.reset();
        sys->endRunOfPlotFiles();
        std::cout << "run " << run << " whole" << std::endl;
      } catch (const std::exception &e) {
        try {
          sys->endRunOfPlotFiles();
        } catch (...) {
        }
        std::cout << "run " << run << " error " << e.what() << std::endl;
      }
    }
    // The system goes before the exit, and its files' shared memory with it.
    sys.reset();
    std::exit(0);
  });
  ASSERT_TRUE(child.exited()) << "signal " << child.signal << ": " << child.output;
  EXPECT_EQ(child.status, 0) << child.output;
  EXPECT_NE(child.output.find("run 1 error In element TS.jvkh5"), std::string::npos) << child.output;
  EXPECT_NE(child.output.find("File too large"), std::string::npos) << child.output;
  EXPECT_NE(child.output.find("run 2 whole"), std::string::npos) << child.output;
  const auto rows = jorvak_test::run(JORVAK_PYTHON, {"check.py"});
  EXPECT_EQ(rows.output, "rows (1000, 16)\n") << rows.output;
}

// A system's frames and contours are computed once: one that hangs on a body's frame is
// refused, naming it, instead of silently keeping its first pose.
TEST_F(RigidBodyTest, SystemFrameOnABodyIsRefused) {
  for (bool contour : {false, true}) {
    auto sys = makeSystem();
    RigidBody *b = freeBody();
    sys->addObject(b);
    auto *F = new FixedRelativeFrame("F", Vec3({1, 0, 0}));
    sys->addFrame(F);
    if (contour) {
      F->setFrameOfReference(sys->getFrameI());
      sys->addContour(new RigidContour("K", b->getFrameC()));
    } else
      F->setFrameOfReference(b->getFrameC());
    const std::string msg = errorOf([&] { sys->initialize(); });
    const std::string expected = contour ? "the contour \"K\" of a system hangs on" : "the frame \"F\" of a system hangs on";
    EXPECT_NE(msg.find(expected), std::string::npos) << msg;
  }
}

// Inverse kinetics: a body "Arm" on the frame I of the system "S" gets the joint
// Joint_S_Arm among the system's inverse-kinetics links, from R to Z, locking all six
// directions; without inverse kinetics it has none.
TEST_F(RigidBodyTest, InverseKineticsJoint) {
  auto sys = makeSystem("S");
  RigidBody *arm = freeBody("Arm");
  sys->addObject(arm);
  EXPECT_EQ(arm->getJoint(), nullptr);
  arm->init(Element::resolveStringRef, InitConfigSet());
  arm->setUpInverseKinetics();
  InverseKineticsJoint *joint = arm->getJoint();
  ASSERT_NE(joint, nullptr);
  ASSERT_EQ(sys->getInverseKineticsLinks().size(), 1u);
  EXPECT_EQ(static_cast<Link *>(joint), sys->getInverseKineticsLinks()[0]);
  EXPECT_EQ(joint->getName(), "Joint_S_Arm");
  EXPECT_EQ(joint->getNumberOfForces(), 2);
  EXPECT_EQ(joint->getFrame(0), sys->getFrameI());
  EXPECT_EQ(joint->getFrame(1), arm->getFrameForKinematics());
  EXPECT_TRUE(joint->isSetValued());
  EXPECT_FALSE(joint->getPlotFeature(generalizedRelativePosition));
}
