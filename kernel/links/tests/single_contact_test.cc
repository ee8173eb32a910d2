// The single contact's share of the constraint and impact problems, on a small Delassus
// system set directly (one contact: normal row 0, planar friction row 1): relaxation
// factors, one fixed-point and one Gauss–Seidel step, residuals and Jacobian rows,
// termination tests, and the conditions under which a contact stays out of the problem;
// the sizes by activity level and the errors of unknown levels.
#include <gtest/gtest.h>

#include "kernel/laws/planar_friction.h"
#include "kernel/laws/regularized_laws.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/single_contact.h"
#include "link_test_util.h"

using namespace Jorvak;
using links_test::errorOf;
using talvix::SparseMat;
using talvix::SqrMat;
using talvix::Vec;

namespace {

// A system solver whose Delassus system is given (G, bc, bi, la, La).
class SolverStub : public DynamicSystemSolver {
 public:
  SolverStub() : DynamicSystemSolver("S") {}
  void setProblem(const SqrMat &G_, const Vec &bc_, const Vec &bi_) {
    const int n = G_.size();
    G <<= G_;
    int k = 0;
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        if (r == c || G_(r, c) != 0) ++k;
    Gs.resize(n, n, k);
    k = 0;
    for (int r = 0; r < n; ++r) {
      Gs.Ip()[r] = k;
      Gs()[k] = G_(r, r);
      Gs.Jp()[k++] = r;
      for (int c = 0; c < n; ++c)
        if (c != r && G_(r, c) != 0) {
          Gs()[k] = G_(r, c);
          Gs.Jp()[k++] = c;
        }
    }
    Gs.Ip()[n] = k;
    bc <<= bc_;
    bi <<= bi_;
    la <<= Vec(n);
    La <<= Vec(n);
    Jprox <<= SqrMat(n);
    updG = updbc = updbi = updla = updLa = false;
    dt = 1e-3;
  }
  bool termination() const { return term; }
};

class TestContact : public SingleContact {
 public:
  using SingleContact::SingleContact;
  // Binds every view to the stub's vectors at the sizes of level j.
  void bind(SolverStub &s, Vec &gdv, Vec &rf, Vec &resv, int j = 0) {
    setDynamicSystemSolver(&s);
    calclaSize(j);
    calcgdSize(j);
    calcrFactorSize(j);
    setlaInd(0);
    setgdInd(0);
    setrFactorInd(0);
    updatelaRef(s.getla());
    updateLaRef(s.getLa());
    updategdRef(gdv);
    updaterFactorRef(rf);
    updateresRef(resv);
    rFactorUnsure <<= talvix::VecInt(rFactorSize);
  }
  void setActivity(unsigned g, unsigned dN, unsigned dT) {
    state.setClosedOnPosition(g, false);
    state.setClosedOnVelocity(dN);
    state.setSticking(dT);
  }
  const Vec &getres() const { return res; }
};

class SingleContactSolutionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SqrMat G(2);
    G(0, 0) = 2;
    G(0, 1) = G(1, 0) = 0.5;
    G(1, 1) = 1;
    stub.setProblem(G, Vec({-3, 1}), Vec({-2, 0.4}));
    c.setNormalForceLaw(&normal);
    c.setTangentialForceLaw(&friction);
    c.setNormalImpactLaw(&impact);
    c.setTangentialImpactLaw(&frictionImpact);
    c.init(Element::preInit, InitConfigSet());
    gdv <<= Vec({-2, 0.4});
    c.bind(stub, gdv, rf, resv);
    rf <<= Vec({0.5, 1});
  }
  SolverStub stub;
  TestContact c{"C"};
  UnilateralConstraint normal;
  PlanarCoulombFriction friction{0.5};
  UnilateralNewtonImpact impact{0.5};
  PlanarCoulombImpact frictionImpact{0.5};
  Vec gdv = Vec(2), rf = Vec(2), resv = Vec(2);
};

TEST_F(SingleContactSolutionTest, RelaxationFactorsFromDiagonalDominance) {
  c.updaterFactors();
  EXPECT_DOUBLE_EQ(c.getrFactor()(0), 0.5);
  EXPECT_DOUBLE_EQ(c.getrFactor()(1), 1.0);
  EXPECT_EQ(c.getrFactorUnsure()(0), 0);
  // A row whose off-diagonal sum equals its diagonal is unsure and takes rMax.
  SqrMat G(2);
  G(0, 0) = 1;
  G(0, 1) = G(1, 0) = 1;
  G(1, 1) = 3;
  stub.setProblem(G, Vec({-3, 1}), Vec({-2, 0}));
  c.setrMax(0.8);
  c.updaterFactors();
  EXPECT_DOUBLE_EQ(c.getrFactor()(0), 0.8);
  EXPECT_EQ(c.getrFactorUnsure()(0), 1);
}

