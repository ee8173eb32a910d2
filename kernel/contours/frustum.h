#ifndef JORVAK_CONTOURS_FRUSTUM_H
#define JORVAK_CONTOURS_FRUSTUM_H

// Frustum: a truncated cone about R's y axis, base radius at y = 0, top radius at y = height,
// touched from outside (solid) or inside. PlanarFrustum: the same data for contacts in a plane
// through the axis. PlaneWithFrustum: R's y-z plane (normal R's x axis) carrying a conical bump
// (or pit, for a negative height) about R's x axis, rounded where cone, plane and top meet.
// The geometry belongs to the contact kinematics; these classes hold and read the parameters.

#include "kernel/core/admissible.h"
#include "kernel/contours/rigid_contour.h"

namespace Jorvak {

class JORVAK_EXPORT Frustum : public RigidContour {
 public:
  explicit Frustum(const std::string &name = "", Frame *R = nullptr);
  Frustum(const std::string &name, const talvix::Vec2 &r, double h, Frame *R = nullptr);
  Frustum(const std::string &name, const talvix::Vec2 &r, double h, bool outCont, Frame *R = nullptr);
  ~Frustum() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  // (distance from the axis, angle about it from R's z axis towards x in [0, 2π)).
  talvix::Vec2 evalZeta(const talvix::Vec3 &WrPoint) override;

  const talvix::Vec2 &getRadii() const { return r; }
  // The base and the top radius >= 0, as their XML elements.
  void setRadii(const talvix::Vec2 &r_) {
    refuseSetting(settingAtLeast("baseRadius", r_(0), 0));
    refuseSetting(settingAtLeast("topRadius", r_(1), 0));
    r = r_;
  }
  double getHeight() const { return h; }
  void setHeight(double h_) { h = h_; }
  bool getOutCont() const { return outCont; }
  void setOutCont(bool o) { outCont = o; }

 private:
  talvix::Vec2 r;
  double h{0};
  bool outCont{false};
};

class JORVAK_EXPORT PlanarFrustum : public RigidContour {
 public:
  explicit PlanarFrustum(const std::string &name = "");
  ~PlanarFrustum() override;
  void init(InitStage stage, const InitConfigSet &config) override;

  const talvix::Vec2 &getRadii() const { return r; }
  void setRadii(const talvix::Vec2 &r_) { r = r_; }
  double getHeight() const { return h; }
  void setHeight(double h_) { h = h_; }

 private:
  talvix::Vec2 r;
  double h{0};
};

class JORVAK_EXPORT PlaneWithFrustum : public RigidContour {
 public:
  explicit PlaneWithFrustum(const std::string &name = "", Frame *R = nullptr);
  PlaneWithFrustum(const std::string &name, double rOnPlane, double rOnTop, double height, double rho,
                   Frame *R = nullptr);
  ~PlaneWithFrustum() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  // A new drawing of the frustum alone (base circle in R's y-z plane, top circle at
  // x = height); the plane and the roundings are not drawn.
  void enableGlimra();

  double getFrustumRadiusOnPlane() const { return rFrustumOnPlane; }
  double getFrustumRadiusOnTop() const { return rFrustumOnTop; }
  double getFrustumHeight() const { return hFrustum; }
  double getRoundingRadius() const { return rho; }

 private:
  double rFrustumOnPlane{0}, rFrustumOnTop{0}, hFrustum{0}, rho{0};
};

} // namespace Jorvak

#endif
