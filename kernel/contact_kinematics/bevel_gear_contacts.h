#ifndef JORVAK_CONTACT_KINEMATICS_BEVEL_GEAR_CONTACTS_H
#define JORVAK_CONTACT_KINEMATICS_BEVEL_GEAR_CONTACTS_H

// Bevel gears in mesh, by the shared gear pair procedure (gear_pair.h):
// - two bevel gears whose pitch cones share their apex; role 0 is the first contour;
// - a bevel gear and a planar gear whose frame origin lies at the bevel gear's apex; role 0
//   is the planar gear (its plane flank's normal defines the gap), the outer loop runs over
//   the bevel gear's teeth.
// Candidate teeth come from the angular positions of the gears about their axes in closed
// form; the face-width position of the contact point from the gears' flank limits.

#include "kernel/contact_kinematics/gear_pair.h"

namespace Jorvak {

class BevelGear;
class PlanarGear;

class JORVAK_EXPORT ContactKinematicsBevelGearBevelGear : public GearPairKinematics {
 public:
  ContactKinematicsBevelGearBevelGear();
  ~ContactKinematicsBevelGearBevelGear() override;
  void assignContours(const std::vector<Contour *> &contour_) override;

  int getGearIndex(int j) const { return frameIndex[j]; }

 protected:
  bool candidates(int flank, int q, Candidates &c) override;
  void parameters(int flank, int q, const int teeth[2], talvix::Vec2 zeta[2]) override;
  // One tooth further on gear 1, one back on gear 0: the wheels turn opposite ways.
  bool nextPair(const int teeth[2], int step, int next[2]) const override;
  void prepare() override;
  // The apexes of the two pitch cones meet (within 1e-8 m).
  std::string startDistanceProblem(StartVerdict &verdict) const override;

  BevelGear *bgear[2]{nullptr, nullptr};
  double pressureAngle{0};
  int numberOfTeeth[2]{0, 0};
  double helixAngle[2]{0, 0};
  double halfToothAngle[2]{0, 0};

 private:
  // Of the last prepare: the angular positions of the two gears, the distance of the apexes.
  double phi[2]{0, 0};
  double apexDistance{0};
};

class JORVAK_EXPORT ContactKinematicsBevelGearPlanarGear : public GearPairKinematics {
 public:
  ContactKinematicsBevelGearPlanarGear();
  ~ContactKinematicsBevelGearPlanarGear() override;
  void assignContours(const std::vector<Contour *> &contour_) override;

  int getBevelIndex() const { return frameIndex[1]; }
  int getPlanarIndex() const { return frameIndex[0]; }

 protected:
  bool candidates(int flank, int q, Candidates &c) override;
  void parameters(int flank, int q, const int teeth[2], talvix::Vec2 zeta[2]) override;
  // One tooth further on both: the planar gear's teeth count the same way as the bevel gear's.
  bool nextPair(const int teeth[2], int step, int next[2]) const override;
  void prepare() override;
  // The planar gear's origin lies at the bevel gear's apex (within 1e-8 m).
  std::string startDistanceProblem(StartVerdict &verdict) const override;

  BevelGear *bevelGear{nullptr};
  PlanarGear *planarGear{nullptr};
  double pressureAngle{0};
  int numberOfTeeth[2]{0, 0};    // bevel gear, planar gear
  double helixAngle[2]{0, 0};    // bevel gear, planar gear
  double halfToothAngle[2]{0, 0}; // bevel gear, planar gear

 private:
  // Of the last prepare: the angular positions of the bevel and the planar gear, the distance
  // of the planar gear's origin from the bevel gear's apex.
  double phi[2]{0, 0};
  double apexDistance{0};
};

} // namespace Jorvak

#endif
