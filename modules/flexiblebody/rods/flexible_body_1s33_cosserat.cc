/*
 * Assembles a spatial rod, open or closed to a ring, from translational elements between
 * neighbouring positions and rotational elements between neighbouring angle triples.
 * setNumberElements fixes the layout of q and u, and init creates the elements and factors the
 * constant position masses. BuildElements then copies q and u into local vectors of nine entries,
 * and the contribution methods add element results back through the matching indices, so the two
 * directions have to be changed together. Node kinematics bypass the element vectors and read q
 * and u directly.
 */
#include "modules/flexiblebody/rods/flexible_body_1s33_cosserat.h"

#include <cmath>
#include <numeric>
#include <stdexcept>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/numerics/epsroot.h"
#include "modules/flexiblebody/element_scatter.h"
#include "modules/flexiblebody/not_implemented.h"

using talvix::Mat;
using talvix::SqrMat3;
using talvix::SymMat;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

namespace {

// Copies three consecutive entries; first + 2 must still lie within v.
Vec3 triple(const Vec &v, int first) {
  Vec3 r;
  for (int i = 0; i < 3; ++i) r(i) = v(first + i);
  return r;
}

// The lower triangle (00 10 11 20 21 22) of the Cholesky factor of the symmetric 3 × 3 block
// a (same order); false when the block is not positive definite.
bool factor3(const double a[6], double l[6]) {
  // Written as !(x > 0) so that a NaN pivot is refused along with zero and negative ones. For a =
  // (4, 2, 5, 2, 3, 6) the steps give l = (2, 1, 2, 1, 1, 2): the second pivot is 5 − 1·1 = 4, the
  // third 6 − 1·1 − 1·1 = 4. After a false return l may be partly written.
  if (!(a[0] > 0)) return false;
  l[0] = std::sqrt(a[0]);
  l[1] = a[1] / l[0];
  const double d1 = a[2] - l[1] * l[1];
  if (!(d1 > 0)) return false;
  l[2] = std::sqrt(d1);
  l[3] = a[3] / l[0];
  l[4] = (a[4] - l[3] * l[1]) / l[2];
  const double d2 = a[5] - l[3] * l[3] - l[4] * l[4];
  if (!(d2 > 0)) return false;
  l[5] = std::sqrt(d2);
  return true;
}

} // namespace

FlexibleBody1s33Cosserat::FlexibleBody1s33Cosserat(const std::string &name, bool openStructure_)
    : FlexibleBody1sCosserat(name, openStructure_) {
  // 3 × 3 blocks on the diagonal: a band of half-width 2 holds them.
  setHalfBandwidth(2);
}

FlexibleBody1s33Cosserat::~FlexibleBody1s33Cosserat() = default;

void FlexibleBody1s33Cosserat::setNumberElements(int n) {
  requireElements(n);
  // The open rod's extra three are its end position: ten elements give 63 coordinates, a ring of
  // ten gives 60.
  const int N = openStructure ? 6 * n + 3 : 6 * n;
  // Checked before anything changes: a refused call leaves the body as it was.
  const auto sizes = [&](int given) {
    return " " + std::to_string(given) + " values are given, the rod of " + std::to_string(n) + " elements has " +
           std::to_string(N) + " generalized coordinates.";
  };
  if (q0.size() != 0 && q0.size() != N) throwError("Dimension of q0 wrong!" + sizes(q0.size()));
  if (u0.size() != 0 && u0.size() != N) throwError("Dimension of u0 wrong !" + sizes(u0.size()));
  elementCount = n;
  rotationalElementCount = openStructure ? n + 1 : n;
  numberOfNodes = n;
  std::vector<int> numbers(n);
  std::iota(numbers.begin(), numbers.end(), 0);
  setNodeNumbers(numbers);
  // Initial values given earlier passed the size check above and are kept; only empty vectors are
  // replaced.
  if (q0.size() == 0) q0 <<= Vec(N);
  if (u0.size() == 0) u0 <<= Vec(N);
  qSize = N;
  uSize[0] = uSize[1] = N;
  updSize = true;
}

