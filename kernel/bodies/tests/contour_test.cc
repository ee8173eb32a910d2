// The contour interface and the rigid contour: the defaults built from the shape's own
// quantities, the world quantities from the frame of reference, the derivative defaults
// against central differences, and the "Not implemented." errors in the order asked.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contours/contour.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/core/jorvak_error.h"
#include "testsupport/kernel_temp_dir_test.h"

using namespace Jorvak;
using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace {

// The elements of a vector or matrix, row by row, for comparisons.
template <class M>
std::vector<double> values(const M &m) {
  std::vector<double> v;
  for (int i = 0; i < m.rows(); ++i)
    for (int j = 0; j < m.cols(); ++j) v.push_back(m(i, j));
  return v;
}

// Returns the message of whatever f throws and an empty string when it returns normally, so
// comparing with "" checks that nothing was refused. The JorvakError handler stands first, so that
// its own message is compared and what() serves only other exceptions.
std::string errorOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const JorvakError &e) {
    return e.getErrorMessage();
  } catch (const std::exception &e) {
    return e.what();
  }
  return "";
}

// World tangents only.
class Tangents : public Contour {
 public:
  Tangents() : Contour("T") {}
  ContactKinematics *findContactPairingWith(const std::type_info &, const std::type_info &) override {
    return nullptr;
  }
  // The tangents have lengths 2 and 3, not 1, so a default that forgot to normalise them would
  // show in the unit vectors.
  Vec3 evalWs(const Vec2 &) override { return Vec3({2, 0, 0}); }
  Vec3 evalWt(const Vec2 &) override { return Vec3({0, 3, 0}); }
};

// Constant body-fixed tangents only.
class KTangents : public RigidContour {
 public:
  explicit KTangents(Frame *R) : RigidContour("K", R) {}
  Vec3 evalKrPS(const Vec2 &) override { return Vec3({1, 0, 0}); }
  Vec3 evalKs(const Vec2 &) override { return Vec3({2, 0, 0}); }
  Vec3 evalKt(const Vec2 &) override { return Vec3({0, 3, 0}); }
};

// A torus-like surface with every partial derivative of its tangents: the defaults of
// the unit frame's derivatives are checked against central differences.
class Surface : public RigidContour {
 public:
  explicit Surface(Frame *R) : RigidContour("S", R) {}
  // Ring radius 2, e running round the ring and x round the tube. The term 0.1 * e makes the
  // tangents oblique: their scalar product is 0.05 * cos(x), so the unit vector of Kt is not Kv in
  // general. Neither tangent vanishes, as 2 + cos(x) is at least 1.
  static Vec3 r(double e, double x) {
    return Vec3({(2 + std::cos(x)) * std::cos(e), (2 + std::cos(x)) * std::sin(e), 0.5 * std::sin(x) + 0.1 * e});
  }
  Vec3 evalKrPS(const Vec2 &z) override { return r(z(0), z(1)); }
  // Derivative of r by e; evalKt is the one by x. A change to r has to be carried through both
  // tangents and their four derivatives.
  Vec3 evalKs(const Vec2 &z) override {
    const double e = z(0), x = z(1);
    return Vec3({-(2 + std::cos(x)) * std::sin(e), (2 + std::cos(x)) * std::cos(e), 0.1});
  }
  Vec3 evalKt(const Vec2 &z) override {
    const double e = z(0), x = z(1);
    return Vec3({-std::sin(x) * std::cos(e), -std::sin(x) * std::sin(e), 0.5 * std::cos(x)});
  }
  Vec3 evalParDer1Ks(const Vec2 &z) override {
    const double e = z(0), x = z(1);
    return Vec3({-(2 + std::cos(x)) * std::cos(e), -(2 + std::cos(x)) * std::sin(e), 0});
  }
  Vec3 evalParDer2Ks(const Vec2 &z) override {
    const double e = z(0), x = z(1);
    return Vec3({std::sin(x) * std::sin(e), -std::sin(x) * std::cos(e), 0});
  }
  // Mixed derivatives of r are equal whichever parameter comes first, so Kt by e is Ks by x.
  Vec3 evalParDer1Kt(const Vec2 &z) override { return evalParDer2Ks(z); }
  Vec3 evalParDer2Kt(const Vec2 &z) override {
    const double e = z(0), x = z(1);
    return Vec3({-std::cos(x) * std::cos(e), -std::cos(x) * std::sin(e), -0.5 * std::sin(x)});
  }
};

