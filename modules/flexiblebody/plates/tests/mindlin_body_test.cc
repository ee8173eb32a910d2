// The Mindlin plate in a moving frame: its mass matrix at rest, its bending modes, the
// kinematics of nodes and centre frames, and a free spinning plate that keeps its energy and
// angular momentum (which needs the inertia forces of the moving frame in h).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <vector>
#include <string>

#include "kernel/integrators/dense_output_integrators.h"
#include "matrix/linear_algebra.h"
#include "modules/flexiblebody/contour_parameter_frames.h"
#include "modules/flexiblebody/plates/mindlin_body.h"
#include "modules/flexiblebody/plates/tests/plate_checks.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/python_reference.h"
#include "testsupport/test_seed.h"

using namespace talvix;
using JorvakFlexibleBody::FlexibleBody2s13MFRMindlin;
using JorvakFlexibleBody::Frame2s;
using jorvak_test::errorOf;

namespace {

// By default 3 rings of 8 nodes: 6 reference coordinates and 72 nodal ones make 78, of which the
// clamped ring removes 24, leaving 54 in q. Tests that index into q or the full coordinates rely
// on the six reference coordinates coming first.
struct PlateSetUp {
  int nr = 2, nj = 8, clampedRing = 0;
  double Ri = 0.1, Ra = 0.2, h = 0.02, E = 2e11, nu = 0.3, rho = 7800;
  double m0 = 0;
  SymMat3 J0;
};

// The ring with a rigid part of mass 1.5 and inertia diag(0.01, 0.02, 0.03) moving with it.
PlateSetUp withRigidPart() {
  PlateSetUp s;
  s.m0 = 1.5;
  s.J0(0, 0) = 0.01, s.J0(1, 1) = 0.02, s.J0(2, 2) = 0.03;
  return s;
}

class MindlinBody : public jorvak_test::KernelTempDirTest {
 protected:
  std::unique_ptr<jorvak_test::EventSystem> sys;
  FlexibleBody2s13MFRMindlin *plate{nullptr};
  void build(const PlateSetUp &s) {
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    plate = new FlexibleBody2s13MFRMindlin("Plate");
    plate->setYoungsModulus(s.E);
    plate->setPoissonRatio(s.nu);
    plate->setDensity(s.rho);
    Vec3 d;
    d(0) = s.h;
    plate->setThicknessCoefficients(d);
    plate->setInnerRadius(s.Ri);
    plate->setOuterRadius(s.Ra);
    plate->setClampedRing(s.clampedRing);
    plate->setRigidMass(s.m0);
    plate->setRigidInertia(s.J0);
    plate->setNumberElements(s.nr, s.nj);
    sys->addObject(plate);
  }
  // Elastic coordinates and frame translations get the given small scale, so the plate stays near
  // its flat shape, while the three rotations at 3 to 5 take values up to 1 and the velocities are
  // of order 1. The closing reset is needed because q and u are written directly, past the cached
  // results.
  void randomState(double scale) {
    std::mt19937 &gen = jorvak_test::randomEngine();
    std::uniform_real_distribution<double> U(-1, 1);
    for (int i = 0; i < plate->getqSize(); ++i) plate->getq()(i) = scale * U(gen), plate->getu()(i) = U(gen);
    for (int i = 3; i < 6; ++i) plate->getq()(i) = U(gen);
    plate->resetUpToDate();
  }
};

TEST_F(MindlinBody, MassMatrixOfARingAtRest) {
  const PlateSetUp s = withRigidPart();
  build(s);
  sys->initialize();
  plate->resetUpToDate();
  const SymMat &M = plate->evalM();
  // Ring mass 7800·0.02·π·(0.2² − 0.1²) = 14.70265 plus the rigid 1.5.
  EXPECT_NEAR(M(0, 0), 16.202653618800, 1e-11);
  // About the plate's axis: 7800·0.02·π·(0.2⁴ − 0.1⁴)/2 = 0.367566 plus the rigid 0.03.
  EXPECT_NEAR(M(5, 5), 0.397566340470, 1e-12);
  EXPECT_NEAR(M(3, 3), 0.01 + M_PI * 7800 * 0.02 * (std::pow(0.2, 4) - std::pow(0.1, 4)) / 4, 1e-12);
  // At rest the centre of mass lies on the origin of the frame, so translation and rotation are
  // uncoupled.
  for (int r = 0; r < 3; ++r)
    for (int c = 3; c < 6; ++c) EXPECT_NEAR(M(r, c), 0, 1e-14) << r << ' ' << c;
  EXPECT_TRUE(plate->hasNonCostantMassMatrix());
  // The stiffness does not reach the reference coordinates.
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < plate->getqSize(); ++c) EXPECT_EQ(plate->getCondensedStiffness()(r, c), 0.0);
}

