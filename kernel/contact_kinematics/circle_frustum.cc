/*
 * Finds where a circle touches the flank of a cylinder or cone frustum in space. evaluate first
 * rules out distant pairs with bounding spheres, then solves parallel axes and a cylinder crossed
 * at right angles directly. Otherwise the circle's plane cuts the flank in an ellipse, parabola or
 * hyperbola; evaluate sets up the functions for that curve, and searchSection looks for the
 * closest point and discards the functions again. updateg evaluates the current pose and writes
 * the outcome, while updatewb evaluates two poses slightly before and after it and differentiates
 * numerically.
 */
#include "kernel/contact_kinematics/circle_frustum.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/cone_section_functions.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/frustum.h"
#include "kernel/numerics/epsroot.h"
#include "kernel/numerics/root_finders.h"
#include "matrix/matrix_writer.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

namespace {

const char *const prefix = "(ContactKinematicsCircleFrustum:updateg): ";

// Rotation by the angle |w| about w.
SqrMat3 rotationBy(const Vec3 &w) {
  // The vector carries the axis in its direction and the angle in its length. A zero vector has no
  // axis, so it returns the identity before the division. The loop fills in the symmetric part of
  // the matrix, and the three lines after it add the skew part that gives the sense of rotation.
  const double a = norm(w);
  SqrMat3 R(EYE);
  if (a == 0) return R;
  const Vec3 k = w * (1 / a);
  const double c = std::cos(a), s = std::sin(a);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R(i, j) = c * (i == j ? 1 : 0) + (1 - c) * k(i) * k(j);
  R(0, 1) -= s * k(2), R(1, 0) += s * k(2);
  R(0, 2) += s * k(1), R(2, 0) -= s * k(1);
  R(1, 2) -= s * k(0), R(2, 1) += s * k(0);
  return R;
}

// A unit vector across the axis a where the offset d has no part across it: the frame's x axis.
Vec3 across(const Vec3 &d, double l, const SqrMat3 &A) { return l >= epsroot ? d * (1 / l) : column(A, 0); }

// The frustum's point below the circle's along the normal and the flank
// direction from the base end towards the top end.
ContactKinematicsCircleFrustum::Result &closeContact(ContactKinematicsCircleFrustum::Result &res, const Vec3 &WaF,
                                              double phiF, bool outCont) {
  // Needs PC, g and nF already set. Adding or subtracting sin(phiF) * nF removes from the axis its
  // part along the normal, and dividing by the cosine restores unit length. nF points away from
  // the axis for outer contact and towards it otherwise, hence the two signs.
  const double sp = std::sin(phiF);
  res.PF = res.PC - res.g * res.nF;
  res.tF = (WaF + (outCont ? sp : -sp) * res.nF) * (1 / std::cos(phiF));
  res.located = true;
  // A located contact has valid points and directions even when it is open; framesWritten decides
  // separately whether updateg passes them on.
  res.framesWritten = res.g < 0;
  return res;
}

// An open contact whose frames are written all the same (at the point nearest and its normal).
ContactKinematicsCircleFrustum::Result &openFrames(ContactKinematicsCircleFrustum::Result &res) {
  res.framesWritten = true;
  return res;
}

} // namespace

ContactKinematicsCircleFrustum::ContactKinematicsCircleFrustum() = default;
ContactKinematicsCircleFrustum::~ContactKinematicsCircleFrustum() = default;

void ContactKinematicsCircleFrustum::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, icircle, circle, ifrustum, frustum);
}

void ContactKinematicsCircleFrustum::setInitialGuess(const MatV &zeta0) {
  // An empty matrix means no guess was given and leaves the current values as they are. Anything
  // else must be a single finite number.
  if (zeta0.rows() == 0) return;
  if (zeta0.rows() != 1 || zeta0.cols() != 1)
    throw std::runtime_error("(ContactKinematicsCircleFrustum::assignContours): size of zeta0 does not match");
  if (!std::isfinite(zeta0(0, 0)))
    throw std::runtime_error("(ContactKinematicsCircleFrustum::setInitialGuess): the initial guess is not finite");
  curis(0) = zeta0(0, 0);
  nextis(0) = zeta0(0, 0);
}

