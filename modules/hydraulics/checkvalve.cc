/*
 * Assembles a ball check valve from seven child elements and wires them together during
 * initialization. The constructor creates and registers the children; the setters and the XML
 * reader store values or pass them on. In the resolveStringRef stage init turns these values into
 * frames, contours and connections, so whatever the geometry uses must be set before. In preInit
 * the line's end nodes receive the areas through which their pressures act on the ball. From then
 * on the parts form a loop: pressures and spring move the ball, xOpen measures its travel, and the
 * line takes that travel as its opening.
 */
#include "modules/hydraulics/checkvalve.h"

#include <cmath>
#include <sstream>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/point.h"
#include "kernel/core/plot_feature.h"
#include "kernel/functions/kinematic/linear_translation.h"
#include "kernel/laws/constitutive_laws.h"
#include "kernel/links/contact.h"
#include "kernel/links/spring_damper.h"
#include "kernel/observers/contact_observer.h"
#include "kernel/utils/glimra_settings.h"
#include "kernel/utils/rotation.h"
#include "modules/control/object_sensors.h"
#include "modules/control/signal_function.h"
#include "modules/hydraulics/closable_pressure_losses.h"
#include "modules/hydraulics/mechanical_nodes.h"
#include "modules/hydraulics/rigid_lines.h"
#include "modules/hydraulics/xml_reading.h"
#include "visualisation/frame.h"
#include "visualisation/frustum.h"
#include "visualisation/object_factory.h"
#include "visualisation/sphere.h"

using namespace talvix;

namespace JorvakHydraulics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, Checkvalve)

constexpr double pi = 3.141592653589793;

namespace {

// x along the seat's axis.
Vec3 at(double x) {
  Vec3 r;
  r(0) = x;
  return r;
}

// The coil spring's colour representation "absoluteForce" (its place in the list of names).
constexpr unsigned absoluteForce = 4;

} // namespace

// ---- colorLink ----------------------------------------------------------------------------

colorLink::colorLink(const std::string &name, std::shared_ptr<Glimra::Sphere> sphere_, ClosableRigidLine *line_)
    : Link(name), sphere(std::move(sphere_)), line(line_) {}

colorLink::~colorLink() = default;

void colorLink::plot() {
  Link::plot();
  sphere->setDynamicColor(line->isClosed() ? 0.9 : 0.1);
}

// ---- Checkvalve ---------------------------------------------------------------------------

Checkvalve::Checkvalve(const std::string &name)
    : Group(name),
      line(new ClosableRigidLine("Line")),
      ballSeat(new Jorvak::RigidBody("BallSeat")),
      ball(new Jorvak::RigidBody("Ball")),
      seatContact(new Jorvak::Contact("SeatContact")),
      maximalContact(new Jorvak::Contact("MaximalContact")),
      spring(new Jorvak::DirectionalSpringDamper("Spring")),
      xOpen(new JorvakControl::GeneralizedPositionSensor("xOpen")) {
  // The members stay plain handles to the children registered here; no method replaces them later.
  addObject(line);
  addObject(ballSeat);
  addObject(ball);
  addLink(seatContact);
  addLink(maximalContact);
  addLink(spring);
  addLink(xOpen);
  // The line's opening is the ball's travel.
  line->setFunction(new JorvakControl::SignalFunction<double(double)>(xOpen));
}

Checkvalve::~Checkvalve() = default;

// Moving the seat moves the whole valve, since the line, the ball and the spring mount all hang on
// the seat's frame C. A basisFrame path read from XML replaces this frame during init.
void Checkvalve::setFrameOfReference(Jorvak::Frame *frame) { ballSeat->setFrameOfReference(frame); }
void Checkvalve::setLineLength(double l) { line->setLength(l); }
void Checkvalve::setLineDiameter(double d) { line->setDiameter(d); }
void Checkvalve::setLinePressureLoss(CheckvalveClosablePressureLoss *law) { line->setClosablePressureLoss(law); }
void Checkvalve::setLineMinimalXOpen(double x) { line->setMinimalChecksizeValue(x); }
void Checkvalve::setLineSetValued(bool b) { line->setSetValued(b); }

// The mass is kept here as well because buildGeometry derives the ball's inertia from it. Setting
// it on the body alone, through getBall(), would leave the inertia at the old value.
void Checkvalve::setBallMass(double m) {
  ballMass = m;
  ball->setMass(m);
}

// Counted from the seated position: 0 is a ball on its seat, a positive x an already opened valve.
void Checkvalve::setBallInitialPosition(double x) { ball->setq0(Vec(1, INIT, x)); }

