// The gear contours: the flanks of the cylindrical gear against the closed-form involute and
// the worked values, the rack's plane flanks, the derivative slots against central
// differences, tooth and flank selection, reading from XML and the drawings.

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/contours/cylindrical_gear.h"
#include "kernel/contours/rack.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/contours/tests/shapes_test_util.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "visualisation/gears.h"

using namespace Jorvak;
using namespace contours_test;
using talvix::Vec2;
using talvix::Vec3;

namespace {

const double alpha20 = 20 * M_PI / 180;  // the default pressure angle, 20 degrees

void preInit(Element &e) { e.init(Element::preInit, InitConfigSet()); }

std::unique_ptr<CylindricalGear> cylindricalGear(int N, double beta = 0, bool external = true, double backlash = 0) {
  auto g = std::make_unique<CylindricalGear>("G");
  g->setNumberOfTeeth(N);
  g->setHelixAngle(beta);
  g->setExternalToothed(external);
  g->setBacklash(backlash);
  preInit(*g);
  return g;
}

double axisDistance(const Vec3 &p) { return std::hypot(p(0), p(1)); }

Vec3 centralDifference(RigidContour &c, Vec3 (RigidContour::*f)(const Vec2 &), const Vec2 &zeta, int j) {
  const double h = 1e-6;
  Vec2 zp = zeta, zm = zeta;
  zp(j) += h;
  zm(j) -= h;
  return scale(sub((c.*f)(zp), (c.*f)(zm)), 1 / (2 * h));
}

} // namespace

// N = 20, m = 0.016, alpha = 20 degrees: pitch radius, half tooth angle and the flank limits
// at the base circle (tan alpha, a double root: about eight digits) and the tip circle.
TEST(CylindricalGear, DerivedValuesOfASpurGear) {
  auto g = cylindricalGear(20);
  EXPECT_DOUBLE_EQ(g->getPitchRadius(), 0.16);
  EXPECT_DOUBLE_EQ(g->getHalfToothAngle(), M_PI / 40);
  EXPECT_EQ(g->getSignedHalfWidth(), 0.025);
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(g->getEtaMaxOuter()[j], g->getEtaMaxInner()[j]);
  }
  EXPECT_NEAR(g->getEtaMaxOuter()[0], std::tan(alpha20), 1e-7);
  EXPECT_NEAR(g->getEtaMaxOuter()[1], 0.2445475888, 1e-10);
  // A backlash of 0.001 thins the tooth by 0.001 / (m N) rad; internal toothing widens the
  // space between the formula's flanks instead, which is the tooth space of the ring.
  EXPECT_NEAR(cylindricalGear(20, 0, true, 0.001)->getHalfToothAngle(), M_PI / 40 - 0.003125, 1e-15);
  EXPECT_NEAR(cylindricalGear(20, 0, false, 0.001)->getHalfToothAngle(), M_PI / 40 + 0.003125, 1e-15);
  // A negative helix angle puts the signed half width on the other face; the outer limits
  // reach at least as far as the inner ones.
  for (double beta : {0.3, -0.3}) {
    auto h = cylindricalGear(20, beta);
    EXPECT_EQ(h->getSignedHalfWidth(), beta > 0 ? 0.025 : -0.025);
    for (int j = 0; j < 2; ++j) EXPECT_GT(h->getEtaMaxOuter()[j], h->getEtaMaxInner()[j]) << beta << " " << j;
  }
}

// The worked point and the flank limits as radii: flank +1 meets the base circle at
// eta = -tan(alpha) and the tip circle at the tip limit, flank -1 at the opposite signs.
TEST(CylindricalGear, WorkedPointAndFlankEnds) {
  auto g = cylindricalGear(20);
  g->setFlank(1);
  g->setTooth(0);
  expectNear(g->evalKrPS(Vec2({0, 0.01})), Vec3({-0.0125534553, -0.1595067734, 0.01}), 1e-10, "pitch point");
  const double rb = 0.16 * std::cos(alpha20), tip = 0.2445475888;
  for (int flank : {1, -1}) {
    g->setFlank(flank);
    EXPECT_NEAR(axisDistance(g->evalKrPS(Vec2({-flank * std::tan(alpha20), 0}))), rb, 1e-12) << flank;
    EXPECT_NEAR(axisDistance(g->evalKrPS(Vec2({flank * tip, 0}))), 0.176, 1e-10) << flank;
  }
}

