#ifndef JORVAK_CONTOURS_POINT_H
#define JORVAK_CONTOURS_POINT_H

// Point, line and line segment: the simplest rigid contours.
// - Point: the origin of R; its parameters (azimuth eta, elevation xi) only choose a normal.
// - Line: the unbounded line through R's origin along R's y axis, normal R's x axis.
// - LineSegment: the line cut to a length, centred at R's origin.

#include "kernel/core/admissible.h"
#include "kernel/contours/rigid_contour.h"

namespace Jorvak {

class JORVAK_EXPORT Point : public RigidContour {
 public:
  explicit Point(const std::string &name = "", Frame *R = nullptr);
  ~Point() override;

  talvix::Vec3 evalWs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta) override;
  // Every world point maps to (0, 0).
  talvix::Vec2 evalZeta(const talvix::Vec3 &WrPoint) override;
  // Drawn (enableGlimra) as a point set of the one vertex (0, 0, 0).
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;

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
};

class JORVAK_EXPORT Line : public RigidContour {
 public:
  explicit Line(const std::string &name = "", Frame *R = nullptr);
  ~Line() override;
  // Drawn (enableGlimra) as a line set of the settings' length along R's y axis.
  void initializeUsingXML(xercesc::DOMElement *element) override;

  talvix::Vec3 evalWu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Wn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Wu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Wv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta) override;

  talvix::Vec3 evalKrPS(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Kn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Ku(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Kv(const talvix::Vec2 &zeta) override;

  virtual double getCurvature(const talvix::Vec2 &zeta);
};

class JORVAK_EXPORT LineSegment : public Line {
 public:
  explicit LineSegment(const std::string &name = "", Frame *R = nullptr);
  LineSegment(const std::string &name, double length, Frame *R = nullptr);
  LineSegment(const std::string &name, double length, double thickness, Frame *R = nullptr);
  ~LineSegment() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  // The drawing gets the segment's own length.
  void init(InitStage stage, const InitConfigSet &config) override;

  double getLength() const { return length; }
  // > 0, as its XML element.
  void setLength(double l) {
    refuseSetting(settingAbove("length", l, 0));
    length = l;
  }

 private:
  double length{1};
};

} // namespace Jorvak

#endif
