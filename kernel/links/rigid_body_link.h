#ifndef JORVAK_LINKS_RIGID_BODY_LINK_H
#define JORVAK_LINKS_RIGID_BODY_LINK_H

// Links on the generalized coordinates of rigid bodies: the relative position and velocity
// are ratio-weighted sums of the bodies' own coordinates, the generalized force acts on each
// body with its ratio along its degrees of freedom and its reaction on a support frame (one
// frame "F<i>" per body at the body's frame Z, oriented and moving with the support).
// DualRigidBodyLink joins one body to its frame of reference or two bodies to each other.

#include <memory>
#include <string>
#include <vector>

#include "kernel/links/mechanical_link.h"

namespace Jorvak {

class FloatingRelativeFrame;
class RigidBody;

class JORVAK_EXPORT RigidBodyLink : public MechanicalLink {
 public:
  explicit RigidBodyLink(const std::string &name);
  ~RigidBodyLink() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  void resetUpToDate() override;
  using MechanicalLink::updatePositions;
  void updatePositions(Frame *frame) override;

  void calcSize() override;
  void calclaSize(int j) override;
  void calcgSize(int j) override;
  void calcgdSize(int j) override;
  // As many targets of the projections as constraint entries (all zero).
  void calccorrSize(int j) override;
  // As many relaxation factors as constraint entries (a set-valued link's).
  void calcrFactorSize(int j) override;

  void updateg() override;
  void updategd() override;
  void updatewb() override;
  void updateW(int j = 0) override;
  void updateh(int j = 0) override;
  void updateWRef(talvix::Mat &ref, int j = 0) override;
  void updateVRef(talvix::Mat &ref, int j = 0) override;
  bool appendForceRows(std::vector<std::pair<int, int>> &rows, int j) const override;
  void updatehRef(talvix::Vec &hParent, int j = 0) override;
  void updaterRef(talvix::Vec &ref, int j = 0) override;
  void updateGeneralizedPositions() override;
  void updateGeneralizedVelocities() override;
  void updateForce() override;
  void updateMoment() override;
  void updateForceDirections() override;
  void updateR() override;

  //! A support frame of another system than the link's (or its bodies') is refused.
  virtual void setSupportFrame(Frame *frame);
  Frame *getSupportFrame() const { return support; }
  //! Refuses bodies and a support frame of a system other than `system` (the link's, or the
  //! one it is added to).
  void refuseElementsOfOtherSystems(const DynamicSystemSolver *system) const;
  int getNumberOfBodies() const { return static_cast<int>(body.size()); }
  RigidBody *getRigidBody(int i) const { return body[i]; }
  double getRatio(int i) const { return ratio[i]; }
  FloatingRelativeFrame *getFrameC(int i) const { return C[i].get(); }

  const talvix::Mat3xV &evalGlobalForceDirection(int i) {
    if (updFD) updateForceDirections();
    return DF[i];
  }
  const talvix::Mat3xV &evalGlobalMomentDirection(int i) {
    if (updFD) updateForceDirections();
    return DM[i];
  }
  const talvix::Mat3xV &getGlobalForceDirection(int i, bool check = true) const {
    (void)check;
    return DF[i];
  }
  const talvix::Mat3xV &getGlobalMomentDirection(int i, bool check = true) const {
    (void)check;
    return DM[i];
  }

 protected:
  // The number of constraint entries a set-valued link holds (its la, g and gd); the
  // bodies must have that many degrees of freedom, which unknownStage checks.
  virtual int constraintSize() const { return 1; }
  // The first body's numbers of generalized positions and velocities.
  int firstBodyq() const;
  int firstBodyu() const;
  // The rows of the generalized force that body i receives (its first entry, and how many).
  virtual int forceStart(int i) const { (void)i; return 0; }
  virtual double forceRatio(int i) const { return ratio[i]; }
  // h += JRelᵀ·(ratio·lambda) for body i at level 0.
  void addGeneralizedForce(int i);
  // Refuses, before anything changes, the bodies and the support frame the link is to use when
  // one is of another system than the link's, or two are of two systems.
  void refuseOtherSystemsOf(const std::vector<RigidBody *> &bodies, const Frame *supportFrame) const;
  // Forces and moments from D·lambda; the reaction on the support side.
  void forcesFromDirections(std::vector<talvix::Vec3> &out, const std::vector<talvix::Mat3xV> &D,
                            const talvix::RangeV &range);

  std::vector<RigidBody *> body;
  std::vector<double> ratio;
  std::vector<std::unique_ptr<FloatingRelativeFrame>> C;
  bool updFD{true};
  std::vector<talvix::Mat3xV> DF, DM;
  Frame *support{nullptr};
  std::string saved_supportFrame;
};

class JORVAK_EXPORT DualRigidBodyLink : public RigidBodyLink {
 public:
  explicit DualRigidBodyLink(const std::string &name);
  ~DualRigidBodyLink() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;

  void connect(RigidBody *body0);
  void connect(RigidBody *body1, RigidBody *body2);

 protected:
  std::string saved_ref, saved_ref1, saved_ref2;
};

} // namespace Jorvak

#endif
