#ifndef JORVAK_CONTACT_KINEMATICS_CYLINDRICAL_GEAR_CONTACTS_H
#define JORVAK_CONTACT_KINEMATICS_CYLINDRICAL_GEAR_CONTACTS_H

// Cylindrical gears in mesh, by the shared gear pair procedure (gear_pair.h):
// - two cylindrical gears with parallel axes, external pair or an external gear inside an
//   internal ring; role 0 is the external gear;
// - an external cylindrical gear and a rack whose face-width direction is parallel to the
//   gear axis; role 0 is the rack.
// Candidate teeth come from the angular position of the gears (and the gear's position along
// the rack) in closed form.

#include "kernel/contact_kinematics/gear_pair.h"

namespace Jorvak {

class CylindricalGear;
class Rack;

class JORVAK_EXPORT ContactKinematicsCylindricalGearCylindricalGear : public GearPairKinematics {
 public:
  ContactKinematicsCylindricalGearCylindricalGear();
  ~ContactKinematicsCylindricalGearCylindricalGear() override;
  using GearPairKinematics::assignContours;
  void assignContours(const std::vector<Contour *> &contour_) override;

  // +1 for two external gears, -1 for an internal pair.
  int getPairSign() const { return pairSign; }
  // The nominal center distance m_t (N1 + kappa N0) / 2.
  double getCenterDistance() const { return centerDistance; }
  // The contact frame of gear[0] (the external gear) and of gear[1].
  int getGearIndex(int j) const { return frameIndex[j]; }

 protected:
  bool candidates(int flank, int q, Candidates &c) override;
  void parameters(int flank, int q, const int teeth[2], talvix::Vec2 zeta[2]) override;
  // One tooth further on gear 1, one back on gear 0 (forward on a ring's pinion).
  bool nextPair(const int teeth[2], int step, int next[2]) const override;
  void prepare() override;
  bool parameterRates(int flank, const int teeth[2], talvix::Vec2 zetad[2]) override;
  // An external pair meshes from the distance at which both flanks shut (the nominal one
  // less what the backlashes allow) to the one of a contact ratio of 1 (profile and overlap);
  // an internal pair from a contact ratio of 1 out to both flanks shut (the nominal distance
  // and what the backlashes allow beyond it).
  std::string startDistanceProblem(StartVerdict &verdict) const override;

  CylindricalGear *cgear[2]{nullptr, nullptr};
  double pressureAngle{0}, transversePressureAngle{0};
  int numberOfTeeth[2]{0, 0};
  double helixAngle[2]{0, 0};
  double halfToothAngle[2]{0, 0};
  double centerDistance{0};
  int pairSign{1};

 private:
  // Of the last prepare: working-angle shift and angular positions, the center distance, the
  // direction from gear 0 to gear 1 and the directions whose angles the positions are.
  double delta{0}, phi[2]{0, 0};
  double distance{0};
  talvix::Vec3 centreLine, dir[2];
  std::string internalDistanceProblem(StartVerdict &verdict) const;
};

class JORVAK_EXPORT ContactKinematicsCylindricalGearRack : public GearPairKinematics {
 public:
  ContactKinematicsCylindricalGearRack();
  ~ContactKinematicsCylindricalGearRack() override;
  using GearPairKinematics::assignContours;
  void assignContours(const std::vector<Contour *> &contour_) override;

  int getGearIndex() const { return frameIndex[1]; }
  int getRackIndex() const { return frameIndex[0]; }

 protected:
  bool candidates(int flank, int q, Candidates &c) override;
  void parameters(int flank, int q, const int teeth[2], talvix::Vec2 zeta[2]) override;
  // One tooth further on both: the gear turns by a pitch as the rack moves by one.
  bool nextPair(const int teeth[2], int step, int next[2]) const override;
  void prepare() override;
  bool parameterRates(int flank, const int teeth[2], talvix::Vec2 zetad[2]) override;
  // The gear's centre meshes from the distance to the rack's reference line at which both
  // flanks shut to the one of a contact ratio of 1.
  std::string startDistanceProblem(StartVerdict &verdict) const override;

  CylindricalGear *cgear{nullptr};
  Rack *rack{nullptr};
  double pressureAngle{0};
  int numberOfTeeth{0};
  double helixAngle{0}, rackHelixAngle{0};
  double rackHalfToothThickness{0}, halfToothAngle{0};

 private:
  // Of the last prepare: the rack's origin along the rack from the gear centre, the gear
  // centre's distance beyond the nominal one (negative when farther), the gear's angle.
  double x{0}, Y{0}, phi{0};
  // The rack's y axis in the gear's frame, whose angle phi is.
  talvix::Vec3 dir;
};

} // namespace Jorvak

#endif