// Refines each starting point with Newton's method and keeps the solution with the smallest
// distance in curis. Round brackets on funcRho give the function whose root is sought, square
// brackets the distance at that parameter. Solutions that did not converge or are not finite are
// skipped; if none remains, curis keeps its former value and the result is false.
bool ContactKinematicsCircleFrustum::search_() {
  NewtonMethod newton(funcRho.get(), jacRho.get());
  newton.setTolerance(tol);
  double best = 1e13;
  bool found = false;
  for (double x0 : searchPossibleContactPoints(funcRho.get(), 0, nodes, tol)) {
    const double x = newton.solve(x0);
    if (newton.getInfo() != 0 || !std::isfinite(x)) continue;
    const double d = (*funcRho)[x];
    if (d < best) {
      best = d;
      curis(0) = x;
      found = true;
    }
  }
  return found;
}

ContactKinematicsCircleFrustum::Result &ContactKinematicsCircleFrustum::searchSection(const Pose &pose, Result &res,
                                                                                    double phiF, bool report,
                                                                                    const char *shape) {
  // candidate and its trace output read funcRho, so the functions may be released only after it
  // returns.
  const bool hit = candidate(pose, res, phiF, report, shape);
  // The section's functions live for one evaluation only.
  funcRho.reset();
  jacRho.reset();
  if (!hit) {
    // A positive gap marks the miss as open. candidate may still have stored a point on the circle
    // in res, and updateg then writes that position even without a contact.
    res.g = 1;
    return res;
  }
  return closeContact(res, column(pose.AF, 1), phiF, frustum->getOutCont());
}

void ContactKinematicsCircleFrustum::traceSection(double zeta, double dist, const Vec3 &PC, const Vec3 &C) {
  if (!msgAct(Debug)) return;
  // The triple product of c1, c2 and Wd printed below vanishes when the section's centre lies in
  // the circle's plane, so a clearly nonzero value points to an inconsistent setup.
  const Vec3 &c1 = funcRho->c1, &c2 = funcRho->c2, &Wd = funcRho->Wd_SC;
  msg(Debug) << prefix << "zeta(0)= " << zeta << std::endl
             << prefix << "rootfunction= " << (*funcRho)(zeta) << std::endl
             << prefix << "dist= " << dist << std::endl
             << prefix << "Wd_SC= " << Wd.T() << std::endl
             << prefix << "eF1= " << eF1.T() << std::endl
             << prefix << "eF2= " << eF2.T() << std::endl
             << prefix << "c1= " << c1.T() << std::endl
             << prefix << "c2= " << c2.T() << std::endl
             << prefix << "Non-Complanar Circle-Conesection= " << dot(cross(c1, c2), Wd) << std::endl
             << prefix << "c1^T*Wd_SC= " << dot(c1, Wd) << std::endl
             << prefix << "c2^T*Wd_SC= " << dot(c2, Wd) << std::endl;
  if (dist < 0)
    msg(Debug) << prefix << "c1^T*Contact_Circle= " << dot(c1, PC - C - Wd) << std::endl
               << prefix << "c2^T*Contact_Circle= " << dot(c2, PC - C - Wd) << std::endl;
}

