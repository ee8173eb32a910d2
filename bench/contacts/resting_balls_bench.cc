// n balls (radius 0.1, 1 kg) each resting on a plane of its own, each in a contact with a
// unilateral constraint and Coulomb friction (mu = 0.2) and their impact laws, integrated
// event-driven by DOPRI5 with steps of at most 1e-3 over 1 s: nothing moves and no stop value
// changes sign. The contacts share no body, so the constraint matrix falls apart into n
// blocks of three and the run should cost linearly in n.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "kernel/contours/sphere.h"
#include "ground_plane.h"
#include "resting_run.h"

namespace {

std::unique_ptr<jorvak_bench::CountingSystem> restingBalls(int n) {
  auto s = std::make_unique<jorvak_bench::CountingSystem>("Balls");
  jorvak_bench::addGroundPlane(*s);
  const double r = 0.1;
  talvix::SymMat3 I;
  for (int k = 0; k < 3; ++k) I(k, k) = 0.4 * r * r;
  for (int i = 0; i < n; ++i) {
    talvix::Vec3 origin;
    origin(0) = 0.5 * i;
    Jorvak::Plane *plane = jorvak_bench::addPlane(*s, "Plane" + std::to_string(i), origin);
    auto *b = jorvak_bench::addFreeBody(*s, "B" + std::to_string(i), I, 0.5 * i, r);
    auto *ball = new Jorvak::Sphere("Ball", r, b->getFrameC());
    b->addContour(ball);
    jorvak_bench::addRestingContact(*s, "C" + std::to_string(i), plane, ball);
  }
  s->initialize();
  return s;
}

void BM_RestingBallsDOPRI5(benchmark::State &state) { jorvak_bench::runResting(state, restingBalls); }
BENCHMARK(BM_RestingBallsDOPRI5)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