void FlexibleBody1s33Cosserat::calcSize() {
  nq = nu = coordinateCount();
  numberOfNodes = elementCount;
  updSize = false;
}
void FlexibleBody1s33Cosserat::calcqSize() { qSize = coordinateCount(); }
void FlexibleBody1s33Cosserat::calcuSize(int j) { uSize[j] = coordinateCount(); }

void FlexibleBody1s33Cosserat::setMomentsInertia(double In, double Ib_, double It_) {
  I1 = In;
  Ib = Ib_;
  It = It_;
}

void FlexibleBody1s33Cosserat::setCurlRadius(double Rn, double Rb_) {
  R1 = Rn;
  Rb = Rb_;
  // Before initialisation only the fields change and createElements hands them on; afterwards the
  // existing rotational elements have to be told directly.
  if (initialised)
    for (auto *e : rotationDiscretization) static_cast<FiniteElement1s33CosseratRotation *>(e)->setCurlRadius(Rn, Rb);
}

void FlexibleBody1s33Cosserat::setMaterialDamping(double dt, double dn, double db_) {
  d0 = dt;
  d1 = dn;
  db = db_;
  // The axial value is scaled by the element count here and in createElements. Both places must
  // agree, or the same setting would damp differently depending on when it is made. With 20
  // elements and d0 = 0.5 each element receives 10.
  if (initialised)
    for (int k = 0; k < getNumberOfElements(); ++k) translationalElement(k).setMaterialDamping(elementCount * d0, d1, db);
}

void FlexibleBody1s33Cosserat::createElements(const Vec &g, bool configured) {
  // Built once: a second call (initInfo, then a system's initialisation) replaces the
  // elements, never adds a second set of masses and forces.
  for (auto *d : discretization) delete d;
  // The coordinate lists are indexed in step with the elements, so they are emptied with them;
  // leftover entries would pair new elements with old vectors.
  discretization.clear();
  qElement.clear();
  uElement.clear();
  deleteRotationalElements();
  l0 = length / elementCount;
  for (int k = 0; k < elementCount; ++k) {
    auto *e = new FiniteElement1s33CosseratTranslation(l0, rho, A, E, G, I1, Ib, It, g, angle);
    if (configured) e->setMaterialDamping(elementCount * d0, d1, db);
    addElement(e);
    qElement.emplace_back(e->getqSize());
    uElement.emplace_back(e->getuSize());
  }
  for (int j = 0; j < rotationalElementCount; ++j) {
    auto *e = new FiniteElement1s33CosseratRotation(l0, E, G, I1, Ib, It, angle);
    // When both radii are within epsroot of zero the element keeps the state it was constructed
    // with; one radius above that is enough to pass on both.
    if (configured && (std::fabs(R1) > Jorvak::epsroot || std::fabs(Rb) > Jorvak::epsroot)) e->setCurlRadius(R1, Rb);
    rotationDiscretization.push_back(e);
    qRotationElement.emplace_back(e->getqSize());
    uRotationElement.emplace_back(e->getuSize());
  }
  // The new local vectors hold no coordinates yet, so BuildElements has to run before they are
  // used.
  updElements = true;
}

void FlexibleBody1s33Cosserat::initInfo() {
  if (elementCount < 1) throwError("The number of elements is not set (setNumberElements).");
  // Passing false leaves out damping and curl radii. The elements init makes later replace these
  // and get both, together with the actual gravity.
  createElements(Vec(3), false);
}

