/*
 * Computes the gap and the contact frames between an annular NURBS disk and a rigid point or
 * circle. Both pairs sort their contours by type with one helper, then reduce the problem to a
 * single rigid point in space, which a second shared helper projects onto the disk. For the circle
 * that point depends on an angle, so search() has to store the angle before updateg() reads it.
 * assignContours() comes before either, since it sets the pointers and the circle's root function.
 */
#include "modules/flexiblebody/contours/disk_contacts.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/point.h"
#include "kernel/numerics/root_finders.h"
#include "modules/flexiblebody/contours/circle_disk_function.h"
#include "modules/flexiblebody/contours/frame_columns.h"
#include "modules/flexiblebody/plates/nurbs_disk.h"

using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace JorvakFlexibleBody {

using contour_detail::dot;
using contour_detail::setColumns;

namespace {

// The contours of a pair: the rigid one (type-tested in the first entry) and the disk.
template <class Rigid>
void assignRoles(const std::vector<Jorvak::Contour *> &c, const char *who, const char *rigidType, int &irigid,
                 int &idisk, Rigid *&rigid, NurbsDisk2s *&disk) {
  const std::string where = std::string("(") + who + "::assignContours): ";
  if (c.size() != 2) throw std::runtime_error(where + "two contours needed, " + std::to_string(c.size()) + " given");
  // Anything but the rigid type in the first place, null included, makes the second entry the
  // rigid candidate. {disk, point} gives irigid = 1 and idisk = 0; a null or foreign entry leaves
  // a null pointer that the check below turns into an exception.
  irigid = c[0] && dynamic_cast<Rigid *>(c[0]) ? 0 : 1;
  idisk = 1 - irigid;
  rigid = dynamic_cast<Rigid *>(c[irigid]);
  disk = dynamic_cast<NurbsDisk2s *>(c[idisk]);
  // A wrong pair would otherwise fail at the first evaluation, far from its cause.
  if (!rigid || !disk) throw std::runtime_error(where + "the contours must be a " + rigidType + " and a NurbsDisk2s");
}

// The disk's frame below the rigid contour point P and the gap; the rigid frame's columns.
// Outside the disk's radii the gap is open and only the contour parameters are written.
double gapBelow(NurbsDisk2s &disk, const Vec3 &P, Jorvak::ContourFrame &Fd, Jorvak::ContourFrame &Fr) {
  const Vec3 WrB = disk.evalReferencePosition();
  const SqrMat3 AWB = disk.evalReferenceOrientation();
  // The transpose brings the offset from the disk's reference point into the disk's own axes,
  // where radius and angle are measured.
  const Vec3 cylindrical = disk.cylindricalCoordinates(AWB.T() * (P - WrB));
  Fd.setEta(cylindrical(0));
  Fd.setXi(cylindrical(1));
  const Vec2 &zeta = Fd.getZeta(false);
  // The finiteness tests stand apart because NaN fails every ordering comparison and could pass a
  // range test as inside. The returned 1 is merely a positive value meaning open, not a distance.
  if (disk.isZetaOutside(zeta) || !std::isfinite(zeta(0)) || !std::isfinite(zeta(1))) return 1;
  const Vec3 S = disk.evalPosition(zeta), n = disk.evalWn(zeta), u = disk.evalWu(zeta), v = disk.evalWv(zeta);
  Fd.setPosition(S);
  setColumns(Fd.getOrientation(false), n, u, v);
  // The normals of the two frames oppose each other. Negating two columns, not one, keeps the
  // triad's handedness.
  setColumns(Fr.getOrientation(false), -1.0 * n, -1.0 * u, v);
  // With n = (0, 0, 1) and P 0.002 above S the gap is 0.002, open; 0.003 below gives -0.003, a
  // penetration.
  return dot(n, P - S);
}

} // namespace

ContactKinematicsPointNurbsDisk2s::~ContactKinematicsPointNurbsDisk2s() = default;

void ContactKinematicsPointNurbsDisk2s::assignContours(const std::vector<Jorvak::Contour *> &c) {
  assignRoles(c, "ContactKinematicsPointNurbsDisk2s", "Point", ipoint, inurbsdisk, point, nurbsdisk);
  // The generic acceleration terms read both contours from the base's list.
  contour = c;
}

void ContactKinematicsPointNurbsDisk2s::updateg(Jorvak::ContactPoint &contact, int) {
  Jorvak::ContourFrame &Fp = contact.contourFrame(ipoint), &Fd = contact.contourFrame(inurbsdisk);
  const Vec3 P = point->getFrame()->evalPosition();
  // Written before the disk is asked, so the point's frame is placed even when the gap is reported
  // open outside the radii.
  Fp.setPosition(P);
  contact.normalGap() = gapBelow(*nurbsdisk, P, Fd, Fp);
}

// Defined here, where the function class held by the unique_ptr is complete; the header only
// declares it, and destroying the pointer needs the full type.
ContactKinematicsCircleNurbsDisk2s::ContactKinematicsCircleNurbsDisk2s() = default;
ContactKinematicsCircleNurbsDisk2s::~ContactKinematicsCircleNurbsDisk2s() = default;

void ContactKinematicsCircleNurbsDisk2s::assignContours(const std::vector<Jorvak::Contour *> &c) {
  assignRoles(c, "ContactKinematicsCircleNurbsDisk2s", "Circle", icircle, inurbsdisk, circle, nurbsdisk);
  contour = c;
  // Built from the pointers just assigned, so a new assignment also replaces the function that
  // search() solves.
  func = std::make_unique<FuncPairCircleNurbsDisk2s>(nurbsdisk, circle);
}

void ContactKinematicsCircleNurbsDisk2s::search() {
  Jorvak::NewtonMethod newton(func.get());
  // Starting from the current angle keeps the solution near the contact point followed so far. The
  // result is stored before the status is tested, so after a throw nextis holds an unconverged
  // angle.
  nextis(0) = newton.solve(curis(0));
  if (newton.getInfo() != 0)
    throw std::runtime_error("(ContactKinematicsCircleNurbsDisk2s:updateg): contact search failed!");
}

void ContactKinematicsCircleNurbsDisk2s::updateg(Jorvak::ContactPoint &contact, int) {
  Jorvak::ContourFrame &Fc = contact.contourFrame(icircle), &Fd = contact.contourFrame(inurbsdisk);
  Fc.setEta(nextis(0));
  const double alpha = nextis(0), r = circle->getRadius();
  Jorvak::Frame *C = circle->getFrame();
  const Vec3 &WrC = C->evalPosition();
  const SqrMat3 &AWC = C->evalOrientation();
  Vec3 P;
  // The circle lies in the plane of its frame's first two axes. With centre (1, 0, 0), r = 0.1 and
  // unaligned rotation absent, alpha = 0 gives (1.1, 0, 0) and a quarter turn gives (1, 0.1, 0).
  for (int k = 0; k < 3; ++k) P(k) = WrC(k) + r * (AWC(k, 0) * std::cos(alpha) + AWC(k, 1) * std::sin(alpha));
  Fc.setPosition(P);
  contact.normalGap() = gapBelow(*nurbsdisk, P, Fd, Fc);
}

} // namespace JorvakFlexibleBody
