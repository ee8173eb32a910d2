#ifndef JORVAK_NUMERICS_NURBS_SURFACE_H
#define JORVAK_NUMERICS_NURBS_SURFACE_H

// The kernel's own tensor-product NURBS surface: a net of homogeneous control points (row i
// along u, column j along v), a degree and a knot vector per direction; points, derivatives,
// the normal, mesh parameters and global interpolation of grids, open or closed in u.
// Evaluation refuses what the curve's does (NaN, parameters outside the knots, knot vectors
// that are not sorted or do not fit the net).

#include "kernel/export.h"
#include "kernel/numerics/nurbs_curve.h"
#include "matrix/element_grid.h"
#include "matrix/matrices.h"
#include "matrix/point.h"

namespace Jorvak {

class JORVAK_EXPORT NurbsSurface {
 public:
  using Method = NurbsCurve::Method;

  NurbsSurface();
  virtual ~NurbsSurface();
  NurbsSurface(const NurbsSurface &) = default;
  virtual NurbsSurface &operator=(const NurbsSurface &other);

  void resize(int nu, int nv, int degU_, int degV_);
  int findSpanU(double u) const;
  int findSpanV(double v) const;
  talvix::HPoint<3> operator()(double u, double v) const;
  talvix::Point<3> pointAt(double u, double v) const;
  // SKL(k, l): derivative k times along u and l times along v, for k + l ≤ d. SKL keeps its
  // storage (and the entries with k + l > d) when it already is (d + 1) × (d + 1).
  void deriveAtH(double u, double v, int d, talvix::GeneralMatrix<talvix::Vec4> &SKL) const;
  void deriveAt(double u, double v, int d, talvix::GeneralMatrix<talvix::Vec3> &SKL) const;
  talvix::Vec3 normal(double u, double v) const;

  void globalInterp(const talvix::GeneralMatrix<talvix::Vec3> &Q, const talvix::VecV &uk, const talvix::VecV &vk,
                    int degU_, int degV_);
  void globalInterp(const talvix::GeneralMatrix<talvix::Vec3> &Q, int degU_, int degV_);
  void globalInterpClosedU(const talvix::GeneralMatrix<talvix::Vec3> &Q, const talvix::VecV &uk,
                           const talvix::VecV &vk, int degU_, int degV_);
  void globalInterpClosedU(const talvix::GeneralMatrix<talvix::Vec3> &Q, int degU_, int degV_);
  void globalInterpH(const talvix::GeneralMatrix<talvix::Vec4> &Q, int degU_, int degV_, Method method);
  void globalInterpClosedUH(const talvix::GeneralMatrix<talvix::Vec4> &Q, int degU_, int degV_, Method method);
  // Closed in u with the given knot vectors Uk (n + 2·degU + 1 knots) and Vk (m + degV + 1)
  // and data parameters uk (n + degU) and vk (m): Q has n + degU rows, the last degU repeating
  // the first ones (only the first n are read), and m columns. The collocation factorisations
  // of both directions are kept: updateClosedUH interpolates new data of the same layout by
  // back substitution alone.
  void globalInterpClosedUH(const talvix::GeneralMatrix<talvix::Vec4> &Q, const talvix::VecV &Uk,
                            const talvix::VecV &Vk, const talvix::VecV &uk, const talvix::VecV &vk, int degU_,
                            int degV_);
  // After globalInterpClosedUH with given knots: new data Q of the same size. Throws when no
  // factorisation is kept or the size differs.
  void updateClosedUH(const talvix::GeneralMatrix<talvix::Vec4> &Q);

  // Off by default. On: a parameter beyond the knots is evaluated on the first or last span
  // of its direction, continuing the end polynomial piece (for contours whose open directions
  // are never clamped and whose callers test the range themselves). NaN stays refused.
  void setEndSpanEvaluation(bool on) { endSpans = on; }
  bool getEndSpanEvaluation() const { return endSpans; }

  // Throws unless both knot vectors are finite, sorted and fit the net and the degrees.
  void checkKnotVectors() const;

  const talvix::GeneralMatrix<talvix::Vec4> &getControlPoints() const { return P; }
  talvix::GeneralMatrix<talvix::Vec4> &getControlPoints() { return P; }
  const talvix::VecV &getUKnotVector() const { return U; }
  talvix::VecV &getUKnotVector() { return U; }
  const talvix::VecV &getVKnotVector() const { return V; }
  talvix::VecV &getVKnotVector() { return V; }
  int getDegreeU() const { return degU; }
  int getDegreeV() const { return degV; }
  int getNumberOfUControlPoints() const { return P.rows(); }
  int getNumberOfVControlPoints() const { return P.cols(); }

 private:
  talvix::VecV U;
  talvix::VecV V;
  talvix::GeneralMatrix<talvix::Vec4> P;
  int degU{0};
  int degV{0};
  bool endSpans{false};
  // The kept interpolations of globalInterpClosedUH with given knots (one per direction).
  NurbsCurve keptU, keptV;
  bool kept{false};
};

// Binomial coefficients: Bin(r, k) for k ≤ r, zero above.
JORVAK_EXPORT void binomialCoef(talvix::MatV &Bin);
// Chord-length parameters of grids; 1, or 0 when every column or every row has no length.
JORVAK_EXPORT int surfMeshParams(const talvix::GeneralMatrix<talvix::Vec3> &Q, talvix::VecV &uk, talvix::VecV &vk);
JORVAK_EXPORT int surfMeshParamsH(const talvix::GeneralMatrix<talvix::Vec4> &Q, talvix::VecV &uk, talvix::VecV &vk);
JORVAK_EXPORT int surfMeshParamsClosedU(const talvix::GeneralMatrix<talvix::Vec3> &Q, talvix::VecV &uk,
                                        talvix::VecV &vk, int deg);
JORVAK_EXPORT int surfMeshParamsClosedUH(const talvix::GeneralMatrix<talvix::Vec4> &Q, talvix::VecV &uk,
                                         talvix::VecV &vk, int deg);

} // namespace Jorvak

#endif
