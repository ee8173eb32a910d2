/*
 * Adds to the mechanical link observer what is special to a single contact: the kinematics of its
 * two contour frames, those frames as drawings, and separate arrows for normal and tangential
 * force. The contact and the base's link point to the same object, and resolveLink() restores that
 * after a path has been resolved. Both init() and plot() treat the kinematic columns before
 * calling the base, which keeps labels and values in the same order.
 */
#include "kernel/observers/single_contact_observer.h"

#include "kernel/bodies/contour_frame.h"
#include "kernel/observers/contact_frame_rows.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/links/single_contact.h"
#include "kernel/utils/glimra_settings.h"
#include "kernel/utils/rotation.h"
#include "visualisation/arrow.h"
#include "visualisation/frame.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SingleContactObserver)

namespace {

} // namespace

// The two tables are indexed by the colour representation of the settings: 0 none, 1 norm of the
// force and, for the tangential force only, 2 stick or slip. Reordering the entries changes what a
// setting means.
SingleContactObserver::SingleContactObserver(const std::string &name)
    : MechanicalLinkObserver(name),
      evalGLMRNormalForceColorRepresentation{&SingleContactObserver::evalNone,
                                             &SingleContactObserver::evalAbsoluteNormalForce},
      evalGLMRTangentialForceColorRepresentation{&SingleContactObserver::evalNone,
                                                 &SingleContactObserver::evalAbsoluteTangentialForce,
                                                 &SingleContactObserver::evalStickSlip},
      frameRow(8, 0.0) {}

SingleContactObserver::~SingleContactObserver() = default;

void SingleContactObserver::setSingleContact(SingleContact *contact_) {
  contact = contact_;
  // The base must know the link too, because its resolveLink() keeps a link set in code when no
  // path is given.
  link = contact_;
}

void SingleContactObserver::resolveLink() {
  MechanicalLinkObserver::resolveLink();
  // Derived anew from the link, since a path may have replaced the one set in code. The cast gives
  // null for a link of another kind, which is then refused.
  contact = dynamic_cast<SingleContact *>(link);
  if (link && !contact)
    throwError("The mechanical link \"" + link->getPath() + "\" is not a single contact.");
}

void SingleContactObserver::init(InitStage stage, const InitConfigSet &config) {
  if (stage != plotting) {
    MechanicalLinkObserver::init(stage, config);
    return;
  }
  const bool kinematicsOn = getPlotFeature(plotRecursive);
  for (int k = 0; k < 6; ++k) {
    kinematics[k] = kinematicsOn && getPlotFeature(*contact_frame_rows::feature[k]);
    // A feature that is on gives two vectors, index 0 and 1 for the two contour frames. Entry 1 of
    // the table holds angles, hence its different labels.
    if (kinematics[k])
      for (int i = 0; i < 2; ++i)
        addToPlot(contact_frame_rows::name[k] + (" " + std::to_string(i)),
                  k == 1 ? std::vector<std::string>{"alpha", "beta", "gamma"}
                         : std::vector<std::string>{"x", "y", "z"});
  }
  // The arrows and frames below need the visualisation group, which exists only after this call.
  MechanicalLinkObserver::init(stage, config);
  if (!getPlotFeature(glimra))
    return;
  if (glimraContactFrame[0]) {
    addToGlimraGroup(glimraContactFrame[0], "Frame_A");
    addToGlimraGroup(glimraContactFrame[1], "Frame_B");
  }
  auto make = [&](const GlimraInteractionArrow &settings, std::vector<std::shared_ptr<Glimra::Arrow>> &arrows,
                  const std::string &prefix) {
    // Side 2 gives two arrows with suffixes 0 and 1. A single arrow has the suffix B, whichever
    // side it is on.
    const std::size_t a = settings.getSideOfInteraction() == 2 ? 2 : 1;
    arrows.resize(a);
    for (std::size_t i = 0; i < a; ++i)
      arrows[i] = addArrow(settings, prefix + (a == 1 ? std::string("B") : std::to_string(i)));
  };
  if (glmrNormalForce)
    make(*glmrNormalForce, glimraNormalForce, "NormalForce_");
  // Without friction directions the arrow list stays empty, and plot() tests for that.
  if (glmrTangentialForce && contact->getFrictionDirections() > 0)
    make(*glmrTangentialForce, glimraTangentialForce, "TangentialForce_");
}

