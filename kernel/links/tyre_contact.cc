/*
 * Couples a tyre contour to a road contour through an owned tyre model. Init checks the contours
 * and fixes the sizes, then the contact search places both contact frames, and the velocities,
 * forward velocity and force directions are all taken along the axes of the road-side frame. The
 * tyre model writes lambda, which updateh spreads over the two contact frames. Results are guarded
 * by upd flags, so resetUpToDate must reach the link, its tyre model and the forward velocity
 * together. On a curved road the contact parameters are kept as internal states and seed the next
 * search.
 */
#include "kernel/links/tyre_contact.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contours/planar_contour.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/tyre.h"
#include "kernel/core/admissible.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/xml_util.h"
#include "kernel/tyres/tyre_model.h"
#include "xmlhelper/dom.h"
#include "kernel/core/owned.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TyreContact)

TyreContact::TyreContact(const std::string &name) : ContourLink(name) { M.resize(2); }

// Defined here because the unique_ptr member needs the complete TyreModel to delete it, and the
// header only forward-declares that type.
TyreContact::~TyreContact() = default;

void TyreContact::setTyreModel(TyreModel *model) {
  install(tyreModel, model, this, nullptr, "tyre model");
}

void TyreContact::initializeUsingXML(xercesc::DOMElement *element) {
  ContourLink::initializeUsingXML(element);
  xercesc::DOMElement *e = getRequiredChild(element, jorvakNamespace % "tyreModel");
  xercesc::DOMElement *m = e->getFirstElementChild();
  if (!m) throw Plexary::DOMEvalException("The element 'tyreModel' needs one tyre model element.", e);
  setTyreModel(ObjectFactory::createAndInit<TyreModel>(m));
  if ((e = Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % "initialGuess"))) {
    const std::vector<double> v = Plexary::wrapElement(e)->getText<std::vector<double>>();
    // Exactly two values pass: a list of one or three is refused at its element before
    // initialGuess is touched.
    if (v.size() != 2)
      refuseAt(e, "needs the two contour parameters of the road, not " + std::to_string(v.size()) + " value(s)");
    for (double x : v) requireFinite(e, x);
    initialGuess(0) = v[0];
    initialGuess(1) = v[1];
  }
  if ((e = Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % "tolerance")))
    tolerance = readAbove(e, 0);
}

// The unchecked cast relies on the preInit stage of init having tested contour 1 with a
// dynamic_cast, so this must not be called earlier.
Tyre &TyreContact::tyre() const { return *static_cast<Tyre *>(contour[1]); }

// The link's own work for a stage comes before the base class and the tyre model see that stage.
// In preInit this settles contourIsPlane, on which calcisSize depends.
void TyreContact::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    if (!tyreModel) throwError("(TyreContact::init): tyre model must be defined");
    if (dynamic_cast<Plane *>(contour[0]))
      contourIsPlane = true;
    else if (dynamic_cast<SpatialContour *>(contour[0]))
      contourIsPlane = false;
    else
      throwError("(TyreContact::init): first contour must be of type Plane or SpatialContour");
    auto *t = dynamic_cast<Tyre *>(contour[1]);
    if (!t) throwError("(TyreContact::init): second contour must be of type Tyre");
    // Motorcycle kinematics take cross-section parameters from the model, and these describe only
    // a circular or elliptical section.
    if (tyreModel->motorcycleKinematics() && t->getShapeOfCrossSectionContour() == Tyre::flat)
      throwError("(TyreContact::init): shape of tyre contour must be circular or elliptical");
    // The moment count m of the model sets the layout of lambda: forces at 0 to 2, moments from 3
    // on. With m = 1 iM is 3..3, with m = 3 it is 3..5, in step with nla in calcSize.
    const int m = tyreModel->getDMSize();
    DF.resize(3);
    DM.resize(m);
    iF = RangeV(0, 2);
    iM = RangeV(3, 2 + m);
  } else if (stage == plotting) {
    if (getPlotFeature(plotRecursive) && getPlotFeature(generalizedForce)) tyreModel->initPlot(plotColumns);
  } else if (stage == unknownStage) {
    // The cross-section is fixed: its parameters are read once, not at every search.
    section = TyreSection();
    // For a model without motorcycle kinematics the section keeps its default values.
    if (tyreModel->motorcycleKinematics()) {
      const VecV p = tyreModel->getContourParameters();
      const bool ellipse = tyre().getShapeOfCrossSectionContour() == Tyre::elliptical;
      // A circle reads p(0) alone, an ellipse also p(1); a shorter vector would be read past its
      // end below.
      if (p.size() < (ellipse ? 2 : 1))
        throwError("(TyreContact::init): the tyre model gives " + std::to_string(p.size()) +
                   " cross-section parameter(s), the " + (ellipse ? "elliptical" : "circular") + " section needs " +
                   (ellipse ? "2" : "1"));
      section.kind = ellipse ? TyreSection::elliptical : TyreSection::circular;
      section.p0 = p(0);
      if (ellipse) section.p1 = p(1);
    }
    // Both the current and the next state get the guess, so they agree before the first search. A
    // plane road has no such states, and the size test skips vectors too short to hold them.
    if (!contourIsPlane && curis.size() >= 2) {
      curis(0) = nextis(0) = initialGuess(0);
      curis(1) = nextis(1) = initialGuess(1);
    }
  }
  ContourLink::init(stage, config);
  if (tyreModel) tyreModel->init(stage, config);
}

