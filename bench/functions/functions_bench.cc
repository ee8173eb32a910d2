// The composite sin(π(x² + 0.5x)) (a quadratic inner and a sinusoidal outer function) with
// its value, parDer and parDerDirDer per call, 10^7 calls, against the same three
// quantities written by hand. The argument moves every call so that nothing is hoisted.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/functions/composite_function.h"
#include "kernel/functions/quadratic_function.h"
#include "kernel/functions/sinusoidal_function.h"

namespace {

constexpr int calls = 10000000;
constexpr double step = 1e-7, direction = 0.5;

// F is the interface the caller holds the composite by: an owner's Jorvak::Function (every
// call converts to the virtual numeric base) or the numeric talvix::Function itself.
template <class F> void CompositeFunction(benchmark::State &state) {
  // sin(2π·0.5·y) of y = x² + 0.5x.
  Jorvak::CompositeFunction<double(double(double))> h(new Jorvak::SinusoidalFunction<double(double)>(1, 0.5),
                                                      new Jorvak::QuadraticFunction<double(double)>(0.5, 1));
  F &f = h;
  double x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(x));
    benchmark::DoNotOptimize(f.parDer(x));
    benchmark::DoNotOptimize(f.parDerDirDer(direction, x));
    x += step;
  }
}
BENCHMARK_TEMPLATE(CompositeFunction, Jorvak::Function<double(double)>)->Iterations(calls);
BENCHMARK_TEMPLATE(CompositeFunction, talvix::Function<double(double)>)->Iterations(calls);

void HandWritten(benchmark::State &state) {
  const double pi = 3.141592653589793;
  double x = 0;
  for (auto _ : state) {
    const double u = pi * (x * x + 0.5 * x), du = pi * (2 * x + 0.5), ddu = 2 * pi;
    const double s = std::sin(u), c = std::cos(u);
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(c * du);
    benchmark::DoNotOptimize((-s * du * du + c * ddu) * direction);
    x += step;
  }
}
BENCHMARK(HandWritten)->Iterations(calls);

} // namespace