// From la = 0: the normal force max(0, −r·bc0) = 1.5 is used at once by the friction row,
// whose force −1.75 is cut back to μ·1.5 = 0.75 (fixed point and Gauss–Seidel agree here).
TEST_F(SingleContactSolutionTest, FixedPointAndGaussSeidelSteps) {
  for (bool gaussSeidel : {false, true}) {
    stub.getla().init(0);
    if (gaussSeidel)
      c.solveConstraintsGaussSeidel();
    else
      c.solveConstraintsFixpointSingle();
    EXPECT_DOUBLE_EQ(stub.getla()(0), 1.5) << gaussSeidel;
    EXPECT_DOUBLE_EQ(stub.getla()(1), -0.75) << gaussSeidel;
    EXPECT_DOUBLE_EQ(c.getgddT()(0), 1.75) << gaussSeidel;
  }
  // Impacts: the Newton law adds e·gda to the velocity after the impact: max(0, −r·(−2 − 1)).
  stub.getLa().init(0);
  c.solveImpactsFixpointSingle();
  EXPECT_DOUBLE_EQ(stub.getLa()(0), 1.5);
  EXPECT_DOUBLE_EQ(c.getgdnN()(0), -2);
}

TEST_F(SingleContactSolutionTest, ResidualJacobianAndTermination) {
  stub.getla()(0) = 1.5;
  stub.getla()(1) = -0.75;
  c.solveConstraintsRootFinding();
  // gddN = −3 + 2·1.5 + 0.5·(−0.75) = −0.375: res0 = 1.5 − (1.5 + 0.5·0.375)
  EXPECT_DOUBLE_EQ(c.getres()(0), -0.1875);
  EXPECT_DOUBLE_EQ(stub.getla()(0), 1.5);
  c.jacobianConstraints();
  const SqrMat &J = stub.getJprox();
  EXPECT_DOUBLE_EQ(J(0, 0), 0.5 * 2);
  EXPECT_DOUBLE_EQ(J(0, 1), 0.5 * 0.5);
  stub.setTermination(true);
  c.checkConstraintsForTermination();
  EXPECT_FALSE(stub.termination());
  // The solution of the 2×2 problem: sliding friction at the bound, gddN = 0.
  const double laN = 3.0 / (2 - 0.5 * 0.5);
  stub.getla()(0) = laN;
  stub.getla()(1) = -0.5 * laN;
  stub.setTermination(true);
  c.checkConstraintsForTermination();
  EXPECT_TRUE(stub.termination());
}

// The tests that write nothing judge the solver's forces and impulses as the termination tests
// do and leave the relative accelerations and velocities the last step left: a candidate they
// refuse moves nothing of the contact. The solution slides at the friction bound on both levels
// (impacts: gdnN = −2 + 1.75·laN = 1 = −e·gdN, the slip 0.4 on along the friction impulse).
TEST_F(SingleContactSolutionTest, LawsAreJudgedWithoutWritingWhatTheSolveLeft) {
  const double laN = 3.0 / (2 - 0.5 * 0.5);
  const struct {
    double normal, tangential;
    bool met;
  } candidates[] = {{1.5, -0.75, false}, {laN, -0.5 * laN, true}, {0, 0, false}};
  stub.getla()(0) = stub.getLa()(0) = 1.5;
  stub.getla()(1) = stub.getLa()(1) = -0.75;
  c.checkConstraintsForTermination();
  c.checkImpactsForTermination();
  const double gddN = c.getgddN()(0), gddT = c.getgddT()(0), gdnN = c.getgdnN()(0), gdnT = c.getgdnT()(0);
  for (const auto &k : candidates) {
    stub.getla()(0) = stub.getLa()(0) = k.normal;
    stub.getla()(1) = stub.getLa()(1) = k.tangential;
    EXPECT_EQ(c.meetsConstraintLaws(), k.met) << k.normal;
    EXPECT_EQ(c.meetsImpactLaws(), k.met) << k.normal;
    EXPECT_EQ(c.getgddN()(0), gddN) << k.normal;
    EXPECT_EQ(c.getgddT()(0), gddT) << k.normal;
    EXPECT_EQ(c.getgdnN()(0), gdnN) << k.normal;
    EXPECT_EQ(c.getgdnT()(0), gdnT) << k.normal;
  }
}

