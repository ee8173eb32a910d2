/*
 * Turns the coordinates of a closed planar ring into forces, a constant mass matrix and node
 * kinematics. init builds the translational and rotational elements at preInit and assembles the
 * mass matrix at unknownStage, once these elements exist. In each new state BuildElements copies
 * the coordinates into per-element vectors, updateh lets the elements compute their forces from
 * these and adds them up in hFull, and the result goes to h, projected on U if a basis is in use.
 * The index arithmetic is shared knowledge: BuildElements, the GlobalVectorContribution methods
 * and updateh have to agree on which full coordinate each element entry stands for, above all
 * where the last segment meets node 0.
 */
#include "modules/flexiblebody/rods/flexible_body_1s21_cosserat.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/numerics/epsroot.h"
#include "matrix/linear_algebra.h"
#include "modules/flexiblebody/element_scatter.h"
#include "modules/flexiblebody/not_implemented.h"

using talvix::Mat;
using talvix::Mat3xV;
using talvix::SqrMat;
using talvix::SqrMat3;
using talvix::SymMat;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

FlexibleBody1s21Cosserat::FlexibleBody1s21Cosserat(const std::string &name, bool openStructure_)
    : FlexibleBody1sCosserat(name, openStructure_) {}

FlexibleBody1s21Cosserat::~FlexibleBody1s21Cosserat() = default;

// A closed ring has as many nodes as segments, so n serves for both element counts and for the
// nodes, numbered 0 to n − 1. An n that requireElements refuses must not get further, since l0
// later divides by elementCount.
void FlexibleBody1s21Cosserat::setNumberElements(int n) {
  requireElements(n);
  elementCount = rotationalElementCount = n;
  numberOfNodes = n;
  std::vector<int> numbers(n);
  std::iota(numbers.begin(), numbers.end(), 0);
  setNodeNumbers(numbers);
  updSize = true;
}

// The body's size is the number of basis columns when reduced, otherwise 3n. numberOfNodes stays n
// in both cases, because the nodes are evaluated from the full coordinates.
void FlexibleBody1s21Cosserat::calcSize() {
  nq = nu = PODreduced ? U.cols() : fullSize();
  numberOfNodes = elementCount;
  updSize = false;
}
void FlexibleBody1s21Cosserat::calcqSize() { qSize = PODreduced ? U.cols() : fullSize(); }
void FlexibleBody1s21Cosserat::calcuSize(int j) { uSize[j] = PODreduced ? U.cols() : fullSize(); }

// Before initialisation the radius is just stored, and createElements hands it on. Afterwards the
// existing rotational elements are updated directly.
void FlexibleBody1s21Cosserat::setCurlRadius(double R) {
  R1 = R;
  if (initialised)
    for (auto *e : rotationDiscretization) static_cast<FiniteElement1s21CosseratRotation *>(e)->setCurlRadius(R);
}

// The elements get d0 multiplied by the number of elements, the same scaling as in createElements,
// so a call before and a call after initialisation lead to the same damping.
void FlexibleBody1s21Cosserat::setMaterialDamping(double d0_, double d1_) {
  d0 = d0_;
  d1 = d1_;
  if (initialised)
    for (int k = 0; k < getNumberOfElements(); ++k) translationalElement(k).setMaterialDamping(elementCount * d0, d1);
}

