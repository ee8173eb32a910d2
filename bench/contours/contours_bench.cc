// evalPosition and evalWn of a sphere and a circle on a frame of reference that is up to
// date (shifted and turned), against the closed forms written by hand with the same pose.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/bodies/frame.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/sphere.h"
#include "kernel/utils/rotation.h"

namespace {

using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

// Places its frames once: position and a turn about z.
class Placer : public Jorvak::Element {
 public:
  Placer() : Element("M") {}
  void updatePositions(Jorvak::Frame *f) override {
    f->setPosition(Vec3({1, -2, 0.5}));
    f->setOrientation(Jorvak::BasicRotAKIz(0.4));
  }
};

struct Setup {
  Setup() {
    R.setParent(&m);
    R.evalPosition();
  }
  Placer m;
  Jorvak::Frame R{"R"};
};

// One evaluation of the shape at a parameter that moves a little each time.
template <class Shape, talvix::Vec3 (Jorvak::Contour::*eval)(const Vec2 &)>
void evaluate(benchmark::State &state) {
  Setup s;
  Shape c("C", 1.5, s.R);
  Vec2 zeta({0.3, 0.7});
  for (auto _ : state) {
    zeta(0) += 1e-9;
    zeta(1) += 1e-9;
    benchmark::DoNotOptimize((c.*eval)(zeta));
  }
}

// The sphere's position by hand: WrOR + AWR r (cos eta cos xi, sin eta cos xi, sin xi).
void handSpherePosition(benchmark::State &state) {
  Setup s;
  const Vec3 &o = s.R.getPosition();
  const SqrMat3 &A = s.R.getOrientation();
  double eta = 0.3, xi = 0.7;
  const double r = 1.5;
  for (auto _ : state) {
    eta += 1e-9;
    xi += 1e-9;
    const double K[3] = {r * std::cos(eta) * std::cos(xi), r * std::sin(eta) * std::cos(xi), r * std::sin(xi)};
    Vec3 W;
    for (int i = 0; i < 3; ++i) W(i) = o(i) + A(i, 0) * K[0] + A(i, 1) * K[1] + A(i, 2) * K[2];
    benchmark::DoNotOptimize(W);
  }
}

} // namespace

// Both shapes take (name, radius, frame) through these wrappers.
struct SphereShape : Jorvak::Sphere {
  SphereShape(const std::string &n, double r, Jorvak::Frame &R) : Jorvak::Sphere(n, r, &R) {}
};
struct CircleShape : Jorvak::Circle {
  CircleShape(const std::string &n, double r, Jorvak::Frame &R) : Jorvak::Circle(n, r, true, &R) {}
};

BENCHMARK(evaluate<SphereShape, &Jorvak::Contour::evalPosition>)->Name("Sphere/evalPosition");
BENCHMARK(evaluate<SphereShape, &Jorvak::Contour::evalWn>)->Name("Sphere/evalWn");
BENCHMARK(evaluate<CircleShape, &Jorvak::Contour::evalPosition>)->Name("Circle/evalPosition");
BENCHMARK(evaluate<CircleShape, &Jorvak::Contour::evalWn>)->Name("Circle/evalWn");
BENCHMARK(handSpherePosition);
