#ifndef JORVAK_FLEXIBLEBODY_PLATES_NURBS_DISK_H
#define JORVAK_FLEXIBLEBODY_PLATES_NURBS_DISK_H

// NurbsDisk2s: the contact surface of an annular plate (FlexibleBody2s13). A NURBS surface
// closed in the angle (first surface parameter u, degree pU, uniform knots) and clamped in the
// radius (v, degree pV) interpolates the world positions of the plate's nodes; a companion
// surface with the same knots and parameters interpolates the nodal velocities, so that a
// point's velocity is exact for the interpolated field. The interpolation is linear in the
// nodal data: a point's Jacobians are the nodal Jacobians weighted by the cardinal surfaces
// (node k's interpolates 1 at node k and 0 at the others), built once, so that a contact
// point costs one weight per node instead of two surfaces per generalized coordinate.
// Contour parameters zeta = (radius, angle in [0, 2π)).
//
// The interpolation systems are factored once (at preInit); the position and velocity
// surfaces are rebuilt at most once per state by back substitution from the nodes
// (resetUpToDate marks them stale).
// Radial knots: the clamped ends and, between them, averages of pV consecutive radial
// parameters. An empty etaNodes list becomes (Ri, Ra).

#include <memory>
#include <vector>

#include "kernel/contours/contour.h"
#include "kernel/numerics/nurbs_surface.h"
#include "matrix/element_grid.h"
#include "modules/flexiblebody/export.h"

namespace Glimra {
class NurbsDisk;
}
namespace Jorvak {
class Frame;
}

namespace JorvakFlexibleBody {

class FlexibleBody2s13;

class JORVAK_FLEXIBLEBODY_EXPORT NurbsDisk2s : public Jorvak::Contour {
 public:
  explicit NurbsDisk2s(const std::string &name);
  ~NurbsDisk2s() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void resetUpToDate() override;
  // One visualisation row: time, reference position and Cardan angles, the control points
  // ring by ring, then drawDegree points per element on the inner and on the outer rim.
  void plot() override;
  // Drawn when set and the contour's glimra plot feature is on.
  void setGlimraNurbsDisk(const std::shared_ptr<Glimra::NurbsDisk> &disk) { glimraDisk = disk; }

  void updatePositions(Jorvak::Frame *frame) override;
  void updateVelocities(Jorvak::Frame *frame) override;
  void updateAccelerations(Jorvak::Frame *frame) override;
  void updateJacobians(Jorvak::Frame *frame, int j = 0) override;
  void updateGyroscopicAccelerations(Jorvak::Frame *frame) override;
  Jorvak::ContactKinematics *findContactPairingWith(const std::type_info &type0, const std::type_info &type1) override;
  Jorvak::ContourFrame *createContourFrame(const std::string &name = "P") override;

  talvix::Vec3 evalPosition(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWu(const talvix::Vec2 &zeta) override { return evalWs(zeta); }
  talvix::Vec3 evalWv(const talvix::Vec2 &zeta) override { return evalWt(zeta); }
  // Outward unit normal.
  talvix::Vec3 evalWn(const talvix::Vec2 &zeta) override;
  // Unit tangents along the radius and along the angle.
  talvix::Vec3 evalWs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta) override;
  bool isZetaOutside(const talvix::Vec2 &zeta) override;

  // The velocity of the surface point at zeta (time derivative at fixed zeta).
  talvix::Vec3 evalVelocity(const talvix::Vec2 &zeta);
  // The plate's reference point and orientation, and its cylindrical coordinates of a point.
  talvix::Vec3 evalReferencePosition();
  talvix::SqrMat3 evalReferenceOrientation();
  talvix::Vec3 cylindricalCoordinates(const talvix::Vec3 &v);
  talvix::Vec transformCW(const talvix::Vec &v);

  // Columns: the order-th derivative along the radius and along the angle, each normalised.
  talvix::Mat computeDirectionalDerivatives(double angle, double radius, int order);
  talvix::Mat computeCurvatures(double angle, double radius) { return computeDirectionalDerivatives(angle, radius, 2); }
  talvix::Vec getControlPoints(int i, int j);
  const talvix::VecV &getUVector() const { return U; }
  const talvix::VecV &getVVector() const { return V; }
  const talvix::VecV &getAzimuthalParameters() const { return uk; }
  const talvix::VecV &getRadialParameters() const { return vk; }
  bool testInsideBounds(const talvix::Vec &s) const;
  static double computeError(const talvix::Vec &a, const talvix::Vec &b);

  void computeUVector(int n);
  void computeVVector(int n);
  // The position and velocity surfaces of the current state (each at most once).
  void computeSurface();
  void computeSurfaceVelocities();
  // The cardinal surfaces of the nodes (once after preInit).
  void computeCardinalSurfaces();

 private:
  FlexibleBody2s13 *plate();
  int referenceDofs{0}, nj{0}, nr{0}, pU{0}, pV{0};
  double Ri{0}, Ra{0};
  Jorvak::NurbsSurface positionSurface, velocitySurface;
  // Holds the factored interpolation; the surfaces take its control points.
  Jorvak::NurbsSurface interpolator;
  std::vector<Jorvak::NurbsSurface> cardinalSurfaces;
  // The Jacobians of a frame, summed here and handed to it: no allocation per call.
  talvix::Mat3xV JT, JR;
  talvix::VecV uk, U, vk, V;
  talvix::GeneralMatrix<talvix::Vec4> data;
  bool positionsStale{true}, velocitiesStale{true};
  bool factored{false};
  std::shared_ptr<Glimra::NurbsDisk> glimraDisk;
  int drawDegree{0};
  std::vector<double> plotRow;
  // Interpolates the grid of one nodal quantity (node → Vec3) into surface s.
  template <class Node> void interpolate(Jorvak::NurbsSurface &s, Node node);
  talvix::Vec3 pointOf(const Jorvak::NurbsSurface &s, const talvix::Vec2 &zeta) const;
};

} // namespace JorvakFlexibleBody

#endif
