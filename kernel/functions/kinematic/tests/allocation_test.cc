// Fixed-size results (RotMat3, Vec3) cost no heap allocation after a warm-up; the matrices
// of run-time width that parDer and parDerDirDer return are one allocation each, the copy,
// and their in-place forms none.

#include <gtest/gtest.h>
#include "kernel/core/jorvak_error.h"
#include "kernel/functions/kinematic/in_place_forms.h"
#include "kernel/functions/kinematic/rotation_about_three_axes.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/function_fixture.h"

using namespace talvix;
using jorvak_test::allocationsOf;
using jorvak_test::createValidFunction;

namespace {

TEST(KinematicAllocations, FixedSizeResultsAllocateNothing) {
  // Nearly all this test checks is a count, so it is skipped as a whole; the in-place test below
  // still compares values and drops only its counts.
  if (!jorvak_test::allocationsCounted())
    GTEST_SKIP() << "allocations are not counted in this build";
  // β = -0.5 keeps sin β (about -0.48) and cos β (about 0.88) away from zero, so neither rotation
  // is singular here; a singular β would make dirDer throw.
  const VecV q({0.3, -0.5, 0.7}), qd({0.1, 0.2, -0.3}), qd2({1, 2, 3});
  for (const char *name : {"<j:RotationAboutAxesXYZ/>", "<j:RotationAboutAxesZXZ/>"}) {
    SCOPED_TRACE(name);
    auto A = createValidFunction<RotMat3(VecV)>(name);
    double sink = 0;
    const auto run = [&] {
      sink += (*A)(q)(0, 0);
      sink += A->dirDer(qd, q)(0);
      sink += A->dirDerDirDer(qd2, qd, q)(0);
    };
    // One run outside the counter, so that anything allocated only at a first call is not counted
    // below.
    run();
    EXPECT_EQ(allocationsOf([&] {
                for (int k = 0; k < 10; ++k)
                  run();
              }),
              0);
    EXPECT_EQ(allocationsOf([&] { sink += A->parDer(q)(0, 0); }), 1);
    EXPECT_EQ(allocationsOf([&] { sink += A->parDerDirDer(qd, q)(0, 0); }), 1);
    // Fails only for NaN, and it uses sink, so the results summed above are needed.
    EXPECT_TRUE(sink == sink);
  }
  auto R = createValidFunction<RotMat3(double)>("<j:RotationAboutYAxis/>");
  auto T = createValidFunction<Vec3(double)>("<j:TranslationAlongZAxis/>");
  auto P = createValidFunction<Vec3(VecV)>("<j:TranslationAlongAxesXYZ/>");
  double sink = 0;
  // With a double argument parDer returns a Vec3 instead of a matrix of run-time width, so here it
  // belongs to the calls that must not allocate.
  EXPECT_EQ(allocationsOf([&] {
              for (int k = 0; k < 10; ++k) {
                sink += (*R)(0.1 * k)(0, 0) + R->parDer(0.1)(1) + R->dirDer(2, 0.1)(1);
                sink += (*T)(0.1 * k)(2) + T->parDer(0.1)(2);
                sink += (*P)(q)(1);
              }
            }),
            0);
  EXPECT_TRUE(sink == sink);
}

// The in-place forms of the rotations whose Jacobian changes with the angles and of the
// angular-velocity mappings give what the forms that return new matrices give, allocate
// nothing, and refuse storage of another shape.
TEST(KinematicAllocations, InPlaceFormsAllocateNothing) {
  const VecV q({0.3, -0.5, 0.7}), qd({0.1, 0.2, -0.3});
  // Exact equality is right because both forms copy the same buffer, filled by the same code. The
  // shapes are compared first, so that B is never indexed outside its size.
  const auto same = [](const auto &A, const auto &B) {
    bool equal = A.rows() == B.rows() && A.cols() == B.cols();
    for (int i = 0; equal && i < A.rows(); ++i)
      for (int k = 0; k < A.cols(); ++k) equal = equal && A(i, k) == B(i, k);
    return equal;
  };
  // Gives the message of a JorvakError, or an empty string if f returns normally. The searches
  // below then find nothing and fail, so a missing refusal is noticed.
  const auto shapeError = [](const std::function<void()> &f) {
    try {
      f();
    } catch (const Jorvak::JorvakError &e) {
      return e.getErrorMessage();
    }
    return std::string();
  };
  for (const char *name : {"<j:RotationAboutAxesXYZ/>", "<j:RotationAboutAxesZXZ/>", "<j:RotationAboutAxesZYX/>",
                           "<j:RotationAboutAxesXY/>", "<j:RotationAboutAxesXZ/>", "<j:RotationAboutAxesYZ/>"}) {
    SCOPED_TRACE(name);
    auto A = createValidFunction<RotMat3(VecV)>(name);
    // A cast sideways: InPlaceJacobians is a second base class beside the function base, so it is
    // reached through the complete object.
    auto *inPlace = dynamic_cast<Jorvak::InPlaceJacobians *>(A.get());
    ASSERT_NE(inPlace, nullptr);
    const int n = A->getArgSize();
    // wrong has one column too many: for the two-angle rotations it is 3 x 3 where 3 x 2 is
    // expected.
    Mat3xV J(n), dJ(n), wrong(n + 1);
    const auto run = [&] {
      inPlace->parDerInPlace(q, J);
      inPlace->parDerDirDerInPlace(qd, q, dJ);
    };
    run();
    EXPECT_TRUE(same(J, A->parDer(q)));
    EXPECT_TRUE(same(dJ, A->parDerDirDer(qd, q)));
    if (jorvak_test::allocationsCounted()) {
      EXPECT_EQ(allocationsOf(run), 0);
    }
    EXPECT_NE(shapeError([&] { inPlace->parDerInPlace(q, wrong); }).find("::parDer): result storage of size 3 x " +
                                                                          std::to_string(n + 1) + ", expected 3 x " +
                                                                          std::to_string(n) + "."),
              std::string::npos);
    EXPECT_NE(shapeError([&] { inPlace->parDerDirDerInPlace(qd, q, wrong); }).find("::parDerDirDer): result storage"),
              std::string::npos);
    // The two-angle rotations do not derive from this base, so the cast gives null and they skip
    // the mapping checks.
    if (auto *three = dynamic_cast<Jorvak::RotationAboutThreeAxes<VecV> *>(A.get()))
      for (auto *mapping : {three->getMappingFunction(), three->getTransformedMappingFunction()}) {
        // The caller owns each mapping. A null mapping would also fail the assertion below, since
        // casting null gives null.
        std::unique_ptr<Jorvak::Function<MatV(VecV)>> owner(mapping);
        auto *value = dynamic_cast<Jorvak::InPlaceMatrixValue *>(mapping);
        ASSERT_NE(value, nullptr);
        MatV T(3, 3), wrongT(3, 2);
        value->valueInPlace(q, T);
        EXPECT_TRUE(same(T, (*mapping)(q)));
        if (jorvak_test::allocationsCounted()) {
          // Evaluated at qd instead of q, so the count covers an argument that differs from the
          // previous one.
          EXPECT_EQ(allocationsOf([&] { value->valueInPlace(qd, T); }), 0);
        }
        EXPECT_NE(shapeError([&] { value->valueInPlace(q, wrongT); }).find("result storage of size 3 x 2, expected 3 x 3."),
                  std::string::npos);
      }
  }
}

}
