#ifndef JORVAK_BODIES_RIGID_BODY_H
#define JORVAK_BODIES_RIGID_BODY_H

// RigidBody: a body that moves relative to its frame of reference R by a translation
// function and a rotation function of its generalized positions and of time. The chain of
// its frames: R -> Z (the embedded kinematic frame, computed here) -> K (the frame for
// kinematics, attached to Z with no offset) -> C (centre of mass and inertia axes) -> the
// other frames and contours. It contributes its mass matrix block and the gyroscopic and
// gravity forces, and may have its coordinates determined by a constraint.

#include <memory>
#include <string>

#include "kernel/bodies/body.h"
#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/core/function.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Glimra {
class RigidBody;
}

namespace Jorvak {

class Constraint;
class InPlaceJacobians;
class InverseKineticsJoint;
class InPlaceMatrixValue;
class JorvakError;
template <class Arg>
class RotationAboutThreeAxes;
class RigidBody;

// A rigid body's kinematic frame Z, whose quantities the body computes: its updates call
// the body's computations directly, not through the parent's per-frame callbacks.
// Its Jacobians get their storage where they are first formed: on a tree whose graph forms M
// and h by recursions over the bodies, no one but a link, contour or plot asks for them.
class JORVAK_EXPORT KinematicFrame final : public Frame {
 public:
  KinematicFrame(const std::string &name, RigidBody *body);

  using Frame::updateAccelerations;
  using Frame::updateGyroscopicAccelerations;
  using Frame::updateJacobians;
  using Frame::updatePositions;
  using Frame::updateVelocities;
  void updatePositions() override;
  void updateVelocities() override;
  void updateAngularVelocity() override;
  void updateAccelerations() override;
  void updateJacobians(int j = 0) override;
  void updateGyroscopicAccelerations() override;

 private:
  RigidBody *body;
};

class JORVAK_EXPORT RigidBody : public Body {
 public:
  enum GeneralizedVelocityOfRotation {
    derivativeOfGeneralizedPositionOfRotation = 0,
    coordinatesOfAngularVelocityWrtFrameOfReference,
    coordinatesOfAngularVelocityWrtFrameForKinematics,
    unknown
  };

  explicit RigidBody(const std::string &name = "");
  ~RigidBody() override;

  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  void plot() override;
  std::string singularPositionOfCoordinates() const override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  // Z's quantities, computed for the frame Z.
  void updatePositions(Frame *frame) override;
  void updateVelocities(Frame *frame) override;
  void updateAccelerations(Frame *frame) override;
  void updateJacobians(Frame *frame, int j = 0) override;
  void updateGyroscopicAccelerations(Frame *frame) override;
  // Z's angular velocity alone.
  void updateAngularVelocity(Frame *frame);

  void resetUpToDate() override;
  //! Into the flat form's part of translating bodies (kernel/bodies/flat_bodies.h) when it
  //! translates along fixed axes only; false for a derived class.
  bool addToFlatForm(FlatForm &form) override;
  void calcSize() override;
  void updateT() override;
  void updateh(int j = 0) override;
  void updateM() override;
  void updateLLM() override;
  void updateqd() override;
  void sethSize(int size, int j = 0) override;
  void sethInd(int ind, int j = 0) override;
  void calcqSize() override;
  void calcuSize(int j = 0) override;
  void updateGeneralizedPositions() override;
  void updateGeneralizedVelocities() override;
  void updateGeneralizedAccelerations() override;
  void updateDerivativeOfGeneralizedPositions() override;
  void resetPositionsUpToDate() override;
  void resetVelocitiesUpToDate() override;
  void resetJacobiansUpToDate() override;
  void resetGyroscopicAccelerationsUpToDate() override;
  void updateJacobians() override;

  // The body's relative motion.
  void updatePositions();
  void updateVelocities();
  void updateGyroscopicAccelerations();
  void updateJacobians0(Frame *frame);
  void updateJacobians1(Frame *frame);
  void updateJacobians2(Frame *frame);

