// The spatial NURBS contour of a floating-frame body over an 8 × 8 grid of nodes (bicubic
// interpolation) with ne = 0, 10, 50 modes: a position query at new parameters (a miss of the
// derivative cache: the 1 + ne surfaces evaluated to order 2 and summed with q_E), a query
// at the cached ones (a hit), and the kernel's evaluation of one such surface to order 2, the
// unit a miss is measured in (miss / ((1 + ne) · direct)).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "kernel/numerics/nurbs_surface.h"
#include "modules/flexiblebody/contours/flexible_spatial_ffr_nurbs_contour.h"
#include "modules/flexiblebody/contours/tests/node_grids.h"
#include "testsupport/kernel_test_objects.h"

namespace {

struct PlateWithContour {
  explicit PlateWithContour(int ne) {
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    auto *body = contours_test::ffrGrid(
        8, 8, ne, [](int i, int j, int m) { return talvix::Vec3({0., 0., std::sin(i + 2. * j + m)}); }, true);
    contour = new JorvakFlexibleBody::FlexibleSpatialFfrNurbsContour("C");
    contour->setInterpolation(true);
    contour->setOpenEta(true);
    contour->setOpenXi(true);
    std::vector<std::vector<int>> nodes(8, std::vector<int>(8));
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) nodes[i][j] = 8 * i + j + 1;
    contour->setNodeNumbers(nodes);
    body->addContour(contour);
    sys->addObject(body);
    sys->initialize();
    for (int i = 0; i < sys->getState().size(); ++i) sys->getState()(i) = 0.01 * (i % 7);
    sys->resetUpToDate();
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
  JorvakFlexibleBody::FlexibleSpatialFfrNurbsContour *contour;
};

void cacheMiss(benchmark::State &state) {
  PlateWithContour m(static_cast<int>(state.range(0)));
  double s = 0.3;
  for (auto _ : state) {
    s = s > 0.6 ? 0.3 : s + 1e-3;  // a new parameter every query
    benchmark::DoNotOptimize(m.contour->evalPosition(talvix::Vec2({s, 1 - s})));
  }
}

void cacheHit(benchmark::State &state) {
  PlateWithContour m(static_cast<int>(state.range(0)));
  const talvix::Vec2 zeta({0.4, 0.6});
  m.contour->evalPosition(zeta);
  for (auto _ : state) benchmark::DoNotOptimize(m.contour->evalPosition(zeta));
}

void directSurfaceEvaluation(benchmark::State &state) {
  PlateWithContour m(0);
  const Jorvak::NurbsSurface &surface = m.contour->getUndeformedSurface();
  talvix::GeneralMatrix<talvix::Vec4> H(3, 3);
  double s = 0.3;
  for (auto _ : state) {
    s = s > 0.6 ? 0.3 : s + 1e-3;
    surface.deriveAtH(s, 1 - s, 2, H);
    benchmark::DoNotOptimize(H(0, 0)(0));
  }
}

} // namespace

BENCHMARK(cacheMiss)->Arg(0)->Arg(10)->Arg(50);
BENCHMARK(cacheHit)->Arg(0)->Arg(10)->Arg(50);
BENCHMARK(directSurfaceEvaluation);
