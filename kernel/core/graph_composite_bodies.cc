#include "kernel/core/graph_composite_bodies.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/rigid_body.h"

using namespace talvix;

namespace Jorvak {

namespace {

// The body whose frame Z the frame of reference is fixed on through fixed relative frames;
// null where it is a frame that no object moves (the system's); `rigid` false where the
// chain ends on a frame of another kind held by an object (a node of a flexible body, a
// contour's point on a body, say).
const RigidBody *bodyBelow(const Frame *R, bool &rigid) {
  rigid = true;
  const Frame *f = R;
  while (auto *x = dynamic_cast<const FixedRelativeFrame *>(f)) {
    if (!x->getFrameOfReference()) break;
    f = x->getFrameOfReference();
  }
  if (!f) return nullptr;
  if (dynamic_cast<const KinematicFrame *>(f)) return dynamic_cast<const RigidBody *>(f->getParent());
  for (const Element *e = f->getParent(); e && rigid; e = e->getParent())
    rigid = !dynamic_cast<const Object *>(e);
  return nullptr;
}

void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// Summed in index order, as every sum of the recursion.
double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void copy3(const Vec3 &from, double to[3]) {
  to[0] = from(0);
  to[1] = from(1);
  to[2] = from(2);
}

} // namespace

std::unique_ptr<GraphCompositeBodies> GraphCompositeBodies::of(const std::vector<std::vector<Object *>> &levels) {
  auto tree = std::make_unique<GraphCompositeBodies>();
  std::unordered_map<const RigidBody *, int> index;
  int columnCount = 0;
  for (const auto &level : levels)
    for (Object *o : level) {
      if (typeid(*o) != typeid(RigidBody)) return nullptr;
      auto *b = static_cast<RigidBody *>(o);
      // A negative mass (refused where M is factorised) could make a subtree's mass zero while
      // its first moment is not, which a centre cannot hold: such a tree keeps the sum.
      if (b->getConstraint() || !(b->getMass() >= 0)) return nullptr;
      bool rigid = true;
      const RigidBody *below = bodyBelow(b->getFrameOfReference(), rigid);
      if (!rigid) return nullptr;
      int parent = -1;
      if (below) {
        auto it = index.find(below);
        if (it == index.end()) return nullptr;
        parent = it->second;
      }
      const int count = b->getuSize(0), first = b->gethSize(0) - count;
      // Level order: the columns above a body come before its own.
      if (parent >= 0 && first < tree->bodies[parent].first + tree->bodies[parent].count) return nullptr;
      index[b] = static_cast<int>(tree->bodies.size());
      tree->bodies.push_back(Body{b, parent, first, count, 0, 0, {}, {}, {}, {}, {}, {}, {}, {}});
      columnCount = std::max(columnCount, first + count);
    }
  const int n = static_cast<int>(tree->bodies.size());
  std::vector<std::vector<int>> children(n);
  for (int i = 0; i < n; ++i)
    if (tree->bodies[i].parent >= 0) children[tree->bodies[i].parent].push_back(i);
  // The bodies in preorder: a subtree is order[pos, end).
  std::vector<int> order, pos(n, 0), stack;
  for (int r = n - 1; r >= 0; --r)
    if (tree->bodies[r].parent < 0) stack.push_back(r);
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    pos[i] = static_cast<int>(order.size());
    order.push_back(i);
    for (auto c = children[i].rbegin(); c != children[i].rend(); ++c) stack.push_back(*c);
  }
  // A subtree ends where the next body in preorder is no longer below it.
  for (int i = n - 1; i >= 0; --i) {
    Body &b = tree->bodies[i];
    b.end = pos[i] + 1;
    for (int c : children[i]) b.end = std::max(b.end, tree->bodies[c].end);
  }
  tree->columns.assign(columnCount, Column{});
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < tree->bodies[i].count; ++k) tree->columns[tree->bodies[i].first + k].owner = i;
  for (int a = 0; a < n; ++a)
    for (int k = pos[a]; k < tree->bodies[a].end && tree->bodies[a].count; ++k)
      if (tree->bodies[order[k]].count) tree->pairs.push_back({a, order[k]});
  for (const Body &b : tree->bodies) b.body->setMotionByTreeRecursion(true);
  return tree;
}