// The flank is the involute of the base circle: at radius r its point lies at the angle
// delta + inv(alpha) - inv(alpha_r) from the tooth's centre line, inv(x) = tan x - x,
// cos(alpha_r) = r_b / r (references from NumPy). eta at radius r from the spur flank's
// r = r0 sqrt(1 + 2 eta sin(alpha) cos(alpha) + eta^2 cos^2(alpha)) on the tip side.
TEST(CylindricalGear, SpurFlankIsTheInvolute) {
  struct Row {
    double r, angle;
  };
  const Row rows[] = {{0.155, 0.08838745906468862},
                      {0.16, 0.07853981633974494},
                      {0.165, 0.06594959020377861},
                      {0.17, 0.05130750997912181},
                      {0.176, 0.03158545384414735}};
  auto g = cylindricalGear(20);
  const double s = std::sin(alpha20), c = std::cos(alpha20), r0 = 0.16;
  for (int flank : {1, -1})
    for (int tooth : {0, 3}) {
      g->setFlank(flank);
      g->setTooth(tooth);
      for (const Row &row : rows) {
        const double q = (row.r / r0) * (row.r / r0);
        const double eta = flank * (-s * c + std::sqrt(s * s * c * c + c * c * (q - 1))) / (c * c);
        const Vec3 P = g->evalKrPS(Vec2({eta, 0}));
        EXPECT_NEAR(axisDistance(P), row.r, 1e-12);
        // The tooth's centre line is R's -y axis turned by 2 pi k / N.
        const double centre = 2 * M_PI * tooth / 20;
        const double angle = std::atan2(P(0), -P(1)) - centre;
        EXPECT_NEAR(-flank * angle, row.angle, 1e-12) << "flank " << flank << " tooth " << tooth << " r " << row.r;
      }
    }
}

// The flank of straight teeth as cut, in each transverse plane across the face: the points that
// reach form one stretch of the profile, along which the radius grows from the circle the
// flank starts from (the base circle; a ring's tip circle r0 - m, which lies beyond it) to
// r0 + m, and ends there; past the base point (where the involute turns back) and past r0 + m
// nothing reaches. External gears and rings, both flanks.
TEST(CylindricalGear, FlankReachesFromWhereItStartsToItsTip) {
  struct Case {
    const char *what;
    int N;
    double beta;
    bool external;
  };
  const Case cases[] = {{"external", 20, 0, true}, {"ring", 60, 0, false}};
  const double m = 0.016, tolerance = 1e-12;
  for (const Case &k : cases) {
    auto g = cylindricalGear(k.N, k.beta, k.external);
    const double r0 = g->getPitchRadius(), rb = r0 * std::cos(std::atan(std::tan(alpha20) / std::cos(k.beta)));
    const double rStart = k.external ? rb : r0 - m, rTip = r0 + m;
    for (int flank : {1, -1})
      for (double z : {-0.025, 0.0, 0.025}) {
        SCOPED_TRACE(std::string(k.what) + ", flank " + std::to_string(flank) + ", z " + std::to_string(z));
        g->setFlank(flank);
        g->setTooth(0);
        // The point at eta in the plane z: z is affine in xi.
        const auto at = [&](double eta) {
          const double z0 = g->evalKrPS(Vec2({eta, 0}))(2), z1 = g->evalKrPS(Vec2({eta, 1}))(2);
          return Vec2({eta, (z - z0) / (z1 - z0)});
        };
        const double step = 1e-4;
        int runs = 0;
        bool before = false;
        double first = 0, last = 0, previous = 0;
        for (double e = -0.6; e <= 0.6; e += step) {
          const double eta = flank * e;
          const bool reaches = g->flankReaches(at(eta), tolerance);
          const double r = axisDistance(g->evalKrPS(at(eta)));
          if (reaches) {
            EXPECT_GE(r, rStart - 1e-12) << eta;
            EXPECT_LE(r, rTip + 1e-12) << eta;
            if (!before) {
              ++runs;
              first = r;
            } else
              EXPECT_GT(r, previous) << "the radius falls along the flank at " << eta;
            last = r;
          }
          before = reaches;
          previous = r;
        }
        EXPECT_EQ(runs, 1);
        // One step of eta moves the point by less than r0 step (at the base circle by far less).
        EXPECT_NEAR(first, rStart, r0 * step);
        EXPECT_NEAR(last, rTip, r0 * step);
      }
  }
}

