#include "modules/flexiblebody/flexible_body.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kernel/core/admissible.h"
#include "kernel/core/dynamic_system.h"
#include "kernel/core/finite.h"
#include "kernel/core/type_name.h"
#include "kernel/core/xml_util.h"
#include "modules/flexiblebody/namespace.h"

using namespace std;
using talvix::Vec;

namespace JorvakFlexibleBody {

DiscretizationInterface::~DiscretizationInterface() = default;

FlexibleBody::FlexibleBody(const string &name) : NodeBasedBody(name) {}

FlexibleBody::~FlexibleBody() {
  for (auto *element : discretization) delete element;
}

void FlexibleBody::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  NodeBasedBody::init(stage, config);
  if (stage == preInit) {
    // The plotted copies start at zero; q0 and u0 stay as the model gave them.
    qRel <<= talvix::VecV(qSize);
    uRel <<= talvix::VecV(uSize[0]);
  } else if (stage == unknownStage) {
    // T is a view bound by the container at this stage: q̇ = u.
    for (int i = 0; i < T.rows(); ++i)
      for (int k = 0; k < T.cols(); ++k) T.e(i, k) = i == k ? 1 : 0;
  }
}

void FlexibleBody::initializeUsingXML(xercesc::DOMElement *element) {
  NodeBasedBody::initializeUsingXML(element);
  auto *d = Jorvak::getRequiredChild(element, flexibleBodyNamespace % "massProportionalDamping");
  // 0 or a negative coefficient means no damping: updateh applies only a positive one.
  massProportionalDamping = Plexary::wrapElement(d)->getText<double>();
  Jorvak::requireFinite(d, massProportionalDamping);
}

void FlexibleBody::resetUpToDate() {
  NodeBasedBody::resetUpToDate();
  updElements = true;
}

void FlexibleBody::updateh(int j) {
  buildElementsIfNeeded();
  const int ne = getNumberOfElements();
  for (int n = 0; n < ne; ++n) discretization[n]->computeh(qElement[n], uElement[n]);
  for (int n = 0; n < ne; ++n) GlobalVectorContribution(n, discretization[n]->geth(), h[j]);
  if (massProportionalDamping > 0) {
    // The mass matrix of this state (not the one of the last assembly, which belongs to
    // the previous state and is zero before the first). The body's own rows are the last
    // uSize of its block (a graph extends the block in front).
    const talvix::SymMat &MM = evalM();
    const int off = hSize[j] - uSize[0];
    const int mOff = hSize[0] - uSize[0];
    // In band form the entries outside the band and the border rows are zero by declaration
    // and not read.
    const int n = uSize[0];
    const bool band = bandForm();
    const int p = band ? halfBandwidth : n;
    const int firstBorderRow = band ? n - borderRows : n;
    for (int i = 0; i < n; ++i) {
      double Mu = 0;
      const int first = i >= firstBorderRow ? 0 : std::max(0, i - p);
      const int last = i >= firstBorderRow ? n : std::min(n, i + p + 1);
      for (int k = first; k < last; ++k) Mu += MM.e(mOff + i, mOff + k) * u.e(k);
      for (int k = std::max(last, firstBorderRow); k < n; ++k) Mu += MM.e(mOff + i, mOff + k) * u.e(k);
      h[j].e(off + i) -= massProportionalDamping * Mu;
    }
  }
  requireFinite(h[j], "generalized force vector h");
}

void FlexibleBody::updateM() {
  buildElementsIfNeeded();
  const int ne = getNumberOfElements();
  for (int n = 0; n < ne; ++n) discretization[n]->computeM(qElement[n]);
  for (int n = 0; n < ne; ++n) GlobalMatrixContribution(n, discretization[n]->getM(), M);
  // Checked on the element matrices, which are all the body adds (O(elements), not O(n²) as a
  // scan of the body's triangle would be); the assembled matrix is scanned only to locate
  // the entry.
  for (int n = 0; n < ne; ++n)
    if (!Jorvak::allFinite(discretization[n]->getM())) {
      requireFinite(M, "mass matrix M");
      throwNonFinite("mass matrix M", "in element " + to_string(n));
    }
}

