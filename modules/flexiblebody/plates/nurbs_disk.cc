/*
 * Turns the nodal positions and velocities of an annular plate body into smooth closed surfaces
 * and answers contact queries on them: points, normals, tangents, velocities and frame Jacobians.
 * The preInit stage reads mesh, degrees and radii from the parent body and builds knots and
 * parameters, so it has to come before any evaluation. Queries then pass through the stale flags:
 * computeSurface and computeSurfaceVelocities refill one shared grid and interpolator from the
 * nodes once resetUpToDate has marked them. The cardinal surfaces depend on the mesh alone, so
 * they outlive changes of state and supply the Jacobian weights.
 */
#include "modules/flexiblebody/plates/nurbs_disk.h"

#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/core/plot_feature.h"
#include "kernel/utils/rotation.h"
#include "modules/flexiblebody/not_implemented.h"
#include "visualisation/nurbs_disk.h"
#include "visualisation/group.h"
#include "modules/flexiblebody/plates/plate_body.h"

using namespace talvix;

namespace JorvakFlexibleBody {

NurbsDisk2s::NurbsDisk2s(const std::string &name) : Contour(name) {}

NurbsDisk2s::~NurbsDisk2s() = default;

// The parent is looked up and cast at every call, so evaluations as well as init end in throwError
// when the contour hangs under anything but a FlexibleBody2s13.
FlexibleBody2s13 *NurbsDisk2s::plate() {
  auto *body = dynamic_cast<FlexibleBody2s13 *>(getParent());
  if (!body) throwError("(NurbsDisk2s::init): the contour must be added to an annular plate body");
  return body;
}

// n counts the nj nodes of a ring plus pU repeated ones. U(k) = (k − pU)·dphi, so the turn [0, 2π]
// lies between U(pU) and U(pU + nj). With nj = 8 and pU = 3, n is 11 and the 15 knots run from
// −3π/4 to 11π/4, with U(3) = 0 and U(11) = 2π.
void NurbsDisk2s::computeUVector(int n) {
  const double dphi = 2 * M_PI / nj;
  uk.resize(n);
  U.resize(n + pU + 1);
  uk(0) = 0;
  for (int k = 1; k < n; ++k) uk(k) = uk(k - 1) + dphi;
  U(0) = -pU * dphi;
  for (int k = 1; k < U.size(); ++k) U(k) = U(k - 1) + dphi;
}

// n is nr + 1, one parameter per ring. The pV + 1 equal knots at each end tie the surface to the
// rims, which leaves nr − pV knots between them. Ri = 1, Ra = 2, nr = 5, pV = 3 gives the rings 1,
// 1.2, 1.4, 1.6, 1.8, 2 and the knots 1 (four times), 1.4, 1.6, 2 (four times); nr = pV leaves no
// interior knot.
void NurbsDisk2s::computeVVector(int n) {
  const double dr = (Ra - Ri) / nr;
  vk.resize(n);
  V.resize(n + pV + 1);
  vk(0) = Ri;
  for (int k = 1; k < n; ++k) vk(k) = vk(k - 1) + dr;
  for (int k = 0; k <= pV; ++k) V(k) = Ri, V(n + k) = Ra;
  // Interior knots: averages of pV consecutive parameters (for pV = 3 the middle one of
  // three equally spaced); no multiple knot for any degree.
  for (int m = 0; m < nr - pV; ++m) {
    double s = 0;
    for (int i = m + 1; i <= m + pV; ++i) s += vk(i);
    V(pV + 1 + m) = s / pV;
  }
}

void NurbsDisk2s::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    FlexibleBody2s13 *body = plate();
    referenceDofs = body->getReferenceDofs();
    nj = body->getAzimuthalElementCount();
    nr = body->getRadialElementCount();
    pU = body->getAzimuthalDegree();
    pV = body->getRadialDegree();
    Ri = body->getInnerRadius();
    Ra = body->getOuterRadius();
    if (etaNodes.empty()) etaNodes = {Ri, Ra};
    computeUVector(nj + pU);
    computeVVector(nr + 1);
    data.resize(nj + pU, nr + 1);
    // The factorisation, the state surfaces and the cardinal surfaces all rest on the knots and
    // the grid size, so they are dropped together when these are rebuilt.
    factored = false;
    positionsStale = velocitiesStale = true;
    cardinalSurfaces.clear();
  } else if (stage == plotting && getPlotFeature(Jorvak::glimra) && glimraDisk) {
    std::shared_ptr<Glimra::Group> group = plate()->getGlimraGrp();
    if (group) {
      if (glimraDisk->getName() != name) glimraDisk->setName(name);
      // Integer division: 8 sectors get 3 points each, hence 24 per rim. The size of plotRow below
      // uses the result, so this comes first.
      drawDegree = 30 / nj;
      glimraDisk->setDiffuseColor(0.46667, 1, 1);
      glimraDisk->setMinimalColorValue(0);
      glimraDisk->setMaximalColorValue(1);
      glimraDisk->setDrawDegree(drawDegree);
      glimraDisk->setRadii(Ri, Ra);
      glimraDisk->setKnotVecAzimuthal(std::vector<double>(&U(0), &U(0) + U.size()));
      glimraDisk->setKnotVecRadial(std::vector<double>(&V(0), &V(0) + V.size()));
      glimraDisk->setElementNumberRadial(nr);
      glimraDisk->setElementNumberAzimuthal(nj);
      glimraDisk->setInterpolationDegreeRadial(pV);
      glimraDisk->setInterpolationDegreeAzimuthal(pU);
      group->addObject(glimraDisk);
      // 7 stands for the time, three position coordinates and three angles; then come 3 values per
      // control point and 3 per point on two rims. plot() fills the row by a running index, so its
      // loops and this size must change together.
      plotRow.assign(7 + 3 * (nj + pU) * (nr + 1) + 6 * nj * drawDegree, 0.);
    } else {
      // A body without a group of drawings (its own drawing off) shows no contour.
      glimraDisk.reset();
    }
  }
  Contour::init(stage, config);
}

