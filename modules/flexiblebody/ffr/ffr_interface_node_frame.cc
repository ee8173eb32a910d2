/*
 * Reduces a weighted group of nodes to one offset and two 3 × ne matrices at preInit, then moves
 * the frame from these alone. Each update multiplies the matrices with the body's elastic
 * coordinates or their derivatives, turns the result by the orientation of the body's frame K and
 * adds the motion of K. WrKP from the position update and WomegaRel and WvRel from the velocity
 * update are shared state: the later updates read them, so they test the update flags and refresh
 * them first.
 */
#include "modules/flexiblebody/ffr/ffr_interface_node_frame.h"

#include <cmath>

#include "kernel/bodies/relative_kinematics.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "matrix/linear_algebra.h"
#include "modules/flexiblebody/ffr/generic_flexible_ffr_body.h"
#include "modules/flexiblebody/ffr/model_data_readers.h"
#include "modules/flexiblebody/ffr/small_products.h"
#include "modules/flexiblebody/namespace.h"

using namespace std;
using namespace talvix;

namespace JorvakFlexibleBody {

JORVAK_OBJECTFACTORY_REGISTERCLASS(flexibleBodyNamespace, FfrInterfaceNodeFrame)

namespace {

using namespace SmallProducts;

} // namespace

GenericFfrInterfaceNodeFrame::~GenericFfrInterfaceNodeFrame() = default;

void GenericFfrInterfaceNodeFrame::initializeUsingXML(xercesc::DOMElement *element) {
  Frame::initializeUsingXML(element);
  if (auto *e = Plexary::wrapElement(element)->getFirstElementChildNamed(flexibleBodyNamespace %
                                                                          "approximateShapeMatrixOfRotation"))
    approximateShapeMatrixOfRotation = Plexary::wrapElement(e)->getText<bool>();
}

// FfrInterfaceNodeFrame::init fills in missing weights before it calls this. The work at preInit
// must run once for a frame, since it replaces the node numbers in place and accumulates into
// KrKP.
void GenericFfrInterfaceNodeFrame::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    body = dynamic_cast<GenericFlexibleFfrBody *>(getParent());
    if (!body) throwError("An FFR interface node frame must be a frame of a floating-frame-of-reference body.");
    if (nodes.empty()) throwError("An FFR interface node frame needs at least one node number.");
    if (weights.size() != nodes.size())
      throwError("The FFR interface node frame has " + to_string(nodes.size()) + " node numbers but " +
                 to_string(weights.size()) + " weighting factors.");
    double s = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
      s += weights[i];
      // The number is overwritten by the body's index for it, which the nodal getters below take.
      nodes[i] = body->getNodeIndex(nodes[i], this);
    }
    // The weights are divided by their sum, so just their ratios count: 1 and 3 become 0.25 and
    // 0.75, and nodes at x = 0 and x = 2 give the frame x = 1.5. A NaN sum fails the isfinite
    // test.
    if (s == 0 || !std::isfinite(s))
      throwError("The weighting factors of the FFR interface node frame sum to " + to_string(s) +
                 "; a non-zero finite sum is needed.");
    K = body->getFrameK();
    // The undeformed orientation is that of the first node, not a mean, so the order of the node
    // numbers matters for it.
    ARP = body->getNodalRelativeOrientation(nodes[0]);
    const int ne = body->getNumberOfModeShapes();
    Phi = Mat3xV(ne);
    Psi = Mat3xV(ne);
    for (size_t i = 0; i < nodes.size(); ++i) {
      const double w = weights[i] / s;
      const Vec3 &r = body->getNodalRelativePosition(nodes[i]);
      const Mat3xV &P = body->getNodalShapeMatrixOfTranslation(nodes[i]);
      for (int a = 0; a < 3; ++a) {
        KrKP(a) += w * r(a);
        for (int k = 0; k < ne; ++k) Phi(a, k) += w * P(a, k);
      }
    }
    if (!approximateShapeMatrixOfRotation) {
      for (size_t i = 0; i < nodes.size(); ++i) {
        const double w = weights[i] / s;
        const Mat3xV &P = body->getNodalShapeMatrixOfRotation(nodes[i]);
        for (int a = 0; a < 3; ++a)
          for (int k = 0; k < ne; ++k) Psi(a, k) += w * P(a, k);
      }
    } else {
      // M = Σ w d̃ᵀd̃, B = Σ w d̃·Φ_i; Ψ = M⁻¹·B.
      SymMat M(3);
      // For each mode the rotation ψ minimises Σ w |p − ψ × d|², with d the node's offset from the
      // weighted mean and p its modal translation; the normal equations are M ψ = Σ w d × p. Since
      // Σ w d = 0, the mean translation drops out, and p needs no reduction by Phi.
      Mat B(3, ne);
      for (size_t i = 0; i < nodes.size(); ++i) {
        const double w = weights[i] / s;
        Vec3 d = body->getNodalRelativePosition(nodes[i]);
        for (int a = 0; a < 3; ++a) d(a) -= KrKP(a);
        const double dd = d(0) * d(0) + d(1) * d(1) + d(2) * d(2);
        // Nodes at d = (±1, 0, 0) with w = 0.5 give M = diag(0, 1, 1), which is singular: a
        // rotation about their line moves neither. Adding two at (0, ±1, 0), with w = 0.25 each,
        // gives diag(0.5, 0.5, 1).
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b <= a; ++b) M(a, b) += w * ((a == b ? dd : 0) - d(a) * d(b));
        const Mat3xV &P = body->getNodalShapeMatrixOfTranslation(nodes[i]);
        for (int k = 0; k < ne; ++k) {
          Vec3 p;
          for (int a = 0; a < 3; ++a) p(a) = P(a, k);
          const Vec3 dp = cross(d, p);
          for (int a = 0; a < 3; ++a) B(a, k) += w * dp(a);
        }
      }
      Mat X;
      try {
        X <<= slvLL(M, B);
      } catch (const std::exception &e) {
        throwError(string("The rotation of the FFR interface node frame cannot be fitted to its nodes (fewer than "
                          "three, or all on a line through the frame): ") +
                   e.what());
      }
      for (int a = 0; a < 3; ++a)
        for (int k = 0; k < ne; ++k) Psi(a, k) = X(a, k);
    }
  }
  Frame::init(stage, config);
}

