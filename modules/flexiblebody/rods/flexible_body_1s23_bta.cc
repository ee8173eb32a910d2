/*
 * Models a straight beam that bends in two directions and twists, with five coordinates at each
 * node and ten for each element. Its data come from XML or from setters; init then resets the
 * state at preInit and creates the elements at unknownStage. Questions about a point on the beam
 * are asked by arc length: elementAt finds the element and the local coordinate and refreshes the
 * element vectors, and the element does the evaluation. The Frame1s updates turn these results,
 * given in the body's frame, into world directions with R's orientation.
 */
#include "modules/flexiblebody/rods/flexible_body_1s23_bta.h"

#include <cmath>
#include <memory>

#include "kernel/core/admissible.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "matrix/to_string.h"
#include "modules/flexiblebody/element_scatter.h"
#include "modules/flexiblebody/namespace.h"
#include "modules/flexiblebody/node_frame.h"
#include "modules/flexiblebody/not_implemented.h"
#include "visualisation/object_factory.h"
#include "visualisation/spine_extrusion.h"

using talvix::Mat;
using talvix::Mat3xV;
using talvix::SqrMat3;
using talvix::SymMat;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

// Registers the class under its XML name, so that the object factory can create it from a model
// file.
JORVAK_OBJECTFACTORY_REGISTERCLASS(flexibleBodyNamespace, FlexibleBody1s23BTA)

FlexibleBody1s23BTA::FlexibleBody1s23BTA(const std::string &name) : FlexibleBody1s(name, true) {
  // Neighbouring elements share one node's five coordinates: M has half-bandwidth 9.
  setHalfBandwidth(9);
}

FlexibleBody1s23BTA::~FlexibleBody1s23BTA() = default;

// Sets the sizes and a zero state at once, so q0 and u0 fit before init runs. With 4 elements
// there are 5 nodes and 25 coordinates.
void FlexibleBody1s23BTA::setNumberElements(int n) {
  const std::string problem = Jorvak::settingIntegerAtLeast("numberOfElements", n, 1);
  if (!problem.empty()) throwError(problem);
  elementCount = n;
  qSize = 5 * n + 5;
  for (int &s : uSize) s = 5 * n + 5;
  q0.resize(qSize);
  u0.resize(uSize[0]);
  for (int i = 0; i < qSize; ++i) q0(i) = u0(i) = 0;
}

void FlexibleBody1s23BTA::calcSize() {
  nq = nu = 5 * elementCount + 5;
  numberOfNodes = elementCount + 1;
  updSize = false;
}

namespace {

xercesc::DOMElement *required(xercesc::DOMElement *parent, const char *name) {
  return Jorvak::getRequiredChild(parent, flexibleBodyNamespace % name);
}

} // namespace

