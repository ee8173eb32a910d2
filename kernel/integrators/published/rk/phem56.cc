/*
 * Integrates a constrained mechanical system (positions, velocities, further states and
 * multipliers) with an explicit Runge-Kutta step whose accelerations and multipliers come from one
 * linear solve per stage. phem56_ checks the options, cuts the caller's two work arrays into
 * vectors and hands a filled Phem56 to phcor, the step loop. Phem56 does the linear algebra: call
 * fetches model data, aset decomposes a matrix, asol solves with whatever aset decomposed last, so
 * their order matters. The right side goes into rhs and the solution replaces it there. pol4_
 * later interpolates from the record that phcor fills for the output routine.
 */
#include "kernel/integrators/published/rk/phem56.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kernel/integrators/published/rk/dense_lu.h"
#include "kernel/integrators/published/rk/ma28.h"
#include "kernel/integrators/published/rk/message_unit.h"

extern "C" {
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
// The trailing len is the hidden length that Fortran compilers commonly append for a character
// argument; asol passes 1 for the single letter 'N'.
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda,
             const int* ipiv, double* b, const int* ldb, int* info, std::size_t len);
}

namespace Jorvak {
namespace rk {
namespace {

// The method: DOPRI5 stages, constraint points (row k enforces the velocity constraint of
// stage k - 1), embedded weights and the dense-output weights at 19/30.
const double kC[8] = {0, 0, 0.2, 0.3, 0.8, 8.0 / 9.0, 1.0, 1.0};
// The row number is the stage number, so kA[s] has s - 1 weights and rows 0 and 1 are unused
// padding. The weights of a row add up to kC[s]: for stage 3, 3/40 + 9/40 = 0.3.
const double kA[7][6] = {
    {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},
    {0.2, 0, 0, 0, 0, 0},
    {3.0 / 40.0, 9.0 / 40.0, 0, 0, 0, 0},
    {44.0 / 45.0, -56.0 / 15.0, 32.0 / 9.0, 0, 0, 0},
    {19372.0 / 6561.0, -25360.0 / 2187.0, 64448.0 / 6561.0, -212.0 / 729.0, 0, 0},
    {9017.0 / 3168.0, -355.0 / 33.0, 46732.0 / 5247.0, 49.0 / 176.0, -5103.0 / 18656.0, 0}};
const double kB[7] = {35.0 / 384.0, 0.0, 500.0 / 1113.0, 125.0 / 192.0, -2187.0 / 6784.0,
                      11.0 / 84.0, 0.0};
// The last weight, 1/40, must stay nonzero: the step divides by h * kBHat[6] to turn a velocity
// correction into a multiplier correction.
const double kBHat[7] = {5179.0 / 57600.0, 0.0, 7571.0 / 16695.0, 393.0 / 640.0,
                         -92097.0 / 339200.0, 187.0 / 2100.0, 1.0 / 40.0};
const double kCHat[9] = {0, 0, 0, 0.3, 0.375, 0.7142857142857143, 1.0, 1.0, 0.6333333333333333};
// Row s + 1 belongs to stage s and sums to kCHat[s + 1]; for stage 3, 0.08203125 + 0.17578125 +
// 0.1171875 = 0.375. Its last entry multiplies the acceleration still being solved for and is used
// as a divisor, so it may not be zero. Row 7 repeats the first six entries of kB, which lets the
// last stage deliver the new position directly. Row 8 is used by the extra stage at 19/30.
const double kAHat[9][7] = {
    {0}, {0}, {0},
    {0.075, 0.225},
    {0.08203125, 0.17578125, 0.1171875},
    {0.1947177680596048, -0.5739795918367347, 1.0098801425332038, 0.08366739552964043},
    {-0.2543402777777778, 1.7708333333333333, -1.1923480083857443, 1.09375,
     -0.4178950471698113},
    {35.0 / 384.0, 0.0, 500.0 / 1113.0, 125.0 / 192.0, -2187.0 / 6784.0, 11.0 / 84.0},
    {0.1621541721749419, -0.383951355661882, 0.8151082738000891, 0.01529365136501467,
     0.037351513793485704, -0.02578081687515812, 0.013157894736842105}};
// Stage slot 1 is left out because its weight is zero. The six weights add up to 19/30, the point
// of the step at which they give the solution.
const int kDenseStages[6] = {0, 2, 3, 4, 5, 6};
const double kDenseWeights[6] = {0.08742877121913581, 0.45769192372965956,
                                 0.13666329089506174, -0.021311984080188678,
                                 -0.014882495590828925, -0.012256172839506172};

void exitLine(double t) { MessageLine(6).text(" EXIT OF PHEM56 AT X=").exitPoint(t); }

// y := x + h * sum_j w[j] * k_j over the stage vectors k_j = ks + j*stride (j < count).
void combine(int n, double* y, const double* x, double h, const double* w, int count,
             const double* ks, int stride) {
  // With count = 0 this copies x to y. y may not overlap the stage vectors, since later entries
  // still read them.
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 0; j < count; ++j) s += w[j] * ks[i + j * stride];
    y[i] = x[i] + h * s;
  }
}

// One integration: sizes, callbacks, tolerances and the partitioned work space.
struct Phem56 {
  int* nqRecord;  // handed to the callbacks unchanged
  int nq, nv, nu, nl, nvl, n, mode;
  bool fl, sparse;
  JorvakPhem56Problem fprob;
  const double* rtol;
  const double* atol;
  int itol;
  double uround;
  int* iwk;
  // Sparse structure.
  int ldg, ldf, nmrc, nblk, nza, licn, lda;
  // Work vectors.
  double *p0, *v0, *u0, *qd, *ac, *ud, *ps, *vs, *us, *ph, *vh, *pt, *rhs, *lam, *lam0, *gt,
      *g, *gtTmp, *gpS, *gpC, *gpTmp, *flm, *am1, *am2, *dowk, *mw;
  int *ip, *indS, *indC, *indTmp, *indFl, *icn, *irn, *ivect, *ikeep, *iwMa;

