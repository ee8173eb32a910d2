#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_FLEXIBLE_BAND_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_FLEXIBLE_BAND_H

// A band of finite width along a carrier contour of a beam. Its centre line lies at a fixed
// offset in the carrier's frame (normal, first tangent, second tangent); its lateral
// direction is the carrier's second tangent turned about the normal by alpha. s runs along
// the band, xi across it in [−width/2, width/2]; the evaluations give the centre line and
// ignore xi. One parameter is cached (absolute tolerance 2^-52), as on the reference line.

#include <memory>
#include <string>
#include <vector>

#include "kernel/bodies/contour_frame.h"
#include "modules/flexiblebody/contours/contour_1s.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleBand : public Contour1s {
 public:
  explicit FlexibleBand(const std::string &name);
  ~FlexibleBand() override;

  // plotting, with the band's drawing on: its spine extrusion (name, silhouette edges, the
  // rotation of the beam's frame of reference, a cross-section across the width) joins the
  // parent's group; then the base's init.
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  // With the band's drawing on: a row along the band (an open band from 0 to the last node,
  // a closed one a step beyond), with the beam's twist; then the base's plot.
  void plot() override;
  void resetUpToDate() override { cachedParameter = -1e12; }

  Jorvak::ContactKinematics *findContactPairingWith(const std::type_info &type0, const std::type_info &type1) override;
  // A frame that a contact places, moving with a frame on the carrier; the caller owns it.
  Jorvak::ContourFrame *createContourFrame(const std::string &name = "P") override;

  talvix::Vec3 evalPosition(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWu(const talvix::Vec2 &zeta) override { return evalWs(zeta); }
  talvix::Vec3 evalWv(const talvix::Vec2 &zeta) override { return evalWt(zeta); }
  talvix::Vec3 evalWs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta) override;
  // An open band is outside beyond its nodes; every band beyond half its width.
  bool isZetaOutside(const talvix::Vec2 &zeta) override;

  // Fills the cache at s.
  void updatePositions(double s);
  using Contour1s::updatePositions;

  double getWidth() const { return width; }
  void setWidth(double w) { width = w; }
  // r(0) along the carrier's normal, r(1) along its second tangent.
  void setRelativePosition(const talvix::Vec2 &r);
  // The lateral direction turned by alpha about the carrier's normal.
  void setRelativeOrientation(double alpha);
  Jorvak::Contour *getCarrierContour() const { return carrierContour; }
  void setCarrierContour(Jorvak::Contour *carrier) { carrierContour = carrier; }
  const std::shared_ptr<Glimra::SpineExtrusion> &getBandSpineExtrusion() const { return bandSpineExtrusion; }
  void setBandSpineExtrusion(const std::shared_ptr<Glimra::SpineExtrusion> &spine) { bandSpineExtrusion = spine; }

 protected:
  double width{0};
  talvix::Vec3 relativePosition;
  talvix::SqrMat3 relativeOrientation{talvix::EYE};
  Jorvak::Contour *carrierContour{nullptr};
  talvix::Vec3 cachedPosition, cachedWs, cachedWt;
  double cachedParameter{-1e12};
  std::shared_ptr<Glimra::SpineExtrusion> bandSpineExtrusion;

 private:
  void bringCacheTo(double s);
  // Asks the carrier at (s, 0); kept, so that no evaluation allocates.
  Jorvak::FixedContourFrame carrierFrame;
  std::vector<double> bandRow;
};

} // namespace JorvakFlexibleBody

#endif