// Turns the best section parameter into a contact point, normal and gap. The distance from the
// search only decides whether to go on; the gap is measured afresh against the flank. With report
// false, as updatewb calls it, an open contact is followed too, because its point and normal are
// still needed for the rates.
bool ContactKinematicsCircleFrustum::candidate(const Pose &pose, Result &res, double phiF, bool report,
                                               const char *shape) {
  const bool found = search_();
  nextis(0) = curis(0);
  const double zeta = curis(0);
  const double dist = (*funcRho)[zeta];
  // Clear of the circle: no contact, unless the motion of the contact point is wanted.
  if (!found || !(dist <= 0 || !report)) {
    // The contact point is not known yet, so the centre stands in for it. traceSection reads that
    // argument only for a negative distance, which cannot occur on this path.
    if (found && report) traceSection(zeta, dist, pose.rC, pose.rC);
    return false;
  }
  const Vec3 WaF = column(pose.AF, 1), WbC = column(pose.AC, 2);
  const Vec3 W = funcRho->evalWrD(zeta);
  // Removing the part along the circle's axis and rescaling to the radius puts PC exactly on the
  // circle. If nothing is left, the direction is undefined and the section's first axis serves
  // instead.
  const Vec3 w = W - dot(WbC, W) * WbC;
  const double lw = norm(w);
  res.PC = pose.rC + circle->getRadius() * (lw >= epsroot ? w * (1 / lw) : funcRho->c1);
  res.circlePositionWritten = true;
  const Vec3 d = res.PC - pose.rF;
  const double zP = dot(WaF, d), h = frustum->getHeight();
  // Only the flank between the two end faces is modelled, so a point outside it counts as no
  // contact.
  if (zP < 0 || zP > h) {
    if (report && msgAct(Warn))
      msg(Warn) << prefix << "Possible intersection with the bottom or top of the " << shape
                << " not represented at the moment!" << std::endl;
    if (report) traceSection(zeta, dist, res.PC, pose.rC);
    return false;
  }
  const Vec3 dr = d - zP * WaF;
  const double rhoP = norm(dr);
  const Vec3 rhat = across(dr, rhoP, pose.AF);
  const double r0 = frustum->getRadii()(0), c = std::cos(phiF), s = std::sin(phiF);
  // The flank's radius at the height of PC. The radial difference times the cosine is the distance
  // at right angles to the flank: with r0 = 0.2, tan(phiF) = 0.75 and zP = 0.4, RP is 0.5, and a
  // point at rhoP = 0.45 in outer contact has g = -0.05 * 0.8 = -0.04.
  const double RP = r0 + zP * std::tan(phiF);
  if (circle->getSolid() && !frustum->getOutCont()) {
    res.g = (RP - rhoP) * c;
    res.nF = s * WaF - c * rhat;
  } else {
    res.g = (rhoP - RP) * c;
    res.nF = c * rhat - s * WaF;
  }
  if (report) traceSection(zeta, dist, res.PC, pose.rC);
  return true;
}