  // Error scale of component i: absolute plus relative tolerance times the larger of the old and
  // new magnitude. With itol = 0 the first entries of rtol and atol serve for the whole vector;
  // otherwise i runs through positions, then velocities (from nq), then further states (from nq +
  // nv).
  double sk(int i, double y0, double y1) const {
    const double r = itol == 0 ? rtol[0] : rtol[i];
    const double a = itol == 0 ? atol[0] : atol[i];
    return a + r * std::max(std::fabs(y0), std::fabs(y1));
  }

  // FPROB with the outputs placed; returns IFCN as FPROB left it.
  int call(int ifcn, double t, double* p, double* v, double* u, double* xl, double* gOut,
           double* gp, int* ind, double* f, double* gpp, double* gtOut, double* qdot,
           double* udot) {
    // Copies are passed, so a callback that writes to these sizes does not disturb the struct. In
    // the dense modes GP has NL rows and FL has NV rows, which gives their leading dimensions.
    int ldgArg = sparse ? ldg : nl, ldfArg = sparse ? ldf : nv, ldaArg = lda;
    int nblkArg = nblk, nmrcArg = nmrc;
    int* indR = ind;
    // One index array holds ldg row numbers followed by ldg column numbers, both 1-based. In the
    // dense modes there are no index arrays and ind is null, so the offset is skipped.
    int* indC2 = ind ? ind + ldg : nullptr;
    int* indFr = indFl;
    int* indFc = indFl ? indFl + ldf : nullptr;
    // Evaluation counters: IWK(34) further-state derivatives, IWK(35) stage evaluations,
    // IWK(36) constraint matrices, IWK(38) every other request.
    ++iwk[ifcn == 0 ? 33 : ifcn == 1 ? 34 : ifcn == 6 ? 35 : 37];
    // AM and FL go along with every request, unlike the other outputs, which are null when not
    // wanted. aset and amult therefore work with the values that the last request to fill them
    // left behind. iwk[22] and iwk[23] are passed too, so the callback can ask for a new pivot
    // analysis.
    fprob(&ifcn, nqRecord, &nv, &nu, &nl, &ldgArg, &ldfArg, &ldaArg, &nblkArg, &nmrcArg,
          &iwk[22], &iwk[23], indR, indC2, indFr, indFc, &t, p, v, u, xl, gOut, gp, f, gpp,
          gtOut, flm, qdot, udot, am1);
    return ifcn;
  }

  // r = fac * (GP v + GT), NL entries.
  void gpmult(const double* gp, const int* ind, const double* v, const double* gtv, double fac,
              double* r) const {
    // r may be the same array as gtv, as in giinum, because each entry is read before it is
    // overwritten and gtv is not used afterwards. r and v must be distinct.
    for (int i = 0; i < nl; ++i) r[i] = fac * gtv[i];
    if (sparse) {
      for (int k = 0; k < ldg; ++k) r[ind[k] - 1] += gp[k] * fac * v[ind[ldg + k] - 1];
      return;
    }
    for (int j = 0; j < nv; ++j) {
      const double vj = fac * v[j];
      for (int i = 0; i < nl; ++i) r[i] += gp[i + j * nl] * vj;
    }
  }

  // r = fac * AM w.
  void amult(const double* w, double fac, double* r) const {
    for (int i = 0; i < nv; ++i) r[i] = 0.0;
    if (sparse) {
      // The sparse AM is block diagonal, its nblk square blocks stored one below the other in nmrc
      // columns. Row i of block b is at row b * nmrc + i, but its column index restarts at 0 in
      // each block. With nmrc = 3, entry (4, 5) of the full matrix is stored in row 4, column 2.
      for (int b = 0; b < nblk; ++b)
        for (int j = 0; j < nmrc; ++j)
          for (int i = 0; i < nmrc; ++i)
            r[b * nmrc + i] += fac * am1[(b * nmrc + i) + j * lda] * w[b * nmrc + j];
      return;
    }
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nv; ++i) r[i] += fac * am1[i + j * nvl] * w[j];
  }

  // Triplets of the augmented matrix into mw (values) and rows/cols.
  int acopy(const double* gpUp, const int* indUp, const double* gpLow, const int* indLow,
            double* val, int* rows, int* cols) const {
    // The order of the triplets must be the same on every call, because a refactorization matches
    // new values to the positions saved by the last analysis. The count equals nza: nmrc = 2, nblk
    // = 3 and ldg = 4 in mode 4 give 12 + 4 + 4 = 20 entries.
    int k = 0;
    for (int b = 0; b < nblk; ++b)
      for (int j = 0; j < nmrc; ++j)
        for (int i = 0; i < nmrc; ++i) {
          val[k] = am1[(b * nmrc + i) + j * lda];
          rows[k] = b * nmrc + i + 1;
          cols[k++] = b * nmrc + j + 1;
        }
    for (int e = 0; e < ldg; ++e) {
      if (!fl) {
        val[k] = gpUp[e];
        // The upper block is GP transposed, so row and column numbers change places and the column
        // is shifted past the NV velocity columns.
        rows[k] = indUp[ldg + e];
        cols[k++] = nv + indUp[e];
      }
      val[k] = gpLow[e];
      rows[k] = nv + indLow[e];
      cols[k++] = indLow[ldg + e];
    }
    if (fl)
      for (int e = 0; e < ldf; ++e) {
        val[k] = flm[e];
        rows[k] = indFl[e];
        cols[k++] = nv + indFl[ldf + e];
      }
    return k;
  }

