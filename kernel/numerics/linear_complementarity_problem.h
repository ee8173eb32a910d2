#ifndef JORVAK_NUMERICS_LINEAR_COMPLEMENTARITY_PROBLEM_H
#define JORVAK_NUMERICS_LINEAR_COMPLEMENTARITY_PROBLEM_H

// The complementarity problem of a contact, w = M·z + q, w, z >= 0, w_i·z_i = 0, for a
// symmetric M: Lemke, a Newton method on a nonsmooth reformulation and a fixpoint
// iteration, combined by a strategy; Lemke without step limit is the last fallback. Every
// solution is [w; z] of length 2n.

#include <iosfwd>
#include <memory>
#include "kernel/export.h"
#include "kernel/numerics/lcp_reformulation_functions.h"
#include "kernel/numerics/lemke_algorithm.h"

namespace Jorvak {

// Fixed underlying types: a value read or set outside the named ones is a valid value of
// the type (solved like ReformulatedStandard, printed as unknown), not undefined.
enum LCPSolvingStrategy : int {
  Standard = 0,
  ReformulatedStandard = 1,
  ReformulatedNewtonOnly = 2,
  ReformulatedFixpointOnly = 3,
  LemkeOnly = 4
};

enum JacobianType : int { Numerical = 0, LCPSpecial = 1 };

JORVAK_EXPORT std::ostream &operator<<(std::ostream &os, const LCPSolvingStrategy &s);
JORVAK_EXPORT std::ostream &operator<<(std::ostream &os, const JacobianType &t);

class JORVAK_EXPORT LinearComplementarityProblem : virtual public talvix::Atom {
  public:
    LinearComplementarityProblem(const talvix::SymMat &M = talvix::SymMat(), const talvix::Vec &q = talvix::Vec(),
                                 const LCPSolvingStrategy &strategy = Standard,
                                 const JacobianType &jacobianType = LCPSpecial);
    ~LinearComplementarityProblem() override;
    LinearComplementarityProblem(const LinearComplementarityProblem &) = delete;
    LinearComplementarityProblem &operator=(const LinearComplementarityProblem &) = delete;

    void setSystem(const talvix::SymMat &M_, const talvix::Vec &q_);
    //! [w; z], valid until the next solve; the start is used when its length is 2n. Throws
    //! std::runtime_error when the last fallback finds no solution. A Lemke solve of a problem
    //! of the size before allocates nothing.
    const talvix::Vec &solve(const talvix::Vec &initialSolution);
    //! The same without a start (no empty start vector is made at each call).
    const talvix::Vec &solve() { return solve(noStart); }
    //! Borrowed; the owned default criterion is kept for later.
    void setNewtonCriteriaFunction(CriteriaFunction *criteria) { newtonSolver->setCriteriaFunction(criteria); }
    LCPSolvingStrategy getStrategy() const { return strategy; }
    const LemkeAlgorithm &getLemkeSolver() const { return lemke; }
    const MultiDimensionalNewtonMethod &getNewtonSolver() const { return *newtonSolver; }
    const MultiDimensionalFixpointSolver &getFixpointSolver() const { return *fixpointSolver; }

    static double computeMediumEigVal(const talvix::SqrMat &M);
    static talvix::Vec createInitialSolution(const talvix::SqrMat &M, const talvix::Vec &q, double mediumEigVal = 0);
    static talvix::Vec createInitialSolution(const talvix::SymMat &M, const talvix::Vec &q, double mediumEigVal = 0);

    void useNewton(talvix::Vec &solution, bool &converged);
    void useFixpoint(talvix::Vec &solution, bool &converged);

  private:
    void debugSolution(const talvix::Vec &solution);
    void useIterative(bool newton, talvix::Vec &solution, bool &converged);

    talvix::SqrMat M;
    talvix::Vec q;
    talvix::Vec solution, noStart;
    LCPSolvingStrategy strategy;
    JacobianType jacobianType;
    LemkeAlgorithm lemke;
    std::unique_ptr<MultiDimensionalNewtonMethod> newtonSolver;
    std::unique_ptr<LCPNewtonReformulationFunction> newtonFunction;
    std::unique_ptr<NewtonJacobianFunction> jacobianFunction;
    std::unique_ptr<MultiDimensionalFixpointSolver> fixpointSolver;
    std::unique_ptr<LCPFixpointReformulationFunction> fixpointFunction;
    std::unique_ptr<GlobalResidualCriteriaFunction> newtonCriteria;
    std::unique_ptr<GlobalShiftCriteriaFunction> fixpointCriteria;
};

}

#endif
