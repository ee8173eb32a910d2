// The .glmrx text of an indexed face set of 10^5 vertices: writing and reading the file
// against a hand-written snprintf("%.16g") / strtod loop over the same numbers; and reading
// files of 10^3 and 10^4 objects (time per object should not grow with the count).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>
#include "testsupport/temp_directory.h"
#include "visualisation/cube.h"
#include "visualisation/group.h"
#include "visualisation/indexed_face_set.h"
#include "visualisation/object_factory.h"

namespace {

const std::string &scratch() {
  static jorvak_test::TestDirectory dir("glimra-glmrx-bench-");
  return dir.path();
}

constexpr int vertices = 100000;

std::vector<std::vector<double>> vertexRows() {
  std::vector<std::vector<double>> v(vertices);
  // Unless i is a multiple of the divisor the quotient has no finite decimal form, so the text
  // needs up to 16 significant digits per number.
  for (int i = 0; i < vertices; ++i)
    v[i] = {i / 7.0, i / 11.0, i / 13.0};
  return v;
}

std::vector<int> faceIndices() {
  std::vector<int> idx;
  // Each face takes three consecutive vertices and ends with -1. The last one starts at 99996,
  // which makes 33333 faces and 133332 indices; vertex 99999 stays unused.
  for (int i = 0; i + 2 < vertices; i += 3)
    idx.insert(idx.end(), {i, i + 1, i + 2, -1});
  return idx;
}

// Only builds the tree in memory; the callers write it, one inside its timed loop and one before
// it.
std::shared_ptr<Glimra::Group> faceSetTree(const std::string &file) {
  auto top = Glimra::ObjectFactory::create<Glimra::Group>();
  top->setName("top");
  top->setFileName(file);
  auto faces = Glimra::ObjectFactory::create<Glimra::IndexedFaceSet>();
  faces->setName("faces");
  faces->setVertexPositions(vertexRows());
  faces->setIndices(faceIndices());
  top->addObject(faces);
  return top;
}

void BM_FaceSetWrite(benchmark::State &state) {
  auto top = faceSetTree(scratch() + "/faces.glmrx");
  for (auto _ : state)
    top->write(true, false);
}

void BM_FaceSetRead(benchmark::State &state) {
  // Writes its own input, so the benchmark also works when it is run alone.
  faceSetTree(scratch() + "/faces.glmrx")->write(true, false);
  for (auto _ : state) {
    // A fresh group per iteration, so read starts from an empty tree; creating and destroying that
    // tree is part of the measured time.
    auto top = Glimra::ObjectFactory::create<Glimra::Group>();
    top->setFileName(scratch() + "/faces.glmrx");
    top->read();
    benchmark::DoNotOptimize(top);
  }
}

// The same numbers written with snprintf into one text and written to a file.
void BM_HandWrittenWrite(benchmark::State &state) {
  auto rows = vertexRows();
  auto idx = faceIndices();
  for (auto _ : state) {
    std::string text;
    char buffer[32];
    for (auto &r : rows)
      for (double v : r) {
        // The longest result, with sign, 16 digits, point, exponent and separator, stays below the
        // 32 bytes of the buffer.
        std::snprintf(buffer, sizeof(buffer), "%.16g, ", v);
        text += buffer;
      }
    for (int i : idx) {
      // Indices are written one higher, so the end mark -1 becomes 0: the first face gives "1; 2;
      // 3; 0; ".
      std::snprintf(buffer, sizeof(buffer), "%d; ", i + 1);
      text += buffer;
    }
    // The temporary stream closes at the end of the statement, so flushing to the file is timed as
    // well.
    std::ofstream(scratch() + "/hand.txt") << text;
  }
}

// The same text read back with strtod.
void BM_HandWrittenRead(benchmark::State &state) {
  {
    // Holds the 300000 coordinates only, without indices, so that one separator length fits the
    // whole text.
    std::string text;
    char buffer[32];
    for (auto &r : vertexRows())
      for (double v : r) {
        std::snprintf(buffer, sizeof(buffer), "%.16g, ", v);
        text += buffer;
      }
    std::ofstream(scratch() + "/hand.txt") << text;
  }
  for (auto _ : state) {
    std::ifstream in(scratch() + "/hand.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> values;
    values.reserve(3 * vertices);
    const char *p = text.c_str();
    char *end;
    while (*p) {
      values.push_back(std::strtod(p, &end));
      // Skips the comma and the space. The last number has them too, so p ends exactly on the
      // terminating null; a text without that final separator would send p past it.
      p = end + 2;
    }
    benchmark::DoNotOptimize(values);
  }
}

void BM_ManyObjectsRead(benchmark::State &state) {
  // The count is part of the name, so the runs with 1000 and 10000 objects use separate files.
  const std::string file = scratch() + "/many" + std::to_string(state.range(0)) + ".glmrx";
  {
    auto top = Glimra::ObjectFactory::create<Glimra::Group>();
    top->setName("top");
    top->setFileName(file);
    for (int i = 0; i < state.range(0); ++i) {
      auto c = Glimra::ObjectFactory::create<Glimra::Cube>();
      c->setName("c" + std::to_string(i));
      top->addObject(c);
    }
    top->write(true, false);
  }
  for (auto _ : state) {
    auto top = Glimra::ObjectFactory::create<Glimra::Group>();
    top->setFileName(file);
    top->read();
  }
  // Counts objects, not files, so the item rates of the two sizes can be compared directly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_HandWrittenWrite)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_FaceSetWrite)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_HandWrittenRead)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_FaceSetRead)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_ManyObjectsRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3);

}
