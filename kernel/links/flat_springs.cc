// The spring-dampers' part of the flat form: each spring between two points of the bodies'
// part (kernel/bodies/flat_bodies.h) adds its force to them in the phase `forces`, link by
// link as the links do. A spring whose ends lie on one axis (sliders of one direction or
// points at rest on their line, the other coordinates equal) moves in that row alone and is
// evaluated on it; the others read the points' positions and velocities.
#include <cmath>
#include <typeinfo>

#include "kernel/bodies/flat_bodies.h"
#include "kernel/functions/force/spring_damper_force.h"
#include "kernel/links/spring_damper.h"

namespace Jorvak {

namespace {

const char key = 0;

class FlatSprings : public FlatPart {
 public:
  explicit FlatSprings(FlatForm &form) : bodies(FlatBodies::of(form)) {}

  bool add(SpringDamper *sd) {
    const int p0 = bodies.pointOf(sd->getFrame(0)), p1 = bodies.pointOf(sd->getFrame(1));
    if (p0 < 0 || p1 < 0) return false;
    springs.push_back({p0, p1, sd, nullptr, nullptr, false, 0, {}});
    return true;
  }

  bool complete(FlatForm &, std::string &) override {
    for (Spring &sp : springs) {
      const FlatBodies::Point *P[2] = {&bodies.point(sp.p0), &bodies.point(sp.p1)};
      sp.line = !(P[0]->n > 1 || P[1]->n > 1 || (P[0]->n == 0 && P[1]->n == 0) ||
                  (P[0]->n && P[1]->n && P[0]->row != P[1]->row));
      if (sp.line) {
        sp.row = P[0]->n ? P[0]->row : P[1]->row;
        for (int k = 0; k < 3; ++k)
          if (k != sp.row && P[1]->c[k] - P[0]->c[k] != 0) sp.line = false;
      }
      if (!sp.line) {
        bodies.markMoving(sp.p0);
        bodies.markMoving(sp.p1);
        continue;
      }
      for (int j = 0; j < 2; ++j)
        sp.end[j] = {P[j]->n == 1, P[j]->qi, P[j]->ui, P[j]->hi, P[j]->c[sp.row], P[j]->a};
    }
    return true;
  }

  bool evaluate(Phase, double, const double *z, double *zd) override {
    const int qSize = bodies.getqSize();
    const double *q = z, *u = z + qSize;
    double *hh = zd + qSize;
    const double *rr = bodies.positions(), *vv = bodies.velocities();
    for (Spring &s : springs) {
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
        if (lin && ax > 1e-13 && ax < 1e150) {
          // The axis case of forceOfRelativeMotion with the one row.
          const double sign = x > 0 ? 1 : -1;
          const double lambda = -lin->value(ax - s.link->getUnloadedLength(), sign * (w1 - w0));
          const double f = sign * lambda;
          if (a.moving) hh[a.hi] += a.a * -f;
          if (b.moving) hh[b.hi] += b.a * f;
          continue;
        }
        double dr[3] = {0, 0, 0}, dv[3] = {0, 0, 0};
        dr[s.row] = x;
        dv[s.row] = w1 - w0;
        if (!force(s, lin, dr, dv, F)) return false;
        if (a.moving) hh[a.hi] += a.a * -F[s.row];
        if (b.moving) hh[b.hi] += b.a * F[s.row];
        continue;
      }
      const double *r0 = rr + 3 * s.p0, *r1 = rr + 3 * s.p1, *v0 = vv + 3 * s.p0, *v1 = vv + 3 * s.p1;
      const double dr[3] = {r1[0] - r0[0], r1[1] - r0[1], r1[2] - r0[2]};
      const double dv[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
      if (!force(s, lin, dr, dv, F)) return false;
      const FlatBodies::Point &p0 = bodies.point(s.p0), &p1 = bodies.point(s.p1);
      if (p0.n) bodies.addForce(p0, F, -1, hh);
      if (p1.n) bodies.addForce(p1, F, 1, hh);
    }
    return true;
  }

 private:
  // One end of a spring along a line: a slider's point (moving) or a point at rest, its
  // coordinate on the line at q = 0 and the entry of its Jacobian.
  struct End {
    bool moving;
    int qi, ui, hi;
    double c, a;
  };
  struct Spring {
    int p0, p1;  // points of the bodies' part
    SpringDamper *link;
    const void *law;                        // the link's law when last classified
    const LinearSpringDamperForce *linear;  // that law when it is the linear one
    bool line;
    int row;
    End end[2];
  };

  static bool force(Spring &s, const LinearSpringDamperForce *lin, const double *dr, const double *dv, double *F) {
    return lin ? s.link->forceOfRelativeMotion(dr, dv, F, [lin](double y, double w) { return lin->value(y, w); })
               : s.link->forceOfRelativeMotion(dr, dv, F);
  }

  FlatBodies &bodies;
  std::vector<Spring> springs;
};

} // namespace

// A class derived from the spring-damper may change its force: it offers its own form.
bool SpringDamper::addToFlatForm(FlatForm &form) {
  return typeid(*this) == typeid(SpringDamper) && form.part<FlatSprings>(&key).add(this);
}

} // namespace Jorvak
