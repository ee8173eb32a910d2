/*
 * Declares two parallel families of laws, for forces and for impulses. In each, a base class
 * implements the solver operations once and leaves the coefficient as its pure virtual function,
 * which the Coulomb and Stribeck classes fill in. The force laws are told the slip speed
 * separately, because their rows may be accelerations, while the impact laws read it from gdn
 * itself. None of the force laws overrides operator(), so calling it ends in the base interface's
 * error.
 */
#ifndef JORVAK_LAWS_PLANAR_FRICTION_H
#define JORVAK_LAWS_PLANAR_FRICTION_H

// Set-valued friction with one tangential direction: Coulomb (constant coefficient) and
// Stribeck (coefficient a function of the speed), on force and impulse level. Of every
// vector argument only element 0 is read.

#include <cmath>

#include "kernel/export.h"
#include "kernel/laws/constitutive_laws.h"
#include "kernel/laws/stribeck_function.h"

namespace Jorvak {

//! The force-level operations for a coefficient; the impact laws use them with La, LaN.
namespace planar_friction {
JORVAK_EXPORT talvix::Vec project(const talvix::Vec &la, const talvix::Vec &gdn, double mu, double laN, double r);
JORVAK_EXPORT talvix::Vec solve(const talvix::SqrMat &G, const talvix::Vec &gdn, double mu, double laN);
JORVAK_EXPORT talvix::Mat diff(const talvix::Vec &la, const talvix::Vec &gdn, double mu, double laN, double r);
JORVAK_EXPORT bool isFulfilled(const talvix::Vec &la, const talvix::Vec &gdn, double mu, double laN, double laTol,
                               double gdTol);
// Looks at force and speed together, unlike PlanarFrictionForceLaw::isSticking, which tests one
// value against its tolerance. With mu = 0.5 and LaN = 4 the bound is 2: La = 1 sticks if gdn is
// within gdTol, La = 3 does not for any LaTol below 1.
JORVAK_EXPORT bool isSticking(const talvix::Vec &La, const talvix::Vec &gdn, double mu, double LaN, double LaTol,
                              double gdTol);
}

//! Friction-force law of one direction for a coefficient of the slip speed; Coulomb and
//! Stribeck differ in the coefficient only.
class JORVAK_EXPORT PlanarFrictionForceLaw : public FrictionForceLaw {
  public:
    talvix::Vec project(const talvix::Vec &la, const talvix::Vec &gdn, double laN, double r, double slipSpeed) override;
    talvix::Mat diff(const talvix::Vec &la, const talvix::Vec &gdn, double laN, double r, double slipSpeed) override;
    talvix::Vec solve(const talvix::SqrMat &G, const talvix::Vec &gdn, double laN, double slipSpeed) override;
    bool isFulfilled(const talvix::Vec &la, const talvix::Vec &gdn, double laN, double laTol, double gdTol,
                     double slipSpeed) override;
    // There is no slipSpeed argument here: the coefficient is taken at |gd(0)|, so gd must carry
    // the actual speed where the coefficient depends on it.
    talvix::Vec dlaTdlaN(const talvix::Vec &gd) override;
    int getFrictionDirections() override { return 1; }
    bool isSticking(const talvix::Vec &s, double sTol) override;
    // A contact at rest has slip speed 0, hence coefficient(0). If that is 0.5 and laN is -4, the
    // limit is 2, as the sign of laN is dropped.
    double stickingLimit(double laN) const override { return coefficient(0) * std::fabs(laN); }
    bool isSetValued() const override { return true; }

  protected:
    //! The coefficient at the slip speed.
    virtual double coefficient(double speed) const = 0;
};

// The velocity gda before the impact is accepted for the interface's sake but plays no part in the
// results. The operations pass |gdn(0)| to getFrictionCoefficient, so an implementation is not
// handed a negative speed by them.
class JORVAK_EXPORT PlanarFrictionImpactLaw : public FrictionImpactLaw {
  public:
    talvix::Vec project(const talvix::Vec &La, const talvix::Vec &gdn, const talvix::Vec &gda, double LaN,
                        double r) override;
    talvix::Mat diff(const talvix::Vec &La, const talvix::Vec &gdn, const talvix::Vec &gda, double LaN,
                     double r) override;
    talvix::Vec solve(const talvix::SqrMat &G, const talvix::Vec &gdn, const talvix::Vec &gda, double LaN) override;
    bool isFulfilled(const talvix::Vec &La, const talvix::Vec &gdn, const talvix::Vec &gda, double LaN, double LaTol,
                     double gdTol) override;
    bool isSticking(const talvix::Vec &La, const talvix::Vec &gdn, const talvix::Vec &gda, double LaN, double LaTol,
                    double gdTol) override;
    int getFrictionDirections() override { return 1; }
    //! The coefficient at the speed |gd| after the impact.
    virtual double getFrictionCoefficient(double gd) const = 0;
};

class JORVAK_EXPORT PlanarCoulombFriction : public PlanarFrictionForceLaw {
  public:
    // The value is stored as given, here and in the setter, so the caller must pass at least 0;
    // reading from XML sets that limit itself.
    explicit PlanarCoulombFriction(double mu_ = 0) : mu(mu_) {}
    ~PlanarCoulombFriction() override;
    void setFrictionCoefficient(double mu_) { mu = mu_; }
    void initializeUsingXML(xercesc::DOMElement *element) override;
    FrictionImpactLaw *createFrictionImpactLaw() const override;

  private:
    double coefficient(double) const override { return mu; }
    double mu;
};

class JORVAK_EXPORT PlanarCoulombImpact : public PlanarFrictionImpactLaw {
  public:
    explicit PlanarCoulombImpact(double mu_ = 0) : mu(mu_) {}
    ~PlanarCoulombImpact() override;
    void setFrictionCoefficient(double mu_) { mu = mu_; }
    double getFrictionCoefficient(double) const override { return mu; }
    void initializeUsingXML(xercesc::DOMElement *element) override;

  private:
    double mu;
};

// createFrictionImpactLaw is not overridden, so it returns nullptr here, whereas
// PlanarCoulombFriction returns a matching impact law.
class JORVAK_EXPORT PlanarStribeckFriction : public PlanarFrictionForceLaw {
  public:
    explicit PlanarStribeckFriction(Function<double(double)> *f = nullptr) : fmu(this, f) {}
    ~PlanarStribeckFriction() override;
    void setFrictionFunction(Function<double(double)> *f) { fmu.set(f); }
    void init(InitStage stage, const InitConfigSet &config) override;
    void initializeUsingXML(xercesc::DOMElement *element) override;
    // Tells the link that slipSpeed affects the result, so that a mere direction or a placeholder
    // speed will not do.
    bool coefficientDependsOnSpeed() const override { return true; }

  private:
    double coefficient(double speed) const override { return fmu(speed); }
    StribeckFunction fmu;
};

// Holds its own fmu, apart from that of any PlanarStribeckFriction: a function set on one law does
// not change the other, and each needs its own init stages.
class JORVAK_EXPORT PlanarStribeckImpact : public PlanarFrictionImpactLaw {
  public:
    explicit PlanarStribeckImpact(Function<double(double)> *f = nullptr) : fmu(this, f) {}
    ~PlanarStribeckImpact() override;
    void setFrictionFunction(Function<double(double)> *f) { fmu.set(f); }
    double getFrictionCoefficient(double gd) const override { return fmu(gd); }
    void init(InitStage stage, const InitConfigSet &config) override;
    void initializeUsingXML(xercesc::DOMElement *element) override;

  private:
    StribeckFunction fmu;
};

}

#endif
