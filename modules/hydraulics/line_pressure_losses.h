#ifndef JORVAK_HYDRAULICS_LINE_PRESSURE_LOSSES_H
#define JORVAK_HYDRAULICS_LINE_PRESSURE_LOSSES_H

// Pressure-loss laws of rigid lines (d, A = π·d²/4 and L of the line; ρ, ν of the fluid;
// k_ζ = ρ/(2·A²) turns a loss coefficient into Δp = ζ·k_ζ·Q·|Q|), and the regularized law
// of a unidirectional line. All are odd in Q except the tabular law and the laws with
// direction-specific coefficients.

#include <memory>
#include <vector>

#include "modules/hydraulics/pressure_loss.h"

namespace JorvakHydraulics {

class UnidirectionalRigidLine;

//! Σ of the child laws (owned); 0 without children.
class JORVAK_HYDRAULICS_EXPORT SerialResistanceLinePressureLoss : public LinePressureLoss {
 public:
  ~SerialResistanceLinePressureLoss() override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setLine(const HLine *l) override;
  double operator()(const double &Q) override;
  //! Takes the law (owned, parent this law).
  void addLinePressureLoss(LinePressureLoss *law);

 private:
  std::vector<LinePressureLoss *> laws;
};

//! n equal branches: child(Q/n). n must be > 0.
class JORVAK_HYDRAULICS_EXPORT ParallelResistanceLinePressureLoss : public LinePressureLoss {
 public:
  ~ParallelResistanceLinePressureLoss() override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setLine(const HLine *l) override;
  double operator()(const double &Q) override;
  //! The law of one branch (owned) and the number of branches (an error unless > 0).
  void setLinePressureLoss(LinePressureLoss *law, double number);

 private:
  double number{0};
  LinePressureLoss *law{nullptr};
};

class JORVAK_HYDRAULICS_EXPORT ZetaLinePressureLoss : public LinePressureLoss {
 public:
  void initializeUsingXML(xercesc::DOMElement *element) override;
  double operator()(const double &Q) override;
  void setZeta(double z) { zeta = z; }

 private:
  // The first evaluation's part, kept out of the evaluation's code.
  [[gnu::cold, gnu::noinline]] void prepare();
  double zeta{0};  // ζ·k_ζ once the constants are ready
};

class JORVAK_HYDRAULICS_EXPORT ZetaPosNegLinePressureLoss : public LinePressureLoss {
 public:
  void initializeUsingXML(xercesc::DOMElement *element) override;
  double operator()(const double &Q) override;

 private:
  double zetaPos{0}, zetaNeg{0};
};

//! Hagen–Poiseuille: Δp = 128·η·L·Q/(π·d⁴). It holds for laminar flow: the first flow past
//! Re 2320 is warned of once per run, located at the law.
class JORVAK_HYDRAULICS_EXPORT LaminarTubeFlowLinePressureLoss : public LinePressureLoss {
 public:
  double operator()(const double &Q) override;

 private:
  [[gnu::cold, gnu::noinline]] void prepare();
  [[gnu::cold, gnu::noinline]] void warnTurbulent(double Q);
  double factor{0};
  double turbulentFlow{0};  // |Q| at Re 2320
  bool outsideRegimeWarned{false};
};

//! Darcy–Weisbach with the friction factor λ(Re): 64/Re below Re 1404, a blend up to 2320,
//! Colebrook's λ from a table of Re = 2320·1.1^k beyond (built at the first evaluation, whose
//! roots must lie in [1e-4, 0.1]: else an error naming the law). Then an evaluation is a
//! bisection of the table (about 7 steps) and allocates nothing.
class JORVAK_HYDRAULICS_EXPORT TurbulentTubeFlowLinePressureLoss : public LinePressureLoss {
 public:
  ~TurbulentTubeFlowLinePressureLoss() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  double operator()(const double &Q) override;

  void setReferenceDiameter(double d) { dRef = d; }
  //! The negative-flow diameter falls back to the positive one when it is (nearly) 0.
  void setHydraulicDiameter(double dPos, double dNeg);
  void setSurfaceRoughness(double k) { roughness = k; }
  //! The friction factor of Re (the table is built first when needed).
  double lambda(double Re);
  //! Colebrook's residual −2·log10(k/(3.71·d) + 2.51/(Re·√λ)) − 1/√λ.
  static double colebrook(double lambda, double Re, double roughness, double d);

 private:
  [[gnu::cold, gnu::noinline]] void buildTable();

  //! λ of the table at Re ≥ 2320: linear between its points, the last value beyond.
  double tableLambda(double Re) const;

  double dRef{0}, dHyd{0}, dHydNeg{0}, roughness{0};
  double c{0}, kPos{0}, kNeg{0}, lambda0{0};
  // The friction factors at Re = 2320·1.1^i; searched by bisection, since consecutive flows
  // may lie anywhere in the table.
  std::vector<double> tableRe, tableLambdas;
};

//! Re = Q·d_h/(A_ref·ν): Re·(a⁺ + b⁺·Re) for Re > 0, Re·(a⁻ − b⁻·Re) otherwise.
class JORVAK_HYDRAULICS_EXPORT CurveFittedLinePressureLoss : public LinePressureLoss {
 public:
  void initializeUsingXML(xercesc::DOMElement *element) override;
  double operator()(const double &Q) override;

 private:
  double dRef{0}, dHyd{0}, aPos{0}, bPos{0}, aNeg{0}, bNeg{0}, kRe{0};
};

//! Δp = f(Q) of a function (owned, named "Zeta").
class JORVAK_HYDRAULICS_EXPORT TabularLinePressureLoss : public LinePressureLoss {
 public:
  ~TabularLinePressureLoss() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  double operator()(const double &Q) override;
  void setFunction(Jorvak::Function<double(double)> *f);

 private:
  Jorvak::Function<double(double)> *function{nullptr};
};

//! ζ·k_ζ·Q·|Q| while that is below the line's minimal pressure drop, else 0.
class JORVAK_HYDRAULICS_EXPORT UnidirectionalZetaPressureLoss : public UnidirectionalPressureLoss {
 public:
  void initializeUsingXML(xercesc::DOMElement *element) override;
  double operator()(const double &Q) override;
  void setZeta(double z) { zeta = z; }

 private:
  double zeta{0};
  const UnidirectionalRigidLine *unidirectional{nullptr};  // the line, known at the first evaluation
};

} // namespace JorvakHydraulics

#endif
