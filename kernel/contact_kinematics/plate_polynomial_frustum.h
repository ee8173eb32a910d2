#ifndef JORVAK_CONTACT_KINEMATICS_PLATE_POLYNOMIAL_FRUSTUM_H
#define JORVAK_CONTACT_KINEMATICS_PLATE_POLYNOMIAL_FRUSTUM_H

// A plate against a polynomial frustum. After the coarse tests with the frustum's enclosing
// sphere, three searches are tried in turn, up to the first that finds a contact:
// - face: the surface point whose normal is parallel to the plate's normal (R'(x)² fixed by
//   the plate's orientation), if it lies over the plate; near as well as penetrating;
// - grid: the grid points of the plate inside the frustum, weighted by their radial
//   penetration, their centre projected onto the surface along its normal;
// - edge: the point of a plate edge that reaches deepest into the frustum (a root along the
//   edge), starting at the edge of the last edge contact.
// Nothing found: gap 1. A search whose Newton iteration does not converge finds nothing.

#include <memory>
#include <vector>

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "kernel/contact_kinematics/polynomial_frustum_contacts.h"
#include "kernel/numerics/criteria_functions.h"
#include "kernel/numerics/multi_dimensional_newton_method.h"

namespace Jorvak {

class Plate;
class PolynomialFrustum;

// Along the edge P(t) = A + t dir (in the frustum's frame): the component of the edge
// direction along the frustum's outward normal at the axial coordinate and angle of P(t).
// Its root is where the edge reaches deepest into (or stays closest to) the surface.
class JORVAK_EXPORT edgePolyFrustum : public Function<talvix::Vec(talvix::Vec)> {
 public:
  explicit edgePolyFrustum(const PolynomialFrustum *frustum) : frustum(frustum) {}
  ~edgePolyFrustum() override;
  void setAdir(const talvix::Vec3 &A_, const talvix::Vec3 &dir_);
  talvix::Vec operator()(const talvix::Vec &t) override;

 private:
  const PolynomialFrustum *frustum;
  talvix::Vec A, dir;
};

// Converged below the tolerance (0), not yet (1), or left the edge or the frustum's axial
// range (-1, which ends the iteration).
class JORVAK_EXPORT edgePolyFrustumCriteria : public CriteriaFunction {
 public:
  explicit edgePolyFrustumCriteria(const double &tolerance) : tolerance(tolerance) {}
  ~edgePolyFrustumCriteria() override;
  int operator()(const talvix::Vec &x) override;
  void clear() override { criteriaResults.clear(); }
  bool isBetter(const talvix::Vec &x, const talvix::Vec &fVal) override;
  void setFrustumHeight(double h) { frustumHeight = h; }
  void setStartingXCoordinate(double a) { ax = a; }
  void setdirectionXCoordinate(double d) { dx = d; }
  const std::vector<double> &getResults() const { return criteriaResults; }
  bool inBounds(const double &t) const;

 private:
  double tolerance;
  double frustumHeight{-1};
  std::vector<double> criteriaResults;
  double ax{0}, dx{0};
};

class JORVAK_EXPORT ContactKinematicsPlatePolynomialFrustum : public PolynomialFrustumProjectionPair {
 public:
  ContactKinematicsPlatePolynomialFrustum();
  ~ContactKinematicsPlatePolynomialFrustum() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;
  bool seesPenetrationOnly() const override { return true; }

  // At least 2 points in each direction (a smaller size is raised to 2 with a warning); a
  // changed size rebuilds the grid.
  void setGridSizeY(int n);
  void setGridSizeZ(int n);
  void updateGrid();
  const std::vector<std::vector<talvix::Vec3>> &getGridPoints() const { return gridPoints; }

  // The searches, each writing the contact only when it finds one.
  bool cpLocationInPlate(ContactPoint &contact);
  bool gridContact(ContactPoint &contact);
  bool edgeContact(ContactPoint &contact);
  // The corners of the plate inside the frustum, weighted like the grid points.
  bool cornerContact(ContactPoint &contact);

  // The surface point at the axial coordinate x whose normal is parallel to m (frustum frame).
  talvix::Vec3 computeContourPointFrustum(const double &x, const talvix::Vec3 &m) const;
  talvix::Vec3 computeContourPoint(const double &x, const talvix::Vec3 &m);
  bool checkPossibleContactPoint(const double &x, const talvix::Vec3 &m);
  double distance2Plate(const talvix::Vec3 &r);
  void setFrustumOrienationKinematics(const double &x, const double &phi, ContactPoint &contact);

 private:
  enum class Found { none, face, projection };
  // Projects the plate point rC (frustum frame) onto the surface and writes a penetrating
  // contact.
  bool projectedContact(ContactPoint &contact, const talvix::Vec3 &rC);
  void writeProjected(ContactPoint &contact, const talvix::Vec3 &KrPS, const talvix::Vec3 &rC, double g);
  // The radial penetration of a point of the frustum's frame, or a non-positive value.
  double penetration(const talvix::Vec3 &q) const;
  talvix::Vec3 inFrustum(const talvix::Vec3 &plateCoordinates);

  int iplate{-1};
  Plate *plate{nullptr};
  int gridSizeY{5}, gridSizeZ{5};
  double x1{-1}, x2{-1};
  talvix::Vec3 cornerPoints[4];
  std::vector<std::vector<talvix::Vec3>> gridPoints;
  std::unique_ptr<edgePolyFrustum> funcEdge;
  MultiDimensionalNewtonMethod newtonEdge;
  NumericalNewtonJacobianFunction jacobianEdge;
  edgePolyFrustumCriteria criteriaEdge{1e-10};
  StandardDampingFunction dampingEdge{10, 0.5};
  int ilast{-1};
  talvix::Vec xi{1};
  talvix::Vec2 zeta;
  // What the last updateg found and the rates of its contact points need.
  Found found{Found::none};
  talvix::Vec3 plateContactPoint; // frustum frame
};

} // namespace Jorvak

#endif