TEST_F(MindlinBody, BendingModesOfAnInnerClampedRing) {
  PlateSetUp s;
  s.nr = 8;
  s.nj = 32;
  build(s);
  sys->initialize();
  plate->resetUpToDate();
  // This plate's mass matrix depends on the state, so the modes are taken from evalM() at q = 0,
  // whereas the disk test can use the constant condensed mass.
  plates_test::expectBendingModes(plate->evalM(), plate->getCondensedStiffness(), 6, s.E, s.nu, s.rho, s.h, s.Ra,
                                  {14.555, 14.576, 14.576, 15.933, 15.933, 21.351});
}

TEST_F(MindlinBody, JacobiansGiveTheVelocitiesOfNodesAndCentre) {
  // Clamping the inner or the outer ring moves the gap between q and the full coordinates, so both
  // index mappings are exercised: locked 6 to 29 or 54 to 77.
  for (int ring : {0, 1}) {
    PlateSetUp s;
    s.clampedRing = ring;
    build(s);
    auto *centre = new Frame2s("C");
    plate->addFrame(centre);
    sys->initialize();
    randomState(0.01);
    const Vec &u = plate->getu();
    auto check = [&](const Vec3 &v, const Vec3 &om, const Mat3xV &JT, const Mat3xV &JR, const std::string &what) {
      plates_test::expectJacobiansGiveVelocities(u, v, om, JT, JR, what);
    };
    for (int k = 0; k < plate->getNodeCount(); ++k)
      check(plate->evalNodalVelocity(k), plate->evalNodalAngularVelocity(k), plate->evalNodalJacobianOfTranslation(k),
            plate->evalNodalJacobianOfRotation(k), "ring " + std::to_string(ring) + " node " + std::to_string(k));
    check(centre->evalVelocity(), centre->evalAngularVelocity(), centre->evalJacobianOfTranslation(),
          centre->evalJacobianOfRotation(), "centre");
  }
}

TEST_F(MindlinBody, RefusalsAndCylindricalCoordinates) {
  build(PlateSetUp{});
  auto *nearly = new Frame2s("N", Vec2{1e-9, 0});
  auto *off = new Frame2s("O", Vec2{1e-7, 0});
  plate->addFrame(nearly);
  plate->addFrame(off);
  sys->initialize();
  plate->resetUpToDate();
  EXPECT_EQ(errorOf([&] { nearly->evalPosition(); }), "");
  // Unlike the disk, this plate refuses a frame off the centre in its Jacobians with the same
  // message as in positions and velocities.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { off->evalPosition(); }, "(FlexibleBody2s13MFRMindlin::updatePositions): Parameters must be zero!"},
      {[&] { off->evalVelocity(); }, "(FlexibleBody2s13MFRMindlin::updateVelocities): Parameters must be zero!"},
      {[&] { off->evalJacobianOfTranslation(); }, "(FlexibleBody2s13MFRMindlin::updateJacobians): Parameters must be zero!"},
      {[&] { plate->evalNodalAcceleration(0); }, "(FlexibleBody2s13MFRMindlin::updateAccelerations): Not implemented."},
      {[&] {
         Vec v(3), g(3);
         plate->GlobalVectorContribution(0, v, g);
       },
       "(FlexibleBody2s13MFRMindlin::GlobalVectorContribution): Not implemented!"},
  };
  for (const auto &c : cases) EXPECT_EQ(errorOf(c.first), c.second);
  Vec x(3);
  x(0) = -0.15;
  EXPECT_NEAR(plate->transformCW(x)(1), M_PI, 1e-15);
  // Just below the positive x axis the angle must come out near 2π, not as −1e-10, since the range
  // is [0, 2π). The radius 1 lies outside the plate: the conversion makes no range check.
  x(0) = 1, x(1) = -1e-10;
  EXPECT_NEAR(plate->transformCW(x)(1), 2 * M_PI - 1e-10, 1e-15);
}

