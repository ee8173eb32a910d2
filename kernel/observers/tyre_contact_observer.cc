/*
 * Observes a tyre contact: it writes the kinematics of the two contact frames as columns and draws
 * the frames and up to six arrows, three for forces and three for moments. Reading the XML creates
 * settings only for the arrows asked for, and resolveLink() narrows the base class's link to a
 * tyre contact, which has to happen before init() uses it. The plotting stage then adds columns
 * and arrows, and plot() fills them in the same order. One table, indexed by the kind of force,
 * ties the XML element, the arrow's name and its direction together.
 */
#include "kernel/observers/tyre_contact_observer.h"

#include "kernel/bodies/contour_frame.h"
#include "kernel/observers/contact_frame_rows.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/links/tyre_contact.h"
#include "kernel/utils/glimra_settings.h"
#include "kernel/utils/rotation.h"
#include "visualisation/arrow.h"
#include "visualisation/frame.h"
#include "visualisation/object_factory.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TyreContactObserver)

namespace {

// A kind's XML element, the stem of its arrow names, whether it is drawn as a moment, and the axis
// it acts along.
struct KindTable {
  const char *element, *prefix;
  bool moment;
  int direction; // column of the force-direction matrix
};
// plot() casts the row index to Kind, so the rows have to stay in the order of its enumerators. A
// moment shares its direction column with the force along the same axis: overturning moment and
// longitudinal force both use column 0.
const KindTable kinds[6] = {
    {"enableGlimraNormalForce", "NormalForce_", false, 2},
    {"enableGlimraLongitudinalForce", "LongitudinalForce_", false, 0},
    {"enableGlimraLateralForce", "LateralForce_", false, 1},
    {"enableGlimraOverturningMoment", "OverturningMoment_", true, 0},
    {"enableGlimraRollingResistanceMoment", "RollingResistanceMoment_", true, 1},
    {"enableGlimraAligningMoment", "AligningMoment_", true, 2},
};

} // namespace

// The eight values of a frame row are allocated once here and reused by each plot step.
TyreContactObserver::TyreContactObserver(const std::string &name) : MechanicalLinkObserver(name), frameRow(8, 0.0) {}

TyreContactObserver::~TyreContactObserver() = default;

void TyreContactObserver::initializeUsingXML(xercesc::DOMElement *element) {
  MechanicalLinkObserver::initializeUsingXML(element);
  // One element configures both frames. The second drawing is created from the first, since each
  // needs its own object in the group, Frame_A and Frame_B.
  if (xercesc::DOMElement *e = childNamed(element, "enableGlimraContactPoints")) {
    GlimraFrame frame(1, 1);
    frame.initializeUsingXML(e);
    glimraContactFrame[0] = frame.createGlimra();
    glimraContactFrame[1] = Glimra::ObjectFactory::create(glimraContactFrame[0]);
  }
  // Kinds without an element keep a null pointer, which init() and plot() take as "not drawn".
  for (int k = 0; k < 6; ++k)
    if (xercesc::DOMElement *e = childNamed(element, kinds[k].element)) {
      settings[k] = std::make_shared<GlimraInteractionArrow>(
          0, 1, 1, kinds[k].moment ? GlimraArrow::toDoubleHead : GlimraArrow::toHead, GlimraArrow::toPoint);
      settings[k]->initializeUsingXML(e);
    }
}

void TyreContactObserver::resolveLink() {
  MechanicalLinkObserver::resolveLink();
  tyreContact = dynamic_cast<TyreContact *>(link);
  // A null link passes without an error here; only a link of another type is refused.
  if (link && !tyreContact) throwError("The mechanical link \"" + link->getPath() + "\" is not a tyre contact.");
}

