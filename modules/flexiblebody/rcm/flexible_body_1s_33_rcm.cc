/*
 * Models a spatial beam as a chain of finite elements and translates between the body's state
 * vectors and the elements' 16 local coordinates. Settings are stored first; the elements are
 * created from them in the unknownStage of init, so the number of elements must be set before
 * that. A query at a contour parameter picks the element, reads its gathered copies qElement and
 * uElement, and turns the result from frame R into the world frame. Node queries read q and u
 * directly. Element vectors and matrices go back into the global ones through globalIndex, and
 * initial states can be fitted to curve files.
 */
#include "modules/flexiblebody/rcm/flexible_body_1s_33_rcm.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/core/admissible.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "kernel/numerics/epsroot.h"
#include "matrix/to_string.h"
#include "modules/flexiblebody/element_scatter.h"
#include "modules/flexiblebody/namespace.h"
#include "modules/flexiblebody/not_implemented.h"
#include "modules/flexiblebody/rcm/curve_file.h"
#include "modules/flexiblebody/rcm/small_dense.h"
#include "modules/flexiblebody/rcm/trafo_33_rcm.h"
#include "visualisation/object_factory.h"
#include "visualisation/spine_extrusion.h"

using namespace std;
using talvix::Mat;
using talvix::SymMat;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

JORVAK_OBJECTFACTORY_REGISTERCLASS(flexibleBodyNamespace, FlexibleBody1s33RCM)

FlexibleBody1s33RCM::FlexibleBody1s33RCM(const string &name, bool openStructure_)
    : FlexibleBody1s(name, openStructure_), angleParametrisation(make_shared<RevCardan>()) {}

FlexibleBody1s33RCM::~FlexibleBody1s33RCM() = default;

// Can be called before or after initial values are given: values already present are kept if their
// size fits the new element count. For 4 elements that size is 40 on a ring and 46 on an open
// beam.
void FlexibleBody1s33RCM::setNumberElements(int n) {
  elementCount = n;
  qSize = uSize[0] = uSize[1] = stateSize();
  // The copies must be taken before q0 and u0 are resized, since resizing replaces their contents
  // with a zero state. An empty vector means that no initial value was given, and the zero state
  // then stays.
  const Vec q0Given(q0), u0Given(u0);
  q0 <<= Vec(qSize);
  u0 <<= Vec(qSize);
  updSize = true;
  const auto wrongSize = [&](const char *what, int given) {
    throwError(string("Dimension of ") + what + " wrong! " + to_string(given) + " values are given, the body of " +
               to_string(n) + " elements has " + to_string(qSize) + " generalized coordinates.");
  };
  if (q0Given.size() && q0Given.size() != qSize) wrongSize("q0", q0Given.size());
  if (q0Given.size()) q0 = q0Given;
  if (u0Given.size() && u0Given.size() != qSize) wrongSize("u0", u0Given.size());
  if (u0Given.size()) u0 = u0Given;
  q <<= q0;
  u <<= u0;
}

// A ring has as many nodes as elements because the last element ends at node 0; an open beam has
// one more.
void FlexibleBody1s33RCM::calcSize() {
  nq = nu = stateSize();
  numberOfNodes = elementCount + (openStructure ? 1 : 0);
  updSize = false;
}

void FlexibleBody1s33RCM::calcqSize() { qSize = stateSize(); }
void FlexibleBody1s33RCM::calcuSize(int j) { uSize[j] = stateSize(); }

void FlexibleBody1s33RCM::setCurlRadius(double R1, double R2) {
  curlRadius1 = R1;
  curlRadius2 = R2;
  if (initialised)
    for (int k = 0; k < elementCount; ++k) element(k).setCurlRadius(R1, R2);
}

