/*
 * Runs a planar beam of finite elements: it sizes the state, creates the elements, gives each its
 * part of q and u, and turns their answers into positions, velocities and Jacobians in space. A
 * query at a contour parameter goes through locate, which refreshes the element copies and picks
 * an element and a local parameter; the element answers in R's plane, and R's orientation takes
 * the result out of it. Node queries skip the elements and read q and u directly. One index
 * mapping serves both directions, gathering element coordinates and scattering element vectors,
 * matrices and Jacobians. The element count and the length have to be set before an initial state
 * is computed or elements are created.
 */
#include "modules/flexiblebody/rcm/flexible_body_1s_21_rcm.h"

#include <cmath>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/numerics/epsroot.h"
#include "kernel/utils/utils.h"
#include "matrix/to_string.h"
#include "modules/flexiblebody/element_scatter.h"
#include "modules/flexiblebody/not_implemented.h"
#include "modules/flexiblebody/rcm/curve_file.h"

using namespace std;
using talvix::Mat;
using talvix::SymMat;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

FlexibleBody1s21RCM::FlexibleBody1s21RCM(const string &name, bool openStructure_) : FlexibleBody1s(name, openStructure_) {}

FlexibleBody1s21RCM::~FlexibleBody1s21RCM() = default;

// Discards any initial state set earlier, so it has to come before initRelaxed,
// importPositionVelocity or setq0. With n = 4 an open beam gets 23 coordinates, a ring 20.
void FlexibleBody1s21RCM::setNumberElements(int n) {
  numberOfElements = n;
  qSize = 5 * n + (openStructure ? 3 : 0);
  uSize[0] = uSize[1] = qSize;
  q0 <<= Vec(qSize);
  u0 <<= Vec(qSize);
  // q and u of a body outside a system (initInfo) take the new size too.
  q <<= q0;
  u <<= u0;
  updSize = true;
}

// A ring has as many nodes as elements, because its last element ends at node 0; an open beam has
// one node more.
void FlexibleBody1s21RCM::calcSize() {
  nq = nu = 5 * numberOfElements + (openStructure ? 3 : 0);
  numberOfNodes = numberOfElements + (openStructure ? 1 : 0);
  updSize = false;
}

void FlexibleBody1s21RCM::calcqSize() { qSize = 5 * numberOfElements + (openStructure ? 3 : 0); }

void FlexibleBody1s21RCM::calcuSize(int j) { uSize[j] = 5 * numberOfElements + (openStructure ? 3 : 0); }

// The value is kept for elements created later; elementsCreated is set by the unknownStage of
// init, so before that stage only the stored value changes.
void FlexibleBody1s21RCM::setCurlRadius(double R) {
  curlRadius = R;
  if (elementsCreated)
    for (int k = 0; k < numberOfElements; ++k) element(k).setCurlRadius(R);
}

void FlexibleBody1s21RCM::setMaterialDamping(double d) {
  materialDamping = d;
  if (elementsCreated)
    for (int k = 0; k < numberOfElements; ++k) element(k).setMaterialDamping(d);
}

void FlexibleBody1s21RCM::setLehrDamping(double D) {
  lehrDamping = D;
  if (elementsCreated)
    for (int k = 0; k < numberOfElements; ++k) element(k).setLehrDamping(D);
}

namespace {

// Column names of one plotted element. plot appends the vector of computeAdditionalElementData
// under them, so the order here has to match the order of that vector.
const char *const plotPrefixes[8] = {"eps (", "epsp(", "xS  (", "yS  (", "xSp (", "ySp (", "Dal (", "Dalp("};

} // namespace

