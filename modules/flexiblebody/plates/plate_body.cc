/*
 * Keeps the mesh and the condensed dynamics of an annular plate whose inner or outer ring of nodes
 * is clamped. setNumberElements fixes counts and sizes, then setUpGrid checks the settings and
 * lays out node coordinates, element corners and the map JExt from condensed to full coordinates.
 * At run time forces, mass and elastic energy come from the condensed matrices, while updateExt
 * rebuilds the full vectors with zeros at the clamped ring. The condense functions cut a range of
 * rows or columns out of a full matrix, and MapleOutput dumps matrices as text.
 */
#include "modules/flexiblebody/plates/plate_body.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "kernel/core/admissible.h"
#include "kernel/numerics/epsroot.h"
#include "modules/flexiblebody/contour_parameter_frames.h"

using namespace talvix;

namespace JorvakFlexibleBody {

FlexibleBody2s13::FlexibleBody2s13(const std::string &name)
    : FlexibleBody2s(name), A(EYE), G(EYE) {}

FlexibleBody2s13::~FlexibleBody2s13() = default;

// Nodes form nr + 1 rings of nj, and clamping one ring takes nj·nodeDofs coordinates away. For nr
// = 2, nj = 8, 3 coordinates per node and 6 reference ones this gives 24 nodes, 78 full and 54
// condensed coordinates. The degrees are only lowered to fit the counts, so a later call with a
// finer mesh does not bring a higher degree back.
void FlexibleBody2s13::setNumberElements(int nr, int nj) {
  radialElementCount = nr;
  azimuthalElementCount = nj;
  radialDegree = std::min(radialDegree, nr);
  azimuthalDegree = std::min(azimuthalDegree, nj);
  elementCount = nr * nj;
  nodeCount = nr * nj + nj;
  fullDofs = nodeDofs * nodeCount + referenceDofs;
  condensedDofs = fullDofs - nj * nodeDofs;
  qSize = uSize[0] = uSize[1] = condensedDofs;
  if (nr < 0 || nj < 0 || qSize < 0) return; // refused with its values at preInit
  qExt.resize(fullDofs, INIT, 0.);
  uExt.resize(fullDofs, INIT, 0.);
  q0.resize(qSize, INIT, 0.);
  u0.resize(qSize, INIT, 0.);
}

void FlexibleBody2s13::setUpGrid(int (*cornerOrder)(int i, int j, int c, int nj)) {
  const int nr = radialElementCount, nj = azimuthalElementCount;
  auto refuse = [this](const std::string &what) { throwError("(FlexibleBody2s13::init): " + what); };
  // Each check gives an empty text for an acceptable value, and the first other text is thrown.
  // The divisions by nr and nj further down rely on counts of at least 1.
  for (const std::string &problem : {Jorvak::settingIntegerAtLeast("radialElementCount", nr, 1),
                                     Jorvak::settingIntegerAtLeast("azimuthalElementCount", nj, 1),
                                     Jorvak::settingAbove("innerRadius", innerRadius, 0),
                                     Jorvak::settingGreater("outerRadius", outerRadius, "innerRadius", innerRadius),
                                     // 0 clamps the inner ring, 1 the outer one.
                                     Jorvak::settingIntegerWithin("clampedRing", clampedRing, 0, 1)})
    if (!problem.empty()) refuse(problem);

  calcSize();
  const int p = referenceDofs;
  JExt.resize(fullDofs, qSize, INIT, 0.);
  // Each condensed column of JExt gets a single 1. With 6 reference coordinates, 3 per node and nj
  // = 8, clamping the inner ring locks 6 to 29 and sends condensed 6 to full 30. Clamping the
  // outer ring, for nr = 2, locks 54 to 77 and leaves the numbers before them unchanged.
  // lockedRange includes both its ends.
  if (clampedRing == 0) {
    lockedRange = RangeV(p, p + nodeDofs * nj - 1);
    for (int i = 0; i < p; ++i) JExt(i, i) = 1;
    for (int i = p; i < qSize; ++i) JExt(i + nodeDofs * nj, i) = 1;
  } else {
    lockedRange = RangeV(qSize, fullDofs - 1);
    for (int i = 0; i < qSize; ++i) JExt(i, i) = 1;
  }
  radialStep = (outerRadius - innerRadius) / nr;
  angularStep = 2 * M_PI / nj;
  nodePolarCoordinates.resize(nodeCount, 2, INIT, 0.);
  elementNodes.assign(4 * elementCount, 0);
  for (int i = 0; i <= nr; ++i)
    for (int j = 0; j < nj; ++j) {
      // For i < nr the number k of a node is also the number of the element that starts there, so
      // its corners go to entries 4k to 4k + 3. The outer ring has nodes but starts no element.
      const int k = i * nj + j;
      nodePolarCoordinates(k, 0) = radialStep * i + innerRadius;
      nodePolarCoordinates(k, 1) = j * angularStep;
      if (i < nr)
        for (int c = 0; c < 4; ++c) elementNodes[4 * k + c] = cornerOrder(i, j, c, nj);
    }
}

Vec FlexibleBody2s13::transformCW(const Vec &WrPoint) {
  if (WrPoint.size() != 3)
    throwError("(FlexibleBody2s13::transformCW): a point of 3 coordinates expected, " + std::to_string(WrPoint.size()) +
               " given");
  const Vec3 c = cylindricalCoordinates(Vec3({WrPoint(0), WrPoint(1), WrPoint(2)}));
  return Vec({c(0), c(1), c(2)});
}

// Takes over the sizes worked out by setNumberElements, which therefore has to be called first.
void FlexibleBody2s13::calcSize() {
  nq = nu = condensedDofs;
  numberOfNodes = nodeCount;
  updSize = false;
}

// Both parameters have to vanish: (0, 0) counts as the centre, (0, 1) does not.
bool FlexibleBody2s13::atCentre(const Frame2s *frame) {
  const Vec2 &s = frame->getParameters();
  return std::sqrt(s(0) * s(0) + s(1) * s(1)) < Jorvak::epsroot;
}

// Leaves the number of the element holding (radius, angle) in activeElement; the steps must have
// been set by setUpGrid. With inner radius 1, radialStep 0.25 and nj = 8, the point (1.6, 2) gives
// 2.4, so ring 2, and 2/(π/4) ≈ 2.55, so sector 2: element 2·8 + 2 = 18.
void FlexibleBody2s13::BuildElement(const Vec2 &s) {
  const double r = s(0), phi = s(1);
  // The negated form also refuses NaN, for which each of the comparisons is false.
  if (!(r >= innerRadius && r <= outerRadius && phi >= 0 && phi <= 2 * M_PI)) {
    std::ostringstream m;
    m << "(FlexibleBody2s13::BuildElement): the point (radius " << r << ", angle " << phi
      << ") is off the ring (radius in [" << innerRadius << ", " << outerRadius << "], angle in [0, 2π])";
    throwError(m.str());
  }
  // The outer edge and the angle 2π belong to the last ring and sector.
  const int i = std::min(static_cast<int>((r - innerRadius) / radialStep), radialElementCount - 1);
  const int j = std::min(static_cast<int>(phi / angularStep), azimuthalElementCount - 1);
  activeElement = i * azimuthalElementCount + j;
}

void FlexibleBody2s13::updateExt() {
  // JExt is the identity with the clamped ring's zero rows inserted: a copy around them.
  const int first = lockedRange.start(), last = lockedRange.end(), locked = last - first + 1;
  for (int i = 0; i < fullDofs; ++i) {
    if (i >= first && i <= last) {
      qExt(i) = uExt(i) = 0;
    } else {
      // Behind the locked range the condensed index lags by the length of that range: with 6 to 29
      // locked, full entry 30 reads q(6).
      const int k = i < first ? i : i - locked;
      qExt(i) = q(k);
      uExt(i) = u(k);
    }
  }
  extOutOfDate = false;
}

void FlexibleBody2s13::resetUpToDate() {
  FlexibleBody2s::resetUpToDate();
  extOutOfDate = true;
  agOutOfDate = true;
}

// The band is the largest i − j of a non-zero entry below the diagonal. Each column is searched
// upwards from the last row and only down to the width found so far, since a nearer entry cannot
// widen the band. The storage address marks which matrix was scanned, so its entries are taken to
// stay the same while the address does.
void FlexibleBody2s13::findStiffnessBand() {
  const int n = condensedStiffness.size();
  stiffnessBand = 0;
  for (int j = 0; j < n; ++j)
    for (int i = n - 1; i > j + stiffnessBand; --i)
      if (condensedStiffness.ej(i, j) != 0) {
        stiffnessBand = i - j;
        break;
      }
  stiffnessBandOf = condensedStiffness.data();
}

namespace {
// y = −A·x over the band of half-width p of the lower triangle of A (column-major, leading
// dimension lda). Four columns at a time: below their diagonal block each row i is read and
// written once for the four of them (its axpy) and feeds their four dot products.
void negativeBandProduct(const double *__restrict a, int n, int lda, int p, const double *__restrict x,
                         double *__restrict y) {
  // Each block of columns also subtracts from rows of later blocks, so y must be cleared before
  // the first one.
  for (int i = 0; i < n; ++i) y[i] = 0;
  int c = 0;
  for (; c + 3 < n; c += 4) {
    const double *__restrict c0 = a + static_cast<long>(c) * lda;
    const double *__restrict c1 = c0 + lda, *__restrict c2 = c1 + lda, *__restrict c3 = c2 + lda;
    const double x0 = x[c], x1 = x[c + 1], x2 = x[c + 2], x3 = x[c + 3];
    // The 4 × 4 diagonal block.
    double s0 = c0[c] * x0 + c0[c + 1] * x1 + c0[c + 2] * x2 + c0[c + 3] * x3;
    // Only the lower triangle is read: the entry in row c, column c + 1 is taken from its mirror
    // image c0[c + 1].
    double s1 = c0[c + 1] * x0 + c1[c + 1] * x1 + c1[c + 2] * x2 + c1[c + 3] * x3;
    double s2 = c0[c + 2] * x0 + c1[c + 2] * x1 + c2[c + 2] * x2 + c2[c + 3] * x3;
    double s3 = c0[c + 3] * x0 + c1[c + 3] * x1 + c2[c + 3] * x2 + c3[c + 3] * x3;
    // The last of the four columns reaches furthest, to row c + 3 + p: for c = 0 and p = 10, rows
    // 4 to 13 are visited. The other three read zeros past their own band.
    const int end = std::min(n, c + 3 + p + 1);
    for (int i = c + 4; i < end; ++i) {
      const double xi = x[i];
      s0 += c0[i] * xi;
      s1 += c1[i] * xi;
      s2 += c2[i] * xi;
      s3 += c3[i] * xi;
      y[i] -= (c0[i] * x0 + c1[i] * x1) + (c2[i] * x2 + c3[i] * x3);
    }
    y[c] -= s0, y[c + 1] -= s1, y[c + 2] -= s2, y[c + 3] -= s3;
  }
  // At most three columns are left here, so the inner loop can run to n without a band limit.
  for (; c < n; ++c) {
    const double *__restrict col = a + static_cast<long>(c) * lda;
    const double xc = x[c];
    double s = col[c] * xc;
    for (int i = c + 1; i < n; ++i) {
      s += col[i] * x[i];
      y[i] -= col[i] * xc;
    }
    y[c] -= s;
  }
}
} // namespace

// The elastic force is −K·q. The band is scanned again only when the stiffness has moved to other
// storage, and q and h[j] must not overlap because the product takes them as __restrict.
void FlexibleBody2s13::updateh(int j) {
  // K couples only nodes of neighbouring rings: one pass over its band.
  if (stiffnessBandOf != condensedStiffness.data()) findStiffnessBand();
  negativeBandProduct(condensedStiffness.data(), condensedStiffness.size(), condensedStiffness.ldim(), stiffnessBand,
                      q(), h[j]());
}

// The force is linear in q, so its derivative is −K in every state. Only h[0] is refreshed along
// with it.
void FlexibleBody2s13::updatedhdz() {
  updateh(0);
  for (int a = 0; a < condensedStiffness.size(); ++a)
    for (int b = 0; b < condensedStiffness.size(); ++b) dhdq(a, b) = -condensedStiffness(a, b);
}

// The condensed mass does not depend on q, so this is a plain copy; the lower triangle is enough
// for a symmetric matrix.
void FlexibleBody2s13::updateM() {
  for (int j = 0; j < M.size(); ++j)
    for (int i = j; i < M.size(); ++i) M.ej(i, j) = condensedMass.ej(i, j);
}

// Computes ½·qᵀ·K·q from the lower triangle. An off-diagonal pair occurs twice in the full sum, so
// it enters once without the ½. For K = [[2, 1], [1, 2]] and q = (1, 1) the diagonal gives 1 + 1
// and the pair 1, together 3.
double FlexibleBody2s13::computePotentialEnergy() {
  double e = 0;
  const int n = condensedStiffness.size();
  for (int j = 0; j < n; ++j) {
    e += 0.5 * condensedStiffness.ej(j, j) * q(j) * q(j);
    for (int i = j + 1; i < n; ++i) e += condensedStiffness.ej(i, j) * q(i) * q(j);
  }
  return e;
}

// Drops the rows of I, both ends included, and closes the gap: 6 rows without 2 to 3 leave the old
// rows 0, 1, 4, 5.
Mat condenseMatrixRows(const Mat &A, const RangeV &I) {
  const int n = I.end() - I.start() + 1;
  Mat B(A.rows() - n, A.cols(), INIT, 0.);
  for (int i = 0; i < B.rows(); ++i) {
    const int from = i < I.start() ? i : i + n;
    for (int c = 0; c < A.cols(); ++c) B(i, c) = A(from, c);
  }
  return B;
}

Mat condenseMatrixCols(const Mat &A, const RangeV &I) {
  const int n = I.end() - I.start() + 1;
  Mat B(A.rows(), A.cols() - n, INIT, 0.);
  for (int c = 0; c < B.cols(); ++c) {
    const int from = c < I.start() ? c : c + n;
    for (int i = 0; i < A.rows(); ++i) B(i, c) = A(i, from);
  }
  return B;
}

// Drops the same range from rows and columns, which keeps the result symmetric. Filling b ≤ a is
// enough, and as the index shift keeps the order, only the lower triangle of A is read.
SymMat condenseMatrix(const SymMat &A, const RangeV &I) {
  const int n = I.end() - I.start() + 1;
  SymMat B(A.size() - n, INIT, 0.);
  for (int a = 0; a < B.size(); ++a) {
    const int ma = a < I.start() ? a : a + n;
    for (int b = 0; b <= a; ++b) B(a, b) = A(ma, b < I.start() ? b : b + n);
  }
  return B;
}

namespace {
// Appends one Maple assignment, such as K := Matrix([[1, 2],[3, 4]]): for a 2 × 2 matrix. Numbers
// are written with the stream's default of six significant digits. False means that the file did
// not open or that the stream reported a failed write.
template <class Matrix> bool appendMaple(const Matrix &C, const std::string &name, const std::string &file) {
  // Direct write: a debug dump of the element matrices, appended as asked, read by hand.
  std::ofstream out(file, std::ios::app);
  if (!out) return false;
  out << name << " := Matrix([";
  for (int i = 0; i < C.rows(); ++i) {
    if (i > 0) out << ",";
    out << "[";
    for (int j = 0; j < C.cols(); ++j) {
      if (j > 0) out << ", ";
      out << C(i, j);
    }
    out << "]";
  }
  out << "]):" << '\n';
  return static_cast<bool>(out);
}
} // namespace

bool MapleOutput(const Mat &C, const std::string &name, const std::string &file) { return appendMaple(C, name, file); }
bool MapleOutput(const SymMat &C, const std::string &name, const std::string &file) {
  return appendMaple(C, name, file);
}

} // namespace JorvakFlexibleBody
