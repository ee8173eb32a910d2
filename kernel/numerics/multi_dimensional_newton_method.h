#ifndef JORVAK_NUMERICS_MULTI_DIMENSIONAL_NEWTON_METHOD_H
#define JORVAK_NUMERICS_MULTI_DIMENSIONAL_NEWTON_METHOD_H

// Newton and fixpoint solvers whose policies are objects: the Jacobian, the damping and the
// convergence criterion (criteria_functions.h). They sit beside the self-contained root
// finders of root_finders.h. Status (getInfo): 0 converged, 1 iteration limit, -1 the
// criterion reported divergence, -2 (Newton) singular Newton matrix: the solve ends at the
// iterate whose matrix failed.

#include "kernel/export.h"
#include "kernel/numerics/criteria_functions.h"
#include "matrix/atom.h"
#include "matrix/matrices.h"

namespace Jorvak {

class JORVAK_EXPORT NewtonJacobianFunction : public Function<talvix::SqrMat(talvix::Vec)> {
  public:
    ~NewtonJacobianFunction() override;
    virtual void setFunction(VecFunction *f) { function = f; }
    talvix::SqrMat operator()(const talvix::Vec &x) override = 0;

  protected:
    VecFunction *function{nullptr};
};

//! Forward differences; the increment of x(i) is doubled from epsroot until it survives
//! rounding at the magnitude of x(i) (never beyond a finite value).
class JORVAK_EXPORT NumericalNewtonJacobianFunction : public NewtonJacobianFunction {
  public:
    talvix::SqrMat operator()(const talvix::Vec &x) override;
};

//! A·x = b by LU with the LAPACK status in info.
JORVAK_EXPORT talvix::Vec fslvLUMDNW(const talvix::SqrMat &A, const talvix::Vec &b, int &info);
//! Least squares (cut-off machine precision); info untouched.
JORVAK_EXPORT talvix::Vec fslvLSMDNW(const talvix::SqrMat &A, const talvix::Vec &b, int &info);

class JORVAK_EXPORT MultiDimensionalNewtonMethod : virtual public talvix::Atom {
  public:
    MultiDimensionalNewtonMethod() = default;
    ~MultiDimensionalNewtonMethod() override;

    void setFunction(VecFunction *f) { function = f; }
    void setJacobianFunction(NewtonJacobianFunction *j) { jacobian = j; }
    void setDampingFunction(DampingFunction *d) { damping = d; }
    void setCriteriaFunction(CriteriaFunction *c) { criteria = c; }
    CriteriaFunction *getCriteriaFunction() const { return criteria; }
    void setMaximumNumberOfIterations(int n) { itmax = n; }
    //! 0 LU, 1 least squares; another value makes the first Newton step throw
    //! std::bad_function_call.
    void setLinearAlgebra(int la) { linearAlgebra = la; }
    //! The Jacobian is evaluated every k-th iteration; k < 1 throws std::invalid_argument.
    void setJacobianUpdateFreq(int k);

    int getInfo() const { return info; }
    int getNumberOfIterations() const { return iter; }
    int getNumberOfMaximalIterations() const { return itmax; }

    talvix::Vec solve(const talvix::Vec &x0);

  private:
    VecFunction *function{nullptr};
    NewtonJacobianFunction *jacobian{nullptr};
    DampingFunction *damping{nullptr};
    CriteriaFunction *criteria{nullptr};
    int itmax{300};
    int iter{0};
    int info{1};
    int linearAlgebra{0};
    int jacobianUpdateFreq{1};
};

class JORVAK_EXPORT MultiDimensionalFixpointSolver {
  public:
    MultiDimensionalFixpointSolver() = default;
    explicit MultiDimensionalFixpointSolver(VecFunction *f) : function(f) {}
    virtual ~MultiDimensionalFixpointSolver();

    void setFunction(VecFunction *f) { function = f; }
    void setCriteriaFunction(CriteriaFunction *c) { criteria = c; }
    void setMaximumNumberOfIterations(double n) { itmax = n; }
    int getInfo() const { return info; }
    int getNumberOfIterations() const { return iter; }

    //! The last iterate; on divergence of a shift criterion its last point.
    talvix::Vec solve(const talvix::Vec &x0);

  private:
    VecFunction *function{nullptr};
    CriteriaFunction *criteria{nullptr};
    int iter{0};
    double itmax{1000};
    int info{1};
};

}

#endif
