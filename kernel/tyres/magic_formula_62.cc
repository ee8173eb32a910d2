#include "kernel/tyres/magic_formula_62.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contours/shape_xml.h"
#include "kernel/contours/tyre.h"
#include "kernel/core/admissible.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/core/object_factory.h"
#include "kernel/links/tyre_contact.h"
#include "kernel/tyres/magic_formula_62_property_file.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, MagicFormula62)

namespace {

double column(const SqrMat3 &A, int k, const Vec3 &v) { return A(0, k) * v(0) + A(1, k) * v(1) + A(2, k) * v(2); }

double columns(const SqrMat3 &A, int k, const SqrMat3 &B, int l) {
  return A(0, k) * B(0, l) + A(1, k) * B(1, l) + A(2, k) * B(2, l);
}

double sgn(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

std::string number(double v) {
  std::ostringstream s;
  s.precision(16);
  s << v;
  return s.str();
}

} // namespace

MagicFormula62::MagicFormula62() = default;
MagicFormula62::~MagicFormula62() = default;

double MagicFormula62::limited(double v, double vmin, double vmax) {
  const double a = std::fabs(v);
  if (a > vmax) return sgn(v) * vmax;
  if (a < vmin) return sgn(v) * vmin;
  return v;
}

void MagicFormula62::initializeUsingXML(xercesc::DOMElement *element) {
  TyreModel::initializeUsingXML(element);
  xercesc::DOMElement *e = getRequiredChild(element, jorvakNamespace % "inputDataFileName");
  const std::string name = shape_xml::unquotedText(e, "the name of the tyre property file");
  inputDataFile = name.empty() ? "" : Plexary::wrapElement(e)->convertPath(name).string();
  if ((e = shape_xml::child(element, "tyreSide"))) {
    const std::string side = shape_xml::unquotedText(e, "the tyre side, \"left\" or \"right\"");
    tyreSide = side == "left" ? left : (side == "right" ? right : sideUnknown);
    tyreSideText = side;
    tyreSideLocation = Plexary::DOMEvalException("", e);
  }
  shape_xml::optional(element, "motorcycleKinematics", mck);
  shape_xml::optional(element, "contactPointTransformation", contactPointTransformation);
  shape_xml::optional(element, "turnSlip", settings.turnSlip);
  const std::pair<const char *, double *> values[] = {
      {"inflationPressure", &c.INFLPRES},
      {"verticalStiffness", &c.VERTICAL_STIFFNESS},
      {"verticalDamping", &c.VERTICAL_DAMPING},
      {"relaxationLengthForLongitudinalSlip", &sigmaKappaXML},
      {"relaxationLengthForSideslip", &sigmaAlphaXML},
      {"referenceTreadWidth", &b},
      {"scaleFactorForLongitudinalForce", &settings.lambdaFx},
      {"scaleFactorForLateralForce", &settings.lambdaFy},
      {"scaleFactorForOverturningMoment", &c.LMX},
      {"scaleFactorRollingResistanceMoment", &c.LMY},
      {"scaleFactorForAligningMoment", &settings.lambdaMz},
      {"scaleFactorForMomentArmOfLongitudinalForce", &c.LS},
      {"scaleFactorForLongitudinalFricitionCoefficient", &c.LMUX},
      {"scaleFactorForLateralFricitionCoefficient", &c.LMUY},
      {"scaleFactorForLongitudinalSlipStiffness", &c.LKX},
      {"scaleFactorForCorneringStiffness", &c.LKY},
      {"scaleFactorForLateralForceCamberStiffness", &c.LKYC},
      {"scaleFactorForAligningMomentCamberStiffness", &c.LKZC}};
  for (const auto &[name, value] : values) shape_xml::optional(element, name, *value);
}

void MagicFormula62::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    contact = dynamic_cast<TyreContact *>(getParent());
    if (!contact) throwError("(MagicFormula62::init): the tyre model belongs to no tyre contact");
    if (inputDataFile.empty()) throwError("(MagicFormula62::init): input data file must be defined.");
    MagicFormula62FileNeeds needs;
    needs.structural = sigmaKappaXML < 0 || sigmaAlphaXML < 0;
    needs.contactPatch = b < 0 && !mck;
    needs.turnSlip = settings.turnSlip;
    try {
      readMagicFormula62PropertyFile(inputDataFile, c, needs, msg(Warn));
    } catch (const std::runtime_error &e) {
      throwError(e.what());
    }
  } else if (stage == preInit) {
    tyre = static_cast<Tyre *>(contact->getContour(1));
    const std::string &fileSide = c.TYRESIDE;
    const char first = fileSide.empty() ? ' ' : fileSide[0];
    if (tyreSide == sideUnknown) {
      // Said at the tyreSide element when it was read, else at the model.
      const std::string text = "(MagicFormula62::init): tyre side unknown" +
                               (tyreSideText.empty() ? std::string()
                                                     : ": \"" + tyreSideText + "\" is neither \"left\" nor \"right\"") +
                               "; the tyre is not mirrored: it is the " +
                               (fileSide.empty() ? std::string("property file's") : "property file's \"" + fileSide + "\"") +
                               " tyre.";
      if (tyreSideLocation.getLocationStack().empty())
        warnAtElement(text);
      else {
        Plexary::DOMEvalException located = tyreSideLocation;
        located.setMessage(text);
        msg(Warn) << located.what() << std::endl;
      }
    } else if (tyreSide == left)
      mirror = first == 'r' || first == 'R';
    else if (tyreSide == right)
      mirror = first == 'l' || first == 'L';
    const double R0 = c.UNLOADED_RADIUS;
    // At the tyre contour, whose radius is the one to change: the contact search and the force
    // laws take the file's (evalFreeRadius), the contour's is drawn.
    if (std::fabs(tyre->getRadius() - R0) > 1e-6)
      msg(Warn) << JorvakError(tyre, "(MagicFormula62::init): unloaded radius of " + tyre->getPath() + " (" +
                                         admissibleText(tyre->getRadius()) + ") is different to unloaded radius of " +
                                         inputDataFile + " (" + admissibleText(R0) + "). The tyre model uses the file's radius " +
                                         admissibleText(R0) + "; the contour's " +
                                         admissibleText(tyre->getRadius()) + " is only drawn.")
                       .what()
                << std::endl;
    if (mck && c.MC_CONTOUR_A > 0) {
      const VecV &p = tyre->getContourParameters();
      const double A = c.MC_CONTOUR_A * c.WIDTH, B = c.MC_CONTOUR_B * c.WIDTH;
      if (tyre->getShapeOfCrossSectionContour() == Tyre::circular) {
        if (std::fabs(c.MC_CONTOUR_B - c.MC_CONTOUR_A) > 1e-6)
          msg(Warn) << "(MagicFormula62::init): shape of tyre contour must be elliptical." << std::endl;
        if (std::fabs(p(0) - A) > 1e-6)
          msg(Warn) << "(MagicFormula62::init): contour parameter of " << tyre->getPath() << " (" << p(0)
                    << ") is different to ellipse parameter A of " << inputDataFile << " (" << A << ")." << std::endl;
      } else if (tyre->getShapeOfCrossSectionContour() == Tyre::elliptical) {
        if (std::fabs(p(0) - A) > 1e-6)
          msg(Warn) << "(MagicFormula62::init): first contour parameter of " << tyre->getPath() << " (" << p(0)
                    << ") is different to ellipse parameter A of " << inputDataFile << " (" << A << ")." << std::endl;
        if (std::fabs(p(1) - B) > 1e-6)
          msg(Warn) << "(MagicFormula62::init): second contour parameter of " << tyre->getPath() << " (" << p(1)
                    << ") is different to ellipse parameter B of " << inputDataFile << " (" << B << ")." << std::endl;
      } else
        msg(Warn) << "(MagicFormula62::init): shape of tyre contour must be circular or elliptical." << std::endl;
    }
    // The force laws divide by both: zero or less gives no finite force.
    for (const auto &[entry, value] : {std::pair<const char *, double>{"[OPERATING_CONDITIONS] NOMPRES", c.NOMPRES},
                                       std::pair<const char *, double>{"[VERTICAL] FNOMIN", c.FNOMIN}})
      if (!(value > 0))
        throwError("(MagicFormula62::init): " + inputDataFile + ": " + settingAbove(entry, value, 0) +
                   " (the force laws divide by it).");
    if (c.INFLPRES > c.PRESMAX) c.INFLPRES = c.PRESMAX;
    if (c.INFLPRES < c.PRESMIN) c.INFLPRES = c.PRESMIN;
    dpi = (c.INFLPRES - c.NOMPRES) / c.NOMPRES;
    settings.sigmaKappaGiven = sigmaKappaXML >= 0;
    settings.sigmaAlphaGiven = sigmaAlphaXML >= 0;
    state.sigmaKappa = sigmaKappaXML;
    state.sigmaAlpha = sigmaAlphaXML;
    // The deflection law's linear coefficient: a negative radicand leaves it undefined.
    const double Fz0p = c.FNOMIN * c.LFZO;
    const double radicand = std::pow(c.VERTICAL_STIFFNESS * R0 / Fz0p, 2) - 4 * c.Q_FZ2;
    if (!(radicand >= 0))
      throwError("(MagicFormula62::init): " + inputDataFile + ": (VERTICAL_STIFFNESS·UNLOADED_RADIUS/FNOMIN)² - "
                 "4·Q_FZ2 = " + number(radicand) + " is negative: the vertical force law has no real coefficient Q_FZ1.");
    QFZ1 = std::sqrt(radicand);
  } else if (stage == unknownStage) {
    S0.reset(contact->getContour(0)->createContourFrame("S0"));
    S1.reset(contact->getContour(1)->createContourFrame("S1"));
    for (auto *S : {S0.get(), S1.get()}) S->setParent(this);
    for (int j = 0; j < 2; ++j) {
      S0->sethSize(contact->getContour(0)->gethSize(j), j);
      S1->sethSize(contact->getContour(1)->gethSize(j), j);
    }
    S0->init(stage, config);
    S1->init(stage, config);
  }
  TyreModel::init(stage, config);
}

