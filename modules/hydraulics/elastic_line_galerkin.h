#ifndef JORVAK_HYDRAULICS_ELASTIC_LINE_GALERKIN_H
#define JORVAK_HYDRAULICS_ELASTIC_LINE_GALERKIN_H

// A straight line of compressible fluid whose axial displacement is a sum of ansatz
// functions w(ξ) weighted by q (u = q′): M·u′ = A·((w_E − w_A)·p0 − k·∫w) − D·u − K·q plus
// the node pressures through the factors A·w_A (start) and −A·w_E (end). M = ρ·A·∫w·wᵀ,
// K = A·E·∫w′·w′ᵀ with the bulk modulus E at the initial pressure, D the laminar friction
// 8·π·ρ·ν·∫w·wᵀ (per mode times a frequency factor with flow2d, symmetric and positive in
// the eigenmodes) plus optional modal damping. The flow at ξ is A·w(ξ)ᵀ·u. All matrices are
// fixed at preInit; an evaluation of h is two symmetric products and allocates nothing.

#include <memory>
#include <vector>

#include "modules/hydraulics/hline.h"

class ansatz_function;

namespace JorvakHydraulics {

class JORVAK_HYDRAULICS_EXPORT ElasticLineGalerkin : public HLine {
 public:
  enum AnsatzTypes { BSplineOrd4 = 0, BSplineOrd3 = 1, Polynom = 2, Harmonic = 3 };

  explicit ElasticLineGalerkin(const std::string &name = "");
  ~ElasticLineGalerkin() override;
  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void calcSize() override;
  void updateT() override;
  void updateh(int j = 0) override;
  void updateM() override;
  void calcqSize() override { qSize = mdim; }
  void calcuSize(int j = 0) override { uSize[j] = mdim; }
  talvix::VecV getInflowFactor() override;
  talvix::VecV getOutflowFactor() override;
  void updateQ() override;

  //! The set of n functions over the line's length (an error when it is not set yet).
  void setAnsatzFunction(AnsatzTypes type, int n);
  void plotParameters();

  void setInitialPressure(double p) { p0 = p; }
  void setFracAir(double f) { fracAir = f; }
  void setHeightDifference(double h) { dh = h; }
  void setdLehr(double d) { dLehr = d; }
  void setDiameter(double d_) { d = d_; }
  void setLength(double l_) { l = l_; }
  void setFlow2d(bool b) { flow2d = b; }
  void setRelativePlotPoints(const talvix::Vec &xi) { relPlotPoints <<= xi; }

  int getmdim() const { return mdim; }
  const talvix::SymMat &getD() const { return D; }
  const talvix::SymMat &getOmega() const { return Omega; }
  const talvix::SymMat &getMassMatrix() const { return MFix; }
  const talvix::SymMat &getStiffnessMatrix() const { return K; }
  double getBulkModulus() const { return E; }

 private:
  int mdim{0}, nPlot{0};
  double g{0}, E{0}, k{0};
  talvix::Vec WInt, wA, wE, lambda;
  talvix::SymMat MatIntWWT, MatIntWSWST, MFix, K, D, Omega, N;
  talvix::SqrMat phi;
  std::unique_ptr<ansatz_function> ansatz;
  talvix::Mat plotVecW, plotVecWS;
  double l{0}, d{0}, A{0};
  bool flow2d{false};
  double p0{0}, fracAir{0}, dh{0}, dLehr{0}, V0{0};
  talvix::Vec relPlotPoints;
  talvix::Vec hConstant;  // A·((w_E − w_A)·p0 − k·∫w)
  std::vector<double> DFull, KFull;  // column-major copies for BLAS (lower triangles)
};

} // namespace JorvakHydraulics

#endif