void FlexibleBody1s21Cosserat::createElements(const Vec &g, bool damped) {
  // Built once: a second call (initInfo, then a system's initialisation) replaces them,
  // never adds a second set of masses and forces.
  for (auto *d : discretization) delete d;
  // The lists are emptied right after the deletion, so that no deleted element stays reachable.
  // The coordinate vectors go with them, because element k and its vectors are paired by index.
  discretization.clear();
  qElement.clear();
  uElement.clear();
  deleteRotationalElements();
  l0 = length / elementCount;
  for (int k = 0; k < elementCount; ++k) {
    auto *e = new FiniteElement1s21CosseratTranslation(l0, rho, A, E, G, I1, g);
    if (damped) e->setMaterialDamping(elementCount * d0, d1);
    addElement(e);
    qElement.emplace_back(e->getqSize());
    uElement.emplace_back(e->getuSize());
  }
  // Rotational element k is centred on node k: it takes φ of the segment before, x and y of the
  // node, and φ of the segment after, hence four coordinates against the five of a translational
  // element.
  for (int k = 0; k < rotationalElementCount; ++k) {
    auto *e = new FiniteElement1s21CosseratRotation(l0, E, G, I1);
    if (damped && std::fabs(R1) > Jorvak::epsroot) e->setCurlRadius(R1);
    rotationDiscretization.push_back(e);
    qRotationElement.emplace_back(e->getqSize());
    uRotationElement.emplace_back(e->getuSize());
  }
  // qFull is sized without a basis too, although BuildElements then leaves it unfilled:
  // getqSizeFull reports its size.
  qFull.resize(fullSize());
  uFull.resize(fullSize());
  hFull.resize(fullSize());
  updElements = true;
}

// Provides elements for queries ahead of the real initialisation, with neither damping nor curl
// radius. The preInit stage of init replaces them.
void FlexibleBody1s21Cosserat::initInfo() {
  if (elementCount < 1) throwError("The number of elements is not set (setNumberElements).");
  createElements(Vec(3), false);
}

void FlexibleBody1s21Cosserat::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    if (openStructure)
      throwError("An open planar Cosserat rod is not provided: the coordinates describe a closed ring only.");
    if (elementCount < 1) throwError("The number of elements is not set (setNumberElements).");
    // l0 and the sizes are settled before the base class's preInit runs, and so is the projection
    // of q0 and u0 below, so that the base class meets a state in the body's final size.
    l0 = length / elementCount;
    calcqSize();
    for (int j = 0; j < 2; ++j) calcuSize(j);
    if (PODreduced) {
      // q0 and u0 come in full coordinates: their projections on the basis.
      for (Vec *x0 : {&q0, &u0}) {
        Vec r(U.cols());
        if (x0->size() == fullSize())
          for (int c = 0; c < U.cols(); ++c)
            for (int i = 0; i < fullSize(); ++i) r(c) += U(i, c) * (*x0)(i);
        *x0 <<= r;  // a new size: <<= reallocates
      }
    }
    FlexibleBody1s::init(stage, config);
    Vec g(3);
    if (dynamicSystemSolver) {
      // Gravity in the body's frame is Tᵀ·grav: entry i is the dot product of T's column i with
      // grav. If the body's x axis points along the world's y axis, T(1, 0) = 1, and a gravity of
      // (0, −9.81, 0) gives g(0) = −9.81.
      const SqrMat3 &T = R->evalOrientation();
      const Vec3 &grav = dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity();
      for (int i = 0; i < 3; ++i) g(i) = T(0, i) * grav(0) + T(1, i) * grav(1) + T(2, i) * grav(2);
    }
    createElements(g, true);
  } else if (stage == unknownStage) {
    FlexibleBody1s::init(stage, config);
    // From here on the setters pass new values straight to the elements. initM needs the elements
    // made at preInit, and updElements makes the next evaluation gather q and u afresh.
    initialised = true;
    initM();
    updElements = true;
  } else
    FlexibleBody1s::init(stage, config);
}