void FlexibleBody1s23BTA::initializeUsingXML(xercesc::DOMElement *element) {
  FlexibleBody1s::initializeUsingXML(element);
  // The presence of an initial state is recorded here because setNumberElements, called next,
  // overwrites q0 and u0 with zeros. At preInit init uses the flag to warn the user.
  initialStateGiven = Plexary::wrapElement(element)->getFirstElementChildNamed(Jorvak::jorvakNamespace % "generalizedInitialPosition") ||
                      Plexary::wrapElement(element)->getFirstElementChildNamed(Jorvak::jorvakNamespace % "generalizedInitialVelocity");
  setNumberElements(Jorvak::readIntegerAtLeast(required(element, "numberOfElements"), 1));
  // The element length divides the stiffness: a length ≤ 0 gives no beam.
  length = Jorvak::readAbove(required(element, "length"), 0);
  // E and G are independent data (a composite or wood has E/G far from that of a metal); one
  // that is not positive gives no (or a negative) bending or torsional stiffness.
  E = Jorvak::readAbove(required(element, "youngsModulus"), 0);
  G = Jorvak::readAbove(required(element, "shearModulus"), 0);
  rho = Jorvak::readAbove(required(element, "density"), 0);
  A = Jorvak::readAbove(required(element, "crossSectionArea"), 0);
  auto *mi = Jorvak::getRequiredChild(element, flexibleBodyNamespace % "momentOfInertia");
  talvix::VecV I;
  Jorvak::readMatrixText(mi, I);
  // The count is checked before the entries are read by index; the order is I_y, I_z, I_0.
  if (I.size() != 3)
    throw Plexary::DOMEvalException("Three moments of inertia (I_y, I_z, I_0) are expected, not " +
                                        std::to_string(I.size()) + ".",
                                    mi);
  Jorvak::requireEntriesAbove(mi, I, 0);
  setMomentsInertia(I(0), I(1), I(2));
  torsionalDamping = Jorvak::readAtLeast(required(element, "torsionalDamping"), 0);
  if (auto *fs = Plexary::wrapElement(element)->getFirstElementChildNamed(flexibleBodyNamespace % "frames"))
    for (auto *f = fs->getFirstElementChild(); f; f = f->getNextElementSibling()) {
      if (Plexary::wrapElement(f)->getTagName() == flexibleBodyNamespace % "Frame1s") {
        auto frame = std::make_unique<Frame1s>(Plexary::wrapElement(f)->getAttribute("name"));
        // The unique_ptr owns the frame until it has been read and its parameter checked, so an
        // exception on the way frees it. The check uses length, which therefore has to be read
        // before the frames.
        frame->initializeUsingXML(f);
        // An arc length on the beam: before its start no element holds it.
        Jorvak::requireWithin(required(f, "parameter"), frame->getParameter(), 0, length);
        addFrame(frame.release());
      } else {
        std::unique_ptr<NodeBasedFrame> frame(Jorvak::ObjectFactory::createAndInit<NodeBasedFrame>(f));
        addFrame(frame.release());
      }
    }
  if (auto *gb = Plexary::wrapElement(element)->getFirstElementChildNamed(flexibleBodyNamespace % "glimraBody")) {
    xercesc::DOMElement *shape = gb->getFirstElementChild();
    if (!shape) throw Plexary::DOMEvalException("A SpineExtrusion element is expected here.", gb);
    std::shared_ptr<Glimra::SpineExtrusion> spine;
    // A failure to create the shape is reported again as an error at the XML element, naming the
    // tag that was found.
    try {
      spine = Glimra::ObjectFactory::create<Glimra::SpineExtrusion>(shape);
    } catch (const std::runtime_error &) {
      throw Plexary::DOMEvalException("A SpineExtrusion element is expected here, not " +
                                          (Plexary::X() % shape->getTagName()) + ".",
                                      shape);
    }
    spine->initializeUsingXML(shape);
    // Four intervals per element plus the end point: 10 elements give 41 spine points. It is set
    // after the XML has been read, so the number follows the element count.
    spine->setNumberOfSpinePoints(4 * elementCount + 1);
    glimraBody = spine;
  }
}

void FlexibleBody1s23BTA::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    if (elementCount < 1) throwError("The number of elements is not set (setNumberElements).");
    if (initialStateGiven)
      msg(Warn) << "The initial state given for the beam is replaced: it starts straight and at rest." << std::endl;
    // The model file's state is replaced by the straight beam at rest.
    for (int i = 0; i < qSize; ++i) q0(i) = u0(i) = 0;
  }
  FlexibleBody1s::init(stage, config);
  if (stage == unknownStage) {
    // BuildElement divides by elementLength, so lookups by arc length need this stage to have run.
    elementLength = length / elementCount;
    const SqrMat3 &T = R->evalOrientation();
    const Vec3 grav = dynamicSystemSolver ? dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity() : Vec3();
    Vec g(3);
    // Gravity is expressed in the body's frame as Tᵀ·grav. Without a solver grav is a default
    // Vec3.
    for (int i = 0; i < 3; ++i) g(i) = T(0, i) * grav(0) + T(1, i) * grav(1) + T(2, i) * grav(2);
    if (g(0) != 0 || g(1) != 0 || g(2) != 0)
      msg(Info) << "The beam carries no weight: gravity is not applied to it." << std::endl;
    // Elements of an earlier run through this stage are removed first. Otherwise the new ones
    // would be appended behind them, and element numbers would no longer match positions on the
    // beam.
    for (auto *d : discretization) delete d;
    discretization.clear();
    qElement.clear();
    uElement.clear();
    for (int i = 0; i < elementCount; ++i) {
      // The element receives products, not raw data: mass per length, the two bending stiffnesses,
      // rotary inertia per length and torsional stiffness.
      auto *e = new FiniteElement1s23BTA(elementLength, rho * A, E * Iy, E * Iz, rho * I0, G * I0, g);
      e->torsionalDamping = torsionalDamping;
      addElement(e);
      qElement.emplace_back(10);
      uElement.emplace_back(10);
    }
    updElements = true;
  }
}

