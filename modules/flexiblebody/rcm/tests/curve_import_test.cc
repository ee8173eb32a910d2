// Initial states of the beams from curve files: straight, shifted and downward lines, an
// interpolated unit circle on a ring and its mirror image (both bending senses land on the
// curve), velocity curves, the end node of an open beam, and refused files, each named. The
// spatial beam also on a tilted circle (bending along both axes of its sections) and against
// the planar import of the same curve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kernel/numerics/nurbs_curve.h"
#include "modules/flexiblebody/rcm/curve_file.h"
#include "modules/flexiblebody/rcm/flexible_body_1s_33_rcm.h"
#include "modules/flexiblebody/rcm/tests/beam_models.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"

using JorvakFlexibleBody::FlexibleBody1s33RCM;
using jorvak_test::errorOf;
using rcm_test::PlanarBeam;
using talvix::Vec;

namespace {

constexpr double pi = M_PI;

// A curve file of the control point rows (3 or 4 values each) and the knots; validated
// against the visualisation schema.
void writeCurve(const std::string &file, const std::vector<std::vector<double>> &rows, const std::vector<double> &knots) {
  std::ofstream out(file);
  out.precision(17);
  out << "<?xml version=\"1.0\"?>\n<NurbsCurve xmlns=\"" GLIMRA_NAMESPACE_URI "\" name=\"curve\">\n  <controlPoints>[";
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t k = 0; k < rows[i].size(); ++k) out << (k ? "," : "") << rows[i][k];
    out << (i + 1 < rows.size() ? ";" : "");
  }
  out << "]</controlPoints>\n  <numberOfControlPoints>" << rows.size() << "</numberOfControlPoints>\n  <knotVector>[";
  for (size_t k = 0; k < knots.size(); ++k) out << (k ? ";" : "") << knots[k];
  out << "]</knotVector>\n</NurbsCurve>\n";
}

void writeValidCurve(const std::string &file, const std::vector<std::vector<double>> &rows,
                     const std::vector<double> &knots) {
  writeCurve(file, rows, knots);
  ASSERT_EQ(std::system(("xmllint --noout --nonet --schema " GLIMRA_XSD " " + file + " 2>/dev/null").c_str()), 0)
      << file;
}

// The curve of the kernel's interpolation, written with its homogeneous rows.
void writeCurve(const std::string &file, const Jorvak::NurbsCurve &c) {
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < c.getNumberOfControlPoints(); ++i) {
    rows.emplace_back();
    for (int k = 0; k < 4; ++k) rows.back().push_back(c.getControlPoints()(i, k));
  }
  const talvix::VecV &U = c.getKnotVector();
  writeValidCurve(file, rows, std::vector<double>(U.begin(), U.end()));
}

// The unit circle through 64 points, counter-clockwise (sense +1) or clockwise (−1),
// parametrised by its arc length over [0, 2π].
Jorvak::NurbsCurve unitCircle(double sense) {
  talvix::MatVx3 Q(64);
  for (int i = 0; i < 64; ++i) {
    Q(i, 0) = std::cos(2 * pi * i / 64);
    Q(i, 1) = sense * std::sin(2 * pi * i / 64);
  }
  Jorvak::NurbsCurve c;
  c.globalInterpClosed(Q, 0, 2 * pi, 3);
  return c;
}

PlanarBeam *beam(bool open, int n, double L) {
  auto *b = new PlanarBeam("B", open);
  b->setNumberElements(n);
  b->setLength(L);
  b->setYoungsModulus(1);
  b->setCrossSectionArea(1);
  b->setMomentOfInertia(1);
  b->setDensity(1);
  b->initInfo();
  return b;
}

FlexibleBody1s33RCM *spatialBeam(bool open, int n, double L) {
  auto *b = new FlexibleBody1s33RCM("B", open);
  b->setNumberElements(n);
  b->setLength(L);
  b->setYoungsModulus(1);
  b->setShearModulus(1);
  b->setDensity(1);
  b->setCrossSectionArea(1);
  b->setMomentOfInertia(talvix::Vec3("[1;1;2]"));
  b->initInfo();
  return b;
}

// The largest distance of the spatial beam's axis (8 points per element) from the unit
// circle through the origin in the plane spanned by e1 and e2 (orthonormal).
double offCircle(FlexibleBody1s33RCM &b, int n, const talvix::Vec3 &e1, const talvix::Vec3 &e2) {
  b.resetUpToDate();
  const talvix::Vec3 normal = crossProduct(e1, e2);
  double off = 0;
  for (int k = 0; k < 8 * n; ++k) {
    const Vec X = b.getPositions(k * 2 * pi / (8 * n));
    talvix::Vec3 r;
    for (int j = 0; j < 3; ++j) r(j) = X(j);
    const double x = r.T() * e1, y = r.T() * e2, z = r.T() * normal;
    off = std::max(off, std::hypot(std::hypot(x, y) - 1, z));
  }
  return off;
}

