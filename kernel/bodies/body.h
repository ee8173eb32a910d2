#ifndef JORVAK_BODIES_BODY_H
#define JORVAK_BODIES_BODY_H

// Body: an object that owns frames and contours and moves relative to a frame of
// reference. It forwards the stages, plotting, resets and its force-vector sizes to its
// frames and contours, and makes the plot and visualisation groups they write into.

#include <memory>
#include <string>
#include <vector>

#include "kernel/bodies/object.h"
#include "kernel/export.h"

namespace Glimra {
class Body;
class Group;
}

namespace Jorvak {

class Frame;
class Contour;

class JORVAK_EXPORT Body : public Object {
 public:
  explicit Body(const std::string &name);
  ~Body() override;

  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  void plot() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void createPlotGroup() override;
  H5::GroupBase *getFramesPlotGroup() override { return framesPlotGroup; }
  H5::GroupBase *getContoursPlotGroup() override { return contoursPlotGroup; }
  void initializeUsingXML(xercesc::DOMElement *element) override;
  Element *getChildByContainerAndName(const std::string &container, const std::string &name) const override;
  std::shared_ptr<Glimra::Group> getGlimraGrp() override { return glimraGrp; }
  std::shared_ptr<Glimra::Group> getFramesGlimraGrp() override { return framesGlimraGrp; }
  std::shared_ptr<Glimra::Group> getContoursGlimraGrp() override { return contoursGlimraGrp; }
  void resetUpToDate() override;
  void sethSize(int size, int j = 0) override;
  void sethInd(int ind, int j = 0) override;

  virtual Contour *getContour(const std::string &name, bool check = true) const;
  virtual Frame *getFrame(const std::string &name, bool check = true) const;
  virtual Frame *getFrameOfReference() { return R; }
  virtual const Frame *getFrameOfReference() const { return R; }
  //! A frame of another system than the body's is refused (naming both systems).
  virtual void setFrameOfReference(Frame *frame);
  //! Refuses a frame of reference of a system other than `system` (the body's, or the one it
  //! is added to).
  void refuseElementsOfOtherSystems(const DynamicSystemSolver *system) const;
  virtual void resetPositionsUpToDate();
  virtual void resetVelocitiesUpToDate();
  virtual void resetJacobiansUpToDate();
  virtual void resetGyroscopicAccelerationsUpToDate();
  // Fills PJT and PJR; nothing here.
  virtual void updateJacobians() {}
  // Take ownership and set the parent; null, another's, empty and repeated names are refused,
  // and any addition while the body's system runs.
  virtual void addFrame(Frame *frame);
  virtual void addContour(Contour *contour);

  int frameIndex(const Frame *frame_) const;
  int contourIndex(const Contour *contour_) const;
  const std::vector<Frame *> &getFrames() const { return frame; }
  const std::vector<Contour *> &getContours() const { return contour; }
  const std::shared_ptr<Glimra::Body> &getGlimraBody() const { return glimraBody; }

  const talvix::Mat3xV &evalPJT() {
    if (updPJ) updateJacobians();
    return PJT[0];
  }
  const talvix::Mat3xV &evalPJR() {
    if (updPJ) updateJacobians();
    return PJR[0];
  }
  const talvix::Mat3xV &getPJT(int j = 0, bool check = true) const { (void)check; return PJT[j]; }
  const talvix::Mat3xV &getPJR(int j = 0, bool check = true) const { (void)check; return PJR[j]; }

  void setGeneralizedInitialPosition(const talvix::Vec &q0_) { q0 <<= q0_; }
  void setGeneralizedInitialPosition(double q0_) { q0 <<= talvix::Vec(1, talvix::INIT, q0_); }
  void setGeneralizedInitialVelocity(const talvix::Vec &u0_) { u0 <<= u0_; }
  void setGeneralizedInitialVelocity(double u0_) { u0 <<= talvix::Vec(1, talvix::INIT, u0_); }

 protected:
  std::vector<Frame *> frame;
  std::vector<Contour *> contour;
  Frame *R{nullptr};
  std::string saved_frameOfReference;
  talvix::Mat3xV PJT[2], PJR[2];
  bool updPos{true}, updVel{true}, updPJ{true};
  std::shared_ptr<Glimra::Body> glimraBody;
  std::shared_ptr<Glimra::Group> glimraGrp, framesGlimraGrp, contoursGlimraGrp;
  H5::GroupBase *framesPlotGroup{nullptr}, *contoursPlotGroup{nullptr};
};

} // namespace Jorvak

#endif
