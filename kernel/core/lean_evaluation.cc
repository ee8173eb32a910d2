/*
 * Evaluates the state derivative of a simple model, translating rigid bodies joined by spring
 * dampers, from flat arrays instead of the object graph. build checks that the model fits, sets
 * the state to zero for a while and lets collect copy constant Jacobians, mass factors and point
 * offsets; a null result means the model does not fit. evalzd then works from these copies:
 * weights, point positions, spring forces, and finally a solve per body. Bodies must be collected
 * before springs, because a spring's end frames are looked up among the bodies already taken.
 */
#include "kernel/core/lean_evaluation.h"

#include <algorithm>
#include <typeinfo>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/function_adaptors.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/functions/force/spring_damper_force.h"
#include "kernel/links/spring_damper.h"

using namespace talvix;

namespace Jorvak {

namespace {

// A frame at rest: the system's frame I or a chain of the system's fixed relative frames
// down to it.
bool atRest(DynamicSystemSolver &sys, Frame *f) {
  // The depth limit ends the walk with false should the frames of reference form a loop.
  for (int depth = 0; f && depth < 10000; ++depth) {
    // A frame held by a body has no DynamicSystem as its parent and so is refused at once, even if
    // it is a fixed relative frame.
    if (!dynamic_cast<DynamicSystem *>(f->getParent())) return false;
    if (f == sys.getFrameI()) return true;
    auto *fixed = dynamic_cast<FixedRelativeFrame *>(f);
    if (!fixed) return false;
    f = fixed->getFrameOfReference();
  }
  return false;
}

} // namespace

// Takes a body only if its motion is linear in its own coordinates: constant mass matrix, no
// rotation, a translation with constant derivative and a frame of reference at rest. A refusal may
// leave factors already appended, which does no harm because collect stops there and build drops
// the whole object.
bool LeanEvaluation::addBody(DynamicSystemSolver &s, Object *object) {
  if (typeid(*object) != typeid(RigidBody)) return false;
  auto *b = static_cast<RigidBody *>(object);
  if (b->hasNonCostantMassMatrix() || b->getRotation() || b->transformCoordinates()) return false;
  if (auto *f = b->getTranslation())
    if (!dynamic_cast<StateDependentFunction<Vec3> *>(f) || !f->constParDer1()) return false;
  if (!atRest(s, b->getFrameOfReference())) return false;
  const int n = b->getqSize();
  // Equal indices and sizes for h and u are what lets evalzd gather forces in the slots of the
  // accelerations and solve them in place.
  if (n > 8 || b->gethInd(0) != b->getuInd(0) || b->getuSize(0) != n || b->gethSize(0) != n || b->getLLM().size() != n) return false;
  Body body{b->getqInd(), b->getuInd(0), b->gethInd(0), n, static_cast<int>(factors.size()),
            static_cast<int>(weightJacobians.size()), true};
  const SymMat &L = b->getLLM();
  // With a diagonal of ones the solve can skip its divisions.
  for (int i = 0; i < n; ++i) body.unitDiagonal = body.unitDiagonal && L.ej(i, i) == 1;
  // The factor is stored column by column with zeros above the diagonal, so L(i, j) sits at j * n
  // + i from the body's offset. For n = 2 the order is L00, L10, 0, L11.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) factors.push_back(i >= j ? L.ej(i, j) : 0);
  const Mat3xV &JC = b->getFrameC()->evalJacobianOfTranslation(0);
  if (JC.cols() != n) return false;
  // Three values per coordinate, one column after the other; updateWeights reads them as J[3 * c +
  // i].
  for (int c = 0; c < n; ++c)
    for (int i = 0; i < 3; ++i) weightJacobians.push_back(JC(i, c));
  bodies.push_back(body);
  bodyObjects.push_back(b);
  return true;
}

// Gives the index of the point for a frame, or -1 where the frame neither rests nor is fixed on a
// collected body. Springs that share a frame share its point, so its position is computed once. A
// point at rest keeps its entry count n at zero.
int LeanEvaluation::pointOf(DynamicSystemSolver &s, Frame *frame) {
  for (size_t i = 0; i < pointFrames.size(); ++i)
    if (pointFrames[i] == frame) return static_cast<int>(i);
  FramePoint p;
  if (!atRest(s, frame)) {
    // A frame fixed on a body of the form, moved by that body's block alone.
    if (!dynamic_cast<FixedRelativeFrame *>(frame)) return -1;
    size_t k = 0;
    while (k < bodyObjects.size() && bodyObjects[k] != frame->getParent()) ++k;
    if (k == bodyObjects.size()) return -1;
    const Body &b = bodies[k];
    const Mat3xV &J = frame->evalJacobianOfTranslation(0);
    const Mat3xV &JR = frame->evalJacobianOfRotation(0);
    if (J.cols() != b.n || JR.cols() != b.n) return -1;
    // A rotating frame would make the position nonlinear in q, so each entry of the rotational
    // Jacobian must be exactly zero.
    for (int c = 0; c < b.n; ++c)
      for (int i = 0; i < 3; ++i)
        if (JR(i, c) != 0) return -1;
    p.q = b.q;
    p.u = b.u;
    p.h = b.h;
    // The nonzero entries are stored twice, n of them each time: by rows for positions and
    // velocities, then by columns for the forces, where add relies on entries of one coordinate
    // being adjacent.
    p.byRow = static_cast<int>(entries.size());
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < b.n; ++c)
        if (J(i, c) != 0) entries.push_back({i, c, J(i, c)});
    p.n = static_cast<int>(entries.size()) - p.byRow;
    // A point moved by one coordinate along one axis gets direct indices. With q = 4 and its
    // single entry 1 at row 2, column 1, qi is 5 and only component 2 of its position ever
    // changes.
    if (p.n == 1) {
      const Entry &x = entries[p.byRow];
      p.row = x.row;
      p.qi = p.q + x.col;
      p.ui = p.u + x.col;
      p.hi = p.h + x.col;
      p.a = x.value;
    }
    p.byCol = static_cast<int>(entries.size());
    for (int c = 0; c < b.n; ++c)
      for (int i = 0; i < 3; ++i)
        if (J(i, c) != 0) entries.push_back({i, c, J(i, c)});
  }
  points.push_back(p);
  pointFrames.push_back(frame);
  return static_cast<int>(points.size()) - 1;
}

