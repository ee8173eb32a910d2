/*
 * Turns the link's gap, relative velocities and slip state into a tyre's three forces and aligning
 * moment. One table of member pointers serves both the XML reading and the lookup by name. The
 * resolveStringRef stage has to come before preInit, because the tyre is fetched through the
 * contact. updateGeneralizedForces writes into the link's force vector and leaves slips, stiffness
 * and relaxation length in members; updatexd, plot and getData read those members, so each first
 * asks the link to evaluate its force.
 */
#include "kernel/tyres/magic_formula_sharp.h"

#include <algorithm>
#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contours/shape_xml.h"
#include "kernel/contours/tyre.h"
#include "kernel/core/object_factory.h"
#include "kernel/links/tyre_contact.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, MagicFormulaSharp)

namespace {
// Zero gives 0, not 1, so terms with a sign factor drop out at exactly zero slip.
double sgn(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }
} // namespace

MagicFormulaSharp::MagicFormulaSharp() = default;
MagicFormulaSharp::~MagicFormulaSharp() = default;

// The member's name is also its XML name: renaming a member changes the input format.
#define JORVAK_SHARP(name) {#name, &MagicFormulaSharp::name}
const std::vector<MagicFormulaSharp::Parameter> &MagicFormulaSharp::parameters() {
  static const std::vector<Parameter> table = {
      JORVAK_SHARP(cz),    JORVAK_SHARP(dz),    JORVAK_SHARP(Fz0),   JORVAK_SHARP(R0),    JORVAK_SHARP(pKy1),
      JORVAK_SHARP(pKy2),  JORVAK_SHARP(pKy3),  JORVAK_SHARP(pKy4),  JORVAK_SHARP(pKy5),  JORVAK_SHARP(pKy6),
      JORVAK_SHARP(pKy7),  JORVAK_SHARP(pDx1),  JORVAK_SHARP(pDx2),  JORVAK_SHARP(pEx1),  JORVAK_SHARP(pEx2),
      JORVAK_SHARP(pEx3),  JORVAK_SHARP(pEx4),  JORVAK_SHARP(pKx1),  JORVAK_SHARP(pKx2),  JORVAK_SHARP(pKx3),
      JORVAK_SHARP(Cx),    JORVAK_SHARP(Cy),    JORVAK_SHARP(rBx1),  JORVAK_SHARP(rBx2),  JORVAK_SHARP(Cxal),
      JORVAK_SHARP(pDy1),  JORVAK_SHARP(pDy2),  JORVAK_SHARP(pDy3),  JORVAK_SHARP(pEy1),  JORVAK_SHARP(pEy2),
      JORVAK_SHARP(pEy4),  JORVAK_SHARP(Cga),   JORVAK_SHARP(Ega),   JORVAK_SHARP(rBy1),  JORVAK_SHARP(rBy2),
      JORVAK_SHARP(rBy3),  JORVAK_SHARP(Cyka),  JORVAK_SHARP(qHz3),  JORVAK_SHARP(qHz4),  JORVAK_SHARP(qBz1),
      JORVAK_SHARP(qBz2),  JORVAK_SHARP(qBz5),  JORVAK_SHARP(qBz6),  JORVAK_SHARP(qBz9),  JORVAK_SHARP(qBz10),
      JORVAK_SHARP(qDz1),  JORVAK_SHARP(qDz2),  JORVAK_SHARP(qDz3),  JORVAK_SHARP(qDz4),  JORVAK_SHARP(qDz8),
      JORVAK_SHARP(qDz9),  JORVAK_SHARP(qDz10), JORVAK_SHARP(qDz11), JORVAK_SHARP(qEz1),  JORVAK_SHARP(qEz2),
      JORVAK_SHARP(qEz5),  JORVAK_SHARP(Ct),    JORVAK_SHARP(c1Rel), JORVAK_SHARP(c2Rel), JORVAK_SHARP(c3Rel),
      JORVAK_SHARP(scaleFactorForCamberStiffness), JORVAK_SHARP(scaleFactorForLongitudinalForce),
      JORVAK_SHARP(scaleFactorForLateralForce),    JORVAK_SHARP(scaleFactorForAligningMoment)};
  return table;
}
#undef JORVAK_SHARP

void MagicFormulaSharp::initializeUsingXML(xercesc::DOMElement *element) {
  TyreModel::initializeUsingXML(element);
  const auto &table = parameters();
  // The split at 60 relies on the table's order: a new required coefficient goes before the scale
  // factors and raises this number. An optional entry passes its member in, which holds the
  // default 1.
  for (size_t i = 0; i < table.size(); ++i)
    if (i < 60)
      this->*(table[i].value) = shape_xml::required<double>(element, table[i].name);
    else
      shape_xml::optional(element, table[i].name, this->*(table[i].value));
}

