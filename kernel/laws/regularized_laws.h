#ifndef JORVAK_LAWS_REGULARIZED_LAWS_H
#define JORVAK_LAWS_REGULARIZED_LAWS_H

// Regularized (single-valued) laws: the normal force as a function of (gap, gap velocity),
// the friction force as a function of (tangential velocity, normal force). Each law owns
// and parents its one function and forwards evaluations and initialisation stages to it; a
// law without its function fails at init and on evaluation.

#include "kernel/core/function.h"
#include "kernel/export.h"
#include "kernel/laws/constitutive_laws.h"

namespace Jorvak {

class JORVAK_EXPORT RegularizedConstraint : public GeneralizedForceLaw {
  public:
    explicit RegularizedConstraint(Function<double(double, double)> *f = nullptr);
    ~RegularizedConstraint() override;
    void setForceFunction(Function<double(double, double)> *f);
    Function<double(double, double)> *getForceFunction() const { return forceFunc; }
    void init(InitStage stage, const InitConfigSet &config) override;
    //! Reads the required forceFunction.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    double operator()(double g, double gd) override;
    bool isSetValued() const override { return false; }

  protected:
    Function<double(double, double)> *forceFunc{nullptr};
};

class JORVAK_EXPORT RegularizedBilateralConstraint : public RegularizedConstraint {
  public:
    using RegularizedConstraint::RegularizedConstraint;
    bool isClosed(double, double) override { return true; }
};

class JORVAK_EXPORT RegularizedUnilateralConstraint : public RegularizedConstraint {
  public:
    using RegularizedConstraint::RegularizedConstraint;
    bool isClosed(double g, double gTol) override { return g <= gTol; }
};

class JORVAK_EXPORT RegularizedFriction : public FrictionForceLaw {
  public:
    explicit RegularizedFriction(Function<talvix::Vec(talvix::Vec, double)> *f = nullptr);
    ~RegularizedFriction() override;
    void setFrictionForceFunction(Function<talvix::Vec(talvix::Vec, double)> *f);
    Function<talvix::Vec(talvix::Vec, double)> *getFrictionForceFunction() const { return frictionForceFunc; }
    void init(InitStage stage, const InitConfigSet &config) override;
    //! Reads the required frictionForceFunction.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    talvix::Vec operator()(const talvix::Vec &gd, double laN) override;
    //! The derivative by the normal force at normal force 1.
    talvix::Vec dlaTdlaN(const talvix::Vec &gd) override;
    bool isSetValued() const override { return false; }

  protected:
    Function<talvix::Vec(talvix::Vec, double)> *frictionForceFunc{nullptr};
};

class JORVAK_EXPORT RegularizedPlanarFriction : public RegularizedFriction {
  public:
    using RegularizedFriction::RegularizedFriction;
    int getFrictionDirections() override { return 1; }
    bool isSticking(const talvix::Vec &s, double sTol) override;
};

class JORVAK_EXPORT RegularizedSpatialFriction : public RegularizedFriction {
  public:
    using RegularizedFriction::RegularizedFriction;
    int getFrictionDirections() override { return 2; }
    bool isSticking(const talvix::Vec &s, double sTol) override;
};

}

#endif
