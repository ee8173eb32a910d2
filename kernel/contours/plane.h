#ifndef JORVAK_CONTOURS_PLANE_H
#define JORVAK_CONTOURS_PLANE_H

// Plane: the unbounded plane through R's origin with outward normal R's x axis; eta and xi are
// the coordinates along R's y and z axes. Plate: the rectangle yLength × zLength of that
// plane centred at R's origin, with its corners and the tests of the contact searches.

#include "kernel/contours/rigid_contour.h"

namespace Jorvak {

class JORVAK_EXPORT Plane : public RigidContour {
 public:
  explicit Plane(const std::string &name = "", Frame *R = nullptr);
  ~Plane() override;
  // Drawn (enableGlimra) as a cuboid of zero thickness in x with the settings' lengths.
  void initializeUsingXML(xercesc::DOMElement *element) override;

  talvix::Vec3 evalWu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Wn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Wn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Wu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Wu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Wv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Wv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta) override;
  // (y, z) of the point in R; its distance from the plane is dropped.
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
};

class JORVAK_EXPORT Plate : public Plane {
 public:
  explicit Plate(const std::string &name = "", Frame *R = nullptr);
  Plate(const std::string &name, double yLength, double zLength, Frame *R = nullptr);
  Plate(const std::string &name, double yLength, double zLength, double thickness, Frame *R);
  ~Plate() override;

  // The corners follow the side lengths in preInit.
  void init(InitStage stage, const InitConfigSet &config) override;

  void setYLength(double l) { yLength = l; }
  double getYLength() const { return yLength; }
  void setZLength(double l) { zLength = l; }
  double getZLength() const { return zLength; }
  const talvix::Vec3 &getA() const { return RrA; }
  const talvix::Vec3 &getB() const { return RrB; }
  const talvix::Vec3 &getC() const { return RrC; }
  const talvix::Vec3 &getD() const { return RrD; }

  void setVertices();
  // Whether the world point lies over the rectangle (bounds inclusive). R as it stands.
  bool PointInPlate(const talvix::Vec3 &point) const;
  static bool PointInCircle(const talvix::Vec3 &point, const talvix::Vec3 &centre, double radius);
  // The point of the segment AB nearest to C; A itself for a segment of length zero.
  static talvix::Vec3 Point_closest_toCircle_onLineseg(const talvix::Vec3 &A, const talvix::Vec3 &B,
                                                       const talvix::Vec3 &C);
  // Whether the circle of that radius about the world centre reaches the plate.
  bool Intersect_Circle(double radius, const talvix::Vec3 &centre) const;

 private:
  double yLength{1}, zLength{1};
  talvix::Vec3 RrA, RrB, RrC, RrD;
};

} // namespace Jorvak

#endif