void SingleContactObserver::tangentialForce(Vec3 &tangential) {
  const Mat3xV &D = contact->evalGlobalForceDirection();
  const Vec &laT = contact->evalGeneralizedTangentialForce();
  const int m = contact->getFrictionDirections();
  for (int r = 0; r < 3; ++r) {
    double s = 0;
    // Column 0 of D belongs to the normal force, so tangential component c uses column 1 + c. For
    // laT = (3, 4) the sum is 3 D(r, 1) + 4 D(r, 2). The second bound keeps the loop inside laT if
    // it is shorter than m; with no directions the result is zero.
    for (int c = 0; c < m && c < laT.size(); ++c)
      s += D(r, 1 + c) * laT(c);
    tangential(r) = s;
  }
}

double SingleContactObserver::evalAbsoluteNormalForce() {
  const Mat3xV &D = contact->evalGlobalForceDirection();
  const double laN = contact->evalGeneralizedNormalForce();
  // The norm of laN times column 0, without forming the vector. For a column of length 1 and laN =
  // -5 this is 5.
  return std::fabs(laN) * std::sqrt(D(0, 0) * D(0, 0) + D(1, 0) * D(1, 0) + D(2, 0) * D(2, 0));
}

double SingleContactObserver::evalAbsoluteTangentialForce() {
  Vec3 t(NONINIT);
  tangentialForce(t);
  return nrm2(t);
}

double SingleContactObserver::evalStickSlip() {
  // A regularized law keeps the tangential activity flag set: only a set-valued one sticks.
  return contact->isTangentialForceLawSetValued() && contact->isSticking() ? 1 : 0.5;
}

void SingleContactObserver::plot() {
  ContourFrame *const frames[2] = {contact->getContourFrame(0), contact->getContourFrame(1)};
  if (plotOn) {
    const SqrMat3 &A = outputFrame->evalOrientation();
    contact_frame_rows::plotKinematics(
        kinematics, frames, [&](const Vec3 &v) { plotInAxes(A, v); }, [&](const Vec3 &a) { Element::plot(a); });
  }
  if (drawOn) {
    if (glimraContactFrame[0]) contact_frame_rows::appendFrameRows(glimraContactFrame, frames, getTime(), 0, frameRow);
    auto draw = [&](const GlimraInteractionArrow &settings, std::vector<std::shared_ptr<Glimra::Arrow>> &arrows,
                    const Vec3 &f, const ColorFunction *table) {
      const unsigned s = settings.getSideOfInteraction();
      // Evaluated once per force, so both arrows of a pair get the same colour.
      const double color = (this->*table[settings.getColorRepresentation()])();
      for (std::size_t i = 0; i < arrows.size(); ++i) {
        // Side 0 has one arrow and starts at contour 1; the other sides start at contour 0. The
        // force acts with its sign on contour 1 and reversed on contour 0, so a pair shows equal
        // and opposite arrows.
        const int k = s == 0 ? static_cast<int>(i) + 1 : static_cast<int>(i);
        const double sigma = k == 1 ? 1 : -1;
        appendArrowRow(*arrows[i], contact->getContourFrame(k)->evalPosition(), sigma * f, color);
      }
    };
    if (glmrNormalForce && !glimraNormalForce.empty()) {
      const Mat3xV &D = contact->evalGlobalForceDirection();
      const double laN = contact->evalGeneralizedNormalForce();
      Vec3 f(NONINIT);
      for (int r = 0; r < 3; ++r)
        f(r) = laN * D(r, 0);
      draw(*glmrNormalForce, glimraNormalForce, f, evalGLMRNormalForceColorRepresentation);
    }
    if (glmrTangentialForce && !glimraTangentialForce.empty()) {
      Vec3 f(NONINIT);
      tangentialForce(f);
      draw(*glmrTangentialForce, glimraTangentialForce, f, evalGLMRTangentialForceColorRepresentation);
    }
  }
  // The base comes last, because its columns were registered after the kinematic ones.
  MechanicalLinkObserver::plot();
}

} // namespace Jorvak