// The body's own values are stored unscaled and the factor elementCount is applied only on the way
// to the elements. Values set before initialisation are therefore scaled once, in createElements,
// with the final element count.
void FlexibleBody1s33RCM::setMaterialDamping(double d1, double d2) {
  materialDampingProlongational = d1;
  materialDampingTorsional = d2;
  if (initialised)
    for (int k = 0; k < elementCount; ++k) element(k).setMaterialDamping(elementCount * d1, elementCount * d2);
}

// After initialisation the values go to the elements at once; before it, createElements hands them
// over only if the prolongational material damping is practically zero.
void FlexibleBody1s33RCM::setLehrDamping(double e1, double e2) {
  lehrDamping1 = e1;
  lehrDamping2 = e2;
  if (initialised)
    for (int k = 0; k < elementCount; ++k) element(k).setLehrDamping(elementCount * e1, elementCount * e2);
}

void FlexibleBody1s33RCM::initializeUsingXML(xercesc::DOMElement *element) {
  FlexibleBody::initializeUsingXML(element);
  const auto child = [&](const char *name) { return Jorvak::getRequiredChild(element, flexibleBodyNamespace % name); };
  // The element count has to be read first, because it sizes the state here and fixes the number
  // of spine points of the visualisation further down.
  setNumberElements(Jorvak::readIntegerAtLeast(child("numberOfElements"), 1));
  // The element length divides the stiffness: a length ≤ 0 gives no ring.
  setLength(Jorvak::readAbove(child("length"), 0));
  // E and G are independent data (a composite or wood has E/G far from that of a metal); one
  // that is not positive gives no (or a negative) stiffness.
  youngsModulus = Jorvak::readAbove(child("youngsModulus"), 0);
  shearModulus = Jorvak::readAbove(child("shearModulus"), 0);
  density = Jorvak::readAbove(child("density"), 0);
  crossSectionArea = Jorvak::readAbove(child("crossSectionArea"), 0);
  xercesc::DOMElement *I = child("momentOfInertia");
  talvix::VecV values;
  Jorvak::readMatrixText(I, values);
  if (values.size() != 3)
    throw Plexary::DOMEvalException("momentOfInertia takes three values (the two bending moments, then the polar one), not " +
                                        to_string(values.size()) + ".",
                                    I);
  // The bound is exclusive, so a zero moment of inertia is refused just like a negative one.
  Jorvak::requireEntriesAbove(I, values, 0);
  for (int k = 0; k < 3; ++k) momentOfInertia(k) = values(k);
  xercesc::DOMElement *damping = child("dampingOfMaterial");
  // A negative material damping would feed energy in.
  const auto sub = [&](const char *name) {
    // Zero is allowed here. A zero prolongational value makes createElements hand the Lehr damping
    // to the elements as well.
    return Jorvak::readAtLeast(Jorvak::getRequiredChild(damping, flexibleBodyNamespace % name), 0);
  };
  const double d1 = sub("prolongational"), d2 = sub("torsional");
  setMaterialDamping(d1, d2);
  if (auto *vis = Plexary::wrapElement(element)->getFirstElementChildNamed(flexibleBodyNamespace % "glimraBody")) {
    xercesc::DOMElement *e = vis->getFirstElementChild();
    if (!e) throw Plexary::DOMEvalException("glimraBody needs a visualisation element (a SpineExtrusion).", vis);
    auto spine = Glimra::ObjectFactory::create<Glimra::SpineExtrusion>(e);
    spine->initializeUsingXML(e);
    // Four intervals per element plus the closing point: 8 elements give 33 spine points.
    spine->setNumberOfSpinePoints(4 * elementCount + 1);
    glimraBody = spine;
  }
}