void FlexibleBody1s21RCM::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit && numberOfElements <= 0)
    throwError("(FlexibleBody1s21RCM::init): Set number of finite elements! (" + to_string(numberOfElements) +
               " given, at least 1 needed)");
  // The element columns are registered before the base class adds its own; plot writes in the same
  // sequence, and swapping one without the other would shift the data under wrong headings.
  if (stage == plotting) {
    for (int i = 0; i < plottedElements.size(); ++i) {
      const int p = plottedElements(i);
      if (p < 0 || p >= numberOfElements)
        throwError("(FlexibleBody1s21RCM::init): plotted element " + to_string(p) + " is not one of the elements 0 … " +
                   to_string(numberOfElements - 1) + ".");
      for (const char *prefix : plotPrefixes) addToPlot(prefix + talvix::toString(p) + ")");
    }
    FlexibleBody1s::init(stage, config);
  } else if (stage == unknownStage) {
    FlexibleBody1s::init(stage, config);
    // Gravity in R's plane, R's stored orientation (R is stationary).
    const Vec3 &g = dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity();
    const talvix::SqrMat3 &AR = R->getOrientation();
    // The first two components of ARᵀ·g; the part normal to the plane is dropped because the beam
    // cannot move that way. With R's y axis along the world's z axis, g = (0, 0, −9.81) gives
    // gR(1) = −9.81. The sums rely on gR starting at zero.
    Vec gR(3);
    for (int k = 0; k < 3; ++k) {
      gR(0) += g(k) * AR(k, 0);
      gR(1) += g(k) * AR(k, 1);
    }
    createElements(gR, true);
    elementsCreated = true;
  } else
    FlexibleBody1s::init(stage, config);
}

// Appends to the element list and to qElement and uElement, which stay parallel: index k means the
// same element in all three. The count is checked first because the element length is a quotient
// by it.
void FlexibleBody1s21RCM::createElements(const Vec &gravity, bool handOverSettings) {
  if (numberOfElements <= 0)
    throwError("(FlexibleBody1s21RCM::init): Set number of finite elements! (" + to_string(numberOfElements) +
               " given, at least 1 needed)");
  elementLength = length / numberOfElements;
  for (int k = 0; k < numberOfElements; ++k) {
    auto *e = new FiniteElement1s21RCM(elementLength, crossSectionArea * density, youngsModulus * crossSectionArea,
                                       youngsModulus * momentOfInertia, gravity);
    addElement(e);
    qElement.push_back(Vec(e->getqSize()));
    uElement.push_back(Vec(e->getuSize()));
    if (!handOverSettings) continue;
    // The default of 0 means that no curl was asked for; such a radius is not handed over and the
    // element keeps its own curvature.
    if (std::fabs(curlRadius) > Jorvak::epsroot) e->setCurlRadius(curlRadius);
    e->setMaterialDamping(materialDamping);
    e->setLehrDamping(lehrDamping);
  }
  // Element k couples the coordinates 5k … 5k+7: a band of half-bandwidth 7. A ring's last
  // element couples its five coordinates, the last rows, to node 0: border rows.
  setHalfBandwidth(7, openStructure ? 0 : 5);
}

// Zero gravity stands in for the environment, which needs a system. elementsCreated stays false,
// so initRelaxed still takes effect afterwards.
void FlexibleBody1s21RCM::initInfo() {
  FlexibleBody1s::init(unknownStage, Jorvak::InitConfigSet());
  createElements(Vec(3), false);
}

// Returns silently once the elements exist. Otherwise it overwrites both q0 and u0, so initial
// velocities have to be set after it.
void FlexibleBody1s21RCM::initRelaxed(double alpha) {
  if (elementsCreated) return;
  if (numberOfElements == 0) throwError("(FlexibleBody1s21RCM::initRelaxed): Set number of finite elements!");
  const int n = numberOfElements;
  Vec Q(q0.size());
  if (openStructure) {
    // Nodes lie at equal distances on a line through R's origin, all with the angle alpha; the
    // bending coordinates stay zero.
    for (int i = 0; i <= n; ++i) {
      Q(5 * i) = length / n * i * std::cos(alpha);
      Q(5 * i + 1) = length / n * i * std::sin(alpha);
      Q(5 * i + 2) = alpha;
    }
  } else {
    // The circumference of the circle with radius R0 equals the beam's length, so the ring starts
    // without mean stretch along the arc.
    const double R0 = length / (2 * M_PI), l0 = length / n;
    // Distance from the circle to a point l0/4 along the tangent at an element's middle, used as
    // the deflection at both quarter points. For length 2π and n = 4, R0 = 1 and l0/4 ≈ 0.393, so
    // a0 = √(0.154 + 1) − 1 ≈ 0.074.
    const double a0 = std::sqrt(l0 * l0 / 16 + R0 * R0) - R0;
    for (int i = 0; i < n; ++i) {
      const double theta = 2 * M_PI * i / n;
      Q(5 * i) = R0 * std::cos(theta);
      Q(5 * i + 1) = R0 * std::sin(theta);
      // The tangent is a quarter turn ahead of the radius. Angles grow from node to node without
      // wrapping, which BuildElements needs to close the ring in the right sense.
      Q(5 * i + 2) = theta + M_PI / 2;
      Q(5 * i + 3) = Q(5 * i + 4) = a0;
    }
  }
  setq0(Q);
  setu0(Vec(Q.size()));
}