// The mass matrix of random states against the u-Hessian of the kinetic energy integrated by
// quadrature over the plate's volume (numpy, plate_reference.py).
TEST_F(MindlinBody, MassMatrixIsTheHessianOfTheKineticEnergy) {
  const PlateSetUp s = withRigidPart();
  build(s);
  sys->initialize();
  randomState(0.005);
  // The matrix over all coordinates, the clamped ring included, to match the reference, which
  // receives the full qExt rather than q.
  const SymMat Mf = plate->fullMassMatrix();
  const Vec &q = plate->evalqExt();
  std::ostringstream a;
  // 17 significant digits bring a double through text unchanged; the stream's default of 6 would
  // spoil a comparison at 1e-10.
  a.precision(17);
  a << "Mmindlin " << s.Ri << ' ' << s.Ra << ' ' << s.nr << ' ' << s.nj << ' ' << s.rho << ' ' << s.h << " 0 0 " << s.m0
    << ' ' << s.J0(0, 0) << ' ' << s.J0(1, 1) << ' ' << s.J0(2, 2);
  for (int i = 0; i < q.size(); ++i) a << ' ' << q(i);
  const auto lines = jorvak_test::pythonLines(PLATE_REFERENCE_SCRIPT, {a.str()});
  const int n = Mf.size();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(static_cast<int>(lines[0].size()), n * n);
  // Entries mix masses, moments and inertias and some are zero, so the error is measured against
  // the largest diagonal entry instead of the entry itself.
  double top = 0;
  for (int i = 0; i < n; ++i) top = std::max(top, std::fabs(Mf(i, i)));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) EXPECT_NEAR(Mf(i, j), std::stod(lines[0][n * i + j]), 1e-10 * top) << i << ' ' << j;
}

// The inertia forces against central differences of the mass matrix along the state:
// Ṁ·u = d(M(q + εu)·u)/dε and ∂T/∂q_k = ∂(½·uᵀ·M·u)/∂q_k.
TEST_F(MindlinBody, InertiaForcesAreTheDerivativesOfTheMassMatrix) {
  build(PlateSetUp{});
  sys->initialize();
  randomState(0.01);
  const int n = plate->getFullDofs();
  Vec Mdu(n), dT(n);
  // Must run before the differences, because the lambda below overwrites the plate's q; q0 and u
  // keep the starting state.
  plate->inertiaTerms(Mdu, dT);
  const Vec q0(plate->getq()), u(plate->getu());
  auto momentumAndEnergy = [&](const Vec &q, double &T) {
    for (int i = 0; i < q.size(); ++i) plate->getq()(i) = q(i);
    // Without the reset, results cached for the previous q could be reused and the differences
    // would vanish.
    plate->resetUpToDate();
    const SymMat Mf = plate->fullMassMatrix();
    const Vec &ue = plate->evaluExt();
    Vec p(n);
    T = 0;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) p(i) += Mf(i, j) * ue(j);
      T += 0.5 * p(i) * ue(i);
    }
    return p;
  };
  const double eps = 1e-6;
  Vec qp(q0), qm(q0);
  // Both states are displaced along u, the direction in which q moves, so the quotient is the rate
  // of the momentum from the change of M alone; u itself stays fixed.
  for (int i = 0; i < q0.size(); ++i) qp(i) += eps * u(i), qm(i) -= eps * u(i);
  double T;
  const Vec pp = momentumAndEnergy(qp, T), pm = momentumAndEnergy(qm, T);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(Mdu(i), (pp(i) - pm(i)) / (2 * eps), 1e-7 * (1 + std::fabs(Mdu(i)))) << i;
  const int locked = plate->getLockedRange().end() - plate->getLockedRange().start() + 1;
  for (int k = 0; k < q0.size(); ++k) {
    Vec a(q0), b(q0);
    a(k) += eps, b(k) -= eps;
    double Ta, Tb;
    momentumAndEnergy(a, Ta);
    momentumAndEnergy(b, Tb);
    // Index k of q in the full coordinates, the inverse of condensedIndex. With the inner ring
    // locked at 6 to 29, k = 5 stays 5 and k = 6 becomes 30.
    const int full = k < plate->getLockedRange().start() ? k : k + locked;
    EXPECT_NEAR(dT(full), (Ta - Tb) / (2 * eps), 1e-7 * (1 + std::fabs(dT(full)))) << k;
  }
}

// The accelerations by the Schur complement of the elastic block equal a solve with the
// factor of the whole mass matrix.
TEST_F(MindlinBody, AccelerationsBySchurComplementEqualTheFullSolve) {
  for (int ring : {0, 1}) {
    PlateSetUp s;
    s.clampedRing = ring;
    s.m0 = 0.5;
    build(s);
    sys->initialize();
    randomState(0.01);
    const Vec ud = plate->evalud();
    const Vec full = slvLL(plate->evalM(), plate->evalh());
    double top = 0;
    for (int i = 0; i < full.size(); ++i) top = std::max(top, std::fabs(full(i)));
    for (int i = 0; i < full.size(); ++i) EXPECT_NEAR(ud(i), full(i), 1e-12 * top) << "ring " << ring << ' ' << i;
  }
}