// The missing element count is reported in preInit, before the base class works with the sizes.
// Everything that depends on the elements waits for unknownStage, after the base class has
// finished that stage.
void FlexibleBody1s33RCM::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit && elementCount <= 0)
    throwError("(FlexibleBody1s33RCM::init): Set number of finite elements! (" + to_string(elementCount) +
               " given, at least 1 needed)");
  FlexibleBody1s::init(stage, config);
  if (stage != unknownStage) return;
  // From here on the setters for curl radii and damping forward to the elements, which requires
  // that createElements has filled the discretization.
  initialised = true;
  const Vec3 &g = dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity();
  const talvix::SqrMat3 &AR = R->getOrientation();
  // Computes the transposed orientation of R times g, that is, gravity in components of R, the
  // frame in which the elements work. The projection is made once, so it holds for an orientation
  // of R that does not change afterwards.
  Vec gR(3);
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 3; ++k) gR(c) += AR(k, c) * g(k);
  createElements(gR, true);
}

// Creates the elements without gravity and with their default integration, curl and damping
// settings. The flag initialised is not set here, so later setter calls only store their values.
void FlexibleBody1s33RCM::initInfo() {
  FlexibleBody1s::init(unknownStage, Jorvak::InitConfigSet());
  createElements(Vec(3), false);
}

// Appends one entry per element to qElement and uElement, whose indices must match those of the
// discretization; it is therefore meant to run once per body.
void FlexibleBody1s33RCM::createElements(const Vec &g, bool handOverSettings) {
  if (elementCount <= 0)
    throwError("(FlexibleBody1s33RCM::init): Set number of finite elements! (" + to_string(elementCount) +
               " given, at least 1 needed)");
  elementLength = length / elementCount;
  const int N = elementCount;
  for (int k = 0; k < N; ++k) {
    auto *e = new FiniteElement1s33RCM(elementLength, density, crossSectionArea, youngsModulus, shearModulus,
                                       momentOfInertia(0), momentOfInertia(1), momentOfInertia(2), g,
                                       angleParametrisation);
    addElement(e);
    qElement.push_back(Vec(e->getqSize()));
    uElement.push_back(Vec(e->getuSize()));
    if (!handOverSettings) continue;
    e->weights().setGauss(gaussPointCount);
    // Two radii of practically zero mean that no curl was set, and the elements then keep their
    // own default.
    if (std::fabs(curlRadius1) > Jorvak::epsroot || std::fabs(curlRadius2) > Jorvak::epsroot)
      e->setCurlRadius(curlRadius1, curlRadius2);
    e->setMaterialDamping(N * materialDampingProlongational, N * materialDampingTorsional);
    // Lehr damping is an alternative to material damping: it is handed over only when the
    // prolongational material damping is practically zero, whatever the torsional value is.
    if (std::fabs(materialDampingProlongational) < Jorvak::epsroot) e->setLehrDamping(N * lehrDamping1, N * lehrDamping2);
  }
  // Element k couples the coordinates 10k … 10k+15; a ring's last element couples its ten
  // coordinates, the last rows, to node 0.
  setHalfBandwidth(15, openStructure ? 0 : 10);
}

// Finds element k and the coordinate sLocal measured from the element's middle, so that its ends
// lie at ±l0/2. On a ring with L = 4 and l0 = 1, s = −0.25 becomes r = 3.75, which gives k = 3 and
// sLocal = 0.25.
void FlexibleBody1s33RCM::BuildElement(const double &s, double &sLocal, int &k) {
  const double L = length, l0 = elementLength;
  const int N = elementCount;
  // The conversion to int below truncates towards zero, so an s between −l0 and 0 still gives
  // element 0: with l0 = 1, s = −0.3 yields sLocal = −0.8. At s = −l0 the index would become −1.
  if (openStructure && s <= -l0)
    throwError("(FlexibleBody1s33RCM::BuildElement): the contour parameter " + talvix::toString(s, 17) +
               " lies before the beam (an open beam takes s > −l0 = " + talvix::toString(-l0, 17) + ").");
  double r = std::fmod(s, L);
  if (openStructure) {
    if (s >= L) r += L;
  } else {
    if (s < 0) r += L;
    // s = −k·L leaves r = L: that is node 0 again (there is no element N).
    if (r >= L) r -= L;
  }
  k = static_cast<int>(r / l0);
  sLocal = r - (k + 0.5) * l0;
  // With L = 4 and l0 = 1, s = 4 on an open beam first gives k = 4 and sLocal = −0.5; the
  // correction turns this into the right end of element 3, sLocal = 0.5.
  if (k >= N) {  // s = L on an open beam; rounding just below L on a ring
    k = N - 1;
    sLocal += l0;
  }
}

