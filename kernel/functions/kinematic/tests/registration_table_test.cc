// The kinematic registration table: every element name gives, for each wanted type, the
// class of its row (the VecV variant for generalized positions, the double variant for
// time), and a wanted type without a row is refused.

#include <memory>
#include <string>
#include <typeinfo>
#include <gtest/gtest.h>
#include "kernel/functions/kinematic/in_place_forms.h"
#include "kernel/functions/kinematic/linear_translation.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/rotation_about_axes_zxz.h"
#include "kernel/functions/kinematic/rotation_about_axes_zyx.h"
#include "kernel/functions/kinematic/rotation_about_axis.h"
#include "kernel/functions/kinematic/rotation_about_fixed_axis.h"
#include "kernel/functions/kinematic/rotation_about_two_axes.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/functions/kinematic/translation_along_axis.h"
#include "kernel/functions/kinematic/translation_along_fixed_axis.h"
#include "testsupport/function_fixture.h"

using namespace talvix;
using namespace Jorvak;

namespace {

struct Row {
  std::string element, children;
  const std::type_info *ofPositions, *ofTime;  // null: no variant of that argument
};

const std::string vectors = "<j:translationVectors>[1;0;0]</j:translationVectors>";
const std::string axisT = "<j:axisOfTranslation>[1;0;0]</j:axisOfTranslation>";
const std::string axisR = "<j:axisOfRotation>[1;0;0]</j:axisOfRotation>";
const Row translations[] = {
    {"LinearTranslation", vectors, &typeid(LinearTranslation<VecV>), nullptr},
    {"TranslationAlongAxesXY", "", &typeid(TranslationAlongAxesXY<VecV>), nullptr},
    {"TranslationAlongAxesXYZ", "", &typeid(TranslationAlongAxesXYZ<VecV>), nullptr},
    {"TranslationAlongAxesXZ", "", &typeid(TranslationAlongAxesXZ<VecV>), nullptr},
    {"TranslationAlongAxesYZ", "", &typeid(TranslationAlongAxesYZ<VecV>), nullptr},
    {"TranslationAlongFixedAxis", axisT, &typeid(TranslationAlongFixedAxis<VecV>),
     &typeid(TranslationAlongFixedAxis<double>)},
    {"TranslationAlongXAxis", "", &typeid(TranslationAlongXAxis<VecV>), &typeid(TranslationAlongXAxis<double>)},
    {"TranslationAlongYAxis", "", &typeid(TranslationAlongYAxis<VecV>), &typeid(TranslationAlongYAxis<double>)},
    {"TranslationAlongZAxis", "", &typeid(TranslationAlongZAxis<VecV>), &typeid(TranslationAlongZAxis<double>)},
};
const Row rotations[] = {
    {"RotationAboutAxesXY", "", &typeid(RotationAboutAxesXY<VecV>), nullptr},
    {"RotationAboutAxesXYZ", "", &typeid(RotationAboutAxesXYZ<VecV>), nullptr},
    {"RotationAboutAxesXZ", "", &typeid(RotationAboutAxesXZ<VecV>), nullptr},
    {"RotationAboutAxesYZ", "", &typeid(RotationAboutAxesYZ<VecV>), nullptr},
    {"RotationAboutAxesZXZ", "", &typeid(RotationAboutAxesZXZ<VecV>), nullptr},
    {"RotationAboutAxesZYX", "", &typeid(RotationAboutAxesZYX<VecV>), nullptr},
    {"RotationAboutFixedAxis", axisR, &typeid(RotationAboutFixedAxis<VecV>), &typeid(RotationAboutFixedAxis<double>)},
    {"RotationAboutXAxis", "", &typeid(RotationAboutXAxis<VecV>), &typeid(RotationAboutXAxis<double>)},
    {"RotationAboutYAxis", "", &typeid(RotationAboutYAxis<VecV>), &typeid(RotationAboutYAxis<double>)},
    {"RotationAboutZAxis", "", &typeid(RotationAboutZAxis<VecV>), &typeid(RotationAboutZAxis<double>)},
};

std::string text(const Row &r) { return "<j:" + r.element + ">" + r.children + "</j:" + r.element + ">"; }

template<class Sig> const std::type_info *created(const Row &r) {
  auto f = jorvak_test::createValidFunction<Sig>(text(r));
  const auto &object = *f;
  return &typeid(object);
}

TEST(KinematicRegistration, EveryElementNameGivesTheClassOfItsRow) {
  // the linear translation's double variant reads a 3-vector as well
  EXPECT_EQ(*created<Vec3(double)>({"LinearTranslation", vectors, nullptr, nullptr}), typeid(LinearTranslation<double>));
  for (const Row &r : translations) {
    SCOPED_TRACE(r.element);
    EXPECT_EQ(*created<Vec3(VecV)>(r), *r.ofPositions);
    if (r.ofTime) {
      EXPECT_EQ(*created<Vec3(double)>(r), *r.ofTime);
    }
  }
  for (const Row &r : rotations) {
    SCOPED_TRACE(r.element);
    EXPECT_EQ(*created<RotMat3(VecV)>(r), *r.ofPositions);
    if (r.ofTime) {
      EXPECT_EQ(*created<RotMat3(double)>(r), *r.ofTime);
    } else {
      EXPECT_THROW(created<RotMat3(double)>(r), std::exception);
    }
  }
}

// A function whose Jacobian changes with the positions is evaluated at every step: it must
// offer the in-place forms, or the rigid body would allocate a new Jacobian each time.
TEST(KinematicRegistration, StateDependentJacobiansHaveTheirInPlaceForms) {
  int stateDependent = 0;
  const auto check = [&](auto f, const Row &r) {
    SCOPED_TRACE(r.element);
    if (f->constParDer()) return;
    ++stateDependent;
    EXPECT_NE(dynamic_cast<InPlaceJacobians *>(f.get()), nullptr);
  };
  for (const Row &r : translations) check(jorvak_test::createValidFunction<Vec3(VecV)>(text(r)), r);
  for (const Row &r : rotations) check(jorvak_test::createValidFunction<RotMat3(VecV)>(text(r)), r);
  EXPECT_EQ(stateDependent, 6);  // the six rotations about two and three axes
}

} // namespace