void TyreContact::calcSize() {
  ng = 1;
  ngd = 3;
  // Gives 4 or 6 for models with one or three moments. Without a model one moment is assumed, so
  // that the size is defined before setTyreModel.
  nla = 3 + (tyreModel ? tyreModel->getDMSize() : 1);
  updSize = false;
}

std::vector<std::string> TyreContact::getGeneralizedForceLabels() const {
  // The size of lambda tells the two layouts apart; at another size there are no labels.
  if (lambda.size() == 6) return {"Fx", "Fy", "Fz", "Mx", "My", "Mz"};
  if (lambda.size() == 4) return {"Fx", "Fy", "Fz", "Mz"};
  return {};
}

void TyreContact::calcxSize() { xSize = tyreModel ? tyreModel->getxSize() : 0; }

void TyreContact::calcisSize() { isSize = contourIsPlane ? 0 : 2; }

void TyreContact::resetUpToDate() {
  ContourLink::resetUpToDate();
  if (tyreModel) tyreModel->resetUpToDate();
  updFV = true;
}

void TyreContact::clearRunScopedState() {
  ContourLink::clearRunScopedState();
  if (tyreModel) tyreModel->clearRunScopedState();
}

void TyreContact::updatePositions(Frame *) {
  if (updrrel) updateGeneralizedPositions();
}

// Runs the contact search and sets everything that depends on it: the gap, both contact frames
// and, on a curved road, the next internal states. The search starts from curis, not nextis, so
// repeated evaluations within a step share one starting point.
void TyreContact::updateGeneralizedPositions() {
  Tyre &t = tyre();
  TyreSection s = section;
  // Works on a copy of the fixed section, because the free radius is asked of the model at every
  // search.
  s.r0 = tyreModel->evalFreeRadius();
  TyreContactPoint p;
  TyreContactSearch::Status status;
  if (contourIsPlane) {
    Frame &E = *static_cast<Plane *>(contour[0])->getFrameOfReference();
    status = search.onPlane(t, s, E.evalPosition(), E.evalOrientation().col(0), p);
  } else {
    Vec2 zeta0(NONINIT);
    zeta0(0) = curis(0);
    zeta0(1) = curis(1);
    status = search.onSpatialContour(*contour[0], t, s, zeta0, tolerance, p);
    nextis(0) = p.zeta(0);
    nextis(1) = p.zeta(1);
    if (status == TyreContactSearch::notConverged)
      throw std::runtime_error("(ContactKinematicsCircleSpatialContour:updateg): contact search failed!");
    cFrame[0]->setZeta(p.zeta);
  }
  if (status == TyreContactSearch::axisAlongNormal)
    throwError("(TyreContact::updateGeneralizedPositions): the wheel axis of '" + t.getPath() +
               "' lies along the road normal at t = " + std::to_string(getTime()) +
               ": the wheel lies flat on the road and has no rolling direction");
  // The start check needs the contact point, so it waits for the first search instead of running
  // in init.
  if (!startChecked) {
    startChecked = true;
    checkStart(p, s.r0);
  }
  // Both frames share one orientation. The velocities and force directions later read it back from
  // frame 0.
  for (auto *f : cFrame) f->setOrientation(p.AC);
  cFrame[0]->setPosition(p.WrOP0);
  cFrame[1]->setPosition(p.WrOP1);
  rrel(0) = p.g;
  updrrel = false;
}