void FlexibleBody1s21RCM::plot() {
  // Only into a row that gets written: without a series nothing consumes it.
  if (dataSeries && plottedElements.size()) {
    // The element copies can lag behind q and u, so they are refreshed before the data are read.
    buildElementsIfNeeded();
    for (int i = 0; i < plottedElements.size(); ++i) {
      const int p = plottedElements(i);
      Element::plot(element(p).computeAdditionalElementData(qElement[p], uElement[p]));
    }
  }
  FlexibleBody1s::plot();
}

// Splits s into an element and a distance from its middle. Example with l0 = 1, n = 4, open: s =
// 2.25 gives k = 2 and sLocal = −0.25.
void FlexibleBody1s21RCM::BuildElement(const double &s, double &sLocal, int &k) {
  const double L = length, l0 = elementLength;
  const int n = numberOfElements;
  // For −l0 < s < 0 the cast below truncates towards zero and yields element 0 with sLocal under
  // −l0/2, an extrapolation. From −l0 downwards it would yield a negative index.
  if (openStructure && s <= -l0)
    throwError("(FlexibleBody1s21RCM::BuildElement): the contour parameter " + talvix::toString(s, 17) +
               " lies before the beam (an open beam takes s > −l0 = " + talvix::toString(-l0, 17) + ").");
  // fmod keeps the sign of s, so a ring adds L to negative remainders: with L = 4, s = −0.5
  // becomes 3.5. On an open beam the added L undoes the reduction just past the end, so s = 4
  // stays 4 instead of jumping to node 0.
  double r = std::fmod(s, L);
  if (openStructure) {
    if (s >= L) r += L;
  } else if (s < 0)
    r += L;
  k = static_cast<int>(r / l0);
  sLocal = r - (k + 0.5) * l0;
  // Reached at the end of an open beam, and on a ring when a tiny negative s rounds up to L. With
  // l0 = 1 and n = 4, r = 4 first gives k = 4, sLocal = −0.5 and is turned into k = 3, sLocal =
  // 0.5, the same point seen from the last element.
  if (k >= n) {
    k = n - 1;
    sLocal += l0;
  }
}

// Callers read qElement and uElement right after this, so the copies are brought up to date here
// and not in BuildElement, which needs lengths only.
void FlexibleBody1s21RCM::locate(double s, double &sLocal, int &k) {
  buildElementsIfNeeded();
  BuildElement(s, sLocal, k);
}

void FlexibleBody1s21RCM::BuildElements() {
  const int n = numberOfElements;
  for (int k = 0; k < n; ++k) {
    Vec &qe = qElement[k], &ue = uElement[k];
    for (int i = 0; i < 8; ++i) {
      qe.e(i) = q.e(globalIndex(k, i));
      ue.e(i) = u.e(globalIndex(k, i));
    }
    // The last element of a ring takes its end angle from node 0, one turn off from its neighbour.
    // The sign tells the ring's sense: with four elements and angles from π/2 to 2π, the
    // difference 3π/2 is positive, so the end angle becomes 5π/2 and the element sees a turn of
    // π/2. The rate needs no change, since the shift is constant.
    if (k == n - 1 && !openStructure) qe.e(7) += q.e(5 * k + 2) - q.e(2) > 0 ? 2 * M_PI : -2 * M_PI;
  }
  updElements = false;
}

