// The symbolic function x²·sin x, value, first and second derivative per call (compiled
// byte code), against a C++ lambda of the same three closed forms, 10^7 calls each. The
// argument moves every call so that nothing is hoisted. And the value alone.

#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/functions/symbolic_function.h"

namespace {

constexpr long calls = 10000000;

struct Owner : Jorvak::Element {
  Owner() : Element("Owner") {}
};
Owner owner;

// The variable and expression that the definition text "f(x)=x*x*sin(x)" gives.
struct XSquaredSinX : Jorvak::SymbolicFunction<double(double)> {
  XSquaredSinX() {
    talvix::IndependentVariable x;
    argS = x;
    funcS = x * x * sin(x);
    setParent(&owner);
    init(Jorvak::Element::preInit, Jorvak::InitConfigSet());
  }
};

void Symbolic(benchmark::State &state) {
  XSquaredSinX f;
  double x = 0.3;
  for (auto _ : state) {
    x += 1e-9;
    benchmark::DoNotOptimize(f(x) + f.parDer(x) + f.parDerParDer(x));
  }
}

// The value alone at a new point every call: what a caller that needs no derivative pays.
void SymbolicValueOnly(benchmark::State &state) {
  XSquaredSinX f;
  double x = 0.3;
  for (auto _ : state) {
    x += 1e-9;
    benchmark::DoNotOptimize(f(x));
  }
}

void Lambda(benchmark::State &state) {
  auto f = [](double x, double &d, double &dd) {
    const double s = std::sin(x), c = std::cos(x);
    d = 2 * x * s + x * x * c;
    dd = 2 * s + 4 * x * c - x * x * s;
    return x * x * s;
  };
  double x = 0.3, d, dd;
  for (auto _ : state) {
    x += 1e-9;
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(f(x, d, dd) + d + dd);
  }
}

}

BENCHMARK(Symbolic)->Iterations(calls);
BENCHMARK(SymbolicValueOnly)->Iterations(calls);
BENCHMARK(Lambda)->Iterations(calls);
