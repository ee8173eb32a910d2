#ifndef JORVAK_NUMERICS_NURBS_CURVE_H
#define JORVAK_NUMERICS_NURBS_CURVE_H

// The kernel's own NURBS curve in space: homogeneous control points (w·x, w·y, w·z, w), a
// knot vector and a degree; span search, points, derivatives, the normal, and global
// interpolation of open and closed curves that can keep its factorisation for cheap updates.
//
// Evaluation refuses a NaN parameter, one outside the knot vector, a knot vector that is not
// sorted or does not fit the control points: a std::runtime_error, never an endless search or
// a read outside the arrays. Evaluation allocates nothing for degrees up to maxStackDegree.

#include <vector>

#include "kernel/export.h"
#include "matrix/matrices.h"
#include "matrix/point.h"

namespace Jorvak {

class JORVAK_EXPORT NurbsCurve {
 public:
  // How the parameters of the points to interpolate are chosen.
  enum Method { equallySpaced = 0, chordLength = 1 };

  NurbsCurve();
  virtual ~NurbsCurve();
  NurbsCurve(const NurbsCurve &) = default;
  NurbsCurve &operator=(const NurbsCurve &other);

  // Sets the degree and n zero control points, parameters and n + deg + 1 zero knots.
  void resize(int n, int deg);

  int findSpan(double u) const;
  talvix::HPoint<3> hpointAt(double u, int span) const;
  virtual talvix::HPoint<3> operator()(double u) const;
  talvix::Point<3> pointAt(double u) const;
  // First derivative of the homogeneous curve (degree ≥ 1).
  talvix::HPoint<3> firstD(double u) const;
  talvix::HPoint<3> firstD(double u, int span) const;
  // First derivative of the Cartesian (rational) curve (degree ≥ 1).
  talvix::Point<3> firstDn(double u) const;
  talvix::Point<3> firstDn(double u, int span) const;
  // firstDn × a, not normalised.
  talvix::Point<3> normal(double u, const talvix::Point<3> &a) const;
  // Rows 0 … d: the derivatives of the homogeneous curve; orders above the degree are zero.
  // ders keeps its storage when it already has d + 1 rows.
  void deriveAtH(double u, int d, talvix::MatVx4 &ders) const;
  talvix::HPoint<3> derive(double u, int d) const;

  // Interpolation (parameters, knots, collocation and update).
  void globalInterp(const talvix::MatVx3 &Q, double uMin, double uMax, int deg, bool updateLater = false);
  void globalInterp(const std::vector<talvix::Point<3>> &Q, double uMin, double uMax, int deg,
                    bool updateLater = false);
  void globalInterp(const std::vector<talvix::Point<3>> &Q, const std::vector<double> &ub, int deg,
                    bool updateLater = false);
  void globalInterpClosed(const talvix::MatVx3 &Q, double uMin, double uMax, int deg, bool updateLater = false);
  void globalInterpH(const talvix::MatVx4 &Q, const talvix::VecV &ub, const talvix::VecV &Uc, int deg,
                     bool updateLater = false);
  void globalInterpH(const talvix::MatVx4 &Q, int deg, Method method);
  void globalInterpClosedH(const talvix::MatVx4 &Q, const talvix::VecV &ub, const talvix::VecV &Uc, int deg,
                           bool updateLater = false);
  void globalInterpClosedH(const talvix::MatVx4 &Q, int deg, Method method);
  void update(const talvix::MatVx3 &Q);
  void update(const talvix::MatVx4 &Q);

  double chordLengthParam(const talvix::MatVx3 &Q, talvix::VecV &ub) const;
  double chordLengthParamH(const talvix::MatVx4 &Q, talvix::VecV &ub) const;
  double chordLengthParamClosedH(const talvix::MatVx4 &Q, talvix::VecV &ub, int deg) const;
  void updateUVecs(double uMin, double uMax);
  void updateUVecsClosed(double uMin, double uMax);
  void knotAveraging(const std::vector<double> &uk, int deg);
  void knotAveragingClosed(const std::vector<double> &uk, int deg);

  // Throws unless the knots are finite, non-decreasing and as many as the control points
  // and the degree ask for (n + deg + 1, with n > deg ≥ 0). Interpolation checks its result;
  // a user who writes knots and control points directly calls it once after.
  void checkKnotVector() const;

  const talvix::MatVx4 &getControlPoints() const { return P; }
  talvix::MatVx4 &getControlPoints() { return P; }
  const talvix::VecV &getKnotVector() const { return U; }
  talvix::VecV &getKnotVector() { return U; }
  const talvix::VecV &getParameters() const { return u; }
  talvix::VecV &getParameters() { return u; }
  int getDegree() const { return deg; }
  void setDegree(int d) { deg = d; }
  int getNumberOfControlPoints() const { return P.rows(); }

  // Degrees up to this one evaluate in stack storage.
  static constexpr int maxStackDegree = 15;

 private:
  void collocationOpen(const double *params, talvix::SqrMat &A) const;
  void collocationClosed(const double *params, talvix::SqrMat &A) const;
  void keepOrSolve(talvix::SqrMat &A, const double *rhs, int cols, int solvedRows, bool updateLater);
  void wrapClosedRows();

  talvix::MatVx4 P;     // control points, one homogeneous point a row
  talvix::VecInt ipiv;  // pivots of the kept collocation factorisation
  talvix::SqrMat LU;    // the kept LU factors
  talvix::VecV u;       // parameters of the interpolated points
  talvix::VecV U;       // knots
  int deg{0};
};

// The deg + 1 non-vanishing basis functions at u in span; N is resized to deg + 1.
JORVAK_EXPORT void basisFuns(double u, int span, int deg, const talvix::VecV &U, talvix::VecV &N);
// Basis functions and their derivatives up to order n: ders(k, j) is the k-th derivative of
// basis function span − deg + j; ders becomes (n + 1) × (deg + 1).
JORVAK_EXPORT void dersBasisFuns(int n, double u, int span, int deg, const talvix::VecV &U, talvix::Mat &ders);

// Knot vectors and parameters (the free forms work on the vectors they are given).
JORVAK_EXPORT void knotAveraging(const talvix::VecV &uk, int deg, talvix::VecV &U);
JORVAK_EXPORT void knotAveragingClosed(const talvix::VecV &uk, int deg, talvix::VecV &U);
JORVAK_EXPORT void updateUVecs(double uMin, double uMax, talvix::VecV &u, int deg, talvix::VecV &U);
JORVAK_EXPORT void updateUVecsClosed(double uMin, double uMax, talvix::VecV &u, int deg, talvix::VecV &U);

namespace nurbs_detail {
// Raw forms that the curve and the surface share: arrays of the sizes the documented forms
// use; work holds at least 2·(deg + 1) doubles for basisFuns and (deg + 1)·(deg + 5) for
// dersBasisFuns. ders is row-major (n + 1) × (deg + 1). findSpan refuses a parameter outside
// the knots unless endSpans is set: then such a parameter gets the first or the last span, so
// that the evaluation continues the end polynomial piece (NaN is refused either way).
JORVAK_EXPORT int findSpan(double u, int n, int deg, const double *U, int knots, bool endSpans = false);
JORVAK_EXPORT void basisFuns(double u, int span, int deg, const double *U, double *N, double *work);
JORVAK_EXPORT void dersBasisFuns(int n, double u, int span, int deg, const double *U, double *ders, double *work);
JORVAK_EXPORT void checkKnots(const double *U, int knots, int n, int deg, const char *who);
} // namespace nurbs_detail

} // namespace Jorvak

#endif
