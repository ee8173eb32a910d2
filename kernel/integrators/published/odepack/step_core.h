#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_STEP_CORE_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_STEP_CORE_H

// The Adams/BDF step on the Nordsieck history shared by dstode_ (chord iteration
// with a factored iteration matrix), dstoda_ (the same with automatic switching
// between Adams and BDF) and the Krylov step cores dstodpk_ and dstoka_
// (Newton-Krylov corrector; dstoka_ also switches between functional and
// Newton-Krylov iteration by a stiffness estimate). Internal to the family.

#include "kernel/integrators/published/odepack/krylov_internal.h"

namespace Jorvak {
namespace odepack {

// Chord: dstode_; MethodSwitching: dstoda_ (chord iteration, switching Adams and BDF).
enum class StepKind { Chord, Krylov, KrylovSwitching, MethodSwitching };

// The linear algebra of one kind of step: the matrix and solve routines of the
// chord iteration, or the preconditioner routines and CORVEC of the Krylov ones.
struct StepRoutines {
  StepKind kind = StepKind::Chord;
  odepack_jac_t jac = nullptr;
  odepack_matrix_t pjac = nullptr;
  odepack_solve_t slvs = nullptr;
  double* corvec = nullptr;
  odepack_pkjac_t pkjac = nullptr;
  odepack_krjac_t krjac = nullptr;
  odepack_psol_t psol = nullptr;
};

void step_core(int* neq, double* y, double* yh, const int* nyh, double* yh1, double* ewt,
               double* savf, double* acor, double* wm, int* iwm, odepack_rhs_t f,
               const StepRoutines& routines);

}  // namespace odepack
}  // namespace Jorvak

#endif
