#ifndef JORVAK_FLEXIBLEBODY_DISCRETIZATION_INTERFACE_H
#define JORVAK_FLEXIBLEBODY_DISCRETIZATION_INTERFACE_H

// DiscretizationInterface: what a finite-element body asks of each of its elements. An
// element computes and stores its mass matrix, force vector and force Jacobians from its own
// coordinates; the body assembles them. Elements add their own point operations (position,
// orientation, velocities, Jacobians at a contour coordinate) after these.

#include "matrix/matrices.h"
#include "modules/flexiblebody/export.h"

namespace JorvakFlexibleBody {

// computeM and computeh of the elements of one class over contiguous arrays (the flat form
// of a body, flat_elements.cc): for count elements, element e reads its parameter j at
// p[j·count + e] and its coordinates at q + e·nq and u + e·nu, and writes its mass matrix
// (lower triangle, column by column) at M + e·nu(nu + 1)/2 and its force at h + e·nu. The
// results equal computeM's and computeh's bit for bit.
struct ElementKernel {
  int parameters;
  void (*mass)(int count, const double *p, const double *q, double *M);
  void (*force)(int count, const double *p, const double *q, const double *u, double *h);
};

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
  // The kernel of the element's class (one object shared by its elements), null without;
  // flatParameters writes the element's kernel->parameters values.
  virtual const ElementKernel *flatKernel() const { return nullptr; }
  virtual void flatParameters(double *) const {}
};

} // namespace JorvakFlexibleBody

#endif
