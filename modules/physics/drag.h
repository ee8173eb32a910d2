#ifndef JORVAK_PHYSICS_DRAG_H
#define JORVAK_PHYSICS_DRAG_H

// Drag of frame 1 moving relative to frame 0: a force D(s) against the relative velocity v
// (s = |v|), none at rest. A negative D is refused at the element when it first acts.

#include "kernel/core/function.h"
#include "modules/physics/fluid_force.h"

namespace JorvakPhysics {

class JORVAK_PHYSICS_EXPORT Drag : public FluidForce {
 public:
  using Law = Jorvak::Function<double(double)>;

  explicit Drag(const std::string &name = "");
  ~Drag() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  void updatelaF() override;

  void setDragFunction(Law *f);

 private:
  [[noreturn, gnu::cold, gnu::noinline]] void refuseDrag(double F, double speed) const;
  Law *drag{nullptr};
};

} // namespace JorvakPhysics

#endif
