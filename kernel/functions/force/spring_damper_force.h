#ifndef KERNEL_FUNCTIONS_FORCE_SPRING_DAMPER_FORCE_H
#define KERNEL_FUNCTIONS_FORCE_SPRING_DAMPER_FORCE_H

// Force laws of a one-dimensional spring-damper: the tensile force f(g, ġ) of a deflection g
// and its velocity ġ (the holder applies -f).

#include <memory>
#include "kernel/core/function.h"
#include "kernel/export.h"

namespace Jorvak {

//! f = c g + d ġ.
class JORVAK_EXPORT LinearSpringDamperForce : public Function<double(double, double)> {
  public:
    LinearSpringDamperForce() = default;
    LinearSpringDamperForce(double c_, double d_) : c(c_), d(d_) {}
    ~LinearSpringDamperForce() override;

    void setParameters(double c_, double d_) {
      c = c_;
      d = d_;
    }

    double operator()(const double &g, const double &gd) override { return value(g, gd); }
    // The law without the virtual call, for loops that know the type.
    double value(double g, double gd) const { return c * g + d * gd; }
    // Derivatives, so that the law can be the outer function of a composite.
    double parDer1(const double &, const double &) override { return c; }
    double parDer2(const double &, const double &) override { return d; }
    double parDer1ParDer1(const double &, const double &) override { return 0; }
    double parDer2ParDer2(const double &, const double &) override { return 0; }
    double parDer1ParDer2(const double &, const double &) override { return 0; }

    //! stiffnessCoefficient, dampingCoefficient (both required).
    void initializeUsingXML(xercesc::DOMElement *element) override;

  private:
    double c{0}, d{0};
};

//! f = F_d(g) + F_v(ġ) with owned force-deflection and force-velocity functions.
class JORVAK_EXPORT NonlinearSpringDamperForce : public Function<double(double, double)> {
  public:
    NonlinearSpringDamperForce() = default;
    ~NonlinearSpringDamperForce() override;

    //! Takes ownership, becomes the parent and names it "ForceDeflection"; an earlier one is freed.
    void setForceDeflectionFunction(Function<double(double)> *f);
    //! Takes ownership, becomes the parent and names it "ForceVelocity"; an earlier one is freed.
    void setForceVelocityFunction(Function<double(double)> *f);
    Function<double(double)> *getForceDeflectionFunction() const { return forceDeflection.get(); }
    Function<double(double)> *getForceVelocityFunction() const { return forceVelocity.get(); }

    double operator()(const double &g, const double &gd) override {
      return (*forceDeflection)(g) + (*forceVelocity)(gd);
    }
    // The two parts are separate: no mixed derivative.
    double parDer1(const double &g, const double &) override { return forceDeflection->parDer(g); }
    double parDer2(const double &, const double &gd) override { return forceVelocity->parDer(gd); }
    double parDer1ParDer1(const double &g, const double &) override { return forceDeflection->parDerParDer(g); }
    double parDer2ParDer2(const double &, const double &gd) override { return forceVelocity->parDerParDer(gd); }
    double parDer1ParDer2(const double &, const double &) override { return 0; }
    double parDer1DirDer1(const double &dir, const double &g, const double &) override {
      return forceDeflection->parDerDirDer(dir, g);
    }
    double parDer2DirDer2(const double &dir, const double &, const double &gd) override {
      return forceVelocity->parDerDirDer(dir, gd);
    }

    //! forceDeflectionFunction, forceVelocityFunction (both required), each holding one
    //! function element of the signature double(double).
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! The stage reaches F_d, then F_v. Refuses a law without both parts.
    void init(InitStage stage, const InitConfigSet &config) override;

  private:
    std::unique_ptr<Function<double(double)>> forceDeflection, forceVelocity;
};

}

#endif
