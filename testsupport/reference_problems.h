#ifndef JORVAK_TESTSUPPORT_REFERENCE_PROBLEMS_H
#define JORVAK_TESTSUPPORT_REFERENCE_PROBLEMS_H

// The initial value problems the integrator tests and benchmarks share, written once in
// plain form y' = f(t, y). The codes' own calling conventions wrap them (see the adapters
// beside each code's tests). Jacobians are column-major with leading dimension `ld`.

namespace jorvak_test {

using PlainRhs = void (*)(double t, const double *y, double *ydot, void *data);
using PlainJacobian = void (*)(double t, const double *y, double *jac, int ld, void *data);

// Van der Pol: y1' = y2, eps y2' = (1 - y1^2) y2 - y1; data points to the double eps.
void vanDerPol(double t, const double *y, double *ydot, void *data);
void vanDerPolJacobian(double t, const double *y, double *jac, int ld, void *data);
// Stiff and the usual starting point: eps = 1e-6 from (2, -0.66).
extern const double vanDerPolStiffEps;
extern const double vanDerPolStart[2];

// Robertson's chemical kinetics (k1 = 0.04, k2 = 3e7, k3 = 1e4) from (1, 0, 0); data unused.
void robertson(double t, const double *y, double *ydot, void *data);
void robertsonJacobian(double t, const double *y, double *jac, int ld, void *data);
// The same reaction as an index-1 DAE: the third equation is 0 = y1 + y2 + y3 - 1 (mass
// matrix diag(1, 1, 0)).
void robertsonDae(double t, const double *y, double *ydot, void *data);
extern const double robertsonStart[3];
// The output times 0.4, 4, ..., 4e10 at which the reaction is usually compared.
constexpr int robertsonOutputs = 12;
double robertsonOutputTime(int k);

// Arenstorf's restricted three-body orbit, periodic: it returns to its start after one
// period, which makes it its own reference. data unused.
void arenstorf(double t, const double *y, double *ydot, void *data);
extern const double arenstorfPeriod;
extern const double arenstorfStart[4];

} // namespace jorvak_test

#endif
