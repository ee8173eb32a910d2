// Fixed-size results (RotMat3, Vec3) cost no heap allocation after a warm-up; the matrices
// of run-time width that parDer and parDerDirDer return are one allocation each, the copy.

#include <gtest/gtest.h>
#include "testsupport/allocation_counter.h"
#include "testsupport/function_fixture.h"

using namespace talvix;
using jorvak_test::allocationsOf;
using jorvak_test::createValidFunction;

namespace {

TEST(KinematicAllocations, FixedSizeResultsAllocateNothing) {
  if (!jorvak_test::allocationsCounted())
    GTEST_SKIP() << "allocations are not counted in this build";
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
    run();
    EXPECT_EQ(allocationsOf([&] {
                for (int k = 0; k < 10; ++k)
                  run();
              }),
              0);
    EXPECT_EQ(allocationsOf([&] { sink += A->parDer(q)(0, 0); }), 1);
    EXPECT_EQ(allocationsOf([&] { sink += A->parDerDirDer(qd, q)(0, 0); }), 1);
    EXPECT_TRUE(sink == sink);
  }
  auto R = createValidFunction<RotMat3(double)>("<j:RotationAboutYAxis/>");
  auto T = createValidFunction<Vec3(double)>("<j:TranslationAlongZAxis/>");
  auto P = createValidFunction<Vec3(VecV)>("<j:TranslationAlongAxesXYZ/>");
  double sink = 0;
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

}