class CurveImport : public jorvak_test::KernelTempDirTest {};

TEST_F(CurveImport, StraightLines) {
  const double L = 2;
  const int n = 4;
  struct Case {
    std::string name;
    std::vector<std::vector<double>> rows;
    double x0, y0, dx, dy, angle;
  };
  const std::vector<Case> cases = {
      {"along x", {{0, 0, 0}, {L, 0, 0}}, 0, 0, 1, 0, 0},
      {"shifted", {{0, 1, 5}, {L, 1, 5}}, 0, 1, 1, 0, 0},
      {"homogeneous rows", {{0, 0, 0, 2}, {2 * L, 0, 0, 2}}, 0, 0, 1, 0, 0},
      {"downwards", {{0, 0, 0}, {0, -L, 0}}, 0, 0, 0, -1, 3 * pi / 2},
  };
  for (const Case &c : cases) {
    writeValidCurve("line.xml", c.rows, {0, 0, L, L});
    for (bool open : {true, false}) {
      std::unique_ptr<PlanarBeam> b(beam(open, n, L));
      Vec u0(b->getqSize(), talvix::INIT, 3.0);
      b->setu0(u0);
      b->importPositionVelocity("line.xml", "");
      const Vec &q = b->getq0();
      for (int i = 0; i < (open ? n + 1 : n); ++i) {
        EXPECT_NEAR(q(5 * i), c.x0 + c.dx * i * L / n, 1e-14) << c.name << ", node " << i;
        EXPECT_NEAR(q(5 * i + 1), c.y0 + c.dy * i * L / n, 1e-14) << c.name << ", node " << i;
        EXPECT_NEAR(q(5 * i + 2), c.angle, 1e-14) << c.name << ", node " << i;
        if (i < n) {
          EXPECT_NEAR(q(5 * i + 3), 0, 1e-14) << c.name;
          EXPECT_NEAR(q(5 * i + 4), 0, 1e-14) << c.name;
        }
      }
      // Without a velocity file the velocities stay as they were.
      EXPECT_EQ(b->getu0()(1), 3.0);
      EXPECT_EQ(b->getu()(1), 3.0);
    }
  }
}

// The spatial open beam on lines in space: nodes at s = i·l0 (the last at L), the angles of
// the direction, no bending.
TEST_F(CurveImport, SpatialStraightLines) {
  const double L = 2;
  const int n = 4;
  struct Case {
    std::string name;
    std::vector<double> start, direction;
    double beta, gamma;
  };
  const double c = 1 / std::sqrt(3.0);
  const std::vector<Case> cases = {
      {"along x", {0, 0, 0}, {1, 0, 0}, 0, 0},
      {"shifted", {0, 1, 5}, {1, 0, 0}, 0, 0},
      {"downwards", {0, 0, 0}, {0, -1, 0}, 0, 3 * pi / 2},
      {"diagonal", {1, 2, 3}, {c, c, c}, -std::asin(c), pi / 4},
  };
  for (const Case &t : cases) {
    std::vector<double> end(3);
    for (int k = 0; k < 3; ++k) end[k] = t.start[k] + L * t.direction[k];
    writeValidCurve("line.xml", {t.start, end}, {0, 0, L, L});
    std::unique_ptr<FlexibleBody1s33RCM> b(spatialBeam(true, n, L));
    b->importPositionVelocity("line.xml", "");
    const Vec &q = b->getq0();
    for (int i = 0; i <= n; ++i) {
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(q(10 * i + k), t.start[k] + t.direction[k] * i * L / n, 1e-14) << t.name << ", node " << i;
      EXPECT_EQ(q(10 * i + 3), 0) << t.name;
      EXPECT_NEAR(q(10 * i + 4), t.beta, 1e-14) << t.name << ", node " << i;
      EXPECT_NEAR(q(10 * i + 5), t.gamma, 1e-14) << t.name << ", node " << i;
      if (i < n) {
        for (int k = 6; k < 10; ++k) EXPECT_NEAR(q(10 * i + k), 0, 1e-14) << t.name << ", node " << i;
      }
    }
  }
}

