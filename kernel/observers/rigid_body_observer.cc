/*
 * Evaluates the kinetics of one rigid body at each plot step and writes them as columns and
 * arrows. init() resolves the body and frames, then at the plotting stage fixes which columns and
 * arrows exist. plot() calls computeQuantities() first, which leaves its results in members, and
 * then only reads those. The columns carry no key when they are filled, so plot() must push values
 * in exactly the order in which init() registered them.
 */
#include "kernel/observers/rigid_body_observer.h"

#include <cmath>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/system_membership.h"
#include "kernel/links/joint.h"
#include "kernel/utils/glimra_settings.h"
#include "visualisation/arrow.h"

using namespace talvix;

JORVAK_DEFINE_PLOTFEATURE(Jorvak, energy, Jorvak::jorvakNamespace)

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, RigidBodyObserver)

namespace {

// One arrow that is not a joint arrow: its XML child, the name of its drawing and the defaults for
// its settings. The table is indexed by Single, so a new enumerator needs a row at the same
// position.
struct SingleKind {
  const char *element, *name;
  GlimraArrow::Type type;
  GlimraArrow::ReferencePoint referencePoint;
};
// In the order of RigidBodyObserver::Single.
const SingleKind singleKind[6] = {
    {"enableGlimraWeight", "Weight", GlimraArrow::toHead, GlimraArrow::toPoint},
    {"enableGlimraAxisOfRotation", "AxisOfRotation", GlimraArrow::line, GlimraArrow::midPoint},
    {"enableGlimraMomentum", "Momentum", GlimraArrow::toHead, GlimraArrow::toPoint},
    {"enableGlimraAngularMomentum", "AngularMomentum", GlimraArrow::toDoubleHead, GlimraArrow::toPoint},
    {"enableGlimraDerivatveOfMomentum", "DerivativeOfMomentum", GlimraArrow::toHead, GlimraArrow::toPoint},
    {"enableGlimraDerivativeOfAngularMomentum", "DerivativeOfAngularMomentum", GlimraArrow::toDoubleHead,
     GlimraArrow::toPoint},
};

// The column groups after weight and joint: position/direction, momentum, angular momentum,
// the two derivatives.
const PlotFeatureEnum *const vectorFeature[5] = {&position, &velocity, &angularVelocity, &acceleration,
                                                 &angularAcceleration};

double dot3(const Vec3 &a, const Vec3 &b) { return a(0) * b(0) + a(1) * b(1) + a(2) * b(2); }

Vec3 cross3(const Vec3 &a, const Vec3 &b) {
  Vec3 c(NONINIT);
  c(0) = a(1) * b(2) - a(2) * b(1);
  c(1) = a(2) * b(0) - a(0) * b(2);
  c(2) = a(0) * b(1) - a(1) * b(0);
  return c;
}

// Θ_W x = A Θ Aᵀ x, without forming Θ_W.
Vec3 inertiaTimes(const SqrMat3 &A, const SymMat3 &Theta, const Vec3 &x) {
  // Three matrix-vector products: local is x in the axes of A, t is Theta applied there, and y is
  // t turned back into world axes. Theta can therefore stay constant in body axes.
  Vec3 local(NONINIT), y(NONINIT);
  for (int i = 0; i < 3; ++i)
    local(i) = A(0, i) * x(0) + A(1, i) * x(1) + A(2, i) * x(2);
  Vec3 t(NONINIT);
  for (int i = 0; i < 3; ++i)
    t(i) = Theta(i, 0) * local(0) + Theta(i, 1) * local(1) + Theta(i, 2) * local(2);
  for (int i = 0; i < 3; ++i)
    y(i) = A(i, 0) * t(0) + A(i, 1) * t(1) + A(i, 2) * t(2);
  return y;
}

} // namespace

RigidBodyObserver::RigidBodyObserver(const std::string &name) : Observer(name) {}

RigidBodyObserver::~RigidBodyObserver() = default;