// The body's rows are the last qSize of the block (a graph may extend it in front).
void FlexibleBody1s21RCM::GlobalVectorContribution(int k, const Vec &locVec, Vec &gloVec) {
  // In a ring of four elements, element 3 maps to 15 … 19 and then 0 … 2, so node 0 collects
  // contributions from the first and the last element.
  addElementVector(8, [&](int i) { return globalIndex(k, i); }, gloVec.size() - qSize, locVec, gloVec);
}

void FlexibleBody1s21RCM::GlobalMatrixContribution(int k, const Mat &locMat, Mat &gloMat) {
  addElementMatrix(8, [&](int i) { return globalIndex(k, i); }, gloMat.rows() - qSize, gloMat.cols() - qSize, locMat,
                   gloMat);
}

void FlexibleBody1s21RCM::GlobalMatrixContribution(int k, const SymMat &locMat, SymMat &gloMat) {
  addElementMatrix(8, [&](int i) { return globalIndex(k, i); }, gloMat.rows() - qSize, locMat, gloMat);
}

void FlexibleBody1s21RCM::importPositionVelocity(const string &filenamePos, const string &filenameVel) {
  Jorvak::NurbsCurve P, V;
  // Reading has its own try block, so that an unreadable file is reported differently from a curve
  // too short for the beam.
  try {
    P = readCurveFile(filenamePos);
    if (!filenameVel.empty()) V = readCurveFile(filenameVel);
  } catch (const exception &e) {
    throwError(string("(FlexibleBody1s21RCM::importPositionVelocity): ") + e.what());
  }
  const int n = numberOfElements;
  const double l0 = length / n;
  // Entries not written below stay zero, among them the rates of the angles and of the bending
  // coordinates.
  Vec Q(q0.size()), W(u0.size());
  // The identity serves as orientation while the body has no frame of reference. The conditional
  // yields a temporary, which the reference keeps alive to the end of the function.
  const talvix::SqrMat3 &AR = R ? R->getOrientation() : talvix::SqrMat3(talvix::EYE);
  Vec3 bPrev;
  // Nodes 0 … n−1 at s = i·l0 with the bending of the element that starts there; an open
  // beam's end node at s = L.
  const int nodes = openStructure ? n + 1 : n;
  try {
    for (int i = 0; i < nodes; ++i) {
      // The end node takes length itself, because n·l0 may round to a value just outside the
      // curve's range.
      const double s = i < n ? i * l0 : length;
      const CurvePoint c = evaluateCurve(P, s);
      Vec3 t = c.d1 / nrm2(c.d1);
      Q(5 * i) = c.r(0);
      Q(5 * i + 1) = c.r(1);
      // The raw angle jumps by a turn where the tangent passes the x axis; the next step removes
      // the jump. A previous angle of 6.2 and a raw one of 0.1 differ by −6.1, whose remainder is
      // about 0.183, so the node gets 6.383.
      Q(5 * i + 2) = Jorvak::ArcTan(t(0), t(1));
      // Continuous along the beam (an element's end angles differ by less than π, as its
      // transformation requires); node 0 in [0, 2π).
      if (i > 0) Q(5 * i + 2) = Q(5 * i - 3) + std::remainder(Q(5 * i + 2) - Q(5 * i - 3), 2 * M_PI);
      if (i < n) {
        // Signed distances of the quarter points from the tangent at the element's middle,
        // positive on the side the curve bends to (left of the tangent's direction).
        const CurvePoint m = evaluateCurve(P, s + 0.5 * l0);
        const Vec3 P1 = evaluateCurve(P, s + 0.25 * l0).r, P3 = evaluateCurve(P, s + 0.75 * l0).r;
        const double tl = std::hypot(m.d1(0), m.d1(1));
        // Cross product of the middle's tangent with the vector to the quarter point, divided by
        // the tangent's length in the plane. With the middle at the origin, tangent (1, 0) and P1
        // = (−0.4, 0.1), the result is 0.1.
        Q(5 * i + 3) = ((P1(1) - m.r(1)) * m.d1(0) - (P1(0) - m.r(0)) * m.d1(1)) / tl;
        Q(5 * i + 4) = ((P3(1) - m.r(1)) * m.d1(0) - (P3(0) - m.r(0)) * m.d1(1)) / tl;
      }
      if (filenameVel.empty()) continue;
      // The velocity curve's components along the tangent, normal and binormal of the
      // position curve; the binormal keeps its sense from node to node, and where the curve
      // is straight it is the previous one (the plane's normal at the start).
      const Vec3 w = curveVelocity(V, s, c, t, AR, &bPrev, i == 0);
      W(5 * i) = w(0);
      W(5 * i + 1) = w(1);
    }
  } catch (const exception &e) {
    throwError("(FlexibleBody1s21RCM::importPositionVelocity): the curves of '" + filenamePos + "'" +
               (filenameVel.empty() ? string() : " and '" + filenameVel + "'") +
               " do not cover the beam's arc length 0 … " + talvix::toString(length, 17) + ": " + e.what());
  }
  // The state is set only after every point was evaluated, so a curve that fails halfway leaves q0
  // and u0 as they were. Without a velocity file u0 is not touched.
  setq0(Q);
  if (!filenameVel.empty()) setu0(W);
  if (msgAct(Debug))
    for (int i = 0; i < nodes; ++i) {
      const Vec3 r = evaluateCurve(P, i < n ? i * l0 : length).r;
      msg(Debug) << "i=" << i << endl << " " << r(0) << " " << r(1) << " " << r(2) << " " << endl;
    }
}