std::unique_ptr<LeanEvaluation> LeanEvaluation::build(DynamicSystemSolver &s) {
  // Whatever would need more than bodies and links, such as constraints, set-valued laws or extra
  // states x, rules the model out before the state is touched.
  if (!s.getDynamicSystems().empty() || !s.getConstraints().empty() || !s.getInverseKineticsLinks().empty() ||
      !s.getModels().empty() || !s.getSetValuedLinks().empty() || !s.getLinksWithStopVector().empty() ||
      s.getxSize() != 0 || s.getlaSize() != 0)
    return nullptr;
  std::unique_ptr<LeanEvaluation> lean(new LeanEvaluation);
  lean->sys = &s;
  lean->qSize = s.getqSize();
  lean->hSize = s.gethSize(0);
  // The state must consist of q followed by u, both of the same length, since evalzd splits z and
  // zd in the middle.
  if (lean->qSize != s.getuSize(0) || lean->hSize != lean->qSize || s.getzSize() != 2 * lean->qSize) return nullptr;
  // The Jacobians are constant; the positions at q = 0 are the points' offsets.
  Vec &z = s.getState();
  const std::vector<double> saved(z.begin(), z.end());
  z.init(0);
  // Cached results belong to the old state and must be dropped, both here, before collecting at
  // zero, and again after the saved state is back.
  s.resetUpToDate();
  const bool built = lean->collect(s);
  for (int i = 0; i < z.size(); ++i) z(i) = saved[i];
  s.resetUpToDate();
  if (!built) return nullptr;
  // The address is kept, not just the value, so that evalzd can notice a later change of gravity.
  // It must be set before updateWeights reads through it.
  lean->environmentGravity = &s.getJorvakEnvironment()->getAccelerationOfGravity();
  lean->updateWeights();
  return lean;
}

