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
  // A Jacobian in full coordinates brought into the body's generalized velocities.
  virtual talvix::Mat3xV transformJacobian(talvix::Mat3xV J) { return J; }
  virtual int getNumberOfElementDOF() const;
  virtual int getNumberElements() const { return elementCount; }
  virtual int getqSizeFull() const { return qSize; }
  // The elements without a system run (no gravity, no damping); idempotent.
  virtual void initInfo() = 0;
  virtual void BuildElementTranslation(const double &s, double &sLocal, int &k) = 0;
  virtual void initM() = 0;
  virtual void computeBoundaryCondition() = 0;
  virtual void GlobalVectorContributionRotation(int i, const talvix::Vec &locVec, talvix::Vec &gloVec) = 0;

  // The flexible body's h, then the rotational elements' forces.
  void updateh(int j = 0) override;

  void setYoungsModulus(double E_) { E = E_; }
  void setShearModulus(double G_) { G = G_; }
  void setCrossSectionArea(double A_) { A = A_; }
  void setDensity(double rho_) { rho = rho_; }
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

  // Deletes the rotational elements and empties their list and slices (the destructor too).
  void deleteRotationalElements();
  // setNumberElements's check.
  void requireElements(int n) const;
};

} // namespace JorvakFlexibleBody

#endif
