#ifndef JORVAK_CONTOURS_NURBS_CONTOURS_H
#define JORVAK_CONTOURS_NURBS_CONTOURS_H

// Rigid contours shaped by the kernel's NURBS: PlanarNurbsContour, a curve in R's x-y plane
// (normal = unit tangent × R's z axis), and SpatialNurbsContour, a surface (eta along u, xi
// along v). Each is interpolated through given points (equally spaced or chord-length
// parameters) or given directly by control points and knots ("none"), open or closed; it is
// set up in preInit, and the derivatives up to order 2 are cached per parameter.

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
  const talvix::MatVx4 &hessian(double eta);

  Interpolation interpolation{none};
  talvix::MatVx4 controlPoints;
  int numberOfControlPoints{0};
  talvix::VecV knotVector;
  int degree{3};
  bool open{false};
  NurbsCurve curve;
  double hessianZeta{0};
  talvix::MatVx4 hessianMatrix;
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

  // Points one a row, the eta index fastest.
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
  talvix::Vec3 entry(const talvix::Vec2 &zeta, int k, int l);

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
};

} // namespace Jorvak

#endif
