// The FFR body built in code: its Mb and hb against sums over point masses whose
// integrals make the model data, the model data's checks at preInit, the constant mass
// matrix of a body that only deforms, the plotted nodes and the equivalent stress.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/core/environment.h"
#include "modules/flexiblebody/ffr/ffr_interface_node_frame.h"
#include "modules/flexiblebody/ffr/flexible_ffr_body.h"
#include "modules/flexiblebody/ffr/tests/free_bodies.h"
#include "kernel/links/link.h"
#include "kernel/bodies/rigid_body.h"
#include "testsupport/allocation_counter.h"
#include "modules/flexiblebody/node_frame.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/test_seed.h"

using JorvakFlexibleBody::FlexibleFfrBody;
using namespace talvix;

namespace {

// A body of point masses m_p at r_p (in K) displaced by Φ_p·q_E: the model data are the
// sums that stand for the integrals.
struct PointMasses {
  // The three lists run in parallel: entry p of each belongs to the same mass. fill loops over
  // m.size() and reads r[p] and Phi[p] without a check, so r and Phi need at least as many
  // entries, and each Phi needs ne columns.
  std::vector<double> m;
  std::vector<Vec3> r;
  std::vector<Mat3xV> Phi;
  int ne;

  // Sums the masses into the integrals and hands them to the body. The masses double as the nodes:
  // r and Phi also go in as the nodal arrays, so node index p is mass p. Tests that want other
  // data call the body's setters after fill, since fill sets them anew.
  void fill(FlexibleFfrBody &body) const {
    double M = 0;
    // The sums below start from the zeros of default construction; a NONINIT object here would
    // make them start from arbitrary values.
    Vec3 d;
    SymMat3 P;
    Mat3xV C(ne);
    std::vector<Mat3xV> R(3, Mat3xV(ne));
    std::vector<std::vector<SqrMatV>> S(3, std::vector<SqrMatV>(3, SqrMatV(ne)));
    for (size_t p = 0; p < m.size(); ++p) {
      M += m[p];
      for (int a = 0; a < 3; ++a) {
        d(a) += m[p] * r[p](a);
        // Stops at b = a because P is symmetric and one triangle describes it; running b to 2
        // would add each off-diagonal product twice.
        for (int b = 0; b <= a; ++b) P(a, b) += m[p] * r[p](a) * r[p](b);
        for (int i = 0; i < ne; ++i) {
          C(a, i) += m[p] * Phi[p](a, i);
          // R[a] holds Σ m·r_a·Φ: the index a picks the coordinate of the position, the row k the
          // direction of the displacement. Swapping the two gives a matrix of the same shape,
          // which no size check would notice.
          for (int k = 0; k < 3; ++k) R[a](k, i) += m[p] * r[p](a) * Phi[p](k, i);
        }
        // Unlike P, the pairs (a, b) are filled in both orders, since S[a][b] is in general not
        // symmetric by itself: S[b][a] is its transpose.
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
    // A zero stiffness leaves the body without elastic forces, so hb consists of gravity and
    // inertia terms only. A test that needs a stiffness sets it after fill.
    body.setStiffnessMatrix(SymMatV(ne));
    body.setNodalRelativePositionArray(r);
    body.setNodalShapeMatrixOfTranslationArray(Phi);
  }
};

// The reference values use this function and not SmallProducts::cross, so they do not depend on
// that helper. The sign convention is the right-handed one: e_x × e_y = e_z.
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
  // An empty text stands for an initialisation that went through. Callers search it for a
  // non-empty message, find nothing and fail, so a missing error cannot pass for the expected one.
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
    // Masses lie between 0.5 and 1.5, hence are positive, while positions and shapes may take
    // either sign.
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
  // The state is written only after initialize, when its size is settled: 6 + ne positions, then 6
  // + ne velocities. For ne = 3 the positions are entries 0 to 8 and the velocities 9 to 17.
  for (int i = 0; i < 2 * (6 + ne); ++i) sys->getState()(i) = value(rng);
  // Marks the quantities evaluated so far as outdated; without it the eval calls below could
  // return values belonging to the state before the random one.
  sys->resetUpToDate();

  VecV qE(ne), uE(ne);
  for (int i = 0; i < ne; ++i) {
    // Within positions and velocities alike the order is translation (3), rotation (3), modes
    // (ne). With ne = 3, q_E starts at entry 6, ω at 6 + 3 + 3 = 12 and u_E at 6 + 3 + 6 = 15.
    qE(i) = sys->getState()(6 + i);
    uE(i) = sys->getState()(6 + ne + 6 + i);
  }
  Vec3 om;
  for (int a = 0; a < 3; ++a) om(a) = sys->getState()(6 + ne + 3 + a);
  // AWK takes components in K to components in the world frame. Gravity is needed the other way
  // round, so the loop below uses the transpose: AWK(k, a) with the summation index k first.
  const SqrMat3 &AWK = b->getFrameK()->evalOrientation();
  Vec3 gK;
  for (int a = 0; a < 3; ++a)
    for (int k = 0; k < 3; ++k) gK(a) += AWK(k, a) * g(k);

  MatV Mref(6 + ne, 6 + ne);
  VecV href(6 + ne);
  for (int p = 0; p < n; ++p) {
    // x starts as the undeformed position and gains Φ·q_E in the loop; Phiu collects Φ·u_E, the
    // velocity of the mass relative to K.
    Vec3 x = body.r[p], Phiu;
    for (int a = 0; a < 3; ++a)
      for (int i = 0; i < ne; ++i) {
        x(a) += body.Phi[p](a, i) * qE(i);
        Phiu(a) += body.Phi[p](a, i) * uE(i);
      }
    MatV J(3, 6 + ne);
    for (int a = 0; a < 3; ++a) {
      // Columns 0 to 2 of J are translation, 3 to 5 rotation and 6 onwards the modes. The identity
      // block means that the translational velocity is counted along K's axes, which is why
      // gravity had to be turned into K as well.
      J(a, a) = 1;
      for (int i = 0; i < ne; ++i) J(a, 6 + i) = body.Phi[p](a, i);
    }
    // −x̃
    J(0, 4) = x(2);
    // The signs follow from −x̃·ω = ω × x. Its first component is ω_y·x_z − ω_z·x_y, so row 0 has
    // x(2) in column 4 and −x(1) in column 5.
    J(0, 5) = -x(1);
    J(1, 3) = -x(2);
    J(1, 5) = x(0);
    J(2, 3) = x(1);
    J(2, 4) = -x(0);
    // Force per unit mass: the part of the acceleration that does not depend on the accelerations
    // of the coordinates goes to the right-hand side with a minus sign, here the centrifugal part
    // and below the Coriolis part with its factor 2.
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
  // With mass 2 and each of the three shape entries 0.5, the elastic mass is 2·(0.25 + 0.25 +
  // 0.25) = 1.5, a number the constant mass matrix test relies on.
  PointMasses{{2}, {Vec3({1, 0, 0})}, {Mat3xV(3, 1, INIT, 0.5)}, 1}.fill(*b);
  return b;
}

// One way to break a sound body. spoil is a plain function pointer, so its lambdas cannot capture
// anything; message is a part of the expected text, not the whole of it.
struct ModelDataCase {
  const char *what;
  void (*spoil)(FlexibleFfrBody &);
  const char *message;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ModelDataCase. Without it a failing case is printed as raw bytes.
void PrintTo(const ModelDataCase &c, std::ostream *os) { *os << c.what; }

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
       // Two rows run into the check of the outer size, whereas the empty array of the case before
       // is reported through its column count, 0 instead of 1.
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
    {"modal damping of a singular elastic mass",
     [](FlexibleFfrBody &b) {
       // Zero products make the elastic mass zero. The damping has the right length, 1, so the
       // length check lets it through and the failure arises in the eigenproblem, which needs a
       // regular mass.
       b.setShapeFunctionShapeFunctionIntegralArray(std::vector<std::vector<SqrMatV>>(3, std::vector<SqrMatV>(3, SqrMatV(1))));
       b.setModalDamping(VecV(1, INIT, 0.1));
     },
     "(FlexibleFfrBody::init): the eigenproblem of the modal damping"},
    {"an unknown velocity of rotation",
     [](FlexibleFfrBody &b) { b.setGeneralizedVelocityOfRotation(FlexibleFfrBody::unknown); },
     "Generalized velocity of rotation unknown"},
};

class ModelDataTest : public FfrBodyTest, public ::testing::WithParamInterface<ModelDataCase> {};

TEST_P(ModelDataTest, IsRefusedAtPreInitWithTheBodysPath) {
  auto *b = oneModeBody();
  // Has to come between the filling of the body and the initialisation: the setters replace single
  // items of the model data, and the checks run once the system is initialised.
  GetParam().spoil(*b);
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  sys->addObject(b);
  const std::string error = initializationError(*sys);
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  EXPECT_NE(error.find("Object[B]"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelDataTest, ::testing::ValuesIn(modelDataCases),
                         [](const ::testing::TestParamInfo<ModelDataCase> &info) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter name, and names must be unique. "two position-shape
                           // integrals" becomes "two_position_shape_integrals"; two texts
                           // differing only in punctuation would collide.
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
    // The flag tells whether the mass matrix must be evaluated again with the state. When it is
    // false, M and its factor are already there after initialize, which is why they can be read
    // below without an evaluation.
    EXPECT_EQ(b->hasNonCostantMassMatrix(), turning);
    if (!turning) {
      EXPECT_DOUBLE_EQ(b->getM()(0, 0), 2 * 0.5 * 0.5 * 3);
      // LLM holds the Cholesky factor, for a 1 × 1 matrix simply the root of the entry: √1.5.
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
  // The indices keep the order of the request, not that of the nodes: number 5 stands at index 1
  // of {7, 5, 9} and number 7 at index 0, so {5, 7} becomes {1, 0}.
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
  // The components are ordered xx, yy, zz, xy, yz, xz. Normal stresses 1, 2, 3 give 1 + 4 + 9 − 2
  // − 6 − 3 = 3, the shear adds 3·0.5² = 0.75, and √3.75 = 1.93649.
  EXPECT_NEAR(FlexibleFfrBody::equivalentStress(Vec6({1, 2, 3, 0.5, 0, 0})), 1.9364916731, 1e-10);
  EXPECT_EQ(FlexibleFfrBody::equivalentStress(Vec6()), 0);
}

} // namespace

namespace {

// Modal damping ratios (0.1, 0.2) with Me = E₂ and K = [2, −1; −1, 2]: K′ = diag(1, 3) in
// modal coordinates and D = diag(2·0.1·√1, 2·0.2·√3).
TEST_F(FfrBodyTest, ModalDampingTransformsIntoModalCoordinates) {
  auto *b = new FlexibleFfrBody("B");
  Mat3xV Phi(2);
  // Mode 0 moves the unit mass along x and mode 1 along y. The two are orthogonal, which makes the
  // elastic mass the 2 × 2 identity.
  Phi(0, 0) = Phi(1, 1) = 1;
  PointMasses{{1}, {Vec3()}, {Phi}, 2}.fill(*b);
  SymMatV K(2);
  K(0, 0) = K(1, 1) = 2;
  K(1, 0) = -1;
  b->setStiffnessMatrix(K);
  b->setModalDamping(VecV({0.1, 0.2}));
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  sys->addObject(b);
  sys->initialize();
  // After initialize the getters return the matrices in modal coordinates, no longer the K that
  // was set. The damping ratios are assigned by ascending eigenvalue: 0.1 goes to the eigenvalue 1
  // and 0.2 to 3.
  const SymMatV &Kt = b->getStiffnessMatrix(), &D = b->getDampingMatrix(), &Me = b->getElasticMassMatrix();
  EXPECT_NEAR(Kt(0, 0), 1, 1e-12);
  EXPECT_NEAR(Kt(1, 1), 3, 1e-12);
  EXPECT_NEAR(Kt(1, 0), 0, 1e-12);
  EXPECT_NEAR(D(0, 0), 0.2, 1e-12);
  EXPECT_NEAR(D(1, 1), 0.69282032, 1e-8);
  EXPECT_EQ(D(1, 0), 0);
  EXPECT_NEAR(Me(0, 0), 1, 1e-12);
  EXPECT_NEAR(Me(1, 0), 0, 1e-12);
}

// The inverse-kinetics joint between R and K is named after R's owner and the body.
TEST_F(FfrBodyTest, InverseKineticsJointIsNamedAfterTheSystemAndTheBody) {
  auto *b = oneModeBody();
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  sys->addObject(b);
  b->setFrameOfReference(sys->getFrame("I"));
  // Called directly, without initialising the system. The body must already belong to the system
  // and have its frame of reference, since the joint is named after R's owner S and the body B.
  b->setUpInverseKinetics();
  ASSERT_EQ(sys->getInverseKineticsLinks().size(), 1u);
  EXPECT_EQ(sys->getInverseKineticsLinks()[0]->getName(), "Joint_S_B");
}

// Nodes 2 and 6 of a body of three nodes, weights (1, 3), two modes.
struct InterfaceBody {
  // Builds a body with one interface frame but does not initialise it, so a test can still add
  // data such as nodal orientations or catch the error. body and frame are plain pointers for
  // access by the tests, which do not delete them.
  FlexibleFfrBody *body;
  JorvakFlexibleBody::FfrInterfaceNodeFrame *frame;
  std::unique_ptr<jorvak_test::EventSystem> sys;

  InterfaceBody(const std::vector<Vec3> &r, const std::vector<Mat3xV> &Phi, const std::vector<int> &numbers,
                const std::vector<int> &frameNodes, const std::vector<double> &weights, bool approximate) {
    body = new FlexibleFfrBody("B");
    // Each node gets the mass 1, and the number of modes is read from the first shape matrix, so
    // Phi must not be empty and its matrices must agree in their columns.
    PointMasses{std::vector<double>(r.size(), 1.0), r, Phi, Phi[0].cols()}.fill(*body);
    body->setNodeNumbers(numbers);
    frame = new JorvakFlexibleBody::FfrInterfaceNodeFrame("P");
    frame->setNodeNumbers(frameNodes);
    // Weights belong to the frame's node numbers by position in the list. An empty list is
    // accepted and does not count as a length mismatch.
    frame->setWeightingFactors(weights);
    frame->setApproximateShapeMatrixOfRotation(approximate);
    body->addFrame(frame);
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    sys->addObject(body);
  }
};

TEST_F(FfrBodyTest, InterfaceFrameIsTheWeightedMeanOfItsNodes) {
  Mat3xV P1(2), P2(2), P3(2);
  P1(0, 0) = 1;
  P2(1, 1) = 2;
  P3(2, 0) = 5;
  std::vector<SqrMat3> A(3, SqrMat3(EYE));
  A[1](0, 0) = A[1](1, 1) = 0;
  A[1](0, 1) = -1;
  A[1](1, 0) = 1;  // node 6 (index 1) turned about z by 90°
  // Nodes are listed as (6, 2) with weights (3, 1), against the body's own order. The position is
  // (3·(0, 2, 0) + 1·(1, 0, 0))/4 = (0.25, 1.5, 0). Node 9 is not listed, so its 7 along z must
  // not show up.
  InterfaceBody t({Vec3({1, 0, 0}), Vec3({0, 2, 0}), Vec3({0, 0, 7})}, {P1, P2, P3}, {2, 6, 9}, {6, 2}, {3, 1}, false);
  t.body->setNodalRelativeOrientationArray(A);
  t.sys->initialize();
  const Vec3 &r = t.frame->getRelativePosition();
  EXPECT_DOUBLE_EQ(r(0), 0.25);
  EXPECT_DOUBLE_EQ(r(1), 1.5);
  EXPECT_DOUBLE_EQ(r(2), 0);
  // The shape matrix is averaged with the same weights: 1·1/4 = 0.25 from node 2 and 3·2/4 = 1.5
  // from node 6.
  EXPECT_DOUBLE_EQ(t.frame->getShapeMatrixOfTranslation()(0, 0), 0.25);
  EXPECT_DOUBLE_EQ(t.frame->getShapeMatrixOfTranslation()(1, 1), 1.5);
  // The orientation is the first listed node's (node 6).
  EXPECT_NEAR(t.frame->evalOrientation()(1, 0), 1, 1e-15);
}

// Four nodes on (±1, ±1, 0) moved by a turn about z (mode: e_z × r): the fitted rotation of
// the state q = 1e-3 is θ = (0, 0, 1e-3).
TEST_F(FfrBodyTest, ApproximatedRotationFitsTheNodesTranslations) {
  std::vector<Vec3> r;
  std::vector<Mat3xV> Phi;
  for (double x : {-1.0, 1.0})
    for (double y : {-1.0, 1.0}) {
      r.push_back(Vec3({x, y, 0}));
      Mat3xV P(1);
      // The displacement (−y, x, 0) is e_z × r. In a least-squares fit each node adds x² + y² = 2
      // both to the moment of the displacements and to the moment of the positions, so the
      // rotation per unit of q is 8/8 = 1.
      P(0, 0) = -y;
      P(1, 0) = x;
      Phi.push_back(P);
    }
  InterfaceBody t(r, Phi, {1, 2, 3, 4}, {1, 2, 3, 4}, {}, true);
  t.sys->initialize();
  const Mat3xV &Psi = t.frame->getShapeMatrixOfRotation();
  EXPECT_NEAR(Psi(0, 0) * 1e-3, 0, 1e-15);
  EXPECT_NEAR(Psi(1, 0) * 1e-3, 0, 1e-15);
  EXPECT_NEAR(Psi(2, 0) * 1e-3, 1e-3, 1e-15);
}

struct InterfaceFault {
  // Used unchanged as the GoogleTest parameter name, so it may contain only letters, digits and
  // underscores; the texts of ModelDataCase are converted instead.
  const char *what;
  std::vector<int> nodes;
  std::vector<double> weights;
  bool approximate;
  const char *message;
};

void PrintTo(const InterfaceFault &c, std::ostream *os) { *os << c.what; }

// The body of these cases has the nodes 1 and 2. A single node cannot define a rotation: it
// coincides with its own centre, the matrix of the fit is zero, and the Cholesky solver reports
// its first leading minor as not positive (info=1).
const InterfaceFault interfaceFaults[] = {
    {"unknown_node", {1, 5}, {1, 1}, false, "Node number 5 is not a node of this body (asked by /Object[B]/Frame[P])"},
    {"weights_of_another_length", {1, 2}, {1, 1, 1}, false, "has 2 node numbers but 3 weighting factors"},
    {"weights_summing_to_zero", {1, 2}, {1, -1}, false, "weighting factors of the FFR interface node frame sum to 0"},
    {"one_approximated_node", {1}, {}, true, "Exception in slvLL: dposv exited with info=1"},
};

class InterfaceFaults : public FfrBodyTest, public ::testing::WithParamInterface<InterfaceFault> {};

TEST_P(InterfaceFaults, AreRefusedAtPreInitNamingTheFrame) {
  InterfaceBody t({Vec3({1, 0, 0}), Vec3({0, 1, 0})}, {Mat3xV(3, 1, INIT, 1.0), Mat3xV(3, 1, INIT, 1.0)}, {1, 2},
                  GetParam().nodes, GetParam().weights, GetParam().approximate);
  const std::string error = initializationError(*t.sys);
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  EXPECT_NE(error.find("Frame[P]"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, InterfaceFaults, ::testing::ValuesIn(interfaceFaults),
                         [](const ::testing::TestParamInfo<InterfaceFault> &info) { return info.param.what; });

} // namespace

namespace {

// A free body without modes (I = diag(1, 2, 3) about K at the centre of mass, translated
// along x, y, z, turned by Cardan angles with the angular velocity in K as velocities) and
// the rigid body of equal inertia follow the same path under gravity.
TEST_F(FfrBodyTest, BodyWithoutModesMovesAsTheRigidBodyOfEqualInertia) {
  std::vector<std::vector<double>> paths[2];
  for (int rigid = 0; rigid < 2; ++rigid) {
    auto sys = std::make_unique<jorvak_test::EventSystem>("S");
    sys->getJorvakEnvironment()->setAccelerationOfGravity(Vec3({0, 0, -9.81}));
    Jorvak::Body *b = rigid ? static_cast<Jorvak::Body *>(ffr_test::rigidBodyOfEqualInertia())
                            : static_cast<Jorvak::Body *>(ffr_test::ffrWithoutModes());
    // The first three entries are the translational velocity, the last three ω in K. ω = (1, 2, 3)
    // is no principal axis of I = diag(1, 2, 3): ω × I·ω = (6, −6, 2), so the gyroscopic terms are
    // at work from the start.
    b->setGeneralizedInitialVelocity(Vec({1, 0, 2, 1, 2, 3}));
    sys->addObject(b);
    sys->initialize();
    jorvak_test::runDOPRI5(*sys, 1, 0.1, 1e-12);
    for (const auto &row : sys->rows) paths[rigid].push_back(row.z);
  }
  ASSERT_EQ(paths[0].size(), paths[1].size());
  // Guards against two empty or very short paths, which the loop below would accept without
  // comparing much. The equal sizes asserted before it keep the index k valid in both.
  ASSERT_GT(paths[0].size(), 9u);
  for (size_t k = 0; k < paths[0].size(); ++k)
    for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(paths[0][k][i], paths[1][k][i], 1e-9) << k << ", " << i;
}

// What one evaluation of the state derivative allocates, after a first one: nothing, for a
// free body, a body that only deforms and a turned body with nonlinear stiffness.
TEST_F(FfrBodyTest, EvaluationsAllocateNothing) {
  // Without the counter a result of 0 would prove nothing, so the test is skipped rather than
  // passed.
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  struct Case {
    const char *what;
    // A plain function pointer, hence only lambdas without captures fit. That works for the cases
    // because threeMasses is static and can be named inside them without being captured.
    FlexibleFfrBody *(*make)();
  };
  // Three masses off a line: a regular mass matrix for the free body.
  static FlexibleFfrBody *(*const threeMasses)() = [] {
    auto *b = new FlexibleFfrBody("B");
    const Mat3xV Phi(3, 1, INIT, 0.5);
    PointMasses{{1, 1, 1}, {Vec3({1, 0, 0}), Vec3({0, 1, 0}), Vec3({0, 0, 1})}, {Phi, Phi, Phi}, 1}.fill(*b);
    b->setStiffnessMatrix(SymMatV(1, INIT, 10.0));
    return b;
  };
  const Case cases[] = {
      {"free body with modes",
       [] {
         auto *b = threeMasses();
         b->setStateDependentTranslation(new Jorvak::TranslationAlongAxesXYZ<VecV>);
         b->setStateDependentRotation(new Jorvak::RotationAboutAxesXYZ<VecV>);
         b->setGeneralizedVelocityOfRotation(FlexibleFfrBody::coordinatesOfAngularVelocityWrtFrameForKinematics);
         b->addFrame(new JorvakFlexibleBody::NodeFrame("N", 1));
         return b;
       }},
      {"only deforming", [] { return oneModeBody(); }},
      {"turned, nonlinear stiffness",
       [] {
         auto *b = threeMasses();
         b->setNonlinearStiffnessMatrixOfFirstOrderArray({SqrMatV(1, INIT, 2.0)});
         b->setNonlinearStiffnessMatrixOfSecondOrderArray({{SqrMatV(1, INIT, 3.0)}});
         b->setStateDependentRotation(new Jorvak::RotationAboutAxesXYZ<VecV>);
         return b;
       }},
  };
  for (const Case &c : cases) {
    auto sys = std::make_unique<jorvak_test::EventSystem>("S");
    sys->addObject(c.make());
    sys->initialize();
    // Non-zero positions and velocities, so that terms which vanish at rest take part as well. The
    // size of the state differs from case to case, so the loop goes by it.
    for (int i = 0; i < sys->getState().size(); ++i) sys->getState()(i) = 0.1 * (i + 1);
    sys->resetUpToDate();
    // The first evaluation stays outside the count, because it may still set up storage that later
    // ones reuse.
    sys->evalzd();
    const long n = jorvak_test::allocationsOf([&] {
      for (int k = 0; k < 3; ++k) {
        // A new time and a reset before each call make evalzd compute again; otherwise it could be
        // answered from values already at hand, and the count would say nothing.
        sys->setTime(0.1 * (k + 1));
        sys->resetUpToDate();
        sys->evalzd();
      }
    });
    EXPECT_EQ(n, 0) << c.what;
  }
}

// h_E = −(K₀ + Σ_l K1′_l·q_l + Σ_l Σ_m K2′_lm·q_l·q_m)·q with K1′ = ½·K1 + K1ᵀ and K2′ = ½·K2, at
// rest and without gravity (two modes).
TEST_F(FfrBodyTest, NonlinearStiffnessEntersTheElasticForces) {
  auto *b = new FlexibleFfrBody("B");
  Mat3xV Phi(2);
  Phi(0, 0) = Phi(1, 1) = 1;
  PointMasses{{1}, {Vec3()}, {Phi}, 2}.fill(*b);
  SymMatV K0(2);
  K0(0, 0) = 3;
  K0(1, 0) = 1;
  K0(1, 1) = 5;
  b->setStiffnessMatrix(K0);
  std::vector<SqrMatV> K1(2, SqrMatV(2));
  std::vector<std::vector<SqrMatV>> K2(2, std::vector<SqrMatV>(2, SqrMatV(2)));
  for (int l = 0; l < 2; ++l)
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        // Deliberately unsymmetric, so that confusing K1 with its transpose changes the result:
        // K1[0](0, 1) = 4 but K1[0](1, 0) = 3.
        K1[l](i, j) = 1 + l + 2 * i + 3 * j;
        for (int m = 0; m < 2; ++m) K2[l][m](i, j) = 0.5 * (1 + l) - m + i * j;
      }
  b->setNonlinearStiffnessMatrixOfFirstOrderArray(K1);
  b->setNonlinearStiffnessMatrixOfSecondOrderArray(K2);
  b->setStateDependentRotation(new Jorvak::RotationAboutAxesXYZ<VecV>);
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  sys->getJorvakEnvironment()->setAccelerationOfGravity(Vec3());
  sys->addObject(b);
  sys->initialize();
  const double q[2] = {0.3, -0.2};
  // The body has a rotation but no translation, so its positions are three angles followed by the
  // modes, at 3 and 4. The velocities are left at zero, which keeps inertia forces out of hb.
  sys->getState()(3) = q[0];
  sys->getState()(4) = q[1];
  sys->resetUpToDate();
  const VecV &hb = b->evalhb();
  for (int i = 0; i < 2; ++i) {
    double e = 0;
    for (int j = 0; j < 2; ++j) {
      double k = K0(i, j);
      for (int l = 0; l < 2; ++l) {
        // The derived first-order matrix, entry by entry. For l = 0, i = 0, j = 1 it is 0.5·4 + 3
        // = 5.
        k += (0.5 * K1[l](i, j) + K1[l](j, i)) * q[l];
        for (int m = 0; m < 2; ++m) k += 0.5 * K2[l][m](i, j) * q[l] * q[m];
      }
      e += k * q[j];
    }
    // hb keeps six entries for the rigid motion even though only three rigid coordinates exist, so
    // the modes start at 6 here but at 3 in the state.
    EXPECT_NEAR(hb(6 + i), -e, 1e-14) << i;
  }
}

} // namespace

namespace {

// A non-finite stiffness (force vector) or mass (mass matrix) is an error naming the body
// and the time of the evaluation, for the deforming and for the turned body.
TEST_F(FfrBodyTest, NonFiniteForcesAndMassesAreErrorsNamingBodyAndTime) {
  struct Case {
    const char *what;
    bool turned;
    bool nanMass;
    const char *message;
  };
  // The first message pins down the index and the time. The last one is only the common ending, so
  // it holds whichever quantity is reported first when the mass is not a number.
  const Case cases[] = {
      {"deforming", false, false, "The generalized force vector h of the flexible body has a non-finite entry (0) at t = 0.25"},
      {"turned", true, false, "The generalized force vector h of the flexible body has a non-finite entry"},
      {"turned, mass", true, true, "of the flexible body has a non-finite entry"},
  };
  for (const Case &c : cases) {
    auto *b = new FlexibleFfrBody("B");
    const Mat3xV Phi(3, 1, INIT, 0.5);
    PointMasses{{1, 1, 1}, {Vec3({1, 0, 0}), Vec3({0, 1, 0}), Vec3({0, 0, 1})}, {Phi, Phi, Phi}, 1}.fill(*b);
    if (c.nanMass)
      b->setMass(std::nan(""));
    else
      b->setStiffnessMatrix(SymMatV(1, INIT, std::nan("")));
    if (c.turned) b->setStateDependentRotation(new Jorvak::RotationAboutAxesXYZ<VecV>);
    auto sys = std::make_unique<jorvak_test::EventSystem>("S");
    sys->addObject(b);
    // Stands outside the try block: the NaN has to get through initialisation and be caught by the
    // evaluation at t = 0.25. An exception raised here would fail the test.
    sys->initialize();
    sys->setTime(0.25);
    sys->resetUpToDate();
    // Stays empty if evalzd does not throw, and then both searches below fail.
    std::string error;
    try {
      sys->evalzd();
    } catch (const std::exception &e) {
      error = e.what();
    }
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find("Object[B]"), std::string::npos) << c.what << ": " << error;
  }
}

} // namespace
