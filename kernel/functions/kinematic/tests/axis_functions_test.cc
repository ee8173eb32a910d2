// Translations along and rotations about the coordinate axes, translations along two and
// three axes: values, constant derivatives, and the variant the factory picks.

#include <cmath>
#include <memory>
#include <string>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "kernel/core/dom_eval_exception_stack.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/functions/kinematic/rotation_about_axis.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/functions/kinematic/translation_along_axis.h"
#include "testsupport/function_fixture.h"

using namespace talvix;
using jorvak_test::createFunction;
using jorvak_test::createValidFunction;
using jorvak_test::relativeError;

namespace {

std::string element(const std::string &name) { return "<j:" + name + "/>"; }

// Relies on a default-constructed Vec3 being zero, so only the k-th entry has to be set.
Vec3 unit(int k) {
  Vec3 a;
  a(k) = 1;
  return a;
}

// Letter k names the axis whose direction is unit(k), so one index drives both the element name
// and the expected values.
const char *const axes = "XYZ";

// The VecV and double variants come from the same element name; the wanted signature alone selects
// between them. Comparisons with a relative error of exactly 0 work because a translation only
// copies or scales its argument.
TEST(TranslationAlongAxis, BothVariants) {
  for (int k = 0; k < 3; ++k) {
    const std::string name = std::string("TranslationAlong") + axes[k] + "Axis";
    SCOPED_TRACE(name);
    auto fv = createValidFunction<Vec3(VecV)>(element(name));
    auto fd = createValidFunction<Vec3(double)>(element(name));
    const Vec3 expected = 2.5 * unit(k);
    EXPECT_EQ(relativeError((*fv)(VecV({2.5})), expected), 0);
    EXPECT_EQ(relativeError((*fd)(2.5), expected), 0);
    // only component 0 of the argument counts; evaluations do not accumulate
    EXPECT_EQ(relativeError((*fv)(VecV({-3, 7})), -3.0 * unit(k)), 0);
    EXPECT_EQ(relativeError((*fd)(-3), -3.0 * unit(k)), 0);
    // constant derivatives, whatever the argument
    const Mat3xV J = fv->parDer(VecV({9.0}));
    // An assertion that ends the test, because col(0) below needs an existing column.
    ASSERT_EQ(J.cols(), 1);
    EXPECT_EQ(relativeError(J.col(0), unit(k)), 0);
    EXPECT_EQ(relativeError(fd->parDer(9), unit(k)), 0);
    // Mat3xV(1) is a zero 3 x 1 matrix: a constant Jacobian has no derivative along any direction.
    EXPECT_EQ(relativeError(fv->parDerDirDer(VecV({1.0}), VecV({9.0})), Mat3xV(1)), 0);
    EXPECT_EQ(relativeError(fd->parDerDirDer(1, 9), Vec3()), 0);
    EXPECT_EQ(relativeError(fv->dirDer(VecV({2.0}), VecV({1.0})), 2.0 * unit(k)), 0);
    EXPECT_EQ(relativeError(fd->dirDer(2, 1), 2.0 * unit(k)), 0);
    EXPECT_EQ(relativeError(fd->dirDerDirDer(2, 3, 1), Vec3()), 0);
    // The pointer to the talvix base makes these queries go through the base interface, so they
    // must reach the overrides virtually.
    for (auto *f : {static_cast<talvix::Function<Vec3(double)> *>(fd.get())}) {
      EXPECT_TRUE(f->constParDer());
      EXPECT_EQ(f->getArgSize(), 1);
      EXPECT_EQ(f->getRetSize(), std::make_pair(3, 1));
    }
    EXPECT_TRUE(fv->constParDer());
    EXPECT_EQ(fv->getArgSize(), 1);
    EXPECT_EQ(fv->getRetSize(), std::make_pair(3, 1));
    EXPECT_EQ(fv->getDependency(), nullptr);
    // An empty vector has no component 0 and is refused, while the longer (-3, 7) above is
    // accepted: the argument size is a minimum, not an exact length.
    EXPECT_THROW((*fv)(VecV()), Jorvak::JorvakError);
  }
}

TEST(RotationAboutAxis, BothVariants) {
  for (int k = 0; k < 3; ++k) {
    const std::string name = std::string("RotationAbout") + axes[k] + "Axis";
    SCOPED_TRACE(name);
    auto fv = createValidFunction<RotMat3(VecV)>(element(name));
    auto fd = createValidFunction<RotMat3(double)>(element(name));
    // Exact, since sin(0) = 0 and cos(0) = 1 without rounding.
    EXPECT_EQ(relativeError((*fd)(0), SqrMat3(EYE)), 0);
    // The angles cover three sign pairs of (sin, cos): 0.3 gives (+, +), -1.7 gives (-, -) and 2.9
    // gives (+, -). A swapped function or a lost sign therefore shows.
    for (double phi : {0.3, -1.7, 2.9}) {
      const RotMat3 R = (*fd)(phi);
      // R(−φ) = R(φ)ᵀ and their product is the identity
      EXPECT_EQ(relativeError((*fd)(-phi), R.T()), 0);
      // The product rounds and needs a tolerance. The transpose check above needs none, because
      // negating the angle only flips the sign of the sine.
      EXPECT_LT(relativeError(SqrMat3(R * (*fd)(-phi)), SqrMat3(EYE)), 1e-15);
      // the VecV variant reads component 0 only
      EXPECT_EQ(relativeError((*fv)(VecV({phi, 5.0})), R), 0);
      // row and column of the axis stay those of the identity; a right-handed turn
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(R(k, i), i == k ? 1 : 0);
        EXPECT_EQ(R(i, k), i == k ? 1 : 0);
      }
      // The two axes after k in cyclic order. For k = 1 (Y) they are i = 2 and j = 0, so the
      // positive sine is expected at R(0, 2), which is what a right-handed turn about Y has.
      const int i = (k + 1) % 3, j = (k + 2) % 3;
      EXPECT_EQ(R(j, i), std::sin(phi));
      EXPECT_EQ(R(i, i), std::cos(phi));
    }
    // a matrix returned earlier keeps its values
    const RotMat3 first = (*fd)(0.5);
    (*fd)(1.0);
    EXPECT_EQ(relativeError(first, (*fd)(0.5)), 0);
    // quarter turn: axis i goes to axis j
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    // In double precision cos(M_PI / 2) is about 6e-17 rather than 0, hence the tolerance just
    // above it.
    EXPECT_LT(relativeError(Vec3((*fd)(M_PI / 2) * unit(i)), unit(j)), 1e-16);
    // the axis is the angular velocity of a unit rate
    EXPECT_EQ(relativeError(fv->parDer(VecV({0.7})).col(0), unit(k)), 0);
    EXPECT_EQ(relativeError(fd->parDer(0.7), unit(k)), 0);
    EXPECT_EQ(relativeError(fd->dirDer(2.5, 0.7), 2.5 * unit(k)), 0);
    EXPECT_EQ(relativeError(fv->parDerDirDer(VecV({1.0}), VecV({0.7})), Mat3xV(1)), 0);
    // The Jacobian is the fixed axis, so the second directional derivative vanishes for whatever
    // rates are given.
    EXPECT_EQ(relativeError(fd->dirDerDirDer(1, 2, 0.7), Vec3()), 0);
    EXPECT_TRUE(fv->constParDer());
    EXPECT_TRUE(fd->constParDer());
    EXPECT_EQ(fv->getArgSize(), 1);
    EXPECT_EQ(fd->getRetSize(), std::make_pair(3, 3));
    try {
      // The second partial derivative is not provided, so the call must end in the base class's
      // exception; returning normally reaches ADD_FAILURE.
      fd->parDerParDer(0);
      ADD_FAILURE();
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "parDerParDer must be overloaded by derived class.");
    }
  }
}

