// The flexible body tool's core against its NumPy and SciPy counterparts, on a bar meshed
// with quadratic tetrahedra (six per cube of a structured grid) or serendipity hexahedra.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/flexiblebodytool/core/finite_element_type.h"
#include "editor/flexiblebodytool/core/flexible_body_tool_core.h"
#include "editor/flexiblebodytool/core/matrix_text.h"
#include "testsupport/python_reference.h"
#include "testsupport/temp_directory.h"

namespace {

using JorvakGUI::FEInput;
using JorvakGUI::FlexibleBodyToolCore;

// A bar of nx × 2 × 2 unit cells of size 0.05, nodes numbered on a grid of half cells (so
// that mid-side nodes have their own numbers).
struct Bar {
  std::string nodesFile, elementsFile;
  // Counted as the element lines are written: for nx = 100, 400 hexahedra or 2400 tetrahedra.
  // feSource divides its time by it.
  int elements{0};
};

Bar writeBar(const std::string &dir, int nx, bool tetrahedra) {
  const int ny = 2, nz = 2;
  // Numbers start at 1 and x runs fastest. For nx = 100 a row has 201 nodes, so (1,0,0) is 2,
  // (0,1,0) is 202 and (0,0,1) is 1006. The nodes file and both element kinds rely on this one
  // numbering.
  auto number = [&](int i, int j, int k) { return 1 + i + (2 * nx + 1) * (j + (2 * ny + 1) * k); };
  std::ostringstream nodes, elements;
  // Every grid point is written, also the face and cell centres that the 20-node hexahedra don't
  // use; the nodes file is thus the same for both kinds.
  for (int k = 0; k <= 2 * nz; ++k)
    for (int j = 0; j <= 2 * ny; ++j)
      for (int i = 0; i <= 2 * nx; ++i) nodes << number(i, j, k) << " " << 0.025 * i << " " << 0.025 * j << " " << 0.025 * k << "\n";
  Bar bar;
  const auto hex = JorvakGUI::FiniteElementType::create("C3D20");
  // Kuhn's split of a cube into six tetrahedra along its diagonal (0,0,0)–(1,1,1).
  const int kuhn[6][4][3] = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 1}},
                             {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}}, {{0, 0, 0}, {0, 1, 1}, {0, 0, 1}, {1, 1, 1}},
                             {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}}, {{0, 0, 0}, {1, 0, 1}, {1, 0, 0}, {1, 1, 1}}};
  // Corner pairs in the order in which the six mid-side nodes follow the four corners on an
  // element's line.
  const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  for (int ci = 0; ci < nx; ++ci)
    for (int cj = 0; cj < ny; ++cj)
      for (int ck = 0; ck < nz; ++ck) {
        if (tetrahedra) {
          for (const auto &t : kuhn) {
            int c[4][3];
            // Doubled to count in half cells: corners get even indices, so the midpoints below
            // divide without remainder. Cell ci = 3 spans 6 to 8, with its middle at 7.
            for (int a = 0; a < 4; ++a)
              for (int d = 0; d < 3; ++d) c[a][d] = 2 * ((d == 0 ? ci : d == 1 ? cj : ck) + t[a][d]);
            // Corners in an order of positive volume.
            const int ax = c[1][0] - c[0][0], ay = c[1][1] - c[0][1], az = c[1][2] - c[0][2];
            const int bx = c[2][0] - c[0][0], by = c[2][1] - c[0][1], bz = c[2][2] - c[0][2];
            const int dx = c[3][0] - c[0][0], dy = c[3][1] - c[0][1], dz = c[3][2] - c[0][2];
            // The triple product of the three edges from corner 0 is six times the signed volume
            // in half-cell units. The first tetrahedron has (2,0,0), (2,2,0), (2,2,2), giving 8,
            // and keeps its order; exchanging two corners would flip the sign. This must precede
            // the output, since the mid-side nodes are derived from the final corner order.
            if (ax * (by * dz - bz * dy) - ay * (bx * dz - bz * dx) + az * (bx * dy - by * dx) < 0)
              for (int d = 0; d < 3; ++d) std::swap(c[1][d], c[2][d]);
            for (int a = 0; a < 4; ++a) elements << number(c[a][0], c[a][1], c[a][2]) << " ";
            for (int e = 0; e < 6; ++e) {
              const int *p = c[edges[e][0]], *q = c[edges[e][1]];
              elements << number((p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2) << (e < 5 ? " " : "\n");
            }
            ++bar.elements;
          }
        } else {
          for (int a = 0; a < 20; ++a) {
            const auto &x = hex->getNaturalCoordinates(a);
            // Natural coordinates are −1, 0 or 1 around the cell's centre at 2·ci + 1: for ci = 3
            // they give 6, 7 and 8. The casts lose nothing on these whole values.
            elements << number(2 * ci + 1 + static_cast<int>(x(0)), 2 * cj + 1 + static_cast<int>(x(1)), 2 * ck + 1 + static_cast<int>(x(2)))
                     << (a < 19 ? " " : "\n");
          }
          ++bar.elements;
        }
      }
  bar.nodesFile = dir + "/nodes.asc";
  bar.elementsFile = dir + (tetrahedra ? "/tets.asc" : "/hexes.asc");
  jorvak_test::writeFile(bar.nodesFile, nodes.str());
  jorvak_test::writeFile(bar.elementsFile, elements.str());
  return bar;
}

FEInput input(const Bar &bar, const char *kind) {
  FEInput in;
  in.nodes = bar.nodesFile;
  in.elementData = {{kind, bar.elementsFile}};
  return in;
}