// Contour queries start here because they read qElement and uElement, which are only copies of q
// and u and must be current before an element evaluates them.
void FlexibleBody1s33RCM::locate(double s, double &sLocal, int &k) {
  BuildElement(s, sLocal, k);
  buildElementsIfNeeded();
}

void FlexibleBody1s33RCM::BuildElements() {
  const int N = elementCount;
  for (int k = 0; k < N; ++k) {
    Vec &qe = qElement[k], &ue = uElement[k];
    for (int i = 0; i < 16; ++i) {
      qe.e(i) = q.e(globalIndex(k, i));
      ue.e(i) = u.e(globalIndex(k, i));
    }
    // Local coordinate 15 of a ring's last element is node 0's third angle, q(5), which must
    // differ by one turn to continue the angle of node N−1. With 3π/2 at the last node and 0 at
    // node 0 it becomes 2π; on a ring run through the other way, π/2 and 2π give 0. The rate needs
    // no shift, as the offset is constant.
    if (k == N - 1 && !openStructure) qe.e(15) += q.e(5) > q.e(10 * k + 5) ? -2 * M_PI : 2 * M_PI;
  }
  updElements = false;
}

// The body's rows are the last qSize of the block (a graph may extend it in front).
void FlexibleBody1s33RCM::GlobalVectorContribution(int k, const Vec &locVec, Vec &gloVec) {
  addElementVector(16, [&](int i) { return globalIndex(k, i); }, gloVec.size() - qSize, locVec, gloVec);
}

void FlexibleBody1s33RCM::GlobalMatrixContribution(int k, const Mat &locMat, Mat &gloMat) {
  // On a ring of 4 elements, local rows 10 to 15 of element 3 land in global rows 0 to 5, which
  // closes the ring. Rows and columns get separate offsets because the matrix need not be square.
  addElementMatrix(16, [&](int i) { return globalIndex(k, i); }, gloMat.rows() - qSize, gloMat.cols() - qSize, locMat,
                   gloMat);
}

void FlexibleBody1s33RCM::GlobalMatrixContribution(int k, const SymMat &locMat, SymMat &gloMat) {
  addElementMatrix(16, [&](int i) { return globalIndex(k, i); }, gloMat.rows() - qSize, locMat, gloMat);
}

