// Appending rows through the visualisation bodies against appending the same rows directly
// to an H5::VectorSerie<double> of the same shape: rigid-body rows (8 columns) and
// flexible-body rows (1 + 4 * 2000 columns). Files go to a scratch directory below /tmp.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>
#include <boost/filesystem/operations.hpp>
#include "testsupport/temp_directory.h"
#include "timeseries/file.h"
#include "timeseries/vector_serie.h"
#include "visualisation/cube.h"
#include "visualisation/dynamic_point_set.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"

namespace {

// Also HOME while the program runs (the series library keeps its settings there).
const std::string &scratch() {
  // Made at the first call and shared by the four benchmarks, which keep apart by their file
  // names.
  static jorvak_test::TestDirectory dir("glimra-bench-");
  return dir.path();
}

constexpr int vertices = 2000;

// Building the tree and writing the file happen before the loop, so only append and the step of
// the first column are timed.
void BM_RigidBodyAppend(benchmark::State &state) {
  auto top = Glimra::ObjectFactory::create<Glimra::Group>();
  top->setName("rigid");
  top->setFileName(scratch() + "/rigid.glmrx");
  auto cube = Glimra::ObjectFactory::create<Glimra::Cube>();
  cube->setName("cube");
  top->addObject(cube);
  top->write();
  std::vector<double> row{0, 1, 2, 3, 0.1, 0.2, 0.3, 0.5};
  for (auto _ : state) {
    cube->append(row);
    row[0] += 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SerieAppend8(benchmark::State &state) {
  H5::File file(scratch() + "/serie8.h5", H5::File::write);
  // The first call names the data set, the second passes its width, which must match the length of
  // the rows appended below.
  auto *serie = file.createChildObject<H5::VectorSerie<double>>("data")(8);
  std::vector<double> row{0, 1, 2, 3, 0.1, 0.2, 0.3, 0.5};
  for (auto _ : state) {
    serie->append(row.data(), row.size());
    row[0] += 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FlexibleBodyAppend(benchmark::State &state) {
  auto top = Glimra::ObjectFactory::create<Glimra::Group>();
  top->setName("flexible");
  top->setFileName(scratch() + "/flexible.glmrx");
  auto points = Glimra::ObjectFactory::create<Glimra::DynamicPointSet>();
  points->setName("points");
  // Sets the row width, 1 + 4 * 2000 = 8001 values, and comes before write; the row below must
  // have the same length.
  points->setNumberOfVertexPositions(vertices);
  top->addObject(points);
  top->write();
  std::vector<double> row(1 + 4 * vertices, 0.25);
  for (auto _ : state) {
    points->append(row);
    row[0] += 1;
  }
  state.SetItemsProcessed(state.iterations());
}

// The counterpart of BM_FlexibleBodyAppend: same width, same values and same iteration count,
// without the visualisation body.
void BM_SerieAppendFlexibleWidth(benchmark::State &state) {
  H5::File file(scratch() + "/serieflex.h5", H5::File::write);
  auto *serie = file.createChildObject<H5::VectorSerie<double>>("data")(1 + 4 * vertices);
  std::vector<double> row(1 + 4 * vertices, 0.25);
  for (auto _ : state) {
    serie->append(row.data(), row.size());
    row[0] += 1;
  }
  state.SetItemsProcessed(state.iterations());
}

// Fixed iteration counts make both sides of a pair append the same amount: here 200000 rows of 64
// bytes, 12.8 MB per repetition.
BENCHMARK(BM_SerieAppend8)->Iterations(200000)->Repetitions(3);
BENCHMARK(BM_RigidBodyAppend)->Iterations(200000)->Repetitions(3);
// A row takes 8001 * 8 = 64008 bytes, so 2000 iterations already append about 128 MB per
// repetition.
BENCHMARK(BM_SerieAppendFlexibleWidth)->Iterations(2000)->Repetitions(3);
BENCHMARK(BM_FlexibleBodyAppend)->Iterations(2000)->Repetitions(3);

}
