// A rigid point and a rigid circle on the NURBS surface of a spinning annular disk (radii
// 0.1 … 0.2, upper face at z = 0.005 at rest): the circle's root function, the gaps and
// frames of both pairs, the roles of the contours, the open gaps off the ring, the failed
// search, the rates of the contact frames, and a brake: a fixed pad on the spinning disk
// under an axial force.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <sstream>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/point.h"
#include "kernel/functions/constant_function.h"
#include "kernel/functions/force/regularized_force_laws.h"
#include "kernel/laws/regularized_laws.h"
#include "kernel/links/contact.h"
#include "kernel/links/kinetic_excitation.h"
#include "modules/flexiblebody/contour_parameter_frames.h"
#include "modules/flexiblebody/contours/circle_disk_function.h"
#include "modules/flexiblebody/contours/disk_contacts.h"
#include "modules/flexiblebody/plates/disk_body.h"
#include "modules/flexiblebody/plates/nurbs_disk.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/contact_point_fixture.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/test_seed.h"

using namespace JorvakFlexibleBody;
using jorvak_test::errorOf;
using jorvak_test::vec3;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec2;
using talvix::Vec3;

namespace {

constexpr double face = 0.005;

// A contact point whose frames come from the contours themselves, as a contact makes them.
struct PairPoint : Jorvak::ContactPoint {
  PairPoint(Jorvak::Contour *c0, Jorvak::Contour *c1) : frames{std::unique_ptr<Jorvak::ContourFrame>(c0->createContourFrame("P0")),
                std::unique_ptr<Jorvak::ContourFrame>(c1->createContourFrame("P1"))} {}
  Jorvak::ContourFrame &contourFrame(int i) override { return *frames[i]; }
  double &normalGap() override { return g; }
  Vec &accelerationTerms() override { return wb; }
  bool isNormalForceLawSetValued() const override { return false; }
  bool isTangentialForceLawSetValued() const override { return false; }
  int getFrictionDirections() const override { return 0; }
  bool isSticking() const override { return false; }
  std::unique_ptr<Jorvak::ContourFrame> frames[2];
  double g{-7};
  Vec wb = Vec(3);
};

Vec3 column(const SqrMat3 &A, int j) { return vec3(A(0, j), A(1, j), A(2, j)); }

void expectNear(const Vec3 &a, const Vec3 &b, double tol, const std::string &what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(a(c), b(c), tol) << what << " " << c;
}

// A rotation about x by beta.
SqrMat3 aboutX(double beta) {
  SqrMat3 A(talvix::EYE);
  A(1, 1) = A(2, 2) = std::cos(beta);
  A(2, 1) = std::sin(beta);
  A(1, 2) = -std::sin(beta);
  return A;
}

class DiskContact : public jorvak_test::KernelTempDirTest {
 protected:
  void SetUp() override {
    jorvak_test::KernelTempDirTest::SetUp();
    for (auto type : {talvix::Atom::Info, talvix::Atom::Status})
      talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
    build([] {});
    body.r0 = vec3(0, 0, 0);
    body.at(0);
  }
  // The steel disk and its surface in a new system; more elements added before it initializes.
  template <class More>
  void build(More more, int nr = 2, int nj = 8, double E = 2e11) {
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    disk = new FlexibleBody2s13Disk("Disk");
    disk->setYoungsModulus(E);
    disk->setPoissonRatio(0.3);
    disk->setDensity(7800);
    disk->setThicknessCoefficients(vec3(0.01, 0, 0));
    disk->setInnerRadius(0.1);
    disk->setOuterRadius(0.2);
    disk->setNumberElements(nr, nj);
    surface = new NurbsDisk2s("Surface");
    disk->addContour(surface);
    sys->addObject(disk);
    more();
    sys->initialize();
  }
  // A deformed, turned, moving disk (deflections of a few tenths of a millimetre).
  void deform(double amplitude = 3e-4) {
    std::mt19937 &gen = jorvak_test::randomEngine();
    std::uniform_real_distribution<double> U(-1, 1);
    for (int i = 0; i < disk->getqSize(); ++i) disk->getq()(i) = amplitude * U(gen), disk->getu()(i) = U(gen);
    disk->getq()(1) = 3 * U(gen);
    disk->resetUpToDate();
  }
  void place(const Vec3 &r, const SqrMat3 &A = SqrMat3(talvix::EYE)) {
    body.r0 = r;
    body.A0 = A;
    body.at(0);
  }
  // The world point at radius rho, material angle theta and height z above the reference.
  Vec3 material(double rho, double theta, double z) {
    const double a = theta + disk->getq()(1);
    return vec3(rho * std::cos(a), rho * std::sin(a), disk->getq()(0) + z);
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
  FlexibleBody2s13Disk *disk{nullptr};
  NurbsDisk2s *surface{nullptr};
  jorvak_test::UniformBody body;
};

// A circle tilted by beta about x over a flat disk: the value is the rate of the circle
// point's height, R·sin(beta)·cos(phi), whatever the disk's turn; a circle parallel to the
// disk gives 0 everywhere.
TEST_F(DiskContact, RootFunctionOnAFlatDiskIsTheRateOfTheHeight) {
  disk->getq()(1) = 0.7;
  disk->resetUpToDate();
  Jorvak::Circle circle("c", 0.03, true, &body.frame);
  FuncPairCircleNurbsDisk2s f(surface, &circle);
  for (double beta : {0.0, 0.3, -1.1}) {
    place(vec3(0.12, 0.08, 0.05), aboutX(beta));
    for (double phi : {0.0, 0.4, 2.0, 3.5, 5.9})
      EXPECT_NEAR(f(phi), 0.03 * std::sin(beta) * std::cos(phi), 1e-12) << beta << " " << phi;
  }
}

// On a deformed, turned disk the value is e_z·(t − W_u·ρ' − W_v·θ'), with ρ' and θ' the rates
// of the circle point's radius and angle: here from central differences of the disk's own
// cylindrical coordinates. Below a node, evalWrD is the circle point minus that node.
TEST_F(DiskContact, RootFunctionOnADeformedTurnedDisk) {
  deform();
  Jorvak::Circle circle("c", 0.02, true, &body.frame);
  FuncPairCircleNurbsDisk2s f(surface, &circle);
  place(vec3(0.05, 0.12, 0.03), aboutX(0.4));
  const Vec3 rB = surface->evalReferencePosition(), ez = column(surface->evalReferenceOrientation(), 2);
  auto cylindrical = [&](double phi) {
    Vec d(3);
    const Vec3 P = body.frame.getPosition() + 0.02 * (body.frame.getOrientation() * vec3(std::cos(phi), std::sin(phi), 0));
    for (int c = 0; c < 3; ++c) d(c) = P(c) - rB(c);
    return surface->transformCW(d);
  };
  const double h = 1e-6;
  for (double phi : {0.3, 1.7, 4.4}) {
    const Vec a = cylindrical(phi - h), b = cylindrical(phi + h), m = cylindrical(phi);
    const double drho = (b(0) - a(0)) / (2 * h), dtheta = (b(1) - a(1)) / (2 * h);
    const Vec2 zeta{m(0), m(1)};
    const Vec3 t = 0.02 * (body.frame.getOrientation() * vec3(-std::sin(phi), std::cos(phi), 0));
    const Vec3 D = t - drho * surface->evalWu(zeta) - dtheta * surface->evalWv(zeta);
    EXPECT_NEAR(f(phi), ez(0) * D(0) + ez(1) * D(1) + ez(2) * D(2), 1e-8) << phi;
  }
  const talvix::Mat &polar = disk->getNodePolarCoordinates();
  // Nodes of the middle ring (the outer rings' radii are the ends of the knot range).
  for (int k : {9, 12, 15}) {
    // The circle point at phi = 0 lies 2 cm above node k's radius and angle.
    place(material(polar(k, 0), polar(k, 1), 0.02) - vec3(0.02, 0, 0));
    expectNear(f.evalWrD(0), material(polar(k, 0), polar(k, 1), 0.02) - disk->evalNodalPosition(k), 1e-12,
               "node " + std::to_string(k));
  }
}

// A point over the ring: gap along the surface normal, positive above the upper face; the
// disk's frame on the surface below the point (normal, radial, angular), the point's frame
// (−normal, −radial, angular); off the ring the gap is open. Both orders of the contours.
TEST_F(DiskContact, PointGapsFramesAndRoles) {
  Jorvak::Point point("p", &body.frame);
  const struct {
    double rho, theta, z;  // where the point is: radius, material angle, height
    double gap;
  } cases[] = {
      {0.15, 0.3, face + 0.02, 0.02},
      {0.12, 4.0, face - 0.001, -0.001},
      {0.2 - 1e-9, 1.0, face, 0},
      {0.2 + 1e-6, 1.0, face, 1},
      {0.09, 1.0, face, 1},
  };
  for (bool pointFirst : {true, false}) {
    ContactKinematicsPointNurbsDisk2s k;
    std::vector<Jorvak::Contour *> contours{&point, surface};
    if (!pointFirst) std::swap(contours[0], contours[1]);
    k.assignContours(contours);
    EXPECT_EQ(k.getPointIndex(), pointFirst ? 0 : 1);
    EXPECT_EQ(k.getDiskIndex(), pointFirst ? 1 : 0);
    EXPECT_EQ(k.getContours(), contours);
    const int ip = k.getPointIndex(), id = k.getDiskIndex();
    for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << "point first " << pointFirst << ", radius " << c.rho);
      disk->getq() = Vec(disk->getqSize());
      disk->getq()(1) = 2.1;
      disk->resetUpToDate();
      place(material(c.rho, c.theta, c.z));
      PairPoint p(contours[0], contours[1]);
      k.updateg(p, 0);
      EXPECT_NEAR(p.g, c.gap, 1e-12);
      const Jorvak::ContourFrame &Fd = p.contourFrame(id), &Fp = p.contourFrame(ip);
      EXPECT_NEAR(Fd.getZeta()(0), c.rho, 1e-12);
      EXPECT_NEAR(Fd.getZeta()(1), c.theta, 1e-12);
      expectNear(Fp.getPosition(), material(c.rho, c.theta, c.z), 1e-15, "point");
      if (c.gap == 1) continue;
      // The surface interpolates the nodes: between them it leaves their circles, but a
      // flat disk keeps it in the plane of its upper face.
      const Vec2 zeta = Fd.getZeta();
      expectNear(Fd.getPosition(), surface->evalPosition(zeta), 0, "surface point");
      EXPECT_NEAR(Fd.getPosition()(2), face, 1e-15);
      const SqrMat3 &A = Fd.getOrientation(), &B = Fp.getOrientation();
      expectNear(column(A, 0), vec3(0, 0, 1), 1e-12, "normal");
      expectNear(column(A, 1), surface->evalWu(zeta), 0, "radial");
      expectNear(column(A, 2), surface->evalWv(zeta), 0, "angular");
      expectNear(column(B, 0), -1.0 * column(A, 0), 0, "point normal");
      expectNear(column(B, 1), -1.0 * column(A, 1), 0, "point radial");
      expectNear(column(B, 2), column(A, 2), 0, "point angular");
    }
  }
  ContactKinematicsPointNurbsDisk2s k;
  Jorvak::Circle circle("c", 1, true, &body.frame);
  EXPECT_EQ(errorOf([&] { k.assignContours(std::vector<Jorvak::Contour *>{&point, &circle}); }),
            "(ContactKinematicsPointNurbsDisk2s::assignContours): the contours must be a Point and a NurbsDisk2s");
}