// Works in three steps: node positions and angles from the curve, bending coordinates element by
// element, then the hand-over. All results are collected in the local Q and U, and setq0 and setu0
// are called only at the end, so an error on the way leaves the stored initial state as it was.
void FlexibleBody1s33RCM::importPositionVelocity(const string &filenamePos, const string &filenameVel) {
  const string where = "(FlexibleBody1s33RCM::importPositionVelocity): ";
  if (elementCount <= 0) throwError(where + "Set number of finite elements!");
  Jorvak::NurbsCurve P, V;
  try {
    P = readCurveFile(filenamePos);
    if (!filenameVel.empty()) V = readCurveFile(filenameVel);
  } catch (const exception &e) {
    throwError(where + e.what());
  }
  const int n = elementCount, nodes = openStructure ? n + 1 : n;
  const double l0 = length / n;
  Vec Q(stateSize()), U(stateSize());
  // Without a frame R the identity is used, so the import also works before R has been assigned.
  const talvix::SqrMat3 &AR = R ? R->getOrientation() : talvix::SqrMat3(talvix::EYE);
  vector<Vec3> quarter1(n), middle(n), quarter3(n);
  try {
    Vec3 bPrev;
    for (int i = 0; i < nodes; ++i) {
      // The last node of an open beam uses length itself, since n·l0 may be rounded to slightly
      // more than the curve's end.
      const double s = i < n ? i * l0 : length;
      const CurvePoint c = evaluateCurve(P, s);
      const Vec3 t = c.d1 / nrm2(c.d1);
      for (int k = 0; k < 3; ++k) Q(10 * i + k) = c.r(k);
      // The tangent of R_z(γ)·R_y(β)·R_x(α) is (cos γ cos β, sin γ cos β, −sin β): α is free
      // and stays 0.
      Q(10 * i + 4) = std::atan2(-t(2), std::hypot(t(0), t(1)));
      double gamma = std::atan2(t(1), t(0));
      // Continuous along the beam (the element's end angles differ by less than π);
      // node 0 in [0, 2π).
      if (i == 0 && gamma < 0) gamma += 2 * M_PI;
      // Q(10i − 5) is the third angle of the previous node. If that is 3.0 and atan2 returns −3.0,
      // the remainder of −6.0 is about 0.283 and the angle becomes 3.283 instead of jumping back.
      // Nodes must therefore be handled in ascending order.
      if (i > 0) gamma = Q(10 * i - 5) + std::remainder(gamma - Q(10 * i - 5), 2 * M_PI);
      Q(10 * i + 5) = gamma;
      if (i < n) {
        quarter1[i] = evaluateCurve(P, s + 0.25 * l0).r;
        middle[i] = evaluateCurve(P, s + 0.5 * l0).r;
        quarter3[i] = evaluateCurve(P, s + 0.75 * l0).r;
      }
      if (filenameVel.empty()) continue;
      const Vec3 w = curveVelocity(V, s, c, t, AR, &bPrev, i == 0);
      // Only the translational rates come from the velocity curve; the angle rates and the bending
      // rates in U stay zero.
      for (int k = 0; k < 3; ++k) U(10 * i + k) = w(k);
    }
  } catch (const exception &e) {
    throwError(where + "the curves of '" + filenamePos + "'" +
               (filenameVel.empty() ? string() : " and '" + filenameVel + "'") +
               " do not cover the beam's arc length 0 … " + talvix::toString(length, 17) + ": " + e.what());
  }
  // Bending coordinates: the weights at the quarter points that give their offsets from the
  // middle point across the element frame. The frame follows from the element's bending
  // correction, which reads the bending coordinates: c = Φ(c), solved by Newton's method
  // with a difference Jacobian (plain sweeps diverge where the frame turns with the
  // bending, as on curves out of a coordinate plane).
  Vec qG(16);
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < 16; ++i) qG(i) = Q(globalIndex(k, i));
    // A ring's last element sees node 0's third angle one turn on (continuous).
    if (!openStructure && k == n - 1) qG(15) = qG(5) + std::remainder(qG(15) - qG(5), 2 * M_PI);
    Trafo33RCM trafo(angleParametrisation, l0);
    // The weights Φ(c) of the frame that the bending coordinates c give.
    const auto weightsOf = [&](const double *c, double *phi) {
      for (int j = 0; j < 4; ++j) qG(6 + j) = c[j];
      // The getters below describe the coordinates of the latest computeqI call, so it must follow
      // each change of qG and precede them.
      trafo.computeqI(qG);
      // The element deflects by w1·(nñ·n + bñ·b) + w2·(nb̃·n + bb̃·b) (the weight
      // functions' mixing): w from the offsets along n and b.
      const Vec3 &nE = trafo.getn(), &bE = trafo.getb();
      const double m11 = trafo.getnntil(), m12 = trafo.getnbtil(), m21 = trafo.getbntil(), m22 = trafo.getbbtil(),
                   det = m11 * m22 - m12 * m21;
      if (std::fabs(det) < 1e-12) throw runtime_error("the element frame's deflection directions are parallel");
      for (int j = 0; j < 2; ++j) {
        const Vec3 d = (j == 0 ? quarter1[k] : quarter3[k]) - middle[k];
        const double dn = d.T() * nE, db = d.T() * bE;
        // Solves the 2×2 system m11·w1 + m12·w2 = dn, m21·w1 + m22·w2 = db by Cramer's rule.
        // Entries 0 and 1 of phi are w1 at the first and third quarter point, entries 2 and 3 are
        // w2 there, matching local coordinates 6 to 9.
        phi[j] = (m22 * dn - m12 * db) / det;
        phi[2 + j] = (m11 * db - m21 * dn) / det;
      }
    };
    double c[4] = {0, 0, 0, 0}, phi[4], G[4], J[16];
    try {
      bool converged = false;
      for (int iter = 0; iter < 30 && !converged; ++iter) {
        weightsOf(c, phi);
        double size = 0;
        for (int j = 0; j < 4; ++j) {
          G[j] = c[j] - phi[j];
          size = std::max(size, std::fabs(G[j]));
        }
        // The residual is a length, so its tolerance and the difference step scale with l0. It is
        // tested before the Newton step, so a step taken in the thirtieth pass is not checked any
        // more and counts as not converged.
        if (size < 1e-14 * l0) {
          converged = true;
          break;
        }
        const double h = 1e-7 * l0;
        for (int col = 0; col < 4; ++col) {
          double cp[4] = {c[0], c[1], c[2], c[3]}, pp[4];
          cp[col] += h;
          weightsOf(cp, pp);
          // Column-wise storage of the Jacobian of G(c) = c − Φ(c), which is the identity minus
          // the difference quotient of Φ. The phi of the undisturbed c must survive this loop,
          // hence the separate pp.
          for (int j = 0; j < 4; ++j) J[j + 4 * col] = ((j == col ? 1.0 : 0.0) - (pp[j] - phi[j]) / h);
        }
        if (!rcm_dense::luSolveInPlace<4>(J, 1, G)) throw runtime_error("singular bending fit");
        // The solver has replaced G by the Newton correction, which is subtracted.
        for (int j = 0; j < 4; ++j) c[j] -= G[j];
      }
      if (!converged) throw runtime_error("the bending fit does not converge");
    } catch (const exception &e) {
      throwError(where + "no element frame for element " + to_string(k) + " of the curve of '" + filenamePos +
                 "': " + e.what());
    }
    for (int j = 0; j < 4; ++j) Q(10 * k + 6 + j) = c[j];
  }
  setq0(Q);
  if (!filenameVel.empty()) setu0(U);
  if (msgAct(Debug))
    for (int i = 0; i < nodes; ++i)
      msg(Debug) << "i=" << i << endl
                 << " " << Q(10 * i) << " " << Q(10 * i + 1) << " " << Q(10 * i + 2) << " " << endl;
}

