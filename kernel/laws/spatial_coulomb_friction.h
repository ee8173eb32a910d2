/*
 * Pairs a friction law for forces with one for impulses. Each stores its own coefficient mu and
 * passes it to the functions of spatial_friction, which keep no state and therefore also serve
 * laws whose coefficient varies. The force law creates its impact partner from the mu it holds at
 * that moment; afterwards the two are independent.
 */
#ifndef JORVAK_LAWS_SPATIAL_COULOMB_FRICTION_H
#define JORVAK_LAWS_SPATIAL_COULOMB_FRICTION_H

// Set-valued Coulomb friction with two tangential directions: the friction force (impulse)
// lies in the disc of radius mu·|laN|. No local solution: solve always fails.

#include <cmath>

#include "kernel/export.h"
#include "kernel/laws/constitutive_laws.h"

namespace Jorvak {

// The slipSpeed arguments exist for laws with a speed-dependent coefficient; with a constant mu
// they are ignored.
class JORVAK_EXPORT SpatialCoulombFriction : public FrictionForceLaw {
  public:
    // The default 0 means no friction: the disc shrinks to its centre. The value is stored as
    // given, so callers in code have to keep it nonnegative themselves.
    explicit SpatialCoulombFriction(double mu_ = 0) : mu(mu_) {}
    ~SpatialCoulombFriction() override;
    void setFrictionCoefficient(double mu_) { mu = mu_; }
    //! Reads the required frictionCoefficient.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    talvix::Vec project(const talvix::Vec &la, const talvix::Vec &gdn, double laN, double r, double slipSpeed) override;
    talvix::Mat diff(const talvix::Vec &la, const talvix::Vec &gdn, double laN, double r, double slipSpeed) override;
    talvix::Vec solve(const talvix::SqrMat &G, const talvix::Vec &gdn, double laN, double slipSpeed) override;
    bool isFulfilled(const talvix::Vec &la, const talvix::Vec &gdn, double laN, double laTol, double gdTol,
                     double slipSpeed) override;
    //! -mu·gd/|gd|; zero at gd = 0, where the sliding direction is undefined.
    talvix::Vec dlaTdlaN(const talvix::Vec &gd) override;
    // Both la and gdn carry two entries, and the disc functions index exactly these.
    int getFrictionDirections() override { return 2; }
    bool isSticking(const talvix::Vec &s, double sTol) override;
    // The largest tangential force a sticking contact can carry: mu = 0.5 and laN = -4 give 2.
    double stickingLimit(double laN) const override { return mu * std::fabs(laN); }
    bool isSetValued() const override { return true; }
    FrictionImpactLaw *createFrictionImpactLaw() const override;

  private:
    double mu;
};

// gda is part of the common interface but has no effect on any result here.
class JORVAK_EXPORT SpatialCoulombImpact : public FrictionImpactLaw {
  public:
    explicit SpatialCoulombImpact(double mu_ = 0) : mu(mu_) {}
    ~SpatialCoulombImpact() override;
    void setFrictionCoefficient(double mu_) { mu = mu_; }
    // The speed is ignored because mu is the same at every speed.
    double getFrictionCoefficient(double) const { return mu; }
    void initializeUsingXML(xercesc::DOMElement *element) override;
    talvix::Vec project(const talvix::Vec &La, const talvix::Vec &gdn, const talvix::Vec &gda, double LaN,
                        double r) override;
    talvix::Mat diff(const talvix::Vec &La, const talvix::Vec &gdn, const talvix::Vec &gda, double LaN,
                     double r) override;
    talvix::Vec solve(const talvix::SqrMat &G, const talvix::Vec &gdn, const talvix::Vec &gda, double LaN) override;
    bool isFulfilled(const talvix::Vec &La, const talvix::Vec &gdn, const talvix::Vec &gda, double LaN, double LaTol,
                     double gdTol) override;
    bool isSticking(const talvix::Vec &La, const talvix::Vec &gdn, const talvix::Vec &gda, double LaN, double LaTol,
                    double gdTol) override;
    int getFrictionDirections() override { return 2; }

  private:
    double mu;
};

//! The disc projection and its tests for a coefficient mu, shared by the spatial laws.
namespace spatial_friction {
// r weighs the velocity against the force; with r = 0 la alone is projected.
JORVAK_EXPORT talvix::Vec project(const talvix::Vec &la, const talvix::Vec &gdn, double mu, double laN, double r);
// Takes the arguments of project and returns a matrix of 2 rows and 5 columns.
JORVAK_EXPORT talvix::Mat diff(const talvix::Vec &la, const talvix::Vec &gdn, double mu, double laN, double r);
JORVAK_EXPORT bool isFulfilled(const talvix::Vec &la, const talvix::Vec &gdn, double mu, double laN, double laTol,
                               double gdTol);
}

}

#endif
