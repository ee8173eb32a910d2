#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_NEUTRAL_NURBS_SURFACES_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_NEUTRAL_NURBS_SURFACES_H

// The neutral surfaces: the two-parameter twins of the neutral curves. Each interpolates one
// nodal quantity over a grid of the body's node numbers (row i along u, column j along v) by
// a kernel NURBS surface, open or closed in u (always open in v), at the interpolation
// parameters that the owner assigns to every surface it owns (setuParameters,
// setvParameters; the local-position surface computes them from the grid). Every refresh is
// a full interpolation (a surface keeps no factor). Plain objects owned by a neutral contour.
//
// Failures: a grid without rows or columns at construction; parameters that do not fit the
// grid (the kernel surface's messages); a node number the body does not have (located);
// a derivative or normal without direction (located, naming the parameters).

#include "kernel/numerics/nurbs_surface.h"
#include "matrix/element_grid.h"
#include "matrix/matrices.h"
#include "modules/flexiblebody/export.h"

namespace Jorvak {
class ContourFrame;
class Element;
} // namespace Jorvak

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT NeutralNurbs2s {
 public:
  NeutralNurbs2s(Jorvak::Element *element, const talvix::MatVI &nodes, double nodeOffset, int degU, int degV,
                 bool openStructure);
  virtual ~NeutralNurbs2s();

  // Rebuilds the grid from the body and interpolates (the argument plays no part).
  virtual void computeCurve(bool refitOnly);
  virtual void update(Jorvak::ContourFrame *frame) = 0;
  virtual void buildNodelist() = 0;
  void resetUpToDate() { updateCurve = true; }

  void setuParameters(const talvix::VecV &uk) { uParameters <<= uk; }
  void setvParameters(const talvix::VecV &vl) { vParameters <<= vl; }
  const talvix::VecV &getuParameters() const { return uParameters; }
  const talvix::VecV &getvParameters() const { return vParameters; }
  const talvix::GeneralMatrix<talvix::Vec3> &getNodelist() const { return nodelist; }
  const Jorvak::NurbsSurface &getSurface() const { return surface; }
  bool isUpToDate() const { return !updateCurve; }

 protected:
  void refresh() {
    if (updateCurve) computeCurve(true);
  }
  // The body's index of node (i, j) (a located error for a number it lacks).
  int nodeIndex(int i, int j) const;

  Jorvak::NurbsSurface surface;
  Jorvak::Element *element;
  talvix::MatVI nodes;
  double nodeOffset;
  int numberOfNodesU, numberOfNodesV;
  talvix::GeneralMatrix<talvix::Vec3> nodelist;
  talvix::VecV uParameters, vParameters;
  int degU, degV;
  bool openStructure;
  bool updateCurve{true};
};

// World positions of the grid's nodes; the frame's columns: unit normal, unit derivative
// along u, unit derivative along v.
class JORVAK_FLEXIBLEBODY_EXPORT NeutralNurbsPosition2s : public NeutralNurbs2s {
 public:
  using NeutralNurbs2s::NeutralNurbs2s;
  ~NeutralNurbsPosition2s() override;
  void update(Jorvak::ContourFrame *frame) override;
  void buildNodelist() override;
  virtual void updatePositionNormal(Jorvak::ContourFrame *frame);
  virtual void updatePositionFirstTangent(Jorvak::ContourFrame *frame);
  virtual void updatePositionSecondTangent(Jorvak::ContourFrame *frame);

  talvix::Vec3 evalPosition(const talvix::Vec2 &zeta);
  talvix::Vec3 evalWs(const talvix::Vec2 &zeta);
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta);
  talvix::Vec3 evalWn(const talvix::Vec2 &zeta);

 private:
  // The first derivatives at zeta (kept grid: no allocation per call).
  const talvix::GeneralMatrix<talvix::Vec3> &firstDerivatives(const talvix::Vec2 &zeta);
  talvix::GeneralMatrix<talvix::Vec3> derivatives;
};

// World velocities of the grid's nodes; update sets the frame's velocity at (evalEta, evalXi).
class JORVAK_FLEXIBLEBODY_EXPORT NeutralNurbsVelocity2s : public NeutralNurbs2s {
 public:
  using NeutralNurbs2s::NeutralNurbs2s;
  ~NeutralNurbsVelocity2s() override;
  void update(Jorvak::ContourFrame *frame) override;
  void buildNodelist() override;
  talvix::Vec3 evalVelocity(const talvix::Vec2 &zeta);
};

// Node positions relative to the floating frame of a FlexibleBodyLinearExternalFFR.
class NeutralNurbsLocalPosition2s : public NeutralNurbs2s {
 public:
  using NeutralNurbs2s::NeutralNurbs2s;
  ~NeutralNurbsLocalPosition2s() override;
  // Refused: this surface places no frame.
  void update(Jorvak::ContourFrame *frame) override;
  void buildNodelist() override;
  // The surface's point, without refresh.
  talvix::Vec3 evalLocalPosition(const talvix::Vec2 &zeta) const;
  // Rebuild the grid and give its averaged chord-length parameters (each from 0 to 1), open
  // or closed in u (uk with numberOfNodesU + degU entries).
  void surfMeshParams(talvix::VecV &uk, talvix::VecV &vl);
  void surfMeshParamsClosedU(talvix::VecV &uk, talvix::VecV &vl);
};

} // namespace JorvakFlexibleBody

#endif