// Fills the element vectors from the current state and clears updElements. With a basis the full
// coordinates U·q and U·u have to be formed first, since fullPositions and fullVelocities then
// point at qFull and uFull.
void FlexibleBody1s21Cosserat::BuildElements() {
  const int N = fullSize();
  if (PODreduced)
    for (int i = 0; i < N; ++i) {
      double a = 0, b = 0;
      for (int c = 0; c < U.cols(); ++c) {
        a += U(i, c) * q.e(c);
        b += U(i, c) * u.e(c);
      }
      qFull.e(i) = a;
      uFull.e(i) = b;
    }
  // Straight copies from the full coordinates (q and u themselves without a basis); the
  // ring's closure apart.
  const double *qf = fullPositions(), *uf = fullVelocities();
  const int n = elementCount;
  for (int k = 0; k < n - 1; ++k) {
    // Segment k takes five consecutive entries: its own x, y and φ and the next node's x and y.
    // For k = 1 these are full coordinates 3 to 7.
    double *qe = &qElement[k].e(0), *ue = &uElement[k].e(0);
    for (int i = 0; i < 5; ++i) {
      qe[i] = qf[3 * k + i];
      ue[i] = uf[3 * k + i];
    }
  }
  {
    // The last segment ends at node 0.
    double *qe = &qElement[n - 1].e(0), *ue = &uElement[n - 1].e(0);
    for (int i = 0; i < 3; ++i) {
      qe[i] = qf[3 * (n - 1) + i];
      ue[i] = uf[3 * (n - 1) + i];
    }
    // Entries 3 and 4 would be full coordinates 3n and 3n + 1, past the end; they wrap to 0 and 1,
    // the position of node 0.
    for (int i = 3; i < 5; ++i) {
      qe[i] = qf[i - 3];
      ue[i] = uf[i - 3];
    }
  }
  for (int k = 1; k < n; ++k) {
    // For k = 1 the four entries are full coordinates 2 to 5: φ_0, x_1, y_1, φ_1. The start index
    // 3k − 1 would be −1 for k = 0, which is why that element is filled separately.
    double *qr = &qRotationElement[k].e(0), *ur = &uRotationElement[k].e(0);
    for (int i = 0; i < 4; ++i) {
      qr[i] = qf[3 * k - 1 + i];
      ur[i] = uf[3 * k - 1 + i];
    }
  }
  {
    double *qr = &qRotationElement[0].e(0), *ur = &uRotationElement[0].e(0);
    // With four segments at 0, π/2, π and 3π/2, the last angle 3π/2 exceeds φ_0 = 0 and becomes
    // −π/2 below. The element then sees a step of π/2 like its neighbours, not one of −3π/2.
    qr[0] = qf[N - 1];
    ur[0] = uf[N - 1];
    for (int i = 1; i < 4; ++i) {
      qr[i] = qf[i - 1];
      ur[i] = uf[i - 1];
    }
    // Rotational element 0 closes the ring: φ_{n−1} a full turn away.
    qr[0] += qr[0] > qr[3] ? -2 * M_PI : 2 * M_PI;
  }
  updElements = false;
}

// With four elements, element 3 maps its entries 0 to 4 to the full coordinates 9, 10, 11, 0 and
// 1.
int FlexibleBody1s21Cosserat::translationIndex(int k, int i) const {
  return k < elementCount - 1 || i < 3 ? 3 * k + i : i - 3;
}

void FlexibleBody1s21Cosserat::GlobalVectorContribution(int k, const Vec &locVec, Vec &gloVec) {
  addElementVector(5, [&](int i) { return translationIndex(k, i); }, 0, locVec, gloVec);
}

void FlexibleBody1s21Cosserat::GlobalMatrixContribution(int k, const Mat &locMat, Mat &gloMat) {
  addElementMatrix(5, [&](int i) { return translationIndex(k, i); }, 0, 0, locMat, gloMat);
}

void FlexibleBody1s21Cosserat::GlobalMatrixContribution(int k, const SymMat &locMat, SymMat &gloMat) {
  addElementMatrix(5, [&](int i) { return translationIndex(k, i); }, 0, locMat, gloMat);
}

// Adds a rotational element's four entries where BuildElements read them. For k = 0 entry 0 goes
// to the last full coordinate, φ_{n−1}, and entries 1 to 3 go to 0 to 2. An element number out of
// range adds nothing.
void FlexibleBody1s21Cosserat::GlobalVectorContributionRotation(int k, const Vec &locVec, Vec &gloVec) {
  if (k < 0 || k >= rotationalElementCount) return;
  for (int i = 0; i < 4; ++i) gloVec(k > 0 ? 3 * k - 1 + i : (i == 0 ? fullSize() - 1 : i - 1)) += locVec(i);
}

