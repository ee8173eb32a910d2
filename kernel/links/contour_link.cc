/*
 * Binds a link to two contours and carries forces and moments between them. Setup follows the
 * stages of init: stored paths become contour pointers, the two-entry block vectors get their
 * size, then each contour supplies a frame that the link parents and initialises. After that,
 * index i picks the contour with its frame and index j the form of the Jacobians and views.
 * updateForce and updateMoment turn lambda into a vector on side 1 and its negative on side 0,
 * while addToh and addToColumn project such vectors through the frame Jacobians into h, W and V.
 */
#include "kernel/links/contour_link.h"

#include "kernel/bodies/contour_frame.h"
#include "kernel/contours/contour.h"
#include "kernel/core/namespace.h"
#include "kernel/core/system_membership.h"
#include "kernel/core/views.h"
#include "kernel/core/xml_util.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

ContourLink::ContourLink(const std::string &name) : MechanicalLink(name) {
  P.resize(2, nullptr);
  F.resize(2);
}

// The contours create the frames, but the link owns them. An entry still null, because
// unknownStage was not reached, is skipped by delete.
ContourLink::~ContourLink() {
  for (auto *f : cFrame) delete f;
}

void ContourLink::initializeUsingXML(xercesc::DOMElement *element) {
  MechanicalLink::initializeUsingXML(element);
  auto w = Plexary::wrapElement(getRequiredChild(element, jorvakNamespace % "connect"));
  // A missing attribute becomes an empty path, which makes init skip the lookup and keep whatever
  // connect has set.
  saved_ref1 = w->hasAttribute("ref1") ? w->getAttribute("ref1") : "";
  saved_ref2 = w->hasAttribute("ref2") ? w->getAttribute("ref2") : "";
}

void ContourLink::connect(Contour *contour0, Contour *contour1) { connectPair(*this, contour, contour0, contour1, "contour"); }

void ContourLink::refuseElementsOfOtherSystems(const DynamicSystemSolver *system) const {
  refusePairOfOtherSystems(*this, system, contour, "contour");
}

void ContourLink::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (!saved_ref1.empty() && !saved_ref2.empty()) {
      Contour *c1 = getByPath<Contour>(saved_ref2);
      connect(getByPath<Contour>(saved_ref1), c1);
    }
    // Checked after the lookup, so it covers contours from paths and from connect alike; the later
    // stages dereference both pointers without testing them.
    if (!contour[0] || !contour[1]) throwError("Not all connections are given!");
    refuseElementsOfOtherSystems(dynamicSystemSolver);
    if (!saved_ref2.empty() && contour[0] == contour[1])
      refuseConnectionToItself(*this, *contour[0], "contour", "contours");
  } else if (stage == preInit) {
    for (int j = 0; j < 2; ++j) {
      W[j].resize(2);
      V[j].resize(2);
      h[j].resize(2);
      r[j].resize(2);
    }
    dhdt.resize(2);
  } else if (stage == unknownStage) {
    const char *names[2] = {"P0", "P1"};
    for (int i = 0; i < 2; ++i) {
      // A frame that is already there is kept, so running the stage again neither leaks nor
      // replaces it.
      if (!cFrame[i]) {
        cFrame[i] = contour[i]->createContourFrame(names[i]);
        if (!cFrame[i])
          throwError("The contour '" + contour[i]->getPath() + "' of kind " + contour[i]->getClassName() +
                     " gives no contour frame; it cannot be connected to a contour link.");
      }
      // Parent and h sizes are set before the frame's own init runs, and P is filled before
      // MechanicalLink::init at the end of this method sees the stage.
      cFrame[i]->setParent(this);
      for (int j = 0; j < 2; ++j) cFrame[i]->sethSize(contour[i]->gethSize(j), j);
      cFrame[i]->init(stage, config);
      P[i] = cFrame[i];
    }
  }
  MechanicalLink::init(stage, config);
}

void ContourLink::resetUpToDate() {
  MechanicalLink::resetUpToDate();
  updDF = true;
  for (auto *f : cFrame)
    if (f) f->resetUpToDate();
}

// Each block covers its contour's own rows: with gethInd 6 and gethSize 3, h[j][i] stands for
// entries 6 to 8 of hParent.
void ContourLink::updatehRef(Vec &hParent, int j) {
  for (int i = 0; i < 2; ++i) bindView(h[j][i], hParent, contour[i]->gethInd(j), contour[i]->gethSize(j));
}

void ContourLink::updaterRef(Vec &ref, int j) {
  for (int i = 0; i < 2; ++i) bindView(r[j][i], ref, contour[i]->gethInd(j), contour[i]->gethSize(j));
}

// Rows come from the contour and columns from the link, so both blocks share the columns laInd to
// laInd + laSize - 1.
void ContourLink::updateWRef(Mat &ref, int j) {
  for (int i = 0; i < 2; ++i)
    bindView(W[j][i], ref, contour[i]->gethInd(j), contour[i]->gethSize(j), laInd, laSize);
}

