// Building and differentiating one expression of about 10^5 nodes, and the memory left
// behind once it is dropped and the caches are collected.

#include "matrix/symbolic_expression.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

using talvix::IndependentVariable;
using talvix::SymbolicExpression;
namespace AST = talvix::AST;

namespace {

// A sum of n terms sin(c_i·x + y)·exp(x), each with its own constant: about 8 nodes a term.
SymbolicExpression buildSum(const IndependentVariable &x, const IndependentVariable &y, int n) {
  SymbolicExpression sum(0.0);
  for (int i = 0; i < n; ++i) sum = sum + sin(SymbolicExpression(1.0 + 1e-3 * i) * x + y) * exp(x);
  return sum;
}

size_t cacheEntries() {
  return AST::Constant<long>::cache.size() + AST::Constant<double>::cache.size() + AST::Symbol::cache.size() +
         AST::Operation::cache.size();
}

long heapInUse() { return static_cast<long>(mallinfo2().uordblks); }

void BuildAndDifferentiate(benchmark::State &state) {
  const int terms = static_cast<int>(state.range(0));
  { // build the rule table before anything is measured
    IndependentVariable warmUp;
    SymbolicExpression(warmUp + SymbolicExpression(1));
  }
  SymbolicExpression::garbageCollect();
  const size_t entriesBefore = cacheEntries();
  const long heapBefore = heapInUse();
  size_t nodes = 0;
  for (auto _ : state) {
    IndependentVariable x, y;
    SymbolicExpression f = buildSum(x, y, terms);
    SymbolicExpression df = parDer(f, x);
    benchmark::DoNotOptimize(df);
    state.PauseTiming();
    nodes = AST::Operation::cache.size();
    state.ResumeTiming();
  }
  SymbolicExpression::garbageCollect();
  state.counters["operation_nodes"] = static_cast<double>(nodes);
  state.counters["cache_entries_left"] = static_cast<double>(cacheEntries()) - static_cast<double>(entriesBefore);
  state.counters["heap_bytes_left"] = static_cast<double>(heapInUse() - heapBefore);
}

} // namespace

BENCHMARK(BuildAndDifferentiate)->Arg(12500)->Unit(benchmark::kMillisecond)->Iterations(3);
