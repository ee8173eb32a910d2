#ifndef JORVAK_CONTACT_KINEMATICS_POLAR_CONTOUR_FUNCTION_H
#define JORVAK_CONTACT_KINEMATICS_POLAR_CONTOUR_FUNCTION_H

// A planar curve in polar form, r(phi) (cos phi, sin phi, 0), with its first and second
// derivatives; r, r' and r'' are kept for the last angle. The radius function is owned.

#include <memory>

#include "kernel/core/function.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

class JORVAK_EXPORT PolarContourFunction : public Function<talvix::Vec3(double)> {
 public:
  PolarContourFunction();
  ~PolarContourFunction() override;
  // Takes ownership; the function becomes this object's child named "r".
  void setRadiusFunction(Function<double(double)> *f);
  Function<double(double)> *getRadiusFunction() const { return radius.get(); }
  // The child element radiusFunction holds the radius function.
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;

  talvix::Vec3 operator()(const double &phi) override;
  talvix::Vec3 parDer(const double &phi) override;
  talvix::Vec3 parDerDirDer(const double &dir, const double &phi) override;

 private:
  void update(double phi);
  Function<double(double)> &radiusFunction();
  std::unique_ptr<Function<double(double)>> radius;
  double phiCached{-1e12}, s{0}, c{0}, r{0}, rd{0}, rdd{0};
};

} // namespace Jorvak

#endif