  // Builds [AM, GPup^T or FL; GPlow, 0] and decomposes it; 0 or the failing stage.
  int aset(const double* gpUp, const int* indUp, const double* gpLow, const int* indLow) {
    ++iwk[36];
    if (nvl == 0) return 0;  // no velocities and no constraints: nothing to decompose
    if (sparse) return asetSparse(gpUp, indUp, gpLow, indLow);
    // AM is copied because the decomposition overwrites its matrix, while amult still needs AM
    // itself afterwards.
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nv; ++i) am2[i + j * nvl] = am1[i + j * nvl];
    for (int j = 0; j < nl; ++j)
      for (int i = 0; i < nv; ++i) {
        // Without FL, the transposed GP fills the upper right block. gpUp and gpLow may belong to
        // different points: within a stage the upper one is taken at the stage position and the
        // lower one where the velocity constraint is enforced.
        am2[i + (nv + j) * nvl] = fl ? flm[i + j * nv] : gpUp[j + i * nl];
        am2[(nv + j) + i * nvl] = gpLow[j + i * nl];
      }
    for (int j = 0; j < nl; ++j)
      for (int i = 0; i < nl; ++i) am2[(nv + i) + (nv + j) * nvl] = 0.0;
    int ier = 0;
    if (mode <= 1)
      dec(nvl, nvl, am2, ip, ier);
    else
      dgetrf_(&nvl, &nvl, am2, &nvl, ip, &ier);
    return ier;
  }

  int asetSparse(const double* gpUp, const int* indUp, const double* gpLow, const int* indLow) {
    ma28fd_.eps = 9.999999999999999e-6;
    int nz = nza;
    // The cheap path reuses the pivot order of the last full analysis and needs new values only.
    // It is taken when an analysis exists (iwk[28] is 0) and the callback has not raised iwk[22]
    // or iwk[23]. If it fails, or the pivots have become too small for the old order (rmin below
    // 1e-6), control falls through to a full analysis, which must load the triplets again since mw
    // has been overwritten.
    if (iwk[28] == 0 && iwk[22] + iwk[23] < 1) {
      acopy(gpUp, indUp, gpLow, indLow, mw, ivect, ivect + nza);
      int flag = 0;
      ma28bd_(&nvl, &nz, mw, &licn, ivect, ivect + nza, icn, ikeep, iwMa, mw + licn, &flag);
      if (flag >= 0 && ma28fd_.rmin >= 1e-6) return 0;
      MessageLine(6).text(flag < 0 ? "ERROR IN UMDREFAC" : "RMIN TOO SMALL");
    }
    MessageLine(6).text("MA28AD");
    acopy(gpUp, indUp, gpLow, indLow, mw, irn, icn);
    // MA28AD replaces irn and icn by its own data, so the original positions have to be saved
    // before the call.
    for (int k = 0; k < nza; ++k) {  // kept for the refactorizations
      ivect[k] = irn[k];
      ivect[nza + k] = icn[k];
    }
    // MA28's threshold for accepting a pivot; a small value puts sparsity ahead of pivot size.
    double u = 0.01;
    int flag = 0;
    ma28ad_(&nvl, &nz, mw, &licn, irn, &licn, icn, &u, ikeep, iwMa, mw + licn, &flag);
    iwk[28] = 0;
    // A failed analysis leaves no factors: reported as a singular matrix.
    return flag < 0 && flag != -14 ? 1 : 0;
  }

  // Solves in place for [x; mu] = rhs, then copies to the outputs (when given).
  void asol(double* aOut, double* lamOut) {
    // Nothing was decomposed for an empty system, so the solve is skipped; the copies below then
    // move zero entries.
    if (nvl == 0) {
    } else if (sparse) {
      int mtype = 1;
      ma28cd_(&nvl, mw, &licn, icn, ikeep, rhs, mw + licn, &mtype);
    } else if (mode <= 1) {
      sol(nvl, nvl, am2, rhs, ip);
    } else {
      const char trans = 'N';
      int one = 1, info = 0;
      dgetrs_(&trans, &nvl, &one, am2, &nvl, ip, rhs, &nvl, &info, 1);
    }
    if (aOut) std::copy(rhs, rhs + nv, aOut);
    if (lamOut) std::copy(rhs + nv, rhs + nvl, lamOut);
  }

  // Numerical GPP (forward differences along the motion and in time) into rhs + NV; gp
  // and ind hold GP at (t, p).
  void giinum(double t, double* p, double* v, double* u, const double* qdot, const double* gp,
              const int* ind) {
    // The square root of the unit roundoff balances truncation against cancellation: 1e-16 gives
    // an increment of 1e-8.
    const double delta = std::sqrt(uround);
    double* r0 = rhs + nv;
    call(3, t, p, v, u, lam, nullptr, nullptr, nullptr, nullptr, nullptr, gt, nullptr, nullptr);
    // g keeps the constraint velocity at the base point, which both differences subtract. Only the
    // NL part of rhs is written, so the forces that the caller has put into the first NV entries
    // survive.
    gpmult(gp, ind, v, gt, 1.0, g);  // GP v + GT at the point
    for (int i = 0; i < nq; ++i) pt[i] = p[i] + delta * qdot[i];
    call(6, t, pt, v, u, lam, nullptr, gpTmp, indTmp, nullptr, nullptr, gtTmp, nullptr, nullptr);
    gpmult(gpTmp, indTmp, v, gtTmp, 1.0, r0);
    for (int i = 0; i < nl; ++i) r0[i] = -(r0[i] - g[i]) / delta;
    // Second difference: time moves while the position stays at p. Subtracted from the first, it
    // completes the negative total derivative of GP v + GT at fixed v, the right side of the
    // acceleration constraint.
    call(6, t + delta, p, v, u, lam, nullptr, gpTmp, indTmp, nullptr, nullptr, gtTmp, nullptr,
         nullptr);
    gpmult(gpTmp, indTmp, v, gtTmp, 1.0, gtTmp);
    for (int i = 0; i < nl; ++i) r0[i] -= (gtTmp[i] - g[i]) / delta;
  }

  // Projection of p and v at t onto the position and velocity constraints.
  bool aproj(double t, double* p, double* v, double* u) {
    // All outputs except FL and AM are null here, so this request can refresh just those two.
    // amult needs the current AM in the iteration below.
    call(9, t, p, v, u, lam, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr);
    call(4, t, p, v, u, lam, g, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // vh, ph and ps serve as scratch here, so the step loop must be done with them before it
    // projects.
    double* w = vh;
    double* pTilde = ph;
    std::fill(w, w + nv, 0.0);
    std::copy(p, p + nq, pTilde);
    std::fill(rhs, rhs + nv, 0.0);
    for (int i = 0; i < nl; ++i) rhs[nv + i] = -g[i];
    double previous = 1e20;
    for (int it = 1;; ++it) {
      // Simplified Newton iteration: it uses the decomposition left by the caller's last aset and
      // does not renew it. A solve before any aset would have no factors to work with.
      asol(nullptr, nullptr);
      for (int i = 0; i < nv; ++i) w[i] += rhs[i];
      // The correction is in velocity coordinates; this request maps it to a change of the
      // positions, which may have a different number of components.
      call(2, t, p, rhs, u, lam, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ps,
           nullptr);
      double norm = 0.0;
      for (int i = 0; i < nq; ++i) {
        const double old = pTilde[i];
        pTilde[i] += ps[i];
        const double e = ps[i] / sk(i, old, pTilde[i]);
        norm += e * e;
      }
      norm = nq > 0 ? std::sqrt(norm / nq) : 0.0;
      // Converged when the scaled root mean square of the last position change is below 0.01, a
      // hundredth of the tolerance. Failure is a norm that at least doubles or a sixth pass
      // without convergence; the first pass cannot fail by growth because previous starts at 1e20.
      // p is still unchanged in that case.
      if (norm < 0.01) break;
      if (norm >= 2.0 * previous || it >= 6) {
        MessageLine(6).text("NO CONVERGENCE IN PROJECTION");
        return false;
      }
      call(4, t, pTilde, v, u, lam, g, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
           nullptr);
      // With -AM w on the right, the solution makes the accumulated correction w, not just the
      // latest increment, satisfy AM w + GP^T mu = 0 (or the same with FL). The projection thus
      // stays measured in the mass matrix from the starting point.
      amult(w, -1.0, rhs);
      for (int i = 0; i < nl; ++i) rhs[nv + i] = -g[i];
      previous = norm;
    }
    std::copy(pTilde, pTilde + nq, p);
    call(11, t, p, v, u, lam, nullptr, gpS, indS, nullptr, nullptr, gt, nullptr, nullptr);
    // The velocity projection uses GP at the projected position, so the matrix is decomposed
    // again. The new gpS and its factors stay in place for the caller, whose first acceleration
    // solve relies on them after an initial projection.
    if (aset(gpS, indS, gpS, indS) != 0) {
      MessageLine(6).text("MATRIX SINGULAR IN APROJ");
      return false;
    }
    std::fill(rhs, rhs + nv, 0.0);
    // The velocity constraint is linear in v, so one solve is enough and no iteration follows. v
    // is changed before the size test below; a caller that gets false must restore it, as the step
    // loop does from v0.
    gpmult(gpS, indS, v, gt, -1.0, rhs + nv);
    asol(nullptr, nullptr);
    double norm = 0.0;
    for (int i = 0; i < nv; ++i) {
      const double old = v[i];
      v[i] += rhs[i];
      const double e = rhs[i] / sk(nq + i, old, v[i]);
      norm += e * e;
    }
    norm = nv > 0 ? std::sqrt(norm / nv) : 0.0;
    if (norm > 0.01) {
      MessageLine(6).text("rejected after proj").real(norm);
      return false;
    }
    return true;
  }
};

