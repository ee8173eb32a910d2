#ifndef JORVAK_FLEXIBLEBODY_DISCRETIZATION_INTERFACE_H
#define JORVAK_FLEXIBLEBODY_DISCRETIZATION_INTERFACE_H

// DiscretizationInterface: what a finite-element body asks of each of its elements. An
// element computes and stores its mass matrix, force vector and force Jacobians from its own
// coordinates; the body assembles them. Elements add their own point operations (position,
// orientation, velocities, Jacobians at a contour coordinate) after these.

#include "matrix/matrices.h"
#include "modules/flexiblebody/export.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT DiscretizationInterface {
 public:
  DiscretizationInterface() = default;
  DiscretizationInterface(const DiscretizationInterface &) = delete;
  DiscretizationInterface &operator=(const DiscretizationInterface &) = delete;
  virtual ~DiscretizationInterface();

  // The results of the last computeM, computeh and computedhdz.
  virtual const talvix::SymMat &getM() const = 0;
  virtual const talvix::Vec &geth() const = 0;
  virtual const talvix::SqrMat &getdhdq() const = 0;
  virtual const talvix::SqrMat &getdhdu() const = 0;
  virtual int getqSize() const = 0;
  virtual int getuSize() const = 0;
  virtual void computeM(const talvix::Vec &qElement) = 0;
  virtual void computeh(const talvix::Vec &qElement, const talvix::Vec &uElement) = 0;
  virtual void computedhdz(const talvix::Vec &qElement, const talvix::Vec &uElement) = 0;
  virtual double computeKineticEnergy(const talvix::Vec &qElement, const talvix::Vec &uElement) = 0;
  virtual double computeGravitationalEnergy(const talvix::Vec &qElement) = 0;
  virtual double computeElasticEnergy(const talvix::Vec &qElement) = 0;
};

} // namespace JorvakFlexibleBody

#endif
