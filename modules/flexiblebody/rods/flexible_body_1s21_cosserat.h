#ifndef JORVAK_FLEXIBLEBODY_RODS_FLEXIBLE_BODY_1S21_COSSERAT_H
#define JORVAK_FLEXIBLEBODY_RODS_FLEXIBLE_BODY_1S21_COSSERAT_H

// FlexibleBody1s21Cosserat: the planar Cosserat ring in the x–y plane of its frame of
// reference. Full coordinates 3n: per node k (x_k, y_k, φ_k), φ_k the angle of segment k
// (node k to node k + 1, the last to node 0). n translational elements, n rotational
// elements (rotational element 0 sees φ_{n−1} shifted by ∓2π, closing the ring). The mass
// matrix is constant and diagonal; M and its factor are built once and copied.
//
// Only closed rings: an open rod has no coordinate layout here and is refused at preInit.
// Node frames get positions, orientations, velocities and Jacobians (R taken as resting);
// Frame1s frames and accelerations are not provided.
//
// With a reduced basis U (enablePOD, from an earlier run's plot file) q and u hold m reduced
// coordinates: full = U·q, h = Uᵀ·h_full, M = Uᵀ·M_full·U.

#include <string>

#include "modules/flexiblebody/rods/flexible_body_1s_cosserat.h"
#include "modules/flexiblebody/rods/finite_element_1s21_cosserat_rotation.h"
#include "modules/flexiblebody/rods/finite_element_1s21_cosserat_translation.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBody1s21Cosserat : public FlexibleBody1sCosserat {
 public:
  FlexibleBody1s21Cosserat(const std::string &name, bool openStructure);
  ~FlexibleBody1s21Cosserat() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void updateh(int j = 0) override;
  void updateM() override;
  void updateLLM() override;
  void updatedhdz() override;
  void calcSize() override;
  void calcqSize() override;
  void calcuSize(int j) override;

  using FlexibleBody1sCosserat::updatePositions;
  using FlexibleBody1sCosserat::updateVelocities;
  using FlexibleBody1sCosserat::updateAccelerations;
  using FlexibleBody1sCosserat::updateJacobians;
  using FlexibleBody1sCosserat::updateGyroscopicAccelerations;
  void updatePositions(int k) override;
  void updateVelocities(int k) override;
  void updateAccelerations(int k) override;
  void updateJacobians(int k, int j) override;
  void updateGyroscopicAccelerations(int k) override;
  void updatePositions(Frame1s *frame) override;
  void updateVelocities(Frame1s *frame) override;
  void updateAccelerations(Frame1s *frame) override;
  void updateJacobians(Frame1s *frame, int j = 0) override;
  void updateGyroscopicAccelerations(Frame1s *frame) override;
  void exportPositionVelocity(const std::string &, const std::string &, const int &, const bool &) override;
  void importPositionVelocity(const std::string &, const std::string &) override;

  void BuildElements() override;
  void GlobalVectorContribution(int k, const talvix::Vec &locVec, talvix::Vec &gloVec) override;
  void GlobalMatrixContribution(int k, const talvix::Mat &locMat, talvix::Mat &gloMat) override;
  void GlobalMatrixContribution(int k, const talvix::SymMat &locMat, talvix::SymMat &gloMat) override;
  void GlobalVectorContributionRotation(int k, const talvix::Vec &locVec, talvix::Vec &gloVec) override;

  void setNumberElements(int n) override;
  using FlexibleBody1sCosserat::setMomentsInertia;
  using FlexibleBody1sCosserat::setCurlRadius;
  using FlexibleBody1sCosserat::setMaterialDamping;
  void setMomentsInertia(double I1_) override { I1 = I1_; }
  void setCurlRadius(double R) override;
  void setMaterialDamping(double d0_, double d1_) override;
  using FlexibleBody1sCosserat::transformJacobian;
  void transformJacobian(const talvix::Mat3xV &J, talvix::Mat3xV &out) override;
  int transformedWidth(int fullWidth) const override { return PODreduced ? U.cols() : fullWidth; }
  int getNumberOfElementDOF() const override { return 3; }
  int getqSizeFull() const override { return qFull.size(); }
  void initInfo() override;
  void initM() override;
  void computeBoundaryCondition() override {}

  // (0, 0, φ(s)) interpolated between the segments' middles from the full coordinates v.
  talvix::Vec3 computeAngles(double s, const talvix::Vec &v);

  // The reduced basis (see above). mode 1: POMSize columns (1 ≤ POMSize ≤ min(3n, stored
  // times)); otherwise as many as keep 99.9 % of the singular values' sum.
  void enablePOD(const std::string &h5Path, int reduceEnergy = 0, int POMSize = 0);
  // The body's series columns by job: "A" all, "q" the positions, "u" the velocities, "z"
  // both; one row per column, one column per stored time.
  talvix::Mat readPositionMatrix(const std::string &h5Path, const std::string &job);
  int findPOMSize(const talvix::Mat &U, const talvix::Mat &S, double precision = 0.999);
  bool isReduced() const { return PODreduced; }
  const talvix::Mat &getReducedBasis() const { return U; }

  FiniteElement1s21CosseratTranslation &translationalElement(int k) {
    return static_cast<FiniteElement1s21CosseratTranslation &>(*discretization[k]);
  }

 protected:
  talvix::SymMat Mconst, LLMconst;
  bool PODreduced{false};
  // A node's Jacobians in full coordinates, kept for their transformation.
  talvix::Mat3xV fullJT, fullJR;
  talvix::Mat U;
  // The full coordinates of a reduced ring (U·q, U·u, after BuildElements); h_full always.
  talvix::Vec qFull, uFull, hFull;
  // The full coordinates: q and u themselves without a basis (no copy per state).
  const double *fullPositions() const { return PODreduced ? &qFull.e(0) : &q.e(0); }
  const double *fullVelocities() const { return PODreduced ? &uFull.e(0) : &u.e(0); }

  // The element lists for gravity g (built once; a second call rebuilds them).
  void createElements(const talvix::Vec &g, bool damped);
  int fullSize() const { return 3 * elementCount; }
  // The full coordinate of element k's coordinate i (the ring closes on the first node).
  int translationIndex(int k, int i) const;
};

} // namespace JorvakFlexibleBody

#endif
