#ifndef JORVAK_NUMERICS_CRITERIA_FUNCTIONS_H
#define JORVAK_NUMERICS_CRITERIA_FUNCTIONS_H

// Convergence criteria and damping rules of the pluggable nonlinear solvers
// (MultiDimensionalNewtonMethod, MultiDimensionalFixpointSolver). A criterion maps an
// iterate to 0 (converged), 1 (go on) or -1 (diverging) and records its measures for the
// current solve; a damping function maps (x, dx) to a step length. Neither owns the function
// it judges.

#include <map>
#include <vector>
#include "kernel/core/function.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace talvix {
//! Ranges ordered by start, then by end (the order of the local criteria's tolerances).
inline bool operator<(const RangeV &a, const RangeV &b) {
  return a.start() < b.start() || (a.start() == b.start() && a.end() < b.end());
}
}

namespace Jorvak {

using VecFunction = Function<talvix::Vec(talvix::Vec)>;

class JORVAK_EXPORT CriteriaFunction : public Function<int(talvix::Vec)> {
  public:
    ~CriteriaFunction() override;
    void setFunction(VecFunction *f) { function = f; }
    VecFunction *getFunction() const { return function; }
    int operator()(const talvix::Vec &x) override = 0;
    //! Forgets the recorded results of the current solve.
    virtual void clear() = 0;
    //! Whether the trial point x (with its value fVal, or empty) is better than the last
    //! recorded evaluation.
    virtual bool isBetter(const talvix::Vec &x, const talvix::Vec &fVal) = 0;

  protected:
    VecFunction *function{nullptr};
};

//! One measure of the whole vector against one tolerance.
class JORVAK_EXPORT GlobalCriteriaFunction : public CriteriaFunction {
  public:
    explicit GlobalCriteriaFunction(const double &tolerance_) : tolerance(tolerance_) {}
    int operator()(const talvix::Vec &x) override;
    void clear() override { criteriaResults.clear(); }
    //! Compares the infinity norm of F at x with the last recorded measure; records nothing.
    //! Before any evaluation every trial counts as better.
    bool isBetter(const talvix::Vec &x, const talvix::Vec &fVal) override;
    virtual double computeResults(const talvix::Vec &x, const talvix::Vec &fVal) = 0;
    const std::vector<double> &getResults() const { return criteriaResults; }

  protected:
    double tolerance;
    std::vector<double> criteriaResults;
};

//! ||F(x)||_inf.
class JORVAK_EXPORT GlobalResidualCriteriaFunction : public GlobalCriteriaFunction {
  public:
    using GlobalCriteriaFunction::GlobalCriteriaFunction;
    double computeResults(const talvix::Vec &x, const talvix::Vec &fVal) override;
};

//! ||F(x) - F(last point)||_inf; 1e30 while no last point exists.
class JORVAK_EXPORT GlobalShiftCriteriaFunction : public GlobalCriteriaFunction {
  public:
    using GlobalCriteriaFunction::GlobalCriteriaFunction;
    double computeResults(const talvix::Vec &x, const talvix::Vec &fVal) override;
    talvix::Vec getLastPoint() const { return talvix::Vec(lastPoint); }

  private:
    talvix::Vec lastPoint;
};

using RangeTolerances = std::map<talvix::RangeV, double>;

//! One measure and one tolerance per index range.
class JORVAK_EXPORT LocalCriteriaFunction : public CriteriaFunction {
  public:
    explicit LocalCriteriaFunction(RangeTolerances tolerances_) : tolerances(std::move(tolerances_)) {}
    int operator()(const talvix::Vec &x) override;
    void clear() override { criteriaResults.clear(); }
    //! Worse only when some range is above both its last measure and its tolerance.
    bool isBetter(const talvix::Vec &x, const talvix::Vec &fVal) override;
    virtual void setTolerances(const RangeTolerances &t) { tolerances = t; }
    virtual std::vector<double> computeResults(const talvix::Vec &x, const talvix::Vec &fVal) = 0;
    const std::vector<std::vector<double>> &getResults() const { return criteriaResults; }

  protected:
    RangeTolerances tolerances;
    std::vector<std::vector<double>> criteriaResults;
};

class JORVAK_EXPORT LocalResidualCriteriaFunction : public LocalCriteriaFunction {
  public:
    explicit LocalResidualCriteriaFunction(const RangeTolerances &t) : LocalCriteriaFunction(t) {}
    std::vector<double> computeResults(const talvix::Vec &x, const talvix::Vec &fVal) override;
};

class JORVAK_EXPORT LocalShiftCriteriaFunction : public LocalCriteriaFunction {
  public:
    explicit LocalShiftCriteriaFunction(const RangeTolerances &t) : LocalCriteriaFunction(t) {}
    //! fVal is ignored: both points are evaluated.
    std::vector<double> computeResults(const talvix::Vec &x, const talvix::Vec &fVal) override;
    talvix::Vec getLastPoint() const { return talvix::Vec(lastPoint); }

  private:
    talvix::Vec lastPoint;
};

class JORVAK_EXPORT DampingFunction : public Function<double(talvix::Vec, talvix::Vec)> {
  public:
    ~DampingFunction() override;
    void setFunction(VecFunction *f) { function = f; }
    void setCriteriaFunction(CriteriaFunction *c) { criteria = c; }
    double operator()(const talvix::Vec &x, const talvix::Vec &dx) override = 0;

  protected:
    VecFunction *function{nullptr};
    CriteriaFunction *criteria{nullptr};
};

//! Armijo-like halving: tries alpha = 1, f, f^2, ... and takes the first trial the criterion
//! calls better; the full step when none is.
class JORVAK_EXPORT StandardDampingFunction : public DampingFunction {
  public:
    StandardDampingFunction(unsigned int maxDampingSteps_, double dampingFactor_)
        : maxDampingSteps(maxDampingSteps_), dampingFactor(dampingFactor_) {}
    double operator()(const talvix::Vec &x, const talvix::Vec &dx) override;

  private:
    unsigned int maxDampingSteps;
    double dampingFactor;
};

}

#endif
