// Building the gear meshes and the Inventor body's edges.
//
// Gears (z = 100): the shape's mesh and nodes (what its constructor adds to the rigid body)
// against a hand-written loop of the same formulas into plain arrays: the 32 flank samples
// turned per tooth, and each tooth's index lists from a per-tooth pattern.
// Edges (10^5 triangles of a grid): EdgeCalculation::preproces against a plain std::map merge
// of the same corners with a std::map of the edges to their triangles; calcShilouetteEdges per
// camera move.

#include <benchmark/benchmark.h>
#include <Inventor/SbVec3f.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <boost/math/tools/toms748_solve.hpp>
#include <array>
#include <cmath>
#include <map>
#include <vector>
#include "bench/viewer/viewer_bench.h"
#include "viewer/objects/bevel_gear.h"
#include "viewer/objects/cylindrical_gear.h"
#include "viewer/scene/edge_calculation.h"
#include "viewer/window/mainwindow.h"
#include "visualisation/gears.h"
#include "visualisation/object_factory.h"

namespace {

// Times gear meshes and edge extraction, each against a hand-written reference. For a gear the
// shape builds one mesh ahead of the loop, patternOf reduces its index lists to the pattern of one
// tooth, and each timed PlainMesh::fill computes the points and spreads that pattern over all
// teeth. For the edges, triangleGrid feeds EdgeCalculation, while the map merge lists the corners
// of the same triangles itself.
constexpr int teeth = 100;

// The shape's own part of the construction: the mesh and its nodes under a fresh separator.
template<class Shape, class Gear> void build(benchmark::State &state, const std::shared_ptr<Gear> &gear) {
  glimra_bench::window();
  GlimraGUI::GearMesh mesh;
  std::string problem;
  for (auto _ : state) {
    auto *body = new SoSeparator;
    body->ref();
    auto *outLineSwitch = new SoSwitch;
    auto *outline = new SoSeparator;
    outLineSwitch->addChild(outline);
    if (!Shape::mesh(*gear, mesh, problem))
      state.SkipWithError(problem.c_str());
    GlimraGUI::addGearNodes(mesh, body, outLineSwitch, outline);
    body->unref();
  }
  state.SetItemsProcessed(state.iterations() * teeth);
}

// Where an index of tooth k points: into its block, at a gap (front or back row, k + offset
// modulo z) or at a fixed point.
struct PatternEntry {
    enum Kind { block, frontGap, backGap, fixed } kind;
    // Read by kind: the point within the tooth's 36, or -1 as a separator; the steps from tooth k
    // to the gap; or the index itself.
    int offset;
};

// The index pattern of tooth 0 of a layout with blocks of 36 points, gap rows at 36z and 37z.
std::vector<PatternEntry> patternOf(const std::vector<int32_t> &list, int perTooth, int z) {
  // Reads only the first perTooth entries, which must be those of tooth 0. With z = 100, 3601
  // becomes frontGap with offset 1, 3702 backGap with offset 2 and 3800 fixed. The separator -1 is
  // below 3600 too, so it is kept as a block entry.
  std::vector<PatternEntry> pattern;
  for (int i = 0; i < perTooth; ++i) {
    const int v = list[i];
    if (v < 36 * z)
      pattern.push_back({PatternEntry::block, v});
    else if (v < 37 * z)
      pattern.push_back({PatternEntry::frontGap, v - 36 * z});
    else if (v < 38 * z)
      pattern.push_back({PatternEntry::backGap, v - 37 * z});
    else
      pattern.push_back({PatternEntry::fixed, v});
  }
  return pattern;
}

// Fills list from the pattern for every tooth.
void fillFromPattern(const std::vector<PatternEntry> &pattern, int z, int32_t *list) {
  // Writes z * pattern.size() entries without a check, so list needs that room: 100 * 199 = 19900
  // for the faces here.
  for (int k = 0; k < z; ++k)
    for (const PatternEntry &e : pattern)
      switch (e.kind) {
        case PatternEntry::block: *list++ = e.offset < 0 ? -1 : 36 * k + e.offset; break;
        // The modulo closes the ring: offset 1 at tooth 99 of 100 gives 3600 + 100 % 100 = 3600,
        // the first gap again.
        case PatternEntry::frontGap: *list++ = 36 * z + (k + e.offset) % z; break;
        case PatternEntry::backGap: *list++ = 37 * z + (k + e.offset) % z; break;
        case PatternEntry::fixed: *list++ = e.offset; break;
      }
}

// Plain arrays of the mesh sizes and the patterns of a mesh the shape built once.
struct PlainMesh {
    std::vector<float> points;
    std::vector<int32_t> faces, lines;
    std::vector<PatternEntry> facePattern, linePattern;
    PlainMesh(const GlimraGUI::GearMesh &m, int z, int facesPerTooth, int linesPerTooth)
        : points(3 * m.points.size()), faces(m.faces.size()), lines(m.lines.size()),
          facePattern(patternOf(m.faces, facesPerTooth, z)), linePattern(patternOf(m.lines, linesPerTooth, z)) {}
    // The points of a block layout: 32 samples turned by theta_k -+ half, the four foot points
    // scaled from their source, gap points on two circles, two centres.
    void fill(const std::array<std::array<double, 3>, 32> &sample, double half, int z, double footRatio[4],
              const int footSource[4], const float footZ[4], double rFront, double rBack, float zFront, float zBack,
              double gapShift) {
      // The array must hold 38z + 2 points: for z = 100 that is 3802 points or 11406 floats.
      float *P = points.data();
      for (int k = 0; k < z; ++k) {
        float *b = P + 3 * 36 * k;
        for (int j = 0; j < 32; ++j) {
          // Samples 0 to 15 are one flank and turn back by half, 16 to 31 the other and turn
          // forward, which gives the tooth its thickness.
          const double t = 2 * M_PI * k / z + (j < 16 ? -half : half), c = std::cos(t), s = std::sin(t);
          b[3 * j] = static_cast<float>(sample[j][0] * c - sample[j][1] * s);
          b[3 * j + 1] = static_cast<float>(sample[j][0] * s + sample[j][1] * c);
          b[3 * j + 2] = static_cast<float>(sample[j][2]);
        }
        for (int f = 0; f < 4; ++f) {
          // Reads floats that the loop above has just stored, so the tooth's samples must be
          // written first. The ratio scales x and y only.
          const float *src = b + 3 * footSource[f];
          b[3 * (32 + f)] = static_cast<float>(src[0] * footRatio[f]);
          b[3 * (32 + f) + 1] = static_cast<float>(src[1] * footRatio[f]);
          b[3 * (32 + f) + 2] = footZ[f];
        }
        // A gap point is (0, -r) turned by g. With gapShift = pi / z it lies half a pitch before
        // tooth k: at -1.8 degrees for k = 0 and z = 100.
        const double g = 2 * M_PI * k / z - gapShift, sg = std::sin(g), cg = std::cos(g);
        float *front = P + 3 * (36 * z + k), *back = P + 3 * (37 * z + k);
        front[0] = static_cast<float>(rFront * sg), front[1] = static_cast<float>(-rFront * cg), front[2] = zFront;
        back[0] = static_cast<float>(rBack * sg), back[1] = static_cast<float>(-rBack * cg), back[2] = zBack;
      }
      float *c = P + 3 * 38 * z;
      c[0] = c[1] = c[3] = c[4] = 0;
      c[2] = zFront;
      c[5] = zBack;
      fillFromPattern(facePattern, z, faces.data());
      fillFromPattern(linePattern, z, lines.data());
    }
};

void BM_CylindricalGearBuild(benchmark::State &state) {
  auto gear = Glimra::ObjectFactory::create<Glimra::CylindricalGear>();
  gear->setNumberOfTeeth(teeth);
  build<GlimraGUI::CylindricalGear>(state, gear);
}
BENCHMARK(BM_CylindricalGearBuild)->Unit(benchmark::kMillisecond);

void BM_CylindricalGearPlainLoop(benchmark::State &state) {
  auto gear = Glimra::ObjectFactory::create<Glimra::CylindricalGear>();
  gear->setNumberOfTeeth(teeth);
  GlimraGUI::GearMesh reference;
  std::string problem;
  GlimraGUI::CylindricalGear::mesh(*gear, reference, problem);
  PlainMesh plain(reference, teeth, 199, 54);
  const int z = teeth;
  const double w = gear->getWidth(), beta = gear->getHelixAngle(), m = gear->getModule();
  const double alpha = gear->getPressureAngle();
  for (auto _ : state) {
    // delta is half a tooth's angle at the pitch circle. Without backlash it is 90 / 100 = 0.9
    // degrees, so a tooth takes 1.8 of its 3.6 degrees of pitch.
    const double mt = m / std::cos(beta), r0 = z * mt / 2, delta = (M_PI / 2 - gear->getBacklash() / mt) / z;
    const double rb = r0 * std::cos(std::atan(std::tan(alpha) / std::cos(beta))), ra = r0 + m, rf = r0 - m;
    const double hw = w / 2, sa = std::sin(alpha), ca = std::cos(alpha), sb = std::sin(beta), cb = std::cos(beta);
    const double D = sa * sa * sb * sb + cb * cb, A = ca * ca * cb * cb;
    // Solves a quadratic for the eta at which the flank reaches radius R at height h. At R = rb
    // the discriminant is zero in exact arithmetic and may round to a negative number; the inner
    // abs keeps sqrt from returning NaN. With beta = 0, bound(rb, h) is tan(alpha).
    auto bound = [&](double R, double h) {
      const double B = -2 * ca * cb * (r0 * sa + h * ca * sb);
      const double C = (r0 * r0 - R * R) * D + h * h * ca * ca * sb * sb + 2 * h * r0 * sa * sb * ca;
      return std::abs(std::sqrt(std::abs(B * B - 4 * A * C)) + B) / (2 * A * r0);
    };
    // Each row holds side, height, first and last eta. Side 1 runs from base to tip, side -1 from
    // tip to base with the height negated in bound. The base ends are therefore samples 0, 8, 23
    // and 31, the ones in source, and rf / rb moves them to the root circle.
    const double range[4][4] = {{1, hw, -bound(rb, hw), bound(ra, hw)},
                                {1, -hw, -bound(rb, -hw), bound(ra, -hw)},
                                {-1, hw, -bound(ra, -hw), bound(rb, -hw)},
                                {-1, -hw, -bound(ra, hw), bound(rb, hw)}};
    std::array<std::array<double, 3>, 32> sample;
    for (int p = 0; p < 4; ++p)
      for (int i = 0; i < 8; ++i) {
        const double f = range[p][0], h = range[p][1], eta = range[p][2] + i * (range[p][3] - range[p][2]) / 7;
        const double l = -eta * r0, o = (l * sa * sa * sb + h * cb) / D, v = (l / cb - o * std::tan(beta)) * sa;
        const double pp = l - v * sa * cb - o * sb, q = f * v * ca - r0;
        sample[8 * p + i] = {pp * std::cos(eta) - q * std::sin(eta), pp * std::sin(eta) + q * std::cos(eta),
                             -v * sa * sb + o * cb};
      }
    double ratio[4] = {rf / rb, rf / rb, rf / rb, rf / rb};
    const int source[4] = {0, 8, 23, 31};
    const float footZ[4] = {float(hw), float(-hw), float(hw), float(-hw)};
    plain.fill(sample, delta, z, ratio, source, footZ, rf, rf, float(hw), float(-hw), M_PI / z);
    benchmark::DoNotOptimize(plain.points.data());
    benchmark::DoNotOptimize(plain.faces.data());
  }
  state.SetItemsProcessed(state.iterations() * teeth);
}
BENCHMARK(BM_CylindricalGearPlainLoop)->Unit(benchmark::kMillisecond);

// Both bevel benchmarks take their gear from here. At a helix angle of zero its pitch radius is
// 100 * 1 / 2 = 50 and its cone distance R is 50 / sin(30 degrees) = 100.
std::shared_ptr<Glimra::BevelGear> bevelGear() {
  auto gear = Glimra::ObjectFactory::create<Glimra::BevelGear>();
  gear->setNumberOfTeeth(teeth);
  gear->setModule(1);
  gear->setWidth(2);
  gear->setPitchAngle(M_PI / 6);
  return gear;
}

void BM_BevelGearBuild(benchmark::State &state) { build<GlimraGUI::BevelGear>(state, bevelGear()); }
BENCHMARK(BM_BevelGearBuild)->Unit(benchmark::kMillisecond);

void BM_BevelGearPlainLoop(benchmark::State &state) {
  auto gear = bevelGear();
  GlimraGUI::GearMesh reference;
  std::string problem;
  GlimraGUI::BevelGear::mesh(*gear, reference, problem);
  PlainMesh plain(reference, teeth, 199, 60);
  const int N = teeth;
  const double w = gear->getWidth(), beta = gear->getHelixAngle(), delta = gear->getPitchAngle();
  const double m = gear->getModule(), alpha = gear->getPressureAngle();
  for (auto _ : state) {
    const double mt = m / std::cos(beta), r = N * mt / 2, R = r / std::sin(delta), h0 = std::sqrt(R * R - r * r);
    const double half = (M_PI / 2 - gear->getBacklash() / mt) / N;
    // Each row holds side, starting guess for eta, offset along the face width and offset from the
    // pitch cone: -m / 2 towards the foot, m at the tip.
    const double solve[8][4] = {{1, -0.5, w / 2, -m / 2}, {1, -0.5, -w / 2, -m / 2}, {1, 0.5, w / 2, m},
                                {1, 0.5, -w / 2, m},      {-1, -0.5, w / 2, m},      {-1, -0.5, -w / 2, m},
                                {-1, 0.5, w / 2, -m / 2}, {-1, 0.5, -w / 2, -m / 2}};
    double eta[8];
    for (int i = 0; i < 8; ++i) {
      const GlimraGUI::Residuum f{alpha, beta, delta, R, solve[i][2], solve[i][3], int(solve[i][0])};
      // The solver takes this limit by reference and overwrites it with the iterations used, so it
      // is set anew for each root.
      std::uintmax_t it = 20;
      // The bracket grows by factors of 2 on the guess's side of zero only, so the sign of the
      // guess decides which end of the flank is found. The fourth argument says that f rises with
      // eta for side 1 and falls for side -1.
      eta[i] = boost::math::tools::bracket_and_solve_root(f, solve[i][1], 2.0, solve[i][0] > 0,
                                                          boost::math::tools::eps_tolerance<double>(50), it)
                 .first;
    }
    std::array<std::array<double, 3>, 32> sample;
    // Pairs the rows of equal side and width offset, whose roots are the two ends of one flank
    // line: rows 0 and 2 share side 1 and w / 2.
    const int pairs[4][2] = {{0, 2}, {1, 3}, {4, 6}, {5, 7}};
    for (int p = 0; p < 4; ++p) {
      const auto &s = solve[pairs[p][0]];
      const GlimraGUI::Residuum f{alpha, beta, delta, R, s[2], s[3], int(s[0])};
      for (int k = 0; k < 8; ++k) {
        const double e = eta[pairs[p][0]] + k * (eta[pairs[p][1]] - eta[pairs[p][0]]) / 7;
        double X, Y, Z;
        f.flankPoint(e, X, Y, Z);
        sample[8 * p + k] = {X * std::cos(e) - Y * std::sin(e), X * std::sin(e) + Y * std::cos(e), Z - h0};
      }
    }
    const double sd = std::sin(delta), cd = std::cos(delta), td = std::tan(delta);
    const double Zt = (R + w / 2) * cd - h0 + m * sd, Zb = (R - w / 2) * cd - h0 + m * sd;
    // Qt simplifies to (R + w / 2) * sd - m * cd, the front gap radius passed to fill. With R =
    // 100 and w = 2 that is 50.5 - 0.866 = 49.634.
    const double Qt = ((R + w / 2) * cd + m * sd) * td - m / cd, Qb = ((R - w / 2) * cd + m * sd) * td - m / cd;
    // The foot ratios of tooth 0's sources (the same for every tooth: the ratio depends on z only).
    const int source[4] = {0, 8, 23, 31};
    double ratio[4];
    const double Q[4] = {Qt, Qb, Qt, Qb};
    // The divisor is the radius, at the sample's height, of the cone on which the source samples
    // were solved. The cast gives z the same rounding as the float that fill stores.
    for (int f = 0; f < 4; ++f)
      ratio[f] = Q[f] / ((static_cast<float>(sample[source[f]][2]) + h0) * td - m / (2 * cd));
    const float footZ[4] = {float(Zt), float(Zb), float(Zt), float(Zb)};
    plain.fill(sample, half, N, ratio, source, footZ, (R + w / 2) * sd - m * cd, (R - w / 2) * sd - m * cd, float(Zt),
               float(Zb), M_PI / N);
    benchmark::DoNotOptimize(plain.points.data());
    benchmark::DoNotOptimize(plain.faces.data());
  }
  state.SetItemsProcessed(state.iterations() * teeth);
}
BENCHMARK(BM_BevelGearPlainLoop)->Unit(benchmark::kMillisecond);

// A grid of n x n points, two triangles per cell: 2 (n - 1)^2 = 100352 triangles for n = 225.
constexpr int gridPoints = 225;

// Returns the separator without a reference taken; the caller must ref it and later unref it to
// free the grid.
SoSeparator *triangleGrid() {
  auto *sep = new SoSeparator;
  auto *coord = new SoCoordinate3;
  coord->point.setNum(gridPoints * gridPoints);
  SbVec3f *p = coord->point.startEditing();
  for (int i = 0; i < gridPoints; ++i)
    for (int j = 0; j < gridPoints; ++j)
      p[i * gridPoints + j].setValue(float(i), float(j), std::sin(0.1f * float(i)) * std::cos(0.13f * float(j)));
  coord->point.finishEditing();
  auto *faces = new SoIndexedFaceSet;
  std::vector<int32_t> index;
  for (int i = 0; i + 1 < gridPoints; ++i)
    for (int j = 0; j + 1 < gridPoints; ++j) {
      // In the first cell a, b, c, d are 0, 1, 225, 226. The triangles run along their shared
      // diagonal in opposite directions, so both have the same winding.
      const int a = i * gridPoints + j, b = a + 1, c = a + gridPoints, d = c + 1;
      index.insert(index.end(), {a, b, d, -1, a, d, c, -1});
    }
  faces->coordIndex.setValues(0, int(index.size()), index.data());
  sep->addChild(coord);
  sep->addChild(faces);
  return sep;
}

void BM_EdgePreproces(benchmark::State &state) {
  glimra_bench::window();
  SoSeparator *grid = triangleGrid();
  grid->ref();
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh object per pass leaves preproces no results of the pass before; making and deleting
    // it stay outside the timing.
    auto *edges = new GlimraGUI::EdgeCalculation(grid, false);
    state.ResumeTiming();
    edges->preproces("grid");
    state.PauseTiming();
    delete edges;
    state.ResumeTiming();
  }
  grid->unref();
  state.SetItemsProcessed(state.iterations() * 2 * (gridPoints - 1) * (gridPoints - 1));
}
BENCHMARK(BM_EdgePreproces)->Unit(benchmark::kMillisecond);

