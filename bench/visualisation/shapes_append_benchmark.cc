// Appending rows through the shapes whose width is set at run time (spine extrusion of 100
// points, dynamic NURBS surface of 20 x 20 control points, NURBS disk) against appending the
// same rows directly to an H5::VectorSerie<double> of the same width.

#include <memory>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>
#include "testsupport/temp_directory.h"
#include "timeseries/file.h"
#include "timeseries/vector_serie.h"
#include "visualisation/dynamic_nurbs.h"
#include "visualisation/group.h"
#include "visualisation/nurbs_disk.h"
#include "visualisation/object_factory.h"
#include "visualisation/spine_extrusion.h"

namespace {

const std::string &scratch() {
  static jorvak_test::TestDirectory dir("glimra-shapes-bench-");
  return dir.path();
}

// Runs the same append loop for any shape type. configure must set every size that determines the
// row width, since it is called before the body is added and the file is written.
template<class T> void appendThroughShape(benchmark::State &state, const std::string &name, void (*configure)(T &)) {
  auto top = Glimra::ObjectFactory::create<Glimra::Group>();
  top->setName(name);
  top->setFileName(scratch() + "/" + name + ".glmrx");
  auto body = Glimra::ObjectFactory::create<T>();
  body->setName("b");
  configure(*body);
  top->addObject(body);
  top->write();
  // Takes the width from the body itself, so the row fits whatever configure has set; 0.25 fills
  // every column and only the first one changes later.
  std::vector<double> row(body->getRow(0).size(), 0.25);
  for (auto _ : state) {
    body->append(row);
    row[0] += 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void appendDirectly(benchmark::State &state, std::size_t width) {
  // The width in the name separates the files: 401 columns go to direct401.h5.
  H5::File file(scratch() + "/direct" + std::to_string(width) + ".h5", H5::File::write);
  auto *serie = file.createChildObject<H5::VectorSerie<double>>("data")(width);
  std::vector<double> row(width, 0.25);
  for (auto _ : state) {
    serie->append(row.data(), row.size());
    row[0] += 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void spine(Glimra::SpineExtrusion &s) { s.setNumberOfSpinePoints(100); }
void surface(Glimra::DynamicNurbsSurface &s) {
  s.setNumberOfUControlPoints(20);
  s.setNumberOfVControlPoints(20);
}
void disk(Glimra::NurbsDisk &d) {
  d.setElementNumberAzimuthal(16);
  d.setElementNumberRadial(4);
  d.setInterpolationDegreeAzimuthal(3);
  d.setInterpolationDegreeRadial(3);
  d.setDrawDegree(8);
  // The lengths follow from the element numbers and degrees set above: 16 + 2 * 3 + 1 = 23 and 4 +
  // 3 + 2 = 9. Change them together.
  d.setKnotVecAzimuthal(std::vector<double>(16 + 2 * 3 + 1, 0.0));
  d.setKnotVecRadial(std::vector<double>(4 + 3 + 2, 0.0));
}

// These widths are worked out by hand from the sizes in spine, surface and disk, and nothing
// compares them with getRow. Change both together, or a pair no longer appends rows of equal
// width. Here 100 points give 401.
constexpr std::size_t spineWidth = 1 + 4 * 100;
// 20 x 20 = 400 control points with 5 values each, and one more column: 2001.
constexpr std::size_t surfaceWidth = 1 + 5 * 400;
// (16 + 3) * (4 + 1) = 95 and 2 * 16 * 8 = 256 make 351 points of 3 values; with the 7 leading
// columns that is 1060.
constexpr std::size_t diskWidth = 7 + 3 * ((16 + 3) * (4 + 1) + 2 * 16 * 8);

void BM_SpineExtrusionAppend(benchmark::State &state) { appendThroughShape<Glimra::SpineExtrusion>(state, "spine", spine); }
void BM_SerieAppendSpineWidth(benchmark::State &state) { appendDirectly(state, spineWidth); }
void BM_DynamicNurbsSurfaceAppend(benchmark::State &state) {
  appendThroughShape<Glimra::DynamicNurbsSurface>(state, "surface", surface);
}
void BM_SerieAppendSurfaceWidth(benchmark::State &state) { appendDirectly(state, surfaceWidth); }
void BM_NurbsDiskAppend(benchmark::State &state) { appendThroughShape<Glimra::NurbsDisk>(state, "disk", disk); }
void BM_SerieAppendDiskWidth(benchmark::State &state) { appendDirectly(state, diskWidth); }

// Both sides of a pair share one iteration count; the wider surface and disk rows get 5000 instead
// of 20000.
BENCHMARK(BM_SerieAppendSpineWidth)->Iterations(20000)->Repetitions(3);
BENCHMARK(BM_SpineExtrusionAppend)->Iterations(20000)->Repetitions(3);
BENCHMARK(BM_SerieAppendSurfaceWidth)->Iterations(5000)->Repetitions(3);
BENCHMARK(BM_DynamicNurbsSurfaceAppend)->Iterations(5000)->Repetitions(3);
BENCHMARK(BM_SerieAppendDiskWidth)->Iterations(5000)->Repetitions(3);
BENCHMARK(BM_NurbsDiskAppend)->Iterations(5000)->Repetitions(3);

}