bool LeanEvaluation::collect(DynamicSystemSolver &s) {
  for (Object *o : s.getObjects())
    if (!addBody(s, o)) return false;
  for (Link *l : s.getLinks()) {
    if (typeid(*l) != typeid(SpringDamper)) return false;
    auto *sd = static_cast<SpringDamper *>(l);
    const int p0 = pointOf(s, sd->getFrame(0)), p1 = pointOf(s, sd->getFrame(1));
    if (p0 < 0 || p1 < 0) return false;
    springs.push_back({p0, p1, sd, nullptr, nullptr, false, 0, {}});
  }
  const size_t np = points.size();
  r.assign(3 * np, 0.0);
  v.assign(3 * np, 0.0);
  // The components of r and v that do not move are written only here, so evalzd can leave them
  // alone.
  for (size_t i = 0; i < np; ++i) {
    const Vec3 &c = pointFrames[i]->evalPosition();
    for (int k = 0; k < 3; ++k) points[i].c[k] = r[3 * i + k] = c(k);
  }
  std::vector<bool> used(np, false);
  for (Spring &sp : springs) {
    const FramePoint *P[2] = {&points[sp.p0], &points[sp.p1]};
    // A spring can be reduced to one axis only if each end has at most one entry, at least one end
    // moves, and two moving ends move along the same axis. Otherwise its points must be computed
    // in full.
    if (P[0]->n > 1 || P[1]->n > 1 || (P[0]->n == 0 && P[1]->n == 0) ||
        (P[0]->n && P[1]->n && P[0]->row != P[1]->row)) {
      used[sp.p0] = used[sp.p1] = true;
      continue;
    }
    sp.row = P[0]->n ? P[0]->row : P[1]->row;
    sp.line = true;
    // The ends must also have equal offsets on the other two axes. Ends at (0, 1, 0) and (5, 1, 0)
    // moving along axis 0 qualify; with (5, 2, 0) the spring would be oblique.
    for (int k = 0; k < 3; ++k)
      if (k != sp.row && P[1]->c[k] - P[0]->c[k] != 0) sp.line = false;
    if (!sp.line) {
      used[sp.p0] = used[sp.p1] = true;
      continue;
    }
    for (int j = 0; j < 2; ++j)
      sp.end[j] = {P[j]->n == 1, P[j]->qi, P[j]->ui, P[j]->hi, P[j]->c[sp.row], P[j]->a};
  }
  // Only points used by a spring outside the one-axis case are recomputed in each evaluation; the
  // one-axis springs work out their ends themselves.
  for (size_t i = 0; i < np; ++i)
    if (points[i].n && used[i]) moving.push_back(static_cast<int>(i));
  qdIsU = true;
  for (const Body &b : bodies) {
    qdIsU = qdIsU && b.q == b.u;
    if (b.n > 1 || !b.unitDiagonal) solved.push_back(b);
  }
  weights.assign(hSize, 0.0);
  return true;
}

// The weight's share of each body's force vector, as the body adds it: JCᵀ·(g·m), the
// gyroscopic terms being zero.
void LeanEvaluation::updateWeights() {
  gravity = *environmentGravity;
  for (size_t k = 0; k < bodies.size(); ++k) {
    const Body &b = bodies[k];
    // For a mass of 2, gravity (0, -10, 0) and a Jacobian column (0, 1, 0), the row of h receives
    // -20.
    const Vec3 F = gravity * bodyObjects[k]->getMass();
    const double *J = &weightJacobians[b.jc];
    for (int c = 0; c < b.n; ++c) {
      double s = 0;
      bool first = true;
      for (int i = 0; i < 3; ++i)
        if (J[3 * c + i] != 0) {
          s = first ? J[3 * c + i] * F(i) : s + J[3 * c + i] * F(i);
          first = false;
        }
      weights[b.h + c] = s;
    }
  }
}

