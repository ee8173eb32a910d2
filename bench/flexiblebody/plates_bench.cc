// Annular plates: h = −K·q of the disk (one pass over the stored triangle) against OpenBLAS
// dsymv on the same matrix, and the closed NURBS surface of a disk's nodes rebuilt from the
// kept factorisations against a fresh interpolation with the same knots (nr 4, nj 16).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "kernel/numerics/nurbs_surface.h"
#include "kernel/bodies/contour_frame.h"
#include "matrix/linear_algebra.h"
#include "modules/flexiblebody/plates/disk_body.h"
#include "modules/flexiblebody/plates/mindlin_body.h"
#include "modules/flexiblebody/plates/nurbs_disk.h"
#include "testsupport/kernel_test_objects.h"

extern "C" void dsymv_(const char *uplo, const int *n, const double *alpha, const double *a, const int *lda,
                       const double *x, const int *incx, const double *beta, double *y, const int *incy, size_t);

namespace {

using namespace talvix;

// A steel ring 0.1 … 0.2 m, 1 cm thick, of nr × nj elements, in a system of its own.
void steelRing(JorvakFlexibleBody::FlexibleBody2s13 *plate, jorvak_test::EventSystem &sys, int nr, int nj) {
  plate->setYoungsModulus(2e11);
  plate->setPoissonRatio(0.3);
  plate->setDensity(7800);
  Vec3 d;
  d(0) = 0.01;
  plate->setThicknessCoefficients(d);
  plate->setInnerRadius(0.1);
  plate->setOuterRadius(0.2);
  plate->setNumberElements(nr, nj);
  sys.addObject(plate);
  sys.initialize();
}

struct Disk {
  std::unique_ptr<jorvak_test::EventSystem> sys{new jorvak_test::EventSystem("S")};
  JorvakFlexibleBody::FlexibleBody2s13Disk *disk{new JorvakFlexibleBody::FlexibleBody2s13Disk("D")};
  JorvakFlexibleBody::NurbsDisk2s *surface{new JorvakFlexibleBody::NurbsDisk2s("N")};
  explicit Disk(int nr, int nj) {
    disk->addContour(surface);
    steelRing(disk, *sys, nr, nj);
    for (int i = 0; i < disk->getqSize(); ++i) disk->getq()(i) = std::sin(0.1 * i);
  }
};

void grids(benchmark::internal::Benchmark *b) {
  b->Args({4, 32})->Args({8, 32})->Args({16, 32});
}

void BM_DiskElasticForce(benchmark::State &state) {
  Disk d(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    d.disk->updateh(0);
    benchmark::DoNotOptimize(d.disk->geth()(0));
  }
  state.counters["qSize"] = d.disk->getqSize();
}
BENCHMARK(BM_DiskElasticForce)->Apply(grids);

void BM_DiskElasticForceDsymv(benchmark::State &state) {
  Disk d(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const SymMat &K = d.disk->getCondensedStiffness();
  const int n = K.size(), lda = K.ldim(), one = 1;
  const double alpha = -1, beta = 0;
  Vec y(n);
  for (auto _ : state) {
    dsymv_("L", &n, &alpha, K.data(), &lda, d.disk->getq()(), &one, &beta, y(), &one, 1);
    benchmark::DoNotOptimize(y(0));
  }
  state.counters["qSize"] = n;
}
BENCHMARK(BM_DiskElasticForceDsymv)->Apply(grids);

// The data of a disk's nodes (ring i, angle k, the first pU rows repeated) and the knots.
struct DiskGrid {
  const int nr = 4, nj = 16, p = 3;
  VecV uk, U, vk, V;
  GeneralMatrix<Vec4> Q;
  DiskGrid() : uk(nj + p), U(nj + 2 * p + 1), vk(nr + 1), V(nr + p + 2), Q(nj + p, nr + 1) {
    const double d = 2 * M_PI / nj;
    for (int k = 0; k < uk.size(); ++k) uk(k) = k * d;
    for (int k = 0; k < U.size(); ++k) U(k) = (k - p) * d;
    for (int i = 0; i <= nr; ++i) vk(i) = 0.1 + 0.025 * i;
    for (int k = 0; k <= p; ++k) V(k) = 0.1, V(nr + 1 + k) = 0.2;
    V(p + 1) = (vk(1) + vk(2) + vk(3)) / 3;
    fill(0);
  }
  void fill(double t) {
    for (int k = 0; k < nj + p; ++k)
      for (int i = 0; i <= nr; ++i) {
        const double phi = (k % nj) * 2 * M_PI / nj + t;
        Q(k, i)(0) = vk(i) * std::cos(phi), Q(k, i)(1) = vk(i) * std::sin(phi);
        Q(k, i)(2) = 1e-3 * std::sin(3 * phi + t), Q(k, i)(3) = 1;
      }
  }
};

void BM_NurbsDiskFreshInterpolation(benchmark::State &state) {
  DiskGrid g;
  Jorvak::NurbsSurface s;
  double t = 0;
  for (auto _ : state) {
    g.fill(t += 1e-3);
    s.globalInterpClosedUH(g.Q, g.U, g.V, g.uk, g.vk, g.p, g.p);
    benchmark::DoNotOptimize(s.getControlPoints()(0, 0)(0));
  }
}
BENCHMARK(BM_NurbsDiskFreshInterpolation);

void BM_NurbsDiskKeptFactorisation(benchmark::State &state) {
  DiskGrid g;
  Jorvak::NurbsSurface s;
  s.globalInterpClosedUH(g.Q, g.U, g.V, g.uk, g.vk, g.p, g.p);
  double t = 0;
  for (auto _ : state) {
    g.fill(t += 1e-3);
    s.updateClosedUH(g.Q);
    benchmark::DoNotOptimize(s.getControlPoints()(0, 0)(0));
  }
}
BENCHMARK(BM_NurbsDiskKeptFactorisation);

// The Mindlin plate's accelerations from its mass matrix of the state: the Schur complement
// of the constant elastic block (factored once) against a Cholesky factorisation of the whole
// matrix and its solve, in the same binary (the mass matrix and h formed beforehand).
struct Mindlin {
  std::unique_ptr<jorvak_test::EventSystem> sys{new jorvak_test::EventSystem("S")};
  JorvakFlexibleBody::FlexibleBody2s13MFRMindlin *plate{new JorvakFlexibleBody::FlexibleBody2s13MFRMindlin("P")};
  explicit Mindlin(int nr, int nj) {
    steelRing(plate, *sys, nr, nj);
    for (int i = 0; i < plate->getqSize(); ++i) plate->getq()(i) = 1e-3 * std::sin(0.1 * i), plate->getu()(i) = std::cos(0.3 * i);
    plate->resetUpToDate();
    plate->evalM();
    plate->evalh();
  }
};

void mindlinGrids(benchmark::internal::Benchmark *b) { b->Args({4, 32})->Args({5, 32})->Args({8, 32}); }

void BM_MindlinAccelerationsSchur(benchmark::State &state) {
  Mindlin m(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    m.plate->updateud();
    benchmark::DoNotOptimize(m.plate->getud()(0));
  }
  state.counters["qSize"] = m.plate->getqSize();
}
BENCHMARK(BM_MindlinAccelerationsSchur)->Apply(mindlinGrids);

void BM_MindlinAccelerationsFullCholesky(benchmark::State &state) {
  Mindlin m(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const SymMat &M = m.plate->evalM();
  SymMat L(M.size());
  Vec x(M.size());
  for (auto _ : state) {
    facLL(M, L);
    for (int i = 0; i < x.size(); ++i) x(i) = m.plate->evalh()(i);
    slvLLFacInPlace(L, x);
    benchmark::DoNotOptimize(x(0));
  }
  state.counters["qSize"] = m.plate->getqSize();
}
BENCHMARK(BM_MindlinAccelerationsFullCholesky)->Apply(mindlinGrids);

// The contact queries of one right-hand side on a spinning disk (nr 4, nj 16): point, normal,
// both tangents and a contact frame's velocity. Kept: the surfaces are rebuilt once per state
// from the kept factorisations; per call: the position surface is rebuilt for every query
// (the node positions stay cached by the body in both).
void contactQueries(Disk &d, Jorvak::ContourFrame &frame, bool rebuildPerCall) {
  const Vec2 zeta{0.137, 2.2};
  auto query = [&](auto f) {
    if (rebuildPerCall) d.surface->resetUpToDate();
    benchmark::DoNotOptimize(f()(0));
  };
  query([&] { return d.surface->evalPosition(zeta); });
  query([&] { return d.surface->evalWn(zeta); });
  query([&] { return d.surface->evalWs(zeta); });
  query([&] { return d.surface->evalWt(zeta); });
  frame.setZeta(zeta);
  query([&] {
    d.surface->updatePositions(&frame);
    return frame.getPosition();
  });
  query([&] { return d.surface->evalVelocity(zeta); });
}

void BM_NurbsDiskContactQueries(benchmark::State &state) {
  Disk d(4, 16);
  d.disk->getu()(1) = 10;
  std::unique_ptr<Jorvak::ContourFrame> frame(d.surface->createContourFrame("P"));
  double t = 0;
  for (auto _ : state) {
    d.disk->getq()(1) = (t += 1e-3);  // a new state: the disk turned on
    d.disk->resetUpToDate();
    contactQueries(d, *frame, state.range(0) != 0);
  }
  state.SetLabel(state.range(0) ? "surface rebuilt per call" : "kept factorisations, once per state");
}
BENCHMARK(BM_NurbsDiskContactQueries)->Arg(0)->Arg(1);

} // namespace
