#ifndef JORVAK_NUMERICS_ROOT_FINDERS_H
#define JORVAK_NUMERICS_ROOT_FINDERS_H

// Root finders of scalar and vector functions and the proximal projections of the
// set-valued force laws. The solvers are plain classes: set them up, call solve, read the
// status (0 is success). They evaluate the functions they are given through the call
// operator only, never own them, and let their errors pass. A solver object serves one
// solve at a time.

#include <vector>
#include "kernel/core/function.h"
#include "kernel/export.h"
#include "kernel/numerics/epsroot.h"
#include "matrix/linear_algebra.h"
#include "matrix/matrices.h"

namespace Jorvak {

//! The iteration settings and status the root finders share.
class JORVAK_EXPORT IterationControl {
  public:
    int getInfo() const { return info; }
    int getNumberOfIterations() const { return iter; }
    int getNumberOfMaximalIterations() const { return itmax; }
    void setMaximumNumberOfIterations(int n) { itmax = n; }
    void setTolerance(double t) { tol = t; }

  protected:
    IterationControl(int itmax_, int info_) : itmax(itmax_), info(info_) {}
    int itmax;
    int iter{0};
    int info;
    double tol{1e-10};
};

//! Regula falsi on a bracket [a, b]. Status: 0 found (|f(c)| < tolerance), -1 iteration
//! limit, -2 no sign change in the last pass (the extrapolated point is returned at once
//! when it leaves the bracket).
class JORVAK_EXPORT RegulaFalsi : public IterationControl {
  public:
    explicit RegulaFalsi(Function<double(double)> *f) : IterationControl(10000, -1), func(f) {}
    double solve(double a, double b);

  private:
    Function<double(double)> *func;
};

//! Damped Newton method of a scalar function, with a derivative function or a forward
//! difference. Status: 0 converged, -1 vanishing derivative or iteration limit (the result
//! is then 0). The status is meaningful after a solve only.
class JORVAK_EXPORT NewtonMethod : public IterationControl {
  public:
    NewtonMethod(Function<double(double)> *f, Function<double(double)> *df = nullptr)
        : IterationControl(300, -1), func(f), jac(df) {}
    //! The root from the start value; a start value that already fulfils the tolerance is
    //! returned unchanged.
    double solve(const double &x0);

    //! At least one trial step is always made.
    void setMaximumDampingSteps(int n) { kmax = n; }

  private:
    Function<double(double)> *func;
    Function<double(double)> *jac;
    int kmax{100};
};

//! Damped Newton method of a vector function, with a Jacobian function or a numerical
//! Jacobian, the Newton system solved by LU (linear algebra 0) or least squares (1).
//! Status: 0 converged; 1 iteration limit with strictly decreasing residual norms; -1
//! residual not a number (the iterate before that step is returned); -2 stagnation; -3
//! iteration limit without strictly decreasing norms. Another linear-algebra setting makes
//! the first Newton step throw std::bad_function_call. With component tolerances, a component
//! within what one rounding of every unknown changes it by (through the last Jacobian, each
//! unknown at its magnitude and at least its size) is met too, and left out of the norms the
//! damping and the stagnation judge: no state the unknowns can hold comes nearer (a rate summed
//! of large forces that cancel rounds by more than a tolerance taken of the state's sizes), and
//! its noise must not hide the progress of the others.
class JORVAK_EXPORT MultiDimNewtonMethod : public IterationControl {
  public:
    MultiDimNewtonMethod(Function<talvix::Vec(talvix::Vec)> *f, Function<talvix::SqrMat(talvix::Vec)> *df = nullptr)
        : IterationControl(300, 1), func(f), jac(df) {}
    talvix::Vec solve(const talvix::Vec &x0);

