#ifndef JORVAK_CONSTRAINTS_JOINT_CONSTRAINT_H
#define JORVAK_CONSTRAINTS_JOINT_CONSTRAINT_H

// A joint constraint closes a kinematic loop: two frames coincide along force directions and
// do not turn against each other about moment directions (both fixed in the frame of
// reference). The dependent bodies, in two chains that carry the first and the second frame,
// get their positions from a Newton solve of the closure equations (started from the last
// accepted solution, kept as the constraint's internal state), their velocities, Jacobians
// and acceleration terms from linear solves with one constraint matrix A per state.

#include <memory>
#include <string>
#include <vector>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/constraints/constraint.h"
#include "kernel/core/function.h"

namespace Jorvak {

class RigidBody;
class MultiDimNewtonMethod;

class JORVAK_EXPORT JointConstraint : public MechanicalConstraint {
 public:
  enum FrameOfReference { firstFrame = 0, secondFrame, unknown };

  // The closure equations of the positions x of the dependent bodies (which it moves), in the
  // loop's own scale: the frames' distance along each force direction as a share of the loop's
  // length (setLength; 1 until set), their angles about each moment direction in radians. So
  // the system's localSolverTolerance holds a loop in millimetres as one in metres.
  class JORVAK_EXPORT Residuum : public Function<talvix::Vec(talvix::Vec)> {
   public:
    Residuum(std::vector<RigidBody *> body1, std::vector<RigidBody *> body2, const talvix::Mat3xV &forceDir,
             const talvix::Mat3xV &momentDir, std::vector<Frame *> frame, FrameOfReference refFrame);
    ~Residuum() override;
    talvix::Vec operator()(const talvix::Vec &x) override;
    // The length of the loop at the positions last set, in the model's unit.
    double measureLoopLength();
    void setLength(double length_) { length = length_; }

   private:
    double length{1};
    std::vector<RigidBody *> body1, body2;
    talvix::Mat3xV forceDir, momentDir;
    std::vector<Frame *> frame;
    FrameOfReference refFrame;
  };

  explicit JointConstraint(const std::string &name = "");
  ~JointConstraint() override;

  // Bodies and frames of this system only (refused naming both systems; checked again at the
  // initialisation, where a constraint given them before it was added is checked).
  void addDependentRigidBodyOnFirstSide(RigidBody *body);
  void addDependentRigidBodyOnSecondSide(RigidBody *body);
  void addIndependentRigidBody(RigidBody *body);
  void setIndependentRigidBody(RigidBody *body);
  void connect(Frame *frame0, Frame *frame1);
  void setFrameOfReference(FrameOfReference ref) { refFrame = ref; }
  void setForceDirection(const talvix::Mat3xV &dir) { forceDir <<= dir; }
  void setMomentDirection(const talvix::Mat3xV &dir) { momentDir <<= dir; }
  void setInitialGuess(const talvix::VecV &q0_) { q0 <<= talvix::Vec(q0_); }
  // After this many failed solutions of the closure equations in a row the joint cannot
  // close (impossible lengths, say): the run stops with the error instead of creeping on.
  void setMaximumFailedClosuresInARow(int n) { maximumFailedClosures = n; }

  const talvix::SqrMat &getA(bool check = true) const { (void)check; return A; }
  const talvix::SqrMat &evalA() {
    if (updA) updateA();
    return A;
  }
  const talvix::Mat3xV &getGlobalForceDirection(bool check = true) const { (void)check; return DF; }
  const talvix::Mat3xV &evalGlobalForceDirection() {
    if (updDF) updateForceDirections();
    return DF;
  }
  const talvix::Mat3xV &getGlobalMomentDirection(bool check = true) const { (void)check; return DM; }
  const talvix::Mat3xV &evalGlobalMomentDirection() {
    if (updDF) updateForceDirections();
    return DM;
  }
  // Newton iterations of the last position update.
  int getNumberOfIterations() const;

  // Reads A in its rows' and columns' own scale: equilibrated, so that no unit of the model
  // moves its smallest singular value against its largest.
  std::string singularPositionOfClosure(const std::string &whatToSet) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  using Element::updatePositions;
  // C's callback: the second frame's origin with the first frame's axes.
  void updatePositions(Frame *frame_) override;
  void resetUpToDate() override;
  void updateGeneralizedCoordinates() override;
  void updateGeneralizedJacobians(int j = 0) override;
  void calcisSize() override;
  void setUpInverseKinetics() override;

  void updateForceDirections();
  void updateA();

 private:
  // Position of the bodies of both chains from x (ranges Iq1, Iq2).
  void setPositions(const talvix::Vec &x);
  talvix::Vec predictedClosure(const talvix::Vec &p) const;
  // Measures the loop at `start`, where the closure's Newton method starts, for its residual,
  // and gives the method the size of each dependent position: the loop's length for a
  // translation, 1 (a radian) for a rotation, so that its numerical Jacobian differences a loop
  // in millimetres as one in metres.
  void measureTheLoopAt(const talvix::Vec &start);
  talvix::Vec unknownSizes;
  talvix::Vec independentPositionsNow();
  int independentPositions{0};

  std::unique_ptr<Residuum> residuum;
  std::unique_ptr<MultiDimNewtonMethod> newton;
  std::vector<RigidBody *> bd1, bd2, bi;
  // Refuses the bodies and frames held where one is of a system other than `system`.
  void refuseElementsOfOtherSystems(const DynamicSystemSolver *system) const;
  std::vector<Frame *> frame{nullptr, nullptr};
  FrameOfReference refFrame{firstFrame};
  FloatingRelativeFrame C;
  talvix::Mat3xV DF, DM, forceDir, momentDir;
  talvix::RangeV iF{0, -1}, iM{0, -1};
  std::vector<talvix::RangeV> Iq1, Iq2, Iu1, Iu2, Ih1, Ih2;
  int nq{0}, nu{0}, nh{0};
  talvix::Vec q0;
  talvix::Mat3xV JT, JR;
  talvix::SqrMat A;
  bool updDF{true}, updA{true};
  int maximumFailedClosures{100};
  int failedClosures{0}; // in a row, up to the last solution
  std::string saved_ref1, saved_ref2;
  std::vector<std::string> saved_RigidBodyFirstSide, saved_RigidBodySecondSide, saved_IndependentBody;
};

} // namespace Jorvak

#endif