// With elements of length 0.5, s = 1.2 gives element 2 and sLocal 0.2. At the far end of a beam of
// 4 such elements, s = 2 first gives element 4, which does not exist; it becomes element 3 with
// sLocal 0.5, its end.
void FlexibleBody1s23BTA::BuildElement(double s, double &sLocal, int &i) const {
  i = static_cast<int>(s / elementLength);
  sLocal = s - i * elementLength;
  if (i >= elementCount) {
    i = elementCount - 1;
    sLocal += elementLength;
  }
}

// Element 1 reads coordinates 5 to 14, element 2 reads 10 to 19. The shared 10 to 14 belong to the
// node between them, which keeps the beam continuous.
void FlexibleBody1s23BTA::BuildElements() {
  for (int i = 0; i < elementCount; ++i)
    for (int k = 0; k < 10; ++k) {
      qElement[i](k) = q(5 * i + k);
      uElement[i](k) = u(5 * i + k);
    }
  updElements = false;
}

// Element n's ten coordinates are the body's from 5n on.
void FlexibleBody1s23BTA::GlobalVectorContribution(int n, const Vec &locVec, Vec &gloVec) {
  // Local and global order agree, so the index map is the identity and just the offset 5n differs.
  // Entries of a shared node receive the sum of both neighbours.
  addElementVector(10, [](int i) { return i; }, 5 * n, locVec, gloVec);
}

void FlexibleBody1s23BTA::GlobalMatrixContribution(int n, const Mat &locMat, Mat &gloMat) {
  addElementMatrix(10, [](int i) { return i; }, 5 * n, 5 * n, locMat, gloMat);
}

// Two coordinates of one element are at most 9 apart, which is what the half-bandwidth set in the
// constructor relies on.
void FlexibleBody1s23BTA::GlobalMatrixContribution(int n, const SymMat &locMat, SymMat &gloMat) {
  addElementMatrix(10, [](int i) { return i; }, 5 * n, locMat, gloMat);
}

// Returns the element number and sLocal and makes sure qElement and uElement hold the current
// state, so callers may index them straight away.
int FlexibleBody1s23BTA::elementAt(double s, double &sLocal) {
  int i;
  BuildElement(s, sLocal, i);
  buildElementsIfNeeded();
  return i;
}

Vec FlexibleBody1s23BTA::getPositions(double s) {
  double sLocal;
  const int i = elementAt(s, sLocal);
  return element(i).getPositions(qElement[i], sLocal);
}

Vec FlexibleBody1s23BTA::getVelocities(double s) {
  double sLocal;
  const int i = elementAt(s, sLocal);
  return element(i).getVelocities(qElement[i], uElement[i], sLocal);
}

// Entries 3 to 5 of the element's position vector are the angles; 0 to 2 are the translations.
Vec3 FlexibleBody1s23BTA::getAngles(double s) {
  const Vec X = getPositions(s);
  Vec3 a;
  for (int k = 0; k < 3; ++k) a(k) = X(3 + k);
  return a;
}

SqrMat3 FlexibleBody1s23BTA::getOrientation(double s) {
  double sLocal;
  const int i = elementAt(s, sLocal);
  return element(i).getOrientation(qElement[i], sLocal);
}

