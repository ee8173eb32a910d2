#ifndef JORVAK_INTEGRATORS_COLLOCATION_DENSE_OUTPUT_H
#define JORVAK_INTEGRATORS_COLLOCATION_DENSE_OUTPUT_H

// The dense output of a Radau IIA step (RADAU5, RADAU) that meets the rate at the step's start.
//
// The codes hand out their collocation polynomial u of degree s: it takes the step's start and
// end values and the rates f(u) at the s nodes c_1 < ... < c_s = 1 of the step (in units of the
// step, sigma = 0 at its start), but not the rate at the start. Its error inside the step is of
// the stage order, h^(s+1) (RADAU5: h^4, the order of its own error estimate), while at the end
// it is of the method's order: at tight tolerances the rows inside a step were a hundred times
// off what the step's ends hold (a four-bar under RADAU5 at 1e-10 gained and lost 2e-6 J inside
// its steps of 15 ms, 2e-7 J with this output).
//
// Adding K Q(sigma), Q(sigma) = integral from 0 to sigma of prod_j (r - c_j) dr, keeps every value
// the polynomial matches: Q' vanishes at each node, Q(0) = 0, and Q(1) = 0 as the Radau quadrature
// of s nodes integrates a polynomial of degree s exactly (s >= 2). K is chosen so that the sum's
// rate at the start is the step's starting rate f(y0): the sum is the polynomial of degree s + 1
// whose rate interpolates f at the start and the nodes, one order closer to a smooth solution
// inside the step, the step's ends untouched.
//
// A component is matched only where its rate is smooth across the step and known well enough:
// the start's rate must change the polynomial's slope there by no more than the largest slope it
// has at its nodes (a stiff component's rate at the start is the fast transient the code's step
// damps, and a rate that jumps within the step, a friction turning with its slip, is no start of
// a smooth one), and the step times the uncertainty of that rate (the error y0 carries at the
// code's tolerances, times the Jacobian: a stiff component amplifies it) must stay below the
// change it makes. Elsewhere the code's polynomial is used as it is (a stiff component forced
// along by a slow one was 6e-9 off under RADAU5 at 1e-10 so, 4e-8 matched to its start rate).

#include "kernel/export.h"

namespace Jorvak {

class JORVAK_EXPORT CollocationDenseOutput {
 public:
  // What a code's polynomial is: its value function fn(i, x, cont, lrc) (1-based component i,
  // time x), the step [end - length, end], and its Newton form on nodes[1..s] (nodes[s] = 1):
  // u_i(sigma) = cont[i] + (sigma - nodes[s]) (cont[n + i] + (sigma - nodes[s-1]) (... cont[s n + i])),
  // n the dimension handed to the code.
  using Value = double (*)(const int *, const double *, const double *, const int *);
  struct Step {
    Value fn;
    const double *cont;
    int lrc;
    int n;
    int stages;
    const double *nodes;  // nodes[0] unused, nodes[1..stages]
    double end, length;
  };

  // For the first m components: startRate their rates at the step's start and rateUncertainty
  // how far those may be off (nullptr, either: not known, nothing is matched); factors, of m
  // entries, takes each one's K (0 where it is not matched) and must outlive the object.
  // Allocates nothing; O(m s^2).
  CollocationDenseOutput(const Step &step, const double *startRate, const double *rateUncertainty, int m,
                         double *factors);

  // Component i (0-based) at time x: the code's polynomial, matched to the starting rate where
  // that is taken.
  double operator()(int i, double x) const;
  // The code's own polynomial (the algebraic unknowns of an index form, which have no rate).
  double collocation(int i, double x) const;

  static constexpr int maxStages = 7;

 private:
  // Q(sigma) - sigma Q(1): zero at both ends to the last bit.
  double startTerm(double sigma) const;
  // The slope du_i/dsigma of the code's polynomial at sigma.
  double slope(int i, double sigma) const;
  // K of component i, 0 where it is not matched.
  double factor(int i, double startRate, double rateUncertainty) const;

  Step step;
  int m;
  const double *factors;
  // Q's coefficients of sigma^1 .. sigma^(s+1), Q(1) and the start term's slope at 0.
  double q[maxStages + 2]{};
  double qAtEnd{0};
  double termSlope{0};
};

} // namespace Jorvak

#endif