class ContourTest : public jorvak_test::KernelTempDirTest {};

void expectNear(const Vec3 &x, const Vec3 &y, double tol, const std::string &what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(x(i), y(i), tol) << what << " (" << i << ")";
}

// R at (1, 2, 3), turned a quarter about z, rotating about z at rate 1.
class Placed : public Element {
 public:
  Placed() : Element("M") {}
  void updatePositions(Frame *f) override {
    f->setPosition(Vec3({1, 2, 3}));
    // Takes (x, y, z) to (-y, x, z): the body's x axis becomes the world's y axis.
    f->setOrientation(SqrMat3({{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}));
  }
  void updateVelocities(Frame *f) override { f->setAngularVelocity(Vec3({0, 0, 1})); }
};

} // namespace

TEST_F(ContourTest, UnitFrameFromTheTangents) {
  Tangents c;
  const Vec2 z;
  // Exact comparison holds here because 2 / 2 and 3 / 3 have no rounding.
  EXPECT_EQ(values(c.evalWu(z)), values(Vec3({1, 0, 0})));
  EXPECT_EQ(values(c.evalWn(z)), values(Vec3({0, 0, 1})));
  EXPECT_EQ(values(c.evalWv(z)), values(Vec3({0, 1, 0})));
  // The second column is Wt with its length 3, not the unit vector.
  EXPECT_EQ(c.evalWR(z)(1, 1), 3);
  EXPECT_FALSE(c.isZetaOutside(Vec2({1e9, -1e9})));
  EXPECT_EQ(c.createContourFrame(), nullptr);
  EXPECT_EQ(c.getThickness(), 0.01);
  EXPECT_EQ(c.gethSize(), 0);
  // The error names the first derivative that evalWN needs, not evalWN itself.
  EXPECT_EQ(errorOf([&] { c.evalWN(z); }), "(Contour::evalParDer1Wn): Not implemented.");
  // The name is the function the message reports, which can differ from the one called:
  // evalParWvCParZeta fails in evalParWvCParEta, the part it asks for first.
  const struct {
    const char *name;
    std::function<void()> call;
  } missing[] = {
      {"evalPosition", [&] { c.evalPosition(z); }},   {"evalParDer2Wn", [&] { c.evalParDer2Wn(z); }},
      {"evalParDer1Wu", [&] { c.evalParDer1Wu(z); }}, {"evalParDer2Wv", [&] { c.evalParDer2Wv(z); }},
      {"evalParWvCParEta", [&] { c.evalParWvCParZeta(z); }}, {"evalParWnPart", [&] { c.evalParWnPart(z); }},
      {"evalParWuPart", [&] { c.evalParWuPart(z); }}, {"evalZeta", [&] { c.evalZeta(Vec3()); }},
  };
  for (const auto &m : missing)
    EXPECT_EQ(errorOf(m.call), std::string("(Contour::") + m.name + "): Not implemented.");
}

TEST_F(ContourTest, RigidContourInWorldCoordinates) {
  Placed m;
  Frame R("R");
  R.setParent(&m);
  KTangents c(&R);
  const Vec2 z;
  // (1, 2, 3) plus the turned (1, 0, 0), which is (0, 1, 0).
  EXPECT_EQ(values(c.evalPosition(z)), values(Vec3({1, 3, 3})));
  EXPECT_EQ(values(c.evalWs(z)), values(Vec3({0, 2, 0})));
  // Quantities with K stay in the body's axes, so the quarter turn leaves them alone.
  EXPECT_EQ(values(c.evalKu(z)), values(Vec3({1, 0, 0})));
  EXPECT_EQ(values(c.evalKn(z)), values(Vec3({0, 0, 1})));
  EXPECT_EQ(values(c.evalKv(z)), values(Vec3({0, 1, 0})));
  EXPECT_EQ(values(c.evalParWvCParEta(z)), values(Vec3({-2, 0, 0})));  // (0, 0, 1) x (0, 2, 0)
  // These three fix the order of the requests: Ku and Kv meet the missing derivative of Ks first,
  // Kn that of Kt.
  EXPECT_EQ(errorOf([&] { c.evalParDer1Ku(z); }), "(RigidContour::evalParDer1Ks): Not implemented.");
  EXPECT_EQ(errorOf([&] { c.evalParDer1Kv(z); }), "(RigidContour::evalParDer1Ks): Not implemented.");
  EXPECT_EQ(errorOf([&] { c.evalParDer1Kn(z); }), "(RigidContour::evalParDer1Kt): Not implemented.");
  // Without tangents of its own, the world normal falls through to the body-fixed one and stops at
  // Ks.
  RigidContour bare("B", &R);
  EXPECT_EQ(errorOf([&] { bare.evalWn(z); }), "(RigidContour::evalKs): Not implemented.");
  EXPECT_EQ(bare.findContactPairingWith(typeid(bare), typeid(c)), nullptr);
  // The caller owns the new frame, hence the unique_ptr.
  std::unique_ptr<ContourFrame> P(c.createContourFrame());
  EXPECT_EQ(P->getName(), "P");
  EXPECT_EQ(static_cast<FloatingRelativeContourFrame *>(P.get())->getFrameOfReference(), &R);
}