void FlexibleBody1s21RCM::exportPositionVelocity(const string &, const string &, const int &, const bool &) {}

Vec3 FlexibleBody1s21RCM::getPositions(double s) {
  double sLocal;
  int k;
  locate(s, sLocal, k);
  return element(k).getPositions(qElement[k], sLocal);
}

Vec3 FlexibleBody1s21RCM::getVelocities(double s) {
  double sLocal;
  int k;
  locate(s, sLocal, k);
  return element(k).getVelocities(qElement[k], uElement[k], sLocal);
}

double FlexibleBody1s21RCM::computePhysicalStrain(double s) {
  double sLocal;
  int k;
  locate(s, sLocal, k);
  // sLocal goes unused: the strain is a mean over the element, so the result steps at element
  // borders.
  return element(k).computePhysicalStrain(qElement[k]);
}

namespace {

// r_R + A_R·(x, y, 0) and A_R·Rz(φ).
void placeInPlane(Jorvak::Frame &R, double x, double y, double phi, Vec3 &position, talvix::SqrMat3 &orientation) {
  const Vec3 &rR = R.evalPosition();
  const talvix::SqrMat3 &AR = R.evalOrientation();
  const double c = std::cos(phi), s = std::sin(phi);
  for (int i = 0; i < 3; ++i) {
    position(i) = rR(i) + AR(i, 0) * x + AR(i, 1) * y;
    // The first two columns of A_R turned by φ in their plane: at φ = π/2 the first column is R's
    // y axis and the second its negative x axis. The third column, the plane's normal, stays.
    orientation(i, 0) = AR(i, 0) * c + AR(i, 1) * s;
    orientation(i, 1) = -AR(i, 0) * s + AR(i, 1) * c;
    orientation(i, 2) = AR(i, 2);
  }
}

// A_R·(vx, vy, 0) and A_R·(0, 0, ω).
void velocitiesInPlane(Jorvak::Frame &R, double vx, double vy, double omega, Vec3 &v, Vec3 &w) {
  // No velocity of R itself enters, which fits a stationary frame of reference only.
  const talvix::SqrMat3 &AR = R.evalOrientation();
  for (int i = 0; i < 3; ++i) {
    v(i) = AR(i, 0) * vx + AR(i, 1) * vy;
    w(i) = AR(i, 2) * omega;
  }
}

} // namespace

void FlexibleBody1s21RCM::updatePositions(Frame1s *frame) {
  const Vec3 X = getPositions(frame->getParameter());
  Vec3 r;
  talvix::SqrMat3 A;
  placeInPlane(*R, X(0), X(1), X(2), r, A);
  frame->setPosition(r);
  frame->setOrientation(A);
}

void FlexibleBody1s21RCM::updateVelocities(Frame1s *frame) {
  const Vec3 V = getVelocities(frame->getParameter());
  Vec3 v, w;
  velocitiesInPlane(*R, V(0), V(1), V(2), v, w);
  frame->setVelocity(v);
  frame->setAngularVelocity(w);
}

