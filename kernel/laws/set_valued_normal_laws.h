#ifndef JORVAK_LAWS_SET_VALUED_NORMAL_LAWS_H
#define JORVAK_LAWS_SET_VALUED_NORMAL_LAWS_H

// Set-valued laws of a normal (generalized) direction: locked (bilateral) or pushing only
// (unilateral), on force and on impulse level. Closed formulas over proxCN; no state.

#include <algorithm>

#include "kernel/export.h"
#include "kernel/laws/constitutive_laws.h"

namespace Jorvak {

class JORVAK_EXPORT BilateralConstraint : public GeneralizedForceLaw {
  public:
    ~BilateralConstraint() override;
    bool isClosed(double, double) override { return true; }
    double project(double la, double gdn, double r, double laMin = 0) override;
    talvix::Vec diff(double la, double gdn, double r, double laMin = 0) override;
    double solve(double G, double gdn) override;
    bool isFulfilled(double la, double gdn, double laTol, double gdTol, double laMin = 0) override;
    bool isSetValued() const override { return true; }
    bool isBilateral() const override { return true; }
    GeneralizedImpactLaw *createGeneralizedImpactLaw() const override;
};

class JORVAK_EXPORT UnilateralConstraint : public GeneralizedForceLaw {
  public:
    ~UnilateralConstraint() override;
    bool isClosed(double g, double gTol) override { return g <= gTol; }
    double project(double la, double gdn, double r, double laMin = 0) override;
    talvix::Vec diff(double la, double gdn, double r, double laMin = 0) override;
    double solve(double G, double gdn) override;
    bool isFulfilled(double la, double gdn, double laTol, double gdTol, double laMin = 0) override;
    bool isSetValued() const override { return true; }
    GeneralizedImpactLaw *createGeneralizedImpactLaw() const override;
};

class JORVAK_EXPORT BilateralImpact : public GeneralizedImpactLaw {
  public:
    ~BilateralImpact() override;
    double project(double La, double gdn, double gda, double r, double laMin = 0) override;
    talvix::Vec diff(double La, double gdn, double gda, double r, double laMin = 0) override;
    double solve(double G, double gdn, double gda) override;
    bool isFulfilled(double La, double gdn, double gda, double LaTol, double gdTol, double laMin = 0) override;
};

//! Newton's impact law; the restitution fades out smoothly between |gda| = gd_limit and
//! |gda| = 0.1·gd_limit, so slow impacts do not rebound.
class JORVAK_EXPORT UnilateralNewtonImpact : public GeneralizedImpactLaw {
  public:
    explicit UnilateralNewtonImpact(double epsilon_ = 0, double gd_limit_ = 0.01)
        : epsilon(epsilon_), gd_limit(gd_limit_) {}
    ~UnilateralNewtonImpact() override;
    //! Reads the required restitutionCoefficient.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    double project(double La, double gdn, double gda, double r, double laMin = 0) override;
    talvix::Vec diff(double La, double gdn, double gda, double r, double laMin = 0) override;
    double solve(double G, double gdn, double gda) override;
    bool isFulfilled(double La, double gdn, double gda, double LaTol, double gdTol, double laMin = 0) override;
    //! The rebound −ε·gda (faded for slow approaches) that a pressing contact leaves with.
    double velocityHeldClosed(double gda) const override;
    //! gdn corrected by the restitution of the velocity gda before the impact.
    double correctedVelocity(double gdn, double gda) const;
    //! gd_limit is the fade's speed at the default velocity tolerance 1e-10: below it, at a
    //! contact's own tolerance, the fade's speed is the same ratio of that tolerance (1e8), so
    //! that a mechanism a thousand times smaller (its tolerances with its lengths) fades where
    //! it does at full size instead of taking each of its impacts for a slow one. A looser
    //! tolerance keeps gd_limit: a tolerance eased at one size is no larger mechanism.
    void takeVelocityTolerance(double gdTol) override {
      limitScale = std::min(gdTol / defaultVelocityTolerance, 1.0);
    }

    double epsilon;
    double gd_limit;

  private:
    static constexpr double defaultVelocityTolerance = 1e-10;
    double limitScale{1};
};

}

#endif
