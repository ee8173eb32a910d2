#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_NURBS_SURFACE_FIT_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_NURBS_SURFACE_FIT_H

// What the NURBS contours share: the layout of a curve over a list of nodal data and of a
// tensor-product surface over a grid of them (rows along eta = u, columns along xi = v), their
// fits, the wrapping of the surfaces' parameters and the range test.
//
// Interpolation with equally spaced parameters is linear in the data: P = F·Q for a curve and
// P = Fu·Q·Fvᵀ for a surface, with the
// inverse collocations Fu, Fv of the two directions, computed once by the layout. A fit is
// then two small products into kept scratch: no solve, no allocation. Every surface laid out
// here evaluates beyond its knots on the end spans (open directions are never clamped; the
// callers test the range with isZetaOutside).

#include <cmath>
#include <string>
#include <vector>

#include "kernel/numerics/nurbs_curve.h"
#include "kernel/numerics/nurbs_surface.h"
#include "matrix/element_grid.h"
#include "matrix/matrices.h"

namespace JorvakFlexibleBody {
namespace contour_detail {

// The knots U and the inverse collocation F (row-major n × n) of the interpolation of n
// equally spaced data of degree deg: open, clamped averaged knots over [0, 1]; closed, the
// uniform knots (i − deg)/n with datum i at i/n (each computed directly, so that the range
// starts exactly at 0). Needs n > deg ≥ 1.
void interpolationLayout(int n, int deg, bool closed, talvix::VecV &U, std::vector<double> &F);

// Empty when knots can carry n control points (at least n + 2 entries, finite, sorted);
// otherwise what is wrong, naming the setting.
std::string knotVectorProblem(const char *setting, const std::vector<double> &knots, int n);

class CurveFit {
 public:
  // Interpolating layout of degree deg over n data, closed or open. Needs n > deg ≥ 1.
  void interpolating(int n, int deg, bool closed);
  // The data are the control points, with the given knots (checked by knotVectorProblem).
  void direct(int n, const std::vector<double> &knots);
  // Gives c this layout: control points, degree, knots.
  void layOut(Jorvak::NurbsCurve &c) const;
  // The control points of c (laid out by layOut) for the data Q (n rows, weight 1).
  void fit(const talvix::MatVx4 &Q, Jorvak::NurbsCurve &c) const;

 private:
  bool interpolation{false};
  int n{0}, controlPoints{0}, deg{0};
  talvix::VecV U;
  std::vector<double> F;
};

class SurfaceFit {
 public:
  // Interpolating layout of degrees p (eta) and q (xi) over rows × cols data, closed or open in
  // eta, open in xi. Needs rows > p ≥ 1 and cols > q ≥ 1.
  void interpolating(int rows, int cols, int p, int q, bool closedEta);
  // The data are the control net, with the given knots (checked by knotVectorProblem).
  void direct(int rows, int cols, const std::vector<double> &etaKnots, const std::vector<double> &xiKnots);

  // Gives s this layout: net size, degrees, knots, evaluation on the end spans.
  void layOut(Jorvak::NurbsSurface &s) const;
  // The control net of s (laid out by layOut) for the data Q (rows × cols, weight 1).
  void fit(const talvix::GeneralMatrix<talvix::Vec4> &Q, Jorvak::NurbsSurface &s);

  int getRows() const { return rows; }
  int getCols() const { return cols; }

 private:
  bool interpolation{false}, closed{false};
  int rows{0}, cols{0}, netRows{0}, p{0}, q{0};
  talvix::VecV U, V;
  std::vector<double> Fu, Fv;
  // Q·Fvᵀ, rows × cols × 3.
  std::vector<double> T;
};

// The parameters at which the surfaces are evaluated: a closed eta wrapped into its period; a
// closed xi as well (a surface closed over its xi ends like a sphere over its poles: past an
// end eta moves half a period on and xi comes back mirrored). An open eta leaves both alone.
talvix::Vec2 continueZeta(const talvix::Vec2 &zeta, bool openEta, bool openXi, const std::vector<double> &etaNodes,
                          const std::vector<double> &xiNodes);
// The curves' counterparts: a closed eta wrapped into its period, an open one left alone;
// outside only beyond the ends of an open one.
double continueEta(double eta, bool open, const std::vector<double> &etaNodes);
inline bool isEtaOutside(double eta, bool open, const std::vector<double> &etaNodes) {
  return open && (eta < etaNodes[0] || eta > etaNodes[1]);
}
// Outside the range of an open direction (its ends belong to it); a closed one never.
bool isOutside(const talvix::Vec2 &zeta, bool openEta, bool openXi, const std::vector<double> &etaNodes,
               const std::vector<double> &xiNodes);

// Empty for finite parameters; otherwise the text "the parameters (eta, xi) are not finite."
std::string nonFiniteParameters(const talvix::Vec2 &zeta);

// Parameters that the contours' derivative caches take for the same: 1e-13 apart at most in
// each (NaN never is).
inline bool sameZeta(const talvix::Vec2 &a, const talvix::Vec2 &b) {
  return std::fabs(a(0) - b(0)) <= 1e-13 && std::fabs(a(1) - b(1)) <= 1e-13;
}

inline talvix::Vec3 part(const talvix::Vec4 &h) {
  talvix::Vec3 v;
  for (int k = 0; k < 3; ++k) v(k) = h(k);
  return v;
}

} // namespace contour_detail
} // namespace JorvakFlexibleBody

#endif