// The straight rack's flank runs from the root line y = -m to the tip line y = m.
TEST(Rack, FlankReachesFromTheRootToTheTipLine) {
  {
    Rack r("R");
    preInit(r);
    for (int flank : {1, -1}) {
      r.setFlank(flank);
      for (double xi : {-0.02, 0.0, 0.02})
        for (double y : {-0.016, 0.016}) {
          // eta along the profile: y = flank eta cos(alpha).
          const double eta = flank * y / std::cos(alpha20);
          EXPECT_NEAR(r.evalKrPS(Vec2({eta, xi}))(1), y, 1e-15);
          EXPECT_TRUE(r.flankReaches(Vec2({eta, xi}), 1e-12)) << flank << " " << y;
          EXPECT_FALSE(r.flankReaches(Vec2({eta * (1 + 1e-6), xi}), 1e-12)) << flank << " " << y;
        }
    }
  }
}

// Teeth: k + N is k, k + 1 is k turned by 2 pi / N. The two flanks are mirror images.
TEST(CylindricalGear, ToothAndFlankSelection) {
  auto g = cylindricalGear(20, 0.2);
  const Vec2 zeta({0.1, 0.013});
  g->setFlank(1);
  g->setTooth(2);
  const Vec3 p2 = g->evalKrPS(zeta);
  g->setTooth(22);
  expectNear(g->evalKrPS(zeta), p2, 1e-14, "tooth k + N");
  g->setTooth(3);
  const double c = std::cos(M_PI / 10), s = std::sin(M_PI / 10);
  expectNear(g->evalKrPS(zeta), Vec3({c * p2(0) - s * p2(1), s * p2(0) + c * p2(1), p2(2)}), 1e-14, "tooth k + 1");
  g->setTooth(-1000);
  EXPECT_TRUE(std::isfinite(g->evalKrPS(zeta)(0)));
  // Spur: flank -1 at -eta is flank +1 at eta mirrored at the y-z plane.
  auto spur = cylindricalGear(20);
  spur->setFlank(1);
  const Vec3 a = spur->evalKrPS(Vec2({0.1, 0.01}));
  spur->setFlank(-1);
  expectNear(spur->evalKrPS(Vec2({-0.1, 0.01})), Vec3({-a(0), a(1), a(2)}), 1e-15, "mirror");
}

// Ks, Kt, ParDer1Ks and the mixed derivative against central differences, for spur and
// helical, external and internal gears, both flanks; ParDer2Kt is zero. A spur gear's Kt is R_z(psi) (0, 0,
// sigma), the normal points out of the tooth and turns with sigma.
TEST(CylindricalGear, DerivativesAndNormals) {
  struct Case {
    double beta;
    bool external;
  };
  for (const Case &k : {Case{0, true}, Case{0.3, true}, Case{-0.25, true}, Case{0.3, false}, Case{0, false}}) {
    auto g = cylindricalGear(17, k.beta, k.external, 0.0005);
    for (int flank : {1, -1}) {
      SCOPED_TRACE("beta " + std::to_string(k.beta) + (k.external ? " external" : " internal") + " flank " +
                   std::to_string(flank));
      g->setFlank(flank);
      g->setTooth(4);
      for (const Vec2 &zeta : {Vec2({0.05, 0.01}), Vec2({-0.2, -0.02})}) {
        expectNear(g->evalKs(zeta), centralDifference(*g, &RigidContour::evalKrPS, zeta, 0), 1e-7, "Ks");
        expectNear(g->evalKt(zeta), centralDifference(*g, &RigidContour::evalKrPS, zeta, 1), 1e-7, "Kt");
        expectNear(g->evalParDer1Ks(zeta), centralDifference(*g, &RigidContour::evalKs, zeta, 0), 1e-7, "ParDer1Ks");
        EXPECT_EQ(g->evalParDer1Ks(zeta)(2), 0);
        // The mixed derivative, taken either way round: a helical flank's profile tangent
        // turns across the face width.
        expectNear(g->evalParDer2Ks(zeta), centralDifference(*g, &RigidContour::evalKs, zeta, 1), 1e-7, "ParDer2Ks");
        expectNear(g->evalParDer1Kt(zeta), centralDifference(*g, &RigidContour::evalKt, zeta, 0), 1e-7, "ParDer1Kt");
        expectNear(g->evalParDer2Kt(zeta), Vec3(), 0, "ParDer2Kt");
        if (k.beta == 0) {
          expectNear(g->evalKt(zeta), Vec3({0, 0, k.external ? 1.0 : -1.0}), 1e-15, "spur Kt");
        }
        // Out of the tooth: flank +1 lies on the side of -x turned by 2 pi k / N from the
        // centre line; the ring's teeth lie beyond the flanks, so there the normal turns.
        const Vec3 n = g->evalKn(zeta);
        const double centre = 2 * M_PI * 4 / 17;
        const double out = -(n(0) * std::cos(centre) + n(1) * std::sin(centre)); // towards flank +1's side
        EXPECT_GT(flank * (k.external ? 1 : -1) * out, 0);
      }
    }
  }
}

