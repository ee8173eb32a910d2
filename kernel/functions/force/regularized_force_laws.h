#ifndef KERNEL_FUNCTIONS_FORCE_REGULARIZED_FORCE_LAWS_H
#define KERNEL_FUNCTIONS_FORCE_REGULARIZED_FORCE_LAWS_H

// Regularized force laws: stiff linear penalties in place of rigid constraints (arguments:
// gap g and its velocity ġ; negative g penetrates, a positive force pushes apart) and
// continuous friction laws in place of set-valued Coulomb friction (arguments: sliding
// velocity and normal force).

#include <memory>
#include "kernel/core/function.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

//! F = 0 for an open gap (g > 0), else −c g, with −d ġ added while approaching (ġ < 0).
class JORVAK_EXPORT LinearRegularizedUnilateralConstraint : public Function<double(double, double)> {
  public:
    LinearRegularizedUnilateralConstraint() = default;
    LinearRegularizedUnilateralConstraint(double c_, double d_) : c(c_), d(d_) {}
    ~LinearRegularizedUnilateralConstraint() override;
    void setParameters(double c_, double d_) {
      c = c_;
      d = d_;
    }
    double operator()(const double &g, const double &gd) override {
      if (g > 0)
        return 0;
      return gd < 0 ? -c * g - d * gd : -c * g;
    }
    //! stiffnessCoefficient, dampingCoefficient (both required).
    void initializeUsingXML(xercesc::DOMElement *element) override;

  private:
    double c{0}, d{0};
};

//! F = −c g − d ġ.
class JORVAK_EXPORT LinearRegularizedBilateralConstraint : public Function<double(double, double)> {
  public:
    LinearRegularizedBilateralConstraint() = default;
    LinearRegularizedBilateralConstraint(double c_, double d_) : c(c_), d(d_) {}
    ~LinearRegularizedBilateralConstraint() override;
    void setParameters(double c_, double d_) {
      c = c_;
      d = d_;
    }
    double operator()(const double &g, const double &gd) override { return -c * g - d * gd; }
    //! stiffnessCoefficient, dampingCoefficient (both required).
    void initializeUsingXML(xercesc::DOMElement *element) override;

  private:
    double c{0}, d{0};
};

//! Coulomb friction with a linear ramp below the marginal velocity v_m: the force is
//! −μ laN ġ / v_m for ‖ġ‖ < v_m, else −μ laN ġ / ‖ġ‖.
class JORVAK_EXPORT LinearRegularizedCoulombFriction : public Function<talvix::Vec(talvix::Vec, double)> {
  public:
    LinearRegularizedCoulombFriction() = default;
    LinearRegularizedCoulombFriction(double mu_, double vm = 0.01) : mu(mu_), marginalVelocity(vm) {}
    ~LinearRegularizedCoulombFriction() override;
    void setFrictionCoefficient(double mu_) { mu = mu_; }
    void setMarginalVelocity(double vm) { marginalVelocity = vm; }
    talvix::Vec operator()(const talvix::Vec &gd, const double &laN) override;
    talvix::Vec parDer2(const talvix::Vec &gd, const double &laN) override;
    //! marginalVelocity (optional, > 0), frictionCoefficient (required).
    void initializeUsingXML(xercesc::DOMElement *element) override;

  private:
    double mu{0}, marginalVelocity{0.01};
};

//! As the Coulomb law with the coefficient f(‖ġ‖ − v_m) of an owned friction function
//! (f(0) in the ramp).
class JORVAK_EXPORT LinearRegularizedStribeckFriction : public Function<talvix::Vec(talvix::Vec, double)> {
  public:
    LinearRegularizedStribeckFriction() = default;
    ~LinearRegularizedStribeckFriction() override;
    //! Takes ownership, becomes the parent and names it "Friction"; an earlier one is freed.
    void setFrictionFunction(Function<double(double)> *f);
    void setMarginalVelocity(double vm) { marginalVelocity = vm; }
    talvix::Vec operator()(const talvix::Vec &gd, const double &laN) override;
    talvix::Vec parDer2(const talvix::Vec &gd, const double &laN) override;
    //! marginalVelocity (optional, > 0), frictionFunction (required, one function element).
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Every stage reaches the friction function; a law without one is refused.
    void init(InitStage stage, const InitConfigSet &config) override;

  private:
    std::unique_ptr<Function<double(double)>> frictionFunction;
    double marginalVelocity{0.01};
};

//! f(q, u) = K q + D u with symmetric stiffness K and damping D (zero when not given).
class JORVAK_EXPORT LinearElasticFunction : public Function<talvix::VecV(talvix::VecV, talvix::VecV)> {
  public:
    LinearElasticFunction() = default;
    LinearElasticFunction(const talvix::SymMat &K_, const talvix::SymMat &D_ = talvix::SymMat()) {
      K <<= K_;
      D <<= D_;
    }
    ~LinearElasticFunction() override;
    void setStiffnessMatrix(const talvix::SymMat &K_) { K <<= K_; }
    void setDampingMatrix(const talvix::SymMat &D_) { D <<= D_; }
    std::pair<int, int> getRetSize() const override { return {K.size(), 1}; }
    talvix::VecV operator()(const talvix::VecV &q, const talvix::VecV &u) override;
    //! stiffnessMatrix (required), dampingMatrix (optional), both symmetric.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Last stage: an empty D becomes zero; a D of another size than K is refused.
    void init(InitStage stage, const InitConfigSet &config) override;

  private:
    talvix::SymMat K, D;
};

}

#endif
