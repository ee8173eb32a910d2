/*
 * Evaluates right-hand sides, analytic Jacobians and starting values of initial value problems for
 * integrators. The functions keep no state: a parameter comes through data, cast without a check,
 * so it must point to a double for van der Pol and to an int for the Brusselator. Each Jacobian is
 * the derivative of the right-hand side of the same name, so a changed term has to change in both.
 * The full Jacobians write each entry, zeros included, and the caller need not clear the matrix
 * first.
 */
#include "testsupport/reference_problems.h"

#include <cmath>

namespace jorvak_test {

const double vanDerPolStiffEps = 1e-6;
const double vanDerPolStart[2] = {2.0, -0.66};

void vanDerPol(double, const double *y, double *ydot, void *data) {
  const double eps = *static_cast<const double *>(data);
  ydot[0] = y[1];
  // Dividing by eps makes this component fast, and eps must not be 0. At vanDerPolStart with eps =
  // 1e-6 it is (-3 * -0.66 - 2) / 1e-6, about -2e4.
  ydot[1] = ((1.0 - y[0] * y[0]) * y[1] - y[0]) / eps;
}

void vanDerPolJacobian(double, const double *y, double *jac, int ld, void *data) {
  const double eps = *static_cast<const double *>(data);
  jac[0] = 0.0;
  jac[ld] = 1.0;
  jac[1] = (-2.0 * y[0] * y[1] - 1.0) / eps;
  jac[1 + ld] = (1.0 - y[0] * y[0]) / eps;
}

const double robertsonStart[3] = {1.0, 0.0, 0.0};

// k counts from 0: k = 0 gives 0.4 and k = 11, the last of the 12 outputs, gives 4e10.
double robertsonOutputTime(int k) { return 0.4 * std::pow(10.0, k); }

void robertson(double, const double *y, double *ydot, void *) {
  const double r1 = 0.04 * y[0];
  const double r2 = 1.0e4 * y[1] * y[2];
  const double r3 = 3.0e7 * y[1] * y[1];
  // Each rate leaves one component and enters another, so the three derivatives add up to zero and
  // the total stays 1.
  ydot[0] = -r1 + r2;
  ydot[1] = r1 - r2 - r3;
  ydot[2] = r3;
}

void robertsonJacobian(double, const double *y, double *jac, int ld, void *) {
  auto J = [&](int i, int j) -> double & { return jac[i + j * ld]; };
  J(0, 0) = -0.04;
  J(0, 1) = 1.0e4 * y[2];
  J(0, 2) = 1.0e4 * y[1];
  J(2, 0) = 0.0;
  J(2, 1) = 6.0e7 * y[1];
  J(2, 2) = 0.0;
  J(1, 0) = 0.04;
  // The middle row is the negative sum of the other two, as the derivatives add up to zero. It
  // reads rows 0 and 2, which must be filled before it.
  J(1, 1) = -J(0, 1) - J(2, 1);
  J(1, 2) = -J(0, 2);
}

void robertsonDae(double, const double *y, double *ydot, void *) {
  ydot[0] = -0.04 * y[0] + 1.0e4 * y[1] * y[2];
  ydot[1] = 0.04 * y[0] - 1.0e4 * y[1] * y[2] - 3.0e7 * y[1] * y[1];
  // A residual, not a derivative. It is 0 at robertsonStart (1 + 0 + 0 - 1), so that start is
  // consistent.
  ydot[2] = y[0] + y[1] + y[2] - 1.0;
}

const double arenstorfPeriod = 17.0652165601579625588917206249;
const double arenstorfStart[4] = {0.994, 0.0, 0.0, -2.00158510637908252240537862224};

void arenstorf(double, const double *y, double *ydot, void *) {
  const double mu = 0.012277471;
  const double mup = 1.0 - mu;
  const double a = (y[0] + mu) * (y[0] + mu) + y[1] * y[1];
  const double b = (y[0] - mup) * (y[0] - mup) + y[1] * y[1];
  // a and b are squared distances to the two bodies, so a * sqrt(a) is the distance cubed. The
  // orbit starts only about 0.0063 from the body at mup, where the last term is large and small
  // steps are needed.
  const double d1 = a * std::sqrt(a);
  const double d2 = b * std::sqrt(b);
  ydot[0] = y[2];
  ydot[1] = y[3];
  ydot[2] = y[0] + 2.0 * y[3] - mup * (y[0] + mu) / d1 - mu * (y[0] - mup) / d2;
  ydot[3] = y[1] - 2.0 * y[2] - mup * y[1] / d1 - mu * y[1] / d2;
}

namespace {

constexpr double kBrusselatorA = 1.0;
constexpr double kBrusselatorB = 3.0;
constexpr double kBrusselatorAlpha = 1.0 / 50.0;

// The sum is taken in double, so the square cannot overflow an int. With 9 cells c = 100 / 50 = 2.
double brusselatorDiffusion(int cells) { return kBrusselatorAlpha * (cells + 1.0) * (cells + 1.0); }

} // namespace

void brusselator(double, const double *y, double *ydot, void *data) {
  const int cells = *static_cast<const int *>(data);
  const double c = brusselatorDiffusion(cells);
  for (int i = 0; i < cells; ++i) {
    const double u = y[2 * i], v = y[2 * i + 1];
    // The end cells take the fixed boundary values 1 and 3 for the missing neighbour; without
    // these conditions the first cell would read before y and the last one past it.
    const double ul = i > 0 ? y[2 * i - 2] : 1.0, ur = i + 1 < cells ? y[2 * i + 2] : 1.0;
    const double vl = i > 0 ? y[2 * i - 1] : 3.0, vr = i + 1 < cells ? y[2 * i + 3] : 3.0;
    const double uuv = u * u * v;
    ydot[2 * i] = kBrusselatorA + uuv - (kBrusselatorB + 1.0) * u + c * (ul - 2.0 * u + ur);
    ydot[2 * i + 1] = kBrusselatorB * u - uuv + c * (vl - 2.0 * v + vr);
  }
}

void brusselatorBlock(int cells, int i, const double *y, double block[4]) {
  const double c = brusselatorDiffusion(cells);
  const double u = y[2 * i], v = y[2 * i + 1];
  // Stored by columns, like the full Jacobian. At u = 1, v = 3 the block is 2 - 2c, -3, 1, -1 -
  // 2c.
  block[0] = 2.0 * u * v - (kBrusselatorB + 1.0) - 2.0 * c; // du'/du
  block[1] = kBrusselatorB - 2.0 * u * v;                   // dv'/du
  block[2] = u * u;                                          // du'/dv
  block[3] = -u * u - 2.0 * c;                               // dv'/dv
}

void brusselatorJacobian(double, const double *y, double *jac, int ld, void *data) {
  const int cells = *static_cast<const int *>(data);
  const double c = brusselatorDiffusion(cells);
  const int n = 2 * cells;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) jac[i + j * ld] = 0.0;
  }
  for (int k = 0; k < cells; ++k) {
    double b[4];
    brusselatorBlock(cells, k, y, b);
    const int r = 2 * k;
    jac[r + r * ld] = b[0];
    jac[r + 1 + r * ld] = b[1];
    jac[r + (r + 1) * ld] = b[2];
    jac[r + 1 + (r + 1) * ld] = b[3];
    // Diffusion couples u with u and v with v of the next cells, two places away. At the ends the
    // neighbour is a constant and has no column, so nothing is written there.
    if (k > 0) {
      jac[r + (r - 2) * ld] = c;
      jac[r + 1 + (r - 1) * ld] = c;
    }
    if (k + 1 < cells) {
      jac[r + (r + 2) * ld] = c;
      jac[r + 1 + (r + 3) * ld] = c;
    }
  }
}

void brusselatorStart(int cells, double *y) {
  const double pi = std::acos(-1.0);
  for (int i = 0; i < cells; ++i) {
    // The boundary points are not stored: 3 cells lie at x = 0.25, 0.5 and 0.75, which makes u
    // about 2, 1 and 0.
    const double x = (i + 1.0) / (cells + 1.0);
    y[2 * i] = 1.0 + std::sin(2.0 * pi * x);
    y[2 * i + 1] = 3.0;
  }
}

} // namespace jorvak_test
