#ifndef JORVAK_CONTOURS_CYLINDRICAL_GEAR_H
#define JORVAK_CONTOURS_CYLINDRICAL_GEAR_H

// The tooth flanks of a spur or helical cylindrical gear, external or internal: involute
// helicoids, the envelope of a straight-sided generating rack rolling on the pitch circle.
// R's z axis is the wheel axis; tooth 0 (before the half-tooth offset) is centred on R's -y
// axis, its pitch point at eta = xi = 0 is (0, -r0, 0). eta is the rolling angle of the rack
// on the pitch circle, xi a length along the tooth. Flank +1 reaches the base circle at
// negative eta and the tip circle at positive eta, flank -1 at the opposite signs; tooth k is
// tooth 0 turned by 2 pi k / N.
//
// The normal points out of the tooth material; for internal toothing (sigma = -1) the
// direction of xi, and with it the normal, is reversed.

#include "kernel/contours/gear_contour.h"

namespace Jorvak {

class JORVAK_EXPORT CylindricalGear : public GearContour {
 public:
  explicit CylindricalGear(const std::string &name = "", Frame *R = nullptr);
  ~CylindricalGear() override;

  // The common gear settings, then externalToothed and outsideRadius when present, then the
  // drawing (enableGlimra).
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;

  talvix::Vec3 evalKrPS(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Ks(const talvix::Vec2 &zeta) override;
  // The mixed derivative (zero for spur teeth); the flank normal's and tangents' rates across
  // the face width are built from it.
  talvix::Vec3 evalParDer2Ks(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Kt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Kt(const talvix::Vec2 &zeta) override;

  // |eta| where flank +1 of tooth 0 meets the circle of radius r in the plane z = b (the
  // root of a quadratic in r0 eta); needs the pitch radius of preInit.
  double getEtaMax(double r, double b) const;
  // Spur teeth: between the circle the flank starts from (the base circle; a ring's tip circle
  // where that lies beyond it) and r0 + m. Beyond those the parameters still give points (the
  // involute turned back past its base point, or drawn on past the tip) where no tooth is.
  // Helical teeth: within what the flank reaches anywhere across the face width
  // (getEtaMaxOuter), the pair kinematics placing the point across the face.
  bool flankReaches(const talvix::Vec2 &zeta, double tolerance) const override;

  bool getExternalToothed() const { return externalToothed; }
  void setExternalToothed(bool e) { externalToothed = e; }
  // Passed to the drawing only.
  double getOutsideRadius() const { return outsideRadius; }
  void setOutsideRadius(double r) { outsideRadius = r; }

  // Derived at preInit.
  double getPitchRadius() const { return pitchRadius; }
  double getHalfToothAngle() const { return halfToothAngle; }
  // w/2 for a helix angle >= 0, -w/2 otherwise.
  double getSignedHalfWidth() const { return signedHalfWidth; }
  // Index 0 the base circle (for internal toothing its tip circle r0 - m, where that lies
  // beyond the base circle), 1 the circle r0 + m (the tip circle; a ring's root); for flank +1
  // the eta reached anywhere on the face width lie in [-outer[0], outer[1]], those on the
  // flank across the whole width in [-inner[0], inner[1]] (mirrored for flank -1).
  const double *getEtaMaxOuter() const { return etaMaxOuter; }
  const double *getEtaMaxInner() const { return etaMaxInner; }

 private:
  // p (the rack point before the wheel turns), its derivatives along eta and xi, the wheel
  // angle eta and the tooth angle psi.
  struct RackPoint;
  RackPoint rackPoint(const talvix::Vec2 &zeta) const;
  double sigma() const { return externalToothed ? 1 : -1; }

  bool externalToothed{true};
  double outsideRadius{0};
  double pitchRadius{0};
  double halfToothAngle{0};
  double signedHalfWidth{0};
  double etaMaxOuter[2]{0, 0};
  double etaMaxInner[2]{0, 0};
};

} // namespace Jorvak

#endif