  void setFrameForKinematics(Frame *frame);
  Frame *getFrameForKinematics() { return &Z; }
  FixedRelativeFrame *getFrameC() const { return C; }
  void setGeneralTranslation(Function<talvix::Vec3(talvix::VecV, double)> *f);
  void setGeneralRotation(Function<talvix::RotMat3(talvix::VecV, double)> *f);
  void setTimeDependentTranslation(Function<talvix::Vec3(double)> *f);
  void setStateDependentTranslation(Function<talvix::Vec3(talvix::VecV)> *f);
  void setTimeDependentRotation(Function<talvix::RotMat3(double)> *f);
  void setStateDependentRotation(Function<talvix::RotMat3(talvix::VecV)> *f);
  void setTranslation(Function<talvix::Vec3(talvix::VecV, double)> *f) { setGeneralTranslation(f); }
  void setTranslation(Function<talvix::Vec3(double)> *f) { setTimeDependentTranslation(f); }
  void setTranslation(Function<talvix::Vec3(talvix::VecV)> *f) { setStateDependentTranslation(f); }
  void setRotation(Function<talvix::RotMat3(talvix::VecV, double)> *f) { setGeneralRotation(f); }
  void setRotation(Function<talvix::RotMat3(double)> *f) { setTimeDependentRotation(f); }
  void setRotation(Function<talvix::RotMat3(talvix::VecV)> *f) { setStateDependentRotation(f); }
  void setTranslationDependentRotation(bool b) { translationDependentRotation = b; }
  void setGeneralizedVelocityOfRotation(GeneralizedVelocityOfRotation g) { generalizedVelocityOfRotation = g; }
  void setUpdateByReference(bool b) { updateByReference = b; }
  bool transformCoordinates() const { return fTR != nullptr; }
  Function<talvix::Vec3(talvix::VecV, double)> *getTranslation() const { return fPrPK; }
  Function<talvix::RotMat3(talvix::VecV, double)> *getRotation() const { return fAPK; }

  // Kinetics.
  // Both tell the solver, which keeps M between evaluations at the same positions.
  void setMass(double m_);
  double getMass() const { return m; }
  void setInertiaTensor(const talvix::SymMat3 &I);
  const talvix::SymMat3 &getInertiaTensor() const { return SThetaS; }
  void setFrameForInertiaTensor(Frame *frame);
  void updateInertiaTensor();
  const talvix::SymMat3 &evalGlobalInertiaTensor() {
    if (updWTS) updateInertiaTensor();
    return WThetaS;
  }
  const talvix::SymMat3 &getGlobalInertiaTensor(bool check = true) const { (void)check; return WThetaS; }

  //! With inverse kinetics (called by the system solver before preInit): the joint that
  //! carries the body's reaction, from the frame of reference R (frame 0) to Z (frame 1),
  //! bilateral in all three force and moment directions, owned by the body's parent system.
  void setUpInverseKinetics() override;
  //! The joint of setUpInverseKinetics; null without inverse kinetics.
  InverseKineticsJoint *getJoint() const { return joint; }

  // Set by a graph that forms the tree's M and h by recursions over its bodies
  // (GraphCompositeBodies): Z's accelerations then follow from R's, not from Z's Jacobians,
  // so that no frame of the body forms Jacobians unless something else asks for them.
  void setMotionByTreeRecursion(bool b) { treeRecursion = b; }
  bool getMotionByTreeRecursion() const { return treeRecursion; }
  // Without a constraint: the twist of the body's own velocity k (0 <= k < nu), the angular
  // velocity w and the velocity v of C's origin it gives, which is the column hSize - nu + k
  // of C's Jacobians.
  void twistOfOwnVelocityAtC(int k, double w[3], double v[3]);
  // Gravity and the inertia forces of the motion with u̇ = 0, at C's origin: h's part is
  // JP(C)ᵀ·F + JR(C)ᵀ·Mom.
  void forcesAtC(talvix::Vec3 &F, talvix::Vec3 &Mom);

  // Dependence on a constraint.
  void addDependency(Constraint *constraint_);
  // The constraint that determines the body's coordinates, or null: its own velocities move it.
  const Constraint *getConstraint() const { return constraint; }
  using Element::addDependency;
  void setqRel(const talvix::VecV &q);
  void setuRel(const talvix::VecV &u);
  void setJRel(const talvix::MatV &J);
  void setjRel(const talvix::VecV &j);
  void updateGeneralizedJacobians(int j = 0);

