#ifndef JORVAK_CORE_GRAPH_COMPOSITE_BODIES_H
#define JORVAK_CORE_GRAPH_COMPOSITE_BODIES_H

// The mass matrix of a tree of rigid bodies in relative coordinates by the composite-body
// recursion. Column c of the Jacobians of every frame below the body that owns c is one rigid
// twist carried to that frame, so M(c, d) = twist_cᵀ · (inertia of the bodies that c moves) ·
// twist_d, for d a column of that body or of one above it, and zero otherwise. That is the
// sum of the bodies' Jᵀ·m·J in exact arithmetic (not bit for bit: another order of the sums),
// formed in O(n²) for a chain of n bodies where the sum over the Jacobians' columns takes
// O(n³). The part of h of gravity and the motion's inertia forces comes from the same tree
// leaves to roots: row c is twist_cᵀ · (the forces on the bodies that c moves, about the owner's
// centre). Only each body's own twists are formed, never its frames' Jacobians: a chain that
// no link, contour or plot asks for them holds none.

#include <memory>
#include <vector>

#include "kernel/core/evaluation_clock.h"
#include "matrix/matrices.h"

namespace Jorvak {

class Object;
class RigidBody;

class GraphCompositeBodies {
 public:
  // For the objects of one tree in level order (the graph's), or null where one of them is
  // not a plain rigid body moved by its own velocities on a frame fixed on the body above it
  // (or on a frame that no object of the tree moves): a constraint, a flexible body or a
  // derived class keeps the sum over its Jacobians. The bodies of a tree it takes form their
  // frames' accelerations from their frames of reference (RigidBody::setMotionByTreeRecursion).
  static std::unique_ptr<GraphCompositeBodies> of(const std::vector<std::vector<Object *>> &levels);

  // The lower triangle of M (the graph's block, cleared) at the current state: the bodies'
  // positions, inertia tensors and the Jacobians of their frames C evaluated. Allocates nothing.
  void assemble(talvix::SymMat &M);
  // Adds the bodies' part of h (the graph's block) at the current state. Allocates nothing.
  void addh(talvix::Vec &h);

  // The articulated-body recursion (graph_articulated_bodies.cc): factorArticulated forms, leaves
  // to roots, each body's articulated inertia (its own and that of its subtree seen through
  // its joints) and the pivots of its own columns, at the current positions: the equivalent of
  // the factor of M in O(n). It throws the factorisation's std::runtime_error, with the
  // graph's row of the first column whose pivot is not positive, where M is not positive
  // definite. solveArticulated then takes x = M⁻¹·x (the graph's rows) in two passes, the
  // forces' bias leaves to roots and the accelerations roots to leaves, in O(n) without M.
  // Both allocate nothing.
  void factorArticulated();
  void solveArticulated(double *x);
  // Whether the articulated-body recursion costs less than M from the composite inertias and
  // its dense factor: the estimated operations of both at the tree's sizes (a tree of a few
  // tens of columns is cheaper by the dense factor).
  bool pays() const;

 private:
  struct Body {
    RigidBody *body;
    int parent;        // index in bodies, -1 at a root
    int first, count;  // own columns
    int end;           // one past the last body of its subtree in preorder
    double m;          // mass of the subtree
    double x[3];       // the body's centre of mass
    double X[3];       // the subtree's centre of mass
    double Theta[3][3];  // the subtree's inertia about X
    double F[3], N[3];   // the forces on the subtree, their moment about x
    // The recursion's: the articulated inertia at x (angular before linear, world axes) and a
    // spatial force and acceleration of a solve at x.
    double IA[6][6];
    double f[6], a[6];
  };
  // Per column c: the owner's twist (angular velocity, velocity at the owner's centre) and
  // the momentum it gives the owner's subtree (linear, angular about the subtree's centre).
  struct Column {
    double w[3], v[3];
    double p[3], L[3];
    int owner;
    // The recursion's: U = IA·(ω, v) of the owner and row k of the Cholesky factor of the
    // owner's pivot block D = Sᵀ·IA·S (k the column's place among the owner's).
    double U[6];
    double D[6];
  };

  // The subtrees' masses, centres and inertias, and each column's momentum (formTwists first).
  void sumSubtrees();
  // The twists at the present state, formed once for M, h and the recursion alike.
  void formTwists();
  void formColumnsOf(const Body &b);
  void fill(talvix::SymMat &M) const;

  std::vector<Body> bodies;  // in level order: a body after the one above it
  std::vector<Column> columns;
  // The pairs of M's blocks in the lower triangle: a body with columns of its own and each body
  // of its subtree with columns (itself first), in preorder.
  struct Pair {
    int a, b;
  };
  std::vector<Pair> pairs;
  StaleFlag updTwists;  // stale by the evaluation clock: the positions may have changed
};

} // namespace Jorvak

#endif
