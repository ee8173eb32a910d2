#ifndef JORVAK_TYRES_MAGIC_FORMULA_62_H
#define JORVAK_TYRES_MAGIC_FORMULA_62_H

// MagicFormula62: the Magic Formula 6.2 tyre model with turn slip (car and motorcycle tyres),
// its coefficients from a tyre property file, a few of them settable in XML (a negative XML
// value takes the file's). Generalized force: f·(Fx, Fy, Fz, Mx, My, Mz), f < 1 only below
// FZMIN. States: the relaxed longitudinal slip (unless its relaxation length is 0) and the
// relaxed slip angle (likewise), in this order.
//
// The vertical force comes from the deflection of the tyre (thin disc: the free radius less
// the distance of the contact point from the centre, with the camber term of the tread width;
// motorcycle: the gap of the cross-section contour), the slip velocity from two auxiliary frames
// at the effective rolling radius ("S0" on the road, "S1" moving with the wheel).
//
// Below the least rolling speed (1 m/s) the states hold a standing tyre as friction does: they
// relax over the distance rolled (not at the least speed), so standing they are the tyre's
// deflection, a spring of the tyre's stiffness (Kxk / sigma_kappa, Kya / sigma_alpha) that
// holds up to the road's peak friction; the slips at the least speed damp it in parallel,
// fading out towards 1 m/s and as far as the tyre slides. What a sliding tyre brings to rest
// beyond the friction (a state of a sliding slip) relaxes as soon as the slip velocity turns
// against it; longitudinally within a thousandth of the carcass's travel, down to what the
// carcass holds of the force the patch slides with (its deflection Fx / c_x, c_x the
// LONGITUDINAL_STIFFNESS), so that a wheel braked to rest gives back that and no more.
// Without a state (a relaxation length of 0) the slip is -Vsx / max(|Vcx|, 1): a damper at
// standstill, which cannot hold a loaded wheel on a slope.
//
// An evaluation allocates nothing. A force or moment that is not finite stops with a located
// error naming the contact and the time.
//
// The rim (RIM_RADIUS of the file, 0: none given) bounds the tyre's deflection: a wheel whose
// rim starts in the road (its centre nearer to the road than the rim reaches) is refused at
// the first evaluation, a start whose deflection asks more vertical force than the file's range
// (FZMAX) is warned of; both at the contact's element. A rim entering the road during the run
// is warned of once, at the time it does.

#include <memory>
#include <string>

#include "kernel/tyres/magic_formula_62_coefficients.h"
#include "kernel/tyres/magic_formula_62_equations.h"
#include "kernel/tyres/tyre_model.h"

namespace Jorvak {

class ContourFrame;
class TyreContact;
class Tyre;

class JORVAK_EXPORT MagicFormula62 : public TyreModel {
 public:
  enum TyreSide { sideNotGiven = 0, left, right, sideUnknown };

  MagicFormula62();
  ~MagicFormula62() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  // resolveStringRef: reads the property file; preInit: the warnings on side and geometry, the
  // pressure limits, the relaxation flags and the root Q_FZ1 (a located error when negative);
  // last stage: the frames S0 and S1.
  void init(InitStage stage, const InitConfigSet &config) override;
  void resetUpToDate() override;
  void initPlot(std::vector<std::string> &plotColumns) override;
  void plot(std::vector<double> &plotVector) override;
  using TyreModel::plot;

  int getxSize() const override { return (sigmaKappaXML != 0 ? 1 : 0) + (sigmaAlphaXML != 0 ? 1 : 0); }
  int getDMSize() const override { return 3; }
  void updatexd() override;
  void updateGeneralizedForces() override;
  void atAcceptedState() override;
  // A run's first evaluation looks at the rim and the load again, and a rim entering the road
  // is said once in each run.
  void clearRunScopedState() override { started = rimInRoadSaid = false; }
  int getDataSize() const override { return 8; }
  // gamma, Vcx', Vsx - Vcx', kappa, Kya, sigma_kappa, sigma_alpha, alpha.
  talvix::VecV getData() const override;
  bool motorcycleKinematics() const override { return mck; }
  talvix::VecV getContourParameters() const override;
  double evalFreeRadius() override;

  void setInputDataFileName(const std::string &file) { inputDataFile = file; }
  void setTyreSide(TyreSide side) { tyreSide = side; }
  void setRelaxationLengths(double sigmaKappa, double sigmaAlpha) { sigmaKappaXML = sigmaKappa, sigmaAlphaXML = sigmaAlpha; }
  const MagicFormula62Coefficients &getCoefficients() const { return c; }
  bool getMirrored() const { return mirror; }
  int getTyreSide() const { return tyreSide; }

 private:
  TyreContact &link() const { return *contact; }
  // The limit of v in magnitude to [vmin, vmax], its sign kept.
  static double limited(double v, double vmin, double vmax);
  // The share of the road's friction the states ask, standing.
  double frictionShare() const;
  // The rim and the load range against the wheel's pose, rho the deflection and Fz its force:
  // at the first evaluation a rim in the road is refused and a load beyond the range warned of,
  // later (at accepted states) a rim entering the road is warned of once.
  void checkRim(double rho, double Fz);
  // The deflection the nominal load FNOMIN gives by the vertical force law.
  double nominalDeflection() const;

  std::string inputDataFile;
  int tyreSide{sideNotGiven};
  // The tyreSide element as read (text and place), for the warning of an unknown side.
  std::string tyreSideText;
  Plexary::DOMEvalException tyreSideLocation;
  bool mck{false}, contactPointTransformation{true};
  MagicFormula62Settings settings;
  double sigmaKappaXML{-1}, sigmaAlphaXML{-1};
  double b{-1};
  MagicFormula62Coefficients c;
  bool mirror{false};
  double f{1}, dpi{0}, QFZ1{0};
  MagicFormula62State state;
  // Of the last evaluation.
  double gamma{0}, Vx{0}, Vsx{0}, Vroll{0}, Vcxp{1}, Vcy{0}, Vc{0}, kappa{0}, alpha{0}, rho{0};
  // Below the least rolling speed, of the last evaluation in contact: the slip stiffnesses and
  // the peak forces that hold the standing tyre.
  struct Grip {
    double Kxk, Dx, Kya, Dy;
    // The longitudinal force of the patch sliding (a slip of 1) in the direction of the state.
    double slideX;
  } grip{0, 0, 0, 0, 0};
  std::unique_ptr<ContourFrame> S0, S1;
  TyreContact *contact{nullptr};
  Tyre *tyre{nullptr};
  bool started{false}, rimInRoadSaid{false};
  // Of the last evaluation: whether the tyre carries a force, and the force its deflection
  // asks by the vertical force law (for the rim's warning).
  bool touching{false};
  double rimForce{0};
};

} // namespace Jorvak

#endif
