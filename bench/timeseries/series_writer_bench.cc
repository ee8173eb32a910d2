// A writer of one series, as a run writes its plot file: 20,000 rows of 10 doubles into a new
// file, a flush every `range(0)` rows, the close. Wall time, since the writer's waits for the
// metadata helper are what a flush costs beyond the processor.
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <boost/filesystem/operations.hpp>
#include "timeseries/file.h"
#include "timeseries/vector_serie.h"

namespace {

constexpr int columns = 10;
constexpr std::size_t rows = 20000;

void SeriesWriter(benchmark::State &state) {
  const auto rowsPerFlush = static_cast<std::size_t>(state.range(0));
  const char *tmp = std::getenv("TMPDIR");
  const boost::filesystem::path dir =
      boost::filesystem::path(tmp ? tmp : "/tmp") / ("series-bench-" + std::to_string(::getpid()));
  boost::filesystem::create_directories(dir);
  const std::string file = (dir / "run.h5").string();
  std::vector<double> row(columns);
  for (auto _ : state) {
    H5::File f(file, H5::File::write);
    f.setFlushInterval(0); // every call flushes
    auto *series = f.createChildObject<H5::VectorSerie<double>>("s")(columns);
    for (std::size_t k = 0; k < rows; ++k) {
      for (int c = 0; c < columns; ++c)
        row[c] = 1e-3 * static_cast<double>(k) + c;
      series->append(row);
      if (k == 0)
        f.enableSWMR();
      if ((k + 1) % rowsPerFlush == 0)
        f.flushIfRequested();
    }
    f.close();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
  boost::filesystem::remove_all(dir);
}
BENCHMARK(SeriesWriter)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
