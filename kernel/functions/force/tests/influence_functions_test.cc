// Influence functions: the constant coupling for any two points, the flexibility only where
// the contour parameters of the two points coincide, and refused input.

#include <cmath>
#include <string>
#include <gtest/gtest.h>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contours/contour.h"
#include "kernel/functions/force/influence_functions.h"
#include "testsupport/function_fixture.h"

using namespace talvix;

namespace {

using Influence = Jorvak::Function<double(Jorvak::InfluencePoint, Jorvak::InfluencePoint)>;

// A contour whose parameters are the x and y of the world position.
class PlaneParameters : public Jorvak::Contour {
  public:
    PlaneParameters() : Contour("C") {}
    Jorvak::ContactKinematics *findContactPairingWith(const std::type_info &, const std::type_info &) override {
      return nullptr;
    }
    Vec2 evalZeta(const Vec3 &r) override { return Vec2({r(0), r(1)}); }
};

// A frame at r whose position is up to date.
struct FrameAt : Jorvak::ContourFrame {
  explicit FrameAt(const Vec3 &r) : ContourFrame("P") {
    setPosition(r);
    setUpdatePositions(false);
  }
};

TEST(InfluenceFunctions, ConstantAndFlexibility) {
  auto constant = jorvak_test::createValidFunction<double(Jorvak::InfluencePoint, Jorvak::InfluencePoint)>(
      "<j:ConstantInfluenceFunction contourName1=\"../C1\" contourName2=\"../C2\"><j:CouplingValue>0.25</j:CouplingValue>"
      "</j:ConstantInfluenceFunction>");
  EXPECT_EQ((*constant)({nullptr, nullptr}, {nullptr, nullptr}), 0.25);

  auto flexibility = jorvak_test::createValidFunction<double(Jorvak::InfluencePoint, Jorvak::InfluencePoint)>(
      "<j:FlexibilityInfluenceFunction><j:Flexibility>0.000001</j:Flexibility></j:FlexibilityInfluenceFunction>");
  PlaneParameters c1, c2;
  FrameAt p(Vec3({0.3, -0.2, 1})), same(Vec3({0.3, -0.2, 5})), near(Vec3({0.3, -0.2 + 1e-10, 1})),
      nan(Vec3({NAN, 0, 0}));
  EXPECT_EQ((*flexibility)({&c1, &p}, {&c1, &p}), 0.000001);
  EXPECT_EQ((*flexibility)({&c1, &p}, {&c2, &same}), 0.000001);  // parameters only, not contours
  EXPECT_EQ((*flexibility)({&c1, &p}, {&c1, &near}), 0);
  EXPECT_EQ((*flexibility)({&c1, &nan}, {&c1, &nan}), 0);
  EXPECT_EQ(Jorvak::FlexibilityInfluenceFunction()({&c1, &p}, {&c1, &p}), 0);
  EXPECT_THROW(flexibility->dirDer1({nullptr, nullptr}, {&c1, &p}, {&c1, &p}), std::runtime_error);
}

TEST(InfluenceFunctions, MissingOrNegativeValueIsALocatedError) {
  using Sig = double(Jorvak::InfluencePoint, Jorvak::InfluencePoint);
  EXPECT_EQ(jorvak_test::factoryErrorMismatch(
                [] { jorvak_test::createFunction<Sig>("<j:ConstantInfluenceFunction/>"); },
                "'CouplingValue' is missing", "ConstantInfluenceFunction"),
            "");
  EXPECT_EQ(jorvak_test::factoryErrorMismatch(
                [] {
                  jorvak_test::createFunction<Sig>(
                      "<j:FlexibilityInfluenceFunction><j:Flexibility>small</j:Flexibility></j:FlexibilityInfluenceFunction>");
                },
                "", "Flexibility"),
            "");
  // A compliance below 0 leaves the contact's complementarity problem without a solution.
  EXPECT_EQ(jorvak_test::factoryErrorMismatch(
                [] {
                  jorvak_test::createFunction<Sig>(
                      "<j:FlexibilityInfluenceFunction><j:Flexibility>-1e-6</j:Flexibility></j:FlexibilityInfluenceFunction>");
                },
                "Flexibility must be ≥ 0, not -1e-06", "Flexibility"),
            "");
}

} // namespace
