// The solver classes: the integrators and the unknown solver (the analyzer has its own unit).
#include "editor/core/solver.h"
#include "editor/elements/element_shell.h"

namespace JorvakGUI {

JORVAKGUI_REGISTER(DOPRI5Integrator)
JORVAKGUI_ELEMENT_SHELL(DOP853Integrator, Integrator, JORVAK, "DOP853 integrator")
JORVAKGUI_ELEMENT_SHELL(ODEXIntegrator, Integrator, JORVAK, "ODEX integrator")
JORVAKGUI_ELEMENT_SHELL(RADAU5Integrator, Integrator, JORVAK, "RADAU5 integrator")
JORVAKGUI_ELEMENT_SHELL(RADAUIntegrator, Integrator, JORVAK, "RADAU integrator")
JORVAKGUI_ELEMENT_SHELL(RODASIntegrator, Integrator, JORVAK, "RODAS integrator")
JORVAKGUI_ELEMENT_SHELL(SEULEXIntegrator, Integrator, JORVAK, "SEULEX integrator")
JORVAKGUI_ELEMENT_SHELL(PHEM56Integrator, Integrator, JORVAK, "PHEM56 integrator")
JORVAKGUI_ELEMENT_SHELL(LSODEIntegrator, Integrator, JORVAK, "LSODE integrator")
JORVAKGUI_ELEMENT_SHELL(LSODAIntegrator, Integrator, JORVAK, "LSODA integrator")
JORVAKGUI_ELEMENT_SHELL(LSODIIntegrator, Integrator, JORVAK, "LSODI integrator")
JORVAKGUI_ELEMENT_SHELL(DASPKIntegrator, Integrator, JORVAK, "DASPK integrator")
JORVAKGUI_ELEMENT_SHELL(TimeSteppingIntegrator, Integrator, JORVAK, "Time stepping integrator")
JORVAKGUI_ELEMENT_SHELL(ThetaTimeSteppingIntegrator, Integrator, JORVAK, "Theta time stepping integrator")
JORVAKGUI_ELEMENT_SHELL(TimeSteppingSSCIntegrator, Integrator, JORVAK, "Time stepping SSC integrator")
JORVAKGUI_ELEMENT_SHELL(HETS2Integrator, Integrator, JORVAK, "HETS2 integrator")
JORVAKGUI_ELEMENT_SHELL(ExplicitEulerIntegrator, Integrator, JORVAK, "Explicit Euler integrator")
JORVAKGUI_ELEMENT_SHELL(ImplicitEulerIntegrator, Integrator, JORVAK, "Implicit Euler integrator")
JORVAKGUI_ELEMENT_SHELL(RKSuiteIntegrator, Integrator, JORVAK, "RKSuite integrator")
JORVAKGUI_ELEMENT_SHELL(BoostOdeintDOS_RKDOPRI5, Integrator, JORVAK, "Boost odeint DOS RKDOPRI5 integrator")
JORVAKGUI_ELEMENT_SHELL(BoostOdeintDOS_BulirschStoer, Integrator, JORVAK, "Boost odeint DOS Burlisch Stoer integrator")
JORVAKGUI_ELEMENT_SHELL(BoostOdeintDOS_Rosenbrock4, Integrator, JORVAK, "Boost odeint DOS Rosenbrock4 integrator")
JORVAKGUI_ELEMENT_SHELL(QuasiStaticIntegrator, Integrator, JORVAK, "Quasi static integrator")
JORVAKGUI_REGISTER(UnknownSolver)

}
