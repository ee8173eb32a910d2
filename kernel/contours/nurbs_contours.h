#ifndef JORVAK_CONTOURS_NURBS_CONTOURS_H
#define JORVAK_CONTOURS_NURBS_CONTOURS_H

// Rigid contours shaped by the kernel's NURBS: PlanarNurbsContour, a curve in R's x-y plane
// (normal = unit tangent × R's z axis), and SpatialNurbsContour, a surface (eta along u, xi
// along v). Each is interpolated through given points (equally spaced or chord-length
// parameters) or given directly by control points and knots ("none"), open or closed; it is
// set up in preInit, and the derivatives up to order 2 are cached per parameter. The node
// lists (the grids of the contact searches) are the borders of the knot spans, from the first
// to the last parameter of the range.
//
// A control point is given by its Cartesian coordinates x, y, z and a weight w (1 when only
// three are given); the curve holds it as the homogeneous point (w x, w y, w z, w), and the
// contour's geometry is the rational curve, so that weighted rows (a circle of rational arcs)
// give the shape they describe. Weights must be positive and finite (refused at preInit).

#include "kernel/contours/rigid_contour.h"
#include "kernel/numerics/nurbs_curve.h"
#include "kernel/numerics/nurbs_surface.h"

namespace Jorvak {

class JORVAK_EXPORT PlanarNurbsContour : public RigidContour {
 public:
  // How the curve is made: the interpolation methods, or the points are the control points.
  enum Interpolation { equallySpaced = 0, chordLength = 1, none = 2, unknown = 3 };

  explicit PlanarNurbsContour(const std::string &name = "", Frame *R = nullptr);
  ~PlanarNurbsContour() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  bool isZetaOutside(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKrPS(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Ks(const talvix::Vec2 &zeta) override;
  // The second tangent is zero whatever eta; the normal Ku x (0, 0, 1) turns with Ku.
  talvix::Vec3 evalParDer1Kt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Kn(const talvix::Vec2 &zeta) override;

  // Rows x, y, z (weight 1) or x, y, z, w.
  void setControlPoints(const talvix::MatVx3 &points);
  void setControlPoints(const std::vector<talvix::Vec4> &points);
  void setControlPoints(const std::vector<talvix::Vec3> &points);
  void setNumberOfControlPoints(int n) { numberOfControlPoints = n; }
  void setKnotVector(const talvix::VecV &U) { knotVector <<= U; }
  void setDegree(int d) { degree = d; }
  void setOpen(bool o) { open = o; }
  void setInterpolation(Interpolation i) { interpolation = i; }
  const NurbsCurve &getCurve() const { return curve; }
  double getHessianZeta() const { return hessianZeta; }

  void updateHessianMatrix(double eta);
  double getCurvature(const talvix::Vec2 &zeta);

 private:
  // Derivative k (0, 1, 2) of the rational curve at eta, in R.
  const talvix::Vec3 &rational(double eta, int k);

  Interpolation interpolation{none};
  talvix::MatVx4 controlPoints;
  int numberOfControlPoints{0};
  talvix::VecV knotVector;
  int degree{3};
  bool open{false};
  NurbsCurve curve;
  double hessianZeta{0};
  talvix::MatVx4 hessianMatrix;
  talvix::Vec3 rationalDerivatives[3];
};

class JORVAK_EXPORT SpatialNurbsContour : public RigidContour {
 public:
  using Interpolation = PlanarNurbsContour::Interpolation;

  explicit SpatialNurbsContour(const std::string &name = "", Frame *R = nullptr);
  ~SpatialNurbsContour() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  bool isZetaOutside(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKrPS(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Ks(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Ks(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Kt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Kt(const talvix::Vec2 &zeta) override;

  // Points one a row, the eta index fastest: x, y, z (weight 1) or x, y, z, w.
  void setControlPoints(const talvix::MatVx3 &points);
  void setControlPoints(const talvix::MatVx4 &points) { controlPoints <<= points; }
  void setNumberOfEtaControlPoints(int n) { numberOfEtaControlPoints = n; }
  void setNumberOfXiControlPoints(int n) { numberOfXiControlPoints = n; }
  void setEtaKnotVector(const talvix::VecV &U) { etaKnotVector <<= U; }
  void setXiKnotVector(const talvix::VecV &V) { xiKnotVector <<= V; }
  void setEtaDegree(int d) { etaDegree = d; }
  void setXiDegree(int d) { xiDegree = d; }
  void setOpenEta(bool o) { openEta = o; }
  void setOpenXi(bool o) { openXi = o; }
  void setInterpolation(Interpolation i) { interpolation = i; }
  const NurbsSurface &getSurface() const { return surface; }

  const talvix::GeneralMatrix<talvix::Vec4> &evalHessianMatrix(const talvix::Vec2 &zeta);
  void updateHessianMatrix(const talvix::Vec2 &zeta);
  // The surface parameters (u, v) at which zeta is evaluated, after the wrapping of closed
  // directions.
  talvix::Vec2 surfaceParameters(const talvix::Vec2 &zeta) const;
  double getCurvature(const talvix::Vec2 &zeta);

 private:
  // The derivative of the rational surface k times by eta and l times by xi (k + l <= 2).
  const talvix::Vec3 &entry(const talvix::Vec2 &zeta, int k, int l);

  Interpolation interpolation{PlanarNurbsContour::none};
  talvix::MatVx4 controlPoints;
  int numberOfEtaControlPoints{0};
  int numberOfXiControlPoints{0};
  talvix::VecV etaKnotVector;
  talvix::VecV xiKnotVector;
  int etaDegree{3};
  int xiDegree{3};
  bool openEta{false};
  bool openXi{false};
  NurbsSurface surface;
  talvix::Vec2 hessianZeta;
  talvix::GeneralMatrix<talvix::Vec4> hessianMatrix;
  talvix::Vec3 rationalDerivatives[3][3];
};

} // namespace Jorvak

#endif
