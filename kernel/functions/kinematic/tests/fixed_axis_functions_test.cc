// Linear translation and translation and rotation about a fixed axis: values, constant
// derivatives, SciPy's from_rotvec, and refused input located at its element.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "kernel/core/jorvak_error.h"
#include "kernel/functions/kinematic/linear_translation.h"
#include "kernel/functions/kinematic/rotation_about_fixed_axis.h"
#include "kernel/functions/kinematic/translation_along_fixed_axis.h"
#include "testsupport/python_reference.h"
#include "testsupport/function_fixture.h"

using namespace talvix;

namespace {

// The children go in verbatim, so a case can leave an element out or give it a wrong shape.
std::string translation(const std::string &children) {
  return "<j:LinearTranslation>" + children + "</j:LinearTranslation>";
}

// The value is A q + offset, with A from translationVectors, so the derivative is A itself. The
// first function takes a vector and has two columns; the second takes a scalar and has one.
TEST(LinearTranslation, ValuesAndConstantDerivatives) {
  auto f = jorvak_test::createValidFunction<Vec3(VecV)>(
      translation("<j:translationVectors>[1,0;0,1;0,0]</j:translationVectors><j:offset>[0;0;5]</j:offset>"));
  // The argument size is not set separately: it follows from the two columns of the matrix.
  EXPECT_EQ(f->getArgSize(), 2);
  // A q = (1, 2, 0), and the offset adds 5 to the last entry.
  EXPECT_TRUE(jorvak_test::sameValues((*f)(VecV({1, 2})), Vec3({1, 2, 5})));
  const Mat3xV J = f->parDer(VecV({1, 2}));
  EXPECT_EQ(J.cols(), 2);
  EXPECT_EQ(J(0, 0), 1);
  EXPECT_EQ(J(1, 1), 1);
  EXPECT_EQ(J(2, 1), 0);
  // The offset drops out of the derivative: A (3, 4) = (3, 4, 0), whatever the point.
  EXPECT_TRUE(jorvak_test::sameValues(f->dirDer(VecV({3, 4}), VecV({1, 2})), Vec3({3, 4, 0})));
  EXPECT_TRUE(f->constParDer());
  EXPECT_TRUE(jorvak_test::sameValues(f->parDerDirDer(VecV({1, 1}), VecV({1, 2})), Mat3xV(2)));
  EXPECT_THROW((*f)(VecV({1})), Jorvak::JorvakError);  // the argument must fill A's columns

  auto g = jorvak_test::createValidFunction<Vec3(double)>(
      translation("<j:translationVectors>[0;0;2]</j:translationVectors><j:offset>[1;0;0]</j:offset>"));
  // 3 · (0, 0, 2) + (1, 0, 0) = (1, 0, 6).
  EXPECT_TRUE(jorvak_test::sameValues((*g)(3), Vec3({1, 0, 6})));
  EXPECT_TRUE(jorvak_test::sameValues(g->parDer(3), Vec3({0, 0, 2})));
  EXPECT_TRUE(jorvak_test::sameValues(g->parDerDirDer(1, 3), Vec3()));
  EXPECT_THROW(g->parDerParDer(3), std::runtime_error);

  // Constructed without the factory, the function has no columns and a zero offset. It is still
  // usable and maps an empty argument to zero; setting a matrix with three columns then changes
  // the argument size to 3.
  Jorvak::LinearTranslation<VecV> empty;
  EXPECT_EQ(empty.getArgSize(), 0);
  EXPECT_TRUE(jorvak_test::sameValues(empty(VecV()), Vec3()));
  empty.setTranslationVectors(Mat3xV(3));
  EXPECT_EQ(empty.getArgSize(), 3);
}

TEST(LinearTranslation, RefusedTranslationVectors) {
  // Input for one refusal, with the message expected and the element at which the error must be
  // located.
  struct Case {
    std::string children, message, element;
  };
  // A wrong shape is located at the child that holds it, a missing child at the enclosing
  // LinearTranslation, since there is no child element to point to.
  for (const Case &c : {Case{"<j:translationVectors>[1,0;0,1]</j:translationVectors>",
                             "The input has 2 rows but 3 rows are required.", "translationVectors"},
                        Case{"", "'translationVectors' is missing", "LinearTranslation"},
                        Case{"<j:translationVectors>[1;0;0]</j:translationVectors><j:offset>[1;2]</j:offset>", "",
                             "offset"}}) {
    SCOPED_TRACE(c.children);
    EXPECT_EQ(jorvak_test::factoryErrorMismatch([&] { jorvak_test::createFunction<Vec3(VecV)>(translation(c.children)); }, c.message, c.element), "");
  }
}

} // namespace

