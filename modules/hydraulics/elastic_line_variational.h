#ifndef JORVAK_HYDRAULICS_ELASTIC_LINE_VARIATIONAL_H
#define JORVAK_HYDRAULICS_ELASTIC_LINE_VARIATIONAL_H

// A line of compressible fluid as a sum of n = 2·d + 1 modes between its end pressures:
// mode 0 the mean flow braked by laminar friction, modes 1 … n − 1 damped oscillators of
// frequency b_j/τ (τ = l/c the travel time, δ = 8·ν·τ/r² the friction number), weighted by a
// window (Blackman–Harris unless chosen). In the kernel's form q′ = T·u, u′ = h with
// h = h_p0 + hq·q + hu·u and the node pressures through wO (start) and wI (end), all
// element by element: an evaluation is linear in n and allocates nothing. The pressure at ξ
// is the straight line between the end pressures plus a sine series of the modes.

#include "modules/hydraulics/hline.h"

namespace JorvakHydraulics {

class JORVAK_HYDRAULICS_EXPORT ElasticLineVariational : public HLine {
 public:
  enum Window { none = 0, Hann = 1, Hamming = 2, Riemann = 3, BlackmanHarris = 4 };

  explicit ElasticLineVariational(const std::string &name = "");
  ~ElasticLineVariational() override;
  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void calcSize() override;
  void updateT() override;
  void updateh(int j = 0) override;
  void updateM() override;
  void calcqSize() override { qSize = n - 1; }
  void calcuSize(int j = 0) override { uSize[j] = n; }
  talvix::VecV getInflowFactor() override { return wI; }
  talvix::VecV getOutflowFactor() override { return wO; }
  void updateQ() override;
  //! Writes stateSpace_<name, "/" as "_">.out in the working directory; a warning when it
  //! cannot be written.
  void doPrintStateSpace();

  void setInitialPressure(double p) { p0 = p; }
  void setFracAir(double f) { fracAir = f; }
  void setDiameter(double d) { r = d / 2; }
  void setLength(double l_) { l = l_; }
  void setNumberOfAnsatzFunctions(int d) { n = 2 * d + 1; }
  void setWindow(int code) { window = code; }
  void setRelativePlotPoints(const talvix::Vec &xi) { relPlotPoints <<= xi; }
  void setPrintStateSpace(bool b) { printStateSpace = b; }
  int getNumberOfModes() const { return n; }
  int getWindow() const { return window; }
  //! The weight of mode j of the window.
  static double windowWeight(int code, int j, int n);

 private:
  double p0{0}, fracAir{0}, r{0}, l{0};
  talvix::Vec relPlotPoints;
  int window{BlackmanHarris}, n{9};
  bool printStateSpace{false};
  talvix::VecV wO, wI, hq, hu, h_p0, outputFactor;
  talvix::Mat Tc;
  talvix::Mat sineMatrix;
};

} // namespace JorvakHydraulics

#endif
