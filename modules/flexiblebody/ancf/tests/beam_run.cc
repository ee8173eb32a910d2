// A small program that runs a beam in absolute nodal coordinates and writes the plot file
// of its system (S.jvkh5, the beam's series under objects/beam/data), for the run tests.
//   beam_run planar-N | spatial-N   an open beam of N elements falling from rest
//   beam_run ring                   a planar ring at rest in the Euler perspective
#include <cstdio>
#include <exception>
#include <string>

#include "kernel/core/environment.h"
#include "modules/flexiblebody/ancf/flexible_body_1s21_ancf.h"
#include "modules/flexiblebody/ancf/flexible_body_1s33_ancf.h"
#include "testsupport/kernel_test_objects.h"

namespace {

template <class Beam>
Beam *beam(bool open, int N) {
  auto *b = new Beam("beam", open);
  b->setLength(1.2);
  b->setNumberElements(N);
  b->setYoungsModulus(5e4);
  b->setCrossSectionArea(0.01);
  b->setDensity(100);
  return b;
}

int run(const std::string &what) {
  jorvak_test::EventSystem sys("S", jorvak_test::EventSystem::PlotToFile);
  talvix::Vec3 g;
  double end = 0.5;
  if (what == "ring") {
    auto *b = beam<JorvakFlexibleBody::FlexibleBody1s21ANCF>(false, 6);
    b->setMomentsInertia(1e-5);
    b->setEulerPerspective(true, 1.5);
    b->initRelaxed(0);
    sys.addObject(b);
    end = 0.01;
  } else {
    const auto dash = what.find('-');
    if (dash == std::string::npos) return 2;
    const int N = std::stoi(what.substr(dash + 1));
    g(0) = 0.3;
    g(1) = -9.81;
    if (what.compare(0, dash, "planar") == 0) {
      auto *b = beam<JorvakFlexibleBody::FlexibleBody1s21ANCF>(true, N);
      b->setMomentsInertia(1e-5);
      b->initRelaxed(0.4);
      sys.addObject(b);
    } else if (what.compare(0, dash, "spatial") == 0) {
      g(2) = 0.7;
      auto *b = beam<JorvakFlexibleBody::FlexibleBody1s33ANCF>(true, N);
      b->setShearModulus(2e4);
      b->setMomentsInertia(2e-5, 1e-5, 1e-5);
      b->initRelaxed(0.4);
      sys.addObject(b);
    } else
      return 2;
  }
  sys.getJorvakEnvironment()->setAccelerationOfGravity(g);
  sys.initialize();
  jorvak_test::runDOPRI5(sys, end, end / 10, 1e-12);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: beam_run planar-N | spatial-N | ring\n");
    return 2;
  }
  try {
    const int status = run(argv[1]);
    if (status) std::fprintf(stderr, "beam_run: unknown run \"%s\"\n", argv[1]);
    return status;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "beam_run: %s\n", e.what());
    return 1;
  }
}