void RigidBodyObserver::initializeUsingXML(xercesc::DOMElement *element) {
  Observer::initializeUsingXML(element);
  saved_rigidBody = refOfChild(element, "rigidBody", true);
  saved_frameOfReference = refOfChild(element, "frameOfReference", false);
  saved_outputFrame = refOfChild(element, "outputFrame", false);
  auto single = [&](Single k) {
    if (xercesc::DOMElement *e = childNamed(element, singleKind[k].element)) {
      // Settings are created only when the child is present. A null pointer later means that this
      // arrow was not asked for, and both init() and plot() test for that.
      glmrSingle[k] = std::make_shared<GlimraArrow>(1, 1, singleKind[k].type, singleKind[k].referencePoint);
      glmrSingle[k]->initializeUsingXML(e);
    }
  };
  auto joint = [&](std::shared_ptr<GlimraInteractionArrow> &settings, const char *child, GlimraArrow::Type type) {
    if (xercesc::DOMElement *e = childNamed(element, child)) {
      // Built like the single arrows, but with a side of interaction, since a joint has entries on
      // two sides.
      settings = std::make_shared<GlimraInteractionArrow>(0, 1, 1, type, GlimraArrow::toPoint);
      settings->initializeUsingXML(e);
    }
  };
  // The order of the XML elements.
  single(weightArrow);
  joint(glmrJointForce, "enableGlimraJointForce", GlimraArrow::toHead);
  joint(glmrJointMoment, "enableGlimraJointMoment", GlimraArrow::toDoubleHead);
  for (Single k : {axisArrow, momentumArrow, angularMomentumArrow, derivativeOfMomentumArrow,
                   derivativeOfAngularMomentumArrow})
    single(k);
}

void RigidBodyObserver::setRigidBody(RigidBody *body_) {
  // The check comes before the assignment, so a refused body leaves the earlier one in place.
  refuseOtherSystemsWhereGiven(*this, {{body_, "body"}});
  body = body_;
}

void RigidBodyObserver::setFrameOfReference(Frame *frame) {
  refuseOtherSystemsWhereGiven(*this, {{frame, "frame"}});
  frameOfReference = frame;
}

void RigidBodyObserver::setOutputFrame(Frame *frame) {
  refuseOtherSystemsWhereGiven(*this, {{frame, "frame"}});
  outputFrame = frame;
}

void RigidBodyObserver::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    // A missing body is an error, whereas both frames fall back to the solver's frame "I".
    resolveObserved(body, saved_rigidBody, "Rigid body is not given!");
    resolveFrameOrI(frameOfReference, saved_frameOfReference);
    resolveFrameOrI(outputFrame, saved_outputFrame);
    // Runs after the paths are resolved, because elements found by path, and the default frame,
    // never went through the setters.
    refuseOtherSystems(*this, dynamicSystemSolver,
                       {{body, "body"}, {frameOfReference, "frame"}, {outputFrame, "frame"}});
    Observer::init(stage, config);
  } else if (stage == plotting) {
    plotOn = getPlotFeature(plotRecursive);
    drawOn = getPlotFeature(glimra);
    InverseKineticsJoint *joint = body->getJoint();
    // A body without a joint gives nJ = 0, so the joint loops do nothing.
    nJ = joint ? joint->getNumberOfForces() : 0;
    const bool forceOn = plotOn && getPlotFeature(force);
    // At first this means only that plotting is on and a joint exists. The moment switch is
    // derived from it in that state; it is narrowed to the force columns afterwards. Narrowing it
    // earlier would make the moment columns depend on the force feature.
    jointColumns = plotOn && joint;
    columns[0] = forceOn;
    columns[1] = jointColumns && getPlotFeature(moment);
    // columns[2] to columns[6] follow vectorFeature. The first of them switches two vectors,
    // position and direction of the screw axis; the other four switch one each.
    for (int k = 0; k < 5; ++k)
      columns[2 + k] = plotOn && getPlotFeature(*vectorFeature[k]);
    jointColumns = jointColumns && forceOn;
    if (columns[0])
      addToPlot("weight", xyzLabels);
    if (jointColumns)
      for (int i = 0; i < nJ; ++i)
        addToPlot("joint force " + std::to_string(i), xyzLabels);
    if (columns[1])
      for (int i = 0; i < nJ; ++i)
        addToPlot("joint moment " + std::to_string(i), xyzLabels);
    if (columns[2]) {
      addToPlot("position", xyzLabels);
      addToPlot("direction", xyzLabels);
    }
    const char *vectorName[4] = {"momentum", "angular momentum", "derivative of momentum",
                                 "derivative of angular momentum"};
    for (int k = 0; k < 4; ++k)
      if (columns[3 + k])
        addToPlot(vectorName[k], xyzLabels);
    energyOn = plotOn && getPlotFeature(energy);
    if (energyOn) {
      addToPlot("kinetic energy");
      addToPlot("potential energy");
      addToPlot("total energy");
    }
    // Stands between the columns and the arrows on purpose: the columns have to be registered
    // before the plot group and series are set up, and addArrow() needs the visualisation group
    // created here.
    Observer::init(stage, config);
    if (drawOn) {
      if (glmrSingle[weightArrow])
        glimraSingle[weightArrow] = addArrow(*glmrSingle[weightArrow], singleKind[weightArrow].name);
      auto jointArrows = [&](const std::shared_ptr<GlimraInteractionArrow> &settings,
                             std::vector<std::shared_ptr<Glimra::Arrow>> &arrows, const char *arrowName) {
        if (!settings || !joint)
          return;
        // Side 2 means both sides and gives two arrows, JointForce0 and JointForce1; otherwise
        // there is one, named JointForce.
        const std::size_t n = settings->getSideOfInteraction() == 2 ? 2 : 1;
        arrows.resize(n);
        for (std::size_t k = 0; k < n; ++k)
          arrows[k] = addArrow(*settings, indexedDrawingName(arrowName, k, n));
      };
      jointArrows(glmrJointForce, glimraJointForce, "JointForce");
      jointArrows(glmrJointMoment, glimraJointMoment, "JointMoment");
      for (int k = axisArrow; k <= derivativeOfAngularMomentumArrow; ++k)
        if (glmrSingle[k])
          glimraSingle[k] = addArrow(*glmrSingle[k], singleKind[k].name);
    }
    // Keeps a pointer to the environment's vector, not a copy, and computeQuantities()
    // dereferences it. It is set even when no column or arrow is on, since plot() computes the
    // quantities regardless.
    gravity = &dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity();
  } else if (stage == unknownStage) {
    Observer::init(stage, config);
    // Only joint arrows are checked here; joint columns do not raise this error.
    if ((glmrJointForce || glmrJointMoment) && !dynamicSystemSolver->getInverseKinetics())
      throwError("(RigidBodyObserver::init()): inverse kinetics not enabled");
  } else
    Observer::init(stage, config);
}