void MagicFormula62::resetUpToDate() {
  if (S0) S0->resetUpToDate();
  if (S1) S1->resetUpToDate();
}

double MagicFormula62::evalFreeRadius() {
  Frame &M = *tyre->getFrame();
  const double R0 = c.UNLOADED_RADIUS;
  const double Omega = column(M.evalOrientation(), 1, M.evalAngularVelocity());
  return R0 * (c.Q_RE0 + c.Q_V1 * std::pow(R0 * Omega / c.LONGVL, 2));
}

VecV MagicFormula62::getContourParameters() const {
  VecV p(2, NONINIT);
  p(0) = c.MC_CONTOUR_A * c.WIDTH;
  p(1) = c.MC_CONTOUR_B * c.WIDTH;
  return p;
}

void MagicFormula62::updateGeneralizedForces() {
  TyreContact &L = link();
  Frame &M = *tyre->getFrame();
  ContourFrame &P0 = *L.getContourFrame(0), &P1 = *L.getContourFrame(1);
  const double R0 = c.UNLOADED_RADIUS, w = c.WIDTH, V0 = c.LONGVL, A = c.MC_CONTOUR_A, B = c.MC_CONTOUR_B;
  const double Fz0p = c.FNOMIN * c.LFZO, cz = c.VERTICAL_STIFFNESS, kz = c.VERTICAL_DAMPING;

  // Camber and velocities.
  const SqrMat3 &AP0 = P0.evalOrientation();
  const SqrMat3 &AM = M.evalOrientation();
  gamma = limited(std::asin(columns(AM, 1, AP0, 2)), c.CAMMIN, c.CAMMAX);
  Vx = column(AP0, 0, M.evalVelocity());
  const Vec3 &fv = L.evalForwardVelocity();
  Vroll = std::fabs(fv(0));
  Vcxp = Vroll > 1 ? Vroll : 1;
  Vcy = fv(1);
  Vc = std::sqrt(Vcy * Vcy + Vcxp * Vcxp);
  const double Omega = column(AM, 1, M.evalAngularVelocity());
  const double ROmega = R0 * (c.Q_RE0 + c.Q_V1 * std::pow(R0 * Omega / V0, 2));
  const double Cz = cz * (1 + c.PFZ1 * dpi);
  const double q = (1 + c.Q_V2 * R0 * std::fabs(Omega) / V0) * (1 - c.Q_CAM * std::fabs(gamma)) * (1 + c.PFZ1 * dpi);

  // The cross-section ellipse (motorcycle geometry).
  const bool ellipse = A > 0 || B > 0;
  const double theta = ellipse ? std::atan(std::tan(gamma) * A / B) : 0;
  const double a = A * w * std::sin(-theta), cc = (1 - std::cos(theta)) * B * w - ROmega;
  const SqrMat3 &AP1 = P1.evalOrientation();
  const Vec3 &rP1 = P1.evalPosition(), &rM = M.evalPosition();
  double MP1[3];
  for (int i = 0; i < 3; ++i) MP1[i] = rP1(i) - rM(i);
  const double d = -(AP1(0, 2) * MP1[0] + AP1(1, 2) * MP1[1] + AP1(2, 2) * MP1[2]);

  // Vertical force and effective rolling radius.
  const double cosG = std::cos(gamma), sinG = std::sin(gamma);
  auto deflectionForce = [&](double r) { return (QFZ1 * r / R0 + c.Q_FZ2 * (r / R0) * (r / R0)) * q * Fz0p; };
  auto radiusLoss = [&](double F) { return (Fz0p / Cz) * (c.DREFF * std::atan(c.BREFF * F / Fz0p) + c.FREFF * F / Fz0p); };
  double F, Re;
  if (mck) {
    const double g = L.evalGeneralizedRelativePosition()(0);
    rho = -g;
    if (g > 0) {
      rho = 0;
      F = 0;
    } else
      F = deflectionForce(rho) - kz * L.evalGeneralizedRelativeVelocity()(2);
    Re = -cc - cosG * radiusLoss(F);
  } else {
    // Out of the tyre's reach of the road (the search's gap positive) the distance to the
    // tyre's own lowest point is its radius but for rounding, which far from the road grows
    // to a deflection of whole metres and near it lets the damping push a falling wheel in
    // the air: no deflection there.
    const bool inReach = !(L.evalGeneralizedRelativePosition()(0) > 0);
    const double D = std::sqrt(MP1[0] * MP1[0] + MP1[1] * MP1[1] + MP1[2] * MP1[2]);
    if (ellipse)
      rho = -d - (a * sinG + cc * cosG);
    else {
      const double rho0 = ROmega - D;
      // The tread width from the first deflection in contact: out of contact the cube root
      // of a negative deflection gives no width.
      if (b < 0 && rho0 > 0) b = 2 * w * (c.Q_RB1 * std::cbrt(rho0 / R0) + c.Q_RB2 * rho0 / R0);
      const double J = (c.Q_CAM1 * ROmega + c.Q_CAM2 * ROmega * ROmega) * gamma;
      const double H = (c.Q_CAM1 * D + c.Q_CAM2 * D * D) * gamma;
      rho = J > 0 && b >= 0 ? rho0 + std::fabs(std::tan(gamma)) * (b / 8) * H * H / (J * J) - std::fabs(gamma) * c.Q_CAM3 * rho0
                            : rho0;
    }
    if (rho < 0 || !inReach) {
      rho = 0;
      F = 0;
    } else
      F = std::max((c.RIM_RADIUS + c.BOTTOM_OFFST - D) * c.BOTTOM_STIFF, deflectionForce(rho)) -
          kz * L.evalGeneralizedRelativeVelocity()(2) / cosG;
    Re = ellipse ? -cc - cosG * radiusLoss(F) : ROmega - radiusLoss(F);
  }

  touching = F > 0;
  rimForce = rho > 0 ? deflectionForce(rho) : 0;
  // The start here; later the rim is judged at accepted states only (atAcceptedState): a
  // trial stage of a code may reach far beyond where the motion goes.
  if (!started) checkRim(rho, rimForce);

  // The slip velocity between the road and the tyre at the effective rolling radius.
  Vec3 rS(NONINIT);
  for (int i = 0; i < 3; ++i) rS(i) = rM(i) - Re * (cosG * AP1(i, 2) - sinG * AP1(i, 1));
  S0->setPosition(rS);
  S1->setPosition(rS);
  S0->setOrientation(AP0);
  S1->setOrientation(AP1);
  const Vec3 &vS1 = S1->evalVelocity(), &vS0 = S0->evalVelocity();
  Vsx = AP0(0, 0) * (vS1(0) - vS0(0)) + AP0(1, 0) * (vS1(1) - vS0(1)) + AP0(2, 0) * (vS1(2) - vS0(2));

  MagicFormula62Forces out;
  double Fz = 0;
  if (F <= 0) {
    kappa = gamma = alpha = 0;
    state.Kya = 0;
    grip = {};
    f = 1;
  } else {
    if (F > c.FZMAX) {
      Fz = c.FZMAX;
      f = 1;
    } else if (F < c.FZMIN) {
      Fz = c.FZMIN;
      f = F / c.FZMIN;
    } else {
      Fz = F;
      f = 1;
    }
    const Vec &x = L.getx();
    const double alphaStar = limited(std::atan(Vcy / Vcxp), c.ALPMIN, c.ALPMAX);
    MagicFormula62Inputs in;
    in.Fz = Fz;
    in.Fz0p = Fz0p;
    in.dpi = dpi;
    in.p = c.INFLPRES;
    in.gamma = gamma;
    if (Vroll < 1) {
      const MagicFormula62Grip g = magicFormula62Grip(c, in);
      grip = {g.Kxk, g.mux * Fz, g.Kya, g.muy * Fz, 0};
      if (sigmaKappaXML != 0 && x(0) != 0)
        grip.slideX = std::fabs(magicFormula62PureLongitudinalForce(c, in, g, 1, sgn(x(0))));
    }
    int j = 0;
    // Below the least rolling speed the deflection of the tyre (the states) carries the load
    // as a spring, damped in parallel by the rate of the deflection (over the least speed): a
    // spring holds a standing wheel where a damper alone would let it creep. The damping fades
    // out towards the least speed, and as far as the tyre slides (a sliding patch is not
    // damped); rolling or sliding steadily, the deflection does not change and is not damped.
    const double standstill = Vroll < 1 ? (1 - Vroll) / std::max(1.0, frictionShare()) : 0;
    if (sigmaKappaXML != 0) {
      const double relaxed = x(j++);
      kappa = limited(standstill > 0 ? relaxed + standstill * (-Vsx - relaxed * Vroll) / Vcxp : relaxed, c.KPUMIN,
                      c.KPUMAX);
    } else
      kappa = limited(-Vsx / Vcxp, c.KPUMIN, c.KPUMAX);
    if (sigmaAlphaXML != 0) {
      const double relaxed = x(j);
      alpha = limited(standstill > 0 ? relaxed + standstill * (std::atan(Vcy / Vcxp) * Vcxp - relaxed * Vroll) / Vcxp
                                     : relaxed,
                      c.ALPMIN, c.ALPMAX);
    } else
      alpha = limited(alphaStar, c.ALPMIN, c.ALPMAX);
    if (mirror) {
      alpha = -alpha;
      gamma = -gamma;
    }
    in.kappa = kappa;
    in.alpha = alpha;
    in.gamma = gamma;
    in.alphaStar = alphaStar;
    in.Vx = Vx;
    in.Vc = Vc;
    if (settings.turnSlip) {
      in.Omega = Omega;
      in.psiDot = column(AP1, 2, M.evalAngularVelocity());
    }
    evaluateMagicFormula62(c, settings, in, state, out);
    if (mck && contactPointTransformation) {
      const double l = std::tan(gamma) * d - (a * std::cos(gamma) - cc * std::sin(gamma));
      out.Mz -= l * out.Fx;
      out.Mx += l * Fz;
    }
    if (mirror) {
      alpha = -alpha;
      gamma = -gamma;
      out.Fy = -out.Fy;
      out.Mx = -out.Mx;
      out.Mz = -out.Mz;
    }
  }
  VecV &la = L.writableGeneralizedForce();
  la(0) = f * out.Fx;
  la(1) = f * out.Fy;
  la(2) = f * Fz;
  la(3) = f * out.Mx;
  la(4) = f * out.My;
  la(5) = f * out.Mz;
  for (int i = 0; i < 6; ++i)
    if (!std::isfinite(la(i)))
      throwError("(MagicFormula62::updateGeneralizedForces): the force and moment of " + L.getPath() + " at t = " +
                 number(L.getTime()) + " are not finite (Fz " + number(Fz) + ", kappa " + number(kappa) + ", alpha " +
                 number(alpha) + ", gamma " + number(gamma) + ")");
}