// The rack: half tooth thickness, face edge and mesh limits; flank points, tangents and
// normals in closed form; the tangents' derivatives are not given.
TEST(Rack, DerivedValuesAndFlanks) {
  Rack r("R");
  preInit(r);
  EXPECT_DOUBLE_EQ(r.getHalfToothThickness(), M_PI * 0.016 / 4);
  EXPECT_EQ(r.getFaceEdge(), -0.025);
  EXPECT_NEAR(r.getMeshLimitOuter(), 0.016 / (std::sin(alpha20) * std::cos(alpha20)), 1e-15);
  EXPECT_NEAR(r.getMeshLimitOuter(), 0.0497832, 1e-7);
  EXPECT_EQ(r.getMeshLimitOuter(), r.getMeshLimitInner());
  const double s = std::sin(alpha20), c = std::cos(alpha20);
  for (int flank : {1, -1})
    for (int tooth : {-3, 0, 1000}) {
      r.setFlank(flank);
      r.setTooth(tooth);
      expectNear(r.evalKrPS(Vec2()), Vec3({tooth * M_PI * 0.016 + flank * r.getHalfToothThickness(), 0, 0}), 1e-15,
                 "reference point");
      expectNear(r.evalKs(Vec2()), Vec3({-s, flank * c, 0}), 1e-15, "Ks");
      expectNear(r.evalKt(Vec2()), Vec3({0, 0, 1}), 0, "Kt");
      // Out of the tooth, towards the tips.
      expectNear(r.evalKn(Vec2({0.3, 0.1})), Vec3({flank * c, s, 0}), 1e-15, "Kn");
    }
  for (const char *slot : {"evalParDer1Ks", "evalParDer2Ks", "evalParDer1Kt", "evalParDer2Kt"}) {
    const std::string e = errorOf([&] {
      const std::string name = slot;
      if (name == "evalParDer1Ks") r.evalParDer1Ks(Vec2());
      if (name == "evalParDer2Ks") r.evalParDer2Ks(Vec2());
      if (name == "evalParDer1Kt") r.evalParDer1Kt(Vec2());
      if (name == "evalParDer2Kt") r.evalParDer2Kt(Vec2());
    });
    EXPECT_NE(e.find(std::string("(RigidContour::") + slot + "): Not implemented."), std::string::npos) << e;
  }
  // A backlash j moves both flanks j/2 towards the centre line; the pitch stays.
  Rack thin("T");
  thin.setBacklash(0.002);
  preInit(thin);
  EXPECT_NEAR(thin.getHalfToothThickness(), r.getHalfToothThickness() - 0.001, 1e-15);
}

