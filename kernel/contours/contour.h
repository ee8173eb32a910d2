#ifndef JORVAK_CONTOURS_CONTOUR_H
#define JORVAK_CONTOURS_CONTOUR_H

// Contours: the geometry with which elements touch. A rigid contour is fixed on a frame.

#include <string>

#include "kernel/core/element.h"
#include "kernel/export.h"

namespace Jorvak {

class Frame;

class JORVAK_EXPORT Contour : public Element {
 public:
  explicit Contour(const std::string &name);
  ~Contour() override;
  // The plot group goes into the container's group of this kind.
  void createPlotGroup() override;
};

class JORVAK_EXPORT RigidContour : public Contour {
 public:
  explicit RigidContour(const std::string &name, Frame *R_ = nullptr);
  ~RigidContour() override;

  void setFrameOfReference(Frame *frame) { R = frame; }
  Frame *getFrameOfReference() const { return R; }

 protected:
  Frame *R{nullptr};
};

} // namespace Jorvak

#endif
