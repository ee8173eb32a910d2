#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_CONTOUR_1S_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_CONTOUR_1S_H

// One-parameter contours of beams. The contour coordinate s is the first component of zeta;
// the second one plays no part.
// - Contour1s: the base; an optional swept drawing (a spine extrusion sampled along the
//   contour's own evalPosition between its first and last node).
// - Contour1sFlexible: the beam's reference line. It has no geometry of its own: it asks the
//   beam through a probe frame at s and keeps the last answer (one parameter, absolute
//   tolerance 2^-52). The frame it fills has the columns (normal, tangent, −binormal).

#include <memory>
#include <string>
#include <vector>

#include "kernel/contours/contour.h"
#include "modules/flexiblebody/contour_parameter_frames.h"
#include "modules/flexiblebody/export.h"

namespace Glimra {
class SpineExtrusion;
}

namespace JorvakFlexibleBody {

class FlexibleBody1s;

class JORVAK_FLEXIBLEBODY_EXPORT Contour1s : public Jorvak::Contour {
 public:
  explicit Contour1s(const std::string &name);
  ~Contour1s() override;

  // plotting, with the drawing on: the spine extrusion joins the parent's visualisation
  // group under the contour's name. Then the element's init, in every stage.
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  // With the drawing on: one row (time, then per spine point x, y, z and a twist of 0); then
  // the element's plot. An extrusion of an environment fails and appends nothing.
  void plot() override;

  const std::shared_ptr<Glimra::SpineExtrusion> &getSpineExtrusion() const { return spineExtrusion; }
  void setSpineExtrusion(const std::shared_ptr<Glimra::SpineExtrusion> &spine) { spineExtrusion = spine; }

 protected:
  // The parent beam, or a located error naming what the contour needs.
  FlexibleBody1s &beam();
  // The parent's visualisation group gets the drawing; a located error without one.
  void addToParentGroup(const std::shared_ptr<Glimra::SpineExtrusion> &spine);

  std::shared_ptr<Glimra::SpineExtrusion> spineExtrusion;

 private:
  std::vector<double> spineRow;
};

class JORVAK_FLEXIBLEBODY_EXPORT Contour1sFlexible : public Contour1s {
 public:
  explicit Contour1sFlexible(const std::string &name);
  ~Contour1sFlexible() override;

  using Contour1s::updateAccelerations;
  using Contour1s::updateGyroscopicAccelerations;
  using Contour1s::updateJacobians;
  using Contour1s::updatePositions;
  using Contour1s::updateVelocities;
  void updatePositions(Jorvak::Frame *frame) override;
  void updateVelocities(Jorvak::Frame *frame) override;
  void updateAccelerations(Jorvak::Frame *frame) override;
  void updateJacobians(Jorvak::Frame *frame, int j) override;
  void updateGyroscopicAccelerations(Jorvak::Frame *frame) override;
  void resetUpToDate() override;

  Jorvak::ContactKinematics *findContactPairingWith(const std::type_info &type0, const std::type_info &type1) override;
  // A frame at (0, 0) that a contact places; the caller owns it.
  Jorvak::ContourFrame *createContourFrame(const std::string &name = "P") override;

  talvix::Vec3 evalPosition(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWu(const talvix::Vec2 &zeta) override { return evalWs(zeta); }
  talvix::Vec3 evalWv(const talvix::Vec2 &zeta) override { return evalWt(zeta); }
  talvix::Vec3 evalWs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta) override;
  // Outside below the first or above the last node; an empty node list has no outside.
  bool isZetaOutside(const talvix::Vec2 &zeta) override;

  // Fills the cache at s.
  virtual void updatePositions(double s);

 protected:
  talvix::Vec3 cachedPosition, cachedWs, cachedWt;
  double cachedParameter{-1e12};

 private:
  // The probe at s, freshly out of date; kept, so that no request allocates.
  Frame1s &probeAt(double s);
  Frame1s probe;
};

// True below the first or above the last of nodes; never for an empty list.
bool outsideNodes(const std::vector<double> &nodes, double s);

} // namespace JorvakFlexibleBody

#endif