bool ContourLink::appendForceRows(std::vector<std::pair<int, int>> &rows, int j) const {
  for (int i = 0; i < 2; ++i) rows.emplace_back(contour[i]->gethInd(j), contour[i]->gethSize(j));
  return true;
}

void ContourLink::updateVRef(Mat &ref, int j) {
  for (int i = 0; i < 2; ++i)
    bindView(V[j][i], ref, contour[i]->gethInd(j), contour[i]->gethSize(j), laInd, laSize);
}

void ContourLink::updatedhdqRef(Mat &, int) { throwError("Internal error"); }
void ContourLink::updatedhduRef(SqrMat &, int) { throwError("Internal error"); }

// dhdt has its two entries from preInit on; nothing in the system binds it so far.
void ContourLink::updatedhdtRef(Vec &ref, int j) {
  for (int i = 0; i < 2 && i < static_cast<int>(dhdt.size()); ++i)
    bindView(dhdt[i], ref, contour[i]->gethInd(j), contour[i]->gethSize(j));
}

// Copies as many axes as DF has columns, at most three. DM is left alone, so a link with moments
// has to fill it in its own override.
void ContourLink::updateForceDirections() {
  const SqrMat3 &A = cFrame[0]->evalOrientation();
  for (int k = 0; k < DF.cols() && k < 3; ++k)
    for (int r = 0; r < 3; ++r) DF(r, k) = A(r, k);
  updDF = false;
}

namespace {
// f = D · lambda(range).
void directionTimes(const Mat3xV &D, const VecV &lambda, const RangeV &range, Vec3 &f) {
  for (int r = 0; r < 3; ++r) {
    double s = 0;
    // i walks lambda while k counts the columns of D from 0: for the range 1 to 2 the sum is
    // D(r,0)·lambda(1) + D(r,1)·lambda(2).
    for (int i = range.start(), k = 0; i <= range.end() && k < D.cols(); ++i, ++k) s += D(r, k) * lambda(i);
    f(r) = s;
  }
}
}

void ContourLink::updateForce() {
  if (updla) updateGeneralizedForces();
  if (updDF) updateForceDirections();
  directionTimes(DF, lambda, iF, F[1]);
  for (int r = 0; r < 3; ++r) F[0](r) = -F[1](r);
  updF = false;
}

void ContourLink::updateMoment() {
  // The constructor sizes P and F but not M, so a derived class that carries moments must resize M
  // first.
  if (M.size() < 2) throwError("(ContourLink::updateMoment): this link has no moments");
  if (updla) updateGeneralizedForces();
  if (updDF) updateForceDirections();
  directionTimes(DM, lambda, iM, M[1]);
  for (int r = 0; r < 3; ++r) M[0](r) = -M[1](r);
  updM = false;
}

void ContourLink::addToh(int j, int i, const Vec3 &f, const Vec3 *m, double sign) {
  const Mat3xV &JT = cFrame[i]->evalJacobianOfTranslation(j);
  Vec &hi = h[j][i];
  // The shorter of block and Jacobian sets the limit. The rotation loop reuses n, so it counts on
  // JR being as wide as JT.
  const int n = hi.size() < JT.cols() ? hi.size() : JT.cols();
  for (int k = 0; k < n; ++k) hi(k) += sign * (JT(0, k) * f(0) + JT(1, k) * f(1) + JT(2, k) * f(2));
  if (m) {
    const Mat3xV &JR = cFrame[i]->evalJacobianOfRotation(j);
    for (int k = 0; k < n; ++k) hi(k) += sign * (JR(0, k) * (*m)(0) + JR(1, k) * (*m)(1) + JR(2, k) * (*m)(2));
  }
}

void ContourLink::addToColumn(Mat &block, int j, int i, int c, const Vec3 *f, const Vec3 *m, double sign) {
  // A column the block does not have is ignored, so a caller may pass one that is inactive at
  // present. Either of f and m may be null to add just the other part.
  if (c >= block.cols()) return;
  if (f) {
    const Mat3xV &JT = cFrame[i]->evalJacobianOfTranslation(j);
    const int n = block.rows() < JT.cols() ? block.rows() : JT.cols();
    for (int k = 0; k < n; ++k)
      block(k, c) += sign * (JT(0, k) * (*f)(0) + JT(1, k) * (*f)(1) + JT(2, k) * (*f)(2));
  }
  if (m) {
    const Mat3xV &JR = cFrame[i]->evalJacobianOfRotation(j);
    const int n = block.rows() < JR.cols() ? block.rows() : JR.cols();
    for (int k = 0; k < n; ++k)
      block(k, c) += sign * (JR(0, k) * (*m)(0) + JR(1, k) * (*m)(1) + JR(2, k) * (*m)(2));
  }
}

} // namespace Jorvak
