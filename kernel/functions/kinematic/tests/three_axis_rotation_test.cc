// Rotations by three angles: values against SciPy, J and its directional derivative against
// central differences, the singular configurations.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "kernel/core/jorvak_error.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/rotation_about_axes_zxz.h"
#include "kernel/functions/kinematic/rotation_about_axes_zyx.h"
#include "matrix/matrix_writer.h"
#include "matrix/to_string.h"
#include "testsupport/function_fixture.h"
#include "testsupport/python_reference.h"
#include "testsupport/test_seed.h"

using namespace talvix;
using jorvak_test::relativeError;

namespace {

using Rotation = Jorvak::Function<RotMat3(VecV)>;

struct Sequence {
  const char *element;  // XML element
  const char *scipy;    // SciPy's name of the intrinsic sequence
};
const Sequence sequences[] = {
    {"RotationAboutAxesXYZ", "XYZ"}, {"RotationAboutAxesZXZ", "ZXZ"}, {"RotationAboutAxesZYX", "ZYX"}};

std::unique_ptr<Rotation> create(const Sequence &s) {
  return jorvak_test::createValidFunction<RotMat3(VecV)>("<j:" + std::string(s.element) + "/>", "Rotation");
}

using jorvak_test::skewMatrix;

using jorvak_test::exactText;

VecV randomAngles(double lo, double hi, std::mt19937 &engine = jorvak_test::randomEngine()) {
  std::uniform_real_distribution<double> u(lo, hi);
  VecV q(3);
  for (int i = 0; i < 3; ++i)
    q(i) = u(engine);
  return q;
}

// Angles away from the singular middle angle of either sequence.
VecV regularAngles() {
  VecV q = randomAngles(-M_PI, M_PI);
  std::uniform_real_distribution<double> middle(0.3, 1.2);
  q(1) = middle(jorvak_test::randomEngine()) * (q(1) < 0 ? -1 : 1);
  return q;
}

// SciPy composes quaternions and rounds on its own way: over 40000 random angle triples
// each side stays within 5.6e-16 of the exact matrix, and the two differ by more than
// 6e-16 in about one matrix of 5000. The angles here are random, but fixed, so that the
// comparison at 6e-16 does not depend on the run.
TEST(ThreeAxisRotation, ValuesAgreeWithScipyAtRandomAngles) {
  std::mt19937 engine(20261218);
  for (const auto &s : sequences) {
    SCOPED_TRACE(s.element);
    auto A = create(s);
    std::vector<VecV> qs;
    std::vector<std::string> args{s.scipy};
    for (int k = 0; k < 100; ++k) {
      qs.push_back(randomAngles(-M_PI, M_PI, engine));
      for (int i = 0; i < 3; ++i)
        args.push_back(exactText(qs.back()(i)));
    }
    const auto lines = jorvak_test::pythonLines(KINEMATIC_TEST_DIR "/scipy_euler.py", args);
    ASSERT_EQ(lines.size(), qs.size());
    for (size_t k = 0; k < qs.size(); ++k) {
      const RotMat3 R = (*A)(qs[k]);
      ASSERT_EQ(lines[k].size(), 9u);
      for (int e = 0; e < 9; ++e)
        EXPECT_NEAR(R.ele[e], std::stod(lines[k][e]), 6e-16) << "q = " << qs[k].T() << ", element " << e;
      // orthonormal, determinant +1
      EXPECT_LT(relativeError(SqrMat3(R * R.T()), SqrMat3(EYE)), 1e-15);
    }
  }
}

TEST(ThreeAxisRotation, JacobianGivesTheRotationRate) {
  for (const auto &s : sequences) {
    SCOPED_TRACE(s.element);
    auto A = create(s);
    for (int k = 0; k < 20; ++k) {
      const VecV q = regularAngles(), qd = randomAngles(-2, 2), qd2 = randomAngles(-2, 2);
      const Mat3xV J = A->parDer(q);
      // Central differences: rounding of about eps/h against entries that may be small, so
      // 1e-8 relative was too tight for some random points.
      for (double h : {1e-6, 1e-5}) {
        // dA/dt = W(J q̇) A
        const VecV qp = q + h * qd, qm = q - h * qd;
        const SqrMat3 Ad = SqrMat3((*A)(qp) - (*A)(qm)) / (2 * h);
        EXPECT_LT(relativeError(Ad, SqrMat3(skewMatrix(Vec3(J * qd)) * (*A)(q))), 1e-7) << "q = " << q.T();
        // dJ/dt along q̇
        const Mat3xV Jd = (A->parDer(qp) - A->parDer(qm)) / (2 * h);
        EXPECT_LT(relativeError(A->parDerDirDer(qd, q), Jd), 1e-7) << "q = " << q.T();
      }
      // The directional forms, computed in place, are the products.
      EXPECT_LT(relativeError(A->dirDer(qd, q), Vec3(J * qd)), 1e-15);
      EXPECT_LT(relativeError(A->dirDerDirDer(qd2, qd, q), Vec3(A->parDerDirDer(qd, q) * qd2)), 1e-15);
      // J does not depend on γ; dJ ignores the rate of γ.
      VecV q2(q);
      q2(2) += 1.1;
      EXPECT_EQ(relativeError(A->parDer(q2), J), 0);
      EXPECT_EQ(relativeError(A->parDerDirDer(VecV({0, 0, 3.0}), q), Mat3xV(3)), 0);
    }
  }
}

TEST(ThreeAxisRotation, ConstantEntriesAreExact) {
  struct Case {
    Sequence s;
    int oneRow;       // row of the 1 in column 0 of J
    int zeroRow;      // row of the fourth constant zero, in column 1
    double (*det)(double beta);  // det J: cos β (XYZ), −sin β (ZXZ), −cos β (ZYX)
  };
  for (const Case &c : {Case{sequences[0], 0, 0, [](double b) { return std::cos(b); }},
                        Case{sequences[1], 2, 2, [](double b) { return -std::sin(b); }},
                        Case{sequences[2], 2, 2, [](double b) { return -std::cos(b); }}}) {
    SCOPED_TRACE(c.s.element);
    auto A = create(c.s);
    for (int k = 0; k < 10; ++k) {
      const VecV q = regularAngles(), qd = randomAngles(-2, 2);
      const Mat3xV J = A->parDer(q), dJ = A->parDerDirDer(qd, q);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(J(i, 0), i == c.oneRow ? 1.0 : 0.0);
        EXPECT_EQ(dJ(i, 0), 0.0);
      }
      EXPECT_EQ(J(c.zeroRow, 1), 0.0);
      EXPECT_EQ(dJ(c.zeroRow, 1), 0.0);
      const double det = J(0, 0) * (J(1, 1) * J(2, 2) - J(1, 2) * J(2, 1)) -
                         J(0, 1) * (J(1, 0) * J(2, 2) - J(1, 2) * J(2, 0)) +
                         J(0, 2) * (J(1, 0) * J(2, 1) - J(1, 1) * J(2, 0));
      EXPECT_NEAR(det, c.det(q(1)), 1e-15);
    }
  }
}