void TyreContactObserver::init(InitStage stage, const InitConfigSet &config) {
  if (stage == unknownStage) {
    // The aligning moment is the last generalized force: index 5 if there are six of them, index 3
    // if there are four.
    aligningMomentIndex = tyreContact->getGeneralizedForceSize() - 1;
  } else if (stage == plotting) {
    const bool kinematicsOn = getPlotFeature(plotRecursive);
    for (int k = 0; k < 6; ++k) {
      // The flag is stored so that plot() writes exactly the columns added here; a mismatch would
      // shift all later columns.
      kinematics[k] = kinematicsOn && getPlotFeature(*contact_frame_rows::feature[k]);
      if (kinematics[k])
        for (int i = 0; i < 2; ++i) addToPlot(contact_frame_rows::name[k] + (" " + std::to_string(i)), {"x", "y", "z"});
    }
    MechanicalLinkObserver::init(stage, config);
    if (getPlotFeature(glimra)) {
      if (glimraContactFrame[0]) {
        addToGlimraGroup(glimraContactFrame[0], "Frame_A");
        addToGlimraGroup(glimraContactFrame[1], "Frame_B");
      }
      for (int k = 0; k < 6; ++k)
        if (settings[k]) {
          // Side 2 gives two arrows with the suffixes 0 and 1. Either single side gives one arrow
          // with the suffix B, even if it is drawn at point 0.
          const std::size_t n = settings[k]->getSideOfInteraction() == 2 ? 2 : 1;
          arrows[k].resize(n);
          for (std::size_t i = 0; i < n; ++i)
            arrows[k][i] = addArrow(*settings[k], kinds[k].prefix + (n == 1 ? std::string("B") : std::to_string(i)));
        }
    }
    // The base class has already handled this stage above; falling through would initialize it
    // twice.
    return;
  }
  MechanicalLinkObserver::init(stage, config);
}

double TyreContactObserver::generalizedForceOf(Kind k) {
  const VecV &la = tyreContact->evalGeneralizedForce();
  switch (k) {
    case normalForce: return la(2);
    case longitudinalForce: return la(0);
    case lateralForce: return la(1);
    // With fewer than six entries there is no overturning or rolling resistance moment, and both
    // read 0. Without the test, la(3) of a four-entry vector would return the aligning moment
    // instead.
    case overturningMoment: return aligningMomentIndex == 5 ? la(3) : 0;
    case rollingResistanceMoment: return aligningMomentIndex == 5 ? la(4) : 0;
    default: return la(aligningMomentIndex);
  }
}

void TyreContactObserver::plot() {
  ContourFrame *const frames[2] = {tyreContact->getContourFrame(0), tyreContact->getContourFrame(1)};
  if (plotOn) {
    // The first callback turns a vector into the axes of the output frame, the second writes its
    // values unchanged.
    const SqrMat3 &A = outputFrame->evalOrientation();
    contact_frame_rows::plotKinematics(
        kinematics, frames, [&](const Vec3 &v) { plotInAxes(A, v); }, [&](const Vec3 &a) { Element::plot(a); });
  }
  if (drawOn) {
    if (glimraContactFrame[0]) contact_frame_rows::appendFrameRows(glimraContactFrame, frames, getTime(), 1, frameRow);
    for (int k = 0; k < 6; ++k) {
      if (!settings[k] || arrows[k].empty()) continue;
      const double c = generalizedForceOf(static_cast<Kind>(k));
      const Mat3xV &D = tyreContact->evalGlobalForceDirection();
      const bool action = settings[k]->getSideOfInteraction() == 0;
      for (std::size_t n = 0; n < arrows[k].size(); ++n) {
        // `action` draws its one arrow at point 1, `reaction` its one at point 0, and `both` takes
        // points 0 and 1 in turn.
        const int j = action ? static_cast<int>(n) + 1 : static_cast<int>(n);
        // Point 0 gets the opposite of the force at point 1: with c = 100 and the direction (0, 1,
        // 0), the arrows are (0, 100, 0) at point 1 and (0, -100, 0) at point 0.
        const double s = j == 1 ? 1 : -1;
        Vec3 v(NONINIT);
        for (int r = 0; r < 3; ++r) v(r) = s * c * D(r, kinds[k].direction);
        appendArrowRow(*arrows[k][n], tyreContact->getContourFrame(j)->evalPosition(), v, 1);
      }
    }
  }
  // Comes last because init() added the kinematics columns before those of the base class.
  MechanicalLinkObserver::plot();
}

} // namespace Jorvak