// The step driver; returns IDID.
int phcor(Phem56& c, double& t, double* p, double* v, double* u, double* a, double* rlam,
          double tend, double& h, JorvakPhem56Output solout, int iout, double hmax, double safe,
          double fac1, double fac2, double beta, double expo, int nmax, int projInitial,
          int projEvery, int index1) {
  MessageLine(6).text("PHERK method based on DOPRI5");
  int* iwk = c.iwk;
  const int nq = c.nq, nv = c.nv, nu = c.nu, nl = c.nl, n = c.n;
  for (int k = 30; k < 39; ++k) iwk[k] = 0;
  // No pivot order exists yet, so the first sparse decomposition must be a full analysis.
  iwk[28] = 1;
  hmax = std::fabs(hmax);
  const double posneg = tend - t >= 0.0 ? 1.0 : -1.0;
  // The starting step is at least 1e-4 in size unless hmax is smaller, and gets the sign of the
  // direction. For h = 0, hmax = 1 and a backward run it becomes -1e-4.
  h = posneg * std::min(hmax, std::max(std::fabs(h), 1e-4));
  double* qd = c.qd;
  double* ac = c.ac;
  double* ud = c.ud;

  c.call(10, t, p, v, u, rlam, nullptr, c.gpS, c.indS, nullptr, nullptr, c.gt, qd, nullptr);
  int ier = c.aset(c.gpS, c.indS, c.gpS, c.indS);
  if (ier != 0) {
    exitLine(t);
    MessageLine(6).text(" MATRIX IN ASET IS  SINGULAR, IER=").integer(ier);
    return -4;
  }
  if (projInitial == 1) {
    if (!c.aproj(t, p, v, u)) {
      exitLine(t);
      MessageLine(6).text("INITIAL PROJECTION: NO CONVERGENCE");
      return -5;
    }
    // The first stage starts from the projected positions.
    c.call(2, t, p, v, u, rlam, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, qd,
           nullptr);
  }
  // FPROB leaves IFCN at 0 when it has not supplied the second-derivative term; giinum then forms
  // it by differences. The solve below gives accelerations and multipliers that fit the starting
  // state, which the first stage needs.
  if (c.call(5, t, p, v, u, rlam, nullptr, nullptr, nullptr, c.rhs, c.rhs + nv, nullptr,
             nullptr, nullptr) == 0) {
    c.giinum(t, p, v, u, qd, c.gpS, c.indS);
  }
  c.asol(a, rlam);
  int nr = 1, irtrn = 1;
  double* dowk = c.dowk;
  int lrdo = 5 * n + 2;
  // IOUT = 1 gets just this initial call; 2 and 3 add one after each accepted step, and 2 also
  // fills the interpolation record.
  if (iout > 0) {
    dowk[0] = t;
    dowk[1] = h;
    solout(&nr, c.nqRecord, &c.nv, &c.nu, &c.nl, &lrdo, p, v, u, a, rlam, dowk, &irtrn);
    if (irtrn < 0) return 2;
  }
  std::copy(p, p + nq, c.p0);
  std::copy(v, v + nv, c.v0);
  std::copy(u, u + nu, c.u0);
  std::copy(a, a + nv, ac);
  std::copy(rlam, rlam + nl, c.lam0);
  c.call(0, t, p, v, u, rlam, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ud);
  double errold = 1.0;
  int projCount = 0;
  bool reject = false;

  for (;;) {
    bool last = false;
    // A step that would reach or pass the end is cut to land on it: t = 0.9, h = 0.2 and tend = 1
    // give h = 0.1. The flag is set anew on each pass, so a rejected last step can be followed by
    // a shorter ordinary one.
    if ((t + h - tend) * posneg >= 0.0) {
      h = tend - t;
      last = true;
    }
    ++iwk[30];
    iwk[22] = 0;
    iwk[23] = 0;
    bool singular = false;
    // Slot s - 1 of qd, ac and ud holds stage s; slot 0 is already filled, from the start or from
    // the end of the last accepted step. The order inside is fixed: qd of this stage is needed for
    // ph, ph for the constraint matrix, and the solve for ud, which takes the new multipliers.
    for (int s = 2; s <= 6 && !singular; ++s) {
      const double ts = t + kC[s] * h;
      combine(nu, c.us, c.u0, h, kA[s], s - 1, ud, nu);
      combine(nq, c.ps, c.p0, h, kA[s], s - 1, qd, nq);
      combine(nv, c.vs, c.v0, h, kA[s], s - 1, ac, nv);
      // vh is the velocity at the constraint point without the share of the acceleration not yet
      // known, hence s - 1 weights here but s weights for ph below.
      combine(nv, c.vh, c.v0, h, kAHat[s + 1], s - 1, ac, nv);
      c.call(1, ts, c.ps, c.vs, c.us, c.lam, nullptr, c.gpS, c.indS, c.rhs, nullptr, nullptr,
             qd + (s - 1) * nq, nullptr);
      combine(nq, c.ph, c.p0, h, kAHat[s + 1], s, qd, nq);
      c.call(6, t + kCHat[s + 1] * h, c.ph, c.vs, c.us, c.lam, nullptr, c.gpC, c.indC, nullptr,
             nullptr, c.gt, nullptr, nullptr);
      // The condition is GP (vh + h * w * a) + GT = 0 at ph, with w the last weight of the row.
      // Solved for GP a it gives the factor -1 / (w * h); for stage 2, w is 0.225.
      c.gpmult(c.gpC, c.indC, c.vh, c.gt, -1.0 / (kAHat[s + 1][s - 1] * h), c.rhs + nv);
      ier = c.aset(c.gpS, c.indS, c.gpC, c.indC);
      if (ier != 0) {
        singular = true;
        break;
      }
      c.asol(ac + (s - 1) * nv, c.lam);
      c.call(0, ts, c.ps, c.vs, c.us, c.lam, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr, nullptr, ud + (s - 1) * nu);
    }
    if (!singular) {
      const double t1 = t + h;
      combine(nu, u, c.u0, h, kB, 6, ud, nu);
      // Row 7 of kAHat equals kB and its time is t + h, so the last stage's ph is already the new
      // position. vh lacks just the sixth acceleration, which is added next; the new velocity
      // therefore meets the constraint enforced in that stage.
      std::copy(c.ph, c.ph + nq, p);
      for (int i = 0; i < nv; ++i) v[i] = c.vh[i] + h * kB[5] * ac[5 * nv + i];
      // Two ways to get the end-of-step acceleration. With index1 = 1 it comes from the constraint
      // differentiated once more, using gpC, which the last stage took at this same time and
      // position. Otherwise a seventh stage enforces the velocity constraint at 19/30 of the step,
      // with the force and upper matrix from the new point.
      if (index1 == 1) {
        c.call(2, t1, p, v, u, c.lam, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               qd + 6 * nq, nullptr);
        if (c.call(7, t1, p, v, u, c.lam, nullptr, nullptr, nullptr, c.rhs, c.rhs + nv,
                   nullptr, nullptr, nullptr) == 0)
          c.giinum(t1, p, v, u, qd + 6 * nq, c.gpC, c.indC);
        ier = c.aset(c.gpC, c.indC, c.gpC, c.indC);
      } else {
        combine(nv, c.vh, c.v0, h, kAHat[8], 6, ac, nv);
        c.call(1, t1, p, v, u, c.lam, nullptr, c.gpS, c.indS, c.rhs, nullptr, nullptr,
               qd + 6 * nq, nullptr);
        combine(nq, c.ph, c.p0, h, kAHat[8], 7, qd, nq);
        c.call(6, t + kCHat[8] * h, c.ph, v, u, c.lam, nullptr, c.gpC, c.indC, nullptr, nullptr,
               c.gt, nullptr, nullptr);
        c.gpmult(c.gpC, c.indC, c.vh, c.gt, -1.0 / (kAHat[8][6] * h), c.rhs + nv);
        ier = c.aset(c.gpS, c.indS, c.gpC, c.indC);
      }
      singular = ier != 0;
      if (!singular) {
        c.asol(ac + 6 * nv, c.lam);
        c.call(0, t1, p, v, u, c.lam, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, ud + 6 * nu);
        std::copy(ac + 6 * nv, ac + 7 * nv, a);
        std::copy(c.lam, c.lam + nl, rlam);

        // Error estimate with the embedded weights; the velocity error is measured after
        // the embedded velocities are corrected onto the constraint.
        combine(nq, c.pt, c.p0, h, kBHat, 7, qd, nq);
        // From here vs is the embedded velocity. It generally misses the constraint, and the solve
        // below, with the factors of the end-of-step matrix, yields its correction in the first NV
        // entries of rhs.
        combine(nv, c.vs, c.v0, h, kBHat, 7, ac, nv);
        c.call(6, t1, c.pt, c.vs, u, c.lam, nullptr, c.gpC, c.indC, nullptr, nullptr, c.gt,
               nullptr, nullptr);
        std::fill(c.rhs, c.rhs + nv, 0.0);
        c.gpmult(c.gpC, c.indC, c.vs, c.gt, -1.0, c.rhs + nv);
        c.asol(nullptr, nullptr);
        // The velocity correction corresponds to a change of the seventh acceleration by rhs / (h
        // * kBHat[6]), so the multipliers change by the same factor. The further states' last
        // derivative is evaluated again with them, and it replaces slot 6 in the embedded sum.
        for (int i = 0; i < nl; ++i) c.g[i] = c.lam[i] + c.rhs[nv + i] / (h * kBHat[6]);
        c.call(0, t1, p, v, u, c.g, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, c.us);
        double err = 0.0;
        for (int i = 0; i < nq; ++i) {
          const double e = (p[i] - c.pt[i]) / c.sk(i, c.p0[i], p[i]);
          err += e * e;
        }
        for (int i = 0; i < nv; ++i) {
          const double e = (v[i] - c.vs[i] - c.rhs[i]) / c.sk(nq + i, c.v0[i], v[i]);
          err += e * e;
        }
        for (int i = 0; i < nu; ++i) {
          double s = kBHat[6] * c.us[i];
          for (int j = 0; j < 6; ++j) s += kBHat[j] * ud[i + j * nu];
          const double e = (u[i] - (c.u0[i] + h * s)) / c.sk(nq + nv + i, c.u0[i], u[i]);
          err += e * e;
        }
        err = std::sqrt(err / n);

        double hnew;
        bool accept;
        // A vanishing error would make the power formula meaningless, so the step just grows by a
        // fifth.
        if (err < 1e-13) {
          hnew = 1.2 * h;
          accept = true;
        } else {
          const double fac11 = std::pow(err, expo);
          // h is divided by fac, so fac1 and fac2 bound the change of the step: by default between
          // 0.2 and 10. With expo 0.2, safe 0.9 and beta 0, err = 0.5 gives fac = 0.871 / 0.9 =
          // 0.967 and about 1.034 h. A rejected step ignores the old error: err = 32 gives 2 / 0.9
          // and 0.45 h.
          const double fac =
              std::max(1.0 / fac2, std::min(1.0 / fac1, fac11 / std::pow(errold, beta) / safe));
          accept = err <= 1.0;
          hnew = accept ? h / fac : h / std::min(1.0 / fac1, fac11 / safe);
        }
        // The counter advances on steps that pass the error test. A failed projection turns the
        // step into a rejected one with 0.7 h, and the count starts again from zero.
        if (accept && projEvery > 0 && ++projCount == projEvery) {
          projCount = 0;
          if (!c.aproj(t1, p, v, u)) {
            accept = false;
            hnew = 0.7 * h;
          }
        }
        if (accept) {
          // The floor keeps a tiny error from shrinking the next step through errold^beta; it
          // matters just when beta is nonzero.
          errold = std::max(err, 1e-4);
          ++iwk[31];
          if (iout == 2 || iout == 3) {
            dowk[0] = t;
            dowk[1] = h;
          }
          if (iout == 2) {
            // Five blocks of n follow t and h: old values, derivatives at the start, derivatives
            // at the end, the increment at 19/30 and the whole increment. pol4_ reads them in this
            // order.
            double* d = dowk + 2;
            const double* y0[3] = {c.p0, c.v0, c.u0};
            const double* y1[3] = {p, v, u};
            const double* k[3] = {qd, ac, ud};
            const int sz[3] = {nq, nv, nu};
            for (int part = 0, off = 0; part < 3; off += sz[part], ++part)
              for (int i = 0; i < sz[part]; ++i) {
                const int m = sz[part];
                double s = 0.0;
                for (int j = 0; j < 6; ++j)
                  s += kDenseWeights[j] * k[part][i + kDenseStages[j] * m];
                d[off + i] = y0[part][i];
                d[n + off + i] = k[part][i];
                d[2 * n + off + i] = k[part][i + 6 * m];
                d[3 * n + off + i] = h * s;
                d[4 * n + off + i] = y1[part][i] - y0[part][i];
              }
          }
          if (iout == 2 || iout == 3) {
            nr = iwk[31] + 1;
            solout(&nr, c.nqRecord, &c.nv, &c.nu, &c.nl, &lrdo, p, v, u, a, rlam, dowk, &irtrn);
            if (irtrn < 0) return 2;
          }
          if (std::fabs(hnew) > hmax) hnew = posneg * hmax;
          // Directly after a rejection the step may not grow, so the size that just succeeded is
          // not exceeded at once.
          if (reject) hnew = posneg * std::min(std::fabs(hnew), std::fabs(h));
          t = t1;
          if (last) return 1;  // H keeps the length of the last step
          reject = false;
          std::copy(p, p + nq, c.p0);
          std::copy(v, v + nv, c.v0);
          std::copy(u, u + nu, c.u0);
          // The derivatives at the end of this step are the first stage of the next. A rejected
          // step leaves slot 0 as it is, so the retry needs no new first stage.
          std::copy(qd + 6 * nq, qd + 7 * nq, qd);
          std::copy(ac + 6 * nv, ac + 7 * nv, ac);
          std::copy(ud + 6 * nu, ud + 7 * nu, ud);
          std::copy(rlam, rlam + nl, c.lam0);
        } else {
          reject = true;
          // Rejections before the first accepted step are not counted. The state and multipliers
          // go back to the last accepted point, so that a later error return hands out consistent
          // values.
          if (iwk[31] > 0) ++iwk[32];
          std::copy(c.p0, c.p0 + nq, p);
          std::copy(c.v0, c.v0 + nv, v);
          std::copy(c.u0, c.u0 + nu, u);
          std::copy(ac, ac + nv, a);
          std::copy(c.lam0, c.lam0 + nl, rlam);
        }
        h = hnew;
      }
    }
    if (singular) {
      std::copy(c.p0, c.p0 + nq, p);
      std::copy(c.v0, c.v0 + nv, v);
      std::copy(c.u0, c.u0 + nu, u);
      std::copy(ac, ac + nv, a);
      std::copy(c.lam0, c.lam0 + nl, rlam);
      exitLine(t);
      MessageLine(6).text(" MATRIX IN ASET IS  SINGULAR, IER=").integer(ier);
      return -4;
    }
    // Attempts are counted, rejected ones included, and the test comes after the step: with nmax =
    // 100 the run may still finish in the 101st attempt, otherwise it stops there.
    if (iwk[30] > nmax) {
      exitLine(t);
      MessageLine(6).text(" MORE THAN NMAX =").integer(nmax).text("STEPS ARE NEEDED");
      return -2;
    }
    // Stops when a tenth of the step no longer rises above the roundoff of t. With uround = 1e-16
    // and t = 1 the limit is |h| = 1e-15; at t = 0 just a zero step is caught.
    if (0.1 * std::fabs(h) <= c.uround * std::fabs(t)) {
      exitLine(t);
      MessageLine(6).text(" STEP SIZE T0O SMALL, H=").real(h);
      return -3;
    }
  }
}

}  // namespace
}  // namespace rk
}  // namespace Jorvak