// The spatial ring on the circle in the x-y plane (both senses) and tilted out of it: its
// axis lies on the curve; in the plane it is the planar import of the same file (position,
// angle, in-plane bending; nothing out of the plane).
TEST_F(CurveImport, SpatialRingOnCircles) {
  const int n = 32;
  const double tilt = 0.5;
  struct Case {
    std::string name;
    double sense, tilt, off;
  };
  // Out of the coordinate plane the element frame turns along the element (its first angle
  // stays 0 at the nodes): the quintic weights follow the arc a little less closely.
  for (const Case &c :
       std::vector<Case>{{"counter-clockwise", 1, 0, 1e-5}, {"clockwise", -1, 0, 1e-5}, {"tilted", 1, tilt, 3e-5}}) {
    Jorvak::NurbsCurve curve = unitCircle(c.sense);
    talvix::Vec3 e1("[1;0;0]"), e2;
    e2(1) = c.sense * std::cos(c.tilt);
    e2(2) = std::sin(c.tilt);
    if (c.tilt != 0) {
      // The circle turned about x: rows (w·x, w·y, w·z, w).
      talvix::MatVx4 rows(curve.getControlPoints());
      for (int i = 0; i < rows.rows(); ++i) {
        const double y = rows(i, 1);
        rows(i, 1) = y * std::cos(c.tilt);
        rows(i, 2) = y * std::sin(c.tilt);
      }
      std::vector<std::vector<double>> table;
      for (int i = 0; i < rows.rows(); ++i) table.push_back({rows(i, 0), rows(i, 1), rows(i, 2), rows(i, 3)});
      const talvix::VecV &U = curve.getKnotVector();
      writeValidCurve("circle.xml", table, std::vector<double>(U.begin(), U.end()));
    } else
      writeCurve("circle.xml", curve);
    std::unique_ptr<FlexibleBody1s33RCM> b(spatialBeam(false, n, 2 * pi));
    b->importPositionVelocity("circle.xml", "");
    EXPECT_LT(offCircle(*b, n, e1, e2), c.off) << c.name;
    const Vec &q = b->getq0();
    if (c.tilt != 0) {
      double outOfSection = 0;
      for (int i = 0; i < n; ++i) outOfSection = std::max(outOfSection, std::fabs(q(10 * i + 6)));
      EXPECT_GT(outOfSection, 1e-6) << "the tilted circle bends along both section axes";
      continue;
    }
    std::unique_ptr<PlanarBeam> p(beam(false, n, 2 * pi));
    p->importPositionVelocity("circle.xml", "");
    const Vec &qp = p->getq0();
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(q(10 * i), qp(5 * i), 1e-14) << c.name << ", node " << i;
      EXPECT_NEAR(q(10 * i + 1), qp(5 * i + 1), 1e-14) << c.name << ", node " << i;
      EXPECT_NEAR(q(10 * i + 2), 0, 1e-14) << c.name << ", node " << i;
      EXPECT_NEAR(std::remainder(q(10 * i + 5) - qp(5 * i + 2), 2 * pi), 0, 1e-12) << c.name << ", node " << i;
      // The in-plane deflection is the second weight's (the frame's b̃ lies in the plane).
      EXPECT_NEAR(q(10 * i + 6), 0, 1e-14) << c.name << ", node " << i;
      EXPECT_NEAR(q(10 * i + 7), 0, 1e-14) << c.name << ", node " << i;
      EXPECT_NEAR(q(10 * i + 8), qp(5 * i + 3), 1e-7) << c.name << ", node " << i;
      EXPECT_NEAR(q(10 * i + 9), qp(5 * i + 4), 1e-7) << c.name << ", node " << i;
    }
  }
}

// Both senses of the circle: the beam lies on the curve, and the counter-clockwise one is the
// relaxed ring.
TEST_F(CurveImport, InterpolatedCircleOnARing) {
  const int n = 32;
  for (double sense : {1.0, -1.0}) {
    writeCurve("circle.xml", unitCircle(sense));
    std::unique_ptr<PlanarBeam> b(beam(false, n, 2 * pi));
    b->importPositionVelocity("circle.xml", "");
    b->resetUpToDate();
    double off = 0;
    for (int k = 0; k < 8 * n; ++k) {
      const talvix::Vec3 X = b->getPositions(k * 2 * pi / (8 * n));
      off = std::max(off, std::fabs(std::hypot(X(0), X(1)) - 1));
    }
    EXPECT_LT(off, 1e-5) << "sense " << sense;
    if (sense < 0) {
      EXPECT_LT(b->getq0()(3), 0);
      continue;
    }
    PlanarBeam relaxed("R", false);
    relaxed.setNumberElements(n);
    relaxed.setLength(2 * pi);
    relaxed.initRelaxed(0);
    for (int i = 0; i < 5 * n; ++i) {
      const double d = b->getq0()(i) - relaxed.getq0()(i);
      EXPECT_NEAR(i % 5 == 2 ? std::remainder(d, 2 * pi) : d, 0, 1e-5) << i;
    }
  }
}