void FlexibleBody1s33Cosserat::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    if (elementCount < 1) throwError("The number of elements is not set (setNumberElements).");
    l0 = length / elementCount;
    FlexibleBody1s::init(stage, config);
  } else if (stage == unknownStage) {
    FlexibleBody1s::init(stage, config);
    initialised = true;
    Vec g(3);
    if (dynamicSystemSolver) {
      const SqrMat3 &AR = R->evalOrientation();
      const Vec3 &grav = dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity();
      // Multiplies by the transpose of AR, which expresses gravity in the frame of reference where
      // the elements work. With AR a quarter turn about x, gravity (0, −9.81, 0) becomes (0, 0,
      // 9.81). This happens once, so the elements' weight does not follow a later rotation of R.
      for (int i = 0; i < 3; ++i) g(i) = AR(0, i) * grav(0) + AR(1, i) * grav(1) + AR(2, i) * grav(2);
    }
    createElements(g, true);
    // Has to follow createElements, since it reads the mass matrices of the elements just made.
    initM();
  } else
    FlexibleBody1s::init(stage, config);
}

void FlexibleBody1s33Cosserat::BuildElements() {
  const int n = elementCount, N = coordinateCount();
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < 9; ++i) {
      // The nine local entries are r_k, φ_k and r_{k+1}. In a ring of four, entries 6 to 8 of
      // element 3 come from q(0) to q(2).
      const int g = translationIndex(k, i);
      qElement[k](i) = q(g);
      uElement[k](i) = u(g);
    }
  // Must precede the loop below, which copies the boundary triples into the first and last
  // rotational elements.
  if (openStructure) computeBoundaryCondition();
  const int nr = rotationalElementCount;
  for (int j = 0; j < nr; ++j) {
    Vec &qj = qRotationElement[j], &uj = uRotationElement[j];
    for (int i = 0; i < 9; ++i) {
      // Rotational element j holds φ_{j−1}, r_j and φ_j, which lie together in q from index 6j −
      // 3. Element 0 would start at −3 and an open rod's last one would run past the end, so those
      // triples are taken from elsewhere. With three open elements q has 21 entries: element 3
      // reads q(15) to q(20) and then the end triple.
      if (j == 0 && i < 3) {
        qj(i) = openStructure ? bound_ang_start(i) : q(N - 3 + i);
        uj(i) = openStructure ? bound_ang_vel_start(i) : u(N - 3 + i);
      } else if (j == nr - 1 && j > 0 && openStructure && i >= 6) {
        qj(i) = bound_ang_end(i - 6);
        uj(i) = bound_ang_vel_end(i - 6);
      } else {
        qj(i) = q(6 * j - 3 + i);
        uj(i) = u(6 * j - 3 + i);
      }
    }
  }
  if (!openStructure) {
    // Rotational element 0 closes the ring: γ_{n−1} a full turn away from γ_0.
    double &gammaLast = qRotationElement[0](2);
    // The sign brings γ_{n−1} close to γ_0. With 5.5 and 0.1 the stored value becomes 5.5 − 2π ≈
    // −0.78, so the element sees a step of about 0.88 instead of −5.4. Only the local copy is
    // shifted; q keeps its value.
    gammaLast += q(N - 1) > q(5) ? -2 * M_PI : 2 * M_PI;
  }
  updElements = false;
}

void FlexibleBody1s33Cosserat::computeBoundaryCondition() {
  // Free ends: the triples beyond the ends follow the end segments, so that the end springs
  // hold no curvature and the rod turns freely as a whole.
  const int last = 6 * (elementCount - 1) + 3;
  for (int i = 0; i < 3; ++i) {
    bound_ang_start(i) = q(3 + i);
    bound_ang_vel_start(i) = u(3 + i);
    bound_ang_end(i) = q(last + i);
    bound_ang_vel_end(i) = u(last + i);
  }
}

void FlexibleBody1s33Cosserat::GlobalVectorContribution(int k, const Vec &locVec, Vec &gloVec) {
  addElementVector(9, [&](int i) { return translationIndex(k, i); }, 0, locVec, gloVec);
}

void FlexibleBody1s33Cosserat::GlobalMatrixContribution(int k, const Mat &locMat, Mat &gloMat) {
  addElementMatrix(9, [&](int i) { return translationIndex(k, i); }, 0, 0, locMat, gloMat);
}

