/*
 * Adds a multiple of one fixed polynomial to a code's collocation polynomial, so that a
 * component's slope at the step's start meets its known rate. The constructor works out that
 * polynomial and stores a multiple per component in the caller's array; evaluation then reads
 * both, and a multiple of zero leaves the code's value as it is.
 */
#include "kernel/integrators/collocation_dense_output.h"

#include <cmath>

namespace Jorvak {

CollocationDenseOutput::CollocationDenseOutput(const Step &step_, const double *startRate,
                                               const double *rateUncertainty, int m_, double *factors_)
    : step(step_), m(m_), factors(factors_) {
  const int s = step.stages;
  // One stage (the implicit Euler step) has no such term: its quadrature misses Q(1).
  if (!startRate || !rateUncertainty || s < 2 || s > maxStages || step.length == 0) {
    // With m at 0 the evaluation returns before it reads factors, which stay unwritten here, or
    // divides by the length.
    m = 0;
    return;
  }
  // prod_j (r - c_j) by its coefficients of r^0 .. r^s.
  double p[maxStages + 1]{};
  p[0] = 1;
  for (int j = 1; j <= s; ++j) {
    // Downwards in k, as p[k - 1] must still be the previous product's. Nodes 1/3 and 1 give 1/3,
    // -4/3, 1, hence q = 1/3, -2/3, 1/3.
    for (int k = j; k >= 1; --k) p[k] = p[k - 1] - step.nodes[j] * p[k];
    p[0] *= -step.nodes[j];
  }
  for (int k = 0; k <= s; ++k) q[k] = p[k] / (k + 1);  // of sigma^(k+1)
  // Summed in startTerm's Horner order, so that its value at sigma = 1 cancels exactly.
  for (int k = s; k >= 0; --k) qAtEnd += q[k];
  termSlope = p[0] - qAtEnd;
  if (termSlope == 0) {
    m = 0;
    return;
  }
  for (int i = 0; i < m; ++i) factors_[i] = factor(i, startRate[i], rateUncertainty[i]);
}

double CollocationDenseOutput::factor(int i, double startRate, double rateUncertainty) const {
  const double mismatch = step.length * startRate - slope(i, 0);
  double nodeSlopes = 0;
  for (int j = 1; j <= step.stages; ++j) nodeSlopes = std::max(nodeSlopes, std::fabs(slope(i, step.nodes[j])));
  const double mismatchSize = std::fabs(mismatch);
  // Negated comparisons, so that a NaN in either also gives 0.
  if (!(mismatchSize <= nodeSlopes) || !(std::fabs(step.length) * rateUncertainty < mismatchSize)) return 0;
  return mismatch / termSlope;
}

double CollocationDenseOutput::startTerm(double sigma) const {
  double v = 0;
  for (int k = step.stages; k >= 0; --k) v = v * sigma + q[k];
  return v * sigma - sigma * qAtEnd;
}

double CollocationDenseOutput::slope(int i, double sigma) const {
  // Horner on the Newton form, its derivative beside it.
  const int s = step.stages, n = step.n;
  double r = step.cont[i + s * n], dr = 0;
  for (int j = 1; j <= s; ++j) {
    // dr takes r from before this factor, so it is updated first.
    dr = dr * (sigma - step.nodes[j]) + r;
    r = r * (sigma - step.nodes[j]) + step.cont[i + (s - j) * n];
  }
  return dr;
}

double CollocationDenseOutput::collocation(int i, double x) const {
  const int component = i + 1;
  return step.fn(&component, &x, step.cont, &step.lrc);
}

double CollocationDenseOutput::operator()(int i, double x) const {
  const double u = collocation(i, x);
  if (i >= m || factors[i] == 0) return u;
  return u + factors[i] * startTerm((x - step.end) / step.length + 1);
}

} // namespace Jorvak