// Helical racks: the limits open by (w/2) |tan(beta)| on either side of the spur value; the
// face edge lies opposite to the helix angle's sign (at -w/2 for beta = 0). The tangents are
// orthonormal and the parameters arc lengths.
TEST(Rack, HelicalRack) {
  for (double beta : {0.3, -0.3}) {
    Rack r("R");
    r.setHelixAngle(beta);
    preInit(r);
    EXPECT_EQ(r.getFaceEdge(), beta > 0 ? -0.025 : 0.025);
    const double sa = std::sin(alpha20), ca = std::cos(alpha20);
    const double alphaT = std::atan(std::tan(alpha20) / std::cos(beta));
    const double d = 0.016 / (std::sin(alphaT) * std::cos(alphaT));
    (void)sa;
    (void)ca;
    EXPECT_NEAR(r.getMeshLimitOuter(), d + 0.025 * std::fabs(std::tan(beta)), 1e-15);
    EXPECT_NEAR(r.getMeshLimitInner(), d - 0.025 * std::fabs(std::tan(beta)), 1e-15);
    for (int flank : {1, -1}) {
      r.setFlank(flank);
      r.setTooth(2);
      const Vec2 zeta({0.004, -0.01});
      expectNear(r.evalKs(zeta), centralDifference(r, &RigidContour::evalKrPS, zeta, 0), 1e-9, "Ks");
      expectNear(r.evalKt(zeta), centralDifference(r, &RigidContour::evalKrPS, zeta, 1), 1e-9, "Kt");
      const Vec3 s = r.evalKs(zeta), t = r.evalKt(zeta);
      EXPECT_NEAR(s(0) * t(0) + s(1) * t(1) + s(2) * t(2), 0, 1e-15);
      EXPECT_NEAR(std::sqrt(s(0) * s(0) + s(1) * s(1) + s(2) * s(2)), 1, 1e-15);
      // The tooth centre line at x = k pi m / cos(beta) on the reference line.
      const Vec3 p = r.evalKrPS(Vec2());
      EXPECT_NEAR(p(0) - flank * r.getHalfToothThickness(), 2 * M_PI * 0.016 / std::cos(beta), 1e-15);
    }
  }
}

namespace {

using GearXml = XmlShapesTest;

} // namespace

TEST_F(GearXml, CylindricalGearSettings) {
  auto g = read<CylindricalGear>(
      "<j:CylindricalGear name='G'><j:numberOfTeeth>23</j:numberOfTeeth><j:width>0.04</j:width>"
      "<j:helixAngle>0.2</j:helixAngle><j:module>0.01</j:module><j:pressureAngle>0.35</j:pressureAngle>"
      "<j:backlash>0.0002</j:backlash><j:externalToothed>false</j:externalToothed>"
      "<j:outsideRadius>0.3</j:outsideRadius></j:CylindricalGear>");
  EXPECT_EQ(g->getName(), "G");
  EXPECT_EQ(g->getNumberOfTeeth(), 23);
  EXPECT_EQ(g->getWidth(), 0.04);
  EXPECT_EQ(g->getHelixAngle(), 0.2);
  EXPECT_EQ(g->getModule(), 0.01);
  EXPECT_EQ(g->getPressureAngle(), 0.35);
  EXPECT_EQ(g->getBacklash(), 0.0002);
  EXPECT_FALSE(g->getExternalToothed());
  EXPECT_EQ(g->getOutsideRadius(), 0.3);
  EXPECT_FALSE(g->getGlimraRigidBody());
  EXPECT_EQ(g->getFlank(), 0);
  EXPECT_EQ(g->getTooth(), 0);
  auto d = read<CylindricalGear>(
      "<j:CylindricalGear name='D'><j:numberOfTeeth>15</j:numberOfTeeth><j:width>0.05</j:width></j:CylindricalGear>");
  EXPECT_EQ(d->getHelixAngle(), 0);
  EXPECT_EQ(d->getModule(), 0.016);
  EXPECT_NEAR(d->getPressureAngle(), alpha20, 1e-15);
  EXPECT_EQ(d->getBacklash(), 0);
  EXPECT_TRUE(d->getExternalToothed());
  EXPECT_EQ(d->getOutsideRadius(), 0);
  // The boolean texts, also with blanks around them.
  const std::string head = "<j:CylindricalGear name='G'><j:numberOfTeeth>15</j:numberOfTeeth><j:width>0.05</j:width>";
  for (auto k : {std::make_pair("true", true), std::make_pair(" 0 ", false), std::make_pair("1", true),
                 std::make_pair(" false", false)})
    EXPECT_EQ(read<CylindricalGear>(head + "<j:externalToothed>" + k.first + "</j:externalToothed></j:CylindricalGear>")
                  ->getExternalToothed(),
              k.second)
        << k.first;
  const std::string e = readError(head + "<j:externalToothed>yes</j:externalToothed></j:CylindricalGear>");
  EXPECT_NE(e.find("model.xml:1: Input is not bool:\nyes"), std::string::npos) << e;
}