// The finite element source per element.
void feSource(benchmark::State &state, bool tetrahedra) {
  jorvak_test::TestDirectory dir("fbt-bench-");
  const Bar bar = writeBar(dir.path(), static_cast<int>(state.range(0)), tetrahedra);
  const FEInput in = input(bar, tetrahedra ? "C3D10" : "C3D20");
  for (auto _ : state) {
    // A new core each time, so no result carries over; its input holds file names, so reading the
    // two files is part of the measured time.
    FlexibleBodyToolCore core;
    core.fe(in);
    benchmark::DoNotOptimize(core.getState().mass);
  }
  // Scaling the count by 1e-6 turns the inverted rate from seconds into microseconds: 2400
  // elements in 24 ms give 0.024 / 0.0024 = 10.
  state.counters["us_per_element"] =
      benchmark::Counter(1e-6 * bar.elements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_FeSourceC3D10(benchmark::State &state) { feSource(state, true); }
void BM_FeSourceC3D20(benchmark::State &state) { feSource(state, false); }
BENCHMARK(BM_FeSourceC3D10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeSourceC3D20)->Arg(100)->Unit(benchmark::kMillisecond);

// One line per stored entry, row, column and value, with indices from 0; entries that the
// symmetric storage leaves out aren't added. 17 digits let a double be read back exactly.
void writeTriplets(const talvix::SymSparseMat &A, const std::string &file) {
  std::ofstream out(file);
  out.precision(17);
  for (int r = 0; r < A.size(); ++r)
    for (int q = A.Ip()[r]; q < A.Ip()[r + 1]; ++q) out << r << " " << A.Jp()[q] << " " << A()[q] << "\n";
}

// Takes the first field of the script's first line as seconds; at and stod throw if there is no
// such field or it isn't a number.
double pythonSeconds(const std::vector<std::string> &args) { return std::stod(jorvak_test::pythonLines(SCIPY_REFERENCE_SCRIPT, args).at(0).at(0)); }

// Component mode synthesis (20 free modes near the shift 1.0) against SciPy's eigsh on the
// same matrices; the integrals of the modes against Φᵀ(MΦ) in NumPy.
void BM_ComponentModeSynthesisAgainstScipy(benchmark::State &state) {
  jorvak_test::TestDirectory dir("fbt-bench-");
  const Bar bar = writeBar(dir.path(), static_cast<int>(state.range(0)), true);
  // This core only supplies the matrices exported after the loop; the timed work runs on cores of
  // its own.
  FlexibleBodyToolCore core;
  core.fe(input(bar, "C3D10"));
  JorvakGUI::CMSInput cms;
  for (int m = 1; m <= 20; ++m) cms.normalModeNumbers.push_back(m);
  double cmsSeconds = 0, fmaSeconds = 0;
  for (auto _ : state) {
    // The finite element step is kept out of the timing; cms and fma then run on the same core in
    // this order, each with its own clock span.
    state.PauseTiming();
    FlexibleBodyToolCore run;
    run.fe(input(bar, "C3D10"));
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    run.cms(cms);
    const auto t1 = std::chrono::steady_clock::now();
    run.fma(cms);
    const auto t2 = std::chrono::steady_clock::now();
    cmsSeconds = std::chrono::duration<double>(t1 - t0).count();
    fmaSeconds = std::chrono::duration<double>(t2 - t1).count();
  }
  const auto &s = core.getState();
  writeTriplets(s.sparseStiffnessMatrix, dir / "K.txt");
  talvix::SymSparseMat M = s.massMatrixParts[0];
  // Adds the three parts value by value, which needs them to share one sparsity pattern: index p
  // must mean the same row and column in each.
  for (int k = 1; k < 3; ++k)
    for (int p = 0; p < M.nonZeroElements(); ++p) M()[p] += s.massMatrixParts[k]()[p];
  writeTriplets(M, dir / "M.txt");
  const std::string n = std::to_string(M.size());
  state.counters["dofs"] = M.size();
  state.counters["cms_s"] = cmsSeconds;
  // The Python runs come after the loop, so they add nothing to the benchmark's own time; they
  // appear only as counters beside it.
  state.counters["scipy_eigsh_s"] = pythonSeconds({"eigsh", dir / "K.txt", dir / "M.txt", n});
  state.counters["fma_s"] = fmaSeconds;
  state.counters["numpy_PhiT_M_Phi_s"] = pythonSeconds({"integrals", dir / "M.txt", n});
}
// A single iteration, so the cms_s and fma_s counters, which keep the last iteration's values,
// describe the whole run.
BENCHMARK(BM_ComponentModeSynthesisAgainstScipy)->Arg(40)->Arg(400)->Iterations(1)->Unit(benchmark::kSecond);

// readMat against numpy.loadtxt on a triplet file of 10⁵ lines.
void BM_ReadMatAgainstLoadtxt(benchmark::State &state) {
  jorvak_test::TestDirectory dir("fbt-bench-");
  std::ostringstream text;
  // Indices start at 1 and wrap at 977 and 631: l = 1000 writes 24, 370 and 1.25.
  for (int l = 0; l < 100000; ++l) text << l % 977 + 1 << " " << l % 631 + 1 << " " << 1.25e-3 * l << "\n";
  jorvak_test::writeFile(dir / "triplets.asc", text.str());
  // The file is read anew in each iteration; using the row count keeps the result from being
  // dropped.
  for (auto _ : state) benchmark::DoNotOptimize(JorvakGUI::readMat(dir / "triplets.asc").rows());
  state.counters["numpy_loadtxt_s"] = pythonSeconds({"loadtxt", dir / "triplets.asc"});
}
BENCHMARK(BM_ReadMatAgainstLoadtxt)->Unit(benchmark::kMillisecond);

} // namespace