// Runs in fixed order: gather the coordinates, let each element compute its forces, sum them in
// full coordinates, project, then add mass proportional damping. The 2π shift in element 0 is a
// constant, so its force on φ_{n−1} needs no correction.
void FlexibleBody1s21Cosserat::updateh(int j) {
  buildElementsIfNeeded();
  const int N = fullSize(), n = getNumberOfElements(), nr = getNumberOfRotationalElements();
  double *hf = &hFull.e(0);
  for (int i = 0; i < N; ++i) hf[i] = 0;
  for (int k = 0; k < n; ++k) discretization[k]->computeh(qElement[k], uElement[k]);
  for (int k = 0; k < nr; ++k) rotationDiscretization[k]->computeh(qRotationElement[k], uRotationElement[k]);
  // The contributions of GlobalVectorContribution(Rotation), written out: contiguous but for
  // the ring's closure.
  for (int k = 0; k < n; ++k) {
    const double *he = &discretization[k]->geth().e(0);
    double *target = hf + 3 * k;
    for (int i = 0; i < 3; ++i) target[i] += he[i];
    if (k < n - 1)
      for (int i = 3; i < 5; ++i) target[i] += he[i];
    else
      for (int i = 3; i < 5; ++i) hf[i - 3] += he[i];
  }
  for (int k = 0; k < nr; ++k) {
    const double *hr = &rotationDiscretization[k]->geth().e(0);
    // For k = 0 entry 0 lands on the last coordinate. The loop after it starts at i = 1, so its
    // index 3k − 1 + i is never negative.
    hf[k > 0 ? 3 * k - 1 : N - 1] += hr[0];
    for (int i = 1; i < 4; ++i) hf[3 * k - 1 + i] += hr[i];
  }
  Vec &hj = h[j];
  // The body's own entries are the last uSize[0] ones of h[j], so everything is written from off
  // on.
  const int off = hSize[j] - uSize[0];
  if (PODreduced)
    for (int c = 0; c < U.cols(); ++c) {
      double v = 0;
      for (int i = 0; i < N; ++i) v += U(i, c) * hf[i];
      hj.e(off + c) = v;
    }
  else
    for (int i = 0; i < N; ++i) hj.e(off + i) = hf[i];
  // Subtracts the damping factor times M·u. Mconst and u are both in the body's own coordinates,
  // reduced or not, so this comes after the projection, and the assignments above would overwrite
  // it if it came earlier.
  if (massProportionalDamping > 0)
    for (int i = 0; i < uSize[0]; ++i) {
      double v = 0;
      for (int m = 0; m < uSize[0]; ++m) v += Mconst(i, m) * u.e(m);
      hj.e(off + i) -= massProportionalDamping * v;
    }
  requireFinite(hj, "h");
}

void FlexibleBody1s21Cosserat::updatedhdz() {
  // The translational elements have no force derivatives.
  buildElementsIfNeeded();
  discretization[0]->computedhdz(qElement[0], uElement[0]);
}