void GenericFfrInterfaceNodeFrame::updatePositions() {
  const VecV &qE = body->evalElasticCoordinates();
  const Vec3 theta = times(Psi, qE);
  const SqrMat3 &AWK = K->evalOrientation();
  // A_RP·(E + θ̃), to first order in θ.
  SqrMat3 A;
  // With ARP = E and θ = (0, 0, 0.01), A(1, 0) = 0.01 and A(0, 1) = -0.01. The columns are
  // orthonormal just to first order: the first has length 1.00005.
  for (int a = 0; a < 3; ++a) {
    A(a, 0) = ARP(a, 0) + ARP(a, 1) * theta(2) - ARP(a, 2) * theta(1);
    A(a, 1) = -ARP(a, 0) * theta(2) + ARP(a, 1) + ARP(a, 2) * theta(0);
    A(a, 2) = ARP(a, 0) * theta(1) - ARP(a, 1) * theta(0) + ARP(a, 2);
  }
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) AWP(a, b) = AWK(a, 0) * A(0, b) + AWK(a, 1) * A(1, b) + AWK(a, 2) * A(2, b);
  Vec3 r = KrKP;
  const Vec3 u = times(Phi, qE);
  for (int a = 0; a < 3; ++a) r(a) += u(a);
  // The deformed offset from K in world axes, kept for the lever arms of the other updates.
  WrKP = times(AWK, r);
  const Vec3 &WrOK = K->evalPosition();
  for (int a = 0; a < 3; ++a) WrOP(a) = WrOK(a) + WrKP(a);
  updPos = false;
}

void GenericFfrInterfaceNodeFrame::updateVelocities() {
  const VecV &qdE = body->evalElasticCoordinatesDerivative();
  const SqrMat3 &AWK = K->evalOrientation();
  WomegaRel = times(AWK, times(Psi, qdE));
  WvRel = times(AWK, times(Phi, qdE));
  const Vec3 &omK = K->evalAngularVelocity();
  WomegaP = omK + WomegaRel;
  // The cross product below needs the current WrKP; the relative velocities above do without it.
  if (updPos) updatePositions();
  WvP = K->evalVelocity() + cross(omK, WrKP) + WvRel;
  // Both velocities come from this one pass, so both flags are cleared.
  updVel = updOm = false;
}

