#ifndef JORVAK_FLEXIBLEBODY_PLATES_MINDLIN_BODY_H
#define JORVAK_FLEXIBLEBODY_PLATES_MINDLIN_BODY_H

// FlexibleBody2s13MFRMindlin: an annular Mindlin plate in a moving frame of reference. Full
// coordinates: translation of the moving frame in R (0–2), its Cardan angles α, β, γ (3–5,
// A = Rx(α)·Ry(β)·Rz(γ), ω = G·(α̇, β̇, γ̇) in the moving frame), then w, a, b per node. The
// clamped ring moves with the moving frame and is removed from q and u.
//
// Mass matrix of the state (from the sector elements' integrals, assembled once):
//   (T,T) m·I, (T,Θ) −A·c̃·G, (T,F) A·N_compl, (Θ,Θ) Gᵀ·(J + J0)·G, (Θ,F) Gᵀ·B, (F,F) N;
// c the first mass moment and J the inertia of the deformed plate about the moving origin,
// B the rotational coupling (constant part from the undeformed sector plus the deformation).
// h = −K·q − Ṁ·u + ½·∂(uᵀ·M·u)/∂q: the elastic force and the inertia forces of the moving
// frame, so that the free plate keeps its energy and angular momentum.
//
// Debug stream on: each updateM writes M<nr>x<nj>t<time>.txt, LastTimeStep.txt,
// Mpart<nr>x<nj>.txt, the Maple file Invertation<nr>x<nj> and EigVal<nr>x<nj>.txt (the
// natural frequencies √λ/2π of K·x = λ·M·x, ascending); a file that cannot be opened is
// warned about. Off: no file.

#include <memory>

#include "modules/flexiblebody/plates/plate_body.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBody2s13MFRMindlin : public FlexibleBody2s13 {
 public:
  explicit FlexibleBody2s13MFRMindlin(const std::string &name);
  ~FlexibleBody2s13MFRMindlin() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updateM() override;
  void updateh(int j = 0) override;
  // The Cholesky factor of the whole mass matrix, formed only when asked for (contacts and
  // constraints); the accelerations do not need it (updateud).
  void updateLLM() override;
  // u̇ = M⁻¹·(h + r) by the Schur complement of the constant elastic block (factored once at
  // initialisation): six solves with that factor and a 6 × 6 system per state instead of a
  // factorisation of the whole matrix. Allocates nothing.
  void updateud() override;
  double computeKineticEnergy() override;
  // Angular momentum about R's origin, in R's coordinates.
  talvix::Vec3 computeAngularMomentum();

  void updatePositions(int node) override;
  void updateVelocities(int node) override;
  void updateAccelerations(int node) override;
  void updateJacobians(int node, int j = 0) override;
  void updateGyroscopicAccelerations(int node) override;
  void BuildElements() override;
  void GlobalVectorContribution(int n, const talvix::Vec &locVec, talvix::Vec &gloVec) override;
  void GlobalMatrixContribution(int n, const talvix::Mat &locMat, talvix::Mat &gloMat) override;
  void GlobalMatrixContribution(int n, const talvix::SymMat &locMat, talvix::SymMat &gloMat) override;
  void updatePositions(Frame2s *frame) override;
  void updateVelocities(Frame2s *frame) override;
  void updateAccelerations(Frame2s *frame) override;
  void updateJacobians(Frame2s *frame, int j = 0) override;
  void updateGyroscopicAccelerations(Frame2s *frame) override;

  talvix::Vec3 cylindricalCoordinates(const talvix::Vec3 &WrPoint) override;
  talvix::Vec3 evalPosition() override;
  talvix::SqrMat3 evalOrientation() override;
  void initMatrices() override;
  void updateAG() override;

  void computeStiffnessMatrix();
  void computeConstantMassMatrixParts();
  // The full (not condensed) mass matrix of the current state.
  talvix::SymMat fullMassMatrix();
  // Ṁ·u (the derivative of the full mass matrix along q̇ = u, times u) and ∂T/∂q,
  // T = ½·uᵀ·M·u, over the full coordinates.
  void inertiaTerms(talvix::Vec &Mdotu, talvix::Vec &dTdq);

 private:
  int nf() const { return fullDofs - referenceDofs; }
  std::unique_ptr<talvix::Mat> N_compl;
  std::unique_ptr<talvix::Mat> N_ij[3][3];
  std::unique_ptr<talvix::RowVec> NR_ij[3][3];
  std::unique_ptr<talvix::Vec> R_compl;
  std::unique_ptr<talvix::SymMat> R_ij;
  // Which cells of N_ij hold any non-zero entry (the others are skipped in the products).
  bool nonZero[3][3]{};
  // Factor of the condensed elastic block of M (constant) and work storage of updateud
  // (coupling: C⁻¹·Bᵀ and, in its last column, C⁻¹·b_f).
  talvix::SymMat elasticFactor, schur;
  talvix::Mat coupling;
  talvix::Vec referenceRhs;

  // ∂A/∂(α, β, γ) and ∂G/∂(α, β, γ) at the current angles.
  void angleDerivatives(talvix::SqrMat3 dA[3], talvix::SqrMat3 dG[3]);
  // Generalized momentum M·u (full coordinates) and its derivative along q̇ = u (Ṁ·u), and
  // ∂T/∂q, T = ½·uᵀ·M·u.
  void writeDebugFiles();
};

} // namespace JorvakFlexibleBody

#endif