  // Cached quantities.
  const talvix::Vec3 &evalGlobalRelativePosition() { if (updPos) updatePositions(); return WrPK; }
  const talvix::RotMat3 &getRelativeOrientation(bool check = true) const { (void)check; return APK; }
  const talvix::Vec3 &evalGlobalRelativeVelocity() { if (updVel) updateVelocities(); return WvPKrel; }
  const talvix::Vec3 &getGlobalRelativeVelocity(bool check = true) const { (void)check; return WvPKrel; }
  const talvix::Vec3 &evalGlobalRelativeAngularVelocity() { if (updVel) updateVelocities(); return WomPK; }
  const talvix::Mat3xV &evalPJTT() { if (updPJ) updateJacobians(); return PJTT; }
  const talvix::Mat3xV &evalPJRR() { if (updPJ) updateJacobians(); return PJRR; }
  const talvix::Vec3 &evalPjhT() { if (updPJ) updateJacobians(); return PjhT; }
  const talvix::Vec3 &evalPjhR() { if (updPJ) updateJacobians(); return PjhR; }
  const talvix::Vec3 &evalPjbT() { if (updPjb) updateGyroscopicAccelerations(); return PjbT; }
  const talvix::Vec3 &evalPjbR() { if (updPjb) updateGyroscopicAccelerations(); return PjbR; }
  const talvix::Vec3 &getPjbT(bool check = true) const { (void)check; return PjbT; }
  const talvix::Vec3 &getPjbR(bool check = true) const { (void)check; return PjbR; }
  const talvix::VecV &evalqTRel() { if (updq) updateGeneralizedPositions(); return qTRel; }
  const talvix::VecV &evalqRRel() { if (updq) updateGeneralizedPositions(); return qRRel; }
  const talvix::VecV &evaluTRel() { if (updu) updateGeneralizedVelocities(); return uTRel; }
  const talvix::VecV &evaluRRel() { if (updu) updateGeneralizedVelocities(); return uRRel; }
  const talvix::VecV &evalqdTRel() { if (updqd) updateDerivativeOfGeneralizedPositions(); return qdTRel; }
  const talvix::VecV &evalqdRRel() { if (updqd) updateDerivativeOfGeneralizedPositions(); return qdRRel; }
  const talvix::VecV &getqTRel(bool check = true) const { (void)check; return qTRel; }
  const talvix::VecV &getqRRel(bool check = true) const { (void)check; return qRRel; }
  const talvix::VecV &getuTRel(bool check = true) const { (void)check; return uTRel; }
  const talvix::VecV &getuRRel(bool check = true) const { (void)check; return uRRel; }
  const talvix::VecV &getqdTRel(bool check = true) const { (void)check; return qdTRel; }
  const talvix::VecV &getqdRRel(bool check = true) const { (void)check; return qdRRel; }
  const talvix::MatV &evalJRel(int j = 0) {
    if (updGJ) updateGeneralizedJacobians(0);
    if (j == 0 && !constraint && JRel[0].cols() != hSize[0]) formOwnJRel();
    return JRel[j];
  }
  const talvix::VecV &evaljRel() { if (updGJ) updateGeneralizedJacobians(0); return jRel; }
  const talvix::MatV &getJRel(int j = 0, bool check = true) const { (void)check; return JRel[j]; }
  // Writable: a constraint fills parts of the relative Jacobian in place.
  talvix::MatV &getJRel(int j = 0, bool check = true) { (void)check; return JRel[j]; }
  const talvix::VecV &getjRel(bool check = true) const { (void)check; return jRel; }

  void setGlimraRigidBody(const std::shared_ptr<Glimra::RigidBody> &body);
  void setGlimraFrameOfReference(Frame *frame) { glimraFrameOfReference = frame; }
  Frame *getGlimraFrameOfReference() const { return glimraFrameOfReference; }