// Chooses the solution method from the angle between the axes and the flank's slope. The order of
// the tests matters: the special cases leave first because the general formulas divide by the
// cosine of the axis angle, by tan(phiF) and by Q.
ContactKinematicsCircleFrustum::Result ContactKinematicsCircleFrustum::evaluate(const Pose &pose, bool report) {
  Result res;
  const double h = frustum->getHeight();
  // Without height the flank has no direction.
  if (std::fabs(h) < epsroot) throw std::runtime_error("Frustum with height = 0!");
  const Vec3 WaF = column(pose.AF, 1);
  const double r0 = frustum->getRadii()(0), r1 = frustum->getRadii()(1);
  const bool outCont = frustum->getOutCont();
  const double phiF = std::atan((r1 - r0) / h), tanPhi = std::tan(phiF);
  Vec3 WbC = column(pose.AC, 2);
  const bool solid = circle->getSolid();
  const double rC = circle->getRadius();
  const Vec3 &C = pose.rC;
  const Vec3 WdCF = C - pose.rF;
  double tCF = dot(WbC, WaF);
  // A circle looks the same from both sides, so its axis may be reversed. That keeps the angle
  // beta between 0 and 90 degrees, and the clamp keeps acos defined.
  if (tCF < 0) {
    WbC = -WbC;
    tCF = -tCF;
  }
  tCF = clampUnit(tCF);
  // zc is the centre's height along the frustum's axis and cCF its offset across it. zCF is the
  // part of the circle's axis across the frustum's, with the sine of beta as its length.
  const double zc = dot(WdCF, WaF);
  const Vec3 cCF = WdCF - zc * WaF;
  const Vec3 zCF = WbC - tCF * WaF;
  if (report && msgAct(Debug))
    msg(Debug) << prefix << "Wa_F= " << WaF.T() << std::endl
               << prefix << "r_F= " << frustum->getRadii().T() << std::endl
               << prefix << "h_F= " << h << std::endl
               << prefix << "phi_F= " << phiF << std::endl
               << prefix << "Wb_C= " << WbC.T() << std::endl
               << prefix << "r_C= " << rC << std::endl
               << prefix << "Wd_CF= " << WdCF.T() << std::endl
               << prefix << "t_CF= " << tCF << std::endl
               << prefix << "c_CF= " << cCF.T() << std::endl
               << prefix << "z_CF= " << zCF.T() << std::endl;
  if (!solid && !outCont)
    throw std::runtime_error("(ContactKinematicsCircleFrustum:updateg): Contact setting not defined!");
  // Three settings remain: a ring around the frustum, a solid circle inside a hollow frustum, and
  // a solid circle outside it.
  const bool ring = !solid, inside = solid && !outCont;

  // Bounding spheres.
  const double dist = norm(WdCF - (h / 2) * WaF);
  // Rout encloses the whole frustum and Rin fits inside it, both measured from the middle of its
  // axis. A ring with rC = 3 around Rout = 2 and dist = 0.5 clears it by at least 0.5, so the
  // detailed work is skipped.
  const double Rout = std::sqrt(h * h / 4 + std::max(r0, r1) * std::max(r0, r1));
  const double Rin = std::min({r0, r1, h / 2});
  if ((ring && rC - Rout - dist > 0) || (inside && Rin - rC - dist > 0) || (!ring && !inside && dist - Rout - rC > 0))
    return res;

  const double lz = norm(zCF);
  if (lz < epsroot) {
    // Parallel axes: the circle's plane cuts the frustum in a circle.
    const double rho = r0 + zc * tanPhi, c = norm(cCF), cp = std::cos(phiF), sp = std::sin(phiF);
    const Vec3 chat = across(cCF, c, pose.AF);
    res.g = (ring ? rC - rho - c : inside ? rho - rC - c : c - rC - rho) * cp;
    res.PC = C + (inside ? rC : -rC) * chat;
    res.nF = ring ? -(sp * WaF + cp * chat) : inside ? sp * WaF - cp * chat : cp * chat - sp * WaF;
    if (zc < 0 || zc > h) {
      // Beyond an end face the plane meets no flank: open, by at least the distance to the face.
      // The gap of the flank carried on past it still counts where it is larger, so that the gap
      // approaching the end runs on continuously into the flank's: a code's long step from above
      // the top to below it sees the meeting (a fixed 1 there would hide it between equal ends).
      const double face = zc < 0 ? -zc : zc - h;
      if (face < res.g) return openFrames(closeContact(res, WaF, phiF, outCont));
      // Here the end face decides, so the normal is the axis direction pointing out of that face
      // and PF lands at its height. chat is perpendicular to the axis and therefore completes a
      // proper frame.
      res.g = face;
      res.nF = zc < 0 ? -WaF : WaF;
      res.PF = res.PC - face * res.nF;
      res.tF = chat;
      res.located = true;
      return openFrames(res);
    }
    // Open: the frames still follow the point nearest, so that the gap's rate is its approach.
    if (res.g >= 0 && report) return openFrames(closeContact(res, WaF, phiF, outCont));
    // With common centres the overlap is equally deep all the way round, so no single contact
    // point can be chosen.
    if (res.g < 0 && (ring || inside) && c < epsroot)
      throw std::runtime_error("(ContactKinematicsCircleFrustum:updateg): Infinite number of possible contact points "
                               "in Circle-Frustum-Contact!");
  } else {
    const double beta = std::acos(tCF), sb = std::sin(beta), tb = std::tan(beta);
    // Axes for describing the circle's plane: eF1 is the direction across the frustum's axis in
    // which the plane rises, by tan(beta) per unit, and eF2 the level direction in it.
    eF1 = zCF * (-1 / lz);
    eF2 = cross(WaF, eF1);
    // A tilted circle reaches rC * sin(beta) above and below its centre. With rC = 0.5 and beta =
    // 30 degrees that is 0.25, so a centre more than 0.25 below the base or above the top cannot
    // meet the flank.
    if (zc < -rC * sb || zc > rC * sb + h) return res;
    // Height at which the circle's plane crosses the frustum's axis.
    const double s0 = zc - tb * dot(eF1, WdCF);
    if (std::fabs(phiF) < epsroot) {
      // At a right angle the plane runs along the cylinder and the ellipse's long half axis r0 /
      // tCF would have no bound, so this has to be tested before the ellipse is set up.
      if (std::fabs(beta - M_PI / 2) < epsroot) return crossedCylinder(pose, res, WbC, inside, report);
      funcRho = std::make_unique<FuncPairEllipseCircle>(rC, r0 / tCF, r0, ring);
      jacRho = std::make_unique<JacobianPairEllipseCircle>(r0 / tCF, r0);
      funcRho->c1 = jacRho->c1 = tCF * eF1 + sb * WaF;
      funcRho->c2 = jacRho->c2 = eF2;
      funcRho->Wd_SC = jacRho->Wd_SC = s0 * WaF - WdCF;
      nodes.resize(17);
      // Sixteen intervals from -0.01 pi to 2.01 pi. The small overlap keeps a solution at angle 0
      // away from the edge of the search range.
      for (int k = 0; k <= 16; ++k) nodes[k] = k * (2.02 * M_PI / 16) - 0.01 * M_PI;
      return searchSection(pose, res, 0, report, "Cylinder");
    } else {
      // With x along eF1 the plane meets the flank where the radius equals p + k * x, which gives
      // x^2 + y^2 = (p + k * x)^2. The sign of Q = 1 - k^2 therefore fixes the curve: positive for
      // an ellipse, zero for a parabola, negative for a hyperbola. For phiF = 30 degrees, beta =
      // 45 gives k = 0.58 and an ellipse, beta = 75 gives k = 2.15 and a hyperbola.
      const double k = tb * tanPhi, p = r0 + s0 * tanPhi, Q = 1 - k * k;
      // Where the plane runs parallel to a generatrix the section is a parabola, with its
      // vertex at u = -p / (2 k cos(beta)) along c1 = cos(beta) eF1 + sin(beta) WaF from the
      // axis and u growing with the square of the coordinate across (along eF2).
      if (std::fabs(Q) < epsroot) {
        if (std::fabs(p) < epsroot)
          throw std::runtime_error("(ContactKinematicsCircleFrustum:updateg): the circle's plane touches the frustum "
                                   "along a generatrix: contact not determinable!");
        const double cb = std::cos(beta), a = 1 / (2 * p * k * cb);
        funcRho = std::make_unique<FuncPairParabolaCircle>(rC, a, 1, ring);
        jacRho = std::make_unique<JacobianPairParabolaCircle>(a, 1);
        funcRho->c1 = jacRho->c1 = cb * eF1 + sb * WaF;
        funcRho->c2 = jacRho->c2 = eF2;
        funcRho->Wd_SC = jacRho->Wd_SC = s0 * WaF - (p / (2 * k * cb)) * funcRho->c1 - WdCF;
        // No point of the flank lies further across than the wider end's radius, so this range,
        // with one percent added, covers the whole parabola on the frustum.
        const double rm = 1.01 * std::max(std::fabs(r0), std::fabs(r1));
        nodes.resize(17);
        for (int j = 0; j <= 16; ++j) nodes[j] = -rm + j * (2 * rm / 16);
        return searchSection(pose, res, phiF, report, "Frustum");
      }
      // rhoS is the cone's radius at the height of the section's centre, and sS is that height.
      // The division by tanPhi is why the cylinder is handled separately.
      const double rhoS = p / Q, sS = (rhoS - r0) / tanPhi;
      const Vec3 Wd = sS * WaF + k * rhoS * eF1 - WdCF;
      const Vec3 v = rhoS * (eF1 + tb * WaF);
      // Half axes of the section: aS is measured along the sloping plane, hence the tb * WaF part
      // in v, and bS along eF2. If the plane passes through the cone's apex, v vanishes and c1
      // takes the slope's direction directly.
      const double aS = norm(v), bS = std::fabs(p) / std::sqrt(std::fabs(Q));
      Vec3 c1 = aS >= epsroot ? v * (1 / aS) : (eF1 + tb * WaF) * (1 / norm(eF1 + tb * WaF)), c2 = eF2;
      if (std::fabs(k) <= 1) {
        if (report && msgAct(Debug)) msg(Debug) << prefix << "Ellipse Contact!" << std::endl;
        funcRho = std::make_unique<FuncPairEllipseCircle>(rC, aS, bS, ring);
        jacRho = std::make_unique<JacobianPairEllipseCircle>(aS, bS);
        nodes.resize(17);
        for (int j = 0; j <= 16; ++j) nodes[j] = j * (2.02 * M_PI / 16) - 0.01 * M_PI;
      } else if (std::fabs(k) > 1) {
        if (report && msgAct(Debug)) msg(Debug) << prefix << "Hyperbola Contact!" << std::endl;
        // w is the distance along eF1 from the axis at which the plane reaches the wider end face,
        // and sqrt(rad) is half the chord it cuts there. With rm = 0.5 and w = 0.3 the half chord
        // is 0.4; for bS = 0.3 the parameter then ends at asinh(4/3), about 1.1.
        const double w = r1 > r0 ? (h - zc) / tb + dot(eF1, WdCF) : dot(eF1, WdCF) - zc / tb;
        const double rm = r1 > r0 ? r1 : r0, rad = rm * rm - w * w;
        // The plane does not reach the wider end face inside the cone: the branch lies
        // beyond the frustum.
        if (!(rad >= 0)) return res;
        const double tmax = std::asinh(std::sqrt(rad) / bS);
        // The equation also describes the cone's mirror image beyond the apex, where the radius is
        // negative. For p = 1 and k = 2 the vertices lie at x = -1/3 with radius 1/3 and at x = -1
        // with radius -1. rhoS is negative there, so c1 points to the second one and must be
        // turned round. Turning c2 as well keeps the orientation of the pair.
        if (k * p > 0) {
          if (report && msgAct(Debug)) msg(Debug) << prefix << "Re-Definition of basis axis necessary!" << std::endl;
          c1 = -c1;
          c2 = -c2;
        }
        funcRho = std::make_unique<FuncPairHyperbolaCircle>(rC, aS, bS, ring);
        jacRho = std::make_unique<JacobianPairHyperbolaCircle>(aS, bS);
        nodes.resize(17);
        for (int j = 0; j <= 16; ++j) nodes[j] = -1.01 * tmax + j * (2.02 * tmax / 16);
      }
      if (report && msgAct(Debug))
        msg(Debug) << prefix << "p= " << p << std::endl
                   << prefix << "q= " << k << std::endl
                   << prefix << "c1_star_nrm2= " << aS << std::endl
                   << prefix << "c2_star_nrm2= " << bS << std::endl;
      // If k is not a number, neither branch above runs and funcRho is still empty from the last
      // searchSection.
      if (!funcRho) throw std::runtime_error("(ContactKinematicsCircleFrustum::updateg): funcRho is not defined.");
      // The function and its Jacobian must share the same axes and centre offset, otherwise
      // Newton's steps would not fit the function.
      funcRho->c1 = jacRho->c1 = c1;
      funcRho->c2 = jacRho->c2 = c2;
      funcRho->Wd_SC = jacRho->Wd_SC = Wd;
      return searchSection(pose, res, phiF, report, "Frustum");
    }
  }
  // Reached only with parallel axes: when the bodies overlap, or when updatewb asks for an open
  // contact to be located as well.
  return closeContact(res, WaF, phiF, outCont);
}

