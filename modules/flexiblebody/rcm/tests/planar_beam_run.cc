// Runs an open planar beam released from rest, straight but with a curl radius, under DOPRI5
// for 0.2 s into the plot file <name>.jvkh5 in the working directory. The argument is the
// system's name: "Falling" with gravity 9.81 along −y, "Floating" without.
#include <exception>
#include <iostream>
#include <string>

#include "modules/flexiblebody/rcm/tests/beam_models.h"
#include "testsupport/kernel_test_objects.h"

int main(int argc, char **argv) {
  try {
    const std::string name = argc > 1 ? argv[1] : "";
    if (name != "Falling" && name != "Floating") {
      std::cerr << "usage: planar_beam_run Falling|Floating" << std::endl;
      return 2;
    }
    jorvak_test::EventSystem sys(name, jorvak_test::EventSystem::PlotToFile);
    rcm_test::setGravity(sys, 0, name == "Falling" ? -9.81 : 0);
    auto *b = rcm_test::planarBeam("Beam", true, 6, {1.2, 1e4, 1e-2, 1e-6, 100});
    b->setCurlRadius(0.8);
    b->initRelaxed(0.3);
    sys.addObject(b);
    sys.initialize();
    jorvak_test::runDOPRI5(sys, 0.2, 0.005, 1e-12);
    return 0;
  } catch (const std::exception &e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
}
