#ifndef JORVAK_LAWS_CONSTITUTIVE_LAWS_H
#define JORVAK_LAWS_CONSTITUTIVE_LAWS_H

// The four law interfaces. A set-valued law is reached by the constraint solvers through
// project, solve, diff and isFulfilled; a single-valued (regularized) law gives its force by
// operator(). Each concrete law implements its half; the other half refuses with
// "(<Interface>::<operation>): Not implemented.". A law is owned by the link that holds it
// (its parent) and is named "Function_<address>" unless XML names it.

#include "kernel/core/element.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

class GeneralizedImpactLaw;
class FrictionImpactLaw;

// What the four interfaces share: the distinct default name, no plot data.
class JORVAK_EXPORT Law : public Element {
 public:
  Law();
  ~Law() override;

 protected:
  [[noreturn]] void notImplemented(const char *interface, const char *op) const;
};

class JORVAK_EXPORT GeneralizedForceLaw : public Law {
 public:
  ~GeneralizedForceLaw() override;
  virtual bool isClosed(double g, double gTol) {
    (void)g, (void)gTol;
    return true;
  }
  virtual double project(double la, double gdn, double r, double laMin = 0);
  virtual talvix::Vec diff(double la, double gdn, double r, double laMin = 0);
  virtual double solve(double G, double gdn);
  virtual double operator()(double g, double gd);
  virtual bool isFulfilled(double la, double gdn, double laTol, double gdTol, double laMin = 0) {
    (void)la, (void)gdn, (void)laTol, (void)gdTol, (void)laMin;
    return true;
  }
  virtual bool isSetValued() const = 0;
  // Whether the law is an equation (a set-valued law that holds both ways and never opens):
  // the linear-equation solvers of the system take only such laws.
  virtual bool isBilateral() const { return false; }
  virtual GeneralizedImpactLaw *createGeneralizedImpactLaw() const { return nullptr; }
};

class JORVAK_EXPORT GeneralizedImpactLaw : public Law {
 public:
  ~GeneralizedImpactLaw() override;
  virtual double project(double La, double gdn, double gda, double r, double laMin = 0) = 0;
  virtual talvix::Vec diff(double La, double gdn, double gda, double r, double laMin = 0) = 0;
  virtual double solve(double G, double gdn, double gda) = 0;
  virtual bool isFulfilled(double La, double gdn, double gda, double LaTol, double gdTol, double laMin = 0) = 0;
  // The relative velocity after the impact that the law holds on a row that stays closed, for
  // the velocity gda before it: none (the row comes to rest) unless the law restitutes.
  virtual double velocityHeldClosed(double gda) const {
    (void)gda;
    return 0;
  }
  // The relative velocity tolerance of the links that use the law, for a law that decides by
  // a speed of its own (taken as a ratio of it); the last link's where several share it.
  virtual void takeVelocityTolerance(double gdTol) { (void)gdTol; }
};

class JORVAK_EXPORT FrictionForceLaw : public Law {
 public:
  ~FrictionForceLaw() override;
  // The set-valued operations on the constraint solve's tangential rows gdn. `slipSpeed` is the
  // speed of the slip the rows stand for, at which a coefficient that depends on the speed is
  // taken; the link names it (DynamicSystemSolver::slipSpeed), since the rows alone do not say
  // whether they are relative velocities or accelerations.
  virtual talvix::Vec project(const talvix::Vec &la, const talvix::Vec &gdn, double laN, double r, double slipSpeed);
  virtual talvix::Mat diff(const talvix::Vec &la, const talvix::Vec &gdn, double laN, double r, double slipSpeed);
  virtual talvix::Vec solve(const talvix::SqrMat &G, const talvix::Vec &gdn, double laN, double slipSpeed);
  virtual bool isFulfilled(const talvix::Vec &la, const talvix::Vec &gdn, double laN, double laTol, double gdTol,
                           double slipSpeed) {
    (void)la, (void)gdn, (void)laN, (void)laTol, (void)gdTol, (void)slipSpeed;
    return true;
  }
  virtual talvix::Vec operator()(const talvix::Vec &gd, double laN);
  virtual talvix::Vec dlaTdlaN(const talvix::Vec &gd);
  virtual int getFrictionDirections() = 0;
  virtual bool isSticking(const talvix::Vec &s, double sTol) = 0;
  // The largest friction force a set-valued law holds a contact at rest with under the normal
  // force laN (0 from a law that does not say).
  virtual double stickingLimit(double laN) const {
    (void)laN;
    return 0;
  }
  virtual bool isSetValued() const = 0;
  // Whether the coefficient is a function of the slip speed, the size of the velocity handed to
  // the law (a link that hands it a direction alone hands it at the slip's speed where it is).
  virtual bool coefficientDependsOnSpeed() const { return false; }
  virtual FrictionImpactLaw *createFrictionImpactLaw() const { return nullptr; }
};

class JORVAK_EXPORT FrictionImpactLaw : public Law {
 public:
  ~FrictionImpactLaw() override;
  virtual talvix::Vec project(const talvix::Vec &La, const talvix::Vec &gdn, const talvix::Vec &gda, double LaN,
                              double r) = 0;
  virtual talvix::Mat diff(const talvix::Vec &La, const talvix::Vec &gdn, const talvix::Vec &gda, double LaN,
                           double r) = 0;
  virtual talvix::Vec solve(const talvix::SqrMat &G, const talvix::Vec &gdn, const talvix::Vec &gda, double LaN) = 0;
  virtual bool isFulfilled(const talvix::Vec &La, const talvix::Vec &gdn, const talvix::Vec &gda, double LaN,
                           double LaTol, double gdTol) = 0;
  virtual bool isSticking(const talvix::Vec &La, const talvix::Vec &gdn, const talvix::Vec &gda, double LaN,
                          double LaTol, double gdTol) = 0;
  virtual int getFrictionDirections() = 0;
};

} // namespace Jorvak

#endif
