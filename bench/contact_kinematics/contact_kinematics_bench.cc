// updateg + updatewb sweeps over many contacts of one pair class (10^4 sphere-plane, 10^3
// sphere-sphere, 10^3 point-planar contour), each against a hand-written loop of the same
// formulas on the same frames. Counters: allocations per sweep, and for the planar contour
// the Newton steps of the warm-started searches.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/contact_kinematics/point_planar_contour.h"
#include "kernel/contact_kinematics/polar_contour_function.h"
#include "kernel/contact_kinematics/sphere_contacts.h"
#include "kernel/contours/planar_contour.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/contours/sphere.h"
#include "kernel/functions/sinusoidal_function.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/contact_point_fixture.h"

using namespace Jorvak;
using jorvak_test::TestContactPoint;
using jorvak_test::UniformBody;
using jorvak_test::vec3;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

namespace {

// One contact: two bodies, their contours, the pair object and the contact point.
struct Pair {
  // The contours and the contact point get raw pointers to these frames, and the pair object gets
  // cur and next, so a Pair has to stay where it was built. The vectors below therefore hold Pairs
  // through unique_ptr and may grow freely.
  UniformBody body[2];
  std::unique_ptr<RigidContour> contour[2];
  std::unique_ptr<ContactKinematics> kin;
  TestContactPoint point;
  // One search parameter per contact: a search leaves its result in next, and the callers copy it
  // to cur as the start of the following search.
  Vec cur{1}, next{1};
  // Takes ownership of both contours, while the pair object only receives the raw pointers. The
  // order c0, c1 matters: body[0] carries c0 and body[1] carries c1, and the hand-written loops
  // rely on it. The bodies' initial values have to be set before the call, since it ends by
  // placing them at the time t.
  template <class K>
  void make(RigidContour *c0, RigidContour *c1, double t) {
    contour[0].reset(c0);
    contour[1].reset(c1);
    c0->setFrameOfReference(&body[0].frame);
    c1->setFrameOfReference(&body[1].frame);
    kin = std::make_unique<K>();
    kin->assignContours(c0, c1);
    kin->calcisSize();
    kin->updateInternalStateRef(cur, next);
    point.attach(&body[0].frame, &body[1].frame);
    point.frictionDirections = 2;
    at(t);
  }
  // Both bodies move before the point is reset, so whatever is evaluated next belongs to the new
  // time.
  void at(double t) {
    body[0].at(t);
    body[1].at(t);
    point.reset();
  }
};

// Spreads the contacts over different directions in steps of 0.001 rad, so that they do not all
// repeat one configuration: k = 999 gives 0.999 rad.
double angle(int k) { return 0.001 * k; }

// Sphere of radius 0.5 resting on a tilted plane, both moving.
std::vector<std::unique_ptr<Pair>> spherePlanes(int n) {
  std::vector<std::unique_ptr<Pair>> v;
  for (int k = 0; k < n; ++k) {
    auto p = std::make_unique<Pair>();
    // The plane's normal is the first column of its orientation, so for k = 0 the centre starts
    // 0.5 along the normal and the gap is 0.5 − 0.5 = 0.
    p->body[0].r0 = vec3(0.5, 0.1 * k, 0);
    p->body[0].v = vec3(0.1, 0.2, 0.3);
    p->body[0].w = vec3(0.3, -0.2, 0.1);
    p->body[1].A0 = jorvak_test::rotation(vec3(0, 0, angle(k)));
    p->body[1].w = vec3(0, 0.1, 0);
    p->make<ContactKinematicsSpherePlane>(new Sphere("S", 0.5), new Plane("P"), 0);
    v.push_back(std::move(p));
  }
  return v;
}

// Spheres of radius 0.5 and 1 whose centres start 1.5 apart in the direction angle(k). The offset
// 0.1·k is common to both centres and cancels in their difference, so each pair starts with the
// gap 1.5 − (0.5 + 1) = 0.
std::vector<std::unique_ptr<Pair>> sphereSpheres(int n) {
  std::vector<std::unique_ptr<Pair>> v;
  for (int k = 0; k < n; ++k) {
    auto p = std::make_unique<Pair>();
    p->body[0].r0 = vec3(0, 0.1 * k, 0);
    p->body[0].v = vec3(0.1, 0.2, 0.3);
    p->body[1].r0 = vec3(1.5 * std::cos(angle(k)), 0.1 * k + 1.5 * std::sin(angle(k)), 0);
    p->body[1].w = vec3(0, 0.1, 0.2);
    p->make<ContactKinematicsSphereSphere>(new Sphere("S0", 0.5), new Sphere("S1", 1), 0);
    v.push_back(std::move(p));
  }
  return v;
}

// The frequency 1/(2π) makes the argument of the sine the polar angle itself, giving one period
// per turn. The caller owns the returned contour; here make() takes it over.
PlanarContour *polarContour() {
  auto *c = new PlanarContour("C");
  auto *f = new PolarContourFunction;
  f->setRadiusFunction(new SinusoidalFunction<double(double)>(0.2, 1 / (2 * M_PI), 0, 1));
  c->setContourFunction(f);
  std::vector<double> nodes;
  // Seventeen nodes, π/8 apart, with both ends of the closed curve included: k = 4 gives π/2 and k
  // = 16 gives 2π.
  for (int k = 0; k <= 16; ++k) nodes.push_back(2 * M_PI * k / 16);
  c->setNodes(nodes);
  return c;
}

// A point circling on the contour r = 1 + 0.2 sin(phi).
std::vector<std::unique_ptr<Pair>> pointContours(int n) {
  std::vector<std::unique_ptr<Pair>> v;
  for (int k = 0; k < n; ++k) {
    auto p = std::make_unique<Pair>();
    const double phi = 1 + angle(k);
    // The same radius law as in polarContour(), so the point starts on the curve with no gap; its
    // velocity below is perpendicular to the radius.
    p->body[0].r0 = (1 + 0.2 * std::sin(phi)) * vec3(std::cos(phi), std::sin(phi), 0);
    p->body[0].v = vec3(-std::sin(phi), std::cos(phi), 0) * 0.3;
    p->make<ContactKinematicsPointPlanarContour>(new Point("P"), polarContour(), 0);
    // The global search runs once here, outside the timed loop. Its result is copied to cur, from
    // which the sweeps start their searches and handPointContour takes its initial parameters.
    p->kin->setInitialGlobalSearch(true);
    p->kin->updateg(p->point, 0);
    p->kin->search();
    p->cur(0) = p->next(0);
    v.push_back(std::move(p));
  }
  return v;
}

// The pair objects: one sweep of updateg + updatewb at the time t.
void sweep(std::vector<std::unique_ptr<Pair>> &pairs, double t) {
  // The order counts: the bodies are moved first, the search then finds the parameter for the new
  // positions, and gap and wb are computed from it. Clearing wb keeps the last sweep's value out
  // of this one.
  for (auto &p : pairs) {
    p->at(t);
    p->point.wb.init(0);
    p->kin->search();
    p->kin->updateg(p->point, 0);
    p->kin->updatewb(p->point, 0);
    // Warm start: the next sweep is only 1 ms later, so this root lies close to the one it will
    // look for.
    p->cur(0) = p->next(0);
  }
}

// The factory and the count are template arguments, so each pair class becomes a separate
// benchmark function. Building the pairs happens before the loop and is not timed.
template <std::vector<std::unique_ptr<Pair>> (*make)(int), int n>
void kinematics(benchmark::State &state) {
  auto pairs = make(n);
  double t = 0;
  long allocations = 0, sweeps = 0;
  for (auto _ : state) {
    // Time moves on in each iteration; at a fixed time a warm-started search would begin at its
    // own solution and have nothing to do.
    t += 1e-3;
    allocations += jorvak_test::allocationsOf([&] { sweep(pairs, t); });
    ++sweeps;
    benchmark::DoNotOptimize(pairs[0]->point.wb(0));
  }
  state.counters["allocations/sweep"] = static_cast<double>(allocations) / static_cast<double>(sweeps);
  // The cast gives null for the sphere pairs, so this counter appears only for the planar contour.
  // It is read from the first pair alone, not summed over all of them.
  if (auto *k = dynamic_cast<ContactKinematicsPointPlanarContour *>(pairs[0]->kin.get()))
    state.counters["newton steps"] = k->getNumberOfNewtonSteps();
}

// Hand-written: the same sphere-plane formulas on the same frames, without the pair object.
inline double dot3(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// c must not overlap a or b, because c[0] is written before a[0] and b[0] are read for the other
// components.
inline void cross3(const double *a, const double *b, double *c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// The count and the radius 0.5 repeat those of the SpherePlane benchmark and of spherePlanes();
// change them together, or the two times no longer compare the same work.
void handSpherePlane(benchmark::State &state) {
  auto pairs = spherePlanes(10000);
  double t = 0;
  for (auto _ : state) {
    t += 1e-3;
    for (auto &p : pairs) {
      p->at(t);
      Frame &S = p->body[0].frame, &L = p->body[1].frame;
      const SqrMat3 &AL = L.evalOrientation(), &AS = S.evalOrientation();
      const Vec3 &rS = S.evalPosition(), &rL = L.evalPosition(), &vS = S.evalVelocity(), &vL = L.evalVelocity();
      const Vec3 &omS = S.evalAngularVelocity(), &omL = L.evalAngularVelocity();
      const double n[3] = {AL(0, 0), AL(1, 0), AL(2, 0)}, r = 0.5;
      // Frames and gap.
      double mK[3];
      // The direction from the centre to the contact, −n, in the sphere's own axes. Its x and y
      // parts give the longitude as (ca, sa), which requires −n to be off the sphere's z axis,
      // where rho would be 0.
      for (int i = 0; i < 3; ++i) mK[i] = -(AS(0, i) * n[0] + AS(1, i) * n[1] + AS(2, i) * n[2]);
      const double rho = std::sqrt(mK[0] * mK[0] + mK[1] * mK[1]);
      const double ca = mK[0] / rho, sa = mK[1] / rho;
      double u[3];
      // Unit tangent along the circle of latitude. It is perpendicular to −n because −sa·mK[0] +
      // ca·mK[1] = rho·(−sa·ca + ca·sa) = 0.
      for (int i = 0; i < 3; ++i) u[i] = -sa * AS(i, 0) + ca * AS(i, 1);
      const double d[3] = {rS(0) - rL(0), rS(1) - rL(1), rS(2) - rL(2)};
      const double g = dot3(n, d) - r;
      SqrMat3 &A0 = p->point.frame[0].getOrientation(false);
      double m[3] = {-n[0], -n[1], -n[2]}, w[3];
      cross3(m, u, w);
      for (int i = 0; i < 3; ++i) A0(i, 0) = m[i], A0(i, 1) = u[i], A0(i, 2) = w[i];
      p->point.frame[1].getOrientation(false) = AL;
      Vec3 &xS = p->point.frame[0].getPosition(false);
      // The sphere's contact point lies one radius from the centre towards the plane; the plane's
      // point is its projection along the normal, a distance g further on.
      for (int i = 0; i < 3; ++i) xS(i) = rS(i) - r * n[i];
      Vec3 &xL = p->point.frame[1].getPosition(false);
      for (int i = 0; i < 3; ++i) xL(i) = xS(i) - g * n[i];
      p->point.gap = g;
      // Rates and the normal acceleration term (sphere is contour 0).
      double nd[3], om[3] = {omL(0), omL(1), omL(2)};
      // The normal is fixed in the plane's body, so it changes only through that body's rotation.
      cross3(om, n, nd);
      const double dv[3] = {vS(0) - vL(0), vS(1) - vL(1), vS(2) - vL(2)};
      // Product rule on g = n·d − r, with r constant.
      const double gd = dot3(nd, d) + dot3(n, dv);
      double xSd[3], xLd[3];
      for (int i = 0; i < 3; ++i) xSd[i] = vS(i) - r * nd[i];
      // Product rule on xL = xS − g·n.
      for (int i = 0; i < 3; ++i) xLd[i] = xSd[i] - gd * n[i] - g * nd[i];
      const Vec3 &v0 = p->point.frame[0].evalVelocity(), &v1 = p->point.frame[1].evalVelocity();
      double a[3], b[3], e0[3], e1[3], o0[3] = {omS(0), omS(1), omS(2)};
      // The contact points wander over their bodies: e0 and e1 are the rates of the points less
      // the velocities of the contact frames, which is why both frame positions are written before
      // v0 and v1 are evaluated.
      for (int i = 0; i < 3; ++i) e0[i] = xSd[i] - v0(i), e1[i] = xLd[i] - v1(i);
      cross3(om, e1, a);
      cross3(o0, e0, b);
      const double rel[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]},
                   Dv[3] = {v1(0) - v0(0), v1(1) - v0(1), v1(2) - v0(2)};
      const double mnd[3] = {-nd[0], -nd[1], -nd[2]};
      // The normal of contact frame 0 is m = −n, so its rate mnd goes with the relative velocity
      // Dv and m itself with the rotational terms.
      p->point.wb(0) = dot3(mnd, Dv) + dot3(m, rel);
    }
    benchmark::DoNotOptimize(pairs[0]->point.wb(0));
  }
}

void handSphereSphere(benchmark::State &state) {
  auto pairs = sphereSpheres(1000);
  double t = 0;
  for (auto _ : state) {
    t += 1e-3;
    for (auto &p : pairs) {
      p->at(t);
      Frame &S0 = p->body[0].frame, &S1 = p->body[1].frame;
      const Vec3 &c0 = S0.evalPosition(), &c1 = S1.evalPosition();
      const double d[3] = {c1(0) - c0(0), c1(1) - c0(1), c1(2) - c0(2)};
      const double l = std::sqrt(dot3(d, d));
      const double n[3] = {d[0] / l, d[1] / l, d[2] / l};
      const double lt = std::sqrt(n[0] * n[0] + n[1] * n[1]);
      // ez x n, normalised: horizontal and perpendicular to n, provided n is not along z. For n =
      // (1, 0, 0) it gives (0, 1, 0) and w = (0, 0, 1).
      const double tt[3] = {-n[1] / lt, n[0] / lt, 0};
      double w[3];
      cross3(n, tt, w);
      // Frame 1 has the first two axes of frame 0 reversed and shares the third, so the normals
      // oppose each other and both frames stay right-handed.
      SqrMat3 &A0 = p->point.frame[0].getOrientation(false), &A1 = p->point.frame[1].getOrientation(false);
      for (int i = 0; i < 3; ++i)
        A0(i, 0) = n[i], A0(i, 1) = tt[i], A0(i, 2) = w[i], A1(i, 0) = -n[i], A1(i, 1) = -tt[i], A1(i, 2) = w[i];
      Vec3 &x0 = p->point.frame[0].getPosition(false), &x1 = p->point.frame[1].getPosition(false);
      for (int i = 0; i < 3; ++i) x0(i) = c0(i) + 0.5 * n[i], x1(i) = c1(i) - 1.0 * n[i];
      p->point.gap = l - 1.5;
      const Vec3 &v0c = S0.evalVelocity(), &v1c = S1.evalVelocity();
      const double dd[3] = {v1c(0) - v0c(0), v1c(1) - v0c(1), v1c(2) - v0c(2)};
      const double nn = dot3(n, dd);
      // Rate of a unit vector: only the part of dd across n turns it, divided by the distance.
      // With l = 1.5, n = (1, 0, 0) and dd = (−0.1, −0.2, −0.3), nd is (0, −0.133, −0.2).
      const double nd[3] = {(dd[0] - nn * n[0]) / l, (dd[1] - nn * n[1]) / l, (dd[2] - nn * n[2]) / l};
      const Vec3 &v0 = p->point.frame[0].evalVelocity(), &v1 = p->point.frame[1].evalVelocity();
      const Vec3 &om0 = S0.evalAngularVelocity(), &om1 = S1.evalAngularVelocity();
      double e0[3], e1[3], a[3], b[3], o0[3] = {om0(0), om0(1), om0(2)}, o1[3] = {om1(0), om1(1), om1(2)};
      for (int i = 0; i < 3; ++i) e0[i] = v0c(i) + 0.5 * nd[i] - v0(i), e1[i] = v1c(i) - nd[i] - v1(i);
      cross3(o1, e1, a);
      cross3(o0, e0, b);
      const double rel[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]},
                   Dv[3] = {v1(0) - v0(0), v1(1) - v0(1), v1(2) - v0(2)};
      p->point.wb(0) = dot3(nd, Dv) + dot3(n, rel);
    }
    benchmark::DoNotOptimize(pairs[0]->point.wb(0));
  }
}

// Hand-written point on the polar contour r = 1 + 0.2 sin(phi): the same Newton iteration
// (with the derivative of the root function) on the same root function and radius function
// object, the same frames and the same normal acceleration term, written out in the
// contour's frame (which stands still here, as in the sweep).
// The radius is the same function object as the contour's.
SinusoidalFunction<double(double)> radius(0.2, 1 / (2 * M_PI), 0, 1);

// Point, first and second derivative of the curve K = r·(cos e, sin e) by the product rule, and
// the length l of the tangent. At e = 0, r = 1, r' = 0.2 and r'' = 0 give K = (1, 0), Ks = (0.2,
// 1), Kss = (−1, 0.4) and l = √1.04. Since l² = r² + r'² and r is at least 0.8, dividing by l is
// always possible.
struct PolarPoint {
  double K[3], Ks[3], Kss[3], l;
  explicit PolarPoint(double e) {
    const double r = radius(e), rd = radius.parDer(e), rdd = radius.parDerDirDer(1, e);
    const double s = std::sin(e), c = std::cos(e);
    K[0] = r * c, K[1] = r * s, K[2] = 0;
    Ks[0] = rd * c - r * s, Ks[1] = rd * s + r * c, Ks[2] = 0;
    Kss[0] = (rdd - r) * c - 2 * rd * s, Kss[1] = (rdd - r) * s + 2 * rd * c, Kss[2] = 0;
    l = std::sqrt(dot3(Ks, Ks));
  }
};

void handPointContour(benchmark::State &state) {
  auto pairs = pointContours(1000);
  std::vector<double> eta(pairs.size());
  // Copied before timing and then carried from iteration to iteration, as cur is in sweep().
  for (size_t k = 0; k < pairs.size(); ++k) eta[k] = pairs[k]->cur(0);
  double t = 0;
  for (auto _ : state) {
    t += 1e-3;
    for (size_t k = 0; k < pairs.size(); ++k) {
      Pair &p = *pairs[k];
      p.at(t);
      Frame &Q = p.body[0].frame;
      const Vec3 &q = Q.evalPosition(), &vP = Q.evalVelocity();
      // Root function: the unit tangent times the vector from the point to the curve, zero where
      // that vector is perpendicular to the curve.
      auto f = [&](double e) {
        const PolarPoint P(e);
        return (P.Ks[0] * (P.K[0] - q(0)) + P.Ks[1] * (P.K[1] - q(1)) + P.Ks[2] * (P.K[2] - q(2))) / P.l;
      };
      auto df = [&](double e) {
        const PolarPoint P(e);
        const double u[3] = {P.Ks[0] / P.l, P.Ks[1] / P.l, 0}, ut = dot3(u, P.Kss);
        // Derivative of the unit tangent with respect to e: Kss without its tangential part, over
        // l.
        const double U[3] = {(P.Kss[0] - u[0] * ut) / P.l, (P.Kss[1] - u[1] * ut) / P.l, 0};
        const double d[3] = {P.K[0] - q(0), P.K[1] - q(1), P.K[2] - q(2)};
        return dot3(U, d) + dot3(u, P.Ks);
      };
      double e = eta[k], fe = f(e);
      // A start already within 1e-10 takes no step, and 300 steps bound the search if it does not
      // converge.
      for (int it = 0; it < 300 && std::fabs(fe) > 1e-10; ++it) {
        e -= fe / df(e);
        fe = f(e);
      }
      eta[k] = e;
      // Frames and gap.
      const PolarPoint P(e);
      // n is the tangent turned a quarter clockwise; as e runs counter-clockwise it points
      // outwards, so the gap is positive for a point outside the contour.
      const double u[3] = {P.Ks[0] / P.l, P.Ks[1] / P.l, 0}, n[3] = {u[1], -u[0], 0}, w[3] = {0, 0, -1};
      SqrMat3 &A0 = p.point.frame[0].getOrientation(false), &A1 = p.point.frame[1].getOrientation(false);
      for (int i = 0; i < 3; ++i)
        A1(i, 0) = n[i], A1(i, 1) = u[i], A1(i, 2) = w[i], A0(i, 0) = -n[i], A0(i, 1) = -u[i], A0(i, 2) = w[i];
      Vec3 &xC = p.point.frame[1].getPosition(false);
      for (int i = 0; i < 3; ++i) xC(i) = P.K[i];
      p.point.frame[0].getPosition(false) = q;
      const double d[3] = {q(0) - P.K[0], q(1) - P.K[1], q(2) - P.K[2]};
      p.point.gap = dot3(n, d);
      // Rate of eta and of the normal, the normal acceleration term (the contour rests).
      const double ut = dot3(u, P.Kss);
      const double U[3] = {(P.Kss[0] - u[0] * ut) / P.l, (P.Kss[1] - u[1] * ut) / P.l, 0}, N[3] = {U[1], -U[0], 0};
      const double xq[3] = {-d[0], -d[1], -d[2]}, vq[3] = {-vP(0), -vP(1), -vP(2)};
      // From f(eta, t) = 0 for all t: etad = −(∂f/∂t)/(∂f/∂eta). The point's motion gives the
      // numerator u·vq, and the denominator is the derivative df used in the Newton step.
      const double etad = -dot3(u, vq) / (dot3(U, xq) + dot3(u, P.Ks));
      const double nd[3] = {etad * N[0], etad * N[1], etad * N[2]};
      const Vec3 &v0 = p.point.frame[0].evalVelocity(), &v1 = p.point.frame[1].evalVelocity();
      const double Dv[3] = {v1(0) - v0(0), v1(1) - v0(1), v1(2) - v0(2)};
      // The factor −1 is there because frame 0 carries −n as its normal, whose rate is −nd.
      p.point.wb(0) = dot3(nd, Dv) * -1 + 0 * dot3(n, Dv);
    }
    benchmark::DoNotOptimize(pairs[0]->point.gap);
  }
}

} // namespace

// Each pair class is registered twice under one prefix, so kinematics over hand gives the overhead
// of the pair objects. The count in the name is plain text and has to follow the template argument
// and the literal in the hand-written function.
BENCHMARK(kinematics<spherePlanes, 10000>)->Name("SpherePlane/10000/kinematics");
BENCHMARK(handSpherePlane)->Name("SpherePlane/10000/hand");
BENCHMARK(kinematics<sphereSpheres, 1000>)->Name("SphereSphere/1000/kinematics");
BENCHMARK(handSphereSphere)->Name("SphereSphere/1000/hand");
BENCHMARK(kinematics<pointContours, 1000>)->Name("PointPlanarContour/1000/kinematics");
BENCHMARK(handPointContour)->Name("PointPlanarContour/1000/hand");
