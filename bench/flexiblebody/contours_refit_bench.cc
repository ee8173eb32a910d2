// A closed planar NURBS contour of degree 3 through the n nodes of a ring (n = 8 … 128):
// the refit of its position curve from the inverse collocation kept at initialisation,
// against the re-interpolation of the same nodes that factorises the collocation every
// time, in the same binary.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "kernel/numerics/nurbs_curve.h"
#include "modules/flexiblebody/contours/flexible_planar_nurbs_contour.h"
#include "modules/flexiblebody/contours/tests/node_ring.h"
#include "testsupport/kernel_test_objects.h"

namespace {

struct RingWithContour {
  explicit RingWithContour(int n) {
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    ring = new contours_test::NodeRing(n);
    contour = new JorvakFlexibleBody::FlexiblePlanarNurbsContour("C");
    contour->setInterpolation(true);
    std::vector<int> nodes(n);
    for (int i = 0; i < n; ++i) nodes[i] = i + 1;
    contour->setNodeNumbers(nodes);
    ring->addContour(contour);
    sys->addObject(ring);
    sys->initialize();
    for (int i = 0; i < n; ++i) sys->getState()(i) = 0.01 * i;
    sys->resetUpToDate();
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
  contours_test::NodeRing *ring;
  JorvakFlexibleBody::FlexiblePlanarNurbsContour *contour;
};

void refitFromKeptInverse(benchmark::State &state) {
  RingWithContour m(static_cast<int>(state.range(0)));
  m.contour->updateCurvePositions();  // the nodes, evaluated once
  for (auto _ : state) {
    m.contour->resetUpToDate();
    m.contour->updateCurvePositions();
    benchmark::DoNotOptimize(m.contour->getCurve().getControlPoints()(0, 0));
  }
}

void reinterpolate(benchmark::State &state) {
  RingWithContour m(static_cast<int>(state.range(0)));
  m.contour->updateCurvePositions();
  const int n = static_cast<int>(state.range(0));
  talvix::MatVx4 Q(n);
  for (int i = 0; i < n; ++i) {
    const talvix::Vec3 &r = m.ring->evalNodalPosition(i);
    for (int c = 0; c < 3; ++c) Q(i, c) = r(c);
    Q(i, 3) = 1;
  }
  // The contour's closed layout: node i at i/n, knots (i − 3)/n.
  const talvix::VecV U(m.contour->getCurve().getKnotVector());
  talvix::VecV u(n + 3);
  for (int i = 0; i < u.size(); ++i) u(i) = double(i) / n;
  Jorvak::NurbsCurve curve;
  for (auto _ : state) {
    curve.globalInterpClosedH(Q, u, U, 3, false);
    benchmark::DoNotOptimize(curve.getControlPoints()(0, 0));
  }
}

} // namespace

BENCHMARK(refitFromKeptInverse)->RangeMultiplier(2)->Range(8, 128);
BENCHMARK(reinterpolate)->RangeMultiplier(2)->Range(8, 128);
