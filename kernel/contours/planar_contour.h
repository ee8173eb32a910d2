#ifndef JORVAK_CONTOURS_PLANAR_CONTOUR_H
#define JORVAK_CONTOURS_PLANAR_CONTOUR_H

// Contours given by a function: PlanarContour, a curve KrPS = f(eta) whose normal is the unit
// tangent crossed with R's z axis; SpatialContour, a surface KrPS = f(eta, xi). The node lists
// are the grids of the contact searches and, for open directions, the parameter range.

#include <memory>
#include <vector>

#include "kernel/contours/rigid_contour.h"
#include "kernel/core/function.h"

namespace Jorvak {

class GlimraPlanarContour;
class GlimraSpatialContour;
class Point;

class JORVAK_EXPORT PlanarContour : public RigidContour {
 public:
  explicit PlanarContour(const std::string &name = "", Frame *R = nullptr);
  ~PlanarContour() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  talvix::Vec3 evalWn(const talvix::Vec2 &zeta) override;
  bool isZetaOutside(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKrPS(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Ks(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Kt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Kn(const talvix::Vec2 &zeta) override;

  // Takes ownership; the function is named "Contour" and gets this contour as its parent.
  void setContourFunction(Function<talvix::Vec3(double)> *f);
  Function<talvix::Vec3(double)> *getContourFunction() const { return funcCrPC.get(); }
  void setNodes(const std::vector<double> &nodes) { etaNodes = nodes; }
  void setOpen(bool open_ = true) { open = open_; }
  // |f' × f''| / |f'|³, never negative.
  double getCurvature(const talvix::Vec2 &zeta);

 private:
  // Samples the curve into the visualisation body (an extrusion or a line set).
  void drawCurve();
  // Refuses a closed contour whose function's ends (at the first and the last node) do not
  // meet, with both points.
  void refuseEndsApart() const;

  std::unique_ptr<Function<talvix::Vec3(double)>> funcCrPC;
  bool open{false};
  std::shared_ptr<GlimraPlanarContour> glmr;
};

class JORVAK_EXPORT SpatialContour : public RigidContour {
 public:
  explicit SpatialContour(const std::string &name = "", Frame *R = nullptr);
  ~SpatialContour() override;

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

  void setContourFunction(Function<talvix::Vec3(talvix::Vec2)> *f);
  Function<talvix::Vec3(talvix::Vec2)> *getContourFunction() const { return funcCrPC.get(); }
  void setNodes(const std::vector<double> &nodes) { etaNodes = nodes; }
  void setOpenEta(bool o) { openEta = o; }
  void setOpenXi(bool o) { openXi = o; }
  double getCurvature(const talvix::Vec2 &zeta);

 private:
  // Samples the surface into the visualisation face set.
  void drawSurface();

  std::unique_ptr<Function<talvix::Vec3(talvix::Vec2)>> funcCrPC;
  bool openEta{false};
  bool openXi{false};
  std::shared_ptr<GlimraSpatialContour> glmr;
};

// Contours interpolated between a fixed number of points, which they do not own.
class JORVAK_EXPORT ContourInterpolation : public Contour {
 public:
  ContourInterpolation(const std::string &name, int contourParameters, int numberOfPoints);
  ~ContourInterpolation() override;

  void setPoint(Point *point, int n) { iPoints.at(n) = point; }
  Point *getPoint(int n) const { return iPoints.at(n); }
  const std::vector<Point *> &getPoints() const { return iPoints; }
  int getNPoints() const { return numberOfPoints; }
  int getNZeta() const { return contourParameters; }

  virtual bool testInsideBounds(const talvix::Vec3 &WrPoint, const talvix::Vec2 &zeta) = 0;
  // Weight of point i at zeta, and its derivative with respect to zeta(j).
  virtual double computePointWeight(const talvix::Vec2 &zeta, int i) = 0;
  virtual double computePointWeight(const talvix::Vec2 &zeta, int i, int j) = 0;

 protected:
  std::vector<Point *> iPoints;
  int contourParameters;
  int numberOfPoints;
};

// Four corners at (0, 0), (1, 0), (1, 1), (0, 1) of the unit square, bilinear weights.
class JORVAK_EXPORT ContourQuad : public ContourInterpolation {
 public:
  explicit ContourQuad(const std::string &name);
  ~ContourQuad() override;

  double computePointWeight(const talvix::Vec2 &zeta, int i) override;
  double computePointWeight(const talvix::Vec2 &zeta, int i, int j) override;
};

} // namespace Jorvak

#endif