namespace {

TEST(TranslationAlongFixedAxis, ValuesDerivativesAndRefusedAxis) {
  auto f = jorvak_test::createValidFunction<Vec3(VecV)>(
      "<j:TranslationAlongFixedAxis><j:axisOfTranslation>[0;0;2]</j:axisOfTranslation></j:TranslationAlongFixedAxis>");
  // The axis is used as given, not normalised: 1.5 · (0, 0, 2) = (0, 0, 3). The second entry, 7,
  // is ignored.
  EXPECT_TRUE(jorvak_test::sameValues((*f)(VecV({1.5, 7})), Vec3({0, 0, 3})));
  // An empty argument gives the zero vector here, unlike the rotation about a fixed axis, which
  // throws for it.
  EXPECT_TRUE(jorvak_test::sameValues((*f)(VecV()), Vec3()));
  const Mat3xV J = f->parDer(VecV({1}));
  EXPECT_EQ(J.cols(), 1);
  // The single column of J is the axis with its given length, so the entry is 2 and not 1.
  EXPECT_EQ(J(2, 0), 2);
  EXPECT_TRUE(f->constParDer());
  auto g = jorvak_test::createValidFunction<Vec3(double)>(
      "<j:TranslationAlongFixedAxis><j:axisOfTranslation>[1;1;0]</j:axisOfTranslation></j:TranslationAlongFixedAxis>");
  EXPECT_TRUE(jorvak_test::sameValues((*g)(1), Vec3({1, 1, 0})));
  EXPECT_TRUE(jorvak_test::sameValues(g->dirDer(2.5, 3), Vec3({2.5, 2.5, 0})));
  EXPECT_TRUE(jorvak_test::sameValues(g->parDerDirDer(1, 3), Vec3()));
  EXPECT_THROW(g->parDerParDer(1), std::runtime_error);
  // Two refusals: no axis at all, located at the function's element, and a row where a column of
  // three is needed, located at the axis element.
  for (const std::string children : {"", "<j:axisOfTranslation>[1,0,0]</j:axisOfTranslation>"})
    EXPECT_EQ(jorvak_test::factoryErrorMismatch(
                  [&] {
                    jorvak_test::createFunction<Vec3(double)>("<j:TranslationAlongFixedAxis>" + children +
                                                              "</j:TranslationAlongFixedAxis>");
                  },
                  "", children.empty() ? "TranslationAlongFixedAxis" : "axisOfTranslation"),
              "");
}

} // namespace

namespace {

// Compares the matrices with those SciPy computes for the same axis and angles. The axis (1/3,
// 2/3, 2/3) has length 1, so the rotation vector is the axis times the angle.
TEST(RotationAboutFixedAxis, RodriguesEqualsScipyFromRotvec) {
  auto f = jorvak_test::createValidFunction<RotMat3(double)>(
      "<j:RotationAboutFixedAxis><j:axisOfRotation>[0.3333333333333333;0.6666666666666666;0.6666666666666666]</j:axisOfRotation></j:RotationAboutFixedAxis>");
  auto *r = dynamic_cast<Jorvak::RotationAboutFixedAxis<double> *>(f.get());
  ASSERT_NE(r, nullptr);
  // Read back from the object, so that SciPy gets the axis the function really uses and not a
  // second parse of the text.
  const Vec3 a = r->getAxisOfRotation();
  std::vector<std::string> args;
  // Both signs of one angle, zero, and two angles beyond a quarter turn, all smaller than π in
  // size.
  const std::vector<double> angles{0.7, -0.7, 0, 2.5, -3};
  for (double phi : angles)
    for (double v : {a(0), a(1), a(2), phi})
      args.push_back(jorvak_test::exactText(v));
  // One Python run serves all angles: each contributes four arguments, the axis and then the
  // angle, 20 in total, and gets one line back.
  const auto lines = jorvak_test::pythonLines(KINEMATIC_TEST_DIR "/scipy_rotvec.py", args);
  // Ends the test on a wrong line count, because the loop indexes lines by angle.
  ASSERT_EQ(lines.size(), angles.size());
  for (size_t k = 0; k < angles.size(); ++k) {
    const RotMat3 A = (*f)(angles[k]);
    // Each line holds the matrix row by row: entry (1, 2) is field 3 · 1 + 2 = 5.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(A(i, j), std::stod(lines[k].at(3 * i + j)), 1e-13) << angles[k];
  }
  const RotMat3 A = (*f)(0.7);
  // Literal values for φ = 0.7 tie down the result without the Python output. The first is cos φ +
  // (1 - cos φ) / 9, about 0.76484 + 0.02613.
  EXPECT_NEAR(A(0, 0), 0.7909708331417676, 1e-13);
  EXPECT_NEAR(A(0, 1), -0.3772211664439026, 1e-13);
  EXPECT_NEAR(A(0, 2), 0.4817357498730187, 1e-13);
  EXPECT_TRUE(jorvak_test::sameValues(f->parDer(1.0), a));
  EXPECT_TRUE(f->constParDer());

  auto v = jorvak_test::createValidFunction<RotMat3(VecV)>(
      "<j:RotationAboutFixedAxis><j:axisOfRotation>[0;0;2]</j:axisOfRotation></j:RotationAboutFixedAxis>");
  // With the axis (0, 0, 2) taken as it is, Rodrigues' formula at a quarter turn gives ±2 from the
  // sine term and 2 · 2 = 4 from the product of the axis with itself. The second argument entry,
  // 5, is ignored.
  const RotMat3 B = (*v)(VecV({M_PI / 2, 5}));
  EXPECT_NEAR(B(0, 1), -2, 1e-15);
  EXPECT_NEAR(B(1, 0), 2, 1e-15);
  EXPECT_NEAR(B(2, 2), 4, 1e-15);
  EXPECT_EQ(v->parDer(VecV({0.0}))(2, 0), 2);
  EXPECT_THROW((*v)(VecV()), Jorvak::JorvakError);
  EXPECT_EQ(jorvak_test::factoryErrorMismatch(
                [] {
                  jorvak_test::createFunction<RotMat3(double)>(
                      "<j:RotationAboutFixedAxis><j:axisOfRotation>[1,0,0]</j:axisOfRotation></j:RotationAboutFixedAxis>");
                },
                "", "axisOfRotation"),
            "");
}

} // namespace
