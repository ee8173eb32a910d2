#ifndef JORVAK_CONTOURS_TYRE_H
#define JORVAK_CONTOURS_TYRE_H

// Tyre: the geometry of a pneumatic tyre fixed to its wheel frame R (origin the wheel centre,
// rotation axis R's y axis). A point at wheel angle phi, lateral coordinate y and distance rho
// from the axis lies at (rho cos phi, y, rho sin phi) in R. The cross-section is flat, circular
// (one parameter: the arc radius r; rho = radius - r(1 - cos t), y = -r sin t) or elliptical
// (two: the lateral semi-axis a and the radial b; rho = radius - b(1 - cos t), y = -a sin t).
//
// A tyre touches a road only through the tyre contact link: the table of rigid pairs has no
// pair with it. The values read after preInit are final (the deprecated rim radius turned into
// a circular section, a missing width taken as twice the first contour parameter, or 0).

#include <string>

#include "kernel/contours/rigid_contour.h"
#include "matrix/matrices.h"

namespace Jorvak {

class JORVAK_EXPORT Tyre : public RigidContour {
 public:
  enum ShapeOfCrossSectionContour { flat = 0, circular, elliptical, unknown };

  explicit Tyre(const std::string &name = "", Frame *R = nullptr);
  ~Tyre() override;

  // Throws a located error when neither radius nor unloadedRadius is given, or when the shape
  // element holds no text; a shape name not in quotes is kept as unknown (refused at preInit).
  void initializeUsingXML(xercesc::DOMElement *element) override;
  // preInit: the shape and parameter count check (throwError), the rim radius conversion and
  // the width default; plotting: the drawn surface of revolution (51 rings).
  void init(InitStage stage, const InitConfigSet &config) override;

  double getRadius() const { return radius; }
  void setRadius(double r) { radius = r; }
  double getWidth() const { return width; }
  void setWidth(double w) { width = w; }
  ShapeOfCrossSectionContour getShapeOfCrossSectionContour() const { return shape; }
  void setShapeOfCrossSectionContour(ShapeOfCrossSectionContour s) { shape = s; }
  const talvix::VecV &getContourParameters() const { return contourParameters; }
  void setContourParameters(const talvix::VecV &p) { contourParameters <<= p; }
  double getRimRadius() const { return rimRadius; }
  void setRimRadius(double r) { rimRadius = r; }

  // The shape named by the text between the enclosing quote characters ("\"circular\"" is
  // circular); any other text, also one without the quotes, is unknown.
  static ShapeOfCrossSectionContour shapeFromQuotedName(const std::string &text);

 private:
  // The drawn surface: ring after ring of the profile points, quadrilaterals between rings.
  void drawSurface();

  double radius{0.3};
  double width{-1};
  ShapeOfCrossSectionContour shape{flat};
  talvix::VecV contourParameters;
  double rimRadius{0};
};

} // namespace Jorvak

#endif
