#include "testsupport/reference_problems.h"

#include <cmath>

namespace jorvak_test {

const double vanDerPolStiffEps = 1e-6;
const double vanDerPolStart[2] = {2.0, -0.66};

void vanDerPol(double, const double *y, double *ydot, void *data) {
  const double eps = *static_cast<const double *>(data);
  ydot[0] = y[1];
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

double robertsonOutputTime(int k) { return 0.4 * std::pow(10.0, k); }

void robertson(double, const double *y, double *ydot, void *) {
  const double r1 = 0.04 * y[0];
  const double r2 = 1.0e4 * y[1] * y[2];
  const double r3 = 3.0e7 * y[1] * y[1];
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
  J(1, 1) = -J(0, 1) - J(2, 1);
  J(1, 2) = -J(0, 2);
}

void robertsonDae(double, const double *y, double *ydot, void *) {
  ydot[0] = -0.04 * y[0] + 1.0e4 * y[1] * y[2];
  ydot[1] = 0.04 * y[0] - 1.0e4 * y[1] * y[2] - 3.0e7 * y[1] * y[1];
  ydot[2] = y[0] + y[1] + y[2] - 1.0;
}

const double arenstorfPeriod = 17.0652165601579625588917206249;
const double arenstorfStart[4] = {0.994, 0.0, 0.0, -2.00158510637908252240537862224};

void arenstorf(double, const double *y, double *ydot, void *) {
  const double mu = 0.012277471;
  const double mup = 1.0 - mu;
  const double a = (y[0] + mu) * (y[0] + mu) + y[1] * y[1];
  const double b = (y[0] - mup) * (y[0] - mup) + y[1] * y[1];
  const double d1 = a * std::sqrt(a);
  const double d2 = b * std::sqrt(b);
  ydot[0] = y[2];
  ydot[1] = y[3];
  ydot[2] = y[0] + 2.0 * y[3] - mup * (y[0] + mu) / d1 - mu * (y[0] - mup) / d2;
  ydot[3] = y[1] - 2.0 * y[2] - mup * y[1] / d1 - mu * y[1] / d2;
}

} // namespace jorvak_test
