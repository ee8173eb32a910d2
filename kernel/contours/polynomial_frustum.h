#ifndef JORVAK_CONTOURS_POLYNOMIAL_FRUSTUM_H
#define JORVAK_CONTOURS_POLYNOMIAL_FRUSTUM_H

// A surface of revolution about R's x axis whose radius at height x (0 ≤ x ≤ height) is the
// polynomial f(x) = p0 + p1 x + …; zeta = (x, angle about the axis). It has an enclosing
// sphere for the coarse contact tests and writes its drawing as an Inventor file.

#include "kernel/contours/rigid_contour.h"
#include "kernel/core/function.h"
#include "kernel/core/kernel_types.h"

namespace Jorvak {

class JORVAK_EXPORT PolynomialFrustum : public RigidContour {
 public:
  PolynomialFrustum(const std::string &name, const talvix::Vec &parameters);
  ~PolynomialFrustum() override;

  void init(InitStage stage, const InitConfigSet &config) override;

  talvix::Vec3 evalWu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWn(const talvix::Vec2 &zeta) override;
  // (height along the axis, angle from R's y axis towards z in [0, 2π)).
  talvix::Vec2 evalZeta(const talvix::Vec3 &WrPoint) override;
  talvix::Vec3 evalKrPS(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKn(const talvix::Vec2 &zeta) override;

  void setHeight(double h) { height = h; }
  double getHeight() const { return height; }
  void setColor(const RGBColor &c) { color = c; }
  void setTransparency(const double &t) { transparency = t; }
  talvix::Vec &getPolynomialParameters() { return parameters; }

  double evalValue(const double &x) const;
  double evalValueD1(const double &x) const;
  double evalValueD2(const double &x) const;
  // The height where f' vanishes, by Newton's method from the middle.
  double getXPolyMax() const;
  void updateEnclosingSphere();
  double getEnclosingSphereRadius() const { return sphereRadius; }
  talvix::Vec3 getEnclosingSphereCenter();

  // Switches the drawing on: a body read from the Inventor file written at the plotting stage,
  // in the given colour and transparency (the file itself carries `color` and `transparency`).
  // A non-positive count of intervals along the axis chooses 4 per coefficient, a count of
  // points on each circle below 1 chooses 25.
  void enableGlimra_(const talvix::Vec3 &color, double transparency, int polynomialPoints, int circularPoints);
  // Mesh sizes of the drawing (counts below 1 choose the defaults above).
  void setMeshPoints(int polynomialPoints, int circularPoints);
  int getPolynomialPoints() const { return polynomialPoints; }
  int getCircularPoints() const { return circularPoints; }
  // The file name of the drawing: the contour's path with '.' between the steps and every
  // character that is not a letter, digit, '.', '_' or '-' replaced by '_', then ".iv". It is
  // written beside the visualisation file (in its directory, the run directory by default).
  std::string inventorFileName() const;
  // Writes the drawing into that file (or into `fileName` when given); a file that cannot be
  // written is a located error naming it.
  void createInventorFile(const std::string &fileName = "");

 private:
  talvix::Vec parameters;
  double height{0};
  double sphereRadius{0};
  RGBColor color{0.827, 0.827, 0.827};
  double transparency{0};
  int polynomialPoints{0};
  int circularPoints{25};
};

// (f'(x))² − rhs of a polynomial frustum: its root is the height of a given squared slope.
class JORVAK_EXPORT ContactPolyfun : public Function<double(double)> {
 public:
  ContactPolyfun(const double &rhs, const PolynomialFrustum *frustum);
  ~ContactPolyfun() override;
  void initializeUsingXML(xercesc::DOMElement *) override {}
  double operator()(const double &x) override;

 private:
  double rhs;
  const PolynomialFrustum *frustum;
};

} // namespace Jorvak

#endif