void RigidBodyObserver::computeQuantities() {
  Frame *C = body->getFrameC();
  const double m = body->getMass();
  const Vec3 &rS = C->evalPosition();
  const SqrMat3 &AC = C->evalOrientation();
  const Vec3 &vS = C->evalVelocity();
  const Vec3 &om = C->evalAngularVelocity();
  const Vec3 &aS = C->evalAcceleration();
  const Vec3 &psi = C->evalAngularAcceleration();
  const Vec3 &rR = frameOfReference->evalPosition();
  const Vec3 &vR = frameOfReference->evalVelocity();
  const Vec3 &aR = frameOfReference->evalAcceleration();
  const SymMat3 &Theta = body->getInertiaTensor();
  const Vec3 &g = *gravity;

  Vec3 rRS(NONINIT), dv(NONINIT), da(NONINIT);
  for (int i = 0; i < 3; ++i) {
    p(i) = m * vS(i);
    pd(i) = m * aS(i);
    W(i) = m * g(i);
    rRS(i) = rS(i) - rR(i);
    // Momentum relative to the moving reference point. With m = 2, rRS = (1, 0, 0) and a velocity
    // difference of (0, 3, 0), dv is (0, 6, 0) and its moment l is (0, 0, 6).
    dv(i) = m * (vS(i) - vR(i));
    da(i) = m * (aS(i) - aR(i));
  }
  const Vec3 Thom = inertiaTimes(AC, Theta, om);
  const Vec3 Thpsi = inertiaTimes(AC, Theta, psi);
  // gyro is the part of the derivative that comes from the inertia tensor turning with the body.
  // Differentiating rRS adds no term, because its rate is parallel to dv.
  const Vec3 l = cross3(rRS, dv), ld = cross3(rRS, da), gyro = cross3(om, Thom);
  for (int i = 0; i < 3; ++i) {
    L(i) = Thom(i) + l(i);
    Ld(i) = Thpsi(i) + gyro(i) + ld(i);
  }
  // The point of the screw axis nearest to S: v_S + ω × r = λ ω with ω · r = 0 gives
  // r = (ω × v_S)/|ω|².
  const double om2 = dot3(om, om);
  // Guards the divisions by om2 and n when the body barely turns. Example: om = (0, 0, 2) and vS =
  // (4, 0, 0) give r = (0, 8, 0), so the axis passes through rS + (0, 2, 0) with direction (0, 0,
  // 1).
  if (std::sqrt(om2) > 1e-8) {
    const Vec3 r = cross3(om, vS);
    const double n = std::sqrt(om2);
    for (int i = 0; i < 3; ++i) {
      rA(i) = rS(i) + r(i) / om2;
      e(i) = om(i) / n;
    }
  } else {
    rA = rS;
    e.init(0);
  }
  T = 0.5 * (m * dot3(vS, vS) + dot3(om, Thom));
  // Zero at the world origin, not at the frame of reference. With m = 2, g = (0, 0, -10) and rS =
  // (0, 0, 3), V is 60.
  V = -m * dot3(g, rS);
}

