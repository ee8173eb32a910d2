#ifndef JORVAK_CONTACT_KINEMATICS_TESTS_PAIR_CASES_H
#define JORVAK_CONTACT_KINEMATICS_TESTS_PAIR_CASES_H

// A contour pair on two bodies in uniform motion, run through the kinematics the contact
// would pick (the four look-ups of a contact, in its order of the contours), in the
// case's order or swapped.

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "kernel/contact_kinematics/spatial_contour_spatial_contour.h"
#include "kernel/contours/rigid_contour.h"
#include "testsupport/contact_point_fixture.h"

namespace jorvak_test {

using ContourMaker = std::function<std::unique_ptr<Jorvak::RigidContour>(Jorvak::Frame *)>;

struct PairCase {
  std::string name;
  ContourMaker make0, make1;
  talvix::Vec3 r0, r1;                              // body positions at t = 0
  talvix::SqrMat3 A0{talvix::EYE}, A1{talvix::EYE}; // body orientations at t = 0
  talvix::Vec3 v0, w0, v1, w1;                      // uniform motion
  std::vector<double> g;                            // expected gaps, one per contact point
  std::vector<std::vector<double>> P0;              // expected contact points on contour 0 (optional)
  std::vector<std::vector<double>> n0;              // expected normals of contour 0 (optional)
  bool framesWritten{true};                         // false: a gap without contact points
  // The points from this one on are free points of a compound pair: their gap stands for
  // the pairs that fill none, their frames are not written.
  std::size_t freePointsFrom{static_cast<std::size_t>(-1)};
  talvix::MatV zeta0;                               // start values of searching pairs
  talvix::MatV zeta0Swapped;                        // the same for the swapped order, if they differ
  // The kinematics of a pair that no pairing table creates (null: the contact's look-ups).
  std::function<std::unique_ptr<Jorvak::ContactKinematics>()> kinematics;
  // The contact points' normal force law: set-valued, or regularized (false).
  bool setValued{true};
};

inline void PrintTo(const PairCase &c, std::ostream *os) { *os << c.name; }

// The kinematics a contact would create for contours c0, c1 (in that order): the table's, or
// the fallback for two contours of two parameters.
inline std::unique_ptr<Jorvak::ContactKinematics> pairingFor(Jorvak::Contour &c0, Jorvak::Contour &c1) {
  const std::type_info &t0 = typeid(c0), &t1 = typeid(c1);
  Jorvak::ContactKinematics *k = c0.findContactPairingWith(t0, t1);
  if (!k) k = c1.findContactPairingWith(t1, t0);
  if (!k) k = c0.findContactPairingWith(t1, t0);
  if (!k) k = c1.findContactPairingWith(t0, t1);
  if (!k) k = new Jorvak::ContactKinematicsSpatialContourSpatialContour;
  return std::unique_ptr<Jorvak::ContactKinematics>(k);
}

// One case set up in the case's order (swapped = false) or with the two contours swapped.
struct PairRun {
  UniformBody body[2];
  std::unique_ptr<Jorvak::RigidContour> contour[2];
  std::unique_ptr<Jorvak::ContactKinematics> kin;
  std::vector<TestContactPoint> points;
  talvix::Vec cur, next; // the internal state of searching pairs

  PairRun(const PairCase &c, bool swapped) {
    const int a = swapped ? 1 : 0, b = 1 - a;
    body[a].r0 = c.r0, body[a].A0 = c.A0, body[a].v = c.v0, body[a].w = c.w0;
    body[b].r0 = c.r1, body[b].A0 = c.A1, body[b].v = c.v1, body[b].w = c.w1;
    contour[a] = c.make0(&body[a].frame);
    contour[b] = c.make1(&body[b].frame);
    kin = c.kinematics ? c.kinematics() : pairingFor(*contour[0], *contour[1]);
    if (!kin) return;
    kin->assignContours(contour[0].get(), contour[1].get());
    kin->calcisSize();
    cur <<= talvix::Vec(kin->getisSize());
    next <<= talvix::Vec(kin->getisSize());
    kin->updateInternalStateRef(cur, next);
    // Searching pairs start with a global search (or from the case's start values), then
    // follow the contact locally.
    kin->setInitialGlobalSearch(true);
    // Tight searches: their residue would show in the difference quotients of the tests.
    kin->setTolerance(1e-13);
    if (swapped && c.zeta0Swapped.rows() > 0)
      kin->setInitialGuess(c.zeta0Swapped);
    else if (c.zeta0.rows() > 0)
      kin->setInitialGuess(c.zeta0);
    points = std::vector<TestContactPoint>(kin->getMaximumNumberOfContacts());
    for (auto &p : points) {
      p.attach(&body[0].frame, &body[1].frame);
      p.normalSetValued = c.setValued;
    }
    at(0);
  }
  // Positions at time t.
  void at(double t) {
    body[0].at(t);
    body[1].at(t);
    contour[0]->resetUpToDate();
    contour[1]->resetUpToDate();
    for (auto &p : points) p.reset();
    kin->updateg(points);
    for (int k = 0; k < cur.size(); ++k) cur(k) = next(k);
  }
};

namespace ContactTestDetail {
inline talvix::Vec3 column(const talvix::SqrMat3 &A, int j) { return talvix::Vec3({A(0, j), A(1, j), A(2, j)}); }
inline double dot(const talvix::Vec3 &a, const talvix::Vec3 &b) { return a(0) * b(0) + a(1) * b(1) + a(2) * b(2); }
inline bool orthonormal(const talvix::SqrMat3 &A) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(dot(column(A, i), column(A, j)) - (i == j ? 1 : 0)) > 1e-9) return false;
  return true;
}
} // namespace ContactTestDetail

inline bool finite(const talvix::Vec3 &v) { return std::isfinite(v(0)) && std::isfinite(v(1)) && std::isfinite(v(2)); }

inline bool finiteFrames(TestContactPoint &p) {
  for (int i = 0; i < 2; ++i) {
    const talvix::SqrMat3 &A = p.frame[i].getOrientation(false);
    for (int r = 0; r < 3; ++r)
      for (int j = 0; j < 3; ++j)
        if (!std::isfinite(A(r, j))) return false;
    if (!finite(p.frame[i].getPosition(false))) return false;
  }
  return std::isfinite(p.gap);
}

} // namespace jorvak_test

#endif
