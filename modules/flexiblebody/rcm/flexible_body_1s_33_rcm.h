#ifndef JORVAK_FLEXIBLEBODY_RCM_FLEXIBLE_BODY_1S_33_RCM_H
#define JORVAK_FLEXIBLEBODY_RCM_FLEXIBLE_BODY_1S_33_RCM_H

// FlexibleBody1s33RCM: a spatial beam of N elements FiniteElement1s33RCM, open or closed (a
// ring: the last element ends at node 0, whose third angle it sees shifted by one turn).
// Node k holds q(10k … 10k+9): position, reversed Cardan angles, the bending coordinates of
// element k; element k reads q(10k … 10k+15). Open beams have 10N + 6 coordinates, rings
// 10N. The mass matrix is a band of half-bandwidth 15 (a ring's last ten rows a border
// coupled to node 0). XML element FlexibleBody1s33RCM (always a ring); in code any kind.
//
// Contour parameters: a ring takes s modulo L (s = −k·L wraps to element 0); an open beam
// extrapolates its end elements and refuses s ≤ −l0. Frames at a contour parameter and on
// nodes get positions, orientations, velocities and Jacobians; accelerations and
// gyroscopic accelerations are refused with "(FlexibleBody1s33RCM::…): Not implemented.".
// Initial states in code (setq0, setu0) or from curve files (importPositionVelocity).

#include <memory>
#include <string>

#include "modules/flexiblebody/flexible_body_1s.h"
#include "modules/flexiblebody/rcm/finite_element_1s_33_rcm.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBody1s33RCM : public FlexibleBody1s {
 public:
  explicit FlexibleBody1s33RCM(const std::string &name = "", bool openStructure = false);
  ~FlexibleBody1s33RCM() override;

  // Sizes the state; initial values of another size are an error ("Dimension of q0 wrong!").
  void setNumberElements(int n);
  int getNumberElements() const { return elementCount; }
  void setYoungsModulus(double E) { youngsModulus = E; }
  void setShearModulus(double G) { shearModulus = G; }
  void setDensity(double rho) { density = rho; }
  void setCrossSectionArea(double A) { crossSectionArea = A; }
  void setMomentOfInertia(const talvix::Vec3 &I) { momentOfInertia = I; }
  void setGaussPoints(int n) { gaussPointCount = n; }
  // Forwarded to existing elements (damping scaled by N).
  void setCurlRadius(double R1, double R2);
  void setMaterialDamping(double d1, double d2);
  void setLehrDamping(double e1, double e2);

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void calcSize() override;
  void calcqSize() override;
  void calcuSize(int j = 0) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initInfo();

  void BuildElement(const double &s, double &sLocal, int &k);
  void BuildElements() override;
  void GlobalVectorContribution(int k, const talvix::Vec &locVec, talvix::Vec &gloVec) override;
  void GlobalMatrixContribution(int k, const talvix::Mat &locMat, talvix::Mat &gloMat) override;
  void GlobalMatrixContribution(int k, const talvix::SymMat &locMat, talvix::SymMat &gloMat) override;
  void exportPositionVelocity(const std::string &, const std::string &, const int &, const bool &) override {}
  // q0 (and u0 with a velocity file) from curve files (see curve_file.h) parametrised by arc
  // length over [0, L]: node i at s = i·l0 (an open beam's last node at L) with its position,
  // the angles (0, β, γ) of the curve's tangent (γ continuous along the beam, node 0's in
  // [0, 2π)) and the signed deflections of element i's quarter points from its middle point
  // along the normal and binormal of the element's own frame (so that the beam lies on the
  // curve); node velocities the velocity curve's components along the curve's tangent, normal
  // and binormal. A missing, invalid or too short file is an error naming it; q0 and u0 then
  // stay.
  void importPositionVelocity(const std::string &filenamePos, const std::string &filenameVel) override;

  // (position, angles), (velocity, angle rates) and the element's strain at s.
  talvix::Vec getPositions(double s);
  talvix::Vec getVelocities(double s);
  double computePhysicalStrain(double s);
  using FlexibleBody1s::getAngles;
  talvix::Vec3 getAngles(double s) override;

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

  FiniteElement1s33RCM &element(int k) { return *static_cast<FiniteElement1s33RCM *>(discretization[k]); }

 private:
  std::shared_ptr<RevCardan> angleParametrisation;
  int elementCount{0};
  double elementLength{0};
  double youngsModulus{0}, shearModulus{0}, crossSectionArea{0};
  talvix::Vec3 momentOfInertia;
  double density{0}, curlRadius1{0}, curlRadius2{0};
  double materialDampingProlongational{0}, materialDampingTorsional{0}, lehrDamping1{0}, lehrDamping2{0};
  bool initialised{false};
  int gaussPointCount{3};

  int stateSize() const { return 10 * elementCount + (openStructure ? 6 : 0); }
  int globalIndex(int k, int i) const {
    return (k < elementCount - 1 || openStructure || i < 10) ? 10 * k + i : i - 10;
  }
  void createElements(const talvix::Vec &g, bool handOverSettings);
  void locate(double s, double &sLocal, int &k);
  // The frame's position and orientation from (r, angles) in R, its velocities.
  void place(Jorvak::Frame *frame, const talvix::Vec &X);
  void setJacobians(const talvix::Mat &J, talvix::Mat3xV &JT, talvix::Mat3xV &JR);
};

} // namespace JorvakFlexibleBody

#endif
