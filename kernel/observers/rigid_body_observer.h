#ifndef JORVAK_OBSERVERS_RIGID_BODY_OBSERVER_H
#define JORVAK_OBSERVERS_RIGID_BODY_OBSERVER_H

// RigidBodyObserver: the kinetics of one rigid body from its mass, its inertia tensor and
// the motion of its frame C (centre of gravity S), in world coordinates:
//   weight W = m g; momentum p = m v_S and its derivative m a_S;
//   angular momentum about the origin of the frame of reference R
//     L = Θ_W ω + r_RS × m (v_S − v_R),  L̇ = Θ_W ψ + ω × Θ_W ω + r_RS × m (a_S − a_R);
//   the instantaneous screw axis: the point r_S + (ω × v_S)/|ω|² nearest to S and the
//     direction ω/|ω| (for |ω| <= 1e-8 the point S and a zero direction);
//   kinetic, potential and total energy T = ½(m v_S·v_S + ω·Θ_W ω), V = −m g·r_S, T + V;
//   with inverse kinetics, the force and moment of the body's joint (index 1 on the body).
// Vector columns are written in the axes of the output frame (default the solver's "I"),
// energies as plain columns (plot feature `energy`); every vector can be drawn as an arrow.
// A plot step allocates nothing.

#include <memory>
#include <string>
#include <vector>

#include "kernel/observers/observer.h"

namespace Jorvak {

class RigidBody;
class GlimraInteractionArrow;

//! Switches the energy columns of the rigid body observer on.
extern JORVAK_EXPORT const PlotFeatureEnum energy;

class JORVAK_EXPORT RigidBodyObserver : public Observer {
 public:
  explicit RigidBodyObserver(const std::string &name = "");
  ~RigidBodyObserver() override;

  void plot() override;
  //! Throws "(RigidBodyObserver::init()): inverse kinetics not enabled" at the last stage
  //! when joint arrows are asked for without inverse kinetics.
  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  // Elements of this system only (refused naming both systems; checked again at the
  // initialisation, where an observer given them before it was added is checked).
  void setRigidBody(RigidBody *body_);
  void setFrameOfReference(Frame *frame);
  void setOutputFrame(Frame *frame);

 protected:
  // The quantities of one plot step, world coordinates.
  void computeQuantities();

  RigidBody *body{nullptr};
  Frame *frameOfReference{nullptr};
  Frame *outputFrame{nullptr};
  std::shared_ptr<GlimraInteractionArrow> glmrJointForce, glmrJointMoment;
  // Weight, axis of rotation, momentum, angular momentum, their derivatives.
  enum Single { weightArrow = 0, axisArrow, momentumArrow, angularMomentumArrow, derivativeOfMomentumArrow,
                derivativeOfAngularMomentumArrow };
  std::shared_ptr<GlimraArrow> glmrSingle[6];
  std::vector<std::shared_ptr<Glimra::Arrow>> glimraJointForce, glimraJointMoment;
  std::shared_ptr<Glimra::Arrow> glimraSingle[6];
  std::string saved_rigidBody, saved_frameOfReference, saved_outputFrame;

  // Fixed in the plotting stage.
  bool plotOn{false}, drawOn{false}, jointColumns{false}, energyOn{false}, columns[7]{};
  int nJ{0};
  const talvix::Vec3 *gravity{nullptr};

  // One plot step's values.
  talvix::Vec3 W, p, L, pd, Ld, rA, e;
  double T{0}, V{0};
};

} // namespace Jorvak

#endif
