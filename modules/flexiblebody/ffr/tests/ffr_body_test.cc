// The FFR body built in code: its Mb and hb against sums over point masses whose
// integrals make the model data, the model data's checks at preInit, the constant mass
// matrix of a body that only deforms, the plotted nodes and the equivalent stress.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/core/environment.h"
#include "modules/flexiblebody/ffr/flexible_ffr_body.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/test_seed.h"

using JorvakFlexibleBody::FlexibleFfrBody;
using namespace talvix;

namespace {

// A body of point masses m_p at r_p (in K) displaced by Φ_p·q_E: the model data are the
// sums that stand for the integrals.
struct PointMasses {
  std::vector<double> m;
  std::vector<Vec3> r;
  std::vector<Mat3xV> Phi;
  int ne;

  void fill(FlexibleFfrBody &body) const {
    double M = 0;
    Vec3 d;
    SymMat3 P;
    Mat3xV C(ne);
    std::vector<Mat3xV> R(3, Mat3xV(ne));
    std::vector<std::vector<SqrMatV>> S(3, std::vector<SqrMatV>(3, SqrMatV(ne)));
    for (size_t p = 0; p < m.size(); ++p) {
      M += m[p];
      for (int a = 0; a < 3; ++a) {
        d(a) += m[p] * r[p](a);
        for (int b = 0; b <= a; ++b) P(a, b) += m[p] * r[p](a) * r[p](b);
        for (int i = 0; i < ne; ++i) {
          C(a, i) += m[p] * Phi[p](a, i);
          for (int k = 0; k < 3; ++k) R[a](k, i) += m[p] * r[p](a) * Phi[p](k, i);
        }
        for (int b = 0; b < 3; ++b)
          for (int i = 0; i < ne; ++i)
            for (int j = 0; j < ne; ++j) S[a][b](i, j) += m[p] * Phi[p](a, i) * Phi[p](b, j);
      }
    }
    body.setMass(M);
    body.setPositionIntegral(d);
    body.setPositionPositionIntegral(P);
    body.setShapeFunctionIntegral(C);
    body.setPositionShapeFunctionIntegralArray(R);
    body.setShapeFunctionShapeFunctionIntegralArray(S);
    body.setStiffnessMatrix(SymMatV(ne));
    body.setNodalRelativePositionArray(r);
    body.setNodalShapeMatrixOfTranslationArray(Phi);
  }
};

Vec3 cross(const Vec3 &a, const Vec3 &b) {
  Vec3 c;
  c(0) = a(1) * b(2) - a(2) * b(1);
  c(1) = a(2) * b(0) - a(0) * b(2);
  c(2) = a(0) * b(1) - a(1) * b(0);
  return c;
}

class FfrBodyTest : public jorvak_test::KernelTempDirTest {};

// The whole text of the error the system's initialisation raises, the element's path included.
std::string initializationError(Jorvak::DynamicSystemSolver &sys) {
  try {
    sys.initialize();
  } catch (const std::exception &e) {
    return e.what();
  }
  return "";
}

// Mb = Σ m Jᵀ·J and hb = Σ m Jᵀ·(g_K − ω×(ω×x) − 2ω×Φ·u_E), J = [E, −x̃, Φ], x = r + Φ·q_E,
// at a random state of a body translated along x, y, z and turned by Cardan angles whose
// velocities are the angular velocity ω in K.
TEST_F(FfrBodyTest, MassMatrixAndForcesAreThoseOfThePointMasses) {
  const int ne = 3, n = 9;
  std::uniform_real_distribution<double> value(-1, 1);
  auto &rng = jorvak_test::randomEngine();
  PointMasses body{{}, {}, {}, ne};
  for (int p = 0; p < n; ++p) {
    body.m.push_back(1 + value(rng) * 0.5);
    Vec3 r;
    Mat3xV Phi(ne);
    for (int a = 0; a < 3; ++a) {
      r(a) = value(rng);
      for (int i = 0; i < ne; ++i) Phi(a, i) = value(rng);
    }
    body.r.push_back(r);
    body.Phi.push_back(Phi);
  }
  auto *b = new FlexibleFfrBody("B");
  body.fill(*b);
  b->setStateDependentTranslation(new Jorvak::TranslationAlongAxesXYZ<VecV>);
  b->setStateDependentRotation(new Jorvak::RotationAboutAxesXYZ<VecV>);
  b->setGeneralizedVelocityOfRotation(FlexibleFfrBody::coordinatesOfAngularVelocityWrtFrameForKinematics);
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  const Vec3 g({0.3, -9.81, 1.2});
  sys->getJorvakEnvironment()->setAccelerationOfGravity(g);
  sys->addObject(b);
  sys->initialize();
  ASSERT_EQ(b->getqSize(), 6 + ne);
  ASSERT_EQ(b->getNumberOfModeShapes(), ne);
  for (int i = 0; i < 2 * (6 + ne); ++i) sys->getState()(i) = value(rng);
  sys->resetUpToDate();

  VecV qE(ne), uE(ne);
  for (int i = 0; i < ne; ++i) {
    qE(i) = sys->getState()(6 + i);
    uE(i) = sys->getState()(6 + ne + 6 + i);
  }
  Vec3 om;
  for (int a = 0; a < 3; ++a) om(a) = sys->getState()(6 + ne + 3 + a);
  const SqrMat3 &AWK = b->getFrameK()->evalOrientation();
  Vec3 gK;
  for (int a = 0; a < 3; ++a)
    for (int k = 0; k < 3; ++k) gK(a) += AWK(k, a) * g(k);

  MatV Mref(6 + ne, 6 + ne);
  VecV href(6 + ne);
  for (int p = 0; p < n; ++p) {
    Vec3 x = body.r[p], Phiu;
    for (int a = 0; a < 3; ++a)
      for (int i = 0; i < ne; ++i) {
        x(a) += body.Phi[p](a, i) * qE(i);
        Phiu(a) += body.Phi[p](a, i) * uE(i);
      }
    MatV J(3, 6 + ne);
    for (int a = 0; a < 3; ++a) {
      J(a, a) = 1;
      for (int i = 0; i < ne; ++i) J(a, 6 + i) = body.Phi[p](a, i);
    }
    // −x̃
    J(0, 4) = x(2);
    J(0, 5) = -x(1);
    J(1, 3) = -x(2);
    J(1, 5) = x(0);
    J(2, 3) = x(1);
    J(2, 4) = -x(0);
    Vec3 f = gK - cross(om, cross(om, x));
    const Vec3 cor = cross(om, Phiu);
    for (int a = 0; a < 3; ++a) f(a) -= 2 * cor(a);
    for (int r = 0; r < 6 + ne; ++r) {
      for (int a = 0; a < 3; ++a) href(r) += body.m[p] * J(a, r) * f(a);
      for (int c = 0; c < 6 + ne; ++c)
        for (int a = 0; a < 3; ++a) Mref(r, c) += body.m[p] * J(a, r) * J(a, c);
    }
  }
  const SymMatV &Mb = b->evalMb();
  const VecV &hb = b->evalhb();
  for (int r = 0; r < 6 + ne; ++r) {
    EXPECT_NEAR(hb(r), href(r), 1e-12) << "hb(" << r << ")";
    for (int c = 0; c < 6 + ne; ++c) EXPECT_NEAR(Mb(r, c), Mref(r, c), 1e-12) << "Mb(" << r << ", " << c << ")";
  }
}

// A small body of one mode and one node whose model data a case then spoils.
FlexibleFfrBody *oneModeBody() {
  auto *b = new FlexibleFfrBody("B");
  PointMasses{{2}, {Vec3({1, 0, 0})}, {Mat3xV(3, 1, INIT, 0.5)}, 1}.fill(*b);
  return b;
}

struct ModelDataCase {
  const char *what;
  void (*spoil)(FlexibleFfrBody &);
  const char *message;
};

const ModelDataCase modelDataCases[] = {
    {"two position-shape integrals",
     [](FlexibleFfrBody &b) { b.setPositionShapeFunctionIntegralArray(std::vector<Mat3xV>(2, Mat3xV(1))); },
     "(GenericFlexibleFfrBody::init): size of positionShapeFunctionIntegralArray does not match, is 2 must be 3"},
    {"no shape-function products",
     [](FlexibleFfrBody &b) { b.setShapeFunctionShapeFunctionIntegralArray({}); },
     "(GenericFlexibleFfrBody::init): number of columns in element of shapeFunctionShapeFunctionIntegralArray does "
     "not match, is 0 must be 1"},
    {"two rows of shape-function products",
     [](FlexibleFfrBody &b) {
       b.setShapeFunctionShapeFunctionIntegralArray(std::vector<std::vector<SqrMatV>>(2, std::vector<SqrMatV>(3)));
     },
     "first size of shapeFunctionShapeFunctionIntegralArray does not match, is 2 must be 3"},
    {"a position-shape integral of two columns",
     [](FlexibleFfrBody &b) { b.setPositionShapeFunctionIntegralArray(std::vector<Mat3xV>(3, Mat3xV(2))); },
     "number of columns in element of positionShapeFunctionIntegralArray does not match, is 2 must be 1"},
    {"a node without shape matrix",
     [](FlexibleFfrBody &b) { b.setNodalRelativePositionArray({Vec3(), Vec3()}); },
     "node 2 (index 1) has no entry in nodalShapeMatrixOfTranslationArray"},
    {"a stiffness matrix of another size", [](FlexibleFfrBody &b) { b.setStiffnessMatrix(SymMatV(2)); },
     "size of stiffnessMatrix does not match, is 2 must be 1"},
    {"modal damping of three values", [](FlexibleFfrBody &b) { b.setModalDamping(VecV(3)); },
     "(GenericFlexibleFfrBody::init): size of modal damping does not match, must be 1, but is 3."},
    {"an unknown velocity of rotation",
     [](FlexibleFfrBody &b) { b.setGeneralizedVelocityOfRotation(FlexibleFfrBody::unknown); },
     "Generalized velocity of rotation unknown"},
};

class ModelDataTest : public FfrBodyTest, public ::testing::WithParamInterface<ModelDataCase> {};

TEST_P(ModelDataTest, IsRefusedAtPreInitWithTheBodysPath) {
  auto *b = oneModeBody();
  GetParam().spoil(*b);
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  sys->addObject(b);
  const std::string error = initializationError(*sys);
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  EXPECT_NE(error.find("Object[B]"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelDataTest, ::testing::ValuesIn(modelDataCases),
                         [](const ::testing::TestParamInfo<ModelDataCase> &info) {
                           std::string name = info.param.what;
                           for (char &c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// Without translation and rotation on a frame of the system the mass matrix is Me, set and
// factorised once; with a rotation it is recomputed.
TEST_F(FfrBodyTest, OnlyDeformingBodyHasAConstantMassMatrix) {
  for (bool turning : {false, true}) {
    auto *b = oneModeBody();
    if (turning) b->setStateDependentRotation(new Jorvak::RotationAboutAxesXYZ<VecV>);
    auto sys = std::make_unique<jorvak_test::EventSystem>("S");
    sys->addObject(b);
    sys->initialize();
    EXPECT_EQ(b->hasNonCostantMassMatrix(), turning);
    if (!turning) {
      EXPECT_DOUBLE_EQ(b->getM()(0, 0), 2 * 0.5 * 0.5 * 3);
      EXPECT_DOUBLE_EQ(b->getLLM()(0, 0), std::sqrt(1.5));
    }
  }
}

// The plotted nodes are given by number and held by index after the plotting stage.
TEST_F(FfrBodyTest, PlotNodeNumbersBecomeIndices) {
  auto *b = new FlexibleFfrBody("B");
  const Mat3xV Phi(3, 1, INIT, 1.0);
  PointMasses{{1, 1, 1}, {Vec3(), Vec3(), Vec3()}, {Phi, Phi, Phi}, 1}.fill(*b);
  b->setNodeNumbers({7, 5, 9});
  b->setPlotNodeNumbers({5, 7});
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  sys->addObject(b);
  sys->initialize();
  EXPECT_EQ(b->getPlotNodeNumbers(), (std::vector<int>{1, 0}));
}

TEST_F(FfrBodyTest, UnknownPlotNodeNumberIsRefused) {
  auto *b = oneModeBody();
  b->setPlotNodeNumbers({4});
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  sys->addObject(b);
  const std::string error = initializationError(*sys);
  EXPECT_NE(error.find("Node number 4 is not a node of this body"), std::string::npos) << error;
}

TEST(FfrEquivalentStress, IsTheVonMisesStress) {
  EXPECT_NEAR(FlexibleFfrBody::equivalentStress(Vec6({1, 2, 3, 0.5, 0, 0})), 1.9364916731, 1e-10);
  EXPECT_EQ(FlexibleFfrBody::equivalentStress(Vec6()), 0);
}

} // namespace