TEST(ThreeAxisRotation, CardanJacobianRows) {
  auto A = create(sequences[0]);
  const Mat3xV J = A->parDer(VecV({0.3, -0.5, 0.7}));
  const Mat3xV expected(NestedRows<double>{{1, 0, -0.479425538604203},
                                           {0, 0.955336489125606, -0.259343380052231},
                                           {0, 0.295520206661340, 0.838386643594204}});
  EXPECT_LT(relativeError(J, expected), 1e-14);
}

TEST(ThreeAxisRotation, IdentityAtZeroAngles) {
  for (const auto &s : sequences)
    EXPECT_EQ(relativeError((*create(s))(VecV(3)), SqrMat3(EYE)), 0) << s.element;
}

// parDer at a singular q throws naming the function; the value, parDerDirDer and later
// calls at regular angles are unaffected.
TEST(ThreeAxisRotation, SingularityIsReportedAndLeavesNoTrace) {
  struct Case {
    Sequence s;
    VecV singular;
  };
  const VecV regular({0.3, -0.5, 0.7});
  for (const Case &c : {Case{sequences[0], VecV({0.4, M_PI / 2, -0.2})}, Case{sequences[0], VecV({0.4, -M_PI / 2, 1})},
                        Case{sequences[2], VecV({0.4, M_PI / 2, -0.2})},
                        Case{sequences[1], VecV(3)}, Case{sequences[1], VecV({0.2, M_PI, 0.1})}}) {
    SCOPED_TRACE(std::string(c.s.element) + " at " + toString(c.singular(1)));
    auto A = create(c.s);
    const Mat3xV before = A->parDer(regular);
    for (int op = 0; op < 2; ++op) {
      try {
        if (op == 0)
          A->parDer(c.singular);
        else
          A->dirDer(VecV({1, 1, 1}), c.singular);
        ADD_FAILURE() << "no singularity reported";
      } catch (const Jorvak::JorvakError &e) {
        EXPECT_EQ(e.getErrorMessage(), "Singularity in rotation.");
        EXPECT_EQ(e.getPath(), A->getPath());
        EXPECT_NE(std::string(e.what()).find("(At Jorvak element " + A->getPath() + ")"), std::string::npos)
          << e.what();
      }
    }
    const RotMat3 R = (*A)(c.singular);
    EXPECT_LT(relativeError(SqrMat3(R * R.T()), SqrMat3(EYE)), 1e-15);
    EXPECT_NO_THROW(A->parDerDirDer(VecV({1, 1, 1}), c.singular));
    EXPECT_EQ(relativeError(A->parDer(regular), before), 0);
  }
  // Row 0 of the Cardan rotation at β = π/2 is (0, 0, 1).
  const RotMat3 R = (*create(sequences[0]))(VecV({0.4, M_PI / 2, -0.2}));
  EXPECT_NEAR(R(0, 0), 0, 1e-16);
  EXPECT_NEAR(R(0, 1), 0, 1e-16);
  EXPECT_EQ(R(0, 2), 1);
}

