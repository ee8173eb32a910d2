/*
 * Solves one complementarity problem by handing it from a pivoting solver to two iterative ones in
 * an order set by the strategy. setSystem() stores the matrix and vector and passes them to Lemke
 * and to both reformulation functions; the constructor calls it, and later calls reuse the same
 * solver objects. solve() then picks the first method, and useIterative() runs Newton or fixpoint
 * rounds that write their iterate back into the shared solution vector, so an attempt continues
 * where the previous one stopped. When nothing has converged, a Lemke run under its large cap
 * decides, and its failure leaves solve() as an exception.
 */
#include "kernel/numerics/linear_complementarity_problem.h"
#include <ctime>
#include <optional>
#include <ostream>
#include <stdexcept>
#include "kernel/utils/stopwatch.h"
#include "matrix/linear_algebra.h"
#include "matrix/matrix_writer.h"

using talvix::SqrMat;
using talvix::SymMat;
using talvix::Vec;

namespace Jorvak {

std::ostream &operator<<(std::ostream &os, const LCPSolvingStrategy &s) {
  switch (s) {
    case Standard: return os << "Standard";
    case ReformulatedStandard: return os << "ReformulatedStandard";
    case ReformulatedNewtonOnly: return os << "ReformulatedNewtonOnly";
    case ReformulatedFixpointOnly: return os << "ReformulatedFixpointOnly";
    case LemkeOnly: return os << "LemkeOnly";
  }
  return os << "ERROR: Unknown LCP solving strategy";
}

std::ostream &operator<<(std::ostream &os, const JacobianType &t) {
  switch (t) {
    case Numerical: return os << "Numerical";
    case LCPSpecial: return os << "LCPSpecial";
  }
  return os << "ERROR: Unknown jacobian type";
}

// The strategy, the Jacobian type and both solver objects must exist before the body runs, because
// setSystem() reads jacobianType and dereferences the two solvers.
LinearComplementarityProblem::LinearComplementarityProblem(const SymMat &M_, const Vec &q_,
                                                           const LCPSolvingStrategy &strategy_,
                                                           const JacobianType &jacobianType_)
    : strategy(strategy_), jacobianType(jacobianType_), newtonSolver(new MultiDimensionalNewtonMethod),
      fixpointSolver(new MultiDimensionalFixpointSolver) {
  setSystem(M_, q_);
}

LinearComplementarityProblem::~LinearComplementarityProblem() {
  // The solvers keep only bare pointers to the functions and criteria, so they are released before
  // the objects they point to.
  newtonSolver.reset();
  newtonFunction.reset();
  jacobianFunction.reset();
  fixpointSolver.reset();
  fixpointFunction.reset();
  newtonCriteria.reset();
  fixpointCriteria.reset();
}

// May be called repeatedly. The function and criterion objects are created on the first call and
// kept, so the raw pointers given to the solvers stay valid; later calls only exchange the system
// inside them.
void LinearComplementarityProblem::setSystem(const SymMat &M_, const Vec &q_) {
  q <<= q_;
  const int n = M_.size();
  if (M.rows() != n)
    M.resize(n, talvix::NONINIT);
  // The symmetric matrix is expanded into full square storage, the form that Lemke and the
  // reformulation functions are given. All n·n entries are written, which is why the resize above
  // may leave them uninitialised.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      M(i, j) = M_(i, j);
  lemke.setSystem(M, q);
  // The Jacobian type is evaluated only here, on the first call. A value other than LCPSpecial
  // selects forward differences.
  if (!jacobianFunction) {
    if (jacobianType == LCPSpecial)
      jacobianFunction.reset(new LinearComplementarityJacobianFunction);
    else
      jacobianFunction.reset(new NumericalNewtonJacobianFunction);
  }
  newtonSolver->setJacobianFunction(jacobianFunction.get());
  // This block runs only in the call made by the constructor. A criterion installed later through
  // setNewtonCriteriaFunction() is therefore not replaced when the next system is set.
  if (!newtonFunction) {
    newtonFunction.reset(new LCPNewtonReformulationFunction(10));
    newtonSolver->setFunction(newtonFunction.get());
    if (!newtonCriteria) {
      newtonCriteria.reset(new GlobalResidualCriteriaFunction(1e-10));
      newtonSolver->setCriteriaFunction(newtonCriteria.get());
    }
  }
  newtonFunction->setSystem(M, q);
  if (!fixpointFunction) {
    fixpointFunction.reset(new LCPFixpointReformulationFunction(10));
    fixpointSolver->setFunction(fixpointFunction.get());
    if (!fixpointCriteria) {
      fixpointCriteria.reset(new GlobalShiftCriteriaFunction(1e-10));
      fixpointSolver->setCriteriaFunction(fixpointCriteria.get());
    }
  }
  fixpointFunction->setSystem(M, q);
}

// The trace equals the sum of the eigenvalues, so the trace divided by n is their mean, found
// without an eigenvalue solve. A diagonal of 1, 2 and 6 gives 3.
double LinearComplementarityProblem::computeMediumEigVal(const SqrMat &M) {
  double s = 0;
  for (int i = 0; i < M.rows(); ++i)
    s += M(i, i);
  return s / M.rows();
}

// Builds a start that treats M as e times the identity, which decouples the components. A positive
// q(i) is taken as the gap w(i) with no force; otherwise the force z(i) = -q(i)/e closes the gap.
// With q = (3, -4) and e = 2, w(0) becomes 3 and z(1) becomes 2, since 2·2 - 4 = 0. An e of zero
// or less asks for the mean eigenvalue instead.
Vec LinearComplementarityProblem::createInitialSolution(const SqrMat &M, const Vec &q, double e) {
  if (e <= 0)
    e = computeMediumEigVal(M);
  const int n = q.size();
  Vec x(2 * n);
  for (int i = 0; i < n; ++i) {
    if (q(i) > 0)
      x(i) = q(i);
    else
      x(n + i) = -q(i) / e;
  }
  return x;
}

Vec LinearComplementarityProblem::createInitialSolution(const SymMat &M, const Vec &q, double e) {
  return createInitialSolution(SqrMat(talvix::Sym2Sqr(M)), q, e);
}

void LinearComplementarityProblem::debugSolution(const Vec &solution) {
  if (!msgAct(Debug))
    return;
  msg(Debug) << "solution: " << solution << std::endl;
  msg(Debug) << "gaps       forces   " << std::endl;
  // The first n entries are the gaps w and the next n the forces z, so the partner of entry i sits
  // at n + i.
  const int n = q.size();
  for (int i = 0; i < n; ++i)
    msg(Debug) << solution(i) << " | " << solution(n + i) << std::endl;
}

// Shared body of the Newton and fixpoint attempts. The flag converged is only ever raised here,
// never cleared, so the caller has to start it at false. The solution is overwritten by the
// returned iterate even when the attempt fails.
void LinearComplementarityProblem::useIterative(bool newton, Vec &solution, bool &converged) {
  const char *name = newton ? "Newton" : "Fixpoint";
  if (msgAct(Debug))
    msg(Debug) << "Trying " << name << " Solver ... " << std::endl;
  int status = 1;
  int iterations = 0;
  // Status 1 means that the iteration limit was reached without a verdict, so the solver is
  // restarted from its own last iterate, up to four rounds in all. With Newton's default limit of
  // 300 this allows 1200 iterations. Convergence, divergence or a singular matrix ends the rounds
  // at once.
  for (int k = 0; k < 4; ++k) {
    const Vec x = newton ? newtonSolver->solve(solution) : fixpointSolver->solve(solution);
    for (int i = 0; i < solution.size() && i < x.size(); ++i)
      solution(i) = x(i);
    status = newton ? newtonSolver->getInfo() : fixpointSolver->getInfo();
    // Holds the count of the latest round, not the sum over the rounds.
    iterations = newton ? newtonSolver->getNumberOfIterations() : fixpointSolver->getNumberOfIterations();
    if (status != 1)
      break;
    if (msgAct(Debug))
      msg(Debug) << name << " scheme seems to converge but has not finished --> Going on ..." << std::endl;
  }
  if (msgAct(Debug)) {
    msg(Debug) << "Iterations = " << iterations << std::endl;
    msg(Debug) << "Info about " << name << "Solver" << std::endl;
    // The residual of the Newton reformulation is printed for the fixpoint scheme too, which makes
    // the two outputs comparable.
    msg(Debug) << "nrm2(f(solution)):  " << talvix::nrm2((*newtonFunction)(solution)) << std::endl;
  }
  debugSolution(solution);
  if (status == 0) {
    converged = true;
    if (msgAct(Debug))
      msg(Debug) << name << "-Solver found solution" << std::endl;
    debugSolution(solution);
  }
}

void LinearComplementarityProblem::useNewton(Vec &solution, bool &converged) { useIterative(true, solution, converged); }

void LinearComplementarityProblem::useFixpoint(Vec &solution, bool &converged) { useIterative(false, solution, converged); }

// The start vector matters only if the iterative part is reached: LemkeOnly skips that part, and
// Standard does so when its first Lemke run succeeds. The returned reference is to the member that
// the next solve overwrites.
const Vec &LinearComplementarityProblem::solve(const Vec &initialSolution) {
  const int n = q.size();
  bool converged = false;
  const bool debug = msgAct(Debug);
  // Timed only for the debug stream: the stopwatch allocates.
  std::optional<StopWatch> watch;
  if (debug) {
    watch.emplace();
    watch->start();
  }
  if (debug) {
    msg(Debug) << "*****" << "solve" << "*****" << std::endl;
    msg(Debug) << "Solving-strategy is: " << strategy << std::endl;
    msg(Debug) << "Jacobian Type is: " << jacobianType << std::endl;
    msg(Debug) << "dimension: " << n << std::endl;
  }
  auto timing = [&](std::clock_t start) {
    if (!debug)
      return;
    const double s = static_cast<double>(std::clock() - start) / 1e6;
    msg(Debug) << "... in: " << s << "s = " << s / 3600 << "h" << std::endl;
  };

  // Setting the flag at once lets LemkeOnly bypass both blocks below and go straight to the final
  // Lemke run.
  bool lemkeFallback = strategy == LemkeOnly;
  if (strategy == Standard) {
    const std::clock_t start = std::clock();
    // The first attempt is kept short: n is passed as the pivot limit, so a problem with 6
    // contacts gets 6 counted pivots before the iterative methods take over.
    solution <<= lemke.solve(n);
    if (lemke.getInfo() == 0) {
      converged = true;
      if (debug)
        msg(Debug) << "LemkerSolver found solution in " << lemke.getSteps() << " step(s)." << std::endl;
      timing(start);
      debugSolution(solution);
    } else if (debug)
      msg(Debug) << "No Solution for Lemke-Algorithm. Now Trying combination of Newton + FixpointIteration" << std::endl;
  }
  if (!converged && !lemkeFallback) {
    // Whatever a failed Lemke run left in the solution is replaced here, either by the caller's
    // start or by the estimate from q. The e of 0 requests the mean eigenvalue.
    if (initialSolution.size() == 2 * n)
      solution <<= initialSolution;
    else
      solution <<= createInitialSolution(M, q, 0);
    // Up to five passes share one solution vector, so each pass starts from the iterate of the
    // pass before.
    for (int pass = 0; pass < 5 && !converged; ++pass) {
      if (strategy == ReformulatedNewtonOnly)
        useNewton(solution, converged);
      else if (strategy == ReformulatedFixpointOnly)
        useFixpoint(solution, converged);
      else {
        // Standard and ReformulatedStandard, as well as values outside the enumeration, come here.
        // The fixpoint iteration steps in only when Newton reports divergence (-1); its result is
        // then the start of Newton in the next pass. A singular matrix (-2) or an exhausted limit
        // (1) does not trigger it.
        useNewton(solution, converged);
        if (newtonSolver->getInfo() == -1)
          useFixpoint(solution, converged);
      }
    }
    if (!converged) {
      if (debug) {
        msg(Debug) << "No convergence during calculation of contact forces with reformulated system scheme!" << std::endl;
        msg(Debug) << "Using Lemke Algorithm with maximal number of steps as fallback." << std::endl;
      }
      lemkeFallback = true;
    }
  }
  if (lemkeFallback) {
    lemke.setSystem(M, q);
    const std::clock_t start = std::clock();
    // The argument 0 selects the size-dependent cap in place of the n pivots allowed in the first
    // attempt.
    solution <<= lemke.solve(0);
    // The solution member has already been overwritten at this point, so after the exception it
    // holds the result of the failed run, not the last iterate.
    if (lemke.getInfo() != 0)
      throw std::runtime_error("MaxwellContact::solveLCP(): No Solution found for this LCP");
    if (debug)
      msg(Debug) << "LemkerSolver found solution (in fallback case): " << lemke.getSteps() << " step(s)." << std::endl;
    timing(start);
    debugSolution(solution);
  }
  // The converged exit keeps the configured strategy.
  if (debug) {
    const double s = watch->stop();
    msg(Debug) << "The complete algorithm needed: " << s << "s = " << s / 3600 << "h" << std::endl;
  }
  return solution;
}

}