// Only m ≤ i is visited, so each symmetric pair is added once.
void FlexibleBody1s33Cosserat::GlobalMatrixContribution(int k, const SymMat &locMat, SymMat &gloMat) {
  // The element's mass has no coupling between its blocks: only the three diagonal blocks
  // are added (the rest is zero, and outside the declared band).
  for (int block = 0; block < 3; ++block)
    for (int i = 3 * block; i < 3 * block + 3; ++i)
      for (int m = 3 * block; m <= i; ++m) gloMat(translationIndex(k, i), translationIndex(k, m)) += locMat(i, m);
}

void FlexibleBody1s33Cosserat::GlobalVectorContributionRotation(int j, const Vec &locVec, Vec &gloVec) {
  const int N = coordinateCount(), nr = rotationalElementCount;
  if (j < 0 || j >= nr) return;
  if (j == 0) {
    // Local entries 3 to 8 are r_0 and φ_0, the first six global coordinates.
    for (int i = 0; i < 6; ++i) gloVec(i) += locVec(3 + i);
    // The start triple's share acts on φ_0 (open) or on φ_{n−1} (ring).
    const int target = openStructure ? 3 : N - 3;
    for (int i = 0; i < 3; ++i) gloVec(target + i) += locVec(i);
  } else if (j == nr - 1 && openStructure) {
    // The first six entries belong to φ_{n−1} and r_n. The end triple was itself copied from
    // φ_{n−1}, so its share is added to the same three coordinates, which receive two
    // contributions here.
    for (int i = 0; i < 6; ++i) gloVec(6 * j - 3 + i) += locVec(i);
    for (int i = 0; i < 3; ++i) gloVec(6 * j - 3 + i) += locVec(6 + i);
  } else
    for (int i = 0; i < 9; ++i) gloVec(6 * j - 3 + i) += locVec(i);
}

void FlexibleBody1s33Cosserat::initM() {
  const int positions = openStructure ? elementCount + 1 : elementCount;
  positionFactors.assign(6 * positions, 0);
  std::vector<double> blocks(6 * positions, 0);
  // The lumped masses of the adjacent segments at each position (diagonal blocks).
  for (int k = 0; k < elementCount; ++k) {
    translationalElement(k).initM();
    const SymMat &Me = discretization[k]->getM();
    // A ring's last segment ends at position 0, whose block thus also collects that segment's
    // share. In an open rod each end position gets the share of one segment only.
    const int second = k < elementCount - 1 || openStructure ? k + 1 : 0;
    for (int side = 0; side < 2; ++side) {
      double *b = &blocks[6 * (side == 0 ? k : second)];
      // Local entries 0 to 2 are the segment's first position, 6 to 8 its second. The angle block
      // at 3 to 5 changes with the angles and is left to updateLLM.
      const int o = side == 0 ? 0 : 6;
      b[0] += Me(o, o);
      b[1] += Me(o + 1, o);
      b[2] += Me(o + 1, o + 1);
      b[3] += Me(o + 2, o);
      b[4] += Me(o + 2, o + 1);
      b[5] += Me(o + 2, o + 2);
    }
  }
  for (int p = 0; p < positions; ++p)
    if (!factor3(&blocks[6 * p], &positionFactors[6 * p])) {
      const std::runtime_error cause("Exception in facLL: the mass block of node " + std::to_string(p) +
                                     " is not positive definite (ρ or A zero?)");
      throwMassMatrixNotPositiveDefinite(cause);
    }
}

