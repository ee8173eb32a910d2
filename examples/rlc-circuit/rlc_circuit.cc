// An electric circuit built in code: a source of 10 V in parallel with a resistor (4 Ω) and
// an inductor (0.2 H) in series, and with a resistor (2 Ω), an inductor (0.5 H) and a
// capacitor (0.01 F) in series. Integrated by DOPRI5 for one second; the components plot
// their charge, current and voltage into RLC.jvkh5 in the working directory. Prints the
// currents at the end beside the closed forms 2.5·(1 − e^(−20t)) and (10/7)·e^(−2t)·sin 14t.

#include <cmath>
#include <cstdio>
#include <exception>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/functions/constant_function.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "modules/electronics/electronic_links.h"
#include "modules/electronics/inductor.h"
#include "xmlhelper/program_help.h"

using namespace JorvakElectronics;

namespace {

template <class T>
T *component(Jorvak::DynamicSystemSolver &sys, T *c) {
  for (auto *f : {&charge, &current, &voltage}) c->setPlotFeature(*f, true);
  sys.addModel(c);
  return c;
}

const char usage[] =
  "Usage: rlc-circuit\n"
  "Integrates an RLC circuit for 1 s, writes RLC.jvkh5 into the working directory and prints the\n"
  "currents beside their closed forms.\n";

} // namespace

int main(int argc, char *argv[]) {
  // It takes no arguments: any is a mistake, not a run that writes into the working directory.
  if (const int status = Plexary::usageForArguments(argc, argv, usage); status >= 0) return status;
  try {
    Jorvak::DynamicSystemSolver sys("RLC");
    auto *V = component(sys, new VoltageSource("V"));
    auto *R1 = component(sys, new Resistor("R1"));
    auto *L1 = component(sys, new Inductor("L1"));
    auto *R2 = component(sys, new Resistor("R2"));
    auto *L2 = component(sys, new Inductor("L2"));
    auto *C = component(sys, new Capacitor("C"));
    V->setVoltageSignal(new Jorvak::ConstantFunction<talvix::VecV(double)>(10));
    R1->setResistance(4);
    L1->setInductance(0.2);
    R2->setResistance(2);
    L2->setInductance(0.5);
    C->setCapacitance(0.01);
    auto wire = [](ElectronicComponent *a, ElectronicComponent *b) {
      connectTerminal(a->getTerminal("B"), b->getTerminal("A"));
    };
    wire(V, R1);
    wire(R1, L1);
    wire(L1, V);
    wire(V, R2);
    wire(R2, L2);
    wire(L2, C);
    wire(C, V);

    sys.initialize();
    Jorvak::DOPRI5Integrator integrator;
    integrator.setSystem(&sys);
    integrator.setEndTime(1);
    integrator.setPlotStepSize(1e-3);
    integrator.setAbsoluteTolerance(1e-10);
    integrator.setRelativeTolerance(1e-10);
    integrator.integrate();

    sys.resetUpToDate();
    const double t = sys.getTime();
    std::printf("t = %.6f\n", t);
    std::printf("current through R1: %.10f (closed form %.10f)\n", R1->evalCurrent(), 2.5 * (1 - std::exp(-20 * t)));
    std::printf("current through R2: %.10f (closed form %.10f)\n", R2->evalCurrent(),
                10 / (0.5 * 14) * std::exp(-2 * t) * std::sin(14 * t));
    return 0;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "rlc-circuit: %s\n", e.what());
    return 1;
  }
}
