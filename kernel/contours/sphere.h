#ifndef JORVAK_CONTOURS_SPHERE_H
#define JORVAK_CONTOURS_SPHERE_H

// Sphere of radius r about R's origin; eta is the longitude about R's z axis, xi the latitude.
// Cylinder: the lateral surface of radius r about R's z axis; eta the angle, xi the height.

#include "kernel/core/admissible.h"
#include "kernel/contours/rigid_contour.h"

namespace Jorvak {

class JORVAK_EXPORT Sphere : public RigidContour {
 public:
  explicit Sphere(const std::string &name = "", double r = 1, Frame *R = nullptr);
  ~Sphere() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;

  // The rigid contour's world quantities, written out (per-step hot paths).
  talvix::Vec3 evalPosition(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Wu(const talvix::Vec2 &zeta) override;
  // Longitude in (-π, π] and latitude of the point seen from the centre; (0, 0) for the centre.
  talvix::Vec2 evalZeta(const talvix::Vec3 &WrPoint) override;
  talvix::Vec3 evalKrPS(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Kn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Kn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Ku(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Ku(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Kv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Kv(const talvix::Vec2 &zeta) override;

  // > 0, as its XML element.
  void setRadius(double r_) {
    refuseSetting(settingAbove("radius", r_, 0));
    r = r_;
  }
  double getRadius() const { return r; }

 private:
  double r;
};

class JORVAK_EXPORT Cylinder : public RigidContour {
 public:
  explicit Cylinder(const std::string &name = "", double r = 1, double height = 1, Frame *R = nullptr);
  ~Cylinder() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;

  talvix::Vec3 evalParDer2Wu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKrPS(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Kn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Kn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Ku(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Ku(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Kv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Kv(const talvix::Vec2 &zeta) override;

  // The radius > 0 and the height >= 0, as their XML elements.
  void setRadius(double r_) {
    refuseSetting(settingAbove("radius", r_, 0));
    r = r_;
  }
  double getRadius() const { return r; }
  // The height is drawn only; the surface is unbounded along the axis.
  void setHeight(double h) {
    refuseSetting(settingAtLeast("height", h, 0));
    height = h;
  }
  double getHeight() const { return height; }
  void setSolid(bool s) { solid = s; }
  bool getSolid() const { return solid; }

 private:
  double r;
  double height;
  bool solid{true};
};

} // namespace Jorvak

#endif
