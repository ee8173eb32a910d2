#ifndef JORVAK_CONTOURS_CIRCLE_H
#define JORVAK_CONTOURS_CIRCLE_H

// A circle of radius r in R's x-y plane, centred at R's origin. eta is the angle from R's x
// axis; xi turns the normal about the tangent (in the plane at xi = 0, R's z axis at π/2).
// A solid circle's normal points away from the centre (sign +1), a hollow one's to it (-1).

#include "kernel/core/admissible.h"
#include "kernel/contours/rigid_contour.h"

namespace Jorvak {

class GlimraColoredBody;

class JORVAK_EXPORT Circle : public RigidContour {
 public:
  explicit Circle(const std::string &name = "", double r = 1, bool solid = true, Frame *R = nullptr);
  ~Circle() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  // The drawing in code, as enableGlimra does it from XML: a flat disc of radius r (a
  // frustum of height 0, sized at the plotting stage) in the given colours.
  void enableGlimra(const GlimraColoredBody &settings);

  // The rigid contour's world quantities, written out (per-step hot paths).
  talvix::Vec3 evalPosition(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Wu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta) override;
  // The angle of the point about R's z axis in [0, 2π), and 0.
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
  // The sign follows the flag at construction, when read from XML and in preInit.
  void setSolid(bool solid_ = true) { solid = solid_; }
  bool getSolid() const { return solid; }
  double getSign() const { return sign; }
  double getCurvature(const talvix::Vec2 &) const { return sign / r; }

 private:
  double r;
  bool solid;
  double sign;
};

} // namespace Jorvak

#endif