TEST(ThreeAxisRotation, SingularityBoundIsInclusiveAt1em13) {
  auto A = create(sequences[0]);
  // cos(π/2 − 2e-13) ≈ 2e-13: regular, and det J is that small value
  const VecV nearly({0.1, M_PI / 2 - 2e-13, 0.3});
  Mat3xV J;
  ASSERT_NO_THROW(J = A->parDer(nearly));
  EXPECT_NEAR(J(1, 1) * J(2, 2) - J(1, 2) * J(2, 1), std::cos(nearly(1)), 1e-28);
  // cos(π/2 − 0.5e-13) ≈ 0.5e-13: singular
  EXPECT_THROW(A->parDer(VecV({0.1, M_PI / 2 - 0.5e-13, 0.3})), Jorvak::JorvakError);
  // the same for the Euler angles at β just above 0
  auto Z = create(sequences[1]);
  EXPECT_NO_THROW(Z->parDer(VecV({0.1, 2e-13, 0.3})));
  EXPECT_THROW(Z->parDer(VecV({0.1, 0.5e-13, 0.3})), Jorvak::JorvakError);
}

TEST(ThreeAxisRotation, Interface) {
  for (const auto &s : sequences) {
    SCOPED_TRACE(s.element);
    auto A = create(s);
    EXPECT_EQ(A->getArgSize(), 3);
    EXPECT_EQ(A->getRetSize(), std::make_pair(3, 3));
    EXPECT_FALSE(A->constParDer());
    try {
      A->parDerParDer(VecV(3));
      ADD_FAILURE();
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "parDerParDer must be overloaded by derived class.");
    }
    ASSERT_NE(dynamic_cast<Jorvak::RotationAboutThreeAxes<VecV> *>(A.get()), nullptr);
    // Results are copies: q1, q2, q1 again gives the first result exactly.
    const VecV q1 = regularAngles(), q2 = regularAngles();
    RotMat3 R1 = (*A)(q1);
    Mat3xV J1 = A->parDer(q1);
    (*A)(q2);
    A->parDer(q2);
    EXPECT_EQ(relativeError((*A)(q1), R1), 0);
    EXPECT_EQ(relativeError(A->parDer(q1), J1), 0);
  }
}

