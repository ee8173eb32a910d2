#ifndef JORVAK_CORE_LEAN_EVALUATION_H
#define JORVAK_CORE_LEAN_EVALUATION_H

// A flat form of the state derivative for a system of bodies that translate along fixed
// axes (rigid bodies without rotation, translations of constant Jacobian that depend on the
// state alone, frames of reference at rest, constant mass matrices), joined by spring-dampers
// and nothing else. What is constant is taken once when the form is built: the Jacobians of
// the frames the links use (their non-zero entries only), the frames' positions at q = 0,
// the factors of the bodies' mass matrices. An evaluation then runs over plain arrays:
// frame positions and velocities, the links' forces, the force vector, the solves. It reads
// the state it is given and keeps nothing in the elements' caches. Every sum is the
// elements' own in the same order with its exact zeros left out, so the result is the
// element-wise one bit for bit for translations along the coordinate axes, within rounding
// otherwise (positions are reassembled from the constant Jacobians).

#include <memory>
#include <vector>

#include "matrix/matrices.h"

namespace Jorvak {

class DynamicSystemSolver;
class Frame;
class Object;
class RigidBody;
class LinearSpringDamperForce;
class SpringDamper;

class LeanEvaluation {
 public:
  // The flat form of sys (initialised), or null when an element of it has none.
  static std::unique_ptr<LeanEvaluation> build(DynamicSystemSolver &sys);

  // zd at the state z (zSize values each); false, with zd unfinished, at a state the flat
  // form leaves to the elements (a spring whose frames' origins coincide).
  bool evalzd(const double *z, double *zd);

 private:
  // A non-zero entry of a frame's Jacobian of translation: row, column within the body's
  // block, value.
  struct Entry {
    int row, col;
    double value;
  };
  // A frame a link uses: at rest (no entries) or moved by its body's block of q and u.
  struct FramePoint {
    double c[3];                // position at q = 0
    int q{0}, u{0}, h{0};       // first rows of the body's blocks
    int byRow{0}, byCol{0}, n{0};  // entries ordered by row, then by column: [by, by + n)
    // A single entry (n = 1, a slider): its row, and its value a at the rows qi, ui, hi of
    // q, u and h.
    int row{0}, qi{0}, ui{0}, hi{0};
    double a{0};
  };
  struct Body {
    int q, u, h, n;
    int L;   // the factor's n x n entries (by columns) in factors
    int jc;  // the Jacobian of translation of the frame C (3 x n by columns) in weightJacobians
    bool unitDiagonal;  // the factor's diagonal is 1: its divisions change nothing
  };
  // One end of a spring along a line: a slider's point (moving) or a point at rest, its
  // coordinate on the line at q = 0 and the entry of its Jacobian.
  struct End {
    bool moving;
    int qi, ui, hi;
    double c, a;
  };
  struct Spring {
    int p0, p1;  // frame points
    SpringDamper *link;
    const void *law;                          // the link's law when last classified
    const LinearSpringDamperForce *linear;    // that law when it is the linear one
    // Along a line: both ends on one axis (sliders of one direction or points at rest on
    // their line), the other coordinates equal; then only that row moves.
    bool line;
    int row;
    End end[2];
  };

  // Takes the bodies, the links and their frames; false when one has no flat form.
  bool collect(DynamicSystemSolver &sys);
  int pointOf(DynamicSystemSolver &sys, Frame *frame);
  bool addBody(DynamicSystemSolver &sys, Object *object);
  void updateWeights();

  DynamicSystemSolver *sys{nullptr};
  std::vector<Entry> entries;
  std::vector<FramePoint> points;
  std::vector<Frame *> pointFrames;
  std::vector<Body> bodies;
  std::vector<RigidBody *> bodyObjects;
  std::vector<Spring> springs;
  std::vector<Body> solved;   // the bodies whose solve changes something
  std::vector<int> moving;     // the points on bodies that springs off a line use
  bool qdIsU{true};            // the blocks of q and u lie alike: qd = u at once
  std::vector<double> factors;
  std::vector<double> weights;  // by rows of h
  std::vector<double> weightJacobians;
  const talvix::Vec3 *environmentGravity{nullptr};
  talvix::Vec3 gravity;
  int qSize{0}, hSize{0};
  // Work space: positions and velocities of the points (those of the springs off a line).
  std::vector<double> r, v;
};

} // namespace Jorvak

#endif