void NurbsDisk2s::resetUpToDate() {
  Contour::resetUpToDate();
  positionsStale = velocitiesStale = true;
}

void NurbsDisk2s::plot() {
  if (getPlotFeature(Jorvak::glimra) && glimraDisk) {
    size_t c = 0;
    plotRow[c++] = getTime();
    const Vec3 r = evalReferencePosition(), angles = Jorvak::AIK2Cardan(evalReferenceOrientation());
    for (int i = 0; i < 3; ++i) plotRow[c++] = r(i);
    for (int i = 0; i < 3; ++i) plotRow[c++] = angles(i);
    computeSurface();
    // i runs to nj + pU, so the wrapped control points are sent too, as the azimuthal knot vector
    // handed over at init needs them.
    for (int j = 0; j <= nr; ++j)
      for (int i = 0; i < nj + pU; ++i) {
        const Vec4 &p = positionSurface.getControlPoints()(i, j);
        for (int k = 0; k < 3; ++k) plotRow[c++] = p(k);
      }
    for (double radius : {Ri, Ra})
      for (int i = 0; i < nj * drawDegree; ++i) {
        const Vec3 x = pointOf(positionSurface, Vec2{radius, 2 * M_PI * i / (nj * drawDegree)});
        for (int k = 0; k < 3; ++k) plotRow[c++] = x(k);
      }
    glimraDisk->append(plotRow);
  }
  Contour::plot();
}

// node(i·nj + k) has to return the value at sector k of ring i, which is the body's own node
// numbering. Positions, velocities and cardinal fields all pass through the same data and
// interpolator, so s must take its control points before the next call overwrites them.
template <class Node> void NurbsDisk2s::interpolate(Jorvak::NurbsSurface &s, Node node) {
  for (int i = 0; i <= nr; ++i) {
    for (int k = 0; k < nj; ++k) {
      const Vec3 &x = node(i * nj + k);
      Vec4 &q = data(k, i);
      q(0) = x(0), q(1) = x(1), q(2) = x(2), q(3) = 1;
    }
    // The closed interpolation works on a ring whose first pU nodes are repeated after the last
    // one: with nj = 8 and pU = 3, rows 8, 9 and 10 copy rows 0, 1 and 2.
    for (int m = 0; m < pU; ++m) data(nj + m, i) = data(m, i);
  }
  // Only the first call after preInit passes knots and parameters; later ones reuse its factors
  // with new nodal values.
  if (!factored) {
    interpolator.globalInterpClosedUH(data, U, V, uk, vk, pU, pV);
    factored = true;
  } else {
    interpolator.updateClosedUH(data);
  }
  // The surfaces share knots, degrees and parameters: only the control points differ.
  if (s.getControlPoints().rows() != nj + pU) s = interpolator;
  s.getControlPoints() = interpolator.getControlPoints();
}

void NurbsDisk2s::computeSurface() {
  if (!positionsStale) return;
  FlexibleBody2s13 *body = plate();
  interpolate(positionSurface, [body](int k) -> const Vec3 & { return body->evalNodalPosition(k); });
  positionsStale = false;
}