// Debug stream off: no file. On: the mass matrix of the time, the last time, the Maple file
// and the natural frequencies √λ/2π of K·x = λ·M·x, ascending.
TEST_F(MindlinBody, DebugFilesOnlyWithTheDebugStream) {
  build(PlateSetUp{});
  sys->initialize();
  plate->resetUpToDate();
  plate->evalM();
  EXPECT_FALSE(std::ifstream("LastTimeStep.txt").good());
  plate->setMessageStreamActive(talvix::Atom::Debug, true);
  ASSERT_TRUE(plate->msgAct(talvix::Atom::Debug));
  // evalM() above has already brought the matrix up to date, so updateM() is called directly to
  // run the computation again with the stream on.
  plate->updateM();
  plate->setMessageStreamActive(talvix::Atom::Debug, false);
  EXPECT_TRUE(std::ifstream("M2x8t0.txt").good());
  EXPECT_TRUE(std::ifstream("Mpart2x8.txt").good());
  std::ifstream last("LastTimeStep.txt");
  double t = -1;
  last >> t;
  EXPECT_EQ(t, 0.0);
  std::ifstream maple("Invertation2x8");
  std::string line;
  int lines = 0;
  while (std::getline(maple, line)) ++lines;
  // MapleOutput appends one line for a matrix, so two lines mean two matrices, written in a single
  // pass.
  EXPECT_EQ(lines, 2);
  // The frequencies: as many as coordinates, ascending, the six rigid modes of the free
  // reference motion near zero.
  std::ifstream eig("EigVal2x8.txt");
  ASSERT_TRUE(eig.good());
  std::string text((std::istreambuf_iterator<char>(eig)), std::istreambuf_iterator<char>());
  std::vector<double> f;
  std::istringstream in(text.substr(text.find('[') + 1, text.find(']') - text.find('[') - 1));
  for (std::string v; std::getline(in, v, ';');) f.push_back(std::stod(v));
  ASSERT_EQ(static_cast<int>(f.size()), plate->getqSize());
  for (size_t i = 1; i < f.size(); ++i) EXPECT_LE(f[i - 1], f[i]);
  // Entries 0 to 5 are the rigid modes, so f[6] is the lowest elastic frequency and must stand
  // clear of zero.
  EXPECT_GT(f[6], 1.0);
}

// A free plate spun about a tilted axis: no force does work and no moment acts.
TEST_F(MindlinBody, FreeSpinningPlateKeepsEnergyAndAngularMomentum) {
  PlateSetUp s;
  s.nj = 8;
  s.nr = 2;
  s.E = 2e5;  // soft, so that the plate deforms visibly in 0.1 s (and the steps stay long)
  build(s);
  Vec u0(plate->getqSize());
  // Angular velocity of the frame: 40 about the plate's axis, 5 and 3 across it, so the spin is
  // not about a principal axis and the gyroscopic terms matter.
  u0(3) = 5, u0(4) = 3, u0(5) = 40;
  for (int i = 6; i < u0.size(); ++i) u0(i) = 0.01 * std::sin(0.7 * i);
  plate->setu0(u0);
  sys->initialize();
  auto energyAndMomentum = [&](double &E, Vec3 &L) {
    plate->resetUpToDate();
    E = plate->computeKineticEnergy() + plate->computePotentialEnergy();
    L = plate->computeAngularMomentum();
  };
  double E0;
  Vec3 L0;
  // Writes the start velocities into the state itself, so that E0 and L0 belong to the state the
  // integration starts from.
  for (int i = 0; i < plate->getqSize(); ++i) plate->getu()(i) = u0(i);
  energyAndMomentum(E0, L0);
  Jorvak::DOPRI5Integrator integrator;
  integrator.setSystem(sys.get());
  integrator.setEndTime(0.1);
  integrator.setPlotStepSize(0.1);
  integrator.setAbsoluteTolerance(1e-10);
  // The tolerances are a hundred times tighter than the 1e-8 allowed below, so that a drift points
  // to the forces rather than to the integrator.
  integrator.setRelativeTolerance(1e-10);
  integrator.integrate();
  const auto &z = sys->rows.back().z;
  // A row holds q first and then u, hence the offset getqSize().
  for (int i = 0; i < plate->getqSize(); ++i) plate->getq()(i) = z[i], plate->getu()(i) = z[plate->getqSize() + i];
  double E1;
  Vec3 L1;
  energyAndMomentum(E1, L1);
  EXPECT_NEAR(E1, E0, 1e-8 * std::fabs(E0));
  const double Ln = std::sqrt(L0(0) * L0(0) + L0(1) * L0(1) + L0(2) * L0(2));
  // Relative to the length of L: the components across the axis are small and would make a bound
  // of their own too strict.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(L1(i), L0(i), 1e-8 * Ln) << i;
}

} // namespace