TEST_F(GearXml, RackSettings) {
  auto r = read<Rack>(
      "<j:Rack name='R'><j:numberOfTeeth>9</j:numberOfTeeth><j:height>0.03</j:height><j:width>0.02</j:width>"
      "<j:helixAngle>-0.1</j:helixAngle><j:module>0.004</j:module><j:pressureAngle>0.3</j:pressureAngle>"
      "<j:backlash>0.0001</j:backlash></j:Rack>");
  EXPECT_EQ(r->getNumberOfTeeth(), 9);
  EXPECT_EQ(r->getHeight(), 0.03);
  EXPECT_EQ(r->getWidth(), 0.02);
  EXPECT_EQ(r->getHelixAngle(), -0.1);
  EXPECT_EQ(r->getModule(), 0.004);
  EXPECT_EQ(r->getPressureAngle(), 0.3);
  EXPECT_EQ(r->getBacklash(), 0.0001);
  auto d = read<Rack>("<j:Rack name='R'><j:numberOfTeeth>9</j:numberOfTeeth><j:height>0.03</j:height>"
                      "<j:width>0.02</j:width></j:Rack>");
  EXPECT_EQ(d->getModule(), 0.016);
  EXPECT_NEAR(d->getPressureAngle(), alpha20, 1e-15);
}

TEST_F(GearXml, MissingAndBadSettingsAreLocated) {
  struct Case {
    const char *xml, *part;
  };
  for (const Case &k :
       {Case{"<j:CylindricalGear name='G'><j:width>0.05</j:width></j:CylindricalGear>",
             "The required element 'numberOfTeeth' is missing in 'CylindricalGear'."},
        Case{"<j:CylindricalGear name='G'><j:numberOfTeeth>15</j:numberOfTeeth></j:CylindricalGear>",
             "The required element 'width' is missing in 'CylindricalGear'."},
        Case{"<j:CylindricalGear name='G'><j:numberOfTeeth>1.5</j:numberOfTeeth><j:width>0.05</j:width>"
             "</j:CylindricalGear>",
             "model.xml:1: "},
        Case{"<j:CylindricalGear name='G'><j:numberOfTeeth>15</j:numberOfTeeth><j:width>0.05</j:width>"
             "<j:module>m</j:module></j:CylindricalGear>",
             "model.xml:1: "},
        Case{"<j:Rack name='R'><j:numberOfTeeth>9</j:numberOfTeeth><j:width>0.02</j:width></j:Rack>",
             "The required element 'height' is missing in 'Rack'."},
        Case{"<j:Rack name='R'><j:numberOfTeeth>9</j:numberOfTeeth><j:height>0.03</j:height><j:width>0.02</j:width>"
             "<j:backlash>x</j:backlash></j:Rack>",
             "model.xml:1: "}}) {
    const std::string e = readError(k.xml);
    EXPECT_NE(e.find(k.part), std::string::npos) << k.xml << "\n" << e;
  }
}

// A backlash thins each tooth's arc thickness on the pitch circle, pi m / (2 cos beta), and
// one that leaves none is refused: read from XML at its element, set in code at preInit,
// for every gear contour. At m = 4 mm the limit is 6.283 mm (6.2 mm passes, 6.3 mm and 1 m do
// not); at 40 degrees it widens to 8.202 mm, which 8 mm stays below.
TEST_F(GearXml, BacklashThatLeavesNoToothIsRefused) {
  struct Case {
    double backlash, beta;
    bool refused;
  };
  const Case cases[] = {{0.0062, 0, false}, {0.0063, 0, true}, {1, 0, true},
                        {0.008, 40 * M_PI / 180, false}, {0.0083, 40 * M_PI / 180, true}};
  const char *limits[] = {"must be < 0.00628318530717959", "must be < 0.0082021159002177"};
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.backlash) + " at " + std::to_string(k.beta));
    const std::string limit = limits[k.beta == 0 ? 0 : 1];
    std::vector<std::unique_ptr<GearContour>> gears;
    gears.emplace_back(std::make_unique<CylindricalGear>("G"));
    gears.emplace_back(std::make_unique<Rack>("G"));
    for (auto &g : gears) {
      g->setModule(0.004);
      g->setHelixAngle(k.beta);
      g->setBacklash(k.backlash);
      const std::string e = errorOf([&] { preInit(*g); });
      if (k.refused)
        EXPECT_NE(e.find("backlash " + limit), std::string::npos) << e;
      else
        EXPECT_EQ(e, "");
    }
    std::ostringstream settings;
    settings.precision(17);
    settings << "<j:numberOfTeeth>15</j:numberOfTeeth><j:width>0.05</j:width><j:helixAngle>" << k.beta
             << "</j:helixAngle><j:module>0.004</j:module>\n<j:backlash>" << k.backlash << "</j:backlash>";
    const std::string e = readError("<j:CylindricalGear name='G'>" + settings.str() + "</j:CylindricalGear>");
    if (k.refused) {
      EXPECT_NE(e.find("model.xml:2: backlash " + limit), std::string::npos) << e;
    } else {
      EXPECT_EQ(e, "");
    }
  }
}