Vec FlexibleBody1s33RCM::getPositions(double s) {
  double sL;
  int k;
  locate(s, sL, k);
  return element(k).getPositions(qElement[k], sL);
}

Vec FlexibleBody1s33RCM::getVelocities(double s) {
  double sL;
  int k;
  locate(s, sL, k);
  return element(k).getVelocities(qElement[k], uElement[k], sL);
}

// The position within the element does not enter, so every s in the same element gives the same
// strain.
double FlexibleBody1s33RCM::computePhysicalStrain(double s) {
  double sL;
  int k;
  locate(s, sL, k);
  return element(k).computePhysicalStrain(qElement[k], uElement[k]);
}

Vec3 FlexibleBody1s33RCM::getAngles(double s) {
  const Vec X = getPositions(s);
  Vec3 a;
  for (int c = 0; c < 3; ++c) a(c) = X(3 + c);
  return a;
}

// X holds the position and the three angles relative to R. The first two columns of the
// orientation are the tangent and the normal turned into the world frame.
void FlexibleBody1s33RCM::place(Jorvak::Frame *frame, const Vec &X) {
  const Vec3 &rR = R->evalPosition();
  const talvix::SqrMat3 &AR = R->evalOrientation();
  Vec3 phi, r;
  for (int c = 0; c < 3; ++c) phi(c) = X(3 + c);
  const Vec3 t = angleParametrisation->computet(phi), n = angleParametrisation->computen(phi);
  talvix::SqrMat3 A;
  for (int i = 0; i < 3; ++i) {
    r(i) = rR(i);
    for (int c = 0; c < 3; ++c) {
      r(i) += AR(i, c) * X(c);
      A(i, 0) += AR(i, c) * t(c);
      A(i, 1) += AR(i, c) * n(c);
    }
  }
  // The third column is the cross product of the first two, with indices taken cyclically: for i =
  // 0 it is A(1,0)·A(2,1) − A(2,0)·A(1,1). Both columns must be complete before this loop.
  for (int i = 0; i < 3; ++i) A(i, 2) = A((i + 1) % 3, 0) * A((i + 2) % 3, 1) - A((i + 2) % 3, 0) * A((i + 1) % 3, 1);
  frame->setPosition(r);
  frame->setOrientation(A);
}