void NurbsDisk2s::computeSurfaceVelocities() {
  if (!velocitiesStale) return;
  FlexibleBody2s13 *body = plate();
  interpolate(velocitySurface, [body](int k) -> const Vec3 & { return body->evalNodalVelocity(k); });
  velocitiesStale = false;
}

// Makes one surface per node, (nr + 1)·nj in all, by interpolating 1 at node n and 0 elsewhere.
// The value sits in the x component, where updateJacobians reads it. zero is used without being
// set, so the method relies on a new Vec3 starting at zero.
void NurbsDisk2s::computeCardinalSurfaces() {
  if (!cardinalSurfaces.empty()) return;
  const int N = (nr + 1) * nj;
  cardinalSurfaces.resize(N);
  Vec3 one, zero;
  one(0) = 1;
  for (int n = 0; n < N; ++n)
    interpolate(cardinalSurfaces[n], [&](int k) -> const Vec3 & { return k == n ? one : zero; });
}

// Contour parameters come as (radius, angle) while the surface takes the angle first, hence the
// swapped indices.
Vec3 NurbsDisk2s::pointOf(const Jorvak::NurbsSurface &s, const Vec2 &zeta) const {
  const Point<3> p = s.pointAt(zeta(1), zeta(0));
  Vec3 x;
  for (int c = 0; c < 3; ++c) x(c) = p(c);
  return x;
}

Vec3 NurbsDisk2s::evalPosition(const Vec2 &zeta) {
  computeSurface();
  return pointOf(positionSurface, zeta);
}

Vec3 NurbsDisk2s::evalVelocity(const Vec2 &zeta) {
  computeSurfaceVelocities();
  return pointOf(velocitySurface, zeta);
}

Vec3 NurbsDisk2s::evalWn(const Vec2 &zeta) {
  computeSurface();
  const Vec3 n = positionSurface.normal(zeta(1), zeta(0));
  const double l = std::sqrt(n(0) * n(0) + n(1) * n(1) + n(2) * n(2));
  Vec3 w;
  for (int c = 0; c < 3; ++c) w(c) = -n(c) / l;
  return w;
}

// Reads positionSurface as it stands, so computeSurface has to run first, as in evalWs, evalWt and
// updatePositions. The first index of SKL is the order in the angle, the second the order in the
// radius; mixed derivatives go unused. Normalising drops the magnitude, so for order 2 as well
// only directions come back.
Mat NurbsDisk2s::computeDirectionalDerivatives(double angle, double radius, int order) {
  GeneralMatrix<Vec3> SKL;
  positionSurface.deriveAt(angle, radius, order, SKL);
  Mat D(3, 2);
  const Vec3 &radial = SKL(0, order), &azimuthal = SKL(order, 0);
  const double lr = std::sqrt(radial(0) * radial(0) + radial(1) * radial(1) + radial(2) * radial(2));
  const double la = std::sqrt(azimuthal(0) * azimuthal(0) + azimuthal(1) * azimuthal(1) + azimuthal(2) * azimuthal(2));
  for (int c = 0; c < 3; ++c) D(c, 0) = radial(c) / lr, D(c, 1) = azimuthal(c) / la;
  return D;
}

Vec3 NurbsDisk2s::evalWs(const Vec2 &zeta) {
  computeSurface();
  const Mat D = computeDirectionalDerivatives(zeta(1), zeta(0), 1);
  Vec3 w;
  for (int c = 0; c < 3; ++c) w(c) = D(c, 0);
  return w;
}

Vec3 NurbsDisk2s::evalWt(const Vec2 &zeta) {
  computeSurface();
  const Mat D = computeDirectionalDerivatives(zeta(1), zeta(0), 1);
  Vec3 w;
  for (int c = 0; c < 3; ++c) w(c) = D(c, 1);
  return w;
}

// Tests the radius alone, against the range of etaNodes with both ends inside. testInsideBounds
// differs: it uses Ri and Ra and checks the angle against [0, 2π] too.
bool NurbsDisk2s::isZetaOutside(const Vec2 &zeta) { return zeta(0) < etaNodes.front() || zeta(0) > etaNodes.back(); }

bool NurbsDisk2s::testInsideBounds(const Vec &s) const {
  return Ri <= s(0) && s(0) <= Ra && 0 <= s(1) && s(1) <= 2 * M_PI;
}

double NurbsDisk2s::computeError(const Vec &a, const Vec &b) {
  double s = 0;
  for (int i = 0; i < a.size(); ++i) s += (a(i) - b(i)) * (a(i) - b(i));
  return std::sqrt(s);
}