void FlexibleBody::updatedhdz() {
  buildElementsIfNeeded();
  const int ne = getNumberOfElements();
  // The elements' force vectors of this state (their Jacobians may reuse them); h[0] of
  // the system is not touched, so forces already assembled there stay as they are.
  for (int n = 0; n < ne; ++n) discretization[n]->computeh(qElement[n], uElement[n]);
  for (int n = 0; n < ne; ++n) discretization[n]->computedhdz(qElement[n], uElement[n]);
  // The system binds no force Jacobians: the body keeps its own, sized once.
  if (dhdq.rows() != hSize[0] || dhdq.cols() != qSize) dhdq <<= talvix::Mat(hSize[0], qSize);
  if (dhdu.rows() != hSize[0] || dhdu.cols() != uSize[0]) dhdu <<= talvix::SqrMat(uSize[0]);
  // Assembled from zero: repeated calls in one state give the same Jacobians.
  for (int r = 0; r < dhdq.rows(); ++r)
    for (int c = 0; c < dhdq.cols(); ++c) dhdq.e(r, c) = 0;
  for (int r = 0; r < dhdu.rows(); ++r)
    for (int c = 0; c < dhdu.cols(); ++c) dhdu.e(r, c) = 0;
  for (int n = 0; n < ne; ++n) GlobalMatrixContribution(n, discretization[n]->getdhdq(), dhdq);
  for (int n = 0; n < ne; ++n) GlobalMatrixContribution(n, discretization[n]->getdhdu(), dhdu);
  if (massProportionalDamping > 0) {
    // The damping force −d·M·u contributes −d·M to dhdu (its q-derivative through M(q) is
    // left out, as the elements give no derivative of M).
    const talvix::SymMat &MM = evalM();
    const int off = dhdu.rows() - uSize[0];
    const int mOff = hSize[0] - uSize[0];
    for (int i = 0; i < uSize[0]; ++i)
      for (int k = 0; k < uSize[0]; ++k)
        if (inPattern(i, k)) dhdu.e(off + i, dhdu.cols() - uSize[0] + k) -= massProportionalDamping * MM.e(mOff + i, mOff + k);
  }
}

void FlexibleBody::updateqd() {
  for (int i = 0; i < qd.size(); ++i) qd.e(i) = u.e(i);
}

void FlexibleBody::updateLLM() {
  if (!bandForm()) return NodeBasedBody::updateLLM();
  const talvix::SymMat &MM = evalM();
  const int n = uSize[0], p = halfBandwidth, firstBorderRow = n - borderRows;
  // Left-looking by columns, so that every inner loop runs down a column (contiguous in the
  // column-major storage): column j = M(·, j) − Σ_k L(·, k)·L(j, k) over the band and the
  // border rows, then scaled by its diagonal.
  for (int j = 0; j < n; ++j) {
    const int bandEnd = std::min(n - 1, j + p);
    const int borderStart = std::max(bandEnd + 1, firstBorderRow);
    for (int i = j; i <= bandEnd; ++i) LLM.ej(i, j) = MM.ej(i, j);
    for (int i = borderStart; i < n; ++i) LLM.ej(i, j) = MM.ej(i, j);
    for (int k = firstColumnInPattern(j); k < j; ++k) {
      const double ljk = LLM.ej(j, k);
      if (ljk == 0) continue;
      // Column k holds its band down to k + p and its border rows.
      const int kEnd = std::min(bandEnd, k + p);
      for (int i = j; i <= kEnd; ++i) LLM.ej(i, j) -= LLM.ej(i, k) * ljk;
      for (int i = std::max({j, kEnd + 1, firstBorderRow}); i <= bandEnd; ++i) LLM.ej(i, j) -= LLM.ej(i, k) * ljk;
      for (int i = borderStart; i < n; ++i) LLM.ej(i, j) -= LLM.ej(i, k) * ljk;
    }
    const double d = LLM.ej(j, j);
    if (!(d > 0)) {
      const std::runtime_error cause("Exception in facLL: dpotrf exited with info=" + to_string(j + 1));
      throwMassMatrixNotPositiveDefinite(cause);
    }
    const double Ljj = std::sqrt(d);
    LLM.ej(j, j) = Ljj;
    for (int i = j + 1; i <= bandEnd; ++i) LLM.ej(i, j) /= Ljj;
    for (int i = borderStart; i < n; ++i) LLM.ej(i, j) /= Ljj;
  }
  packFactor();
}