// On a deformed, spinning disk with a fixed point on the surface: the disk frame's velocity
// is J·u and the time difference of the surface point at its contour parameters; with it and
// the frame's normal the gap's rate is the time difference of the gap.
TEST_F(DiskContact, ContactFrameRatesAreTimeDifferences) {
  deform();
  Jorvak::Point point("p", &body.frame);
  ContactKinematicsPointNurbsDisk2s k;
  k.assignContours(&point, surface);
  const Vec2 zeta0{0.137, 2.2};
  place(surface->evalPosition(zeta0));
  PairPoint p(&point, surface);
  k.updateg(p, 0);
  // The surface point at the point's radius and angle is near the one it was put on: between
  // the nodes the surface leaves their circles.
  ASSERT_NEAR(p.g, 0, 1e-8);
  Jorvak::ContourFrame &Fd = p.contourFrame(1);
  const Vec2 zeta = Fd.getZeta();
  EXPECT_NEAR(zeta(0), zeta0(0), 1e-3);
  EXPECT_NEAR(zeta(1), zeta0(1), 1e-3);
  const Vec3 PS = Fd.getPosition() - p.contourFrame(0).getPosition();
  surface->updateVelocities(&Fd);
  surface->updateJacobians(&Fd, 0);
  const Vec3 v = Fd.getVelocity(), n = column(Fd.getOrientation(), 0);
  const talvix::Mat3xV &J = Fd.getJacobianOfTranslation();
  const Vec q(disk->getq()), u(disk->getu());
  Vec3 Ju;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < J.cols(); ++c) Ju(r) += J(r, c) * u(c);
  expectNear(Ju, v, 1e-12, "J·u");
  const double dt = 1e-6;
  // At each time the gap and the normal where the kinematics puts them.
  auto at = [&](double t, double &g, Vec3 &normal) {
    for (int i = 0; i < q.size(); ++i) disk->getq()(i) = q(i) + t * u(i);
    disk->resetUpToDate();
    PairPoint moved(&point, surface);
    k.updateg(moved, 0);
    g = moved.g;
    normal = column(moved.contourFrame(1).getOrientation(), 0);
    return surface->evalPosition(zeta);
  };
  double gp, gm;
  Vec3 np, nm;
  const Vec3 xp = at(dt, gp, np), xm = at(-dt, gm, nm);
  expectNear(v, (1 / (2 * dt)) * (xp - xm), 1e-7, "velocity");
  // The point stands still, and n is normal to the surface's tangents: the rate of
  // g = n·(P − S) is −n·v_S + ṅ·(P − S), the last term from the offset of S from the foot of
  // the normal.
  const Vec3 ndot = (1 / (2 * dt)) * (np - nm);
  EXPECT_NEAR(-(n(0) * v(0) + n(1) * v(1) + n(2) * v(2)) - (ndot(0) * PS(0) + ndot(1) * PS(1) + ndot(2) * PS(2)),
              (gp - gm) / (2 * dt), 1e-7);
  // The frame's Jacobians are evaluated per contact and step: once warm, without allocating.
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  EXPECT_EQ(jorvak_test::allocationsOf([&] {
              for (int k = 0; k < 5; ++k) surface->updateJacobians(&Fd, 0);
            }),
            0);
}