extern "C" {

void phem56_(int* nq, int* nv, int* nu, int* nl, JorvakPhem56Problem fprob, double* t,
             double* p, double* v, double* u, double* a, double* rlam, const double* tend,
             double* h, const double* rtol, const double* atol, const int* itol,
             JorvakPhem56Output solout, const int* iout, double* wk, const int* lwk, int* iwk,
             const int* liwk, int* idid) {
  using Jorvak::rk::MessageLine;
  // Positions beyond the given length read as 0, the default, so a short array is not overrun
  // before its length is checked. Errors below are collected in bad, so one call reports all that
  // it finds.
  auto opt = [&](int k) { return k <= *liwk ? iwk[k - 1] : 0; };
  auto ropt = [&](int k) { return k <= *lwk ? wk[k - 1] : 0.0; };
  bool bad = false;
  const int mode = opt(14);
  int ldg = opt(1), ldf = opt(2);
  const int nmrc = opt(21), nblk = opt(22);
  if (mode < 0 || mode > 5) {
    MessageLine(6).text(" WRONG CHOICE OF IWK(14) (MODE):").integer(mode);
    bad = true;
  }
  const int NQ = *nq, NV = *nv, NU = *nu, NL = *nl, NVL = NV + NL;
  if (mode >= 4) {
    if (ldg <= 0) {
      MessageLine(6).text(" IWK(1) (LDG) MUST BE POSITIVE");
      bad = true;
    }
    if (mode == 5 && ldf <= 0) {
      MessageLine(6).text(" IWK(2) (LDF) MUST BE POSITIVE");
      bad = true;
    }
    if (nmrc <= 0 || nblk <= 0) {
      MessageLine(6).text(" IWK(21) (NMRC) AND IWK(22) (NBLK) MUST        BE POSITIVE");
      bad = true;
    }
  }
  if (mode == 4) ldf = ldg;  // the transposed GP stands where FL would
  const int nza = ldg + ldf + nmrc * nmrc * nblk;
  // Entries that are too small are raised and reported, but this does not set bad and the run goes
  // on.
  if (mode >= 4 && *liwk >= 26) {
    if (iwk[24] < 13 * NVL) {
      MessageLine(6).text(" INTEGER WORK SPACE (IWK(25))           FOR MA28 TOO SMALL");
      iwk[24] = 13 * NVL;
    }
    if (iwk[25] < 4 * nza + NVL) {
      MessageLine(6).text(" REAL WORK SPACE (IWK(26))           FOR MA28 TOO SMALL");
      iwk[25] = 4 * nza + NVL;
    }
  }
  double uround = ropt(1) == 0.0 ? 1e-16 : ropt(1);
  if (uround <= 1e-35 || uround >= 1.0) {
    MessageLine(6).text(" WHICH MACHINE DO YOU HAVE? YOUR UROUND WAS:").real(uround);
    bad = true;
  }
  const double safe = ropt(2) == 0.0 ? 0.9 : ropt(2);
  if (safe <= 1e-4 || safe >= 1.0) {
    MessageLine(6).text(" CURIOUS INPUT FOR SAFETY FACTOR WK(2)=").real(safe);
    bad = true;
  }
  const double fac1 = ropt(3) == 0.0 ? 0.2 : ropt(3);
  const double fac2 = ropt(4) == 0.0 ? 10.0 : ropt(4);
  const double hmax = ropt(6) == 0.0 ? *tend - *t : ropt(6);
  const double beta = ropt(7);
  const double expo = ropt(8) == 0.0 ? 0.2 : ropt(8);
  const int nmax = opt(11) == 0 ? 100000 : opt(11);

  const bool sparse = mode >= 4;
  // Computed in 64 bits because the products can exceed an int. The partition further down makes
  // no length checks of its own, so a vector added there must be covered here and in minLiwk.
  const long long base = 16LL * NQ + 15LL * NU + 17LL * NV + 6LL * NL + 13 + 2LL * nza;
  const int nx = mode == 5 ? ldf : ldg;
  const long long minLwk = sparse ? base + 4LL * ldg + 2LL * nmrc * nmrc * nblk + nx
                                  : base + 5LL * NL * NV + 2LL * NVL * NVL;
  const long long minLiwk = sparse ? 14LL * NVL + 8LL * ldg + 2LL * nx + 41 + 6LL * nza
                                   : 16LL * NV + 22LL * NL + 41 + 6LL * nza;
  if (*lwk < minLwk) {
    MessageLine(6).text(" INSUFFICIENT STORAGE FOR WK, MIN. LWK=").integer(static_cast<int>(minLwk));
    bad = true;
  }
  if (*liwk < minLiwk) {
    MessageLine(6).text(" INSUFFICIENT STORAGE FOR IWK, MIN. LIWK=")
        .integer(static_cast<int>(minLiwk));
    bad = true;
  }
  if (bad) {
    *idid = -1;
    return;
  }

  // Value initialization leaves the unused pointers null; call relies on this for the index arrays
  // in the dense modes.
  Jorvak::rk::Phem56 c{};
  c.nqRecord = nq;
  c.nq = NQ;
  c.nv = NV;
  c.nu = NU;
  c.nl = NL;
  c.nvl = NVL;
  c.n = NQ + NV + NU;
  c.mode = mode;
  // Odd modes take FL from the callback; even modes use the transposed GP. Modes 0 and 1 use dec
  // and sol, 2 and 3 LAPACK, 4 and 5 MA28.
  c.fl = mode % 2 == 1;
  c.sparse = sparse;
  c.fprob = fprob;
  c.rtol = rtol;
  c.atol = atol;
  c.itol = *itol;
  c.uround = uround;
  c.iwk = iwk;
  c.ldg = ldg;
  c.ldf = ldf;
  c.nmrc = nmrc;
  c.nblk = nblk;
  c.nza = nza;
  c.licn = 2 * nza;
  c.lda = sparse ? nmrc * nblk : NVL;

  // Real work space from WK(11).
  double* w = wk + 10;
  // Hands out consecutive pieces of WK and moves the cursor on. The pieces belong to the caller's
  // array and nothing is freed.
  auto take = [&w](long long len) {
    double* r = w;
    w += len;
    return r;
  };
  c.p0 = take(NQ);
  c.v0 = take(NV);
  c.u0 = take(NU);
  c.qd = take(7LL * NQ);
  c.ac = take(7LL * NV);
  c.ud = take(7LL * NU);
  c.ps = take(NQ);
  c.vs = take(NV);
  c.us = take(NU);
  c.ph = take(NQ);
  c.vh = take(NV);
  c.pt = take(NQ);
  c.rhs = take(NVL);
  c.lam = take(NL);
  c.lam0 = take(NL);
  c.gt = take(NL);
  c.g = take(NL);
  c.gtTmp = take(NL);
  c.dowk = take(5LL * c.n + 2);
  if (sparse) {
    c.gpS = take(ldg);
    c.gpC = take(ldg);
    c.gpTmp = take(ldg);
    c.flm = take(mode == 5 ? ldf : 1);
    c.am1 = take(static_cast<long long>(nmrc) * nmrc * nblk);
    c.am2 = nullptr;
    c.mw = take(2LL * nza + NVL);  // MA28's values and its real work vector
  } else {
    const long long gpLen = static_cast<long long>(NL) * NV;
    c.gpS = take(gpLen);
    c.gpC = take(gpLen);
    c.gpTmp = take(gpLen);
    c.flm = take(gpLen);
    c.am1 = take(static_cast<long long>(NVL) * NVL);
    c.am2 = take(static_cast<long long>(NVL) * NVL);
  }
  // Integer work space from IWK(41).
  int* iw = iwk + 40;
  auto takei = [&iw](long long len) {
    int* r = iw;
    iw += len;
    return r;
  };
  if (sparse) {
    c.indS = takei(2LL * ldg);
    c.indC = takei(2LL * ldg);
    c.indTmp = takei(2LL * ldg);
    c.indFl = mode == 5 ? takei(2LL * ldf) : nullptr;
    c.icn = takei(2LL * nza);
    c.irn = takei(2LL * nza);
    c.ivect = takei(2LL * nza);
    c.ikeep = takei(5LL * NVL);
    c.iwMa = takei(8LL * NVL);
  } else {
    c.ip = takei(NVL > 0 ? NVL : 1);
  }

  *idid = Jorvak::rk::phcor(c, *t, p, v, u, a, rlam, *tend, *h, solout, *iout, hmax, safe,
                            fac1, fac2, beta, expo, nmax, opt(12), opt(13), opt(15));
}

double pol4_(const int* i, int* first, const int* nq, const int* nv, const int* nu,
             const int* lrdo, const double* t, const double* dowk) {
  (void)lrdo;
  // The coefficients are kept between calls so that many components can be read at one t. FIRST
  // must be nonzero whenever t or the step record changes; it is then reset to 0 here.
  static double c1, c2, c3, c4;
  const int n = *nq + *nv + *nu;
  if (*first != 0) {
    // With th the fraction of the step, the quartic matches the values at 0, 19/30 and 1 and the
    // derivatives at both ends. At th = 1, c1, c2 and c3 vanish and c4 = 0.13444 / 0.13444 = 1,
    // giving old value plus whole increment. At 19/30 just c3 remains, and equals 1.
    const double h = dowk[1];
    const double th = (*t - dowk[0]) / h;
    const double c = th * (th - 1.0);
    c1 = (th - 1.0) * (h * c) * (0.6333333333333333 - th) / 0.6333333333333333;
    c2 = -(h * c * th * (0.6333333333333333 - th)) / 0.36666666666666664;
    c3 = c * c / 0.05392716049382716;
    c4 = ((-1.7333333333333334 * th + 3.1977777777777776) * th - 1.33) * th * th /
         0.13444444444444445;
    *first = 0;
  }
  const int k = *i + 1;  // 0-based position of y_I(T_old) in DOWK
  return dowk[k] + c1 * dowk[k + n] + c2 * dowk[k + 2 * n] + c3 * dowk[k + 3 * n] +
         c4 * dowk[k + 4 * n];
}

}  // extern "C"