// Linear search for the exact name, case included; it reaches the scale factors too. The value is
// stored without a range check.
void MagicFormulaSharp::setParameter(const std::string &name, double value) {
  for (const Parameter &p : parameters())
    if (name == p.name) {
      this->*(p.value) = value;
      return;
    }
  throwError("(MagicFormulaSharp::setParameter): no coefficient named '" + name + "'");
}

void MagicFormulaSharp::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    contact = dynamic_cast<TyreContact *>(getParent());
    if (!contact) throwError("(MagicFormulaSharp::init): the tyre model belongs to no tyre contact");
  } else if (stage == preInit)
    tyre = static_cast<Tyre *>(contact->getContour(1));
  TyreModel::init(stage, config);
}

VecV MagicFormulaSharp::getContourParameters() const { return tyre->getContourParameters(); }

double MagicFormulaSharp::evalFreeRadius() { return tyre->getRadius(); }

void MagicFormulaSharp::updateGeneralizedForces() {
  TyreContact &L = link();
  VecV &la = L.writableGeneralizedForce();
  const double g = L.evalGeneralizedRelativePosition()(0);
  double Fz;
  if (g > 0) {
    vsx = L.getGeneralizedRelativeVelocity()(0);
    vsy = L.getGeneralizedRelativeVelocity()(1);
    // The absolute value makes backward rolling use the same positive divisor as forward rolling.
    vx = std::fabs(L.evalForwardVelocity()(0));
    Fz = 0;
  } else {
    const VecV &v = L.evalGeneralizedRelativeVelocity();
    // g is negative in contact. With cz = 200000, dz = 500, g = -0.01 and v(2) = -0.1 this gives
    // 2000 + 50 = 2050; at v(2) = 5 it gives -500, which the test below turns into no force, so
    // the tyre never pulls on the road.
    Fz = -cz * g - dz * v(2);
    vsx = v(0);
    vsy = v(1);
    vx = std::fabs(L.evalForwardVelocity()(0));
  }
  if (Fz <= 0) {
    for (int i = 0; i < 4; ++i) la(i) = 0;
    gamma = kappa = Kya = alpha = scrubRadius = 0;
    // updatexd divides by sigma, also in the air; 1 keeps the slip state's rate finite there. The
    // state itself is not reset, only the reported alpha.
    sigma = 1;
    return;
  }
  // Loads between 0 and 1 are raised to 1, since the load enters divisors below through Dx and Dy.
  // dfz is the relative load change: F = 6000 with Fz0 = 4000 gives 0.5.
  const double F = std::max(Fz, 1.0), dfz = (F - Fz0) / Fz0;
  kappa = -vsx / std::max(vx, vxFloor);
  // The lagged slip angle from the link's state, not the momentary one from vsy.
  alpha = L.getx()(0);
  const SqrMat3 &AM = tyre->getFrame()->evalOrientation();
  const SqrMat3 &AP0 = L.getContourFrame(0)->evalOrientation();
  // The dot product of the tyre frame's second axis and the contact frame's third is the sine of
  // the camber angle: 0 when they are perpendicular, 0.5 at 30 degrees.
  gamma = std::asin(AM(0, 1) * AP0(0, 2) + AM(1, 1) * AP0(1, 2) + AM(2, 1) * AP0(2, 2));
  const double gamma2 = gamma * gamma;

  // Longitudinal force.
  const double Dx = (pDx1 + pDx2 * dfz) * F, Kx = F * (pKx1 + pKx2 * dfz) * std::exp(pKx3 * dfz), Bx = Kx / (Cx * Dx);
  const double Ex = (pEx1 + pEx2 * dfz + pEx3 * dfz * dfz) * (1 - pEx4 * sgn(kappa));
  const double Bxk = Bx * kappa;
  // Since Bx = Kx / (Cx * Dx), the slope at zero slip is Kx, while the sine bounds the force by
  // Dx.
  const double Fx0 = Dx * std::sin(Cx * std::atan(Bxk - Ex * (Bxk - std::atan(Bxk))));
  const double Gxa = std::cos(Cxal * std::atan(rBx1 * std::cos(std::atan(rBx2 * kappa)) * alpha));
  const double Fx = scaleFactorForLongitudinalForce * Gxa * Fx0;

  // Lateral force.
  Kya = pKy1 * Fz0 * std::sin(pKy2 * std::atan(F / ((pKy3 + pKy4 * gamma2) * Fz0))) / (1 + pKy5 * gamma2);
  const double Dy = pDy1 * std::exp(pDy2 * dfz) * F / (1 + pDy3 * gamma2), By = Kya / (Cy * Dy);
  const double Ey = pEy1 + pEy2 * gamma2 + pEy4 * gamma * sgn(alpha);
  const double Kyg = (pKy6 + pKy7 * dfz) * F * scaleFactorForCamberStiffness, Bg = Kyg / (Cga * Dy);
  const double Bya = By * alpha, Bgg = Bg * gamma;
  // Slip and camber add inside the sine, so together they cannot exceed Dy.
  const double Fy0 = Dy * std::sin(Cy * std::atan(Bya - Ey * (Bya - std::atan(Bya))) +
                                   Cga * std::atan(Bgg - Ega * (Bgg - std::atan(Bgg))));
  // Equals 1 at kappa = 0, so pure cornering is not reduced; the aligning moment reuses it.
  const double Gyk = std::cos(Cyka * std::atan(rBy1 * std::cos(std::atan(rBy2 * (alpha - rBy3))) * kappa));
  const double Fy = -scaleFactorForLateralForce * Gyk * Fy0;

  // Aligning moment.
  const double Kya0 = pKy1 * Fz0 * std::sin(pKy2 * std::atan(F / (pKy3 * Fz0)));
  // The suffix 0 marks values at zero camber: the trail below acts on the side force without its
  // camber part, and without the lateral scale factor.
  const double Dy0 = pDy1 * std::exp(pDy2 * dfz) * F, By0 = Kya0 / (Cy * Dy0), By0a = By0 * alpha;
  const double Fy00 = Dy0 * std::sin(Cy * std::atan(By0a - pEy1 * (By0a - std::atan(By0a))));
  const double absG = std::fabs(gamma);
  const double Bt = (qBz1 + qBz2 * dfz) * (1 + qBz5 * absG + qBz6 * gamma2);
  const double Et = (qEz1 + qEz2 * dfz) * (1 + qEz5 * gamma * (2 / M_PI) * std::atan(Bt * Ct * alpha));
  const double Dt = F * (R0 / Fz0) * (qDz1 + qDz2 * dfz) * (1 + qDz3 * absG + qDz4 * gamma2);
  const double Br = qBz9 + qBz10 * By0 * Cy;
  const double Dr = F * R0 * ((qDz8 + qDz9 * dfz) * gamma + (qDz10 + qDz11 * dfz) * gamma * absG);
  const double SHt = (qHz3 + qHz4 * dfz) * gamma;
  // Expresses longitudinal slip as an equivalent slip angle by the ratio of stiffnesses: alpha =
  // 0.03 and k = 0.04 combine to ateq = 0.05.
  const double k = Kx * kappa / Kya0, k2 = k * k;
  const double ateq = sgn(alpha) * std::sqrt(alpha * alpha + k2);
  const double ar = alpha + SHt, areq = sgn(ar) * std::sqrt(ar * ar + k2);
  const double root = std::sqrt(1 + alpha * alpha);
  const double Btat = Bt * ateq;
  const double t = Dt * std::cos(Ct * std::atan(Btat - Et * (Btat - std::atan(Btat)))) / root;
  const double Mzr = Dr * std::cos(std::atan(Br * areq)) / root;
  const double Mz = scaleFactorForAligningMoment * (t * Fy00 * Gyk - Mzr);

  sigma = Kya * (c1Rel + c2Rel * vx + c3Rel * vx * vx);
  scrubRadius = R0 * std::sin(gamma);
  la(0) = Fx;
  la(1) = Fy;
  // The raised load F is reported, not Fz, so it matches the load the other components were formed
  // with.
  la(2) = F;
  la(3) = Mz;
}