void FlexibleBody1s33Cosserat::updateLLM() {
  if (!bandForm()) return FlexibleBody1sCosserat::updateLLM();
  const SymMat &MM = evalM();
  const int N = coordinateCount();
  // Band entries between the blocks are zero.
  for (int c = 0; c < N; ++c)
    for (int r = c; r <= std::min(N - 1, c + 2); ++r) LLM.ej(r, c) = 0;
  // Stores one packed factor on the diagonal from row first on. The factor of a block diagonal
  // matrix is made of the factors of its blocks, so no block needs data from another.
  auto write = [&](int first, const double l[6]) {
    LLM.ej(first, first) = l[0];
    LLM.ej(first + 1, first) = l[1];
    LLM.ej(first + 1, first + 1) = l[2];
    LLM.ej(first + 2, first) = l[3];
    LLM.ej(first + 2, first + 1) = l[4];
    LLM.ej(first + 2, first + 2) = l[5];
  };
  // The count follows from what initM stored, including the end position of an open rod. initM
  // must have run before, or the diagonal entries of the positions would stay zero.
  const int positions = static_cast<int>(positionFactors.size()) / 6;
  for (int p = 0; p < positions; ++p) write(6 * p, &positionFactors[6 * p]);
  for (int k = 0; k < elementCount; ++k) {
    const int f = 6 * k + 3;
    // The angle blocks depend on β and γ, so they are read from the current M and factored at each
    // call.
    const double a[6] = {MM.ej(f, f),         MM.ej(f + 1, f),     MM.ej(f + 1, f + 1),
                         MM.ej(f + 2, f),     MM.ej(f + 2, f + 1), MM.ej(f + 2, f + 2)};
    double l[6];
    if (!factor3(a, l)) {
      const std::runtime_error cause("Exception in facLL: the rotary inertia of segment " + std::to_string(k) +
                                     " is not positive definite (cos β = 0 or a moment of inertia zero?)");
      throwMassMatrixNotPositiveDefinite(cause);
    }
    write(f, l);
  }
  packFactor();
}

// Interpolates between segment middles, because φ_k belongs to a whole segment and not to a
// position. With l0 = 1 and four segments, s = 1.25 is shifted to 1.75, giving k = 1 and sLocal =
// 0.75. The result is 0.25·φ_0 + 0.75·φ_1, as the middles lie at 0.5 and 1.5.
Vec3 FlexibleBody1s33Cosserat::computeAngles(double s, const Vec &v) {
  const double half = 0.5 * l0;
  const int last = 6 * (elementCount - 1) + 3;
  double sLocal;
  Vec3 left, right;
  // A ring's end half-segments lie between φ_{n−1} and φ_0 (γ a full turn apart); an open
  // rod's between its end segments and the boundary triples beyond them, which for free ends
  // are the end segments' own (of v, so that v may hold angles or angle rates).
  auto closing = [&] {
    // The turn is added to the local copy of φ_{n−1}. Both end ranges of a ring use this pair, so
    // s = 0 and s = length both reach sLocal = l0/2 and give the same angles.
    left = triple(v, last);
    right = triple(v, 3);
    left(2) += right(2) > left(2) ? 2 * M_PI : -2 * M_PI;
  };
  if (s < half) {
    sLocal = s + half;
    if (openStructure)
      left = right = triple(v, 3);
    else
      closing();
  } else if (s < length - half) {
    int k;
    // In this range s + half runs from l0 up to length, so k is at least 1 and the triple at 6k −
    // 3 exists.
    BuildElementTranslation(s + half, sLocal, k);
    left = triple(v, 6 * k - 3);
    right = triple(v, 6 * k + 3);
  } else {
    sLocal = s - (length - half);
    if (openStructure)
      left = right = triple(v, last);
    else
      closing();
  }
  Vec3 a;
  for (int i = 0; i < 3; ++i) a(i) = left(i) + (right(i) - left(i)) * sLocal / l0;
  return a;
}

// k is not checked and must be a segment, 0 to n − 1; k = n would start at 6n + 3, past the end of
// q.
Vec3 FlexibleBody1s33Cosserat::getAngles(int k) { return triple(q, 6 * k + 3); }
Vec3 FlexibleBody1s33Cosserat::getDerivativeOfAngles(int k) { return triple(u, 6 * k + 3); }

