#ifndef JORVAK_PHYSICS_GRAVITY_FUNCTION_H
#define JORVAK_PHYSICS_GRAVITY_FUNCTION_H

// Gravity at the height h above a planet's mean surface: g0·(R/(R + h))². Only values; the
// derivatives keep the base's refusal.

#include "kernel/core/function.h"
#include "modules/physics/export.h"

namespace JorvakPhysics {

class JORVAK_PHYSICS_EXPORT GravityFunction : public Jorvak::Function<double(double)> {
 public:
  GravityFunction() = default;
  ~GravityFunction() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  int getArgSize() const override { return 1; }
  std::pair<int, int> getRetSize() const override { return {1, 1}; }
  double operator()(const double &h) override {
    const double q = R / (R + h);
    return g0 * q * q;
  }
  void setStandardGravity(double g) { g0 = g; }
  void setMeanRadius(double r) { R = r; }

 private:
  double g0{9.80665};
  double R{6371e3};
};

} // namespace JorvakPhysics

#endif