double MagicFormula62::nominalDeflection() const {
  // Q_FZ2 x^2 + Q_FZ1 x = 1 for x = rho / R0 at the load Fz0'.
  const double x = c.Q_FZ2 != 0 ? (std::sqrt(QFZ1 * QFZ1 + 4 * c.Q_FZ2) - QFZ1) / (2 * c.Q_FZ2) : 1 / QFZ1;
  return c.UNLOADED_RADIUS * x;
}

void MagicFormula62::checkRim(double rho, double Fz) {
  const bool first = !started;
  started = true;
  if (!first && (rimInRoadSaid || !(c.RIM_RADIUS > 0))) return;
  TyreContact &L = link();
  ContourFrame &P0 = *L.getContourFrame(0);
  Frame &M = *tyre->getFrame();
  const SqrMat3 &AP0 = P0.evalOrientation();
  const Vec3 &rP0 = P0.evalPosition(), &rM = M.evalPosition();
  // The rim is a circle in the wheel's plane: its lowest point lies the rim radius times the
  // cosine of the camber below the centre.
  const double height = column(AP0, 2, rM) - column(AP0, 2, rP0);
  const double axisAlongNormal = columns(M.evalOrientation(), 1, AP0, 2);
  const double reach = c.RIM_RADIUS * std::sqrt(std::max(0.0, 1 - axisAlongNormal * axisAlongNormal));
  const bool rimInRoad = c.RIM_RADIUS > 0 && height < reach;
  if (!rimInRoad && !(first && c.FZMAX > 0 && Fz > c.FZMAX)) return;
  // Texts only where something is said: an evaluation allocates nothing.
  const std::string theTyre = "the tyre '" + tyre->getPath() + "'", theRoad = "the road '" + L.getContour(0)->getPath() + "'";
  const std::string rim = "the rim radius " + admissibleText(c.RIM_RADIUS) + " m (RIM_RADIUS of " + inputDataFile + ")";
  const std::string nominal = "the nominal load FNOMIN " + admissibleText(c.FNOMIN) + " N deflects the tyre " +
                              admissibleText(nominalDeflection()) + " m";
  if (rimInRoad && first)
    throw JorvakError(&L, "(TyreContact::init): the rim of " + theTyre + " starts in " + theRoad +
                              ": the wheel's centre stands " + admissibleText(height) + " m above the road, nearer than " +
                              rim + (reach < c.RIM_RADIUS ? ", " + admissibleText(reach) + " m at its camber" : std::string()) +
                              ", a deflection of " + admissibleText(rho) + " m where " + nominal +
                              "; start the wheel's centre more than " + admissibleText(reach) + " m above the road (" +
                              admissibleText(c.UNLOADED_RADIUS - nominalDeflection()) + " m under the nominal load)");
  if (rimInRoad) {
    rimInRoadSaid = true;
    msg(Warn) << JorvakError(&L, "(MagicFormula62::updateGeneralizedForces): the rim of " + theTyre + " enters " + theRoad +
                                     " at t = " + admissibleText(L.getTime()) + " s: the wheel's centre is " +
                                     admissibleText(height) + " m above the road, nearer than " + rim +
                                     "; the tyre is pressed flat onto its rim and its forces beyond that are not the "
                                     "tyre's (the vertical force law asks " + admissibleText(Fz) + " N" +
                                     (c.FZMAX > 0 && Fz > c.FZMAX ? ", held at FZMAX " + admissibleText(c.FZMAX) + " N"
                                                                  : std::string()) +
                                     ")")
                     .what()
              << std::endl;
  } else
    msg(Warn) << JorvakError(&L, "(TyreContact::init): " + theTyre + " starts deflected by " + admissibleText(rho) +
                                     " m: its vertical force law asks " + admissibleText(Fz) + " N on " + theRoad +
                                     ", beyond the property file's range of vertical forces (FZMAX " +
                                     admissibleText(c.FZMAX) + " N of " + inputDataFile + ") where " + nominal +
                                     "; the model holds the force at FZMAX")
                     .what()
              << std::endl;
}