namespace {

Vec3 rotate(const talvix::SqrMat3 &A, const Vec3 &x) {
  Vec3 y;
  for (int i = 0; i < 3; ++i) y(i) = A(i, 0) * x(0) + A(i, 1) * x(1) + A(i, 2) * x(2);
  return y;
}

} // namespace

void FlexibleBody1s33RCM::updatePositions(Frame1s *frame) { place(frame, getPositions(frame->getParameter())); }

// Only the motion relative to R is used: the velocities are turned into the world frame, but no
// velocity of R itself is added.
void FlexibleBody1s33RCM::updateVelocities(Frame1s *frame) {
  const Vec X = getPositions(frame->getParameter()), V = getVelocities(frame->getParameter());
  const talvix::SqrMat3 &AR = R->evalOrientation();
  Vec3 v, phi, phid;
  for (int c = 0; c < 3; ++c) {
    v(c) = V(c);
    phi(c) = X(3 + c);
    phid(c) = V(3 + c);
  }
  frame->setVelocity(rotate(AR, v));
  frame->setAngularVelocity(rotate(AR, angleParametrisation->computeOmega(phi, phid)));
}

// J has one row per coordinate, with translation in columns 0 to 2 and rotation in columns 3 to 5;
// the results are its transposes turned into the world frame.
void FlexibleBody1s33RCM::setJacobians(const Mat &J, talvix::Mat3xV &JT, talvix::Mat3xV &JR) {
  const talvix::SqrMat3 &AR = R->evalOrientation();
  const int width = std::max(qSize, hSize[0]);
  if (JT.cols() != width) JT <<= talvix::Mat3xV(width);
  if (JR.cols() != width) JR <<= talvix::Mat3xV(width);
  // When hSize[0] exceeds qSize, the body's coordinates occupy the last columns. With qSize = 40
  // and hSize[0] = 46 the offset is 6, and columns 0 to 5 are not written here.
  const int off = width - qSize;
  for (int c = 0; c < qSize; ++c)
    for (int i = 0; i < 3; ++i) {
      double t = 0, w = 0;
      for (int k = 0; k < 3; ++k) {
        t += AR(i, k) * J(c, k);
        w += AR(i, k) * J(c, 3 + k);
      }
      JT.e(i, off + c) = t;
      JR.e(i, off + c) = w;
    }
}

void FlexibleBody1s33RCM::updateJacobians(Frame1s *frame, int j) {
  double sL;
  int k;
  locate(frame->getParameter(), sL, k);
  Mat J(qSize, 6);
  const Mat Je = element(k).computeJacobianOfMotion(qElement[k], sL);
  // Spreads the 16 rows of the element's Jacobian over the body's coordinates; rows of coordinates
  // outside this element stay zero.
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 6; ++c) J(globalIndex(k, i), c) = Je(i, c);
  setJacobians(J, frame->getJacobianOfTranslation(j), frame->getJacobianOfRotation(j));
}

void FlexibleBody1s33RCM::updateAccelerations(Frame1s *) {
  notImplemented(*this, "FlexibleBody1s33RCM::updateAccelerations");
}