    void setMaximumDampingSteps(int n) { kmax = n; }
    void setLinearAlgebra(int la) { linAlg = la; }
    //! A tolerance for each component of the residual, in its own unit, in place of the one
    //! tolerance: converged where each |f_i| is within its own; stagnant where the maximum norm
    //! changes by less than the rounding of `scale`, the size it is measured against (at a scale
    //! of 1, as with the one tolerance). Empty (the default): the one tolerance.
    void setComponentTolerances(const talvix::Vec &tolerances, double scale) {
      componentTol <<= tolerances;
      stagnationScale = scale;
    }
    //! The size of each unknown, in its own unit: the numerical Jacobian steps each by √eps of
    //! its size (grown until the step survives rounding at the unknown's magnitude), so that
    //! unknowns in other units are differenced alike. Empty (the default): steps of √eps.
    void setUnknownSizes(const talvix::Vec &sizes) { unknownSizes <<= sizes; }
    //! The magnitude at which each unknown rounds where a quantity it makes holds the rounding
    //! (a velocity whose position q = qk + h·u is what the residual reads): the rounding of the
    //! unknowns is then taken at the largest of this, its size and its own magnitude, and the
    //! numerical Jacobian steps it by √eps of the larger of this and its size. Empty (the
    //! default): its size and its own magnitude.
    void setUnknownMagnitudes(const talvix::Vec &magnitudes) { unknownMagnitudes <<= magnitudes; }
    //! The maximum norms of the residual: at the start and after each step of the last solve
    //! (with component tolerances, of the components beyond the rounding of the unknowns).
    const std::vector<double> &getNorms() const { return norms; }

  private:
    bool converged(const talvix::Vec &fx) const;
    bool stagnant() const;
    // What one rounding of each unknown (at its magnitude, at least its size and the magnitude
    // given) changes each component by through J, at the iterate x J was formed at.
    void noteRoundingOfUnknowns(const talvix::SqrMat &J, const talvix::Vec &x);
    // The maximum norm of the components beyond that rounding (all before the first Jacobian).
    double normBeyondRounding(const talvix::Vec &fx) const;

    Function<talvix::Vec(talvix::Vec)> *func;
    Function<talvix::SqrMat(talvix::Vec)> *jac;
    int kmax{50};
    std::vector<double> norms;
    int linAlg{0};
    talvix::Vec componentTol, unknownSizes, unknownMagnitudes, roundingOfUnknowns;
    double stagnationScale{1};
};

//! Fixed-point iteration x := F(x). Status: 0 converged (step norm below the tolerance);
//! 1 stagnation or iteration limit; -1 iteration limit with a step norm that did not
//! decrease.
class JORVAK_EXPORT MultiDimFixPointIteration {
  public:
    explicit MultiDimFixPointIteration(Function<talvix::Vec(talvix::Vec)> *f) : func(f) {}
    //! The last iterate. Throws std::runtime_error when F returns a vector of another size.
    talvix::Vec solve(const talvix::Vec &x0);

    int getInfo() const { return info; }
    int getNumberOfIterations() const { return iter; }
    double getNumberOfMaximalIterations() const { return itmax; }
    void setMaximumNumberOfIterations(double n) { itmax = n; }
    void setTolerance(double t) { tol = t; }
    //! The maximum norms of the steps of the last solve.
    const std::vector<double> &getNorms() const { return norms; }

  private:
    Function<talvix::Vec(talvix::Vec)> *func;
    double tol{1e-10};
    int iter{0};
    double itmax{30000};
    std::vector<double> norms;
    int info{1};
};

//! The solution of A·x = b by LU decomposition (talvix::slvLU; a singular A throws).
JORVAK_EXPORT talvix::Vec fslvLU(const talvix::SqrMat &A, const talvix::Vec &b);
//! The minimum-norm least-squares solution (talvix::slvLS, cut-off machine precision).
JORVAK_EXPORT talvix::Vec fslvLS(const talvix::SqrMat &A, const talvix::Vec &b);

//! The projection of a onto [b, ∞).
JORVAK_EXPORT double proxCN(double a, double b = 0);
//! The projection of x onto [-r, r].
JORVAK_EXPORT double proxCT2D(double x, double r);
//! The projection of the two-element vector x onto the disc of radius r.
JORVAK_EXPORT talvix::Vec proxCT3D(const talvix::Vec &x, double r);

}

#endif