// The sines of the last angles are reused: one object evaluated along a sequence of angles
// gives, bit for bit, what a new object gives at each of them (signed zeros, NaN included).
TEST(ThreeAxisRotation, ResultsDoNotDependOnCallOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<VecV> qs{VecV({0.0, 0.3, 0.2}), VecV({-0.0, 0.3, 0.2}),  VecV({-0.0, 0.3, -0.0}),
                             VecV({0.0, 0.3, 0.0}), VecV({nan, 0.3, 0.2}),   VecV({0.0, 0.3, 0.2}),
                             VecV({0.1, 0.3, 0.2}), VecV({0.1, -0.4, 0.2})};
  const VecV qd({0.5, -0.25, 2});
  const auto sameBits = [](const double *a, const double *b, int n) { return std::memcmp(a, b, n * sizeof(double)) == 0; };
  for (const auto &s : sequences) {
    SCOPED_TRACE(s.element);
    auto reused = create(s);
    for (const VecV &q : qs) {
      auto fresh = create(s);
      EXPECT_TRUE(sameBits((*reused)(q).ele, (*fresh)(q).ele, 9)) << q.T();
      EXPECT_TRUE(sameBits(reused->parDer(q).ele, fresh->parDer(q).ele, 9)) << q.T();
      EXPECT_TRUE(sameBits(reused->parDerDirDer(qd, q).ele, fresh->parDerDirDer(qd, q).ele, 9)) << q.T();
    }
  }
}

// A three-angle rotation without mappings of its own offers none.
TEST(ThreeAxisRotation, BaseOffersNoMapping) {
  struct Plain : Jorvak::RotationAboutThreeAxes<VecV> {
    RotMat3 operator()(const VecV &) override { return RotMat3(EYE); }
  } plain;
  EXPECT_EQ(plain.getMappingFunction(), nullptr);
  EXPECT_EQ(plain.getTransformedMappingFunction(), nullptr);
  EXPECT_EQ(plain.getArgSize(), 3);
}

// A vector shorter than the function reads is refused instead of read past its end.
TEST(ThreeAxisRotation, ShortArgumentsAreRefused) {
  auto A = create(sequences[0]);
  const VecV two({0.1, 0.2}), three({0.1, 0.2, 0.3});
  EXPECT_THROW((*A)(two), Jorvak::JorvakError);
  EXPECT_THROW(A->parDer(two), Jorvak::JorvakError);
  EXPECT_THROW(A->dirDer(two, three), Jorvak::JorvakError);
  EXPECT_THROW(A->parDerDirDer(VecV({1.0}), three), Jorvak::JorvakError);
  EXPECT_NO_THROW(A->parDerDirDer(two, three));
  try {
    (*A)(VecV());
    ADD_FAILURE();
  } catch (const Jorvak::JorvakError &e) {
    EXPECT_EQ(e.getErrorMessage(), "(RotationAboutAxesXYZ::operator()): argument of size 0, expected at least 3.");
  }
}

}

namespace {

using Mapping = Jorvak::Function<MatV(VecV)>;

struct Mappings {
  std::unique_ptr<Mapping> reference, rotated;
};
Mappings mappingsOf(Rotation &A) {
  auto &three = dynamic_cast<Jorvak::RotationAboutThreeAxes<VecV> &>(A);
  return {std::unique_ptr<Mapping>(three.getMappingFunction()),
          std::unique_ptr<Mapping>(three.getTransformedMappingFunction())};
}

// T J = I for ω in reference coordinates, T (Aᵀ J) = I for ω in rotated coordinates.
TEST(AngularVelocityMapping, InvertsTheJacobian) {
  for (const auto &s : sequences) {
    SCOPED_TRACE(s.element);
    auto A = create(s);
    Mappings m = mappingsOf(*A);
    for (int k = 0; k < 20; ++k) {
      const VecV q = regularAngles();
      const Mat3xV J = A->parDer(q);
      const SqrMat3 I(EYE);
      EXPECT_LT(relativeError(SqrMat3((*m.reference)(q) * J), I), 1e-14) << "q = " << q.T();
      EXPECT_LT(relativeError(SqrMat3((*m.rotated)(q) * ((*A)(q).T() * J)), I), 1e-14) << "q = " << q.T();
      // the mapping does not read γ, the transformed mapping not α
      VecV q0(q), q2(q);
      q0(0) += 0.7;
      q2(2) += 0.7;
      EXPECT_EQ(relativeError((*m.reference)(q2), (*m.reference)(q)), 0);
      EXPECT_EQ(relativeError((*m.rotated)(q0), (*m.rotated)(q)), 0);
    }
  }
}

TEST(AngularVelocityMapping, ConstantColumnIsExact) {
  struct Case {
    Sequence s;
    bool rotated;
    int column;
    Vec3 value;
  };
  for (const Case &c : {Case{sequences[0], false, 0, Vec3({1, 0, 0})}, Case{sequences[1], false, 2, Vec3({1, 0, 0})},
                        Case{sequences[0], true, 2, Vec3({0, 0, 1})}, Case{sequences[1], true, 2, Vec3({0, 0, 1})},
                        Case{sequences[2], false, 2, Vec3({1, 0, 0})}, Case{sequences[2], true, 0, Vec3({0, 0, 1})}}) {
    SCOPED_TRACE(std::string(c.s.element) + (c.rotated ? " transformed" : ""));
    auto A = create(c.s);
    Mappings m = mappingsOf(*A);
    Mapping &T = c.rotated ? *m.rotated : *m.reference;
    for (int k = 0; k < 5; ++k) {
      const MatV t = T(regularAngles());
      ASSERT_EQ(t.rows(), 3);
      ASSERT_EQ(t.cols(), 3);
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t(i, c.column), c.value(i));
    }
  }
}

