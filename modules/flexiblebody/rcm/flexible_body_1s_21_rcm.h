#ifndef JORVAK_FLEXIBLEBODY_RCM_FLEXIBLE_BODY_1S_21_RCM_H
#define JORVAK_FLEXIBLEBODY_RCM_FLEXIBLE_BODY_1S_21_RCM_H

// FlexibleBody1s21RCM: a planar beam with large deflections in the x-y plane of its frame of
// reference R, open (two free ends) or closed (a ring), of n elements FiniteElement1s21RCM
// in redundant coordinates. Node j carries (xj, yj, φj), element k its two bending
// coordinates; they interleave: q = (x0, y0, φ0, b0L, b0R, x1, …), so element k reads
// q(5k … 5k+7). An open beam has 5n + 3 coordinates, a ring 5n: its last element ends at
// node 0, whose angle it sees shifted by one turn. The contour parameter s runs along the
// undeformed beam from node 0; element k covers [k·l0, (k+1)·l0).
//
// Built in code (no XML): construct, setNumberElements, the length on the base, section and
// material, the initial state (initRelaxed, importPositionVelocity or setq0/setu0, all after
// setNumberElements), then add it to a system; the unknownStage creates the elements.
// The mass matrix is a band of half-bandwidth 7 (a ring's last five rows a border coupled
// to node 0): factor and solves in band form.
//
// Frames: Frame1s at a contour parameter and NodeFrame at a node (node-indexed updates);
// positions, velocities and Jacobians only: accelerations and gyroscopic accelerations are
// refused with "(FlexibleBody1s21RCM::updateAccelerations): Not implemented." (and
// "…::updateGyroscopicAccelerations…").

#include <string>
#include <vector>

#include "modules/flexiblebody/flexible_body_1s.h"
#include "modules/flexiblebody/node_frame.h"
#include "modules/flexiblebody/rcm/finite_element_1s_21_rcm.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBody1s21RCM : public FlexibleBody1s {
 public:
  FlexibleBody1s21RCM(const std::string &name, bool openStructure);
  ~FlexibleBody1s21RCM() override;

  // Sizes the state (5n + 3 open, 5n closed) and zeroes q0 and u0.
  void setNumberElements(int n);
  int getNumberElements() const { return numberOfElements; }
  void setYoungsModulus(double E) { youngsModulus = E; }
  void setCrossSectionArea(double A) { crossSectionArea = A; }
  void setMomentOfInertia(double I) { momentOfInertia = I; }
  void setDensity(double rho) { density = rho; }
  // The three below reach existing elements at once (damping then adds to theirs).
  void setCurlRadius(double R);
  void setMaterialDamping(double d);
  void setLehrDamping(double D);
  // Element indices whose data (strain, centre, relative rotation and rates) are plotted.
  void setPlottedElements(const talvix::VecInt &elements) { plottedElements <<= elements; }
  double getElementLength() const { return elementLength; }

  void calcSize() override;
  void calcqSize() override;
  void calcuSize(int j = 0) override;

  // preInit: n must be positive; plotting: the element columns; unknownStage: the elements.
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  // The elements for use outside a running system (no gravity, curl or damping).
  void initInfo();
  // Straight beam from R's origin at angle α (open) or a circle about it (ring); ignored once
  // the elements exist. n = 0: "(FlexibleBody1s21RCM::initRelaxed): Set number of finite elements!".
  void initRelaxed(double alpha);
  void plot() override;

  // Element k and local parameter sLocal (−l0/2 … l0/2) of the contour parameter s: a ring
  // takes s modulo L, an open beam extrapolates its end elements; s ≤ −l0 on an open beam
  // is an error naming the parameter.
  void BuildElement(const double &s, double &sLocal, int &k);
  void BuildElements() override;
  void GlobalVectorContribution(int k, const talvix::Vec &locVec, talvix::Vec &gloVec) override;
  void GlobalMatrixContribution(int k, const talvix::Mat &locMat, talvix::Mat &gloMat) override;
  void GlobalMatrixContribution(int k, const talvix::SymMat &locMat, talvix::SymMat &gloMat) override;

  // Initial positions (and velocities) from curve files; see curve_file.h for the files.
  void importPositionVelocity(const std::string &filenamePos, const std::string &filenameVel) override;
  // Nothing to write for this body.
  void exportPositionVelocity(const std::string &filenamePos, const std::string &filenameVel, const int &deg,
                              const bool &writePsFile) override;

  // (x, y, φ), their rates and the element's mean axial strain at the contour parameter s.
  talvix::Vec3 getPositions(double s);
  talvix::Vec3 getVelocities(double s);
  double computePhysicalStrain(double s);

  using FlexibleBody1s::updatePositions;
  using FlexibleBody1s::updateVelocities;
  using FlexibleBody1s::updateAccelerations;
  using FlexibleBody1s::updateJacobians;
  using FlexibleBody1s::updateGyroscopicAccelerations;
  void updatePositions(Frame1s *frame) override;
  void updateVelocities(Frame1s *frame) override;
  void updateAccelerations(Frame1s *frame) override;
  void updateJacobians(Frame1s *frame, int j = 0) override;
  void updateGyroscopicAccelerations(Frame1s *frame) override;
  void updatePositions(int node) override;
  void updateVelocities(int node) override;
  void updateAccelerations(int node) override;
  void updateJacobians(int node, int j) override;
  void updateGyroscopicAccelerations(int node) override;

  FiniteElement1s21RCM &element(int k) { return *static_cast<FiniteElement1s21RCM *>(discretization[k]); }

 private:
  int numberOfElements{0};
  double elementLength{0};
  double youngsModulus{0}, crossSectionArea{0}, momentOfInertia{0}, density{0};
  double curlRadius{0}, materialDamping{0}, lehrDamping{0};
  talvix::VecInt plottedElements;
  bool elementsCreated{false};
  // Scratch of the contour-frame Jacobians (qSize × 3), sized at the first use.
  talvix::Mat frameJacobian;

  // Global index of element k's coordinate i (the ring's last element wraps to node 0).
  int globalIndex(int k, int i) const { return (k < numberOfElements - 1 || openStructure || i < 5) ? 5 * k + i : i - 5; }
  void locate(double s, double &sLocal, int &k);
  void createElements(const talvix::Vec &gravity, bool handOverSettings);
  // Writes A_R·(J(:, 0…1))ᵀ and A_R(:, 2)·(J(:, 2))ᵀ into the last qSize columns.
  void setJacobians(const talvix::Mat &J, talvix::Mat3xV &JT, talvix::Mat3xV &JR);
};

} // namespace JorvakFlexibleBody

#endif