// Builds Mconst and its factor from the translational elements. The size is reset to the full one
// first, because the reduction at the end shrinks both matrices.
void FlexibleBody1s21Cosserat::initM() {
  const int N = fullSize();
  Mconst.resize(N);
  LLMconst.resize(N);
  for (int i = 0; i < N; ++i)
    for (int k = 0; k <= i; ++k) Mconst(i, k) = LLMconst(i, k) = 0;
  for (int k = 0; k < getNumberOfElements(); ++k) {
    translationalElement(k).initM();
    GlobalMatrixContribution(k, discretization[k]->getM(), Mconst);
  }
  // Factoring has to wait until the whole assembly is done: the last element still adds mass to
  // node 0. One 3×3 block per node is enough as no two nodes are coupled, and the entries outside
  // the blocks keep the zeros set above.
  for (int k = 0; k < getNumberOfElements(); ++k) {
    SymMat block(3);
    for (int i = 0; i < 3; ++i)
      for (int m = 0; m <= i; ++m) block(i, m) = Mconst(3 * k + i, 3 * k + m);
    const SymMat L = talvix::facLL(block);
    for (int i = 0; i < 3; ++i)
      for (int m = 0; m <= i; ++m) LLMconst(3 * k + i, 3 * k + m) = L(i, m);
  }
  if (PODreduced) {
    const int m = U.cols();
    SymMat Mr(m);
    for (int a = 0; a < m; ++a)
      for (int b = a; b < m; ++b) {
        double v = 0;
        for (int i = 0; i < N; ++i) v += U(i, a) * Mconst(i, i) * U(i, b);  // M_full is diagonal
        Mr(a, b) = v;
      }
    // Only now may Mconst be replaced, since the sums above read its full diagonal. Mr is
    // generally full, so it is factored as a whole.
    Mconst <<= Mr;
    LLMconst <<= talvix::facLL(Mr);
  }
}

// Copies the body's block into the lower right corner of M. Writing k ≤ i covers a symmetric
// matrix completely.
void FlexibleBody1s21Cosserat::updateM() {
  const int off = M.size() - uSize[0];
  for (int i = 0; i < uSize[0]; ++i)
    for (int k = 0; k <= i; ++k) M(off + i, off + k) = Mconst(i, k);
}

void FlexibleBody1s21Cosserat::updateLLM() {
  const int off = LLM.size() - uSize[0];
  for (int i = 0; i < uSize[0]; ++i)
    for (int k = 0; k <= i; ++k) LLM(off + i, off + k) = LLMconst(i, k);
}

// With a basis the result is J·U, placed in the last U.cols() columns of out, with zeros in the
// columns before.
void FlexibleBody1s21Cosserat::transformJacobian(const Mat3xV &J, Mat3xV &out) {
  if (!PODreduced) return FlexibleBody1sCosserat::transformJacobian(J, out);
  const int off = out.cols() - U.cols();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < off; ++c) out(r, c) = 0;
    for (int c = 0; c < U.cols(); ++c) {
      double v = 0;
      for (int i = 0; i < fullSize(); ++i) v += J(r, i) * U(i, c);
      out(r, off + c) = v;
    }
  }
}

// The angles belong to the segments' middles, so interpolation runs from one middle to the next.
// The half segments at both ends of the ring lie between the last and the first middle and share
// one shifted pair of angles. At s = 0 and at s = length sLocal is l0/2 in both cases, so the
// angle has the same value where the ring closes.
Vec3 FlexibleBody1s21Cosserat::computeAngles(double s, const Vec &v) {
  const double half = 0.5 * l0;
  double sLocal, left, right;
  auto wrapped = [&] {
    const double last = v(v.size() - 1);
    left = last + (v(2) > last ? 2 * M_PI : -2 * M_PI);
    right = v(2);
  };
  if (s < half) {
    sLocal = s + half;
    wrapped();
  } else if (s < length - half) {
    int k;
    // Moving s by half a segment turns the stretch between two middles into an element range. With
    // k = 1 the ends are v(2) and v(5), that is φ_0 and φ_1.
    BuildElementTranslation(s + half, sLocal, k);
    left = v(3 * k - 1);
    right = v(3 * k + 2);
  } else {
    sLocal = s - (length - half);
    wrapped();
  }
  Vec3 a;
  a(2) = left + (right - left) * sLocal / l0;
  return a;
}

namespace {

Vec3 inPlane(const SqrMat3 &T, double x, double y, double z = 0) {
  Vec3 r;
  for (int i = 0; i < 3; ++i) r(i) = T(i, 0) * x + T(i, 1) * y + T(i, 2) * z;
  return r;
}

} // namespace

