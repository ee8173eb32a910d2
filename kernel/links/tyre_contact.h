#ifndef JORVAK_LINKS_TYRE_CONTACT_H
#define JORVAK_LINKS_TYRE_CONTACT_H

// TyreContact: a tyre (contour 1, a Tyre) rolling on a road (contour 0, a Plane or a
// SpatialContour). A regularized force element: it finds the contact point and places the
// contact frames P0 (road) and P1 (tyre), both with the axes longitudinal, lateral and road
// normal; its owned tyre model turns the kinematics into the generalized force
// (Fx, Fy, Fz along P0's axes, then the moment about the normal or the moments about all three
// axes), which acts on P1 and, negated, on P0.
//
// Quantities, all computed at most once per evaluation point:
// - generalized relative position: the gap g (< 0 in penetration);
// - generalized relative velocity: the velocity of P1 relative to P0 along P0's axes;
// - forward velocity: the velocity of the wheel carrier's point at P1 (the wheel frame without
//   its spin about its own y axis) along P0's axes.
// On a spatial contour the link carries two internal states, the road parameters of the last
// accepted contact point, from which each search starts (the first from initialGuess).

#include <memory>
#include <string>
#include <vector>

#include "kernel/links/contour_link.h"
#include "kernel/links/tyre_contact_search.h"

namespace Jorvak {

class Tyre;
class TyreModel;

class JORVAK_EXPORT TyreContact : public ContourLink {
 public:
  explicit TyreContact(const std::string &name = "");
  ~TyreContact() override;

  void plot() override;
  // Hands the accepted state on to the tyre model (TyreModel::atAcceptedState).
  void aboutToUpdateInternalState() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  // The connection, the required tyreModel (one model element), initialGuess (at least two
  // values) and tolerance; each failure located at its element.
  void initializeUsingXML(xercesc::DOMElement *element) override;
  using ContourLink::updatePositions;
  void updatePositions(Frame *frame) override;
  void resetUpToDate() override;
  void clearRunScopedState() override;
  void calcSize() override;
  void updateh(int j = 0) override;
  void updatexd() override;
  void calcxSize() override;
  void calcisSize() override;
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return false; }
  bool gActiveChanged() override { return false; }
  // The contact search: closed form on a plane, a Newton method on a spatial contour (which
  // throws std::runtime_error when it does not converge). A wheel lying flat on the road (its
  // axis along the road normal) is a located error.
  void updateGeneralizedPositions() override;
  void updateGeneralizedVelocities() override;
  void updateGeneralizedForces() override;
  void updateForceDirections() override;

  // Takes ownership and becomes the model's parent.
  void setTyreModel(TyreModel *model);
  TyreModel *getTyreModel() const { return tyreModel.get(); }
  void updateForwardVelocity();
  const talvix::Vec3 &evalForwardVelocity() {
    if (updFV) updateForwardVelocity();
    return forwardVelocity;
  }
  // What the tyre model writes: the generalized force (3 + its moment count) and the
  // derivative of its states.
  talvix::VecV &writableGeneralizedForce() { return lambda; }
  talvix::Vec &writableStateDerivative() { return xd; }
  void setInitialGuess(const talvix::Vec2 &zeta0) { initialGuess = zeta0; }
  void setTolerance(double tol) { tolerance = tol; }
  // Newton steps of the last search on a spatial contour (0 on a plane).
  int getNumberOfSearchIterations() const { return search.iterations(); }

 protected:
  // Fx, Fy, Fz, then Mz, or Mx, My, Mz for a model with three moments.
  std::vector<std::string> getGeneralizedForceLabels() const override;

 private:
  Tyre &tyre() const;
  // At the first search: a wheel centre behind a plane road is refused with its depth, a road
  // whose normal does not face against gravity is warned of with the angle, both at the
  // contact's element.
  void checkStart(const TyreContactPoint &p, double r0);

  std::unique_ptr<TyreModel> tyreModel;
  talvix::Vec3 forwardVelocity;
  bool contourIsPlane{true};
  talvix::Vec2 initialGuess;
  double tolerance{1e-10};
  bool updFV{true};
  TyreContactSearch search;
  TyreSection section; // the tyre geometry of the searches, but for the free radius
  bool startChecked{false};
};

} // namespace Jorvak

#endif
