#ifndef JORVAK_LINKS_CONTACT_SOLVER_ROWS_H
#define JORVAK_LINKS_CONTACT_SOLVER_ROWS_H

// Row operations on the system solver's Delassus matrix that the contact links share in
// their constraint and impact solution; installed, since the hydraulic nodes with unilateral
// contacts use them too.

#include <cmath>

#include "kernel/core/dynamic_system_solver.h"

namespace Jorvak {
namespace ContactRows {

// Binds n to the normal entry (entry 0 when there is a set-valued normal part) and t to the
// tangential entries of a contact's part v of a system vector of the given size.
inline void bindNormalAndTangential(const talvix::Vec &v, int size, int nN, bool tangential, talvix::Vec &n,
                                    talvix::Vec &t) {
  if (size == 0) return;
  if (nN) n.ref(v, talvix::RangeV(0, 0));
  if (tangential) t.ref(v, size > nN ? talvix::RangeV(nN, size - 1) : talvix::RangeV(0, -1));
}

// G, and bi (impacts) or bc (constraints), brought up to date.
inline void refresh(DynamicSystemSolver &ds, bool impacts) {
  if (ds.getUpdateG()) ds.updateG();
  if (impacts) {
    if (ds.getUpdatebi()) ds.updatebi();
  } else if (ds.getUpdatebc())
    ds.updatebc();
}

// b(row) + row `row` of G times x (without the diagonal, when offDiagonal).
inline double rowSum(const DynamicSystemSolver &ds, int row, const talvix::Vec &b, const talvix::Vec &x,
                     bool offDiagonal) {
  return ds.rowOfGTimes(row, b, x, row, offDiagonal ? 1 : 0);
}

// The local relative acceleration (constraints) or velocity (impacts) of a row.
inline double localRow(const DynamicSystemSolver &ds, int row, bool impacts, bool offDiagonal) {
  return impacts ? rowSum(ds, row, ds.getbi(), ds.getLa(), offDiagonal)
                 : rowSum(ds, row, ds.getbc(), ds.getla(), offDiagonal);
}

inline double diagonal(const DynamicSystemSolver &ds, int row) { return ds.diagonalOfG(row); }

// Sum of the magnitudes of the off-diagonal elements of a row (a bound of it where the row's
// block is kept thin).
inline double offDiagonalSum(const DynamicSystemSolver &ds, int row) { return ds.offDiagonalSumOfG(row); }

// Relaxation factor of a row: 1/a for a strictly diagonally dominant row, rMax/a (and the
// unsure flag) otherwise.
inline void relaxationFactor(const DynamicSystemSolver &ds, int row, double rMax, double &factor, int &unsure) {
  const double a = diagonal(ds, row), s = offDiagonalSum(ds, row);
  if (s < a) {
    unsure = 0;
    factor = 1 / a;
  } else {
    unsure = 1;
    factor = rMax / a;
  }
}

// Row `row` of the residual's Jacobian: (1 − dSelf)·e_row − dG·G(row, :).
inline void jacobianRow(DynamicSystemSolver &ds, int row, double dSelf, double dG) {
  talvix::SqrMat &J = ds.getJprox();
  for (int c = 0; c < J.cols(); ++c) J(row, c) = -dG * ds.entryOfG(row, c);
  J(row, row) += 1 - dSelf;
}

inline double norm(const talvix::Vec &v) {
  double s = 0;
  for (int i = 0; i < v.size(); ++i) s += v(i) * v(i);
  return std::sqrt(s);
}

} // namespace ContactRows
} // namespace Jorvak

#endif