void GenericFfrInterfaceNodeFrame::updateAccelerations() {
  const VecV &udE = body->evalElasticAccelerations();
  const SqrMat3 &AWK = K->evalOrientation();
  if (updVel) updateVelocities();
  const Vec3 &omK = K->evalAngularVelocity();
  const Vec3 &psiK = K->evalAngularAcceleration();
  WpsiP = psiK + cross(omK, WomegaRel) + times(AWK, times(Psi, udE));
  // Differentiating cross(omK, WrKP) and the turning WvRel gives cross(omK, WvRel) once each,
  // hence the factor 2.
  WaP = K->evalAcceleration() + cross(psiK, WrKP) + cross(omK, cross(omK, WrKP)) + cross(omK, WvRel) * 2.0 +
        times(AWK, times(Phi, udE));
  updAcc = false;
}

void GenericFfrInterfaceNodeFrame::updateGyroscopicAccelerations() {
  if (updVel) updateVelocities();
  const Vec3 &omK = K->evalAngularVelocity();
  const Vec3 &jRK = K->evalGyroscopicAccelerationOfRotation();
  // The same sums as in updateAccelerations, without the terms in udE and with K's gyroscopic
  // accelerations in place of its full ones.
  WjR = jRK + cross(omK, WomegaRel);
  WjP = K->evalGyroscopicAccelerationOfTranslation() + cross(jRK, WrKP) + cross(omK, cross(omK, WrKP)) +
        cross(omK, WvRel) * 2.0;
  updGA = false;
}

void GenericFfrInterfaceNodeFrame::updateJacobians(int j) {
  const Mat3xV &JPK = K->evalJacobianOfTranslation(j);
  const Mat3xV &JRK = K->evalJacobianOfRotation(j);
  const SqrMat3 &AWK = K->evalOrientation();
  if (updPos) updatePositions();
  Mat3xV &JR = getJacobianOfRotation(j);
  Mat3xV &JP = WJP[j];
  const int n = JRK.cols(), ne = Phi.cols();
  for (int k = 0; k < n; ++k) {
    JR(0, k) = JRK(0, k);
    JR(1, k) = JRK(1, k);
    JR(2, k) = JRK(2, k);
    // Column k gains the cross product of K's rotational column with WrKP, the lever arm's share
    // of the translation.
    JP(0, k) = JPK(0, k) + (JRK(1, k) * WrKP(2) - JRK(2, k) * WrKP(1));
    JP(1, k) = JPK(1, k) + (JRK(2, k) * WrKP(0) - JRK(0, k) * WrKP(2));
    JP(2, k) = JPK(2, k) + (JRK(0, k) * WrKP(1) - JRK(1, k) * WrKP(0));
  }
  for (int k = 0; k < ne; ++k)
    for (int a = 0; a < 3; ++a) {
      double r = 0, t = 0;
      for (int b = 0; b < 3; ++b) {
        r += AWK(a, b) * Psi(b, k);
        t += AWK(a, b) * Phi(b, k);
      }
      // The elastic coordinates take the last ne of the n columns: with n = 11 and ne = 5, columns
      // 6 to 10. The loop above has written K's share there, so this one must follow it and add.
      JR(a, n - ne + k) += r;
      JP(a, n - ne + k) += t;
    }
  updJac[j] = false;
}

FfrInterfaceNodeFrame::~FfrInterfaceNodeFrame() = default;

void FfrInterfaceNodeFrame::initializeUsingXML(xercesc::DOMElement *element) {
  GenericFfrInterfaceNodeFrame::initializeUsingXML(element);
  nodes = ModelDataReaders::readIntegers(Jorvak::getRequiredChild(element, flexibleBodyNamespace % "nodeNumbers"));
  if (auto *e = Plexary::wrapElement(element)->getFirstElementChildNamed(flexibleBodyNamespace % "weightingFactors")) {
    const VecV w = ModelDataReaders::readVector(e);
    weights.assign(w.begin(), w.end());
  }
}

void FfrInterfaceNodeFrame::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // Must precede the base call, which compares the two sizes. Three nodes without weights get 1
  // each, thus a third after normalising; without nodes both lists stay empty, and the base
  // reports the missing nodes.
  if (stage == preInit && weights.empty()) weights.assign(nodes.size(), 1.0);
  GenericFfrInterfaceNodeFrame::init(stage, config);
}

} // namespace JorvakFlexibleBody
