// Rotations by two angles: values against SciPy's from_euler, Ȧ = W(J q̇) A and the
// directional derivative of J against central differences, the constant entries.

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "kernel/functions/kinematic/rotation_about_two_axes.h"
#include "testsupport/function_fixture.h"
#include "testsupport/python_reference.h"
#include "testsupport/test_seed.h"

using namespace talvix;
using jorvak_test::relativeError;

namespace {


using jorvak_test::exactText;

TEST(RotationAboutTwoAxes, ValuesEqualScipyAndDerivativesAreConsistent) {
  struct Sequence {
    const char *element, *scipy;
    // Entry (zeroRow, zeroCol) of A is zero at any angles, e.g. row 0 for XY is (cos β, 0, sin β);
    // oneRow is the row of the first axis, where column 0 of J holds its 1.
    int zeroRow, zeroCol, oneRow;
  };
  for (const Sequence &s : {Sequence{"RotationAboutAxesXY", "XY", 0, 1, 0}, Sequence{"RotationAboutAxesXZ", "XZ", 0, 2, 0},
                            Sequence{"RotationAboutAxesYZ", "YZ", 1, 2, 1}}) {
    SCOPED_TRACE(s.element);
    auto f = jorvak_test::createValidFunction<RotMat3(VecV)>("<j:" + std::string(s.element) + "/>");
    EXPECT_EQ(f->getArgSize(), 2);
    EXPECT_FALSE(f->constParDer());
    std::uniform_real_distribution<double> u(-M_PI, M_PI);
    std::vector<VecV> qs;
    // Flat argument list: the sequence name, then two angles per sample, so 20 samples make 41
    // arguments and line k must answer qs[k].
    std::vector<std::string> args{s.scipy};
    for (int k = 0; k < 20; ++k) {
      qs.push_back(VecV({u(jorvak_test::randomEngine()), u(jorvak_test::randomEngine())}));
      args.push_back(exactText(qs.back()(0)));
      args.push_back(exactText(qs.back()(1)));
    }
    const auto lines = jorvak_test::pythonLines(KINEMATIC_TEST_DIR "/scipy_euler.py", args);
    // Guards the indexing of lines[k] below against short output.
    ASSERT_EQ(lines.size(), qs.size());
    // Central differences err by about h² in truncation and eps/h ≈ 2e-10 in rounding, both well
    // under the 1e-8 bounds below.
    const double h = 1e-6;
    for (size_t k = 0; k < qs.size(); ++k) {
      const VecV &q = qs[k];
      const RotMat3 A = (*f)(q);
      // The reference entries are in row-major order: A(1, 2) is compared with item 5.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          EXPECT_NEAR(A(i, j), std::stod(lines[k].at(3 * i + j)), 1e-13);
      EXPECT_EQ(A(s.zeroRow, s.zeroCol), 0);
      const VecV qd({0.7, -1.3});
      const Mat3xV J = f->parDer(q);
      // The first axis does not turn with q, so column 0 of J is constant and column 0 of D has to
      // be exactly 0.
      EXPECT_EQ(J(s.oneRow, 0), 1);
      const Vec3 w = f->dirDer(qd, q);
      const SqrMat3 Ad = (SqrMat3((*f)(VecV(q + h * qd))) - SqrMat3((*f)(VecV(q - h * qd)))) / (2 * h);
      EXPECT_LE(relativeError(Ad, SqrMat3(jorvak_test::skewMatrix(w) * SqrMat3(A))), 1e-8);
      const Mat3xV Jd = (f->parDer(VecV(q + h * qd)) - f->parDer(VecV(q - h * qd))) / (2 * h);
      const Mat3xV D = f->parDerDirDer(qd, q);
      EXPECT_LE(relativeError(D, Jd), 1e-8);
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(D(i, 0), 0);
    }
    EXPECT_THROW(f->parDerParDer(VecV({0, 0})), std::runtime_error);
  }
}

} // namespace