void TyreContact::checkStart(const TyreContactPoint &p, double r0) {
  Frame &R = *tyre().getFrameOfReference();
  const Vec3 &rR = R.evalPosition();
  double n[3], height = 0;
  for (int i = 0; i < 3; ++i) n[i] = p.AC(i, 2);
  // A road whose normal has no part against gravity carries no weight: a road frame left
  // unturned has its normal (x) horizontal under a gravity along z.
  JorvakEnvironment *environment = dynamicSystemSolver ? dynamicSystemSolver->getJorvakEnvironment() : nullptr;
  const Vec3 *a = environment ? &environment->getAccelerationOfGravity() : nullptr;
  const double ga = a ? std::sqrt((*a)(0) * (*a)(0) + (*a)(1) * (*a)(1) + (*a)(2) * (*a)(2)) : 0;
  // Without an environment or with zero gravity there is no vertical to compare with, and the
  // division below would fail.
  if (ga > 0) {
    // Cosine of the angle between road normal and upward vertical. With gravity (0, 0, -9.81), a
    // normal (0, 0, 1) gives 1, or 0 degrees, and a normal (1, 0, 0) gives 0, or 90 degrees, which
    // warns.
    const double up = -(n[0] * (*a)(0) + n[1] * (*a)(1) + n[2] * (*a)(2)) / ga;
    // The small bound lets a horizontal normal count as such despite rounding.
    if (up <= 1e-12)
      warnAtElement("(TyreContact::init): the normal of the road '" + contour[0]->getPath() + "' makes " +
                    admissibleText(std::acos(std::max(-1.0, std::min(1.0, up))) * 180 / M_PI) +
                    " degrees with the upward vertical (against gravity): the road does not face the wheel from "
                    "below and carries none of its weight; its normal is the x axis of its frame");
  }
  // On a plane the road is everywhere: a wheel centre behind it has no contact to stand on, and
  // the tyre would throw it out with the force of its whole deflection.
  if (contourIsPlane) {
    const Vec3 &O = static_cast<Plane *>(contour[0])->getFrameOfReference()->evalPosition();
    // Signed distance of the wheel centre from the plane along its normal: for a plane through the
    // origin with normal z, a centre at z = -0.1 gives -0.1 and is refused as 0.1 m behind.
    for (int i = 0; i < 3; ++i) height += n[i] * (rR(i) - O(i));
    // A centre exactly on the plane is refused too; subtracting from 0.0 then prints 0 where a
    // plain negation would give -0.
    if (height <= 0)
      throwError("(TyreContact::init): the centre of the wheel '" + tyre().getPath() + "' starts " +
                 admissibleText(0.0 - height) + " m behind the road '" + contour[0]->getPath() + "', its tyre " +
                 admissibleText(-p.g) + " m deep in it, deeper than its free radius " + admissibleText(r0) +
                 " m: the road's normal (the x axis of its frame) must point to the wheel, and the wheel stand "
                 "above the road");
  }
}

