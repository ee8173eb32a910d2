// The benchmark models built with Siconos' kernel: balls of 1 kg moving along y under
// gravity 9.81, Newton impacts, Moreau–Jean time stepping (theta 0.5) with an LCP.
#ifndef JORVAK_BENCH_SICONOS_MODELS_H
#define JORVAK_BENCH_SICONOS_MODELS_H

#include <memory>

namespace jorvak_bench {

class SiconosBalls {
 public:
  // n balls of radius r, ball 0 at height y0 over the floor y = 0 (its centre at y0 + r),
  // ball i resting on ball i−1; restitution e everywhere; step h.
  SiconosBalls(int n, double r, double y0, double e, double h);
  ~SiconosBalls();
  SiconosBalls(const SiconosBalls &) = delete;
  SiconosBalls &operator=(const SiconosBalls &) = delete;
  void step();
  double time() const;
  // The centre height of ball i.
  double y(int i) const;

 private:
  struct Model;
  std::unique_ptr<Model> model;
};

} // namespace jorvak_bench

#endif
