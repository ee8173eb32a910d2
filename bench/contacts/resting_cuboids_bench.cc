// n cuboids (0.4 x 0.1 x 0.2, 1 kg) resting side by side on one plane, each in a contact with
// a unilateral constraint and Coulomb friction (mu = 0.2) and their impact laws, integrated
// event-driven by DOPRI5 with steps of at most 1e-3 over 1 s: nothing moves and no stop
// value changes sign, so the run's time is that of the steps and of the look inside them at
// the resting contacts' stop values. Each cuboid rests on four corners (twelve force
// directions on six velocities): the redundant contacts of one body, which should cost no
// more than n^1.3.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "kernel/contours/compound_contour.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "ground_plane.h"
#include "resting_run.h"

namespace {

std::unique_ptr<jorvak_bench::CountingSystem> restingCuboids(int n) {
  auto s = std::make_unique<jorvak_bench::CountingSystem>("Cuboids");
  Jorvak::Plane *plane = jorvak_bench::addGroundPlane(*s);
  talvix::SymMat3 I;
  I(0, 0) = (0.1 * 0.1 + 0.2 * 0.2) / 12;
  I(1, 1) = (0.4 * 0.4 + 0.2 * 0.2) / 12;
  I(2, 2) = (0.4 * 0.4 + 0.1 * 0.1) / 12;
  for (int i = 0; i < n; ++i) {
    auto *b = jorvak_bench::addFreeBody(*s, "B" + std::to_string(i), I, 0.5 * i, 0.05);
    auto *block = new Jorvak::Cuboid("Block", talvix::Vec3({0.4, 0.1, 0.2}), b->getFrameC());
    b->addContour(block);
    jorvak_bench::addRestingContact(*s, "C" + std::to_string(i), plane, block);
  }
  s->initialize();
  return s;
}

void BM_RestingCuboidsDOPRI5(benchmark::State &state) { jorvak_bench::runResting(state, restingCuboids); }
BENCHMARK(BM_RestingCuboidsDOPRI5)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

// One plate (1 kg, 1 x 0.1 x 1) resting on n points of its lower face (a square grid of
// side sqrt(n)) on the plane, each point a contact with friction as above: 3n force
// directions on the plate's six velocities, all in one block of the constraint matrix.
std::unique_ptr<jorvak_bench::CountingSystem> plateOnPoints(int n) {
  auto s = std::make_unique<jorvak_bench::CountingSystem>("Plate");
  Jorvak::Plane *plane = jorvak_bench::addGroundPlane(*s);
  talvix::SymMat3 I;
  I(0, 0) = I(2, 2) = (1 + 0.1 * 0.1) / 12;
  I(1, 1) = 2.0 / 12;
  auto *b = jorvak_bench::addFreeBody(*s, "Plate", I, 0, 0.05);
  const int side = static_cast<int>(std::lround(std::sqrt(n)));
  for (int i = 0; i < side; ++i)
    for (int k = 0; k < side; ++k) {
      const std::string name = std::to_string(i * side + k);
      talvix::Vec3 r;
      r(0) = -0.5 + (side > 1 ? static_cast<double>(i) / (side - 1) : 0.5);
      r(1) = -0.05;
      r(2) = -0.5 + (side > 1 ? static_cast<double>(k) / (side - 1) : 0.5);
      auto *F = new Jorvak::FixedRelativeFrame("P" + name, r);
      b->addFrame(F);
      auto *point = new Jorvak::Point("Point" + name, F);
      b->addContour(point);
      jorvak_bench::addRestingContact(*s, "C" + name, plane, point);
    }
  s->initialize();
  return s;
}

void BM_PlateOnPointsDOPRI5(benchmark::State &state) { jorvak_bench::runResting(state, plateOnPoints); }
BENCHMARK(BM_PlateOnPointsDOPRI5)->Arg(4)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
