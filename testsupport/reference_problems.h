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

// The 1-D Brusselator on N cells of [0, 1] (n = 2N), components interleaved (u_1, v_1,
// u_2, ...): u' = A + u^2 v - (B+1) u + c (u_{i-1} - 2u_i + u_{i+1}),
// v' = B u - u^2 v + c (v_{i-1} - 2v_i + v_{i+1}), c = alpha (N+1)^2, with A = 1, B = 3,
// alpha = 1/50 and the boundary values u = 1, v = 3; data points to the int N. Stiff through
// the diffusion (eigenvalues down to about -4c); its Jacobian is banded with bandwidth 2.
void brusselator(double t, const double *y, double *ydot, void *data);
void brusselatorJacobian(double t, const double *y, double *jac, int ld, void *data);
// The reaction part of the 2 x 2 diagonal block of cell i (0-based) at y, by columns:
// d(u', v')/d(u_i, v_i) including the diagonal -2c of the diffusion.
void brusselatorBlock(int cells, int i, const double *y, double block[4]);
// u_i = 1 + sin(2 pi x_i), v_i = 3 with x_i = i/(N+1).
void brusselatorStart(int cells, double *y);

} // namespace jorvak_test

#endif
