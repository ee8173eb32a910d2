#include "kernel/bodies/flat_bodies.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/function_adaptors.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"

using namespace talvix;

namespace Jorvak {

namespace {

const char key = 0;

// A frame at rest: the system's frame I or a chain of the system's fixed relative frames
// down to it.
bool atRest(DynamicSystemSolver &sys, Frame *f) {
  for (int depth = 0; f && depth < 10000; ++depth) {
    if (!dynamic_cast<DynamicSystem *>(f->getParent())) return false;
    if (f == sys.getFrameI()) return true;
    auto *fixed = dynamic_cast<FixedRelativeFrame *>(f);
    if (!fixed) return false;
    f = fixed->getFrameOfReference();
  }
  return false;
}

} // namespace

FlatBodies::FlatBodies(FlatForm &form) : sys(&form.getSystem()) {}

FlatBodies &FlatBodies::of(FlatForm &form) { return form.part<FlatBodies>(&key); }

// A class derived from the rigid body offers its own form: it may add terms of its own.
bool RigidBody::addToFlatForm(FlatForm &form) {
  return typeid(*this) == typeid(RigidBody) && FlatBodies::of(form).add(this);
}

bool FlatBodies::add(RigidBody *b) {
  if (b->hasNonCostantMassMatrix() || b->getRotation() || b->transformCoordinates()) return false;
  if (auto *f = b->getTranslation())
    if (!dynamic_cast<StateDependentFunction<Vec3> *>(f) || !f->constParDer1()) return false;
  if (!atRest(*sys, b->getFrameOfReference())) return false;
  const int n = b->getqSize();
  if (n > 8 || b->gethInd(0) != b->getuInd(0) || b->getuSize(0) != n || b->gethSize(0) != n || b->getLLM().size() != n)
    return false;
  Body body{b->getqInd(), b->getuInd(0), b->gethInd(0), n, static_cast<int>(factors.size()),
            static_cast<int>(weightJacobians.size()), true};
  const SymMat &L = b->getLLM();
  for (int i = 0; i < n; ++i) body.unitDiagonal = body.unitDiagonal && L.ej(i, i) == 1;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) factors.push_back(i >= j ? L.ej(i, j) : 0);
  const Mat3xV &JC = b->getFrameC()->evalJacobianOfTranslation(0);
  if (JC.cols() != n) return false;
  body.unitC = n == 3;
  for (int c = 0; c < n; ++c)
    for (int i = 0; i < 3; ++i) {
      const double unit = i == c ? 1.0 : 0.0, e = JC(i, c);
      body.unitC = body.unitC && std::memcmp(&e, &unit, sizeof e) == 0;
      weightJacobians.push_back(e);
    }
  bodies.push_back(body);
  bodyObjects.push_back(b);
  return true;
}

int FlatBodies::pointOf(Frame *frame) {
  for (size_t i = 0; i < pointFrames.size(); ++i)
    if (pointFrames[i] == frame) return static_cast<int>(i);
  Point p;
  if (!atRest(*sys, frame)) {
    // A frame fixed on a body of the part, moved by that body's block alone.
    if (!dynamic_cast<FixedRelativeFrame *>(frame)) return -1;
    size_t k = 0;
    while (k < bodyObjects.size() && bodyObjects[k] != frame->getParent()) ++k;
    if (k == bodyObjects.size()) return -1;
    const Body &b = bodies[k];
    const Mat3xV &J = frame->evalJacobianOfTranslation(0);
    const Mat3xV &JR = frame->evalJacobianOfRotation(0);
    if (J.cols() != b.n || JR.cols() != b.n) return -1;
    for (int c = 0; c < b.n; ++c)
      for (int i = 0; i < 3; ++i)
        if (JR(i, c) != 0) return -1;
    p.q = b.q;
    p.u = b.u;
    p.h = b.h;
    p.byRow = static_cast<int>(entries.size());
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < b.n; ++c)
        if (J(i, c) != 0) entries.push_back({i, c, J(i, c)});
    p.n = static_cast<int>(entries.size()) - p.byRow;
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
  // The form is built at z = 0: the position now is the offset.
  const Vec3 &c = frame->evalPosition();
  for (int k = 0; k < 3; ++k) p.c[k] = c(k);
  points.push_back(p);
  pointFrames.push_back(frame);
  used.push_back(0);
  return static_cast<int>(points.size()) - 1;
}

bool FlatBodies::complete(FlatForm &form, std::string &reason) {
  qSize = sys->getqSize();
  if (sys->getuSize(0) != qSize || sys->gethSize(0) != qSize) {
    reason = "rigid bodies whose velocities and forces do not lie alike";
    return false;
  }
  const size_t np = points.size();
  r.assign(3 * np, 0.0);
  v.assign(3 * np, 0.0);
  for (size_t i = 0; i < np; ++i) {
    for (int k = 0; k < 3; ++k) r[3 * i + k] = points[i].c[k];
    if (points[i].n && used[i]) moving.push_back(static_cast<int>(i));
  }
  qdIsU = true;
  for (const Body &b : bodies) {
    qdIsU = qdIsU && b.q == b.u;
    if (b.n > 1 || !b.unitDiagonal) solved.push_back(b);
    if (!form.claim(b.q, b.n) || !form.claim(qSize + b.u, b.n)) {
      reason = "rigid bodies whose rows of z overlap";
      return false;
    }
  }
  weights.assign(qSize, 0.0);
  environmentGravity = &sys->getJorvakEnvironment()->getAccelerationOfGravity();
  updateWeights();
  return true;
}

// The weight's share of each body's force vector, as the body adds it: JCᵀ·(g·m), the
// gyroscopic terms being zero.
void FlatBodies::updateWeights() {
  gravity = *environmentGravity;
  for (size_t k = 0; k < bodies.size(); ++k) {
    const Body &b = bodies[k];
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

bool FlatBodies::evaluate(Phase phase, double, const double *z, double *zd) {
  if (phase == begin)
    start(z, zd);
  else
    solve(zd + qSize);
  return true;
}

void FlatBodies::start(const double *z, double *zd) {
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
  std::copy(weights.begin(), weights.end(), ud);
  const Entry *e = entries.data();
  double *rr = r.data(), *vv = v.data();
  for (int i : moving) {
    const Point &p = points[i];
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
}

// ud = M⁻¹·(h + r) per body, r = 0, by the substitutions of the body's own solve; a body of
// one coordinate and unit mass has nothing to solve.
void FlatBodies::solve(double *ud) const {
  for (const Body &b : solved) {
    double *x = ud + b.u;
    const double *L = &factors[b.L];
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
}

} // namespace Jorvak
