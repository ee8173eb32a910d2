#ifndef JORVAK_NUMERICS_LCP_REFORMULATION_FUNCTIONS_H
#define JORVAK_NUMERICS_LCP_REFORMULATION_FUNCTIONS_H

// The complementarity problem w = M·z + q, w, z >= 0, wᵀz = 0 over x = [w; z] as a root
// problem F(x) = 0 (Newton) and as a fixpoint problem x = G(x), both through the projection
// max(z - r·w, 0), and the generalized Jacobian of F in closed form.

#include "kernel/export.h"
#include "kernel/numerics/multi_dimensional_newton_method.h"

namespace Jorvak {

class JORVAK_EXPORT LCPReformulationFunction : public VecFunction {
  public:
    LCPReformulationFunction(const talvix::Vec &q_, const talvix::SqrMat &M_, const double &r_);
    explicit LCPReformulationFunction(const double &r_) : r(r_) {}
    ~LCPReformulationFunction() override;
    void setSystem(const talvix::SqrMat &M_, const talvix::Vec &q_);
    const talvix::SqrMat &getM() const { return M; }
    const talvix::Vec &getq() const { return q; }
    double getRFactor() const { return r; }

  protected:
    //! s = M·z + q for the z half of x.
    talvix::Vec gapsOf(const talvix::Vec &x) const;
    //! F(x) (residual) or G(x).
    talvix::Vec evaluate(const talvix::Vec &x, bool residual);
    void debugInput(const talvix::Vec &x);
    void debugProjection(int i, double wi, double zi, double projected);

    int numberOfContacts{0};
    talvix::Vec q;
    talvix::SqrMat M;
    double r;
};

class JORVAK_EXPORT LCPNewtonReformulationFunction : public LCPReformulationFunction {
  public:
    using LCPReformulationFunction::LCPReformulationFunction;
    talvix::Vec operator()(const talvix::Vec &x) override;
};

class JORVAK_EXPORT LCPFixpointReformulationFunction : public LCPReformulationFunction {
  public:
    using LCPReformulationFunction::LCPReformulationFunction;
    talvix::Vec operator()(const talvix::Vec &x) override;
};

class JORVAK_EXPORT LinearComplementarityJacobianFunction : public NewtonJacobianFunction {
  public:
    //! f must be an LCPNewtonReformulationFunction ("Not implemented" otherwise).
    void setFunction(VecFunction *f) override;
    talvix::SqrMat operator()(const talvix::Vec &x) override;
    void updateJacobian(const talvix::Vec &x);

  private:
    LCPNewtonReformulationFunction *lcp{nullptr};
    talvix::SqrMat J;
};

}

#endif
