#ifndef JORVAK_FLEXIBLEBODY_PLATES_DISK_ELEMENT_H
#define JORVAK_FLEXIBLEBODY_PLATES_DISK_ELEMENT_H

// FiniteElement2s13Disk: the four-node thick-plate sector element of the rotating disk. Sector
// corners (r1, φ1, r2, φ2), nodes 0 (r1, φ1), 1 (r1, φ2), 2 (r2, φ1), 3 (r2, φ2), thickness
// linear between d1 at r1 and d2 at r2. Coordinates: q0 axial displacement and q1 rotation of
// the whole disk, then w_k, a_k, b_k of node k at 2 + 3k … 4 + 3k.
//
// computeConstantSystemMatrices fills the constant consistent mass matrix and the stiffness of
// bending (D = E·d³/(12(1 − ν²)), twist coefficient (1 − ν)/4) and transverse shear
// (5/6·G·d), exact integrals in closed form. The run-time operations of the element interface
// other than getM and the sizes throw "(FiniteElement2s13Disk::<op>): Not implemented!".
// Nothing is validated: 0 < r1 < r2, φ1 < φ2.

#include "matrix/matrices.h"
#include "modules/flexiblebody/discretization_interface.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FiniteElement2s13Disk : public DiscretizationInterface {
 public:
  FiniteElement2s13Disk(double E, double nu, double rho);
  ~FiniteElement2s13Disk() override;

  const talvix::SymMat &getM() const override { return massMatrix; }
  const talvix::SymMat &getK() const { return stiffnessMatrix; }
  const talvix::Vec &geth() const override;
  const talvix::SqrMat &getdhdq() const override;
  const talvix::SqrMat &getdhdu() const override;
  int getqSize() const override { return referenceDofs + 4 * nodeDofs; }
  int getuSize() const override { return referenceDofs + 4 * nodeDofs; }
  void computeM(const talvix::Vec &qElement) override;
  void computeh(const talvix::Vec &qElement, const talvix::Vec &uElement) override;
  void computedhdz(const talvix::Vec &qElement, const talvix::Vec &uElement) override;
  double computeKineticEnergy(const talvix::Vec &qElement, const talvix::Vec &uElement) override;
  double computeGravitationalEnergy(const talvix::Vec &qElement) override;
  double computeElasticEnergy(const talvix::Vec &qElement) override;
  talvix::Vec3 getPosition(const talvix::Vec &q, const talvix::Vec2 &s);
  talvix::SqrMat3 getOrientation(const talvix::Vec &q, const talvix::Vec2 &s);
  talvix::Vec3 getVelocity(const talvix::Vec &q, const talvix::Vec &u, const talvix::Vec2 &s);
  talvix::Vec3 getAngularVelocity(const talvix::Vec &q, const talvix::Vec &u, const talvix::Vec2 &s);
  talvix::Mat getJacobianOfMotion(const talvix::Vec &q, const talvix::Vec2 &s);

  void computeConstantSystemMatrices(const talvix::Vec &corners, double d1, double d2);
  // 14 × 4: element velocities → (axial velocity, angular velocity about the disk frame's x,
  // y and z axes) at s = (r, φ).
  talvix::Mat JGeneralized(const talvix::Vec &corners, const talvix::Vec2 &s) const;
  // Position (first three, in the frame of reference) of the upper-face point at s; the last
  // three are zero.
  talvix::Vec6 getPositions(const talvix::Vec &corners, const talvix::Vec &qElement, const talvix::Vec2 &s,
                            double d1, double d2) const;
  // Its time derivative, then the angular velocity.
  talvix::Vec6 getVelocities(const talvix::Vec &corners, const talvix::Vec &qElement, const talvix::Vec &uElement,
                             const talvix::Vec2 &s, double d1, double d2) const;

 private:
  double youngsModulus, poissonRatio, shearModulus, density;
  double shearCorrection{5. / 6.};
  int referenceDofs{2}, nodeDofs{3}, nodesPerElement{4};
  talvix::SymMat massMatrix, stiffnessMatrix;
};

} // namespace JorvakFlexibleBody

#endif