TEST_F(SingleContactSolutionTest, ContactsOutsideTheProblemAreLeftAlone) {
  // Open: no impact operation touches La, gdnN or res.
  c.setActivity(0, 0, 0);
  stub.getLa()(0) = 7;
  resv(0) = 9;
  c.solveImpactsFixpointSingle();
  c.solveImpactsGaussSeidel();
  c.solveImpactsRootFinding();
  EXPECT_EQ(stub.getLa()(0), 7);
  EXPECT_EQ(resv(0), 9);
  EXPECT_EQ(c.getgdnN()(0), 0);
  // Closed but separating on velocity level: no constraint operation touches la.
  c.setActivity(1, 0, 0);
  stub.getla()(0) = 5;
  c.solveConstraintsFixpointSingle();
  c.solveConstraintsGaussSeidel();
  c.solveConstraintsRootFinding();
  EXPECT_EQ(stub.getla()(0), 5);
  EXPECT_EQ(resv(0), 9);
  // Sliding: the friction row is not part of the constraint problem.
  c.setActivity(1, 1, 0);
  stub.getla()(1) = 4;
  c.solveConstraintsFixpointSingle();
  EXPECT_EQ(stub.getla()(1), 4);
}

TEST(SingleContactSizes, ByActivityLevel) {
  UnilateralConstraint normal;
  PlanarCoulombFriction friction(0.3);
  RegularizedUnilateralConstraint regularized;
  struct Case {
    GeneralizedForceLaw *n;
    FrictionForceLaw *f;
    int la0, la3sliding, sv;
    bool setValued, singleValued;
  } cases[] = {
      {&normal, &friction, 2, 1, 2, true, false},
      {&normal, nullptr, 1, 1, 1, true, false},
      {&regularized, &friction, 1, 0, 1, true, true},
      {&regularized, nullptr, 0, 0, 0, false, true},
  };
  for (const auto &k : cases) {
    TestContact c("C");
    c.setNormalForceLaw(k.n);
    c.setTangentialForceLaw(k.f);
    c.init(Element::preInit, InitConfigSet());
    // After preInit every contact is closed, and sticking when it has friction.
    EXPECT_TRUE(c.isActive());
    EXPECT_EQ(c.isSticking(), k.f != nullptr);
    EXPECT_EQ(c.getGeneralizedForceSize(), k.f ? 2 : 1);
    c.calclaSize(0);
    EXPECT_EQ(c.getlaSize(), k.la0);
    c.calcsvSize();
    EXPECT_EQ(c.getsvSize(), k.sv);
    EXPECT_EQ(c.isSetValued(), k.setValued);
    EXPECT_EQ(c.isSingleValued(), k.singleValued);
    c.setActivity(1, 1, 0);
    c.calclaSize(3);
    EXPECT_EQ(c.getlaSize(), k.la3sliding);
    c.setActivity(0, 0, 0);
    c.calclaSize(1);
    EXPECT_EQ(c.getlaSize(), 0);
    for (auto call : {+[](TestContact &t) { t.calcgSize(3); }, +[](TestContact &t) { t.calclaSize(6); },
                      +[](TestContact &t) { t.calccorrSize(0); }, +[](TestContact &t) { t.checkActive(9); },
                      +[](TestContact &t) { t.updatecorr(3); }})
      EXPECT_EQ(errorOf([&] { call(c); }), "Internal error");
    c.calcrFactorSize(7);
    EXPECT_EQ(c.getrFactorSize(), 0);
  }
}

TEST(SingleContactActivity, ImpactLevelsAndChanges) {
  UnilateralConstraint normal;
  TestContact c("C");
  c.setNormalForceLaw(&normal);
  c.init(Element::preInit, InitConfigSet());
  EXPECT_FALSE(c.gActiveChanged());
  c.setActivity(0, 0, 0);
  EXPECT_TRUE(c.gActiveChanged());
  EXPECT_FALSE(c.gActiveChanged());
  EXPECT_FALSE(c.detectImpact());
  c.setActivity(1, 1, 0);
  EXPECT_TRUE(c.detectImpact());
  // Without friction the tangential flags stay 0 through an impact event.
  c.checkActive(6);
  EXPECT_EQ(c.getgdActive(1), 0u);
}

} // namespace
