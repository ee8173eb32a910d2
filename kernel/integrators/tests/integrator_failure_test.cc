// How runs that cannot go on end: a published code that gives up explains its flag, and a
// state that is no longer finite stops the run at once.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/core/jorvak_error.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/linearly_implicit_integrators.h"
#include "kernel/integrators/odepack_integrators.h"
#include "kernel/integrators/radau_integrators.h"
#include "kernel/integrators/tests/integrator_test_util.h"

using namespace Jorvak;
using integrator_test::IntegratorTest;

namespace {

struct Code {
  const char *name;
  std::function<std::unique_ptr<Integrator>(int stepLimit)> make;
  int stepLimit;
  std::string explanation; // the flag and what the code means by it
};

template <class T>
std::unique_ptr<Integrator> limited(int stepLimit) {
  auto integ = std::make_unique<T>();
  integ->setStepLimit(stepLimit);
  return integ;
}

// A code that gives up (out of steps, or its corrector failing): the message stays
// the code's verdict, what() adds its meaning and the time reached, which lies inside the span.
TEST_F(IntegratorTest, AFailedCodeExplainsItsFlagAndTheTimeReached) {
  const std::vector<Code> codes{
    {"DOPRI5", limited<DOPRI5Integrator>, 3, "idid = -2: too many steps: more than the step limit (stepLimit) are needed"},
    {"RADAU5", limited<RADAU5Integrator>, 3, "idid = -2: too many steps: more than the step limit (stepLimit) are needed"},
    {"RODAS", limited<RODASIntegrator>, 3, "idid = -2: too many steps: more than the step limit (stepLimit) are needed"},
    // A smallest step of a whole second on an oscillation of 4.4 s period: the corrector cannot follow.
    {"LSODE",
     [](int) {
       auto integ = std::make_unique<LSODEIntegrator>();
       integ->setMinimumStepSize(1);
       return std::unique_ptr<Integrator>(std::move(integ));
     },
     0, "istate = -5: the corrector failed to converge repeatedly (a wrong Jacobian or tolerances?)"},
  };
  for (const Code &c : codes) {
    auto s = oscillatorSystem();
    auto integ = spanned(c.make(c.stepLimit), s.get(), 100, 0.1);
    std::string verdict, what = "no failure";
    testing::internal::CaptureStdout(); // the code's own messages
    try {
      integ->integrate();
    } catch (const IntegrationFailure &e) {
      verdict = e.getErrorMessage();
      what = e.what();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(verdict, std::string("Integrator ") + c.name + " failed with " +
                           c.explanation.substr(0, c.explanation.find(':')));
    const std::string prefix =
      std::string("Integrator ") + c.name + " failed with " + c.explanation + "; the integration reached t = ";
    const size_t at = what.find(prefix);
    ASSERT_NE(at, std::string::npos) << what;
    const double t = std::stod(what.substr(at + prefix.size()));
    EXPECT_TRUE(t >= 0 && t < 100) << what;
  }
}

// A state or a state derivative that is not finite (an initial value, a coefficient that is
// not a number) stops the run before the first step, naming the entry and the element.
TEST_F(IntegratorTest, AStateThatIsNotFiniteStopsTheRun) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char *what;
    talvix::SqrMat A;
    talvix::Vec x0;
    std::string message;
  };
  talvix::SqrMat A(2), withNaN(2), withInf(2);
  A(0, 1) = withNaN(0, 1) = withInf(0, 1) = 1;
  A(1, 0) = withNaN(1, 0) = -2;
  withNaN(1, 1) = nan;
  withInf(1, 0) = inf;
  const std::vector<Case> cases{
    {"initial value", A, talvix::Vec({1, nan}), "the state is not finite at t = 0: z(1) = nan, entry x 1 of /Link[X]"},
    {"coefficient nan", withNaN, talvix::Vec({1, 0.5}),
     "the state derivative is not finite at t = 0: zd(1) = nan, entry x 1 of /Link[X]"},
    {"coefficient inf", withInf, talvix::Vec({1, 0.5}),
     "the state derivative is not finite at t = 0: zd(1) = inf, entry x 1 of /Link[X]"},
  };
  for (const Case &c : cases)
    for (bool lean : {true, false}) {
      auto s = std::make_unique<jorvak_test::EventSystem>("TS");
      s->addLink(new jorvak_test::LinearStates("X", c.A, c.x0));
      s->setLeanEvaluation(lean);
      s->initialize();
      auto integ = spanned(std::make_unique<DOPRI5Integrator>(), s.get(), 1, 0.1);
      try {
        integ->integrate();
        ADD_FAILURE() << c.what;
      } catch (const JorvakError &e) {
        EXPECT_NE(e.getErrorMessage().find(c.message), std::string::npos) << c.what << ": " << e.getErrorMessage();
        EXPECT_EQ(e.getPath(), "/Link[X]") << c.what;
      }
    }
}

} // namespace