 protected:
  // The steps of the stages.
  void checkAndAttach();
  void reverseFrameForKinematics();
  void sizeKinematics();
  void fixConstants();
  void transformRotationCoordinates();
  // The modeller's account of the three rotation angles at their singular position.
  std::string singularRotationText(RotationAboutThreeAxes<talvix::VecV> *rotation) const;
  // Raises that account for the rotation's own refusal of the position, any other error as it is.
  [[noreturn]] void rethrowAtSingularRotation(const JorvakError &error) const;
  // Refuses three rotation angles that have passed their singular position since the run's first
  // evaluation: the sign of their Jacobian's determinant (the volume its axes span) turned, which
  // a step can do without landing on the position itself. The refusal is a StateBeyondCoordinates:
  // at a trial state of a step the codes that can reject it try a shorter one.
  void refuseAnglesPastTheirSingularPosition();
  int rotationSide{0};  // that sign at the first evaluation; 0 before it
  talvix::Mat3xV rotationAxes;  // the angles' Jacobian for that test, sized at its first use
  void convertInertiaTensor();
  void setUpConstantMassMatrix();
  void findMassBlocks();
  void findInPlaceForms();
  // Without a constraint JRel is the unit matrix at the body's own columns, nu x hSize: formed
  // where a link first asks for it (on a chain of n bodies they would hold n²/2 numbers).
  void formOwnJRel();
  // Z's accelerations from R's (see setMotionByTreeRecursion), given Z's gyroscopic ones and u̇.
  void accelerationsFromReference(Frame *frame, const talvix::Vec3 &jP, const talvix::Vec3 &jR, const talvix::Vec &a);
  // T of the rotation's coordinate transformation at the current positions, once per state.
  const talvix::MatV &evalTR();

  double m{0};
  talvix::SymMat3 SThetaS, WThetaS;
  FixedRelativeFrame *K{nullptr};
  talvix::Vec3 PjhT, PjhR, PjbT, PjbR;
  talvix::RotMat3 APK{talvix::EYE};
  talvix::Vec3 PrPK, WrPK, WvPKrel, WomPK;
  Function<talvix::MatV(talvix::VecV)> *fTR{nullptr};
  Function<talvix::Vec3(talvix::VecV, double)> *fPrPK{nullptr};
  Function<talvix::RotMat3(talvix::VecV, double)> *fAPK{nullptr};
  FixedRelativeFrame *C;
  talvix::MatV JRel[2];
  talvix::VecV jRel;
  talvix::VecV qTRel, qRRel, uTRel, uRRel, qdTRel, qdRRel;
  talvix::Mat3xV PJTT, PJRR;
  Constraint *constraint{nullptr};
  FixedRelativeFrame *fixedR{nullptr};  // R when it is a fixed relative frame (set at unknownStage)
  const talvix::Vec3 *gravity{nullptr};  // the environment's, found at the first force evaluation
  Frame *frameForJacobianOfRotation{nullptr};
  Frame *frameForInertiaTensor{nullptr};
  talvix::RangeV iqT, iqR, iuT, iuR;
  bool translationDependentRotation{false};
  bool constJT{false}, constJR{false}, constjT{false}, constjR{false};
  bool updPjb{true}, updGJ{true}, updWTS{true};
  bool updateByReference{true};
  bool treeRecursion{false};
  GeneralizedVelocityOfRotation generalizedVelocityOfRotation{derivativeOfGeneralizedPositionOfRotation};

  // The translation and rotation when they are functions of the state alone (null
  // otherwise), called without their adaptors: their derivatives with respect to time are
  // zero, and their gyroscopic terms need only the derivative along the velocities.
  Function<talvix::Vec3(talvix::VecV)> *stateT{nullptr};
  Function<talvix::RotMat3(talvix::VecV)> *stateR{nullptr};
  // Work space of the evaluations, sized once: the hot path allocates nothing.
  talvix::Mat3xV AWRPJT, AWFPJR;  // AWR·PJT[0], AWF·PJR[0] (3 x nu)
  talvix::Mat3xV dPJTT, dPJRR;    // the derivatives of PJTT and PJRR along qd
  talvix::MatV TR;                // fTR's value
  bool updTR{true};
  // The forms of the functions that write into the storage above, where they have them
  // (through a state-dependent adaptor); null: the forms that return new matrices are used.
  InPlaceJacobians *inPlaceT{nullptr}, *inPlaceR{nullptr};
  InPlaceMatrixValue *inPlaceTR{nullptr};
  // The mass matrix is block-diagonal, with a block for the translation (columns iuT) and
  // one for the rotation (iuR): the two blocks are computed and factorised alone.
  bool blockDiagonalMass{false};

  // Last, so that the members above, which every evaluation reads, lie together.
  Frame *glimraFrameOfReference;
  KinematicFrame Z;
  InverseKineticsJoint *joint{nullptr}; // owned by the parent system
};

} // namespace Jorvak

#endif