// enableGlimra: a gear drawing with the colour settings; at plotting it receives the gear's
// settings (not the flank selection) and joins the contours' group; with the glimra plot
// feature off it keeps the visualisation class's defaults.
TEST_F(GearXml, Drawings) {
  auto gear = read<CylindricalGear>(
      "<j:CylindricalGear name='G'><j:numberOfTeeth>23</j:numberOfTeeth><j:width>0.04</j:width>"
      "<j:helixAngle>0.2</j:helixAngle><j:module>0.01</j:module><j:pressureAngle>0.35</j:pressureAngle>"
      "<j:backlash>0.0002</j:backlash><j:externalToothed>0</j:externalToothed><j:outsideRadius>0.3</j:outsideRadius>"
      "<j:enableGlimra><j:transparency>0.5</j:transparency></j:enableGlimra></j:CylindricalGear>");
  auto rack = read<Rack>("<j:Rack name='R'><j:numberOfTeeth>9</j:numberOfTeeth><j:height>0.03</j:height>"
                         "<j:width>0.02</j:width><j:module>0.004</j:module><j:enableGlimra/></j:Rack>");
  auto off = read<Rack>("<j:Rack name='O'><j:numberOfTeeth>9</j:numberOfTeeth><j:height>0.03</j:height>"
                        "<j:width>0.02</j:width><j:enableGlimra/></j:Rack>");
  auto gd = std::dynamic_pointer_cast<Glimra::CylindricalGear>(gear->getGlimraRigidBody());
  auto rd = std::dynamic_pointer_cast<Glimra::Rack>(rack->getGlimraRigidBody());
  auto od = std::dynamic_pointer_cast<Glimra::Rack>(off->getGlimraRigidBody());
  ASSERT_TRUE(gd && rd && od);
  EXPECT_EQ(gd->getNumberOfTeeth(), 15); // the visualisation's defaults until plotting
  {
    DynamicSystemSolver sys("TS");
    sys.setMessageStreamActive(talvix::Atom::Info, false);
    off->setPlotFeature(glimra, false);
    sys.addContour(gear.release());
    sys.addContour(rack.release());
    sys.addContour(off.release());
    sys.initialize();
    EXPECT_FALSE(gd->getParent().expired());
    EXPECT_FALSE(rd->getParent().expired());
    EXPECT_TRUE(od->getParent().expired());
  }
  EXPECT_EQ(gd->getTransparency(), 0.5);
  EXPECT_EQ(gd->getNumberOfTeeth(), 23);
  EXPECT_EQ(gd->getWidth(), 0.04);
  EXPECT_EQ(gd->getHelixAngle(), 0.2);
  EXPECT_EQ(gd->getModule(), 0.01);
  EXPECT_EQ(gd->getPressureAngle(), 0.35);
  EXPECT_EQ(gd->getBacklash(), 0.0002);
  EXPECT_FALSE(gd->getExternalToothed());
  EXPECT_EQ(gd->getOutsideRadius(), 0.3);
  EXPECT_EQ(rd->getNumberOfTeeth(), 9);
  EXPECT_EQ(rd->getHeight(), 0.03);
  EXPECT_EQ(rd->getWidth(), 0.02);
  EXPECT_EQ(rd->getModule(), 0.004);
  EXPECT_EQ(od->getNumberOfTeeth(), 15);
  EXPECT_EQ(od->getHeight(), 0.05);
}
