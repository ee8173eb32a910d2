#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_NEUTRAL_CONTOUR_FACTORIES_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_NEUTRAL_CONTOUR_FACTORIES_H

// Bases of the neutral contours: contours interpolated through a body's nodes by curve or
// surface objects that the concrete subclasses create. The bases fix what they share: the
// interval, degree and open or closed form of the one-parameter curves, the frames a contact
// places on them, the inside test over the node lists (empty lists: everything inside) and
// the hand-over of the pairing question to the module's table.

#include <string>

#include "modules/flexiblebody/contours/contour_1s.h"
#include "modules/flexiblebody/contours/contour_2s.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT Contour1sNeutralFactory : public Contour1s {
 public:
  explicit Contour1sNeutralFactory(const std::string &name) : Contour1s(name) {}
  ~Contour1sNeutralFactory() override;

  Jorvak::ContactKinematics *findContactPairingWith(const std::type_info &type0, const std::type_info &type1) override;
  // A frame at (0, 0) that a contact places; the caller owns it.
  Jorvak::ContourFrame *createContourFrame(const std::string &name = "P") override;
  bool isZetaOutside(const talvix::Vec2 &zeta) override;

  // Read when a subclass builds its curves; later changes do not reach built curves.
  virtual void setOpenStructure(const bool &open) { openStructure = open; }
  virtual void setuMin(const double &u) { uMin = u; }
  virtual void setuMax(const double &u) { uMax = u; }
  double getuMin() const { return uMin; }
  double getuMax() const { return uMax; }
  int getDegree() const { return degU; }
  bool getOpenStructure() const { return openStructure; }

 protected:
  double uMin{0};
  double uMax{1};
  int degU{3};
  bool openStructure{false};
};

class JORVAK_FLEXIBLEBODY_EXPORT Contour2sNeutralFactory : public Contour2s {
 public:
  explicit Contour2sNeutralFactory(const std::string &name) : Contour2s(name) {}
  ~Contour2sNeutralFactory() override;

  Jorvak::ContactKinematics *findContactPairingWith(const std::type_info &type0, const std::type_info &type1) override;
  Jorvak::ContourFrame *createContourFrame(const std::string &name = "P") override;
  // Either node list empty: nothing is tested.
  bool isZetaOutside(const talvix::Vec2 &zeta) override;
};

} // namespace JorvakFlexibleBody

#endif