// Writes the derivative of z into zd and returns false as soon as a spring's force cannot be
// formed, in which case zd is only partly computed. The arrays must not overlap, since u is still
// read while the forces are gathered in zd.
bool LeanEvaluation::evalzd(const double *z, double *zd) {
  const double *q = z, *u = z + qSize;
  double *qd = zd, *ud = zd + qSize;
  const Vec3 &g = *environmentGravity;
  if (g(0) != gravity(0) || g(1) != gravity(1) || g(2) != gravity(2)) updateWeights();
  // qd = T·u with T = E; h is gathered in place of the accelerations (the rows of h and u
  // agree), starting from the weights.
  if (qdIsU)
    std::copy(u, u + qSize, qd);
  else
    for (const Body &b : bodies) std::copy(u + b.u, u + b.u + b.n, qd + b.q);
  double *hh = ud;
  std::copy(weights.begin(), weights.end(), hh);
  const Entry *e = entries.data();
  double *rr = r.data(), *vv = v.data();
  for (int i : moving) {
    const FramePoint &p = points[i];
    double *ri = rr + 3 * i, *vi = vv + 3 * i;
    if (p.n == 1) {
      // The other rows keep their constant values of the start: c and 0.
      ri[p.row] = p.c[p.row] + p.a * q[p.qi];
      vi[p.row] = p.a * u[p.ui];
      continue;
    }
    double rp[3] = {p.c[0], p.c[1], p.c[2]}, vp[3] = {0, 0, 0};
    for (const Entry *x = e + p.byRow, *end = x + p.n; x != end; ++x) {
      rp[x->row] += x->value * q[p.q + x->col];
      vp[x->row] += x->value * u[p.u + x->col];
    }
    for (int k = 0; k < 3; ++k) {
      ri[k] = rp[k];
      vi[k] = vp[k];
    }
  }
  // Link by link, each adds its forces to its two frames in turn, as the links do.
  auto add = [&](const FramePoint &p, const double *Fp, double sign) {
    if (p.n == 1) {
      hh[p.hi] += p.a * (sign * Fp[p.row]);
      return;
    }
    const Entry *x = e + p.byCol, *end = x + p.n;
    // Sums the rows of one coordinate first and adds the result to h once, then goes on to the
    // next column.
    while (x != end) {
      const int col = x->col;
      double s = x->value * (sign * Fp[x->row]);
      for (++x; x != end && x->col == col; ++x) s += x->value * (sign * Fp[x->row]);
      hh[p.h + col] += s;
    }
  };
  for (Spring &s : springs) {
    // The law is fetched anew for each evaluation because it may be replaced; the type test is
    // repeated only when the pointer differs from the last one seen.
    const SpringDamper::ForceLaw *law = s.link->getForceFunction();
    if (law != s.law) {
      s.law = law;
      s.linear = law && typeid(*law) == typeid(LinearSpringDamperForce)
                     ? static_cast<const LinearSpringDamperForce *>(law)
                     : nullptr;
    }
    const LinearSpringDamperForce *lin = s.linear;
    double F[3];
    if (s.line) {
      // The positions and velocities of the points' row, as the points' pass computes them;
      // the other rows agree at both ends and do not move.
      const End &a = s.end[0], &b = s.end[1];
      const double x0 = a.moving ? a.c + a.a * q[a.qi] : a.c, x1 = b.moving ? b.c + b.a * q[b.qi] : b.c;
      const double w0 = a.moving ? a.a * u[a.ui] : 0, w1 = b.moving ? b.a * u[b.ui] : 0;
      const double x = x1 - x0, ax = std::abs(x);
      // Lengths near zero, where the direction is undefined, and huge ones go to the general
      // function below.
      if (lin && ax > 1e-13 && ax < 1e150) {
        // The axis case of forceOfRelativeMotion with the one row.
        const double sign = x > 0 ? 1 : -1;
        // The rate of elongation is the relative velocity times the direction. With ends at 0 and
        // -3 and an unloaded length of 2, the elongation is 1 and sign is -1; if the law gives 10,
        // lambda is -10 and f is 10. End 1 is then pushed by +10 and end 0 by -10, towards each
        // other.
        const double lambda = -lin->value(ax - s.link->getUnloadedLength(), sign * (w1 - w0));
        const double f = sign * lambda;
        if (a.moving) hh[a.hi] += a.a * -f;
        if (b.moving) hh[b.hi] += b.a * f;
        continue;
      }
      double dr[3] = {0, 0, 0}, dv[3] = {0, 0, 0};
      dr[s.row] = x;
      dv[s.row] = w1 - w0;
      if (!(lin ? s.link->forceOfRelativeMotion(dr, dv, F, [lin](double y, double z) { return lin->value(y, z); })
                : s.link->forceOfRelativeMotion(dr, dv, F)))
        return false;
      if (a.moving) hh[a.hi] += a.a * -F[s.row];
      if (b.moving) hh[b.hi] += b.a * F[s.row];
      continue;
    }
    const double *r0 = rr + 3 * s.p0, *r1 = rr + 3 * s.p1, *v0 = vv + 3 * s.p0, *v1 = vv + 3 * s.p1;
    const double dr[3] = {r1[0] - r0[0], r1[1] - r0[1], r1[2] - r0[2]};
    const double dv[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
    if (!(lin ? s.link->forceOfRelativeMotion(dr, dv, F, [lin](double y, double z) { return lin->value(y, z); })
              : s.link->forceOfRelativeMotion(dr, dv, F)))
      return false;
    const FramePoint &p0 = points[s.p0], &p1 = points[s.p1];
    if (p0.n) add(p0, F, -1);
    if (p1.n) add(p1, F, 1);
  }
  sys->checkExitRequest();
  // ud = M⁻¹·(h + r) per body, r = 0, by the substitutions of the body's own solve; a body of
  // one coordinate and unit mass has nothing to solve.
  for (const Body &b : solved) {
    double *x = ud + b.u;
    const double *L = &factors[b.L];
    // Forward substitution with L, then backward with its transpose, overwriting forces by
    // accelerations. For L = (2, 0; 1, 3) and forces (4, 11), the first pass gives (2, 3) and the
    // second (0.5, 1).
    for (int i = 0; i < b.n; ++i) {
      double s = x[i];
      for (int k = 0; k < i; ++k) s -= L[k * b.n + i] * x[k];
      x[i] = b.unitDiagonal ? s : s / L[i * b.n + i];
    }
    for (int i = b.n - 1; i >= 0; --i) {
      double s = x[i];
      for (int k = i + 1; k < b.n; ++k) s -= L[i * b.n + k] * x[k];
      x[i] = b.unitDiagonal ? s : s / L[i * b.n + i];
    }
  }
  return true;
}

} // namespace Jorvak