// A circle tilted by 0.5 about x, centred above the upper face: the search finds the lowest
// circle point (angle 3π/2) from a start near it; the circle's frame takes the disk's columns
// as the point's does; the gap is the height of that point above the face. Both orders.
TEST_F(DiskContact, CircleSearchFindsTheLowestPoint) {
  disk->getq()(1) = -0.4;
  disk->getq()(0) = 1e-3;
  disk->resetUpToDate();
  const double R = 0.04, beta = 0.5;
  Jorvak::Circle circle("c", R, true, &body.frame);
  for (bool circleFirst : {true, false}) {
    SCOPED_TRACE(circleFirst);
    ContactKinematicsCircleNurbsDisk2s k;
    std::vector<Jorvak::Contour *> contours{&circle, surface};
    if (!circleFirst) std::swap(contours[0], contours[1]);
    k.assignContours(contours);
    EXPECT_EQ(k.getCircleIndex(), circleFirst ? 0 : 1);
    EXPECT_EQ(k.getDiskIndex(), circleFirst ? 1 : 0);
    EXPECT_EQ(k.getContours(), contours);
    k.calcisSize();
    ASSERT_EQ(k.getisSize(), 1);
    Vec cur(1), next(1);
    k.updateInternalStateRef(cur, next);
    cur(0) = 4.0;
    for (double height : {0.03, 0.015}) {
      place(vec3(0.12, 0.08, 1e-3 + face + height), aboutX(beta));
      PairPoint p(contours[0], contours[1]);
      std::vector<PairPoint *> points{&p};
      k.updateg(points);
      EXPECT_NEAR(next(0), 1.5 * M_PI, 1e-9);
      const Vec3 lowest = vec3(0.12, 0.08 - R * std::cos(beta), 1e-3 + face + height - R * std::sin(beta));
      const Jorvak::ContourFrame &Fc = p.contourFrame(k.getCircleIndex()), &Fd = p.contourFrame(k.getDiskIndex());
      EXPECT_EQ(Fc.getZeta()(0), next(0));
      expectNear(Fc.getPosition(), lowest, 1e-10, "circle point");
      expectNear(Fd.getPosition(), surface->evalPosition(Fd.getZeta()), 0, "surface point");
      EXPECT_NEAR(Fd.getPosition()(2), 1e-3 + face, 1e-15);
      EXPECT_NEAR(p.g, height - R * std::sin(beta), 1e-10);
      expectNear(column(Fd.getOrientation(), 0), vec3(0, 0, 1), 1e-12, "disk normal");
      for (int j = 0; j < 2; ++j)
        expectNear(column(Fc.getOrientation(), j), -1.0 * column(Fd.getOrientation(), j), 0, "circle column");
      expectNear(column(Fc.getOrientation(), 2), column(Fd.getOrientation(), 2), 0, "angular");
      cur(0) = next(0);
    }
  }
}

