#ifndef JORVAK_CONTOURS_DISK_H
#define JORVAK_CONTOURS_DISK_H

// A flat annular disk about R's z axis: outer radius, inner radius and width. It gives no
// positions or directions (its evaluations are the rigid contour's "not implemented" errors).
// Drawn as a hollow cylinder (a frustum with equal radii) centred on R's x-y plane.

#include "kernel/core/admissible.h"
#include "kernel/contours/rigid_contour.h"

namespace Jorvak {

class JORVAK_EXPORT Disk : public RigidContour {
 public:
  explicit Disk(const std::string &name = "", Frame *R = nullptr);
  ~Disk() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  double getOuterRadius() const { return outerRadius; }
  // The outer radius > 0, the inner one and the width >= 0, as their XML elements; the inner
  // radius not above the outer one at preInit.
  void setOuterRadius(double r) {
    refuseSetting(settingAbove("outerRadius", r, 0));
    outerRadius = r;
  }
  double getInnerRadius() const { return innerRadius; }
  void setInnerRadius(double r) {
    refuseSetting(settingAtLeast("innerRadius", r, 0));
    innerRadius = r;
  }
  double getWidth() const { return width; }
  void setWidth(double w) {
    refuseSetting(settingAtLeast("width", w, 0));
    width = w;
  }

 private:
  double outerRadius{1.0};
  double innerRadius{0.0};
  double width{0.1};
};

} // namespace Jorvak

#endif
