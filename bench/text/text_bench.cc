// Reading matrices from the bracketed text format.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "matrix/matrices.h"
#include "matrix/matrix_reader.h"
#include "matrix/text_grammar.h"

namespace {

// A symmetric n x n matrix in the written form, «[1.0e00, 1.001234567890123e00; ...]»,
// each element with 16 or 17 significant digits.
std::string matrixText(int n) {
  std::ostringstream s;
  const auto &number = talvix::getBoostSpiritKarmaRule<double>();
  s << '[';
  for (int i = 0; i < n; ++i) {
    if (i) s << "; ";
    for (int j = 0; j < n; ++j) {
      if (j) s << ", ";
      // The value depends only on i + j and i * j, so swapping the indices gives the same number,
      // which lets the same text also fill a SymMat.
      boost::spirit::karma::generate(talvix::KarmaIterator(s), number,
                                     1.0 + (i + j) * 1.234567890123e-3 + i * j * 1.1e-9);
    }
  }
  s << ']';
  return s.str();
}

template <class M> void readSquare(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text = matrixText(n);
  // A outlives the iterations, so from the second one on the text is read into a matrix that
  // already holds the previous result.
  M A;
  for (auto _ : state) {
    // Extraction uses up the stream, so each iteration needs a new one; copying the text into it
    // is part of the measured time.
    std::istringstream s(text);
    s >> A;
    benchmark::DoNotOptimize(A(n - 1, n - 1));
  }
  state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  // The product is formed in double, and kIsRate divides it by the elapsed time: n = 1000 counts
  // 10^6 elements per iteration.
  state.counters["elements"] = benchmark::Counter(static_cast<double>(n) * n * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}

void vec3FromText(benchmark::State &state) {
  for (auto _ : state) {
    talvix::Vec3 v("[1.5; -2.25e-3; 7]");
    benchmark::DoNotOptimize(v(2));
  }
}

} // namespace

BENCHMARK_TEMPLATE(readSquare, talvix::MatV)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(readSquare, talvix::Mat)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(readSquare, talvix::SymMat)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(vec3FromText);