// The node's frame is T turned by φ about its third axis. At φ = 0 the columns t, n and b are
// those of T; at φ = π/2 t is T's second column and n the negative of its first.
void FlexibleBody1s21Cosserat::updatePositions(int k) {
  buildElementsIfNeeded();
  const SqrMat3 &T = R->evalOrientation();
  const double *qf = fullPositions();
  nodalPositions[k] = R->evalPosition() + inPlane(T, qf[3 * k], qf[3 * k + 1]);
  const double c = std::cos(qf[3 * k + 2]), s = std::sin(qf[3 * k + 2]);
  const Vec3 t = inPlane(T, c, s), n = inPlane(T, -s, c), b = inPlane(T, 0, 0, 1);
  for (int i = 0; i < 3; ++i) {
    nodalOrientations[k](i, 0) = t(i);
    nodalOrientations[k](i, 1) = n(i);
    nodalOrientations[k](i, 2) = b(i);
  }
  updNodalPos[k] = false;
}

void FlexibleBody1s21Cosserat::updateVelocities(int k) {
  buildElementsIfNeeded();
  const SqrMat3 &T = R->evalOrientation();
  const double *uf = fullVelocities();
  nodalVelocities[k] = inPlane(T, uf[3 * k], uf[3 * k + 1]);
  nodalAngularVelocities[k] = inPlane(T, 0, 0, uf[3 * k + 2]);
  updNodalVel[k] = false;
}

void FlexibleBody1s21Cosserat::updateJacobians(int k, int j) {
  buildElementsIfNeeded();
  const SqrMat3 &T = R->evalOrientation();
  // fullJT and fullJR are reused for each node, so the columns of the node handled before must be
  // cleared, or they would couple that node into this one.
  if (fullJT.cols() != fullSize()) {
    fullJT.resize(fullSize());
    fullJR.resize(fullSize());
  } else {
    fullJT.init(0);
    fullJR.init(0);
  }
  // Node k moves with its own three coordinates only: x_k and y_k shift it along T's first two
  // columns, φ_k turns it about the third.
  for (int r = 0; r < 3; ++r) {
    fullJT(r, 3 * k) = T(r, 0);
    fullJT(r, 3 * k + 1) = T(r, 1);
    fullJR(r, 3 * k + 2) = T(r, 2);
  }
  // In the body's generalized velocities (reduced ones with a basis).
  transformJacobian(fullJT, nodalJacobiansOfTranslation[j][k]);
  transformJacobian(fullJR, nodalJacobiansOfRotation[j][k]);
  updNodalJac[j][k] = false;
}

void FlexibleBody1s21Cosserat::updateAccelerations(int) {
  notImplemented(*this, "FlexibleBody1s21Cosserat::updateAccelerations");
}
void FlexibleBody1s21Cosserat::updateGyroscopicAccelerations(int) {
  notImplemented(*this, "FlexibleBody1s21Cosserat::updateGyroscopicAccelerations");
}
void FlexibleBody1s21Cosserat::updatePositions(Frame1s *) {
  notImplemented(*this, "FlexibleBody1s21Cosserat::updatePositions");
}
void FlexibleBody1s21Cosserat::updateVelocities(Frame1s *) {
  notImplemented(*this, "FlexibleBody1s21Cosserat::updateVelocities");
}
void FlexibleBody1s21Cosserat::updateAccelerations(Frame1s *) {
  notImplemented(*this, "FlexibleBody1s21Cosserat::updateAccelerations");
}
void FlexibleBody1s21Cosserat::updateJacobians(Frame1s *, int) {
  notImplemented(*this, "FlexibleBody1s21Cosserat::updateJacobians");
}
void FlexibleBody1s21Cosserat::updateGyroscopicAccelerations(Frame1s *) {
  notImplemented(*this, "FlexibleBody1s21Cosserat::updateGyroscopicAccelerations");
}
void FlexibleBody1s21Cosserat::exportPositionVelocity(const std::string &, const std::string &, const int &,
                                                      const bool &) {
  throwError("To be adapted to new interface...");
}
void FlexibleBody1s21Cosserat::importPositionVelocity(const std::string &, const std::string &) {
  throwError("To be adapted to new interface...");
}

} // namespace JorvakFlexibleBody
