#ifndef JORVAK_FLEXIBLEBODY_FLEXIBLE_BODY_H
#define JORVAK_FLEXIBLEBODY_FLEXIBLE_BODY_H

// FlexibleBody: a node-based body discretised by finite elements (owned). It assembles M,
// h and the force Jacobians from the elements' contributions (every element computes before
// any contributes) and adds the mass-proportional damping force −d·M·u with the mass matrix
// of the current state. A derived body creates the elements, gathers their coordinates
// from q and u (BuildElements, run once per state on demand) and maps element vectors and
// matrices into the body's (the Global*Contribution operations, which add). q̇ = u (T = E).
//
// M and h are checked after each assembly: a non-finite entry is an error naming the body
// and the time.

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/contours/contour.h"
#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/fixed_relative_frame.h"
#include "modules/flexiblebody/discretization_interface.h"
#include "modules/flexiblebody/node_based_body.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBody : public NodeBasedBody {
 public:
  explicit FlexibleBody(const std::string &name);
  ~FlexibleBody() override;

  // preInit: q and u of the plotted copies zeroed, T the identity.
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  // The body's XML, then massProportionalDamping (required).
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void resetUpToDate() override;
  void updateh(int j = 0) override;
  void updateM() override;
  // dhdq and dhdu of the body's block, cleared and assembled; h is left as it stands.
  void updatedhdz() override;
  void updateqd() override;
  // With a half-bandwidth declared (and the body in no graph): the factor, ud and du in band
  // form, O(n·(p + b)²) with b border rows; the factor is zero outside the band and the border
  // rows, so dense solves with it stay valid.
  void updateLLM() override;
  // The body's batched elements (flat_elements.cc) when every element has a kernel and the
  // body declares its M and h to be the elements' alone.
  bool addToFlatForm(Jorvak::FlatForm &form) override;
  void updateud() override;
  void updatedu() override;
  int getMassMatrixHalfBandwidth() const override { return bandForm() ? halfBandwidth : -1; }
  int getMassMatrixBorderRows() const override { return bandForm() ? borderRows : 0; }
  // The mass matrix is zero outside its lower band of half-bandwidth p (-1: full) and its
  // last borderRows rows. A closed ring whose last element joins the last node to node 0
  // declares the last node's coordinates as border rows: their entries in node 0's columns
  // lie outside the band, and the factor fills those rows (no fill elsewhere).
  void setHalfBandwidth(int p, int borderRows_ = 0) {
    halfBandwidth = p;
    borderRows = borderRows_;
  }
  // Only frames of a group or of the system (stationary frames) are accepted.
  void setFrameOfReference(Jorvak::Frame *frame) override;

  using NodeBasedBody::addFrame;
  void addFrame(Jorvak::ContourFrame *frame);
  void addFrame(Jorvak::FixedRelativeFrame *frame);
  void addContour(Jorvak::Contour *contour) override;

  virtual double computeKineticEnergy();
  virtual double computePotentialEnergy();
  // Set the initial value and copy it into q (u); an empty vector keeps q0 (u0).
  virtual void setq0(const talvix::Vec &q0_);
  virtual void setu0(const talvix::Vec &u0_);
  // Fills qElement and uElement from q and u, then clears updElements.
  virtual void BuildElements() = 0;
  virtual talvix::Vec3 getAngles(int i);
  virtual talvix::Vec3 getDerivativeOfAngles(int i);
  // Add element n's vector or matrix into the body's at that element's coordinates.
  virtual void GlobalVectorContribution(int n, const talvix::Vec &locVec, talvix::Vec &gloVec) = 0;
  virtual void GlobalMatrixContribution(int n, const talvix::Mat &locMat, talvix::Mat &gloMat) = 0;
  virtual void GlobalMatrixContribution(int n, const talvix::SymMat &locMat, talvix::SymMat &gloMat) = 0;
  virtual void exportPositionVelocity(const std::string &filenamePos, const std::string &filenameVel, const int &deg,
                                      const bool &writePsFile);
  virtual void importPositionVelocity(const std::string &filenamePos, const std::string &filenameVel);

  // Takes ownership.
  void addElement(DiscretizationInterface *element) { discretization.push_back(element); }
  int getNumberOfElements() const { return static_cast<int>(discretization.size()); }
  // Whether M and h are the assembly of the elements' alone (with the mass-proportional
  // damping), BuildElements a pure selection of coordinates and the Global*Contribution a
  // pure placement: a body that adds to them or transforms returns false, as by default.
  virtual bool assemblesElementsOnly() const { return false; }
  void setMassProportionalDamping(double d) { massProportionalDamping = d; }
  double getMassProportionalDamping() const { return massProportionalDamping; }

 protected:
  std::vector<DiscretizationInterface *> discretization;
  std::vector<talvix::Vec> qElement;
  std::vector<talvix::Vec> uElement;
  double massProportionalDamping{0};
  bool updElements{true};
  int halfBandwidth{-1};
  int borderRows{0};

  bool bandForm() const { return halfBandwidth >= 0 && hSize[0] == uSize[0]; }
  // x ← (L·Lᵀ)⁻¹·x with the band factor: its packed copy when packFactor made it (bodies
  // that fill LLM themselves and do not pack it are solved from LLM).
  void solveBand(talvix::Vec &x) const;
  // The band and the border rows of LLM copied into contiguous arrays: LLM is a view into the
  // system's n × n matrix, whose columns lie a page apart.
  void packFactor();
  std::vector<double> packedBand;    // column k: L(k … k+p, k) at k·(p+1)
  std::vector<double> packedBorder;  // border row r: L(n−b+r, 0 … n−1) at r·n
  // The first column of row i inside the declared pattern (band or border row).
  int firstColumnInPattern(int i) const { return i >= uSize[0] - borderRows ? 0 : std::max(0, i - halfBandwidth); }
  // Whether M(i, k) may be non-zero (always without a declared band).
  bool inPattern(int i, int k) const {
    return !bandForm() || std::max(i, k) - std::min(i, k) <= halfBandwidth || std::max(i, k) >= uSize[0] - borderRows;
  }

  void buildElementsIfNeeded() {
    if (updElements) BuildElements();
  }
  // Error naming the body, the quantity and the time when an entry is not finite.
  using NodeBasedBody::requireFinite;
  void requireFinite(const talvix::SymMat &A, const char *what) const;
};

} // namespace JorvakFlexibleBody

#endif