void MagicFormula62::atAcceptedState() {
  link().evalGeneralizedForce();
  checkRim(rho, rimForce);
}

void MagicFormula62::updatexd() {
  TyreContact &L = link();
  L.evalGeneralizedForce();
  const Vec &x = L.getx();
  Vec &xd = L.writableStateDerivative();
  // In the air no slip drives the states and no force reads them: they stay as they are, so
  // that a wheel in flight costs the code what a free body costs (relaxed over the
  // relaxation lengths, -1 before the first contact, they would grow or turn stiff).
  if (!touching) {
    for (int i = 0; i < xd.size(); ++i) xd(i) = 0;
    return;
  }
  int j = 0;
  if (Vroll >= 1) {
    if (sigmaKappaXML != 0) {
      xd(0) = (-Vsx - x(0) * Vcxp) / state.sigmaKappa;
      j = 1;
    }
    if (sigmaAlphaXML != 0) xd(j) = (std::atan(Vcy / Vcxp) - x(j)) * Vcxp / state.sigmaAlpha;
    return;
  }
  // Below the least rolling speed the states relax over the distance rolled, as at speed, but
  // without the least speed: standing, they are the tyre's deflection, a spring. The deflection
  // a sliding tyre brings to rest can exceed what the road's friction holds; once the slip
  // velocity turns against it, the patch sticks again and the part beyond the friction goes
  // within the patch's own elastic travel (sigma times the bound), the faster the further the
  // state lies beyond (a locked wheel sliding to rest asks some 20 times the friction).
  // Longitudinally the carcass then holds no more than the force it slid with: its deflection
  // is that force over the carcass's stiffness (Fx / c_x: sigma times Fx / Kxk), and the slip
  // beyond goes within a thousandth of that travel, so that the wheel gives back its carcass's
  // deflection and no more. The travel falls with the load (down to FZMIN's), and the rate with
  // it rises, but only while a part beyond is left: it is gone within a few such travels, so
  // a stop costs a code some tens of steps at every load. A travel fixed at the nominal load's
  // would let a light wheel give back a quarter more than its carcass holds.
  const double standstill = 1 - Vroll;
  const double driveAlpha = std::atan(Vcy / Vcxp) * Vcxp;
  const double share = frictionShare(), excess = share > 1 ? (share - 1) * share : 0;
  if (sigmaKappaXML != 0) {
    const double held = grip.Kxk > 0 ? grip.slideX / grip.Kxk : 0, beyond = std::fabs(x(0)) - held;
    const double back = std::max(0.0, Vsx * sgn(x(0)));
    xd(0) = (-Vsx - x(0) * Vroll) / state.sigmaKappa;
    if (held > 0 && beyond > 0) xd(0) -= standstill * back * beyond * sgn(x(0)) / (1e-3 * state.sigmaKappa * held);
    // Beyond its range the slip changes no force: sliding on at standstill, the state stops
    // there instead of growing for as long as the slide lasts.
    if (std::fabs(x(0)) >= c.KPUMAX && xd(0) * x(0) > 0) xd(0) = 0;
    j = 1;
  }
  if (sigmaAlphaXML != 0) {
    const double bound = grip.Kya != 0 ? std::fabs(grip.Dy / grip.Kya) : 0;
    const double back = std::max(0.0, -driveAlpha * sgn(x(j)));
    xd(j) = (driveAlpha - x(j) * Vroll) / state.sigmaAlpha;
    if (bound > 0) xd(j) -= standstill * back * excess * x(j) / (state.sigmaAlpha * bound);
    if (std::fabs(x(j)) >= c.ALPMAX && xd(j) * x(j) > 0) xd(j) = 0;
  }
}

