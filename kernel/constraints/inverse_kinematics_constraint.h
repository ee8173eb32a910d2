#ifndef JORVAK_CONSTRAINTS_INVERSE_KINEMATICS_CONSTRAINT_H
#define JORVAK_CONSTRAINTS_INVERSE_KINEMATICS_CONSTRAINT_H

// A frame follows a prescribed position (and, optionally, orientation) of time; the chain of
// rigid bodies below it (its own body and those down the frames of reference, two to six
// of them by the kind of kinematics) is moved to make it so: positions by a Newton solve of
// the targets of the current time, velocities and acceleration terms by linear solves.

#include <string>
#include <vector>

#include "kernel/constraints/constraint.h"
#include "kernel/core/function.h"

namespace Jorvak {

class Frame;
class RigidBody;
class GeneralizedKinematicExcitation;

class JORVAK_EXPORT InverseKinematicsConstraint : public Constraint {
 public:
  enum Kinematics { planar = 0, spatial, unknown };

  // The deviation of the frame from its targets at the chain positions x (which it moves), in
  // the chain's own scale: its distance along each force direction as a share of the chain's
  // length (setLength; 1 until set), its angles about each moment direction in radians. So the
  // system's localSolverTolerance holds a chain in millimetres as one in metres.
  class JORVAK_EXPORT Residuum : public Function<talvix::Vec(talvix::Vec)> {
   public:
    Residuum(const talvix::Vec3 &r, const talvix::SqrMat3 &A, std::vector<RigidBody *> bd,
             const talvix::Mat3xV &forceDir, const talvix::Mat3xV &momentDir, Frame *frame);
    ~Residuum() override;
    talvix::Vec operator()(const talvix::Vec &x) override;
    void setLength(double length_) { length = length_; }

   private:
    double length{1};
    talvix::Vec3 r;
    talvix::SqrMat3 A;
    std::vector<RigidBody *> bd;
    talvix::Mat3xV forceDir, momentDir;
    Frame *frame;
  };

  explicit InverseKinematicsConstraint(const std::string &name = "");
  ~InverseKinematicsConstraint() override;

  void setKinematics(Kinematics k) { kinematics = k; }
  void setFrame(Frame *frame_) { frame = frame_; }
  // Owned; named "Translation" and "Rotation".
  void setTranslation(Function<talvix::Vec3(double)> *f);
  void setRotation(Function<talvix::RotMat3(double)> *f);
  void setInitialGuess(const talvix::VecV &q0_) { q0 <<= talvix::Vec(q0_); }
  // One link per chain body (null until inverse kinetics creates them).
  const std::vector<GeneralizedKinematicExcitation *> &getInverseKineticsLinks() const { return links; }
  const std::vector<RigidBody *> &getRigidBodies() const { return bd; }
  const talvix::SqrMat &getA() const { return A; }

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  void resetUpToDate() override;
  void updateGeneralizedCoordinates() override;
  void updateGeneralizedJacobians(int j = 0) override;
  void setUpInverseKinetics() override;
  void updateA();

 private:
  // The chain's length at the positions x, from the frame its first body hangs on, for the
  // residual; and the size of each position for the Newton method's numerical Jacobian (the
  // length for a translation, a radian for a rotation).
  double measureTheChainAt(const talvix::Vec &x);
  talvix::Vec unknownSizes;
  std::vector<RigidBody *> bd;
  Kinematics kinematics{spatial};
  Frame *frame{nullptr};
  Function<talvix::Vec3(double)> *translation{nullptr};
  Function<talvix::RotMat3(double)> *rotation{nullptr};
  talvix::Mat3xV forceDir, momentDir;
  talvix::RangeV iF{0, -1}, iM{0, -1};
  std::vector<talvix::RangeV> Iq, Iu, Ih;
  int nq{0}, nu{0}, nh{0};
  talvix::Vec q, q0;
  talvix::Mat3xV JT, JR;
  talvix::SqrMat A;
  std::vector<GeneralizedKinematicExcitation *> links;
  bool updA{true};
  std::string saved_frame;
};

} // namespace Jorvak

#endif