void GraphCompositeBodies::assemble(SymMat &M) {
  formTwists();
  sumSubtrees();
  fill(M);
}

// Leaves to roots: a subtree's forces join its parent's, their moment taken about the parent's
// centre; once a body's subtree is summed, each of its columns takes its twist's part.
void GraphCompositeBodies::addh(Vec &h) {
  formTwists();
  Vec3 F(NONINIT), N(NONINIT);
  for (Body &b : bodies) {
    b.body->forcesAtC(F, N);
    copy3(b.body->getFrameC()->evalPosition(), b.x);
    copy3(F, b.F);
    copy3(N, b.N);
  }
  for (int i = static_cast<int>(bodies.size()) - 1; i >= 0; --i) {
    const Body &b = bodies[i];
    for (int k = b.first; k < b.first + b.count; ++k) {
      const Column &c = columns[k];
      h.e(k) += dot(c.v, b.F) + dot(c.w, b.N);
    }
    if (b.parent < 0) continue;
    Body &a = bodies[b.parent];
    const double d[3] = {b.x[0] - a.x[0], b.x[1] - a.x[1], b.x[2] - a.x[2]};
    double dF[3];
    cross(d, b.F, dF);
    a.F[0] += b.F[0];
    a.F[1] += b.F[1];
    a.F[2] += b.F[2];
    a.N[0] += b.N[0] + dF[0];
    a.N[1] += b.N[1] + dF[1];
    a.N[2] += b.N[2] + dF[2];
  }
}

// Leaves to roots: each subtree's mass, centre and inertia about its centre join its parent's
// (two parts m1 at x1 and m2 at x2: Θ1 + Θ2 + m1·m2/(m1 + m2)·(|d|²·E − d·dᵀ), d = x2 − x1).
// Both parts are symmetric, and so is the sum: its lower triangle is formed and mirrored. A
// body's subtree is whole once the pass reaches it (the bodies below come later in level
// order): its columns' momenta are formed there, from the twists formed before.
void GraphCompositeBodies::sumSubtrees() {
  for (Body &b : bodies) {
    b.m = b.body->getMass();
    const Vec3 &x = b.body->getFrameC()->evalPosition();
    copy3(x, b.x);
    copy3(x, b.X);
    const double *T = b.body->evalGlobalInertiaTensor().data();  // rows, the lower triangle
    b.Theta[0][0] = T[0];
    b.Theta[1][0] = b.Theta[0][1] = T[3];
    b.Theta[1][1] = T[4];
    b.Theta[2][0] = b.Theta[0][2] = T[6];
    b.Theta[2][1] = b.Theta[1][2] = T[7];
    b.Theta[2][2] = T[8];
  }
  for (int i = static_cast<int>(bodies.size()) - 1; i >= 0; --i) {
    const Body &b = bodies[i];
    formColumnsOf(b);
    if (b.parent < 0) continue;
    Body &a = bodies[b.parent];
    const double m = a.m + b.m;
    if (m == 0) {
      for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) a.Theta[r][s] += b.Theta[r][s];
      continue;
    }
    const double d[3] = {b.X[0] - a.X[0], b.X[1] - a.X[1], b.X[2] - a.X[2]};
    const double mu = a.m * b.m / m, dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    a.Theta[0][0] += b.Theta[0][0] + mu * (dd - d[0] * d[0]);
    a.Theta[1][1] += b.Theta[1][1] + mu * (dd - d[1] * d[1]);
    a.Theta[2][2] += b.Theta[2][2] + mu * (dd - d[2] * d[2]);
    a.Theta[0][1] = a.Theta[1][0] += b.Theta[1][0] + mu * (0. - d[1] * d[0]);
    a.Theta[0][2] = a.Theta[2][0] += b.Theta[2][0] + mu * (0. - d[2] * d[0]);
    a.Theta[1][2] = a.Theta[2][1] += b.Theta[2][1] + mu * (0. - d[2] * d[1]);
    const double share = b.m / m;
    a.X[0] += share * d[0];
    a.X[1] += share * d[1];
    a.X[2] += share * d[2];
    a.m = m;
  }
}

