/*
 * Declares the force and impact laws whose friction coefficient comes from a function that each
 * law owns through its StribeckFunction member. Both need that function before init, either from
 * the constructor, from setFrictionFunction or from XML. The force law is told the slip speed by
 * its caller, while the impact law derives it from its velocity argument.
 */
#ifndef JORVAK_LAWS_SPATIAL_STRIBECK_FRICTION_H
#define JORVAK_LAWS_SPATIAL_STRIBECK_FRICTION_H

// Set-valued spatial friction whose coefficient is a function of the slip speed (the force law's
// operations take it as named, the impact law's from the velocity after the impact); the disc
// operations are those of the Coulomb laws.

#include <cmath>

#include "kernel/export.h"
#include "kernel/laws/constitutive_laws.h"
#include "kernel/laws/stribeck_function.h"

namespace Jorvak {

// Unlike SpatialCoulombFriction, this class does not create its impact law itself;
// SpatialStribeckImpact needs a function object of its own, since each law deletes the one it
// holds.
class JORVAK_EXPORT SpatialStribeckFriction : public FrictionForceLaw {
  public:
    // f passes into the ownership of the law. A null f is accepted here and refused at init or on
    // first use. The member gets this as the element that reports such errors.
    explicit SpatialStribeckFriction(Function<double(double)> *f = nullptr) : fmu(this, f) {}
    ~SpatialStribeckFriction() override;
    void setFrictionFunction(Function<double(double)> *f) { fmu.set(f); }
    void init(InitStage stage, const InitConfigSet &config) override;
    void initializeUsingXML(xercesc::DOMElement *element) override;
    talvix::Vec project(const talvix::Vec &la, const talvix::Vec &gdn, double laN, double r, double slipSpeed) override;
    talvix::Mat diff(const talvix::Vec &la, const talvix::Vec &gdn, double laN, double r, double slipSpeed) override;
    talvix::Vec solve(const talvix::SqrMat &G, const talvix::Vec &gdn, double laN, double slipSpeed) override;
    bool isFulfilled(const talvix::Vec &la, const talvix::Vec &gdn, double laN, double laTol, double gdTol,
                     double slipSpeed) override;
    //! -fmu(|gd|)·gd/|gd|; zero at gd = 0.
    talvix::Vec dlaTdlaN(const talvix::Vec &gd) override;
    int getFrictionDirections() override { return 2; }
    bool isSticking(const talvix::Vec &s, double sTol) override;
    // A sticking contact has no slip, so the coefficient at speed 0 limits it: fmu(0) = 0.5 and
    // laN = -2 give 1. Throws if no function is set.
    double stickingLimit(double laN) const override { return fmu(0) * std::fabs(laN); }
    bool isSetValued() const override { return true; }
    // Says that the slipSpeed passed to project, diff and isFulfilled changes their result.
    bool coefficientDependsOnSpeed() const override { return true; }

  private:
    // Not copyable, which makes the law not copyable either; a copy would delete the same function
    // twice.
    StribeckFunction fmu;
};

class JORVAK_EXPORT SpatialStribeckImpact : public FrictionImpactLaw {
  public:
    explicit SpatialStribeckImpact(Function<double(double)> *f = nullptr) : fmu(this, f) {}
    ~SpatialStribeckImpact() override;
    void setFrictionFunction(Function<double(double)> *f) { fmu.set(f); }
    // gd is a speed, not a signed component: the impact operations pass the length of gdn.
    double getFrictionCoefficient(double gd) const { return fmu(gd); }
    void init(InitStage stage, const InitConfigSet &config) override;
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
    // The length of gdn is taken over both tangential components.
    int getFrictionDirections() override { return 2; }

  private:
    StribeckFunction fmu;
};

}

#endif
