// The gravitation's part of the flat form: a list of pairs over the centres of gravity of the
// bodies' part (kernel/bodies/flat_bodies.h). Each pair, link by link as the links do, forms
// r = r1 − r0, d = |r|, laF = −G·m0·m1/d² and F1 = r/d·laF, F0 = −F1, and adds JCᵀ·F to
// its bodies in the order and with the zeros of the link's own sums. The constant and the
// masses are read at every evaluation. Coincident centres are left to the link, which names
// them.
#include <cmath>
#include <typeinfo>

#include "kernel/bodies/flat_bodies.h"
#include "kernel/bodies/rigid_body.h"
#include "modules/physics/universal_gravitation.h"

namespace JorvakPhysics {

namespace {

const char key = 0;

class FlatGravitation : public Jorvak::FlatPart {
 public:
  explicit FlatGravitation(Jorvak::FlatForm &form) : bodies(Jorvak::FlatBodies::of(form)) {}

  bool add(const Jorvak::RigidBody *b0, const Jorvak::RigidBody *b1, const double *G) {
    const int k0 = bodies.bodyOf(b0), k1 = bodies.bodyOf(b1);
    if (k0 < 0 || k1 < 0) return false;
    const int p0 = bodies.pointOf(b0->getFrameC()), p1 = bodies.pointOf(b1->getFrameC());
    if (p0 < 0 || p1 < 0) return false;
    pairs.push_back({k0, k1, p0, p1, G});
    return true;
  }

  bool complete(Jorvak::FlatForm &, std::string &) override {
    for (const Pair &p : pairs) {
      bodies.markMoving(p.p0);
      bodies.markMoving(p.p1);
    }
    return true;
  }

  bool evaluate(Phase, double, const double *, double *zd) override {
    double *h = zd + bodies.getqSize();
    const double *r = bodies.positions();
    for (const Pair &p : pairs) {
      const double *r0 = r + 3 * p.p0, *r1 = r + 3 * p.p1;
      const double dr[3] = {r1[0] - r0[0], r1[1] - r0[1], r1[2] - r0[2]};
      const double d = std::sqrt(dr[0] * dr[0] + dr[1] * dr[1] + dr[2] * dr[2]);
      if (!(d > 0) || !std::isfinite(d)) return false;
      const double lam = -*p.G * bodies.body(p.k0)->getMass() * bodies.body(p.k1)->getMass() / (d * d);
      double F1[3], F0[3];
      for (int i = 0; i < 3; ++i) {
        F1[i] = dr[i] / d * lam;
        F0[i] = -F1[i];
      }
      bodies.addAtC(p.k0, F0, h);
      bodies.addAtC(p.k1, F1, h);
    }
    return true;
  }

 private:
  struct Pair {
    int k0, k1;  // bodies
    int p0, p1;  // their centres' points
    const double *G;
  };
  Jorvak::FlatBodies &bodies;
  std::vector<Pair> pairs;
};

} // namespace

bool UniversalGravitation::addToFlatForm(Jorvak::FlatForm &form) {
  if (typeid(*this) != typeid(UniversalGravitation) || !body[0] || !body[1]) return false;
  return form.part<FlatGravitation>(&key).add(body[0], body[1], &G);
}

} // namespace JorvakPhysics