// A search that cannot start, from a circle point on the plate's axis or beyond the outer
// radius; a contact point off the ring (open). Off the ring the function gives no number.
TEST_F(DiskContact, CircleSearchFailureAndOpenGap) {
  Jorvak::Circle circle("c", 0.05, true, &body.frame);
  ContactKinematicsCircleNurbsDisk2s k;
  k.assignContours(&circle, surface);
  k.calcisSize();
  Vec cur(1), next(1);
  k.updateInternalStateRef(cur, next);
  for (const Vec3 &centre : {vec3(-0.05, 0, 0.02), vec3(0.2, 0, 0.02)}) {
    place(centre, aboutX(0.3));
    EXPECT_EQ(errorOf([&] { k.search(); }), "(ContactKinematicsCircleNurbsDisk2s:updateg): contact search failed!");
    EXPECT_TRUE(std::isnan((*k.getFunction())(0)));
    EXPECT_TRUE(std::isnan(k.getFunction()->evalWrD(0)(2)));
  }
  // The circle overhangs the rim: its lowest point (at 3π/2) is on the ring, the point at 0 is not.
  place(vec3(0.17, 0, 0.02), aboutX(0.3));
  cur(0) = 4.5;
  k.search();
  EXPECT_NEAR(next(0), 1.5 * M_PI, 1e-9);
  PairPoint p(&circle, surface);
  k.updateg(p, 0);
  EXPECT_LT(p.g, 0.02);
  next(0) = 0;
  k.updateg(p, 0);
  EXPECT_EQ(p.g, 1);
  EXPECT_NEAR(p.contourFrame(1).getZeta()(0), 0.22, 1e-12);
  Jorvak::Point point("p", &body.frame);
  EXPECT_EQ(errorOf([&] { k.assignContours(std::vector<Jorvak::Contour *>{surface, &point}); }),
            "(ContactKinematicsCircleNurbsDisk2s::assignContours): the contours must be a Circle and a NurbsDisk2s");
}

