#ifndef JORVAK_LINKS_KINETIC_EXCITATION_H
#define JORVAK_LINKS_KINETIC_EXCITATION_H

// A force and a moment given as functions of time along directions of a frame (by default
// the second), acting on the second frame with the reaction on the first frame's body.

#include <memory>
#include <vector>

#include "kernel/core/function.h"
#include "kernel/links/floating_frame_link.h"

namespace Glimra {
class Arrow;
}

namespace Jorvak {

class GlimraInteractionArrow;

class JORVAK_EXPORT KineticExcitation : public FloatingFrameLink {
 public:
  using TimeFunction = Function<talvix::VecV(double)>;

  explicit KineticExcitation(const std::string &name = "");
  ~KineticExcitation() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void plot() override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  bool isSingleValued() const override { return true; }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  void updateGeneralizedPositions() override { updrrel = false; }
  void updateGeneralizedVelocities() override { updvrel = false; }
  void updatelaF() override;
  void updatelaM() override;

  void setForceFunction(TimeFunction *func);
  void setMomentFunction(TimeFunction *func);
  void setForceDirection(const talvix::Mat3xV &dir) { forceDir <<= dir; }
  void setMomentDirection(const talvix::Mat3xV &dir) { momentDir <<= dir; }
  using FrameLink::connect;
  //! The frame the excitation acts on; one of another system than the link's is refused.
  void connect(Frame *frame1) { FrameLink::connect(frame[0], frame1); }

  double evalNone() { return 1; }
  double evalAboluteForce();
  double evalAboluteMoment();

 protected:
  // Appends one row per arrow: time, point, vector, colour value.
  void drawArrows(std::vector<std::shared_ptr<Glimra::Arrow>> &arrows, bool forces);

  TimeFunction *F{nullptr}, *M{nullptr};
  std::shared_ptr<GlimraInteractionArrow> glmrArrow;
  std::vector<std::shared_ptr<Glimra::Arrow>> glimraForce, glimraMoment;
  std::vector<double> arrowRow = std::vector<double>(8);
};

} // namespace Jorvak

#endif