void Checkvalve::setSpringForceFunction(Jorvak::Function<double(double, double)> *f) {
  spring->setForceFunction(f);
  f->setParent(spring);
  f->setName("Force");
}

void Checkvalve::setSpringUnloadedLength(double l) { spring->setUnloadedLength(l); }
void Checkvalve::setSeatContactForceLaw(Jorvak::GeneralizedForceLaw *law) { seatContact->setNormalForceLaw(law); }
void Checkvalve::setSeatContactImpactLaw(Jorvak::GeneralizedImpactLaw *law) { seatContact->setNormalImpactLaw(law); }
void Checkvalve::setMaximalContactForceLaw(Jorvak::GeneralizedForceLaw *law) {
  maximalContact->setNormalForceLaw(law);
}
void Checkvalve::setMaximalContactImpactLaw(Jorvak::GeneralizedImpactLaw *law) {
  maximalContact->setNormalImpactLaw(law);
}

// Values go through the same setters as in code. Only the path of the basis frame is stored for
// later, as the frame it names is looked up in init.
void Checkvalve::initializeUsingXML(xercesc::DOMElement *element) {
  Element::initializeUsingXML(element);
  if (auto *e = Xml::child(element, "basisFrame")) basisFramePath = Plexary::wrapElement(e)->getAttribute("ref");
  auto *l = Xml::required(element, "RigidLine");
  setLineLength(Xml::requiredAbove(l, "length", 0));
  setLineDiameter(Xml::requiredAbove(l, "diameter", 0));
  auto *law = Xml::required(l, "checkvalvePressureLoss");
  setLinePressureLoss(Xml::createFrom<CheckvalveClosablePressureLoss>(law));
  setLineMinimalXOpen(Xml::requiredAtLeast(law, "minimalXOpen", 0));
  // The mere presence of the element switches this on; its content is not read. The enableGlimra
  // elements below work the same way.
  setLineSetValued(Xml::child(law, "setValued") != nullptr);
  auto *b = Xml::required(element, "Ball");
  setBallMass(Xml::requiredAbove(b, "mass", 0));
  if (auto *e = Xml::child(b, "initialPosition")) setBallInitialPosition(Plexary::wrapElement(e)->getText<double>());
  auto *s = Xml::required(element, "Spring");
  setSpringForceFunction(Xml::createRequired<Jorvak::Function<double(double, double)>>(s, "forceFunction"));
  if (auto *e = Xml::child(s, "unloadedLength")) setSpringUnloadedLength(Jorvak::readAtLeast(e, 0));
  // Shared by both contacts: the force law is mandatory, while a missing impact law leaves the
  // contact's own setting untouched.
  auto contactLaws = [](xercesc::DOMElement *c, auto setForce, auto setImpact) {
    setForce(Xml::createRequired<Jorvak::GeneralizedForceLaw>(c, "contactForceLaw"));
    if (auto *e = Xml::child(c, "contactImpactLaw")) setImpact(Xml::createFrom<Jorvak::GeneralizedImpactLaw>(e));
  };
  contactLaws(
      Xml::required(element, "SeatContact"), [&](auto *f) { setSeatContactForceLaw(f); },
      [&](auto *i) { setSeatContactImpactLaw(i); });
  // The ball's travel: a negative one puts the stop behind the seat and the valve never opens.
  maximalOpening = Xml::requiredAtLeast(element, "maximalOpening", 0);
  contactLaws(
      Xml::required(element, "MaximalOpeningContact"), [&](auto *f) { setMaximalContactForceLaw(f); },
      [&](auto *i) { setMaximalContactImpactLaw(i); });
  enableGlimra(Xml::child(element, "enableGlimraBodies") != nullptr,
               Xml::child(element, "enableGlimraFrames") != nullptr,
               Xml::child(element, "enableGlimraArrows") != nullptr);
}

