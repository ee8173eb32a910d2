#ifndef JORVAKGUI_ELEMENTS_INTEGRATORS_H
#define JORVAKGUI_ELEMENTS_INTEGRATORS_H

// The integrators the editor offers as the project's solver, one row each, in the order they
// register: class (also the XML name, in the kernel's namespace), display name and property
// dialog. Each is a solver made by the solver's constructor; Integrator writes the new element
// with its start time, end time and plot step size. DOPRI5Integrator, a new project's solver,
// is declared with the solver base.

#include "editor/core/kinds.h"
#include "editor/core/solver.h"

// D is the form of the row of DOPRI5Integrator, which the solver header declares.
#define JORVAKGUI_INTEGRATORS(X, D)                                                                                   \
  D(DOPRI5Integrator, "DOPRI5 integrator", "DOPRI5IntegratorPropertyDialog")                                       \
  X(DOP853Integrator, "DOP853 integrator", "DOP853IntegratorPropertyDialog")                                       \
  X(ODEXIntegrator, "ODEX integrator", "ODEXIntegratorPropertyDialog")                                             \
  X(RADAU5Integrator, "RADAU5 integrator", "RADAU5IntegratorPropertyDialog")                                       \
  X(RADAUIntegrator, "RADAU integrator", "RADAUIntegratorPropertyDialog")                                          \
  X(RODASIntegrator, "RODAS integrator", "RODASIntegratorPropertyDialog")                                          \
  X(SEULEXIntegrator, "SEULEX integrator", "SEULEXIntegratorPropertyDialog")                                       \
  X(PHEM56Integrator, "PHEM56 integrator", "PHEM56IntegratorPropertyDialog")                                       \
  X(LSODEIntegrator, "LSODE integrator", "LSODEIntegratorPropertyDialog")                                          \
  X(LSODAIntegrator, "LSODA integrator", "LSODAIntegratorPropertyDialog")                                          \
  X(LSODIIntegrator, "LSODI integrator", "LSODIIntegratorPropertyDialog")                                          \
  X(DASPKIntegrator, "DASPK integrator", "DASPKIntegratorPropertyDialog")                                          \
  X(TimeSteppingIntegrator, "Time stepping integrator", "TimeSteppingIntegratorPropertyDialog")                    \
  X(ThetaTimeSteppingIntegrator, "Theta time stepping integrator", "ThetaTimeSteppingIntegratorPropertyDialog")    \
  X(TimeSteppingSSCIntegrator, "Time stepping SSC integrator", "TimeSteppingSSCIntegratorPropertyDialog")          \
  X(HETS2Integrator, "HETS2 integrator", "HETS2IntegratorPropertyDialog")                                          \
  X(ExplicitEulerIntegrator, "Explicit Euler integrator", "ExplicitEulerIntegratorPropertyDialog")                 \
  X(ImplicitEulerIntegrator, "Implicit Euler integrator", "ImplicitEulerIntegratorPropertyDialog")                 \
  X(RKSuiteIntegrator, "RKSuite integrator", "RKSuiteIntegratorPropertyDialog")                                    \
  X(BoostOdeintDOS_RKDOPRI5, "Boost odeint DOS RKDOPRI5 integrator", "BoostOdeintDOS_RKDOPRI5PropertyDialog")      \
  X(BoostOdeintDOS_BulirschStoer, "Boost odeint DOS Burlisch Stoer integrator",                                    \
    "BoostOdeintDOS_BulirschStoerPropertyDialog")                                                                  \
  X(BoostOdeintDOS_Rosenbrock4, "Boost odeint DOS Rosenbrock4 integrator",                                         \
    "BoostOdeintDOS_Rosenbrock4PropertyDialog")                                                                    \
  X(QuasiStaticIntegrator, "Quasi static integrator", "QuasiStaticIntegratorPropertyDialog")

namespace JorvakGUI {

#define JORVAKGUI_DECLARE_INTEGRATOR(Class, display, dialog)                                                       \
  class JORVAKGUI_EXPORT Class : public Integrator {                                                               \
    public:                                                                                                        \
      JORVAKGUI_KIND_STATICS(Class, Integrator, JORVAK, #Class, display)                                           \
  };
#define JORVAKGUI_DECLARED_WITH_THE_SOLVER(Class, display, dialog)

JORVAKGUI_INTEGRATORS(JORVAKGUI_DECLARE_INTEGRATOR, JORVAKGUI_DECLARED_WITH_THE_SOLVER)

}

#endif
