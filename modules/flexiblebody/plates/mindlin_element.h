#ifndef JORVAK_FLEXIBLEBODY_PLATES_MINDLIN_ELEMENT_H
#define JORVAK_FLEXIBLEBODY_PLATES_MINDLIN_ELEMENT_H

// FiniteElement2s13MFRMindlin: the annular-sector Mindlin plate element of a plate that moves
// with a floating frame of reference. Sector r1 ≤ r ≤ r2, φ1 ≤ φ ≤ φ2 (corners (r1, φ1, r2, φ2)),
// thickness h(r) = d0 + d1·r + d2·r², four nodes (0 (r1, φ1), 1 (r2, φ1), 2 (r2, φ2),
// 3 (r1, φ2)) with the coordinates w, α, β each (3k, 3k+1, 3k+2). A point at height z moves by
// z·Σ N_k·(α_k·cos φ + β_k·sin φ), z·Σ N_k·(α_k·sin φ − β_k·cos φ), Σ N_k·w_k in x, y, z.
//
// The element evaluates nothing at run time: every operation of the element interface throws
// std::runtime_error "(FiniteElement2s13MFRMindlin::<op>): Not implemented!". It provides, on
// demand, exact closed-form integrals over its sector (stiffness and the mass integrals of the
// moving-frame formulation), each stored in its own member until the caller releases it.
// Nothing is validated: the caller provides 0 < r1 < r2 and φ1 < φ2.

#include <memory>

#include "modules/flexiblebody/discretization_interface.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FiniteElement2s13MFRMindlin : public DiscretizationInterface {
 public:
  // corners = (r1, φ1, r2, φ2). κ is derived from the sector's slenderness: 5/6, reduced by
  // the square of h̄/(0.2·L) when the mean thickness h̄ over the perimeter/π L is below 0.2.
  FiniteElement2s13MFRMindlin(double E, double nu, double rho, double d0, double d1, double d2,
                              const talvix::Vec &corners);
  ~FiniteElement2s13MFRMindlin() override;

  const talvix::SymMat &getM() const override;
  const talvix::Vec &geth() const override;
  const talvix::SqrMat &getdhdq() const override;
  const talvix::SqrMat &getdhdu() const override;
  int getqSize() const override { return referenceDofs + elementNodeCount * nodeDofs; }
  int getuSize() const override { return referenceDofs + elementNodeCount * nodeDofs; }
  void computeM(const talvix::Vec &qElement) override;
  void computeh(const talvix::Vec &qElement, const talvix::Vec &uElement) override;
  void computedhdz(const talvix::Vec &qElement, const talvix::Vec &uElement) override;
  double computeKineticEnergy(const talvix::Vec &qElement, const talvix::Vec &uElement) override;
  double computeGravitationalEnergy(const talvix::Vec &qElement) override;
  double computeElasticEnergy(const talvix::Vec &qElement) override;
  // Point operations at s = (r, φ): not offered (they throw).
  talvix::Vec3 getPosition(const talvix::Vec &q, const talvix::Vec2 &s);
  talvix::SqrMat3 getOrientation(const talvix::Vec &q, const talvix::Vec2 &s);
  talvix::Vec3 getVelocity(const talvix::Vec &q, const talvix::Vec &u, const talvix::Vec2 &s);
  talvix::Vec3 getAngularVelocity(const talvix::Vec &q, const talvix::Vec &u, const talvix::Vec2 &s);
  talvix::Mat getJacobianOfMotion(const talvix::Vec &q, const talvix::Vec2 &s);
  talvix::Mat JGeneralized(const talvix::Vec &q, const talvix::Vec2 &s);

  // Elastic stiffness K (12 × 12) of bending and transverse shear, three-dimensional Lamé law
  // in bending (λ + 2G on the normal curvatures, λ between them, G on the twist), κ·G·h in
  // shear. Strain energy ½·qᵀ·K·q of the twelve elastic coordinates.
  void computeStiffnessMatrix();
  // M_RR = m·I (3 × 3), m = ρ·∫ h dA.
  void computeM_RR();
  // N_compl (3 × 12): row 2, columns 3a = ρ·∫ h·N_a dA.
  void computeN_compl();
  // R_compl = ρ·∫ h·(x, y, 0) dA.
  void computeR_compl();
  // R_ij = ρ·∫ h·x_i·x_j dA (x, y block; row and column 2 zero).
  void computeR_ij();
  // N_ij(i, j) = ρ·∫ S_iᵀ·S_j dV: non-zero for (0,0), (0,1), (1,0), (1,1), (2,2).
  void computeN_ij(int i, int j);
  // NR_ij(i, j) = ρ·∫ x_i·S_j dV: non-zero for (0,2) and (1,2).
  void computeNR_ij(int i, int j);

  // Results (empty until computed; a caller may release them with the matching release).
  const talvix::SymMat *getK() const { return K.get(); }
  const talvix::SymMat *getM_RR() const { return M_RR.get(); }
  const talvix::Mat *getN_compl() const { return N_compl.get(); }
  const talvix::Vec *getR_compl() const { return R_compl.get(); }
  const talvix::SymMat *getR_ij() const { return R_ij.get(); }
  const talvix::Mat *getN_ij(int i, int j) const { return N_ij[i][j].get(); }
  const talvix::RowVec *getNR_ij(int i, int j) const { return NR_ij[i][j].get(); }
  void releaseK() { K.reset(); }
  void releaseM_RR() { M_RR.reset(); }
  void releaseN_compl() { N_compl.reset(); }
  void releaseR_compl() { R_compl.reset(); }
  void releaseR_ij() { R_ij.reset(); }
  void releaseN_ij(int i, int j) { N_ij[i][j].reset(); }
  void releaseNR_ij(int i, int j) { NR_ij[i][j].reset(); }

  double getShearCorrectionFactor() const { return shearCorrectionFactor; }
  // κ as the caller wants it (e.g. the usual 5/6 for thick sectors).
  void setShearCorrectionFactor(double kappa) { shearCorrectionFactor = kappa; }
  const talvix::Vec &getCorners() const { return corners; }

 private:
  double youngsModulus, poissonRatio, shearModulus;
  double d0, d1, d2;
  double density;
  double shearCorrectionFactor;
  int referenceDofs{6}, nodeDofs{3}, elementNodeCount{4};
  talvix::Vec corners;

  std::unique_ptr<talvix::SymMat> K, M_RR, R_ij;
  std::unique_ptr<talvix::Mat> N_compl;
  std::unique_ptr<talvix::Vec> R_compl;
  std::unique_ptr<talvix::Mat> N_ij[3][3];
  std::unique_ptr<talvix::RowVec> NR_ij[3][3];

  void computeN_11();
  void computeN_12();
  void computeN_21();
  void computeN_22();
  void computeN_33();
  void computeNR_13();
  void computeNR_23();
  // The in-plane block of N_11, N_12, N_21 or N_22 into M; sign and angular weight by
  // the pair of components (see the .cc).
  void fillRotationBlock(talvix::Mat &M, int i, int j) const;
  // NR_13 (component 0) or NR_23 (component 1): ρ·F_a·∫ P_b·(cos φ | sin φ) dφ at the w entries.
  void fillCoupling(talvix::RowVec &v, int component) const;
};

} // namespace JorvakFlexibleBody

#endif
