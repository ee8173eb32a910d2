#include "modules/flexiblebody/plates/plate_body.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "kernel/numerics/epsroot.h"
#include "modules/flexiblebody/contour_parameter_frames.h"

using namespace talvix;

namespace JorvakFlexibleBody {

FlexibleBody2s13::FlexibleBody2s13(const std::string &name)
    : FlexibleBody2s(name), A(EYE), G(EYE) {}

FlexibleBody2s13::~FlexibleBody2s13() = default;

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
  if (nr < 1) refuse("the number of element rings must be at least 1 (setNumberElements), not " + std::to_string(nr));
  if (nj < 1)
    refuse("the number of elements around the ring must be at least 1 (setNumberElements), not " +
           std::to_string(nj));
  if (!(innerRadius > 0)) {
    std::ostringstream s;
    s << "innerRadius must be positive, not " << innerRadius;
    refuse(s.str());
  }
  if (!(outerRadius > innerRadius)) {
    std::ostringstream s;
    s << "outerRadius (" << outerRadius << ") must exceed innerRadius (" << innerRadius << ")";
    refuse(s.str());
  }
  if (clampedRing != 0 && clampedRing != 1)
    refuse("clampedRing must be 0 (inner ring) or 1 (outer ring), not " + std::to_string(clampedRing));

  calcSize();
  const int p = referenceDofs;
  JExt.resize(fullDofs, qSize, INIT, 0.);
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
      const int k = i * nj + j;
      nodePolarCoordinates(k, 0) = radialStep * i + innerRadius;
      nodePolarCoordinates(k, 1) = j * angularStep;
      if (i < nr)
        for (int c = 0; c < 4; ++c) elementNodes[4 * k + c] = cornerOrder(i, j, c, nj);
    }
}

void FlexibleBody2s13::calcSize() {
  nq = nu = condensedDofs;
  numberOfNodes = nodeCount;
  updSize = false;
}

bool FlexibleBody2s13::atCentre(const Frame2s *frame) {
  const Vec2 &s = frame->getParameters();
  return std::sqrt(s(0) * s(0) + s(1) * s(1)) < Jorvak::epsroot;
}

void FlexibleBody2s13::BuildElement(const Vec2 &s) {
  const double r = s(0), phi = s(1);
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
  for (int i = 0; i < fullDofs; ++i) {
    double qi = 0, ui = 0;
    for (int k = 0; k < qSize; ++k) {
      const double J = JExt(i, k);
      if (J != 0) qi += J * q(k), ui += J * u(k);
    }
    qExt(i) = qi;
    uExt(i) = ui;
  }
  extOutOfDate = false;
}

void FlexibleBody2s13::resetUpToDate() {
  FlexibleBody2s::resetUpToDate();
  extOutOfDate = true;
  agOutOfDate = true;
}

namespace {
// y = −A·x for the lower triangle of A (column-major, leading dimension lda); one pass over it.
void negativeSymmetricProduct(const SymMat &A, const Vec &x, Vec &y) {
  const int n = A.size();
  const double *a = A.data();
  const int lda = A.ldim();
  for (int i = 0; i < n; ++i) y(i) = 0;
  for (int j = 0; j < n; ++j) {
    const double *col = a + j * lda;
    const double xj = x(j);
    double sum = col[j] * xj;
    for (int i = j + 1; i < n; ++i) {
      sum += col[i] * x(i);
      y(i) -= col[i] * xj;
    }
    y(j) -= sum;
  }
}
} // namespace

void FlexibleBody2s13::updateh(int j) { negativeSymmetricProduct(condensedStiffness, q, h[j]); }

void FlexibleBody2s13::updatedhdz() {
  updateh(0);
  for (int a = 0; a < condensedStiffness.size(); ++a)
    for (int b = 0; b < condensedStiffness.size(); ++b) dhdq(a, b) = -condensedStiffness(a, b);
}

void FlexibleBody2s13::updateM() {
  for (int j = 0; j < M.size(); ++j)
    for (int i = j; i < M.size(); ++i) M.ej(i, j) = condensedMass.ej(i, j);
}

double FlexibleBody2s13::computePotentialEnergy() {
  double e = 0;
  const int n = condensedStiffness.size();
  for (int j = 0; j < n; ++j) {
    e += 0.5 * condensedStiffness.ej(j, j) * q(j) * q(j);
    for (int i = j + 1; i < n; ++i) e += condensedStiffness.ej(i, j) * q(i) * q(j);
  }
  return e;
}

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
template <class Matrix> bool appendMaple(const Matrix &C, const std::string &name, const std::string &file) {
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