namespace {

Vec3 turned(const SqrMat3 &T, double x, double y, double z) {
  Vec3 v;
  for (int r = 0; r < 3; ++r) v(r) = T(r, 0) * x + T(r, 1) * y + T(r, 2) * z;
  return v;
}

} // namespace

void FlexibleBody1s23BTA::updatePositions(Frame1s *frame) {
  const double s = frame->getParameter();
  const Vec X = getPositions(s);
  const SqrMat3 &T = R->evalOrientation();
  // The arc length s itself is the coordinate along the beam's axis, not X(0): bending and torsion
  // leave the point's axial place unchanged. Only X(1) and X(2) move it sideways.
  frame->setPosition(R->evalPosition() + turned(T, s, X(1), X(2)));
  const SqrMat3 Ae = getOrientation(s);
  SqrMat3 AW;
  // The element's orientation is relative to the body's frame, so the world orientation is the
  // product T·Ae, in this order.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) AW(r, c) = T(r, 0) * Ae(0, c) + T(r, 1) * Ae(1, c) + T(r, 2) * Ae(2, c);
  frame->setOrientation(AW);
}

void FlexibleBody1s23BTA::updateVelocities(Frame1s *frame) {
  const Vec V = getVelocities(frame->getParameter());
  const SqrMat3 &T = R->evalOrientation();
  frame->setVelocity(turned(T, V(0), V(1), V(2)));
  frame->setAngularVelocity(turned(T, V(3), V(4), V(5)));
}

// Fills the ten columns that belong to the element holding the frame; the frame depends on no
// other coordinates of the beam.
void FlexibleBody1s23BTA::updateJacobians(Frame1s *frame, int j) {
  double sLocal;
  const int i = elementAt(frame->getParameter(), sLocal);
  const Mat Je = element(i).JGeneralized(qElement[i], sLocal);
  const SqrMat3 &T = R->evalOrientation();
  // The beam's own coordinates are the last qSize columns. With off = 0 and element 2 the filled
  // columns are 10 to 19.
  const int cols = hSize[j], off = cols - qSize;
  Mat3xV JT(cols), JR(cols);
  for (int k = 0; k < 10; ++k) {
    const int c = off + 5 * i + k;
    for (int r = 0; r < 3; ++r) {
      // Je has one row per coordinate and one column per direction: 0 and 1 are the sideways
      // translations, 2 to 4 the rotations. T's first column is absent here because no coordinate
      // moves the point along the axis, in keeping with updatePositions.
      JT(r, c) = T(r, 1) * Je(k, 0) + T(r, 2) * Je(k, 1);
      JR(r, c) = T(r, 0) * Je(k, 2) + T(r, 1) * Je(k, 3) + T(r, 2) * Je(k, 4);
    }
  }
  frame->setJacobianOfTranslation(JT, j);
  frame->setJacobianOfRotation(JR, j);
}

void FlexibleBody1s23BTA::updateAccelerations(Frame1s *) {
  notImplemented(*this, "FlexibleBody1s23BTA::updateAccelerations");
}
void FlexibleBody1s23BTA::updateGyroscopicAccelerations(Frame1s *) {
  notImplemented(*this, "FlexibleBody1s23BTA::updateGyroscopicAccelerations");
}
// Kinematics are offered by arc length through Frame1s; the variants that take a node number end
// in notImplemented.
void FlexibleBody1s23BTA::updatePositions(int) { notImplemented(*this, "FlexibleBody1s23BTA::updatePositions"); }
void FlexibleBody1s23BTA::updateVelocities(int) { notImplemented(*this, "FlexibleBody1s23BTA::updateVelocities"); }
void FlexibleBody1s23BTA::updateAccelerations(int) {
  notImplemented(*this, "FlexibleBody1s23BTA::updateAccelerations");
}
void FlexibleBody1s23BTA::updateJacobians(int, int) { notImplemented(*this, "FlexibleBody1s23BTA::updateJacobians"); }
void FlexibleBody1s23BTA::updateGyroscopicAccelerations(int) {
  notImplemented(*this, "FlexibleBody1s23BTA::updateGyroscopicAccelerations");
}

} // namespace JorvakFlexibleBody