void TyreContact::updateGeneralizedVelocities() {
  const SqrMat3 &A = cFrame[0]->evalOrientation();
  const Vec3 &v0 = cFrame[0]->evalVelocity();
  const Vec3 &v1 = cFrame[1]->evalVelocity();
  for (int k = 0; k < 3; ++k) {
    double s = 0;
    // Column k of A is an axis of the road-side frame, so the sum is the transposed matrix applied
    // to the velocity difference.
    for (int i = 0; i < 3; ++i) s += A(i, k) * (v1(i) - v0(i));
    vrel(k) = s;
  }
  updvrel = false;
}

// Moves the wheel centre's velocity to the tyre's contact point as a rigid body that does not
// spin. A wheel travelling at 10 m/s that turns only about its own axis gives a speed of 10 m/s
// here, whatever its spin.
void TyreContact::updateForwardVelocity() {
  Frame &R = *tyre().getFrameOfReference();
  const Vec3 &rR = R.evalPosition();
  const SqrMat3 &AR = R.evalOrientation();
  const Vec3 &vR = R.evalVelocity();
  const Vec3 &omR = R.evalAngularVelocity();
  const Vec3 &r1 = cFrame[1]->evalPosition();
  const SqrMat3 &A0 = cFrame[0]->evalOrientation();
  // The carrier's angular velocity: R's without the spin about R's y axis.
  const double spin = AR(0, 1) * omR(0) + AR(1, 1) * omR(1) + AR(2, 1) * omR(2);
  double om[3], d[3], v[3];
  for (int i = 0; i < 3; ++i) {
    // Only the part along the wheel axis is removed; steering and camber rates stay and act
    // through the lever arm d.
    om[i] = omR(i) - spin * AR(i, 1);
    d[i] = r1(i) - rR(i);
  }
  // Adds the cross product of om and d, written out by component.
  v[0] = vR(0) + om[1] * d[2] - om[2] * d[1];
  v[1] = vR(1) + om[2] * d[0] - om[0] * d[2];
  v[2] = vR(2) + om[0] * d[1] - om[1] * d[0];
  for (int k = 0; k < 3; ++k) forwardVelocity(k) = A0(0, k) * v[0] + A0(1, k) * v[1] + A0(2, k) * v[2];
  updFV = false;
}

void TyreContact::updateGeneralizedForces() {
  tyreModel->updateGeneralizedForces();
  updla = false;
}

void TyreContact::updatexd() { tyreModel->updatexd(); }

void TyreContact::updateForceDirections() {
  const SqrMat3 &A = cFrame[0]->evalOrientation();
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) DF(r, k) = A(r, k);
  // A single moment acts about the road normal, column 2, not about the first axis as the general
  // loop would set it.
  if (DM.cols() == 1)
    for (int r = 0; r < 3; ++r) DM(r, 0) = A(r, 2);
  else
    for (int k = 0; k < DM.cols() && k < 3; ++k)
      for (int r = 0; r < 3; ++r) DM(r, k) = A(r, k);
  updDF = false;
}

// Forces and directions must be current first, as both products below use them. The same pair f, m
// goes to both contact frames with opposite signs, so action and reaction balance.
void TyreContact::updateh(int j) {
  if (updla) updateGeneralizedForces();
  if (updDF) updateForceDirections();
  Vec3 f, m;
  for (int r = 0; r < 3; ++r) {
    double sf = 0, sm = 0;
    for (int k = 0; k < 3; ++k) sf += DF(r, k) * lambda(k);
    for (int k = 0; k < DM.cols(); ++k) sm += DM(r, k) * lambda(3 + k);
    f(r) = sf;
    m(r) = sm;
  }
  addToh(j, 0, f, &m, -1);
  addToh(j, 1, f, &m, 1);
}

void TyreContact::aboutToUpdateInternalState() {
  ContourLink::aboutToUpdateInternalState();
  if (tyreModel) tyreModel->atAcceptedState();
}

void TyreContact::plot() {
  // Same condition and same place before the base class as in the plotting stage of init, so that
  // the model's values line up with the columns it added there.
  if (getPlotFeature(plotRecursive) && getPlotFeature(generalizedForce)) tyreModel->plot(plotVector);
  ContourLink::plot();
}

} // namespace Jorvak