// Each own column's twist at the owner's centre (its frame C's Jacobians' column, not formed).
void GraphCompositeBodies::formTwists() {
  if (!updTwists) return;
  for (const Body &b : bodies)
    for (int k = 0; k < b.count; ++k) {
      Column &c = columns[b.first + k];
      b.body->twistOfOwnVelocityAtC(k, c.w, c.v);
    }
  updTwists = false;
}

// The momentum of the owner's subtree moved by each own column: p = m·(v + ω × (X − x)), L = Θ·ω.
void GraphCompositeBodies::formColumnsOf(const Body &b) {
  const double r[3] = {b.X[0] - b.x[0], b.X[1] - b.x[1], b.X[2] - b.x[2]};
  for (int k = b.first; k < b.first + b.count; ++k) {
    Column &c = columns[k];
    double wr[3];
    cross(c.w, r, wr);
    c.p[0] = b.m * (c.v[0] + wr[0]);
    c.p[1] = b.m * (c.v[1] + wr[1]);
    c.p[2] = b.m * (c.v[2] + wr[2]);
    c.L[0] = dot(b.Theta[0], c.w);
    c.L[1] = dot(b.Theta[1], c.w);
    c.L[2] = dot(b.Theta[2], c.w);
  }
}

// Column d of body a, row c of a body i of a's subtree (c ≥ d): M(c, d) = p_c·v_d + (L_c +
// (X_i − x_a) × p_c)·ω_d, the momentum's moment taken about a's centre, where v_d is: the
// moment once for every column of a.
// A pair of bodies of one column each (a revolute or prismatic joint each, the common case)
// takes its one entry without the loops.
void GraphCompositeBodies::fill(SymMat &M) const {
  const Column *column = columns.data();
  double *data = M.data();
  const int ld = M.ldim();
  for (const Pair &pair : pairs) {
    const Body &a = bodies[pair.a], &b = bodies[pair.b];
    const double r[3] = {b.X[0] - a.x[0], b.X[1] - a.x[1], b.X[2] - a.x[2]};
    const auto momentAboutA = [&r](const Column &cc, double L[3]) {
      double rp[3];
      cross(r, cc.p, rp);
      L[0] = cc.L[0] + rp[0];
      L[1] = cc.L[1] + rp[1];
      L[2] = cc.L[2] + rp[2];
    };
    const auto entry = [](const Column &cc, const double L[3], const Column &cd) {
      return dot(cc.p, cd.v) + L[0] * cd.w[0] + L[1] * cd.w[1] + L[2] * cd.w[2];
    };
    if (a.count == 1 && b.count == 1) {
      const Column &cc = column[b.first];
      double L[3];
      momentAboutA(cc, L);
      data[b.first + a.first * ld] = entry(cc, L, column[a.first]);
      continue;
    }
    for (int c = b.first; c < b.first + b.count; ++c) {
      const Column &cc = column[c];
      double L[3];
      momentAboutA(cc, L);
      // Of a's own columns, those up to c: the lower triangle.
      const int dEnd = pair.a == pair.b ? c + 1 : a.first + a.count;
      for (int d = a.first; d < dEnd; ++d) data[c + d * ld] = entry(cc, L, column[d]);
    }
  }
}

} // namespace Jorvak
