#ifndef JORVAK_CONTOURS_GEAR_CONTOUR_H
#define JORVAK_CONTOURS_GEAR_CONTOUR_H

// What every gear contour (cylindrical gear, rack, bevel gear, planar gear) shares.
//
// A gear contour shows one flank of one tooth at a time: the flank sign `flank` (+1 or -1)
// and the tooth index `tooth` (any integer, never reduced modulo the number of teeth) are
// plain mutable state that a pair kinematics sets through setFlank and setTooth immediately
// before each group of evaluations; every evaluation uses the values set last. The contour
// parameters are eta (across the profile) and xi (along the tooth).
//
// The common settings have the same element names, types and defaults in all four contours:
// numberOfTeeth (15), width (0.05), helixAngle (0), module (0.016, the normal module),
// pressureAngle (0.349065850398866, 20 degrees) and backlash (0); lengths in metres, angles
// in radians. The derived values of a shape are computed at preInit before the rigid
// contour's own preInit work; at plotting the settings go to the drawing before the rigid
// contour adds it to the visualisation tree.

#include <cmath>

#include "kernel/contours/rigid_contour.h"

namespace Glimra {
class Gear;
}

namespace Jorvak {

class JORVAK_EXPORT GearContour : public RigidContour {
 public:
  explicit GearContour(const std::string &name = "", Frame *R = nullptr);
  ~GearContour() override;

  // The rigid contour's settings, then numberOfTeeth and width (required), then helixAngle,
  // module, pressureAngle and backlash when present. Shapes read their own elements after.
  void initializeUsingXML(xercesc::DOMElement *element) override;
  // At preInit, refuses a backlash set in code that leaves the teeth no thickness (as the
  // reader refuses one read at its element), then the rigid contour's stages.
  void init(InitStage stage, const InitConfigSet &config) override;

  void setFlank(int flank_) { flank = flank_; }
  void setTooth(int tooth_) { tooth = tooth_; }
  int getFlank() const { return flank; }
  int getTooth() const { return tooth; }

  int getNumberOfTeeth() const { return numberOfTeeth; }
  void setNumberOfTeeth(int n) { numberOfTeeth = n; }
  double getWidth() const { return width; }
  void setWidth(double w) { width = w; }
  double getHelixAngle() const { return helixAngle; }
  void setHelixAngle(double beta) { helixAngle = beta; }
  double getModule() const { return module; }
  void setModule(double m) { module = m; }
  double getPressureAngle() const { return pressureAngle; }
  void setPressureAngle(double alpha) { pressureAngle = alpha; }
  double getBacklash() const { return backlash; }
  void setBacklash(double b) { backlash = b; }
  // The frame of reference, or the contour's located error when it has none.
  Frame &referenceFrame() const { return reference(); }
  // Whether the point at zeta of the flank and tooth set last lies on the flank as cut: between
  // its root end and its tip (within `tolerance`, in metres along the profile). A shape whose
  // flanks are not bounded here reaches everywhere.
  virtual bool flankReaches(const talvix::Vec2 &zeta, double tolerance) const {
    (void)zeta, (void)tolerance;
    return true;
  }

  // m / cos(beta).
  double getTransverseModule() const { return module / std::cos(helixAngle); }
  // pi m_t / 2: a tooth's arc thickness on the pitch circle without backlash, and so the
  // backlash that leaves it none.
  double getToothThickness() const { return M_PI * getTransverseModule() / 2; }

 protected:
  // The common settings onto a drawing (number of teeth, width, helix angle, module,
  // pressure angle, backlash).
  void copySettingsTo(Glimra::Gear &drawing) const;

  int numberOfTeeth{15};
  double width{0.05};
  double helixAngle{0};
  double module{0.016};
  double pressureAngle{0.349065850398866};
  double backlash{0};
  int flank{0};
  int tooth{0};
};

} // namespace Jorvak

#endif
