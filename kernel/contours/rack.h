#ifndef JORVAK_CONTOURS_RACK_H
#define JORVAK_CONTOURS_RACK_H

// The plane tooth flanks of a straight or helical gear rack. In R: x runs along the rack
// (tooth k centred at x = k pi m / cos(beta)), y is the tooth height (reference line y = 0,
// teeth towards +y, from -m at the root to +m at the tip), z across the face width
// (-width/2 ... width/2). eta runs along the flank profile, xi along the tooth trace, both
// arc lengths. Flank +1 lies on the +x side of a tooth's centre, flank -1 on the -x side; the
// normal points out of the tooth (and towards the tips).
//
// The flanks are planes: the derivatives of the tangents are the rigid contour's "not
// implemented" errors. numberOfTeeth and height only size the drawing.

#include "kernel/contours/gear_contour.h"

namespace Jorvak {

class JORVAK_EXPORT Rack : public GearContour {
 public:
  explicit Rack(const std::string &name = "", Frame *R = nullptr);
  ~Rack() override;

  // The common gear settings, then height (required), then the drawing (enableGlimra).
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;

  talvix::Vec3 evalKrPS(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKt(const talvix::Vec2 &zeta) override;

  // Straight teeth: from the root line y = -m to the tip line y = m. Helical ones: everywhere
  // (their mesh limits bound where the pair kinematics place the contact).
  bool flankReaches(const talvix::Vec2 &zeta, double tolerance) const override;

  double getHeight() const { return height; }
  void setHeight(double h) { height = h; }

  // Derived at preInit. (pi m / (2 cos(beta)) - backlash) / 2: from a tooth's centre line to
  // a flank along x on the reference line.
  double getHalfToothThickness() const { return halfToothThickness; }
  // A flank farther than the outer limit from the meshing point (along x) is not in mesh; up
  // to the inner limit the contact lies in the middle of the face width, between the two it
  // moves to the face edge (faceEdge on the +x side, -faceEdge on the -x side).
  double getMeshLimitOuter() const { return meshLimitOuter; }
  double getMeshLimitInner() const { return meshLimitInner; }
  // -width/2 for a helix angle >= 0, +width/2 otherwise.
  double getFaceEdge() const { return faceEdge; }

 private:
  double height{0.05};
  double halfToothThickness{0};
  double meshLimitOuter{0};
  double meshLimitInner{0};
  double faceEdge{0};
};

} // namespace Jorvak

#endif