double MagicFormula62::frictionShare() const {
  // The force the deflection asks of a linear tyre, over the peak force of the road, in both
  // directions at once.
  const Vec &x = link().getx();
  double s2 = 0;
  int j = 0;
  if (sigmaKappaXML != 0) {
    if (grip.Dx > 0) s2 += std::pow(grip.Kxk * x(0) / grip.Dx, 2);
    j = 1;
  }
  if (sigmaAlphaXML != 0 && grip.Dy > 0) s2 += std::pow(grip.Kya * x(j) / grip.Dy, 2);
  return std::sqrt(s2);
}

void MagicFormula62::initPlot(std::vector<std::string> &columns) {
  for (const char *n : {"camber angle", "rolling velocity", "spin component of longitudinal velocity", "longitudinal slip",
                        "cornering stiffness", "relaxation length for longitudinal slip", "relaxation length for sideslip",
                        "slip angle", "deflection"})
    columns.emplace_back(n);
  if (settings.turnSlip) {
    columns.emplace_back("turn slip");
    columns.emplace_back("spin");
  }
}

void MagicFormula62::plot(std::vector<double> &values) {
  link().evalGeneralizedForce();
  for (double v : {gamma, Vcxp, Vsx - Vcxp, kappa, state.Kya, state.sigmaKappa, state.sigmaAlpha, alpha, rho})
    values.push_back(v);
  if (settings.turnSlip) {
    values.push_back(state.phit);
    values.push_back(state.phi);
  }
}

VecV MagicFormula62::getData() const {
  link().evalGeneralizedForce();
  VecV data(8, NONINIT);
  const double v[8] = {gamma, Vcxp, Vsx - Vcxp, kappa, state.Kya, state.sigmaKappa, state.sigmaAlpha, alpha};
  for (int i = 0; i < 8; ++i) data(i) = v[i];
  return data;
}

} // namespace Jorvak