// Handles a circle whose plane is parallel to the cylinder's axis. The plane's distance from the
// axis is fixed, so only the position across the axis decides which point of the circle is nearest
// to the flank.
ContactKinematicsCircleFrustum::Result &ContactKinematicsCircleFrustum::crossedCylinder(const Pose &pose, Result &res,
                                                                                      const Vec3 &WbC, bool inside,
                                                                                      bool report) {
  const Vec3 WaF = column(pose.AF, 1), WdCF = pose.rC - pose.rF;
  // The plane's direction across the axis; the circle's centre lies xc along it and dPlane
  // along WbC from the axis. A point at angle theta on the circle lies xc + rC cos(theta)
  // across the axis in the plane.
  Vec3 e = cross(WbC, WaF);
  e = e * (1 / norm(e));
  const double xc = dot(WdCF, e), dPlane = dot(WdCF, WbC);
  const double rC = circle->getRadius(), r0 = frustum->getRadii()(0);
  double sideways = 0, along = 0;
  if (inside) {
    // Inside the cylinder the critical point is the one farthest from the axis, so the step goes
    // outwards on the side where the centre already lies.
    sideways = xc < 0 ? -rC : rC;
  } else if (std::fabs(xc) >= rC) {
    sideways = xc < 0 ? rC : -rC;
  } else {
    // The circle spans the axis' trace: two points at the plane's distance from the axis.
    sideways = -xc;
    // For rC = 0.5 and xc = 0.3 the circle passes over the axis 0.4 before and 0.4 behind its
    // centre. The point in the positive axis direction is used.
    along = std::sqrt(rC * rC - xc * xc);
  }
  res.PC = pose.rC + sideways * e + along * WaF;
  const Vec3 radial = dPlane * WbC + (xc + sideways) * e;
  const double rho = norm(radial), zP = dot(res.PC - pose.rF, WaF);
  if (zP < 0 || zP > frustum->getHeight()) {
    if (report && msgAct(Warn))
      msg(Warn) << prefix << "Possible intersection with the bottom or top of the Cylinder not represented at the "
                << "moment!" << std::endl;
    res.circlePositionWritten = true;
    return res;
  }
  res.g = inside ? r0 - rho : rho - r0;
  if (res.g >= 0 && report) return res;
  // Both crossing points are equally deep, so the contact has no unique point. The poses evaluated
  // for updatewb pass report as false and go on with the one chosen above.
  if (along != 0 && res.g < 0 && report)
    throw std::runtime_error("(ContactKinematicsCircleFrustum:updateg): Circle axis-Cylinder axis angle equals "
                             "90° -> indefinite contact configuration!");
  const Vec3 rhat = across(radial, rho, pose.AF);
  res.nF = inside ? -1. * rhat : rhat;
  return closeContact(res, WaF, 0, frustum->getOutCont());
}

