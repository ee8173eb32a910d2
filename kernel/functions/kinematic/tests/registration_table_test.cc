// The kinematic registration table: every element name gives, for each wanted type, the
// class of its row (the VecV variant for generalized positions, the double variant for
// time), and a wanted type without a row is refused.

#include <memory>
#include <string>
#include <typeinfo>
#include <gtest/gtest.h>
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

template<class Sig> const std::type_info *created(const Row &r) {
  auto f = jorvak_test::createValidFunction<Sig>("<j:" + r.element + ">" + r.children + "</j:" + r.element + ">");
  const auto &object = *f;
  return &typeid(object);
}

TEST(KinematicRegistration, EveryElementNameGivesTheClassOfItsRow) {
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

} // namespace