// Creates new frames, contours and, if drawn, links and observers at each call, so it must run
// once only; init calls it in a single stage. Line, ball and maximal opening must have their final
// values by then.
void Checkvalve::buildGeometry() {
  // The line's own setter can be reached through getLine(), so the kind of law is checked here.
  // The static_cast in init relies on this check.
  auto *law = dynamic_cast<CheckvalveClosablePressureLoss *>(line->getClosablePressureLoss());
  if (!law) throwError("needs a check-valve pressure loss of its line.");
  const double rBall = law->getBallRadius(), d = line->getDiameter();
  // asin of more than 1: the ball would fall through the bore.
  if (!(rBall >= d / 2)) {
    // The negated comparison also brings a NaN radius or diameter here, which a plain "smaller
    // than" would let pass.
    std::ostringstream s;
    s << "The ball radius " << rBall << " m is smaller than half the line diameter " << d
      << " m: the ball cannot seat.";
    throwError(s.str());
  }
  // For rBall = 5 mm and d = 6 mm the sine is 0.6 and the cosine 0.8, so the centre rests 4 mm
  // from the ring.
  h0 = rBall * std::cos(std::asin(d / 2 / rBall));
  const double xMax = maximalOpening;
  Jorvak::Frame *C = ballSeat->getFrame("C");

  line->setFrameOfReference(C);
  line->setDirection(at(1));

  // The seat is given no translation of its own and so stays fixed to its frame of reference; mass
  // and inertia can be zero.
  ballSeat->setMass(0);
  ballSeat->setInertiaTensor(SymMat3());
  ballSeat->setFrameForKinematics(C);
  // Origin of the ball's motion: with the ball's centre here the travel is zero.
  auto *ballMount = new Jorvak::FixedRelativeFrame("BallMount", at(h0), SqrMat3(EYE), C);
  // The ball's outer point lies at h0 + rBall + travel, so the spring spans xMax − travel: with
  // xMax = 2 mm that is 2 mm on the seat and 0 at the stop.
  auto *springMount = new Jorvak::FixedRelativeFrame("SpringMount", at(h0 + rBall + xMax), SqrMat3(EYE), C);
  // The seat contact works on a straight line touching the ball's lowest point instead of on the
  // ring's edge. The gap then equals the travel exactly, and contact closes at travel 0.
  auto *seatFrame = new Jorvak::FixedRelativeFrame("ContourSeatFrame", at(h0 - rBall), SqrMat3(EYE), C);
  // The half turn about z reverses the x axis, so that the stop faces back towards the ball. Its
  // gap is xMax − travel.
  auto *maxFrame =
      new Jorvak::FixedRelativeFrame("ContourMaxOpeningFrame", at(h0 + rBall + xMax), Jorvak::BasicRotAKIz(pi), C);
  for (auto *f : {ballMount, springMount, seatFrame, maxFrame}) ballSeat->addFrame(f);
  auto *seat = new Jorvak::Line("ContourSeat", seatFrame);
  auto *stop = new Jorvak::Line("ContourMaxOpening", maxFrame);
  ballSeat->addContour(seat);
  ballSeat->addContour(stop);

  // Solid sphere, 2/5·m·r² about each axis: 0.01 kg and 5 mm give 1e-7 kg·m².
  SymMat3 theta;
  for (int i = 0; i < 3; ++i) theta(i, i) = 0.4 * ballMass * rBall * rBall;
  ball->setInertiaTensor(theta);
  ball->setFrameOfReference(ballMount);
  ball->setFrameForKinematics(ball->getFrame("C"));
  // A single column along x leaves the ball one degree of freedom, which is why the position read
  // by xOpen is the travel itself.
  Mat3xV direction(1, INIT, 0.);
  direction(0, 0) = 1;
  auto *translation = new Jorvak::LinearTranslation<VecV>(direction);
  ball->setTranslation(translation);
  translation->setName("GeneralTranslation");
  auto *ballContour = new Jorvak::Circle("ContourBall", rBall, true);
  ball->addContour(ballContour);
  // The two points where the line's pressures act: LowPressureSide faces the seat and the bore,
  // HighPressureSide the spring.
  ball->addFrame(new Jorvak::FixedRelativeFrame("LowPressureSide", at(-rBall), SqrMat3(EYE), ball->getFrame("C")));
  ball->addFrame(new Jorvak::FixedRelativeFrame("HighPressureSide", at(rBall), SqrMat3(EYE), ball->getFrame("C")));

  seatContact->connect(seat, ballContour);
  maximalContact->connect(stop, ballContour);
  spring->connect(ball->getFrame("HighPressureSide"), springMount);
  spring->setForceDirection(at(1));
  xOpen->setObject(ball);

  if (glimraBodies) {
    auto frustum = Glimra::ObjectFactory::create<Glimra::Frustum>();
    frustum->setBaseRadius(rBall);
    frustum->setTopRadius(rBall);
    frustum->setHeight(line->getLength());
    frustum->setInnerBaseRadius(d / 2);
    frustum->setInnerTopRadius(d / 2);
    // A quarter turn about y brings the z axis onto x, the axis of the valve.
    frustum->setInitialRotation(0, pi / 2, 0);
    ballSeat->setGlimraRigidBody(frustum);
    auto sphere = Glimra::ObjectFactory::create<Glimra::Sphere>();
    sphere->setRadius(rBall);
    ball->setGlimraRigidBody(sphere);
    // This link comes into being after init has handed the solver to the seven children, so it has
    // to be given the solver separately. The observers below need the same.
    auto *colour = new colorLink("BallColorLink", sphere, line);
    addLink(colour);
    if (auto *sys = getDynamicSystemSolver()) colour->setDynamicSystemSolver(sys);
    // 5 coils around the travel, coloured by the force that closes the valve.
    spring->setGlimraCoilSpring(std::make_shared<Jorvak::GlimraCoilSpring>(
        0.5 * rBall, 0.05 * xMax, 1, 5, -1, Jorvak::GlimraCoilSpring::tube, absoluteForce, 0, 1));
  }
  if (glimraArrows) {
    ballContour->enableGlimra(Jorvak::GlimraColoredBody());
    for (auto [name, contact] : {std::pair<const char *, Jorvak::Contact *>{"MaxContactObserver", maximalContact},
                                 {"SeatContactObserver", seatContact}}) {
      auto *observer = new Jorvak::ContactObserver(name);
      observer->setDynamicSystemSolver(getDynamicSystemSolver());
      observer->setContact(contact);
      auto points = Glimra::ObjectFactory::create<Glimra::Frame>();
      points->setSize(0.125 * rBall);
      points->setOffset(1);
      observer->setGlimraContactPoints(points);
      addObserver(observer);
    }
  }
  if (glimraFrames)
    for (Jorvak::Frame *f : {static_cast<Jorvak::Frame *>(ballMount), static_cast<Jorvak::Frame *>(springMount),
                             ball->getFrame("C")}) {
      auto frame = Glimra::ObjectFactory::create<Glimra::Frame>();
      frame->setSize(0.5 * rBall);
      frame->setOffset(1);
      f->setGlimraFrame(frame);
    }
}

