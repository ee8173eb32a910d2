#ifndef JORVAK_TESTSUPPORT_KERNEL_TEST_OBJECTS_H
#define JORVAK_TESTSUPPORT_KERNEL_TEST_OBJECTS_H

// Small objects for the tests and benchmarks of the kernel's container and system solver.

#include <string>

#include "kernel/bodies/object.h"
#include "kernel/links/link.h"
#include "matrix/matrices.h"

namespace jorvak_test {

// A point mass in space under the gravity of the system's environment: q and u of
// length 3, qd = u (T = E, filled once), constant mass matrix m·E (filled once), h = m·g. Plots its generalized position.
class FallingPoint : public Jorvak::Object {
 public:
  explicit FallingPoint(const std::string &name, double m = 2.0);
  void calcqSize() override { qSize = 3; }
  void calcuSize(int j) override { uSize[j] = 3; }
  void updateT() override {}
  void updateqd() override;
  void updateh(int j) override;
  void updateM() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void plot() override;
  int hEvaluations{0};  // calls of updateh, for the tests of the lazy evaluation

 private:
  double m;
};

// An object of the given sizes that computes nothing: for the size and index passes.
class SizedObject : public Jorvak::Object {
 public:
  SizedObject(const std::string &name, int nq, int nu);
  void calcqSize() override { qSize = nq; }
  void calcuSize(int j) override { uSize[j] = nu; }

 private:
  int nq, nu;
};

// One degree of freedom of a chain: mass 2, coupled to the previous link by the mass
// matrix entry −0.5 and a spring of stiffness 1; the first link is held by a spring to 0.
// Each link depends on the previous one, so a chain forms one graph.
class ChainLink : public Jorvak::Object {
 public:
  ChainLink(const std::string &name, ChainLink *previous);
  void calcqSize() override { qSize = 1; }
  void calcuSize(int j) override { uSize[j] = 1; }
  void updateT() override;
  void updateh(int j) override;
  void updateM() override;
  void updateqd() override;
  int hasPrevious() const { return previous ? 1 : 0; }

 private:
  ChainLink *previous;
};

// A link that overrides nothing but what the base leaves pure: for the defaults.
class PlainLink : public Jorvak::Link {
 public:
  explicit PlainLink(const std::string &name) : Link(name) {}
  bool isActive() const override { return false; }
  bool gActiveChanged() override { return false; }
  void updatehRef(talvix::Vec &, int) override {}
  void updaterRef(talvix::Vec &, int) override {}
  void updateWRef(talvix::Mat &, int) override {}
  void updateVRef(talvix::Mat &, int) override {}
  void setlaSize(int size) { laSize = size; }
  int getLinkIndexStart() const { return Ila.start(); }
  int getLinkIndexEnd() const { return Ila.end(); }
};

} // namespace jorvak_test

#endif
