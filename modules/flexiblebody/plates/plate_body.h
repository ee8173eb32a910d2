#ifndef JORVAK_FLEXIBLEBODY_PLATES_PLATE_BODY_H
#define JORVAK_FLEXIBLEBODY_PLATES_PLATE_BODY_H

// FlexibleBody2s13: base of the annular plate bodies. A ring innerRadius ≤ r ≤ outerRadius on
// a polar grid of nr rings × nj sectors of four-node elements; node k = i·nj + j (ring i,
// angular position j) at (innerRadius + i·dr, j·2π/nj) with the coordinates w (axial
// deflection), a (rotation about e_φ) and b (rotation about e_r). The first referenceDofs
// coordinates move the whole plate. One ring of nodes (clampedRing 0 inner, 1 outer) is clamped
// to the reference motion and removed from q and u: qExt = JExt·q over all coordinates.
//
// The base keeps the constant condensed matrices and the elastic force h = −K·q; the derived
// bodies create the elements, assemble the matrices and give the kinematics. Plates are built
// in code: construct, set the parameters, setNumberElements, optionally setq0/setu0, add.
// A set-up that cannot form a ring (no rings or sectors, innerRadius ≤ 0, outerRadius ≤
// innerRadius, a clamped ring other than 0 or 1) is refused at preInit naming the value.

#include <string>
#include <vector>

