#ifndef JORVAK_TYRES_MAGIC_FORMULA_SHARP_H
#define JORVAK_TYRES_MAGIC_FORMULA_SHARP_H

// MagicFormulaSharp: the motorcycle tyre model of Sharp et al., a Magic Formula whose camber
// force joins the slip force inside one sine. All coefficients come from XML. The contact point
// lies on the tyre's circular or elliptical cross-section; the vertical force is a linear
// spring and damper on the deflection (at least 1 when in contact); the slip angle relaxes as
// the link's state x(0) with the relaxation length Kya·(c1 + c2·vx + c3·vx²).
//
// Generalized force (Fx, Fy, Fz, Mz). Where the rolling velocity vx divides (the slip, the
// kinematic slip angle) it is taken as at least vxFloor: at standstill the slips stay finite.

#include <string>
#include <vector>

#include "kernel/tyres/tyre_model.h"

namespace Jorvak {

class TyreContact;
class Tyre;

class JORVAK_EXPORT MagicFormulaSharp : public TyreModel {
 public:
  // The least rolling velocity a slip is formed with, m/s.
  static constexpr double vxFloor = 1e-3;

  MagicFormulaSharp();
  ~MagicFormulaSharp() override;

  // The 60 coefficients (each required) and the four optional scale factors.
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void initPlot(std::vector<std::string> &plotColumns) override;
  void plot(std::vector<double> &plotVector) override;
  using TyreModel::plot;

  int getxSize() const override { return 1; }
  void updatexd() override;
  void updateGeneralizedForces() override;
  int getDataSize() const override { return 8; }
  // gamma, vx, vsx - vx, kappa, Kya, sigma, alpha', scrub radius.
  talvix::VecV getData() const override;
  bool motorcycleKinematics() const override { return true; }
  talvix::VecV getContourParameters() const override;
  double evalFreeRadius() override;

  // Coefficient by its XML name (a located error for a name that is none).
  void setParameter(const std::string &name, double value);
  double getKya() const { return Kya; }
  double getRelaxationLength() const { return sigma; }

 private:
  TyreContact &link() const { return *contact; }

  // In XML order; the scale factors last.
  double cz{0}, dz{0}, Fz0{0}, R0{0}, pKy1{0}, pKy2{0}, pKy3{0}, pKy4{0}, pKy5{0}, pKy6{0}, pKy7{0}, pDx1{0}, pDx2{0},
      pEx1{0}, pEx2{0}, pEx3{0}, pEx4{0}, pKx1{0}, pKx2{0}, pKx3{0}, Cx{0}, Cy{0}, rBx1{0}, rBx2{0}, Cxal{0}, pDy1{0},
      pDy2{0}, pDy3{0}, pEy1{0}, pEy2{0}, pEy4{0}, Cga{0}, Ega{0}, rBy1{0}, rBy2{0}, rBy3{0}, Cyka{0}, qHz3{0},
      qHz4{0}, qBz1{0}, qBz2{0}, qBz5{0}, qBz6{0}, qBz9{0}, qBz10{0}, qDz1{0}, qDz2{0}, qDz3{0}, qDz4{0}, qDz8{0},
      qDz9{0}, qDz10{0}, qDz11{0}, qEz1{0}, qEz2{0}, qEz5{0}, Ct{0}, c1Rel{0}, c2Rel{0}, c3Rel{0};
  double scaleFactorForCamberStiffness{1}, scaleFactorForLongitudinalForce{1}, scaleFactorForLateralForce{1},
      scaleFactorForAligningMoment{1};
  // Of the last evaluation.
  double vsx{0}, vsy{0}, vx{0}, kappa{0}, Kya{0}, sigma{1}, alpha{0}, gamma{0}, scrubRadius{0};
  TyreContact *contact{nullptr};
  Tyre *tyre{nullptr};

  struct Parameter {
    const char *name;
    double MagicFormulaSharp::*value;
  };
  static const std::vector<Parameter> &parameters();
};

} // namespace Jorvak

#endif