// Returns the stored control point without refreshing the surface; call computeSurface first to
// get the current state.
Vec NurbsDisk2s::getControlPoints(int i, int j) {
  const Vec4 &p = positionSurface.getControlPoints()(i, j);
  Vec x(3);
  for (int c = 0; c < 3; ++c) x(c) = p(c);
  return x;
}

Vec3 NurbsDisk2s::evalReferencePosition() { return plate()->evalPosition(); }
SqrMat3 NurbsDisk2s::evalReferenceOrientation() { return plate()->evalOrientation(); }
Vec3 NurbsDisk2s::cylindricalCoordinates(const Vec3 &v) { return plate()->cylindricalCoordinates(v); }
Vec NurbsDisk2s::transformCW(const Vec &v) { return plate()->transformCW(v); }

namespace {
// The cast is to a reference, so a frame of another type raises std::bad_cast instead of yielding
// null.
Jorvak::ContourFrame &contourFrame(Jorvak::Frame *frame) { return dynamic_cast<Jorvak::ContourFrame &>(*frame); }
} // namespace

// The columns of the orientation are the radial tangent, the azimuthal tangent and the normal, in
// this order.
void NurbsDisk2s::updatePositions(Jorvak::Frame *frame) {
  Jorvak::ContourFrame &f = contourFrame(frame);
  const Vec2 zeta = f.getZeta();
  computeSurface();
  f.setPosition(pointOf(positionSurface, zeta));
  const Mat D = computeDirectionalDerivatives(zeta(1), zeta(0), 1);
  const Vec3 n = evalWn(zeta);
  SqrMat3 A;
  for (int c = 0; c < 3; ++c) A(c, 0) = D(c, 0), A(c, 1) = D(c, 1), A(c, 2) = n(c);
  f.setOrientation(A);
}

void NurbsDisk2s::updateVelocities(Jorvak::Frame *frame) {
  Jorvak::ContourFrame &f = contourFrame(frame);
  const Vec2 zeta = f.evalZeta();
  f.setVelocity(evalVelocity(zeta));
}

// Sums the nodal Jacobians, each weighted by its cardinal surface at the contact point. At a node
// its own weight is 1 and the others are 0, so a frame there gets just that node's Jacobians.
// Cardinal surface n and the body's node n must therefore share one numbering.
void NurbsDisk2s::updateJacobians(Jorvak::Frame *frame, int j) {
  Jorvak::ContourFrame &f = contourFrame(frame);
  const Vec2 zetaT = f.evalZeta(), zetaR = f.getZeta();
  computeCardinalSurfaces();
  FlexibleBody2s13 *body = plate();
  const int nq = body->getqSize();
  // The loop below adds up, so the sums of the previous frame have to be cleared; storage is
  // resized only when nq changes.
  if (JT.cols() != nq) {
    JT.resize(nq);
    JR.resize(nq);
  } else {
    JT.init(0);
    JR.init(0);
  }
  for (int n = 0; n < static_cast<int>(cardinalSurfaces.size()); ++n) {
    const double wT = pointOf(cardinalSurfaces[n], zetaT)(0);
    const double wR = pointOf(cardinalSurfaces[n], zetaR)(0);
    const Mat3xV &T = body->evalNodalJacobianOfTranslation(n, 0);
    const Mat3xV &R = body->evalNodalJacobianOfRotation(n, 0);
    for (int c = 0; c < nq; ++c)
      for (int k = 0; k < 3; ++k) JT(k, c) += wT * T(k, c), JR(k, c) += wR * R(k, c);
  }
  f.setJacobianOfTranslation(JT, j);
  f.setJacobianOfRotation(JR, j);
}

void NurbsDisk2s::updateAccelerations(Jorvak::Frame *) {
  JorvakFlexibleBody::notImplemented(*this, "NurbsDisk2s::updateAccelerations", "!");
}
void NurbsDisk2s::updateGyroscopicAccelerations(Jorvak::Frame *) {
  JorvakFlexibleBody::notImplemented(*this, "NurbsDisk2s::updateGyroscopicAccelerations", "!");
}

// The frame comes from new and no pointer to it is kept here, so the caller has to take charge of
// it.
Jorvak::ContourFrame *NurbsDisk2s::createContourFrame(const std::string &name) {
  auto *frame = new Jorvak::FloatingContourFrame(name);
  frame->setContourOfReference(this);
  return frame;
}

} // namespace JorvakFlexibleBody