void MagicFormulaSharp::updatexd() {
  TyreContact &L = link();
  // Must come first: it brings vx, vsy and sigma up to date for the next line.
  L.evalGeneralizedForce();
  // First-order lag towards the kinematic slip angle: with vx = 10, vsy = 0.5, sigma = 0.2 and x =
  // 0 the rate is about 2.5 rad/s. At vx = 0 the rate is 0 and the state holds.
  L.writableStateDerivative()(0) = (std::atan(vsy / std::max(vx, vxFloor)) - L.getx()(0)) * vx / sigma;
}

// Column order has to match the values in plot; getData repeats the same order.
void MagicFormulaSharp::initPlot(std::vector<std::string> &columns) {
  for (const char *n : {"camber angle", "rolling velocity", "spin component of longitudinal velocity", "longitudinal slip",
                        "cornering stiffness", "relaxation length", "slip angle", "scrub radius"})
    columns.emplace_back(n);
}

void MagicFormulaSharp::plot(std::vector<double> &values) {
  link().evalGeneralizedForce();
  for (double v : {gamma, vx, vsx - vx, kappa, Kya, sigma, alpha, scrubRadius}) values.push_back(v);
}

VecV MagicFormulaSharp::getData() const {
  link().evalGeneralizedForce();
  // The vector starts uninitialised; its size 8 has to agree with getDataSize and the loop that
  // fills it.
  VecV data(8, NONINIT);
  const double v[8] = {gamma, vx, vsx - vx, kappa, Kya, sigma, alpha, scrubRadius};
  for (int i = 0; i < 8; ++i) data(i) = v[i];
  return data;
}

} // namespace Jorvak