void FlexibleBody1s33Cosserat::updatePositions(int k) {
  const SqrMat3 &AR = R->evalOrientation();
  nodalPositions[k] = R->evalPosition() + AR * triple(q, 6 * k);
  const Vec3 phi = triple(q, 6 * k + 3);
  // The three directions computed from the Cardan angles are in the frame of reference; AR turns
  // them into world directions, which become the columns tangent, normal and binormal.
  const Vec3 t = AR * angle->computet(phi), n = AR * angle->computen(phi), b = AR * angle->computeb(phi);
  for (int i = 0; i < 3; ++i) {
    nodalOrientations[k](i, 0) = t(i);
    nodalOrientations[k](i, 1) = n(i);
    nodalOrientations[k](i, 2) = b(i);
  }
  updNodalPos[k] = false;
}

void FlexibleBody1s33Cosserat::updateVelocities(int k) {
  const SqrMat3 &AR = R->evalOrientation();
  // Only the rod's own rates enter; no velocity of R is added.
  nodalVelocities[k] = AR * triple(u, 6 * k);
  nodalAngularVelocities[k] = AR * angle->computeOmega(triple(q, 6 * k + 3), triple(u, 6 * k + 3));
  updNodalVel[k] = false;
}

void FlexibleBody1s33Cosserat::updateJacobians(int k, int j) {
  const SqrMat3 &AR = R->evalOrientation();
  const SqrMat3 ART = AR * angle->computeT(triple(q, 6 * k + 3));
  talvix::Mat3xV &JT = nodalJacobiansOfTranslation[j][k], &JR = nodalJacobiansOfRotation[j][k];
  // The body's columns are the last of the Jacobian (a graph puts others in front).
  const int off = JT.cols() - coordinateCount();
  for (int c = 0; c < JT.cols(); ++c)
    for (int r = 0; r < 3; ++r) JT(r, c) = JR(r, c) = 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      JT(r, off + 6 * k + c) = AR(r, c);
      JR(r, off + 6 * k + 3 + c) = ART(r, c);
    }
  updNodalJac[j][k] = false;
}

void FlexibleBody1s33Cosserat::updateAccelerations(int) {
  notImplemented(*this, "FlexibleBody1s33Cosserat::updateAccelerations");
}
void FlexibleBody1s33Cosserat::updateGyroscopicAccelerations(int) {
  notImplemented(*this, "FlexibleBody1s33Cosserat::updateGyroscopicAccelerations");
}
void FlexibleBody1s33Cosserat::updatePositions(Frame1s *) {
  notImplemented(*this, "FlexibleBody1s33Cosserat::updatePositions");
}
void FlexibleBody1s33Cosserat::updateVelocities(Frame1s *) {
  notImplemented(*this, "FlexibleBody1s33Cosserat::updateVelocities");
}
void FlexibleBody1s33Cosserat::updateAccelerations(Frame1s *) {
  notImplemented(*this, "FlexibleBody1s33Cosserat::updateAccelerations");
}
void FlexibleBody1s33Cosserat::updateJacobians(Frame1s *, int) {
  notImplemented(*this, "FlexibleBody1s33Cosserat::updateJacobians");
}
void FlexibleBody1s33Cosserat::updateGyroscopicAccelerations(Frame1s *) {
  notImplemented(*this, "FlexibleBody1s33Cosserat::updateGyroscopicAccelerations");
}
// Declared noreturn, as is getVelocities, which is why neither has a return statement.
Vec FlexibleBody1s33Cosserat::getPositions(double) { throwError("FlexibleBody1s33Cosserat::getPositions not implemented"); }
Vec FlexibleBody1s33Cosserat::getVelocities(double) { throwError("FlexibleBody1s33Cosserat::getVelocities not implemented"); }
void FlexibleBody1s33Cosserat::exportPositionVelocity(const std::string &, const std::string &, const int &,
                                                      const bool &) {
  throwError("To be adapted to new internal nurbs ...");
}
void FlexibleBody1s33Cosserat::importPositionVelocity(const std::string &, const std::string &) {
  throwError("To be adapted to new internal nurbs ...");
}

} // namespace JorvakFlexibleBody
