// Initial states of the beams from curve files: straight, shifted and downward lines, an
// interpolated unit circle on a ring and its mirror image (both bending senses land on the
// curve), velocity curves, the end node of an open beam, and refused files, each named.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/numerics/nurbs_curve.h"
#include "modules/flexiblebody/rcm/curve_file.h"
#include "modules/flexiblebody/rcm/tests/beam_models.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"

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

TEST_F(CurveImport, VelocityCurveAlongTheTangent) {
  writeCurve("circle.xml", unitCircle(1));
  writeValidCurve("speed.xml", {{1, 0, 0}, {1, 0, 0}}, {0, 0, 2 * pi, 2 * pi});
  std::unique_ptr<PlanarBeam> b(beam(false, 16, 2 * pi));
  b->importPositionVelocity("circle.xml", "speed.xml");
  for (int i = 0; i < 16; ++i) {
    const double phi = b->getq0()(5 * i + 2);
    EXPECT_NEAR(b->getu0()(5 * i), std::cos(phi), 1e-9) << i;
    EXPECT_NEAR(b->getu0()(5 * i + 1), std::sin(phi), 1e-9) << i;
    EXPECT_EQ(b->getu0()(5 * i + 2), 0);
  }
  // On a straight open beam the frame of the velocity curve is the plane's.
  writeValidCurve("line.xml", {{0, 0, 0}, {2, 0, 0}}, {0, 0, 2, 2});
  writeValidCurve("across.xml", {{0.5, 2, 0}, {0.5, 2, 0}}, {0, 0, 2, 2});
  std::unique_ptr<PlanarBeam> o(beam(true, 4, 2));
  o->importPositionVelocity("line.xml", "across.xml");
  for (int i = 0; i <= 4; ++i) {
    EXPECT_NEAR(o->getu0()(5 * i), 0.5, 1e-14) << i;
    EXPECT_NEAR(o->getu0()(5 * i + 1), 2, 1e-14) << i;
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
  for (const Case &c : cases) {
    std::unique_ptr<PlanarBeam> b(beam(true, 2, 2));
    const Vec before(b->getq0());
    const std::string e = errorOf([&] { b->importPositionVelocity(c.file, ""); });
    EXPECT_NE(e.find("(FlexibleBody1s21RCM::importPositionVelocity)"), std::string::npos) << e;
    EXPECT_NE(e.find(c.text), std::string::npos) << c.file << ": " << e;
    EXPECT_NE(e.find("'" + c.file + "'"), std::string::npos) << e;
    for (int i = 0; i < before.size(); ++i) EXPECT_EQ(b->getq0()(i), before(i)) << c.file;
  }
}

TEST_F(CurveImport, ExportLeavesEverything) {
  std::unique_ptr<PlanarBeam> b(beam(true, 2, 2));
  b->exportPositionVelocity("p.xml", "v.xml", 3, true);
  EXPECT_FALSE(std::ifstream("p.xml").good());
}

} // namespace
