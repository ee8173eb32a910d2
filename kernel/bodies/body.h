#ifndef JORVAK_BODIES_BODY_H
#define JORVAK_BODIES_BODY_H

// Body: an object that carries frames and contours of its own, found by path as
// Frame[...] and Contour[...] below the body.

#include <string>
#include <vector>

#include "kernel/bodies/object.h"
#include "kernel/export.h"

namespace Jorvak {

class Frame;
class Contour;

class JORVAK_EXPORT Body : public Object {
 public:
  explicit Body(const std::string &name);
  ~Body() override;

  // Takes ownership and sets the parent.
  void addFrame(Frame *frame);
  void addContour(Contour *contour);
  const std::vector<Frame *> &getFrames() const { return frame; }
  const std::vector<Contour *> &getContours() const { return contour; }

  Element *getChildByContainerAndName(const std::string &container, const std::string &name) const override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  void init(InitStage stage, const InitConfigSet &config) override;

 protected:
  std::vector<Frame *> frame;
  std::vector<Contour *> contour;
};

} // namespace Jorvak

#endif