TEST_F(ContourTest, DerivativeDefaultsAgainstCentralDifferences) {
  Placed m;
  Frame R("R");
  R.setParent(&m);
  Surface s(&R);
  // The truncation error of a central difference goes with h * h, about 1e-12, and rounding with
  // 1e-16 / h, about 1e-10; both stay well below the tolerance of 1e-8.
  const double h = 1e-6;
  for (const Vec2 &z : {Vec2({0.3, 0.7}), Vec2({2.0, -1.2})}) {
    for (int d = 0; d < 2; ++d) {
      Vec2 zp = z, zm = z;
      zp(d) += h;
      zm(d) -= h;
      // A call through a member pointer is still virtual, so Surface's overrides are reached.
      const auto fd = [&](Vec3 (RigidContour::*f)(const Vec2 &)) { return ((s.*f)(zp) - (s.*f)(zm)) / (2 * h); };
      const std::string at = "d" + std::to_string(d) + " at (" + std::to_string(z(0)) + ")";
      expectNear(d == 0 ? s.evalParDer1Ku(z) : s.evalParDer2Ku(z), fd(&RigidContour::evalKu), 1e-8, "Ku " + at);
      expectNear(d == 0 ? s.evalParDer1Kn(z) : s.evalParDer2Kn(z), fd(&RigidContour::evalKn), 1e-8, "Kn " + at);
      expectNear(d == 0 ? s.evalParDer1Kv(z) : s.evalParDer2Kv(z), fd(&RigidContour::evalKv), 1e-8, "Kv " + at);
      const auto fdW = [&](Vec3 (Contour::*f)(const Vec2 &)) { return ((s.*f)(zp) - (s.*f)(zm)) / (2 * h); };
      expectNear(d == 0 ? s.evalParDer1Wn(z) : s.evalParDer2Wn(z), fdW(&Contour::evalWn), 1e-8, "Wn " + at);
      // Checks Surface itself: its hand-written tangents, turned into the world, must be the
      // derivatives of the position.
      expectNear(d == 0 ? s.evalWs(z) : s.evalWt(z), fdW(&Contour::evalPosition), 1e-8, "Ws " + at);
    }
    // Kv = Kn x Ku.
    const Vec3 n = s.evalKn(z), u = s.evalKu(z), v = s.evalKv(z);
    // The cross product is written out to fix the sign: Ku x Kn would give the opposite vector.
    expectNear(v, Vec3({n(1) * u(2) - n(2) * u(1), n(2) * u(0) - n(0) * u(2), n(0) * u(1) - n(1) * u(0)}), 1e-15,
               "Kv");
  }
}

TEST_F(ContourTest, ThicknessAndFrameOfReferenceFromXML) {
  RigidContour c;
  c.initializeUsingXML(parse("<j:C @J@ name=\"c\"><j:thickness>0.5</j:thickness>"
                             "<j:frameOfReference ref=\"../Frame[I]\"/></j:C>"));
  // The value read replaces the default of 0.01.
  EXPECT_EQ(c.getThickness(), 0.5);
  RigidContour bad;
  // Only the refusal is required; the wording of the message is left open.
  EXPECT_NE(errorOf([&] { bad.initializeUsingXML(parse("<j:C @J@><j:thickness>x</j:thickness></j:C>", "b.xml")); }),
            "");
}