void FlexibleBody::packFactor() {
  const int n = uSize[0], p = halfBandwidth, firstBorderRow = n - borderRows;
  packedBand.resize(static_cast<size_t>(n) * (p + 1));
  packedBorder.resize(static_cast<size_t>(borderRows) * n);
  for (int k = 0; k < n; ++k) {
    double *column = packedBand.data() + static_cast<size_t>(k) * (p + 1);
    const int bandEnd = std::min(n - 1, k + p);
    for (int i = k; i <= bandEnd; ++i) column[i - k] = LLM.ej(i, k);
    for (int i = bandEnd + 1; i <= k + p; ++i) column[i - k] = 0;
    for (int i = std::max(bandEnd + 1, firstBorderRow); i < n; ++i)
      packedBorder[static_cast<size_t>(i - firstBorderRow) * n + k] = LLM.ej(i, k);
  }
}

namespace {

// x ← (L·Lᵀ)⁻¹·x for the band factor L read through band(i, k) (k ≤ i ≤ min(n − 1, k + p))
// and border(i, k) (the border rows below the band); both sweeps run down the columns of L.
template <class Band, class Border>
void solveWithBandFactor(Vec &x, int n, int p, int firstBorderRow, const Band &band, const Border &border) {
  for (int k = 0; k < n; ++k) {
    const double xk = x.e(k) / band(k, k);
    x.e(k) = xk;
    const int bandEnd = std::min(n - 1, k + p);
    for (int i = k + 1; i <= bandEnd; ++i) x.e(i) -= band(i, k) * xk;
    for (int i = std::max(bandEnd + 1, firstBorderRow); i < n; ++i) x.e(i) -= border(i, k) * xk;
  }
  for (int i = n - 1; i >= 0; --i) {
    double v = x.e(i);
    const int bandEnd = std::min(n - 1, i + p);
    for (int k = i + 1; k <= bandEnd; ++k) v -= band(k, i) * x.e(k);
    for (int k = std::max(bandEnd + 1, firstBorderRow); k < n; ++k) v -= border(k, i) * x.e(k);
    x.e(i) = v / band(i, i);
  }
}

} // namespace

void FlexibleBody::solveBand(Vec &x) const {
  const int n = uSize[0], p = halfBandwidth, firstBorderRow = n - borderRows;
  if (packedBand.size() == static_cast<size_t>(n) * (p + 1)) {
    const double *packed = packedBand.data(), *packedRows = packedBorder.data();
    const auto band = [packed, p](int i, int k) { return packed[static_cast<size_t>(k) * (p + 1) + (i - k)]; };
    const auto border = [packedRows, n, firstBorderRow](int i, int k) {
      return packedRows[static_cast<size_t>(i - firstBorderRow) * n + k];
    };
    return solveWithBandFactor(x, n, p, firstBorderRow, band, border);
  }
  const auto factor = [this](int i, int k) { return LLM.ej(i, k); };
  solveWithBandFactor(x, n, p, firstBorderRow, factor, factor);
}

void FlexibleBody::updateud() {
  if (!bandForm()) return NodeBasedBody::updateud();
  const Vec &hh = evalh(0);
  const Vec &rr = evalr(0);
  for (int i = 0; i < uSize[0]; ++i) ud.e(i) = hh.e(i) + rr.e(i);
  evalLLM();
  solveBand(ud);
}

