// A natural cubic spline (PiecewisePolynomFunction) and a table (TabularFunction) of 101
// points of sin on [0, 10], each evaluated at 10^6 increasing abscissae per iteration, the
// way a time integration asks; the time per point is compared with SciPy's vectorised
// CubicSpline(...)(t) and np.interp by scipy_spline_timing.py. Counter "allocs": heap
// allocations per point after the warm-up (none for double(double)).

#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/functions/piecewise_polynom_function.h"
#include "kernel/functions/tabular_function.h"
#include "kernel/functions/two_dimensional_piecewise_polynom_function.h"
#include "testsupport/allocation_counter.h"

using talvix::MatV;
using talvix::VecV;

namespace {

constexpr int knots = 101, points = 1000000;

// The element the functions hang on: an element is initialised below its parent.
struct Owner : Jorvak::Element {
  Owner() : Element("Owner") {}
};
Owner owner;

void table(VecV &x, MatV &y) {
  x.resize(knots, talvix::NONINIT);
  y.resize(knots, 1, talvix::NONINIT);
  for (int i = 0; i < knots; ++i) {
    x(i) = 10.0 * i / (knots - 1);
    y(i, 0) = std::sin(x(i));
  }
}

template<class F> void sweep(benchmark::State &state, F &f) {
  auto run = [&] {
    double s = 0;
    for (int k = 0; k < points; ++k)
      s += f(10.0 * k / points);
    benchmark::DoNotOptimize(s);
  };
  run();
  const long before = jorvak_test::allocations();
  for (auto _ : state)
    run();
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(jorvak_test::allocations() - before) / points,
                                                benchmark::Counter::kAvgIterations);
  state.counters["s/point"] = benchmark::Counter(double(points) * state.iterations(),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void NaturalSpline(benchmark::State &state) {
  Jorvak::PiecewisePolynomFunction<double(double)> f;
  VecV x;
  MatV y;
  table(x, y);
  f.setx(x);
  f.sety(y);
  f.setParent(&owner);
  f.init(Jorvak::Element::preInit, Jorvak::InitConfigSet());
  sweep(state, f);
}

void Tabular(benchmark::State &state) {
  VecV x;
  MatV y;
  table(x, y);
  Jorvak::TabularFunction<double(double)> f(x, y);
  f.setParent(&owner);
  f.init(Jorvak::Element::preInit, Jorvak::InitConfigSet());
  sweep(state, f);
}

// The two-dimensional natural spline of a 20 x 20 grid, one value per call at a moving point
// (the second pass is computed anew at every call); scipy_spline_timing.py times SciPy's
// two passes for one point.
void TwoDimensionalSpline(benchmark::State &state) {
  Jorvak::TwoDimensionalPiecewisePolynomFunction<double(double, double)> f;
  VecV x(20, talvix::NONINIT), y(20, talvix::NONINIT);
  MatV z(20, 20, talvix::NONINIT);
  for (int i = 0; i < 20; ++i) {
    x(i) = 3.0 * i / 19;
    y(i) = 2.0 * i / 19;
  }
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j)
      z(i, j) = std::sin(x(j)) * std::cos(y(i)) + x(j) * y(i);
  f.setx(x);
  f.sety(y);
  f.setz(z);
  f.setParent(&owner);
  f.init(Jorvak::Element::preInit, Jorvak::InitConfigSet());
  double a = 0.1;
  for (auto _ : state) {
    a = a < 2.9 ? a + 1e-4 : 0.1;
    benchmark::DoNotOptimize(f(a, 1.2));
  }
}

}

BENCHMARK(TwoDimensionalSpline);
BENCHMARK(NaturalSpline)->Unit(benchmark::kMillisecond);
BENCHMARK(Tabular)->Unit(benchmark::kMillisecond);
