#ifndef JORVAK_CONTACT_KINEMATICS_CIRCLE_FRUSTUM_H
#define JORVAK_CONTACT_KINEMATICS_CIRCLE_FRUSTUM_H

// A circle against the flank of a frustum (a cylinder when both radii agree): a solid disk
// outside or inside a hollow frustum, or a ring around its outside. Parallel axes are solved
// in closed form. Otherwise the circle's plane cuts the frustum in an ellipse or a hyperbola;
// the section point of extremal distance from the circle's centre (a node scan and Newton
// solves over the section parameter) gives the direction of the contact point on the circle.
// Unconverged Newton results are no candidates; without a candidate the contact is open.
//
// The acceleration terms come from the rates of the contact points and frame columns, taken
// as central differences of the same geometry along the bodies' current motion.

#include <memory>
#include <vector>

#include "kernel/contact_kinematics/contact_kinematics.h"

namespace Jorvak {

class Circle;
class Frustum;
class FuncPairConeSectionCircle;
class JacobianPairConeSectionCircle;

class JORVAK_EXPORT ContactKinematicsCircleFrustum : public ContactKinematics {
 public:
  ContactKinematicsCircleFrustum();
  ~ContactKinematicsCircleFrustum() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void calcisSize() override { isSize = 1; }
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;
  void setInitialGuess(const talvix::MatV &zeta0) override;
  // The global search over funcRho, jacRho and nodes: the converged root of smallest signed
  // distance goes to curis(0); false when there is none.
  bool search_();

  // Where the contact is, for given poses of the frustum (F) and the circle (C).
  struct Pose {
    talvix::Vec3 rF, rC;
    talvix::SqrMat3 AF, AC;
  };
  struct Result {
    double g{1};
    bool circlePositionWritten{false}; // a candidate outside the height moves the circle's frame
    bool located{false};               // a contact point with its gap (g of either sign)
    bool framesWritten{false};         // both frames are written: g < 0, or open on parallel axes
    talvix::Vec3 PC, PF, nF, tF;       // circle's and frustum's points, frustum's normal and tangent
  };
  // report: messages on, and a section point clear of the circle is no contact point (else
  // it still gives the point and the positive gap, for the rates).
  Result evaluate(const Pose &pose, bool report);

 protected:
  int icircle{0}, ifrustum{0};
  Frustum *frustum{nullptr};
  Circle *circle{nullptr};
  std::unique_ptr<FuncPairConeSectionCircle> funcRho;
  std::unique_ptr<JacobianPairConeSectionCircle> jacRho;
  std::vector<double> nodes;

 private:
  // The contact point on the circle in the direction of the chosen section point, its gap
  // and normal (false: no candidate, or outside the height).
  bool candidate(const Pose &pose, Result &res, double phiF, bool report, const char *shape);
  // The debug lines of a section point (PC: the circle's point at that moment).
  void traceSection(double zeta, double dist, const talvix::Vec3 &PC, const talvix::Vec3 &C);
  // The axes of the cone section's plane (for the debug lines).
  talvix::Vec3 eF1, eF2;
  // The candidate, then the functions released; gap 1 without a candidate.
  Result &searchSection(const Pose &pose, Result &res, double phiF, bool report, const char *shape);
  // A circle whose axis crosses the cylinder's at right angles: its plane holds the axis'
  // direction and cuts the cylinder along two generatrices (or misses it), so the point of
  // the circle nearest to the axis (outside; farthest from it inside) is the contact point,
  // its radial distance from the surface the gap.
  Result &crossedCylinder(const Pose &pose, Result &res, const talvix::Vec3 &WbC, bool inside, bool report);
};

} // namespace Jorvak

#endif
