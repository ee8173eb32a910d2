#ifndef JORVAK_FLEXIBLEBODY_RODS_FLEXIBLE_BODY_1S_COSSERAT_H
#define JORVAK_FLEXIBLEBODY_RODS_FLEXIBLE_BODY_1S_COSSERAT_H

// FlexibleBody1sCosserat: what the planar and the spatial Cosserat rod share. A rod on a
// staggered grid: nodes carry positions, the segments between them the orientation of their
// cross-section (Cardan angles, at the segments' middles). Translational elements (one per
// segment) live in the flexible body's element list; rotational elements (bending and
// torsion springs at the nodes) in a second list of this class with their own slices, added
// into h by updateh through GlobalVectorContributionRotation. Built in code only.
//
// Axial damping: the rods hand their translational elements n·d0 (the damping of the whole
// rod's length), the other coefficients unchanged.

#include <memory>
#include <string>
#include <vector>

#include "modules/flexiblebody/angles.h"
#include "modules/flexiblebody/flexible_body_1s.h"

namespace JorvakFlexibleBody {

class Contour1sNeutralCosserat;

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBody1sCosserat : public FlexibleBody1s {
 public:
  FlexibleBody1sCosserat(const std::string &name, bool openStructure);
  ~FlexibleBody1sCosserat() override;

  // n ≥ 1.
  virtual void setNumberElements(int n) = 0;
  virtual void setMomentsInertia(double, double, double) {}
  virtual void setMomentsInertia(double) {}
  virtual void setCurlRadius(double, double) {}
  virtual void setCurlRadius(double) {}
  virtual void setMaterialDamping(double, double, double) {}
  virtual void setMaterialDamping(double, double) {}
  // The rod's neutral contour (its centre line for contacts and contour frames), added to
  // the body's contours, which own it: nodes 0 … n − 1, rotational nodes half an element
  // further, the rod's open flag and frame of reference, parameter nodes (0, 1) until the
  // contour initialises. After setNumberElements, before the system initialises.
  virtual Contour1sNeutralCosserat *createNeutralPhase(const std::string &name);
  // A Jacobian J in full coordinates brought into the body's generalized velocities,
  // written into the last columns of out, the columns before them cleared; out has at least
  // transformedWidth(J.cols()). Allocates nothing.
  virtual void transformJacobian(const talvix::Mat3xV &J, talvix::Mat3xV &out);
  // The number of generalized velocities a Jacobian of fullWidth columns becomes.
  virtual int transformedWidth(int fullWidth) const { return fullWidth; }
  // The same, as a matrix of that width.
  talvix::Mat3xV transformJacobian(const talvix::Mat3xV &J);
  virtual int getNumberOfElementDOF() const;
  virtual int getNumberElements() const { return elementCount; }
  virtual int getqSizeFull() const { return qSize; }
  // The elements without a system run (no gravity, no damping); idempotent.
  virtual void initInfo() = 0;
  // The element k that holds contour parameter s and the distance sLocal from its first node,
  // with elements of length l0: an open rod maps s = L to the last element (sLocal = l0), a
  // closed one wraps s with period L.
  virtual void BuildElementTranslation(const double &s, double &sLocal, int &k);
  virtual void initM() = 0;
  virtual void computeBoundaryCondition() = 0;
  virtual void GlobalVectorContributionRotation(int i, const talvix::Vec &locVec, talvix::Vec &gloVec) = 0;

  // The flexible body's h, then the rotational elements' forces.
  void updateh(int j = 0) override;
  // The flexible body's energy and the rotational elements' elastic energy.
  double computePotentialEnergy() override;

  void setYoungsModulus(double E_) { E = E_; }
  void setShearModulus(double G_) { G = G_; }
  void setCrossSectionArea(double A_) { A = A_; }
  void setDensity(double rho_) { rho = rho_; }
  Contour1sNeutralCosserat *getNeutralPhase() const { return neutralContour; }
  // The angle triples an open rod sees before its first and after its last element, as the
  // last BuildElements left them (computeBoundaryCondition sets them).
  const talvix::Vec3 &getBoundaryAnglesStart() const { return bound_ang_start; }
  const talvix::Vec3 &getBoundaryAnglesEnd() const { return bound_ang_end; }
  // The element whose angle triple an open rod's boundary triple before its first (atEnd
  // false) or after its last element (atEnd true) copies; −1 for a triple that is held
  // constant. Kinematics along the rod (the neutral contour) give that element the boundary
  // triple's share of the rotation.
  virtual int boundaryAnglesElement(bool atEnd) const {
    (void)atEnd;
    return -1;
  }
  // The end r_n of an open rod (after its last node, no node of its own) in world
  // coordinates, from the 6-coordinates-per-node layout (entries 6n … 6n + 2 of q and u, in
  // the frame of reference, which is taken as resting); a located error for other layouts.
  virtual talvix::Vec3 evalEndPosition();
  virtual talvix::Vec3 evalEndVelocity();
  int getNumberOfRotationalElements() const { return static_cast<int>(rotationDiscretization.size()); }
  DiscretizationInterface &rotationalElement(int i) { return *rotationDiscretization[i]; }

 protected:
  std::vector<DiscretizationInterface *> rotationDiscretization;
  std::vector<talvix::Vec> qRotationElement, uRotationElement;
  std::shared_ptr<Cardan> angle;
  int elementCount{0};
  int rotationalElementCount{0};
  double l0{0};
  double E{0}, G{0}, A{0}, I1{0}, rho{0};
  double R1{0};
  double d0{0}, d1{0};
  bool initialised{false};
  talvix::Vec3 bound_ang_start, bound_ang_end, bound_ang_vel_start, bound_ang_vel_end;
  Contour1sNeutralCosserat *neutralContour{nullptr};  // owned by the body's contour list

  // Deletes the rotational elements and empties their list and slices (the destructor too).
  void deleteRotationalElements();
  // Entries 6n … 6n + 2 of v turned into world coordinates.
  talvix::Vec3 endEntries(const talvix::Vec &v, const char *who);
  // setNumberElements's check.
  void requireElements(int n) const;
};

} // namespace JorvakFlexibleBody

#endif
