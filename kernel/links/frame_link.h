#ifndef JORVAK_LINKS_FRAME_LINK_H
#define JORVAK_LINKS_FRAME_LINK_H

// Links between two frames: the force D·lambda acts on the second frame and its reaction on
// the first. FixedFrameLink acts along the line through the two origins.

#include <string>

#include "kernel/links/mechanical_link.h"

namespace Jorvak {

class JORVAK_EXPORT FrameLink : public MechanicalLink {
 public:
  explicit FrameLink(const std::string &name);
  ~FrameLink() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void resetUpToDate() override;
  //! Frames of another system than the link's, or of two systems, are refused (naming both).
  void connect(Frame *frame0, Frame *frame1);
  //! Refuses frames of a system other than `system` (the link's, or the one it is added to).
  void refuseElementsOfOtherSystems(const DynamicSystemSolver *system) const;

  void updateWRef(talvix::Mat &ref, int j = 0) override;
  void updateVRef(talvix::Mat &ref, int j = 0) override;
  bool appendForceRows(std::vector<std::pair<int, int>> &rows, int j) const override;
  void updatehRef(talvix::Vec &hParent, int j = 0) override;
  void updaterRef(talvix::Vec &ref, int j = 0) override;
  virtual void updatedhdqRef(talvix::Mat &ref, int j = 0);
  virtual void updatedhduRef(talvix::SqrMat &ref, int j = 0);

  using MechanicalLink::updatePositions;
  void updatePositions() override;
  void updateForce() override;
  void updateMoment() override;
  void updateR() override;

  Frame *getFrame(int i) const { return frame[i]; }
  const talvix::Vec3 &evalGlobalRelativePosition() {
    if (updPos) updatePositions();
    return WrP0P1;
  }
  const talvix::SqrMat3 &evalGlobalRelativeOrientation() {
    if (updPos) updatePositions();
    return AK0K1;
  }
  const talvix::Vec3 &evalGlobalRelativeVelocity() {
    if (updVel) updateVelocities();
    return WvP0P1;
  }
  const talvix::Vec3 &evalGlobalRelativeAngularVelocity() {
    if (updVel) updateVelocities();
    return WomK0K1;
  }
  const talvix::Mat3xV &evalGlobalForceDirection() {
    if (updDF) updateForceDirections();
    return DF;
  }
  const talvix::Mat3xV &evalGlobalMomentDirection() {
    if (updDF) updateForceDirections();
    return DM;
  }
  const talvix::Vec3 &getGlobalRelativePosition() const { return WrP0P1; }
  const talvix::SqrMat3 &getGlobalRelativeOrientation() const { return AK0K1; }
  const talvix::Vec3 &getGlobalRelativeVelocity() const { return WvP0P1; }
  const talvix::Vec3 &getGlobalRelativeAngularVelocity() const { return WomK0K1; }
  const talvix::Mat3xV &getGlobalForceDirection() const { return DF; }
  const talvix::Mat3xV &getGlobalMomentDirection() const { return DM; }

 protected:
  // h[j][i] += sign·(JTᵀ·f + JRᵀ·m) for frame `at` (Jacobians of form j), no temporaries.
  void addToh(int j, int i, Frame *at, const talvix::Vec3 &f, const talvix::Vec3 &m, double sign = 1);
  // W[j][i] += sign·(JTᵀ·RF + JRᵀ·RM) for frame `at`.
  void addToW(int j, int i, Frame *at, const talvix::Mat3xV &rf, const talvix::Mat3xV &rm, double sign = 1);

  Frame *frame[2]{nullptr, nullptr};
  talvix::Vec3 WrP0P1, WvP0P1, WomK0K1;
  talvix::SqrMat3 AK0K1;
  talvix::Mat3xV DF, DM;
  bool updPos{true}, updVel{true}, updDF{true};
  std::string saved_ref1, saved_ref2;
};

class JORVAK_EXPORT FixedFrameLink : public FrameLink {
 public:
  explicit FixedFrameLink(const std::string &name);
  ~FixedFrameLink() override;
  void calcSize() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void updateh(int j = 0) override;
  void updateGeneralizedPositions() override;
  void updateGeneralizedVelocities() override;
  using FrameLink::updateVelocities;
  void updateVelocities() override;
  void updateForceDirections() override;

 protected:
  int nF{0}, nM{0};
};

} // namespace Jorvak

#endif
