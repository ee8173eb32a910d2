#ifndef JORVAK_LINKS_TYRE_CONTACT_SEARCH_H
#define JORVAK_LINKS_TYRE_CONTACT_SEARCH_H

// The contact point of a tyre on a road. The tyre is a thin disc of the free radius r0 in the
// wheel plane, or (motorcycle kinematics) a circular cross-section of radius rho or an
// elliptical one of the lateral and radial semi-axes ae, be. With a the wheel axis (the wheel
// frame's y axis) and n the road normal, the contact axes are t = a x n / |a x n|, n x t, n;
// the camber is asin(a·n).
//
// On a plane the answer is closed-form. On a spatial contour a damped Newton method with a
// forward-difference Jacobian solves the root function (the road point's tangents
// perpendicular to the line from it to the tyre point) for the road parameters; the root
// function and the solver are kept, so a search allocates nothing.

#include "kernel/core/function.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

class Contour;
class Tyre;

// The tyre side of one search.
struct JORVAK_EXPORT TyreSection {
  enum Kind { thinDisc, circular, elliptical };
  Kind kind{thinDisc};
  double r0{0};
  // circular: rho = p0; elliptical: ae = p0, be = p1.
  double p0{0}, p1{0};
};

// The result of one search. AC is the orientation of both contact frames.
struct JORVAK_EXPORT TyreContactPoint {
  double g{1};
  talvix::Vec3 WrOP0, WrOP1;
  talvix::SqrMat3 AC;
  talvix::Vec2 zeta;
};

// Residuals of the thin disc (rho = 0) and the circular cross-section on a spatial contour:
// (Wu·d, Wv·d) with d the crown circle centre rR - (r0 - rho)·w^ minus the road point.
class JORVAK_EXPORT FuncPairSpatialContourCircularShape : public Function<talvix::Vec(talvix::Vec)> {
 public:
  FuncPairSpatialContourCircularShape(double r0 = 0, double rho = 0, Contour *road = nullptr, Tyre *tyre = nullptr)
      : r0(r0), rho(rho), road(road), tyre(tyre) {}
  ~FuncPairSpatialContourCircularShape() override;
  talvix::Vec operator()(const talvix::Vec &zeta) override;
  // The same residual in fixed size (allocates nothing).
  talvix::Vec2 residual(const talvix::Vec2 &zeta);
  void set(double r0_, double rho_, Contour *road_, Tyre *tyre_) { r0 = r0_, rho = rho_, road = road_, tyre = tyre_; }

 private:
  double r0, rho;
  Contour *road;
  Tyre *tyre;
};

// Residuals of the elliptical cross-section: d = rR + AC·u minus the road point.
class JORVAK_EXPORT FuncPairSpatialContourEllipticalShape : public Function<talvix::Vec(talvix::Vec)> {
 public:
  FuncPairSpatialContourEllipticalShape(double r0 = 0, double ae = 0, double be = 0, Contour *road = nullptr,
                                        Tyre *tyre = nullptr)
      : r0(r0), ae(ae), be(be), road(road), tyre(tyre) {}
  ~FuncPairSpatialContourEllipticalShape() override;
  talvix::Vec operator()(const talvix::Vec &zeta) override;
  talvix::Vec2 residual(const talvix::Vec2 &zeta);
  void set(double r0_, double ae_, double be_, Contour *road_, Tyre *tyre_) {
    r0 = r0_, ae = ae_, be = be_, road = road_, tyre = tyre_;
  }

 private:
  double r0, ae, be;
  Contour *road;
  Tyre *tyre;
};

class JORVAK_EXPORT TyreContactSearch {
 public:
  // Status of a search.
  enum Status { found = 0, notConverged, axisAlongNormal };

  // Closed form: the plane through O with normal n (positions of the wheel frame brought up to
  // date). P0 = P1 - max(0, g)·n.
  Status onPlane(Tyre &tyre, const TyreSection &s, const talvix::Vec3 &O, const talvix::Vec3 &n,
                 TyreContactPoint &p);
  // From zeta0, to the tolerance on the maximum norm of the residual. A point outside the
  // contour's parameters or behind it by more than its thickness gives g = 1 and P1 the tyre's
  // unshifted lowest point. On notConverged p.zeta holds the last iterate, the rest of p is
  // unchanged.
  Status onSpatialContour(Contour &road, Tyre &tyre, const TyreSection &s, const talvix::Vec2 &zeta0,
                          double tolerance, TyreContactPoint &p);
  int iterations() const { return iter; }

 private:
  talvix::Vec2 residual(const talvix::Vec2 &zeta);

  FuncPairSpatialContourCircularShape circle;
  FuncPairSpatialContourEllipticalShape ellipse;
  bool elliptic{false};
  int iter{0};
};

} // namespace Jorvak

#endif