#include "matrix/matrices.h"
#include "modules/flexiblebody/flexible_body_1s.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBody2s13 : public FlexibleBody2s {
 public:
  explicit FlexibleBody2s13(const std::string &name);
  ~FlexibleBody2s13() override;

  // (radius, angle in [0, 2π), axial offset) of a point given in the frame of reference;
  // on the stack, for the contact searches that ask at every evaluation.
  virtual talvix::Vec3 cylindricalCoordinates(const talvix::Vec3 &WrPoint) = 0;
  // The same for a point given as a vector of three.
  talvix::Vec transformCW(const talvix::Vec &WrPoint);
  virtual talvix::Vec3 evalPosition() { return talvix::Vec3(); }
  virtual talvix::SqrMat3 evalOrientation() { return talvix::SqrMat3(talvix::EYE); }
  virtual void initMatrices() = 0;
  virtual void updateAG() = 0;

  void calcSize() override;
  void calcqSize() override { qSize = condensedDofs; }
  void calcuSize(int j) override { uSize[j] = condensedDofs; }
  void resetUpToDate() override;
  // h = −K·q (no damping, no gravity), over the band of K (found at the first call after K
  // is assembled): O(n·p), allocates nothing.
  void updateh(int j = 0) override;
  // Half-bandwidth of the condensed stiffness (valid after the first updateh).
  int getStiffnessBand() const { return stiffnessBand; }
  void updateM() override;
  void updatedhdz() override;
  // The kernel's factor of evalM() (the Mindlin plate forms it in its updateM).
  double computePotentialEnergy() override;

  void setReferenceDofs(int n) { referenceDofs = n; }
  void setYoungsModulus(double E) { youngsModulus = E; }
  void setPoissonRatio(double nu) { poissonRatio = nu; }
  void setDensity(double rho) { density = rho; }
  void setThicknessCoefficients(const talvix::Vec3 &d) { thicknessCoefficients = d; }
  void setInnerRadius(double r) { innerRadius = r; }
  void setOuterRadius(double r) { outerRadius = r; }
  void setRigidMass(double m) { rigidMass = m; }
  void setRigidInertia(const talvix::SymMat3 &J) { rigidInertia = J; }
  void setRadialDegree(int d) { radialDegree = d; }
  void setAzimuthalDegree(int d) { azimuthalDegree = d; }
  void setClampedRing(int ring) { clampedRing = ring; }
  // The grid and all sizes; q0 and u0 become zero. After the constructor, before setq0/setu0.
  void setNumberElements(int nr, int nj);

  int getReferenceDofs() const { return referenceDofs; }
  int getRadialElementCount() const { return radialElementCount; }
  int getAzimuthalElementCount() const { return azimuthalElementCount; }
  int getNodeCount() const { return nodeCount; }
  int getFullDofs() const { return fullDofs; }
  double getInnerRadius() const { return innerRadius; }
  double getOuterRadius() const { return outerRadius; }
  int getRadialDegree() const { return radialDegree; }
  int getAzimuthalDegree() const { return azimuthalDegree; }
  double getRadialStep() const { return radialStep; }
  double getAngularStep() const { return angularStep; }
  const talvix::RangeV &getLockedRange() const { return lockedRange; }
  const talvix::Mat &getJExt() const { return JExt; }
  const talvix::Mat &getNodePolarCoordinates() const { return nodePolarCoordinates; }
  int getElementNode(int e, int c) const { return elementNodes[4 * e + c]; }
  const talvix::Vec &getElementCorners(int e) const { return elementCorners[e]; }
  const talvix::SymMat &getCondensedMass() const { return condensedMass; }
  const talvix::SymMat &getCondensedStiffness() const { return condensedStiffness; }
  const talvix::Vec &evalqExt() {
    if (extOutOfDate) updateExt();
    return qExt;
  }
  const talvix::Vec &evaluExt() {
    if (extOutOfDate) updateExt();
    return uExt;
  }

  // The element containing s = (radius, angle) into activeElement. The outer radius and the
  // angle 2π belong to the last ring and sector; a point off the ring (radius outside
  // [innerRadius, outerRadius], angle outside [0, 2π]) is an error naming it.
  void BuildElement(const talvix::Vec2 &s);
  int getActiveElement() const { return activeElement; }
  double computeThickness(double r) const {
    return (thicknessCoefficients(1) * r + thicknessCoefficients(0)) + (thicknessCoefficients(2) * r) * r;
  }
  // qExt = JExt·q and uExt = JExt·u (a copy around the clamped ring's zeros, O(n)).
  void updateExt();

 protected:
  int referenceDofs{0}, nodeDofs{3};
  double youngsModulus{0}, poissonRatio{0}, density{0};
  talvix::Vec3 thicknessCoefficients;
  double innerRadius{0}, outerRadius{0};
  double rigidMass{0};
  talvix::SymMat3 rigidInertia;
  int radialDegree{3}, azimuthalDegree{3};
  int clampedRing{0};

  int radialElementCount{0}, azimuthalElementCount{0}, elementCount{0}, nodeCount{0}, fullDofs{0};
  // fullDofs without the clamped ring: the size of q and u.
  int condensedDofs{0};
  double radialStep{0}, angularStep{0};
  talvix::Mat nodePolarCoordinates;
  // Four corner nodes per element, in the element type's order (row-major).
  std::vector<int> elementNodes;
  talvix::RangeV lockedRange{0, -1};
  talvix::Mat JExt;
  talvix::Vec qExt, uExt;

  talvix::SymMat condensedMass, condensedStiffness;
  int stiffnessBand{0};
  const double *stiffnessBandOf{nullptr};  // the storage whose band stiffnessBand is
  void findStiffnessBand();
  std::vector<talvix::Vec> elementCorners;
  int activeElement{0};
  talvix::SqrMat3 A, G;
  bool extOutOfDate{true}, agOutOfDate{true};

  // At the start of a derived preInit: the set-up checked, node count, lockedRange and JExt,
  // steps, node coordinates and element corner nodes (cornerOrder(i, j, c) gives corner c of
  // the element between rings i, i+1 and angles j, j+1, the latter wrapped).
  void setUpGrid(int (*cornerOrder)(int i, int j, int c, int nj));
  // The index in q of full coordinate `full`, −1 for a coordinate of the clamped ring.
  int condensedIndex(int full) const {
    if (full < lockedRange.start()) return full;
    return full > lockedRange.end() ? full - (lockedRange.end() - lockedRange.start() + 1) : -1;
  }
  // Whether a frame's contour parameters are zero (below epsroot): a frame at the centre.
  static bool atCentre(const Frame2s *frame);
};

// Copies of A without the rows, the columns, or the rows and columns I.start() … I.end().
JORVAK_FLEXIBLEBODY_EXPORT talvix::Mat condenseMatrixRows(const talvix::Mat &A, const talvix::RangeV &I);
JORVAK_FLEXIBLEBODY_EXPORT talvix::Mat condenseMatrixCols(const talvix::Mat &A, const talvix::RangeV &I);
JORVAK_FLEXIBLEBODY_EXPORT talvix::SymMat condenseMatrix(const talvix::SymMat &A, const talvix::RangeV &I);

// Appends `name := Matrix([[a, b],[c, d]]):` and a newline to the file (default stream
// format). Returns false when the file cannot be opened (nothing is written then).
JORVAK_FLEXIBLEBODY_EXPORT bool MapleOutput(const talvix::Mat &C, const std::string &name, const std::string &file);
JORVAK_FLEXIBLEBODY_EXPORT bool MapleOutput(const talvix::SymMat &C, const std::string &name,
                                            const std::string &file);

} // namespace JorvakFlexibleBody

#endif