// The reference: the corners merged in a std::map, then each edge (a pair of merged corners)
// mapped to its triangles in another.
void BM_EdgePlainMapMerge(benchmark::State &state) {
  // Six unshared corners per cell, 301056 in all, in the order of triangleGrid's faces. Heights
  // come from the same float expression, so a corner met in several cells has identical
  // coordinates and merges.
  std::vector<SbVec3f> corners;
  for (int i = 0; i + 1 < gridPoints; ++i)
    for (int j = 0; j + 1 < gridPoints; ++j) {
      auto at = [](int u, int v) {
        return SbVec3f(float(u), float(v), std::sin(0.1f * float(u)) * std::cos(0.13f * float(v)));
      };
      for (auto [u, v] : {std::pair{i, j}, {i, j + 1}, {i + 1, j + 1}, {i, j}, {i + 1, j + 1}, {i + 1, j}})
        corners.push_back(at(u, v));
    }
  for (auto _ : state) {
    std::map<SbVec3f, int, GlimraGUI::SbVec3fComp> index;
    std::map<std::pair<int, int>, std::vector<int>> edges;
    std::vector<int> merged(corners.size());
    // emplace keeps an existing corner and returns its number; a new one gets the map's size
    // before insertion. The first cell's corners become 0, 1, 2, 0, 2, 3.
    for (std::size_t c = 0; c < corners.size(); ++c)
      merged[c] = index.emplace(corners[c], int(index.size())).first->second;
    for (std::size_t t = 0; t < corners.size() / 3; ++t)
      for (int e = 0; e < 3; ++e) {
        // The smaller number goes first, so both triangles of an edge meet under one key: the
        // first cell's diagonal is 2 to 0 in triangle 0 and 0 to 2 in triangle 1, both stored
        // under {0, 2}.
        const int a = merged[3 * t + e], b = merged[3 * t + (e + 1) % 3];
        edges[{std::min(a, b), std::max(a, b)}].push_back(int(t));
      }
    benchmark::DoNotOptimize(edges.size());
  }
  state.SetItemsProcessed(state.iterations() * corners.size() / 3);
}
BENCHMARK(BM_EdgePlainMapMerge)->Unit(benchmark::kMillisecond);

void BM_EdgeSilhouettePerCameraMove(benchmark::State &state) {
  glimra_bench::window();
  SoSeparator *grid = triangleGrid();
  grid->ref();
  auto *edges = new GlimraGUI::EdgeCalculation(grid, false);
  edges->preproces("grid");
  int move = 0;
  for (auto _ : state) {
    // Each pass turns the vector by 0.01 rad around the y axis, so successive calls get different
    // input; a full turn takes about 628 passes.
    const float a = 0.01f * float(move++);
    edges->calcShilouetteEdges(SbVec3f(std::sin(a), 0.3f, std::cos(a)));
  }
  delete edges;
  grid->unref();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EdgeSilhouettePerCameraMove)->Unit(benchmark::kMillisecond);

}
