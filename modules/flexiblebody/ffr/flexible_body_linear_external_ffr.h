#ifndef JORVAK_FLEXIBLEBODY_FFR_FLEXIBLE_BODY_LINEAR_EXTERNAL_FFR_H
#define JORVAK_FLEXIBLEBODY_FFR_FLEXIBLE_BODY_LINEAR_EXTERNAL_FFR_H

// FlexibleBodyLinearExternalFFR: a linear floating-frame-of-reference body of lumped node
// masses whose data come from a finite-element program as text files in one directory:
// u0.dat (node positions), mij.dat (node masses), modeShapeMatrix.dat (3n rows, one column
// per mode) and stiffnessMatrix.dat (lines "rowNode, rowDof, colNode, colDof, value").
// q = [r (3), Cardan angles α, β, γ (3), modal coordinates (nf)] relative to a frame of
// reference that must not move; u = q̇. The mass matrix is assembled from the shape
// integrals formed once; the velocity-dependent forces are those of Lagrange's equations
// for the lumped masses. Built in code; no XML vocabulary.

#include <string>
#include <vector>

#include "matrix/matrices.h"
#include "modules/flexiblebody/flexible_body_1s.h"

namespace JorvakFlexibleBody {

// A lumped node: mass, undeformed position and 3 × nf mode block. Only data: every element
// operation is refused.
class FiniteElementLinearExternalLumpedNode : public DiscretizationInterface {
 public:
  FiniteElementLinearExternalLumpedNode(const double &mass_, const talvix::Vec3 &u0_, talvix::Mat3xV phi_);
  ~FiniteElementLinearExternalLumpedNode() override;
  const talvix::SymMat &getM() const override;
  const talvix::Vec &geth() const override;
  const talvix::SqrMat &getdhdq() const override;
  const talvix::SqrMat &getdhdu() const override;
  int getqSize() const override;
  int getuSize() const override;
  void computeM(const talvix::Vec &q) override;
  void computeh(const talvix::Vec &q, const talvix::Vec &u) override;
  void computedhdz(const talvix::Vec &q, const talvix::Vec &u) override;
  double computeKineticEnergy(const talvix::Vec &q, const talvix::Vec &u) override;
  double computeGravitationalEnergy(const talvix::Vec &q) override;
  double computeElasticEnergy(const talvix::Vec &q) override;

  double mass;
  talvix::Vec3 u0;
  talvix::Mat3xV phi;
};

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBodyLinearExternalFFR : public FlexibleBodyContinuum<talvix::Vec> {
 public:
  explicit FlexibleBodyLinearExternalFFR(const std::string &name);
  ~FlexibleBodyLinearExternalFFR() override;

  // Reads the four files of `directory` (millimetres and tonnes converted to metres and
  // kilograms); a file that cannot be opened or a line that does not fit its layout is an
  // error naming the file and the line.
  void readFEMData(const std::string &directory, bool millimetreTonneUnits, bool verbose = false);
  // A frame with axes of the given size on each node number (all nodes when empty).
  void enableFramePlot(double size, const std::vector<int> &nodes = {});
  // The number of modes used (the first ones of the file; fewer when the file has fewer).
  void setNumberOfModes(int n) {
    nf = n;
    updSize = true;
  }
  int getNumberOfModes() {
    if (updSize) calcSize();
    return nf;
  }

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void calcSize() override;
  void calcqSize() override;
  void calcuSize(int j = 0) override;
  void resetUpToDate() override;
  void updateM() override;
  void updateh(int j = 0) override;
  void BuildElements() override { updElements = false; }
  int getNumberElements() const { return numOfElements; }
  bool isOpenStructure() const { return openStructure; }
  double getLength() const;

  void updatePositions(Jorvak::Frame *frame) override;
  void updateVelocities(Jorvak::Frame *frame) override;
  void updateAccelerations(Jorvak::Frame *frame) override;
  void updateJacobians(Jorvak::Frame *frame, int j = 0) override;
  void updateGyroscopicAccelerations(Jorvak::Frame *frame) override;
  void updatePositions(int i) override;
  void updateVelocities(int i) override;
  void updateAccelerations(int i) override;
  void updateJacobians(int i, int j) override;
  void updateGyroscopicAccelerations(int i) override;
  void GlobalVectorContribution(int n, const talvix::Vec &locVec, talvix::Vec &gloVec) override;
  void GlobalMatrixContribution(int n, const talvix::Mat &locMat, talvix::Mat &gloMat) override;
  void GlobalMatrixContribution(int n, const talvix::SymMat &locMat, talvix::SymMat &gloMat) override;

  // What the contours on the body read.
  talvix::Vec3 getModeShapeVector(int node, int mode) const;
  talvix::Vec3 evalLocalPosition(int node);
  void updateAGbarGbardot();
  void updateQv();
  const talvix::SqrMat3 &evalA() {
    if (updAG) updateAGbarGbardot();
    return A;
  }
  const talvix::SqrMat3 &evalG_bar() {
    if (updAG) updateAGbarGbardot();
    return G_bar;
  }
  bool getUpdateAG() const { return updAG; }
  Jorvak::Frame *getFloatingFrame() const { return ffrFrame; }
  double getTotalMass() const { return totalMass; }
  const talvix::SymMat &getGeneralizedStiffnessMatrix() const { return K_gen; }
  // Kinetic energy ½·uᵀ·M·u and elastic energy ½·qᵀ·K_gen·q of the current state.
  double computeKineticEnergy() override;
  double computePotentialEnergy() override;

  // Public for the contours, which read them after updateAGbarGbardot.
  talvix::SqrMat3 A, G_bar, G_bar_Dot;

 protected:
  void computeShapeIntegrals();
  void initM();
  void initQv();
  void requireFixedFrameOfReference();
  const FiniteElementLinearExternalLumpedNode &node(int i) const {
    return *static_cast<const FiniteElementLinearExternalLumpedNode *>(discretization[i]);
  }
  // Fills the nodal Jacobians J_P = [E, −A·ũ·G, A·Φ], J_R = [0, A·G, 0] (before A_R).
  void nodeJacobians(int i, talvix::Mat3xV &JP, talvix::Mat3xV &JR);

  int numOfElements{0};
  Jorvak::Frame *ffrFrame;
  talvix::Vec3 I_1;
  talvix::SymMat3 I_kl;
  talvix::Mat S_bar;
  talvix::Mat S_kl_bar[3][3];
  talvix::RowVec I_kl_bar[3][3];
  talvix::SymMat3 I_ThetaTheta_bar;
  talvix::Mat I_ThetaF_bar;
  talvix::SymMat K_gen, K_full;
  double totalMass{0};
  talvix::SymMat M_FF;
  talvix::Vec Qv;
  talvix::Vec mij;
  talvix::Mat phi_full, phi;
  std::vector<talvix::Vec3> u0;
  int nf{1};
  int modesInFile{0};
  bool openStructure{true};
  bool updAG{true}, updQv{true};
};

} // namespace JorvakFlexibleBody

#endif
