// A heavy body held at its centre by a joint to the world, with a light part welded on it off
// the centre; gravity along −y. The assembly swings about the held point as a pendulum, which
// stays where it is whatever the spread of masses and inertias: the rows of the holding joint
// are as independent of the weld's as they are at equal masses, and a rule that reads G in the
// model's units (the weld's rotation row, 1/I of the light part, against the holding rows'
// 1/M) takes them for a lost direction and lets the body fall.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "kernel/integrators/daspk_integrator.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/odepack_integrators.h"
#include "kernel/integrators/radau_integrators.h"
#include "kernel/integrators/time_stepping_integrator.h"
#include "set_valued_systems.h"

using namespace Jorvak;
using namespace links_test;

namespace {

struct HeldBody {
  std::unique_ptr<jorvak_test::EventSystem> sys;
  RigidBody *body{nullptr}, *part{nullptr};
};

// The body (mass m, the inertia of a 0.1 m square plate) held at its centre by "/Link[Hold]" (x,
// y); the part (m·massRatio, the body's inertia times inertiaRatio) welded 5 cm off the centre by
// "/Link[Weld]" (x, y, φ).
HeldBody heldBodyWithWeldedPart(double m, double massRatio, double inertiaRatio) {
  HeldBody h;
  h.sys = makeSystem();
  setGravity(*h.sys);
  const double inertia = m / 600;
  h.body = planarBody("Body", m, inertia);
  auto *seat = new FixedRelativeFrame("Seat", Vec3({0.05, 0, 0}));
  h.body->addFrame(seat);
  h.part = planarBody("Part", m * massRatio, inertia * inertiaRatio);
  h.part->setGeneralizedInitialPosition(Vec({0.05, 0, 0}));
  h.sys->addObject(h.body);
  h.sys->addObject(h.part);
  auto *hold = new Joint("Hold");
  hold->connect(h.sys->getFrameI(), h.body->getFrameC());
  hold->setForceDirection(xyDirections());
  hold->setForceLaw(new BilateralConstraint);
  h.sys->addLink(hold);
  h.sys->addLink(planarWeld("Weld", seat, h.part->getFrameC()));
  h.sys->initialize();
  return h;
}

using Run = std::function<void(DynamicSystemSolver &)>;

template <class Code> Run codeAt(double tol) {
  return [tol](DynamicSystemSolver &sys) {
    Code integ;
    jorvak_test::runAtTolerance(integ, sys, 1, 0.01, tol);
  };
}

template <class Code, typename Code::Formalism form> Run formAt(double tol) {
  return [tol](DynamicSystemSolver &sys) {
    Code integ;
    integ.setFormalism(form);
    jorvak_test::runAtTolerance(integ, sys, 1, 0.01, tol);
  };
}

Run timeStepping(double dt) {
  return [dt](DynamicSystemSolver &sys) {
    TimeSteppingIntegrator integ;
    integ.setSystem(&sys);
    integ.setEndTime(1);
    integ.setPlotStepSize(0.01);
    integ.setStepSize(dt);
    integ.integrate();
  };
}

struct Code {
  const char *name;
  Run run;
  // How far the held point and the weld may drift over the second: the code's own error.
  double drift;
};

class HeldBodyWithWeldedPart : public WarningsTest {};

// Every code and form over 1 s at masses 1, 100 and 1e4 kg, a part of 1e-2 … 1e-12 of the body's
// mass and inertia (a 10 g bolt of 1.7e-7 kg m² on a 100 kg body is the third spread): the held
// point and the weld keep their places and nothing is said. Before, DOPRI5, RADAU5 and LSODE let
// the body fall freely (y(1 s) = −4.9 m, no word) from a part of 1e-4 of its mass and 1e-6 of
// its inertia, and DASPK stopped at once blaming a singular position.
TEST_F(HeldBodyWithWeldedPart, StaysHeldAtEverySpreadOfMassAndInertia) {
  const Code codes[] = {{"DOPRI5", codeAt<DOPRI5Integrator>(1e-8), 1e-6},
                        {"RADAU5", codeAt<RADAU5Integrator>(1e-8), 1e-6},
                        {"LSODE", codeAt<LSODEIntegrator>(1e-8), 1e-6},
                        {"DASPK", codeAt<DASPKIntegrator>(1e-8), 1e-6},
                        {"RADAU5 DAE2", formAt<RADAU5Integrator, RADAU5Integrator::DAE2>(1e-8), 1e-6},
                        {"time stepping", timeStepping(1e-3), 1e-3}};
  struct Spread {
    double massRatio, inertiaRatio;
  };
  const Spread spreads[] = {{1e-2, 1e-2}, {1e-4, 1e-4}, {1e-4, 1e-6}, {1e-6, 1e-6}, {1e-6, 1e-12}, {1e-9, 1e-9},
                            {1e-12, 1e-12}};
  for (const double m : {1., 100., 1e4})
    for (const Spread &s : spreads)
      for (const Code &c : codes) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(m) + " kg, part " + std::to_string(s.massRatio) +
                     " of its mass, " + std::to_string(s.inertiaRatio) + " of its inertia");
        warnings->str("");
        HeldBody h = heldBodyWithWeldedPart(m, s.massRatio, s.inertiaRatio);
        double heldPointDrift = 0, weldDrift = 0;
        h.sys->onPlot = [&] {
          const Vec3 centre = h.body->getFrameC()->evalPosition();
          heldPointDrift = std::max(heldPointDrift, std::hypot(centre(0), centre(1)));
          const Vec3 off = h.part->getFrameC()->evalPosition() - h.body->getFrame("Seat")->evalPosition();
          weldDrift = std::max(weldDrift, std::hypot(off(0), off(1)));
        };
        try {
          c.run(*h.sys);
        } catch (const std::exception &e) {
          ADD_FAILURE() << e.what();
          continue;
        }
        ASSERT_FALSE(h.sys->rows.empty());
        EXPECT_NEAR(h.sys->rows.back().t, 1, 1e-9);
        EXPECT_LT(heldPointDrift, c.drift);
        EXPECT_LT(weldDrift, c.drift);
        EXPECT_EQ(warnings->str(), "");
      }
}

} // namespace