TEST(TranslationAlongAxes, Table) {
  // One row per class: n is the argument size, and value and direction hold zero on each axis the
  // class does not move along. This pins down which argument entry goes to which axis.
  struct Case {
    const char *name;
    int n;
    Vec3 value;      // at q = (1.5, −2[, 4])
    Vec3 direction;  // dirDer at d = (4, 5[, 6])
  };
  const Case cases[] = {
    {"TranslationAlongAxesXY", 2, Vec3({1.5, -2, 0}), Vec3({4, 5, 0})},
    {"TranslationAlongAxesXZ", 2, Vec3({1.5, 0, -2}), Vec3({4, 0, 5})},
    {"TranslationAlongAxesYZ", 2, Vec3({0, 1.5, -2}), Vec3({0, 4, 5})},
    {"TranslationAlongAxesXYZ", 3, Vec3({1.5, -2, 4}), Vec3({4, 5, 6})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto f = createValidFunction<Vec3(VecV)>(element(c.name));
    EXPECT_EQ(f->getArgSize(), c.n);
    EXPECT_EQ(f->getRetSize(), std::make_pair(3, 1));
    EXPECT_TRUE(f->constParDer());
    (*f)(VecV({7, 8, 9}));
    // entries beyond the argument size are ignored; nothing accumulates
    EXPECT_EQ(relativeError((*f)(VecV({1.5, -2, 4, 99})), c.value), 0);
    const VecV d({4, 5, 6});
    // RangeV includes both ends, so n = 2 takes entries 0 and 1, that is (4, 5). The point is a
    // zero vector of length n, as the derivative does not depend on it.
    EXPECT_EQ(relativeError(f->dirDer(VecV(d(RangeV(0, c.n - 1))), VecV(c.n)), c.direction), 0);
    Mat3xV J = f->parDer(VecV(c.n));
    ASSERT_EQ(J.cols(), c.n);
    // Without an offset the function is linear, so J times q must give the value again. For XZ the
    // columns are the x and z directions, and (1.5, -2) gives (1.5, 0, -2).
    EXPECT_EQ(relativeError(Vec3(J * VecV({1.5, -2, 4})(RangeV(0, c.n - 1))), c.value), 0);
    J(0, 0) = 42;  // a copy
    // Writing to the returned matrix must not reach the function, whose next result still has its
    // own entry.
    EXPECT_NE(f->parDer(VecV(c.n))(0, 0), 42);
    const Mat3xV dJ = f->parDerDirDer(VecV(c.n), VecV(c.n));
    EXPECT_EQ(relativeError(dJ, Mat3xV(c.n)), 0);
    EXPECT_EQ(relativeError(f->dirDerDirDer(VecV(c.n), VecV(c.n), VecV(c.n)), Vec3()), 0);
    // One entry too few is refused, whereas the extra entry 99 above was ignored.
    EXPECT_THROW((*f)(VecV(c.n - 1)), Jorvak::JorvakError);
  }
}

// The wanted type picks the variant; a type no variant has gets the factory's stack.
TEST(KinematicRegistration, WantedTypePicksTheVariant) {
  auto v = createValidFunction<Vec3(VecV)>(element("TranslationAlongXAxis"));
  EXPECT_NE(dynamic_cast<Jorvak::TranslationAlongXAxis<VecV> *>(v.get()), nullptr);
  auto d = createValidFunction<RotMat3(double)>(element("RotationAboutZAxis"));
  EXPECT_NE(dynamic_cast<Jorvak::RotationAboutZAxis<double> *>(d.get()), nullptr);
  try {
    // This element has a VecV variant only, so asking for a function of double leaves one
    // candidate, and that one cannot be cast. The stack reports it as 1 of 1.
    createValidFunction<Vec3(double)>(element("TranslationAlongAxesXY"));
    ADD_FAILURE();
  } catch (const Jorvak::DOMEvalExceptionStack &e) {
    EXPECT_NE(std::string(e.what()).find("Not shown are 1 of 1 objects which are not castable"), std::string::npos)
      << e.what();
  }
  // Classes without settings of their own keep the function base's reading.
  const auto refuseName = [](auto create, const char *name) {
    SCOPED_TRACE(name);
    // The creating call is passed in because the signature differs between translations and
    // rotations. An exception of another type is not caught here and fails the test.
    try {
      create("<j:" + std::string(name) + " name=\"x\"/>");
      ADD_FAILURE();
    } catch (const Plexary::DOMEvalException &e) {
      EXPECT_NE(std::string(e.what()).find("No 'name' attribute allowed for Function's."), std::string::npos)
        << e.what();
    }
  };
  for (const char *name : {"TranslationAlongYAxis", "TranslationAlongAxesYZ"})
    refuseName([](const std::string &xml) { createFunction<Vec3(VecV)>(xml); }, name);
  for (const char *name : {"RotationAboutXAxis", "RotationAboutAxesZXZ"})
    refuseName([](const std::string &xml) { createFunction<RotMat3(VecV)>(xml); }, name);
}

// The objects are constructed directly, without the factory, so the name must come from
// construction itself. MatchesRegex has to match the whole name, and the two names must differ
// although the class is the same.
TEST(KinematicRegistration, DefaultName) {
  Jorvak::TranslationAlongZAxis<double> a, b;
  EXPECT_THAT(a.getName(), testing::MatchesRegex("Function_[0-9]+"));
  EXPECT_NE(a.getName(), b.getName());
}

}