TEST(AngularVelocityMapping, SingularAndSpecialAngles) {
  auto xyz = create(sequences[0]);
  Mappings mx = mappingsOf(*xyz);
  EXPECT_EQ(relativeError((*mx.reference)(VecV(3)), SqrMat3(EYE)), 0);
  EXPECT_EQ(relativeError((*mx.rotated)(VecV(3)), SqrMat3(EYE)), 0);
  auto zxz = create(sequences[1]);
  Mappings mz = mappingsOf(*zxz);
  for (const VecV &q : {VecV(3), VecV({0.2, M_PI, 0.1})})
    for (Mapping *T : {mz.reference.get(), mz.rotated.get()}) {
      try {
        (*T)(q);
        ADD_FAILURE();
      } catch (const Jorvak::JorvakError &e) {
        EXPECT_EQ(e.getErrorMessage(), "Singularity in rotation.");
        EXPECT_EQ(e.getPath(), T->getPath());
      }
    }
  EXPECT_THROW((*mx.reference)(VecV({0.1, M_PI / 2, 0.2})), Jorvak::JorvakError);
  auto zyx = create(sequences[2]);
  Mappings my = mappingsOf(*zyx);
  for (Mapping *T : {my.reference.get(), my.rotated.get()}) {
    EXPECT_THROW((*T)(VecV({0.1, M_PI / 2, 0.2})), Jorvak::JorvakError);
    EXPECT_NO_THROW((*T)(VecV({0.1, 0.2, 0.3})));  // later calls still work
  }
  EXPECT_THROW((*mx.rotated)(VecV({0.1, -M_PI / 2, 0.2})), Jorvak::JorvakError);
  // ZXZ at β = π/2: [−0, c, 1; 1, 0, 0; 0, −1, 0] with c = cos(π/2)
  const MatV T = (*mz.reference)(VecV({0, M_PI / 2, 0}));
  EXPECT_EQ(T(0, 0), 0);
  EXPECT_TRUE(std::signbit(T(0, 0)));
  EXPECT_EQ(T(0, 1), std::cos(M_PI / 2));
  EXPECT_EQ(relativeError(T, MatV(NestedRows<double>{{0, std::cos(M_PI / 2), 1}, {1, 0, 0}, {0, -1, 0}})), 0);
}

TEST(AngularVelocityMapping, EveryCallMakesANewObject) {
  for (const auto &s : sequences) {
    SCOPED_TRACE(s.element);
    auto A = create(s);
    Mappings first = mappingsOf(*A), second = mappingsOf(*A);
    EXPECT_NE(first.reference.get(), second.reference.get());
    EXPECT_THAT(first.reference->getName(), testing::MatchesRegex("Function_[0-9]+"));
    EXPECT_NE(first.reference->getName(), second.reference->getName());
    EXPECT_EQ(first.rotated->getParent(), nullptr);
    const VecV q = regularAngles();
    const MatV t = (*first.reference)(q);
    first.reference.reset();
    EXPECT_EQ(relativeError((*second.reference)(q), t), 0);
    EXPECT_EQ(second.reference->getArgSize(), 3);
    EXPECT_EQ(second.reference->getRetSize(), std::make_pair(0, 0));
    EXPECT_FALSE(second.reference->constParDer());
    try {
      second.rotated->parDer(q);
      ADD_FAILURE();
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "parDer must be overloaded by derived class.");
    }
  }
}

}