void FlexibleBody1s21RCM::updateAccelerations(Frame1s *) {
  notImplemented(*this, "FlexibleBody1s21RCM::updateAccelerations");
}

void FlexibleBody1s21RCM::updateGyroscopicAccelerations(Frame1s *) {
  notImplemented(*this, "FlexibleBody1s21RCM::updateGyroscopicAccelerations");
}

void FlexibleBody1s21RCM::setJacobians(const Mat &J, talvix::Mat3xV &JT, talvix::Mat3xV &JR) {
  const talvix::SqrMat3 &AR = R->evalOrientation();
  // The frame's Jacobians span hSize columns; the body's are the last qSize.
  const int width = std::max(qSize, hSize[0]);
  // Resizing happens only on a change of width. Columns in front of the body's own are not written
  // here and keep their contents.
  if (JT.cols() != width) JT <<= talvix::Mat3xV(width);
  if (JR.cols() != width) JR <<= talvix::Mat3xV(width);
  // With hSize 30 and qSize 23, the body's columns start at 7.
  const int off = width - qSize;
  for (int c = 0; c < qSize; ++c)
    for (int i = 0; i < 3; ++i) {
      JT.e(i, off + c) = AR(i, 0) * J.e(c, 0) + AR(i, 1) * J.e(c, 1);
      JR.e(i, off + c) = AR(i, 2) * J.e(c, 2);
    }
}

void FlexibleBody1s21RCM::updateJacobians(Frame1s *frame, int j) {
  double sLocal;
  int k;
  locate(frame->getParameter(), sLocal, k);
  if (frameJacobian.rows() != qSize) frameJacobian.resize(qSize, 3);
  // The scratch matrix still holds the rows of the previous frame or node, and the code below
  // fills only the eight rows of one element.
  for (int r = 0; r < qSize; ++r)
    for (int c = 0; c < 3; ++c) frameJacobian.e(r, c) = 0;
  const Mat Je = element(k).JGeneralized(qElement[k], sLocal);
  // For the last element of a ring, the rows 5 … 7 land in the rows 0 … 2 of node 0.
  for (int i = 0; i < 8; ++i)
    for (int c = 0; c < 3; ++c) frameJacobian.e(globalIndex(k, i), c) = Je.e(i, c);
  setJacobians(frameJacobian, frame->getJacobianOfTranslation(j), frame->getJacobianOfRotation(j));
}

// A node's coordinates are entries of q, so no element is needed and the element copies may be out
// of date. Clearing the flag marks the stored nodal values as current.
void FlexibleBody1s21RCM::updatePositions(int node) {
  const int b = 5 * node;
  placeInPlane(*R, q.e(b), q.e(b + 1), q.e(b + 2), nodalPositions[node], nodalOrientations[node]);
  updNodalPos[node] = false;
}

void FlexibleBody1s21RCM::updateVelocities(int node) {
  const int b = 5 * node;
  velocitiesInPlane(*R, u.e(b), u.e(b + 1), u.e(b + 2), nodalVelocities[node], nodalAngularVelocities[node]);
  updNodalVel[node] = false;
}

void FlexibleBody1s21RCM::updateJacobians(int node, int j) {
  if (frameJacobian.rows() != qSize) frameJacobian.resize(qSize, 3);
  // A node's (x, y, φ) are themselves coordinates, so the Jacobian is a 3 × 3 identity block at
  // row 5·node: for node 2, the rows 10 … 12.
  for (int r = 0; r < qSize; ++r)
    for (int c = 0; c < 3; ++c) frameJacobian.e(r, c) = r == 5 * node + c ? 1 : 0;
  setJacobians(frameJacobian, nodalJacobiansOfTranslation[j][node], nodalJacobiansOfRotation[j][node]);
  updNodalJac[j][node] = false;
}

void FlexibleBody1s21RCM::updateAccelerations(int) {
  notImplemented(*this, "FlexibleBody1s21RCM::updateAccelerations");
}

void FlexibleBody1s21RCM::updateGyroscopicAccelerations(int) {
  notImplemented(*this, "FlexibleBody1s21RCM::updateGyroscopicAccelerations");
}

} // namespace JorvakFlexibleBody