void RigidBodyObserver::plot() {
  computeQuantities();
  InverseKineticsJoint *joint = body->getJoint();
  if (plotOn) {
    // Only the orientation of the output frame is used. The axis point is therefore turned into
    // its axes but still measured from the world origin.
    const SqrMat3 &A = outputFrame->evalOrientation();
    if (columns[0])
      plotInAxes(A, W);
    if (jointColumns)
      for (int i = 0; i < nJ; ++i)
        plotInAxes(A, joint->evalForce(i));
    if (columns[1])
      for (int i = 0; i < nJ; ++i)
        plotInAxes(A, joint->evalMoment(i));
    if (columns[2]) {
      plotInAxes(A, rA);
      plotInAxes(A, e);
    }
    const Vec3 *vector[4] = {&p, &L, &pd, &Ld};
    for (int k = 0; k < 4; ++k)
      if (columns[3 + k])
        plotInAxes(A, *vector[k]);
    if (energyOn) {
      plotVector.push_back(T);
      plotVector.push_back(V);
      plotVector.push_back(T + V);
    }
  }
  if (drawOn) {
    const Vec3 &rS = body->getFrameC()->evalPosition();
    const Vec3 &rR = frameOfReference->evalPosition();
    // The last argument is the colour value used when the colour representation is 0; otherwise
    // the norm of the vector is taken.
    auto draw = [&](Single k, const Vec3 &point, const Vec3 &vector, double none) {
      if (glimraSingle[k])
        appendArrowRow(*glimraSingle[k], point, vector, glmrSingle[k]->getColorRepresentation() ? nrm2(vector) : none);
    };
    draw(weightArrow, rS, W, 1);
    if (joint) {
      auto jointRows = [&](const std::shared_ptr<GlimraInteractionArrow> &settings,
                           std::vector<std::shared_ptr<Glimra::Arrow>> &arrows, bool forces) {
        if (!settings)
          return;
        // Side 0 draws entry 1, side 1 draws entry 0, and side 2 draws both from 0 upwards.
        const std::size_t offset = settings->getSideOfInteraction() == 0 ? 1 : 0;
        for (std::size_t k = 0; k < arrows.size(); ++k) {
          const int j = static_cast<int>(k + offset);
          // A joint with a single force has no entry 1, so an arrow for that side gets no row.
          if (j >= nJ)
            break;
          const Vec3 &v = forces ? joint->evalForce(j) : joint->evalMoment(j);
          appendArrowRow(*arrows[k], joint->getPointOfApplication(j)->evalPosition(), v,
                         settings->getColorRepresentation() ? nrm2(v) : 1);
        }
      };
      jointRows(glmrJointForce, glimraJointForce, true);
      jointRows(glmrJointMoment, glimraJointMoment, false);
    }
    // Momentum and its derivative are drawn at the centre of gravity, the angular ones at the
    // reference origin about which they are taken.
    draw(axisArrow, rA, e, 0);
    draw(momentumArrow, rS, p, 1);
    draw(angularMomentumArrow, rR, L, 1);
    draw(derivativeOfMomentumArrow, rS, pd, 1);
    draw(derivativeOfAngularMomentumArrow, rR, Ld, 1);
  }
  // Comes last, when plotVector and the arrows hold all values of this step.
  Observer::plot();
}

} // namespace Jorvak
