#ifndef JORVAK_CORE_CONSTRAINT_FUNCTIONS_H
#define JORVAK_CORE_CONSTRAINT_FUNCTIONS_H

// The constraint equations of the whole system as functions of the constraint forces, for
// the Newton solution of the strategy "directNonlinear": the relative accelerations of the
// active constraints and their derivative. Each holds the system solver without owning it.

#include "kernel/core/function.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

class DynamicSystemSolver;

// x ↦ Wᵀ·M⁻¹·r(x) + bc, with the forces x written into the solver's la.
class JORVAK_EXPORT ConstraintResiduum : public Function<talvix::Vec(talvix::Vec)> {
 public:
  explicit ConstraintResiduum(DynamicSystemSolver *sys_) : sys(sys_) {}
  ~ConstraintResiduum() override;
  talvix::Vec operator()(const talvix::Vec &x) override;

 private:
  DynamicSystemSolver *sys;
};

// x ↦ Wᵀ·M⁻¹·Jrla(x), the derivative of the residuum.
class JORVAK_EXPORT ConstraintJacobian : public Function<talvix::SqrMat(talvix::Vec)> {
 public:
  explicit ConstraintJacobian(DynamicSystemSolver *sys_) : sys(sys_) {}
  ~ConstraintJacobian() override;
  talvix::SqrMat operator()(const talvix::Vec &x) override;

 private:
  DynamicSystemSolver *sys;
};

} // namespace Jorvak

#endif
