#ifndef JORVAK_BODIES_FLAT_BODIES_H
#define JORVAK_BODIES_FLAT_BODIES_H

// The part of the flat form (kernel/core/flat_form.h) of rigid bodies that translate along
// fixed axes: no rotation, a translation of constant Jacobian that depends on the state
// alone, a frame of reference at rest, a constant mass matrix. What is constant is taken
// once: the Jacobians of the frames the links use (their non-zero entries only), the frames'
// positions at q = 0, the factors of the mass matrices, the weights. In the phase `begin` it
// sets qd = u, starts the force vector (kept in the rows of ud) from the weights and moves the
// points that links asked for; links add their forces to the points (addForce); in the phase
// `end` each body's solve turns the force vector into ud. Every sum is the body's own in the
// same order with its exact zeros left out, so the result is the element-wise one bit for bit
// for translations along the coordinate axes, within rounding otherwise (positions are
// reassembled from the constant Jacobians).

#include <vector>

#include "kernel/core/flat_form.h"
#include "matrix/matrices.h"

namespace Jorvak {

class Frame;
class RigidBody;

class JORVAK_EXPORT FlatBodies : public FlatPart {
 public:
  // A non-zero entry of a frame's Jacobian of translation: row, column within the body's
  // block, value.
  struct Entry {
    int row, col;
    double value;
  };
  // A frame a link uses: at rest (no entries) or moved by its body's block of q and u.
  struct Point {
    double c[3];                   // position at q = 0
    int q{0}, u{0}, h{0};          // first rows of the body's blocks (u and h within ud)
    int byRow{0}, byCol{0}, n{0};  // entries ordered by row, then by column: [by, by + n)
    // A single entry (n = 1, a slider): its row, and its value a at the rows qi, ui, hi of
    // q, u and h.
    int row{0}, qi{0}, ui{0}, hi{0};
    double a{0};
  };

  explicit FlatBodies(FlatForm &form);
  //! The part of the form, made at the first request.
  static FlatBodies &of(FlatForm &form);

  //! Takes the body; false when it has no flat form.
  bool add(RigidBody *body);
  //! The point of a frame at rest or fixed on a body of the part (the same frame, the same
  //! point); -1 when the frame is neither. Asked while the form is built (z = 0).
  int pointOf(Frame *frame);
  //! The point's position and velocity are formed in the phase `begin` (positions(),
  //! velocities()); before the part completes.
  void markMoving(int point) { used[point] = 1; }

  const Point &point(int i) const { return points[i]; }
  const double *positions() const { return r.data(); }
  const double *velocities() const { return v.data(); }
  //! Adds sign·Jᵀ·F of the point to the force vector h (the rows of ud), by columns in the
  //! order of the point's entries.
  void addForce(const Point &p, const double *F, double sign, double *h) const {
    if (p.n == 1) {
      h[p.hi] += p.a * (sign * F[p.row]);
      return;
    }
    const Entry *x = entries.data() + p.byCol, *end = x + p.n;
    while (x != end) {
      const int col = x->col;
      double s = x->value * (sign * F[x->row]);
      for (++x; x != end && x->col == col; ++x) s += x->value * (sign * F[x->row]);
      h[p.h + col] += s;
    }
  }
  //! The body's index in the part, -1 when it is not one of it.
  int bodyOf(const RigidBody *body) const {
    for (size_t k = 0; k < bodyObjects.size(); ++k)
      if (bodyObjects[k] == body) return static_cast<int>(k);
    return -1;
  }
  //! Adds JCᵀ·F of body k's frame C to h, each row as (J0·F0 + J1·F1) + J2·F2, zeros included.
  void addAtC(int k, const double *F, double *h) const {
    const Body &b = bodies[k];
    if (b.unitC) {
      // JC = E: the same sums with its ones and zeros written out (1·x is x; a 0·x stays, its
      // sign and a NaN go into the sum as they do there).
      const double z0 = 0.0 * F[0], z1 = 0.0 * F[1], z2 = 0.0 * F[2];
      double *hb = h + b.h;
      hb[0] += F[0] + z1 + z2;
      hb[1] += z0 + F[1] + z2;
      hb[2] += z0 + z1 + F[2];
      return;
    }
    const double *J = &weightJacobians[b.jc];
    for (int c = 0; c < b.n; ++c) h[b.h + c] += J[3 * c] * F[0] + J[3 * c + 1] * F[1] + J[3 * c + 2] * F[2];
  }
  const RigidBody *body(int k) const { return bodyObjects[k]; }
  int getqSize() const { return qSize; }

  int phases() const override { return begin | end; }
  bool complete(FlatForm &form, std::string &reason) override;
  bool evaluate(Phase phase, double t, const double *z, double *zd) override;

 private:
  struct Body {
    int q, u, h, n;
    int L;   // the factor's n x n entries (by columns) in factors
    int jc;  // the Jacobian of translation of the frame C (3 x n by columns) in weightJacobians
    bool unitDiagonal;  // the factor's diagonal is 1: its divisions change nothing
    bool unitC{false};  // JC is the unit matrix (three columns, entries +1 and +0 bit for bit)
  };
  void updateWeights();
  void start(const double *z, double *zd);
  void solve(double *ud) const;

  DynamicSystemSolver *sys;
  std::vector<Entry> entries;
  std::vector<Point> points;
  std::vector<Frame *> pointFrames;
  std::vector<char> used;
  std::vector<Body> bodies;
  std::vector<RigidBody *> bodyObjects;
  std::vector<Body> solved;   // the bodies whose solve changes something
  std::vector<int> moving;    // the points whose positions links read
  bool qdIsU{true};           // the blocks of q and u lie alike: qd = u at once
  std::vector<double> factors;
  std::vector<double> weights;  // by rows of h
  std::vector<double> weightJacobians;
  const talvix::Vec3 *environmentGravity{nullptr};
  talvix::Vec3 gravity;
  int qSize{0};
  // Work space: positions and velocities of the points (those marked moving).
  std::vector<double> r, v;
};

} // namespace Jorvak

#endif