// A pad fixed at radius r_c presses on the upper face of a disk spinning at 10 rad/s, which
// an axial force F holds against it (penalty normal law, regularized Coulomb friction μ):
// the angular velocity falls at μ·F·r_c/M(1,1). One ring of 16 sectors: the friction acts at
// the surface point, whose radius leaves r_c between the nodes by the interpolation's deviation
// from the circle (about 2e-3 with 8 sectors); a modulus of 2e9 keeps the elastic modes slow
// enough for a short explicit run.
TEST_F(DiskContact, BrakeDeceleratesTheDisk) {
  const double F = 100, mu = 0.3, rc = 0.15, c = 1e6, d = 2e3;
  Jorvak::Contact *contact = nullptr;
  build([&] {
    auto *centre = new Frame2s("C");
    disk->addFrame(centre);
    auto *pad = new Jorvak::FixedRelativeFrame("pad", vec3(rc, 0, face), SqrMat3(talvix::EYE));
    sys->addFrame(pad);
    auto *padPoint = new Jorvak::Point("padPoint", pad);
    sys->addContour(padPoint);
    auto *push = new Jorvak::KineticExcitation("push");
    push->connect(centre);
    talvix::Mat3xV axis(1);
    axis(2, 0) = 1;
    push->setForceDirection(axis);
    push->setForceFunction(new Jorvak::ConstantFunction<talvix::VecV(double)>(F));
    sys->addLink(push);
    contact = new Jorvak::Contact("brake");
    contact->connect(surface, padPoint);
    contact->setNormalForceLaw(
        new Jorvak::RegularizedUnilateralConstraint(new Jorvak::LinearRegularizedUnilateralConstraint(c, d)));
    contact->setTangentialForceLaw(
        new Jorvak::RegularizedSpatialFriction(new Jorvak::LinearRegularizedCoulombFriction(mu)));
    sys->addLink(contact);
  }, 1, 16, 2e9);
  ASSERT_EQ(typeid(*contact->getContactKinematics()), typeid(ContactKinematicsPointNurbsDisk2s));
  // Start pressed in by F/c, spinning.
  Vec q0(disk->getqSize()), u0(disk->getqSize());
  q0(0) = F / c;
  u0(1) = 10;
  disk->setq0(q0);
  disk->setu0(u0);
  const double M11 = disk->getM()(1, 1);
  const double t1 = 0.05;
  jorvak_test::runDOPRI5(*sys, t1, 5e-4, 1e-6);
  // Least-squares slope of the angular velocity after the first 20 ms (the axial motion on the
  // penalty spring has settled by then).
  const int uAt = disk->getqSize() + 1;
  double n = 0, st = 0, sw = 0, stt = 0, stw = 0;
  for (const auto &row : sys->rows) {
    if (row.t < 0.02) continue;
    const double w = row.z[uAt];
    n += 1, st += row.t, sw += w, stt += row.t * row.t, stw += row.t * w;
  }
  ASSERT_GT(n, 40);
  const double slope = (n * stw - st * sw) / (n * stt - st * st);
  EXPECT_NEAR(sys->rows.front().z[uAt], 10, 1e-12);
  EXPECT_NEAR(slope, -mu * F * rc / M11, 1e-3 * mu * F * rc / M11);
}

} // namespace
