#ifndef JORVAKGUI_DIALOGS_SOLVERS_INTEGRATOR_DIALOGS_H
#define JORVAKGUI_DIALOGS_SOLVERS_INTEGRATOR_DIALOGS_H

// The dialogs of the integrators, one class per solver class. Each adds its rows after its
// base's (solver_property_dialog.h): they are read and written in the order built, so a row
// shown on an earlier tab may come later in the file. Every own row is optional.

#include "editor/dialogs/solvers/solver_property_dialog.h"

namespace JorvakGUI {

// Explicit Runge-Kutta pairs and extrapolation: tolerances, step sizes, step limit.
class JORVAKGUI_EXPORT DOPRI5IntegratorPropertyDialog : public RootFindingIntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit DOPRI5IntegratorPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT DOP853IntegratorPropertyDialog : public RootFindingIntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit DOP853IntegratorPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT ODEXIntegratorPropertyDialog : public RootFindingIntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit ODEXIntegratorPropertyDialog(Solver *solver);
};

// Implicit codes: also the formalism and the reduced form (RODAS, SEULEX: the autonomous system).
class JORVAKGUI_EXPORT RADAU5IntegratorPropertyDialog : public RootFindingIntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit RADAU5IntegratorPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT RADAUIntegratorPropertyDialog : public RootFindingIntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit RADAUIntegratorPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT RODASIntegratorPropertyDialog : public RootFindingIntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit RODASIntegratorPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT SEULEXIntegratorPropertyDialog : public RootFindingIntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit SEULEXIntegratorPropertyDialog(Solver *solver);
};

// Multistep codes: method or formalism, tolerances and step-size limits.
class JORVAKGUI_EXPORT LSODEIntegratorPropertyDialog : public RootFindingIntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit LSODEIntegratorPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT LSODAIntegratorPropertyDialog : public RootFindingIntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit LSODAIntegratorPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT LSODIIntegratorPropertyDialog : public RootFindingIntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit LSODIIntegratorPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT DASPKIntegratorPropertyDialog : public RootFindingIntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit DASPKIntegratorPropertyDialog(Solver *solver);
};

// PHEM56 (linear algebra, projections) and the Runge-Kutta pairs of RKSuite.
class JORVAKGUI_EXPORT PHEM56IntegratorPropertyDialog : public RootFindingIntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit PHEM56IntegratorPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT RKSuiteIntegratorPropertyDialog : public RootFindingIntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit RKSuiteIntegratorPropertyDialog(Solver *solver);
};

// The dense-output steppers of odeint; the three steppers share one dialog.
class JORVAKGUI_EXPORT BoostOdeintDOSPropertyDialog : public RootFindingIntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit BoostOdeintDOSPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT BoostOdeintDOS_RKDOPRI5PropertyDialog : public BoostOdeintDOSPropertyDialog {
    Q_OBJECT
  public:
    explicit BoostOdeintDOS_RKDOPRI5PropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT BoostOdeintDOS_BulirschStoerPropertyDialog : public BoostOdeintDOSPropertyDialog {
    Q_OBJECT
  public:
    explicit BoostOdeintDOS_BulirschStoerPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT BoostOdeintDOS_Rosenbrock4PropertyDialog : public BoostOdeintDOSPropertyDialog {
    Q_OBJECT
  public:
    explicit BoostOdeintDOS_Rosenbrock4PropertyDialog(Solver *solver);
};

// The kernel's fixed-step schemes: no root finding; the step size and, where the scheme has
// them, the position tolerance, theta and the reduced form.
class JORVAKGUI_EXPORT TimeSteppingIntegratorPropertyDialog : public IntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit TimeSteppingIntegratorPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT ThetaTimeSteppingIntegratorPropertyDialog : public IntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit ThetaTimeSteppingIntegratorPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT HETS2IntegratorPropertyDialog : public IntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit HETS2IntegratorPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT ExplicitEulerIntegratorPropertyDialog : public IntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit ExplicitEulerIntegratorPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT ImplicitEulerIntegratorPropertyDialog : public IntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit ImplicitEulerIntegratorPropertyDialog(Solver *solver);
};
class JORVAKGUI_EXPORT QuasiStaticIntegratorPropertyDialog : public IntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit QuasiStaticIntegratorPropertyDialog(Solver *solver);
};

// Time stepping with step-size and gap control and an error test.
class JORVAKGUI_EXPORT TimeSteppingSSCIntegratorPropertyDialog : public IntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit TimeSteppingSSCIntegratorPropertyDialog(Solver *solver);
};

}

#endif