// Velocity curves along the tangent on a ring (both bodies, node stride 5 or 10, the angle
// of the tangent at 2 or 5) and across a straight open beam (the frame is the plane's).
TEST_F(CurveImport, VelocityCurves) {
  writeCurve("circle.xml", unitCircle(1));
  writeValidCurve("speed.xml", {{1, 0, 0}, {1, 0, 0}}, {0, 0, 2 * pi, 2 * pi});
  writeValidCurve("line.xml", {{0, 0, 0}, {2, 0, 0}}, {0, 0, 2, 2});
  writeValidCurve("across.xml", {{0.5, 2, 0}, {0.5, 2, 0}}, {0, 0, 2, 2});
  for (bool spatial : {false, true}) {
    const int stride = spatial ? 10 : 5, angle = spatial ? 5 : 2;
    const auto make = [&](bool open, int n, double L) -> std::unique_ptr<JorvakFlexibleBody::FlexibleBody1s> {
      if (spatial) return std::unique_ptr<JorvakFlexibleBody::FlexibleBody1s>(spatialBeam(open, n, L));
      return std::unique_ptr<JorvakFlexibleBody::FlexibleBody1s>(beam(open, n, L));
    };
    auto b = make(false, 16, 2 * pi);
    b->importPositionVelocity("circle.xml", "speed.xml");
    for (int i = 0; i < 16; ++i) {
      const double phi = b->getq0()(stride * i + angle);
      EXPECT_NEAR(b->getu0()(stride * i), std::cos(phi), 1e-9) << stride << ", " << i;
      EXPECT_NEAR(b->getu0()(stride * i + 1), std::sin(phi), 1e-9) << stride << ", " << i;
      for (int k = 2; k < stride; ++k) EXPECT_EQ(b->getu0()(stride * i + k), 0) << stride << ", " << i << ", " << k;
    }
    auto o = make(true, 4, 2);
    o->importPositionVelocity("line.xml", "across.xml");
    for (int i = 0; i <= 4; ++i) {
      EXPECT_NEAR(o->getu0()(stride * i), 0.5, 1e-14) << stride << ", " << i;
      EXPECT_NEAR(o->getu0()(stride * i + 1), 2, 1e-14) << stride << ", " << i;
    }
  }
}

TEST_F(CurveImport, RefusedFiles) {
  writeCurve("rows.xml", {{0, 0}, {1, 0}}, {0, 0, 1, 1});
  {
    std::ofstream("other.xml") << "<?xml version=\"1.0\"?>\n<Curve/>\n";
    std::ofstream("broken.xml") << "<?xml version=\"1.0\"?>\n<NurbsCurve\n";
  }
  writeCurve("knots.xml", {{0, 0, 0}, {1, 0, 0}}, {0, 1, 0.5, 1});
  writeCurve("short.xml", {{0, 0, 0}, {1, 0, 0}}, {0, 0, 1, 1});
  struct Case {
    std::string file, text;
  };
  const std::vector<Case> cases = {
      {"missing.xml", "not found"},
      {"other.xml", "the root element must be the visualisation element NurbsCurve"},
      {"broken.xml", "broken.xml"},
      {"rows.xml", "control point 0 has 2 values"},
      {"knots.xml", "knot"},
      {"short.xml", "do not cover the beam's arc length 0 … 2"},
  };
  for (const Case &c : cases)
    for (bool spatial : {false, true}) {
      std::unique_ptr<JorvakFlexibleBody::FlexibleBody1s> b;
      if (spatial)
        b.reset(spatialBeam(true, 2, 2));
      else
        b.reset(beam(true, 2, 2));
      const Vec before(b->getq0());
      const std::string e = errorOf([&] { b->importPositionVelocity(c.file, ""); });
      const std::string body = spatial ? "FlexibleBody1s33RCM" : "FlexibleBody1s21RCM";
      EXPECT_NE(e.find("(" + body + "::importPositionVelocity)"), std::string::npos) << e;
      EXPECT_NE(e.find(c.text), std::string::npos) << c.file << ": " << e;
      EXPECT_NE(e.find("'" + c.file + "'"), std::string::npos) << e;
      for (int i = 0; i < before.size(); ++i) EXPECT_EQ(b->getq0()(i), before(i)) << body << ", " << c.file;
    }
}

TEST_F(CurveImport, ExportLeavesEverything) {
  std::unique_ptr<PlanarBeam> b(beam(true, 2, 2));
  b->exportPositionVelocity("p.xml", "v.xml", 3, true);
  EXPECT_FALSE(std::ifstream("p.xml").good());
}

} // namespace