void ContactKinematicsCircleFrustum::updateg(ContactPoint &contact, int i) {
  (void)i;
  Frame &F = *frustum->getFrame(), &Cf = *circle->getFrame();
  const Pose pose{F.evalPosition(), Cf.evalPosition(), F.evalOrientation(), Cf.evalOrientation()};
  const Result res = evaluate(pose, true);
  ContourFrame &fC = contact.contourFrame(icircle), &fF = contact.contourFrame(ifrustum);
  // The circle's point can be known although no frames are to be written; the frames' branch below
  // covers the full contact.
  if (res.circlePositionWritten) fC.getPosition(false) = res.PC;
  if (res.framesWritten) {
    const Vec3 b = cross(res.nF, res.tF);
    fC.getPosition(false) = res.PC;
    fF.getPosition(false) = res.PF;
    setColumns(fF.getOrientation(false), res.nF, res.tF, b);
    // Reversing the first two columns and keeping b is a half turn about b: the normals oppose
    // each other and the frame stays right-handed.
    setColumns(fC.getOrientation(false), -res.nF, -res.tF, b);
  }
  contact.normalGap() = res.g;
}

// Gets the contact frame's rates by central differences, since the contact point moves over both
// surfaces in a way that has no short formula here.
void ContactKinematicsCircleFrustum::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  Frame &F = *frustum->getFrame(), &Cf = *circle->getFrame();
  // The geometry a moment before and after, along the bodies' current motion.
  const double delta = 1e-4;
  Result r[2];
  // evaluate overwrites both parameters during its search. They are put back below so that the two
  // shifted poses leave no trace in the state.
  const double saved[2] = {curis(0), nextis(0)};
  for (int k = 0; k < 2; ++k) {
    const double t = k == 0 ? -delta : delta;
    // Positions move on along the velocity and orientations turn by the angular velocity times t,
    // multiplied from the left.
    const Pose pose{F.evalPosition() + t * F.evalVelocity(), Cf.evalPosition() + t * Cf.evalVelocity(),
                    rotationBy(t * F.evalAngularVelocity()) * F.evalOrientation(),
                    rotationBy(t * Cf.evalAngularVelocity()) * Cf.evalOrientation()};
    r[k] = evaluate(pose, false);
  }
  curis(0) = saved[0];
  nextis(0) = saved[1];
  // Only where the contact point is defined on both sides of the moment.
  if (!r[0].located || !r[1].located) return;
  const double q = 1 / (2 * delta);
  const Vec3 PCd = (r[1].PC - r[0].PC) * q, PFd = (r[1].PF - r[0].PF) * q;
  const Vec3 nd = (r[1].nF - r[0].nF) * q, td = (r[1].tF - r[0].tF) * q;
  // The third axis is not stored in Result, so it is formed at both poses as in updateg and then
  // differenced.
  const Vec3 bd = (cross(r[1].nF, r[1].tF) - cross(r[0].nF, r[0].tF)) * q;
  const Vec3 dd[3] = {nd, td, bd};
  // The circle's columns are -nF, -tF and b, so its rates are the frustum's with these signs.
  static const double signs[3] = {-1, -1, 1};
  addAccelerationTermsFrom(contact, ifrustum, PFd, PCd, dd, signs);
}

} // namespace Jorvak