void FlexibleBody::updatedu() {
  if (!bandForm()) return NodeBasedBody::updatedu();
  const double dt = getStepSize();
  const Vec &hh = evalh(0);
  const Vec &rrdt = evalrdt();
  for (int i = 0; i < uSize[0]; ++i) du.e(i) = hh.e(i) * dt + rrdt.e(i);
  evalLLM();
  solveBand(du);
}

void FlexibleBody::setFrameOfReference(Jorvak::Frame *frame) {
  if (!frame || !dynamic_cast<Jorvak::DynamicSystem *>(frame->getParent()))
    throwError("(FlexibleBody::setFrameOfReference): Only stationary reference frames are implemented at the moment!");
  NodeBasedBody::setFrameOfReference(frame);
}

void FlexibleBody::addFrame(Jorvak::ContourFrame *frame) { Body::addFrame(frame); }
void FlexibleBody::addFrame(Jorvak::FixedRelativeFrame *frame) { Body::addFrame(frame); }
void FlexibleBody::addContour(Jorvak::Contour *contour) { Body::addContour(contour); }

double FlexibleBody::computeKineticEnergy() {
  buildElementsIfNeeded();
  double T = 0;
  for (int n = 0; n < getNumberOfElements(); ++n) T += discretization[n]->computeKineticEnergy(qElement[n], uElement[n]);
  return T;
}

double FlexibleBody::computePotentialEnergy() {
  buildElementsIfNeeded();
  double V = 0;
  for (int n = 0; n < getNumberOfElements(); ++n) {
    V += discretization[n]->computeElasticEnergy(qElement[n]);
    V += discretization[n]->computeGravitationalEnergy(qElement[n]);
  }
  return V;
}

namespace {

// v takes the size and values of w (new storage when the size differs).
void assignResized(Vec &v, const Vec &w) {
  if (v.size() != w.size())
    v <<= w;
  else
    v = w;
}

} // namespace

void FlexibleBody::setq0(const Vec &q0_) {
  if (q0_.size()) assignResized(q0, q0_);
  assignResized(q, q0);
}

void FlexibleBody::setu0(const Vec &u0_) {
  if (u0_.size()) assignResized(u0, u0_);
  assignResized(u, u0);
}

talvix::Vec3 FlexibleBody::getAngles(int) { return talvix::Vec3(); }
talvix::Vec3 FlexibleBody::getDerivativeOfAngles(int) { return talvix::Vec3(); }

void FlexibleBody::exportPositionVelocity(const string &, const string &, const int &, const bool &) {
  throwError("exportPositionVelocity(const std::string& filenamePos, const std::string& filenameVel, const int& deg, "
             "const bool& writePsFile) is not implemented for " +
             Jorvak::demangledTypeName(typeid(*this)));
}

void FlexibleBody::importPositionVelocity(const string &, const string &) {
  throwError("importPositionVelocity(const std::string& filenamePos, const std::string& filenameVel) is not "
             "implemented for " +
             Jorvak::demangledTypeName(typeid(*this)));
}

void FlexibleBody::requireFinite(const talvix::SymMat &A, const char *what) const {
  // Down the columns (contiguous); in band form only the declared pattern, which is all the
  // body writes and reads, so that the check stays O(n·p).
  const int n = A.rows();
  const bool band = bandForm() && n == uSize[0];
  const int firstBorderRow = band ? n - borderRows : n;
  auto check = [&](int i, int k) {
    if (!std::isfinite(A.ej(i, k))) throwNonFinite(what, "(" + to_string(i) + ", " + to_string(k) + ")");
  };
  for (int k = 0; k < n; ++k) {
    const int bandEnd = band ? std::min(n - 1, k + halfBandwidth) : n - 1;
    for (int i = k; i <= bandEnd; ++i) check(i, k);
    for (int i = std::max(bandEnd + 1, firstBorderRow); i < n; ++i) check(i, k);
  }
}

} // namespace JorvakFlexibleBody
