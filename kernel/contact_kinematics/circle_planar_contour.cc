#include "kernel/contact_kinematics/circle_planar_contour.h"

#include <cmath>
#include <stdexcept>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/circle.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

ContactKinematicsCirclePlanarContour::ContactKinematicsCirclePlanarContour() = default;
ContactKinematicsCirclePlanarContour::~ContactKinematicsCirclePlanarContour() = default;

void ContactKinematicsCirclePlanarContour::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, icircle, circle, iplanarcontour, planarcontour);
  // The normal is perpendicular to the tangent: the root of u . (r - (c - r n)) is that of
  // u . (r - c), the point being the circle's centre.
  func = std::make_unique<FuncPairPlanarContourPoint>(circle, planarcontour);
  jac = std::make_unique<FuncPairPlanarContourPointDerivative>(func.get());
  newton = std::make_unique<NewtonMethod>(func.get(), jac.get());
}

void ContactKinematicsCirclePlanarContour::setInitialGuess(const MatV &zeta0) {
  if (zeta0.rows() == 0) return;
  if (zeta0.rows() != maxNumContacts || zeta0.cols() != 1)
    throw std::runtime_error("(ContactKinematicsCirclePlanarContour::setInitialGuess): size of zeta0 does not match");
  for (int i = 0; i < maxNumContacts; ++i)
    if (!std::isfinite(zeta0(i, 0)))
      throw std::runtime_error(
          "(ContactKinematicsCirclePlanarContour::setInitialGuess): the initial guess of eta is "
          "not finite");
  for (int i = 0; i < maxNumContacts; ++i) curis(i) = zeta0(i, 0);
}

void ContactKinematicsCirclePlanarContour::search() {
  newton->setTolerance(tol);
  for (int i = 0; i < maxNumContacts; ++i) {
    if (!std::isfinite(curis(i)))
      throw std::runtime_error(
          "(ContactKinematicsCirclePlanarContour:updateg): contact search failed! The start "
          "value of eta is not finite");
    func->resetNumberOfEvaluations();
    const double eta = newton->solve(curis(i));
    if (newton->getInfo() != 0)
      throw std::runtime_error("(ContactKinematicsCirclePlanarContour:updateg): contact search failed!");
    nextis(i) = eta;
  }
}

void ContactKinematicsCirclePlanarContour::updateg(ContactPoint &contact, int i) {
  ContourFrame &Fp = contact.contourFrame(iplanarcontour), &Fc = contact.contourFrame(icircle);
  Vec2 &zeta = Fp.getZeta(false);
  zeta(0) = nextis(i);
  const Vec3 n = planarcontour->evalWn(zeta), u = planarcontour->evalWu(zeta);
  setColumns(Fp.getOrientation(false), n, u, cross(n, u));
  const SqrMat3 &AC = circle->getFrame()->evalOrientation();
  AxisFrame(-n, column(AC, 2), -u).write(Fc.getOrientation(false));
  Fp.getPosition(false) = planarcontour->evalPosition(zeta);
  Fc.getPosition(false) = circle->getFrame()->evalPosition() - circle->getRadius() * n;
  double g = 1;
  if (!planarcontour->isZetaOutside(zeta)) {
    g = dot(n, Fc.getPosition(false) - Fp.getPosition(false));
    if (g < -planarcontour->getThickness()) g = 1;
  }
  contact.normalGap() = g;
}

void ContactKinematicsCirclePlanarContour::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  ContourFrame &Fp = contact.contourFrame(iplanarcontour);
  Frame &C = *circle->getFrame();
  const Vec2 &zeta = Fp.getZeta(false);
  const Vec3 &om = Fp.evalAngularVelocity(), &vP = Fp.evalVelocity(), &vc = C.evalVelocity(),
             &omC = C.evalAngularVelocity();
  const Vec3 &xP = Fp.getPosition(false), &c = C.evalPosition();
  const SqrMat3 &AP = Fp.getOrientation(false);
  const Vec3 n = column(AP, 0), u = column(AP, 1);
  const Vec3 s = planarcontour->evalWs(zeta), U = planarcontour->evalParDer1Wu(zeta),
             N = planarcontour->evalParDer1Wn(zeta);
  // The rate of eta keeps the tangent perpendicular to the line from the centre:
  // (w x u + U eta') . (xP - c) + u . (vP + s eta' - vc) = 0.
  const double etad = -(dot(cross(om, u), xP - c) + dot(u, vP - vc)) / (dot(U, xP - c) + dot(u, s));
  const Vec3 nd = cross(om, n) + etad * N, ud = cross(om, u) + etad * U;
  const Vec3 xPd = vP + etad * s, xCd = vc - circle->getRadius() * nd;
  if (iplanarcontour == 0) {
    const Vec3 dd[3] = {nd, ud, cross(nd, u) + cross(n, ud)};
    addAccelerationTerms(contact, xPd, xCd, dd);
    return;
  }
  const Vec3 b = column(C.evalOrientation(), 2);
  const AxisFrame f(-n, -nd, b, cross(omC, b), -u, -ud);
  const Vec3 dd[3] = {f.nd, f.td, f.wd};
  addAccelerationTerms(contact, xCd, xPd, dd);
}

} // namespace Jorvak