// Two stages get extra work, the others go straight to the group. The order within each stage
// matters.
void Checkvalve::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    // The children need the solver before buildGeometry connects them.
    for (Jorvak::Element *e : std::initializer_list<Jorvak::Element *>{line, ballSeat, ball, seatContact,
                                                                         maximalContact, spring, xOpen})
      e->setDynamicSystemSolver(getDynamicSystemSolver());
    // Runs before Group::init so that the elements added here take part in this stage along with
    // the rest.
    buildGeometry();
    if (!basisFramePath.empty()) ballSeat->setFrameOfReference(getByPath<Jorvak::Frame>(basisFramePath));
    Group::init(stage, config);
  } else if (stage == preInit) {
    Group::init(stage, config);
    auto mechanical = [&](HNode *node) {
      // An unconnected end gives a null node; the cast keeps it null, and it is reported as
      // "(none)" rather than dereferenced.
      auto *m = dynamic_cast<HNodeMec *>(node);
      if (!m)
        throwError("Hydraulic Node \"" + (node ? node->getPath() : std::string("(none)")) +
                   "\" connected to this Checkvalve has to be of Type \"HNodeMec\"!");
      return m;
    };
    HNodeMec *from = mechanical(line->getFromNode());
    HNodeMec *to = mechanical(line->getToNode());
    // The unchecked cast holds because buildGeometry, in the earlier stage, has thrown for any
    // other kind of law.
    auto *law = static_cast<CheckvalveClosablePressureLoss *>(line->getClosablePressureLoss());
    double area = law->calcBallForceArea();
    // A negative area means that the law has none of its own; the cross-section of the bore is
    // used instead, about 28.3 mm² for d = 6 mm.
    if (area < 0) area = pi * line->getDiameter() * line->getDiameter() / 4;
    // The from node pushes along +x and opens the valve.
    fromNodeAreaIndex = static_cast<int>(
        from->addTransMecArea(ball->getFrame("LowPressureSide"), at(1), area, false));
    // The to node pushes along −x with the same area and closes it, so equal pressures cancel and
    // only their difference moves the ball.
    toNodeAreaIndex = static_cast<int>(
        to->addTransMecArea(ball->getFrame("HighPressureSide"), Vec3(std::vector<double>{-1, 0, 0}), area, false));
  } else
    Group::init(stage, config);
}

} // namespace JorvakHydraulics