void FlexibleBody1s33RCM::updateGyroscopicAccelerations(Frame1s *) {
  // Doing nothing would leave set-valued contacts with stale values.
  notImplemented(*this, "FlexibleBody1s33RCM::updateGyroscopicAccelerations");
}

// A node's position and angles are coordinates themselves, so they are read straight from q,
// without choosing an element or refreshing its copies.
void FlexibleBody1s33RCM::updatePositions(int node) {
  Vec X(6);
  for (int c = 0; c < 6; ++c) X(c) = q.e(10 * node + c);
  const Vec3 &rR = R->evalPosition();
  const talvix::SqrMat3 &AR = R->evalOrientation();
  Vec3 phi, x;
  for (int c = 0; c < 3; ++c) {
    x(c) = X(c);
    phi(c) = X(3 + c);
  }
  const Vec3 t = rotate(AR, angleParametrisation->computet(phi)), n = rotate(AR, angleParametrisation->computen(phi));
  const Vec3 r = rotate(AR, x);
  for (int i = 0; i < 3; ++i) {
    nodalPositions[node](i) = rR(i) + r(i);
    nodalOrientations[node](i, 0) = t(i);
    nodalOrientations[node](i, 1) = n(i);
    nodalOrientations[node](i, 2) = t((i + 1) % 3) * n((i + 2) % 3) - t((i + 2) % 3) * n((i + 1) % 3);
  }
  updNodalPos[node] = false;
}

void FlexibleBody1s33RCM::updateVelocities(int node) {
  const talvix::SqrMat3 &AR = R->evalOrientation();
  Vec3 v, phi, phid;
  for (int c = 0; c < 3; ++c) {
    v(c) = u.e(10 * node + c);
    phi(c) = q.e(10 * node + 3 + c);
    phid(c) = u.e(10 * node + 3 + c);
  }
  nodalVelocities[node] = rotate(AR, v);
  nodalAngularVelocities[node] = rotate(AR, angleParametrisation->computeOmega(phi, phid));
  updNodalVel[node] = false;
}

// The node's motion depends only on its own six position and angle coordinates. The rows of its
// bending coordinates and of the other nodes therefore stay zero.
void FlexibleBody1s33RCM::updateJacobians(int node, int j) {
  const int a = 10 * node;
  Mat J(qSize, 6);
  for (int i = 0; i < 3; ++i) J(a + i, i) = 1;
  Vec3 phi;
  for (int c = 0; c < 3; ++c) phi(c) = q.e(a + 3 + c);
  const RevCardan &ang = *angleParametrisation;
  const Vec3 t = ang.computet(phi), n = ang.computen(phi), b = ang.computeb(phi);
  const talvix::SqrMat3 Tq = ang.computetq(phi), Nq = ang.computenq(phi), Bq = ang.computebq(phi);
  // ω_x = ṫ_z t_y + ṅ_z n_y + ḃ_z b_y and cyclically.
  const int rowOf[3] = {2, 0, 1}, compOf[3] = {1, 2, 0};
  for (int c = 0; c < 3; ++c)
    for (int m = 0; m < 3; ++m)
      J(a + 3 + m, 3 + c) = t(compOf[c]) * Tq(rowOf[c], m) + n(compOf[c]) * Nq(rowOf[c], m) + b(compOf[c]) * Bq(rowOf[c], m);
  setJacobians(J, nodalJacobiansOfTranslation[j][node], nodalJacobiansOfRotation[j][node]);
  updNodalJac[j][node] = false;
}

void FlexibleBody1s33RCM::updateAccelerations(int) {
  notImplemented(*this, "FlexibleBody1s33RCM::updateAccelerations");
}

void FlexibleBody1s33RCM::updateGyroscopicAccelerations(int) {
  notImplemented(*this, "FlexibleBody1s33RCM::updateGyroscopicAccelerations");
}

} // namespace JorvakFlexibleBody
