// Sparse iteration matrix of DLSODES: the structure of the Jacobian (from the caller, from
// JAC or from perturbed right-hand sides), its column groups for difference quotients, the
// minimum degree ordering and symbolic factorisation that fix the matrix work area, and the
// forming, rescaling, factoring and solving of P = I - h*l0*J.
//
// The matrix work area WMAT is read both as reals (WK) and, at the same address, as
// integers (IWK), two integers per real; positions are those kept in dlss01_. The
// structure is stored by columns and handed to the kernel as rows: the kernel factors P^T,
// and solves with P use its transposed solve.

#include <algorithm>
#include <cmath>

#include "kernel/integrators/published/odepack/sparse_internal.h"

using Jorvak::odepack::vec1;

extern "C" {
// Holds the positions, lengths, counters and kernel flags through which the routines below work
// together. diprep_ calls dprep_ to lay out the matrix area and then moves the history behind it.
// dprjs_ fills or rescales the values of P at the positions found there and has them factored, and
// dsolss_ solves with those factors. The preprocessing must therefore succeed before the sparse
// paths of the other two run, and changing a position between calls makes them read the wrong
// storage.
Dlss01Record dlss01_;
}

namespace {

// (1 + 1/(i+1)) * EWT(i) with the sign of y(i): the perturbation that finds the structure.
double structure_perturbation(double yi, int i, double ewti) {
  // The factor falls with i: 1.5 for i = 1, 1.333 for i = 2, 1.25 for i = 3. With a weight of
  // 0.01, y(1) = -2 moves by -0.015, away from zero.
  return std::copysign((1.0 + 1.0 / (i + 1.0)) * ewti, yi);
}

// Non-zero for the structure: above seth in magnitude, or NaN.
bool structural(double v, double seth) { return !(std::fabs(v) <= seth); }

}  // namespace

namespace Jorvak {
namespace odepack {

// Needs the column starts and row indices already stored. Each stage lays its arrays behind those
// of the stage before, and a failure sets ipper to the stage's code: -2 for grouping, -3 or -4 for
// ordering, -5 or -6 for the symbolic factorisation.
void group_order_and_factor(int n, double* wk, int* iwk, int* ipper) {
  Dls001Record& R = dls001_;
  Dlss01Record& S = dlss01_;
  auto WK = vec1(wk);
  auto IWK = vec1(iwk);
  auto CS = vec1(IWK.at(S.locscs));
  const int ipr = S.intperreal;
  const long long ibr = static_cast<long long>(S.lenmat) * ipr;
  // Column groups for the difference quotients.
  S.nnzero = CS(n + 1) - 1;
  S.locgst = S.locsri + S.nnzero;
  int lenigp = 0;
  if (R.icorr == 2) {
    S.locgcol = S.locsri + S.nnzero;
    S.locgcol0 = S.locgcol - 1;
    S.locgst = S.locgcol + n;
    // The last integer that grouping touches. With n = 3 the group starts take offsets 0 to 3 from
    // locgst, the row marks 4 to 6 and the column marks 7 to 9, hence 3n.
    const long long end = static_cast<long long>(S.locgst) + 3LL * n;
    int ier = 0;
    if (end <= ibr) {
      // At worst each column is a group of its own. The extra pass then finds no column left and
      // writes the start that closes the last group.
      const int maxg = n + 1;
      jgroup_(&n, IWK.at(S.locscs), IWK.at(S.locsri), &maxg, &S.ngroup, IWK.at(S.locgst),
              IWK.at(S.locgcol), IWK.at(S.locgst + n + 1), IWK.at(S.locgst + 2 * n + 1), &ier);
    }
    if (end > ibr || ier != 0) {
      *ipper = -2;
      // Rounds integers up to whole reals: end = 41 with two integers per real gives 40/2 + 1 =
      // 21.
      S.lenmatreq = static_cast<int>((end - 1) / ipr + 1);
      return;
    }
    // Only the group starts are kept; the two mark arrays behind them are scratch, and the
    // permutation may overwrite them.
    lenigp = S.ngroup + 1;
  }

  // Minimum degree ordering.
  S.locperm = S.locgst + lenigp;
  // Rows and columns are permuted alike, so one array serves as both permutations and lociperm as
  // the inverse.
  S.locpermc = S.locperm;
  S.lociperm = S.locpermc + n;
  S.locspi = S.lociperm + n;
  // First real that shares no storage with the integers before locspi. With ipr = 2 and locspi =
  // 10, integer 9 lies in real 5, and the result is 8/2 + 2 = 6.
  S.locspr = (S.locspi - 2) / ipr + 2;
  S.spexcess = S.lenmat + 1 - S.locspr;
  auto fail_ordering = [&]() {
    *ipper = -3;
    int c = 0;
    cntnzu_(&n, IWK.at(S.locscs), IWK.at(S.locsri), &c);
    // lenmat - spexcess is locspr - 1, the reals already laid out; to it comes the ordering's work
    // of 3n + 4c integers, rounded up to reals. c counts the off-diagonal pairs of the symmetrised
    // structure.
    S.lenmatreq = S.lenmat - S.spexcess + (3 * n + 4 * c - 1) / ipr + 1;
  };
  if (S.spexcess < 0) return fail_ordering();
  for (int i = 1; i <= n; ++i) IWK(S.locperm + i - 1) = i;
  // Counted in integers for the ordering; the same field is set again in reals before the symbolic
  // factorisation.
  S.lenspws = static_cast<int>(ibr + 1 - S.locspi);
  const int path_order = 1;
  odrv_(&n, IWK.at(S.locscs), IWK.at(S.locsri), wk, IWK.at(S.locperm), IWK.at(S.lociperm),
        &S.lenspws, IWK.at(S.locspi), &path_order, &S.ysmpflag);
  if (S.ysmpflag == 11 * n + 1) {
    *ipper = -4;
    return;
  }
  if (S.ysmpflag != 0) return fail_ordering();

  // Symbolic factorisation.
  S.locpv = S.lenmat + 1 - S.nnzero;
  S.lenspws = S.locpv - S.locspr;
  S.lenmatreq = std::max(12 * n / ipr, 6 * n / ipr + 2 * n + S.nnzero) + 3 + S.locspr - 1 +
                S.nnzero;
  if (S.lenmatreq > S.lenmat) {
    *ipper = -5;
    return;
  }
  for (int i = 0; i < S.nnzero; ++i) WK(S.locpv + i) = 0.0;
  // The integer position at the same address as real locspr: with ipr = 2 and locspr = 6 it is 11.
  // The kernel's integer and real work arrays thus share one area, and the ordering's work there
  // is given up.
  S.locspi = ipr * (S.locspr - 1) + 1;
  const int path_symbolic = 5;
  cdrv_(&n, IWK.at(S.locperm), IWK.at(S.locpermc), IWK.at(S.lociperm), IWK.at(S.locscs),
        IWK.at(S.locsri), WK.at(S.locpv), WK.at(S.locpv), WK.at(S.locpv), &S.lenspws,
        IWK.at(S.locspi), WK.at(S.locspr), &S.spexcess, &path_symbolic, &S.ysmpflag);
  S.lenmatreq = S.lenmat - S.spexcess;
  if (S.ysmpflag == 10 * n + 1) {
    *ipper = -5;
    return;
  }
  if (S.ysmpflag != 0) {
    *ipper = -6;
    S.lenmatreq = S.lenmat;
    return;
  }
  const int* isp = IWK.at(S.locspi);
  // The kernel factors P^T, which swaps the factors: its first pointer table counts the upper
  // factor of P and the table starting at isp[2n+1] the lower one.
  S.nnzupp = isp[n] - isp[0];
  S.nnzlow = isp[3 * n + 1] - isp[2 * n + 1];
  if (ipr < 2) {
    int ldif = 0;
    adjlr_(&n, isp, &ldif);
    S.lenmatreq += ldif;
  } else if (S.nnzero == n) {
    S.lenmatreq += 1;
  }
  // Shrinks the area to what is needed and moves the values of P to its new end, keeping lenspws =
  // locpv - locspr. With lenmat 100, lenmatreq 80 and nnzero 10, locpv goes from 91 to 71. Nothing
  // is copied, as the values are still to be formed.
  S.lenspws += S.lenmatreq - S.lenmat;
  S.locpv = S.lenmatreq + 1 - S.nnzero;
  S.locpv0 = S.locpv - 1;
  *ipper = 0;
}

void place_history_behind_matrix(double* rwork) {
  Dls001Record& R = dls001_;
  Dlss01Record& S = dlss01_;
  const int n = R.neqn;
  auto RW = vec1(rwork);
  S.lenmat = std::max(S.lenmatreq, S.lenmatmin);
  const int lyhn = R.locmat + S.lenmat;
  if (lyhn <= R.lochist) {
    // Source and target may overlap. Copying upwards is right because the target is not above the
    // source; a descending loop would overwrite entries before they are read.
    for (int i = 0; i < S.lenhmov; ++i) RW(lyhn + i) = RW(R.lochist + i);
    R.lochist = lyhn;
  }
  R.locfsv = R.lochist + S.lenhist;
  const int lewtn = R.locfsv + n;
  R.loccor = lewtn + n;
  // With istatep 3 the weights are not copied; only their position changes.
  if (S.istatep != 3) {
    if (lewtn > R.locewt) return;
    for (int i = 0; i < n; ++i) RW(lewtn + i) = RW(R.locewt + i);
  }
  R.locewt = lewtn;
}

protocol::Next check_preprocessing(const PreprocessingTexts& texts, int ipflag, int n, int lrw,
                                   int* iwork, int liw) {
  const Dls001Record& R = dls001_;
  const Dlss01Record& S = dlss01_;
  auto set_iw = [&](int k, int v) {
    if (k <= liw) iwork[k - 1] = v;
  };
  const int lenrw = clamp_length(20 + static_cast<std::int64_t>(S.lenmat) + S.lenrest);
  set_iw(17, lenrw);
  // After -1 the structure is incomplete, so its positions are not reported.
  if (ipflag != -1) {
    set_iw(23, S.locscs);
    set_iw(24, S.locsri);
  }
  if (ipflag < 0) {
    // Takes apart flag = kind*n + index with index from 1 to n. For n = 5, flag 43 gives kind 42/5
    // = 8 and index 42%5 + 1 = 3; without the -1, an index equal to n would count as the next
    // kind.
    const int kind = (S.ysmpflag - 1) / n;
    const int index = (S.ysmpflag - 1) % n + 1;
    switch (ipflag) {
      case -1:
      case -2:
      case -3:
      case -5: {
        // Indexed by -ipflag - 1; the null slot belongs to -4, which has its own case.
        const MessageText* shortage[] = {texts.m28, texts.m29, texts.m30, nullptr, texts.m32};
        message60(*shortage[-ipflag - 1]);
        message60(*texts.lenrw, 2, lenrw, lrw);
        break;
      }
      case -4:
        message60(*texts.m31a);
        message60(*texts.m31b, 2, kind, index, 1, R.tcur);
        break;
      default:
        if ((ipflag == -7 || ipflag == -8) && texts.m34a) {
          message60(*texts.m34a);
          // Prints 2 for ipflag -7 and 3 for -8.
          message60(*texts.m34b, 1, -ipflag - 5, 0, 1, R.tcur);
          break;
        }
        message60(*texts.m33a);
        message60(*texts.m33b, 2, kind, index, 1, R.tcur);
        if (kind == 2) message60(*texts.m33c);
        if (kind == 3 || kind == 6) message60(*texts.m33d);
        break;
    }
    return protocol::Next::IllegalInput;
  }
  set_iw(22, R.lochist);
  if (lrw < lenrw) {
    message60(*texts.m17);
    message60(*texts.lenrw, 2, lenrw, lrw);
    return protocol::Next::IllegalInput;
  }
  return protocol::Next::Go;
}

}  // namespace odepack
}  // namespace Jorvak

extern "C" {

// Builds the structure column by column from one of three sources chosen by istruct: the caller's
// ia and ja (0), the columns jac returns (1), or differences of f (other values). Every column
// gets its diagonal entry even where the Jacobian has none, because P contains the identity.
// Storage running out at any point ends with ipper -1.
void dprep_(int* neq, double* y, const double* yh, double* savf, const double* ewt,
            double* ftem, const int* ia, const int* ja, double* wk, int* iwk, int* ipper,
            odepack_rhs_t f, odepack_sparse_jac_t jac) {
  Dls001Record& R = dls001_;
  Dlss01Record& S = dlss01_;
  const int n = R.neqn;
  auto Y = vec1(y);
  auto YH = vec1(yh);
  auto SAVF = vec1(savf);
  auto EWT = vec1(ewt);  // reciprocal weights
  auto FTEM = vec1(ftem);
  auto IA = vec1(ia);
  auto JA = vec1(ja);
  auto IWK = vec1(iwk);
  const int ipr = S.intperreal;
  const long long ibr = static_cast<long long>(S.lenmat) * ipr;

  // Leaves the first two reals free: dprjs_ reads its relative increment from WK(1) and keeps h*l0
  // in WK(2) for the diagonal method.
  S.locscs0 = 2 * ipr;
  S.locscs = S.locscs0 + 1;
  S.locsri = S.locscs + n + 1;
  S.locsri0 = S.locsri - 1;
  auto fail_structure = [&]() {
    *ipper = -1;
    // The count stops when storage runs out, so the full need is unknown; the result is a lower
    // bound, at least one real more than was given.
    S.lenmatreq = std::max(S.lenmat + 1, 2 + (2 * n + 1) / ipr);
  };
  if (S.locsri + n - 1 > ibr) {
    fail_structure();
    return;
  }
  auto CS = vec1(IWK.at(S.locscs));  // column starts of the structure
  CS(1) = 1;
  long long k = S.locsri;  // next free position in IWK
  auto store = [&](int row) {
    if (k > ibr) return false;
    IWK(k) = row;
    ++k;
    return true;
  };
  const int istruct = S.istruct;
  if (istruct == 0) {
    for (int j = 1; j <= n; ++j) {
      bool has_diagonal = false;
      for (int kk = IA(j); kk < IA(j + 1); ++kk) {
        const int i = JA(kk);
        if (i == j) has_diagonal = true;
        if (!store(i)) return fail_structure();
      }
      if (!has_diagonal && !store(j)) return fail_structure();
      // k is a position in IWK, while the starts count from 1 within the row indices. If column 1
      // stored three entries, k is locsri + 3 and CS(2) becomes 4.
      CS(j + 1) = static_cast<int>(k + 1 - S.locsri);
    }
  } else {
    if (S.istatep != 3) {
      for (int i = 1; i <= n; ++i) Y(i) += structure_perturbation(Y(i), i, 1.0 / EWT(i));
    } else {
      for (int i = 1; i <= n; ++i) Y(i) = YH(i);
    }
    f(neq, &R.tcur, y, savf);
    const int* ian = IWK.at(S.locscs);
    const int* jan = IWK.at(S.locsri);
    for (int j = 1; j <= n; ++j) {
      if (!store(j)) return fail_structure();
      if (istruct == 1) {
        // jac need set just the non-zero entries of its column. The right-hand side that f left in
        // savf is given up here, as this branch does not compare against it.
        for (int i = 1; i <= n; ++i) SAVF(i) = 0.0;
        jac(neq, &R.tcur, y, &j, ian, jan, savf);
        for (int i = 1; i <= n; ++i) {
          if (i != j && structural(SAVF(i), S.seth) && !store(i)) return fail_structure();
        }
      } else {
        const double yj = Y(j);
        const double dyj = std::copysign(1.0 / EWT(j), yj);
        Y(j) = yj + dyj;
        f(neq, &R.tcur, y, ftem);
        // Restored from the saved value, as subtracting dyj could leave a rounding error that
        // carries into the later columns.
        Y(j) = yj;
        for (int i = 1; i <= n; ++i) {
          if (i != j && structural((FTEM(i) - SAVF(i)) * EWT(j), S.seth) && !store(i))
            return fail_structure();
        }
      }
      CS(j + 1) = static_cast<int>(k + 1 - S.locsri);
    }
    if (S.istatep != 3) {
      for (int i = 1; i <= n; ++i) Y(i) = YH(i);
    }
  }

  Jorvak::odepack::group_order_and_factor(n, wk, iwk, ipper);
}

// The corrector vector's place in RWORK serves as scratch for dprep_. On failure nothing is moved,
// and lenmat is raised to the length found necessary, so that check_preprocessing can report it.
void diprep_(int* neq, double* y, double* rwork, const int* ia, const int* ja, int* ipflag,
             odepack_rhs_t f, odepack_sparse_jac_t jac) {
  Dls001Record& R = dls001_;
  Dlss01Record& S = dlss01_;
  auto RW = vec1(rwork);
  *ipflag = 0;
  double* wk = RW.at(R.locmat);
  dprep_(neq, y, RW.at(R.lochist), RW.at(R.locfsv), RW.at(R.locewt), RW.at(R.loccor), ia, ja,
         wk, reinterpret_cast<int*>(wk), ipflag, f, jac);
  if (*ipflag < 0) {
    S.lenmat = std::max(S.lenmatreq, S.lenmatmin);
    return;
  }
  Jorvak::odepack::place_history_behind_matrix(rwork);
}

// Greedy grouping: each pass takes, in order, every remaining column that shares no row with those
// already in the group, so one right-hand side can serve them all. For a tridiagonal matrix with n
// = 4 the groups are {1,4}, {2}, {3}, giving JGP = 1,4,2,3 and IGP = 1,3,4,5.
void jgroup_(const int* n, const int* ia, const int* ja, const int* maxg, int* ngrp,
             int* igp, int* jgp, int* incl, int* jdone, int* ier) {
  const int nn = *n;
  auto IA = vec1(ia);
  auto JA = vec1(ja);
  auto IGP = vec1(igp);
  auto JGP = vec1(jgp);
  auto INCL = vec1(incl);
  auto JDONE = vec1(jdone);
  *ier = 0;
  for (int j = 1; j <= nn; ++j) JDONE(j) = 0;
  int ncol = 1;
  for (int ng = 1; ng <= *maxg; ++ng) {
    IGP(ng) = ncol;
    for (int i = 1; i <= nn; ++i) INCL(i) = 0;
    for (int j = 1; j <= nn; ++j) {
      if (JDONE(j) == 1) continue;
      bool clash = false;
      for (int k = IA(j); k < IA(j + 1); ++k) {
        if (INCL(JA(k)) != 0) {
          clash = true;
          break;
        }
      }
      if (clash) continue;
      JGP(ncol) = j;
      ++ncol;
      JDONE(j) = 1;
      for (int k = IA(j); k < IA(j + 1); ++k) INCL(JA(k)) = 1;
    }
    // An empty pass means all columns are placed; IGP(ng), set above, already closes the last
    // group.
    if (ncol == IGP(ng)) {
      *ngrp = ng - 1;
      return;
    }
  }
  if (ncol <= nn) {
    *ier = 1;
    return;
  }
  *ngrp = *maxg - 1;
}

// Counts the entries strictly above the diagonal of M + M^T. An entry above it counts at once, one
// below only when its mirror image is absent, so the pair (1,2) and (2,1) counts once.
void cntnzu_(const int* n, const int* ia, const int* ja, int* nzsut) {
  const int nn = *n;
  auto IA = vec1(ia);
  auto JA = vec1(ja);
  int num = 0;
  for (int ii = 1; ii <= nn; ++ii) {
    for (int k = IA(ii); k < IA(ii + 1); ++k) {
      const int j = JA(k);
      if (j == ii) continue;
      if (j > ii) {
        ++num;
        continue;
      }
      bool mirrored = false;
      for (int kk = IA(j); kk < IA(j + 1); ++kk) {
        if (JA(kk) == ii) {
          mirrored = true;
          break;
        }
      }
      if (!mirrored) ++num;
    }
  }
  *nzsut = num;
}

void adjlr_(const int* n, const int* isp, int* ldif) {
  const int nn = *n;
  auto ISP = vec1(isp);
  const int lnfc = 9 * nn + 2;
  const int lsfc = 12 * nn + 3;
  const int jlmax = ISP(2 * nn + 1);
  const int jumax = ISP(4 * nn + 2);
  const int nzlu = ISP(nn + 1) - ISP(1) + ISP(3 * nn + 2) - ISP(2 * nn + 2);
  *ldif = std::max(0, (lsfc + 2 * std::max(jlmax, jumax)) - (lnfc + jlmax + jumax + nzlu));
}

// Leaves P = I - h*l0*J factored, or for icorr 3 just an inverse diagonal in WK(3) onwards. On the
// sparse path it either evaluates J anew or rescales the stored P, and both end in the same
// factorisation. Expects y to equal the first column of yh.
void dprjs_(int* neq, double* y, const double* yh, const int* nyh, const double* ewt,
            double* ftem, const double* savf, double* wk, int* iwk, odepack_rhs_t f,
            odepack_jac_t jac_pass) {
  Dls001Record& R = dls001_;
  Dlss01Record& S = dlss01_;
  const int n = R.neqn;
  auto Y = vec1(y);
  auto YH = vec1(yh);
  auto EWT = vec1(ewt);  // reciprocal weights
  auto FTEM = vec1(ftem);
  auto SAVF = vec1(savf);
  auto WK = vec1(wk);
  auto IWK = vec1(iwk);
  const double hl0 = R.h * R.l0mat;
  const double con = -hl0;

  if (R.icorr == 3) {
    // Diagonal approximation from one difference along the corrector direction.
    R.jaccur = 1;
    R.njeval += 1;
    WK(2) = hl0;
    R.iermat = 0;
    const double rr = 0.1 * R.l0mat;
    for (int i = 1; i <= n; ++i) Y(i) += rr * (R.h * SAVF(i) - YH(*nyh + i));
    f(neq, &R.tcur, y, WK.at(3));
    R.nfeval += 1;
    for (int i = 1; i <= n; ++i) {
      const double r0 = R.h * SAVF(i) - YH(*nyh + i);
      // For f = c*y in one component, y moves by 0.1*l0*r0, so di = 0.1*r0*(1 - h*l0*c) and the
      // stored value is 1/(1 - h*l0*c). Where r0 is below roundoff the entry stays 1.
      const double di = 0.1 * r0 - R.h * (WK(i + 2) - SAVF(i));
      WK(i + 2) = 1.0;
      if (std::fabs(r0) < R.uround / EWT(i)) continue;
      if (di == 0.0) {
        R.iermat = 2;
        return;
      }
      WK(i + 2) = 0.1 * r0 / di;
    }
    return;
  }

  auto CS = vec1(IWK.at(S.locscs));
  auto RI = vec1(IWK.at(S.locsri));
  auto P = vec1(WK.at(S.locpv));
  // J is evaluated on the first step, after mxstpjac steps without it, after a failure with
  // icvfail 2, or with icvfail 1 when h*l0 has hardly changed, since rescaling would then give
  // nearly the same P again.
  bool evaluate = R.nst == 0 || R.nst >= S.nstjac + S.mxstpjac ||
                  (R.icvfail == 1 && std::fabs(R.hlrat - 1.0) < S.rcjactol) || R.icvfail == 2;
  if (!evaluate) {
    R.jaccur = 0;
    // Once a diagonal entry has come too close to 1, rescaling magnifies its lost digits; J is
    // evaluated anew when h*l0 has grown too far past the smallest value recorded.
    evaluate = S.diaglost == 1 && std::fabs(con) / S.pconlow > S.conratmax;
  }
  if (evaluate) {
    R.jaccur = 1;
    R.njeval += 1;
    S.nstjac = R.nst;
    S.diaglost = 0;
    S.pconlow = std::fabs(con);
    if (R.icorr == 1) {
      const auto jac = reinterpret_cast<odepack_sparse_jac_t>(jac_pass);
      for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= n; ++i) FTEM(i) = 0.0;
        jac(neq, &R.tcur, y, &j, CS.at(1), RI.at(1), ftem);
        for (int k = CS(j); k < CS(j + 1); ++k) {
          const int i = RI(k);
          P(k) = con * FTEM(i) + (i == j ? 1.0 : 0.0);
        }
      }
    } else {
      // Difference quotients, one right-hand side per column group.
      const double fac = dvnorm_(&n, savf, ewt);
      double r0 = 1000.0 * std::fabs(R.h) * R.uround * n * fac;
      // A zero h or zero right-hand side would otherwise allow a zero increment, and the quotient
      // divides by it.
      if (r0 == 0.0) r0 = 1.0;
      const double srur = WK(1);
      auto GCOL = vec1(IWK.at(S.locgcol));
      auto GST = vec1(IWK.at(S.locgst));
      for (int ng = 1; ng <= S.ngroup; ++ng) {
        for (int kk = GST(ng); kk < GST(ng + 1); ++kk) {
          const int jj = GCOL(kk);
          Y(jj) += std::max(srur * std::fabs(Y(jj)), r0 / EWT(jj));
        }
        f(neq, &R.tcur, y, ftem);
        for (int kk = GST(ng); kk < GST(ng + 1); ++kk) {
          const int jj = GCOL(kk);
          // y must be restored before the increment is recomputed: the increment depends on y, and
          // only the unperturbed value reproduces what was added above.
          Y(jj) = YH(jj);
          const double inc = std::max(srur * std::fabs(Y(jj)), r0 / EWT(jj));
          const double scale = -hl0 / inc;
          for (int k = CS(jj); k < CS(jj + 1); ++k) {
            const int i = RI(k);
            P(k) = (FTEM(i) - SAVF(i)) * scale + (i == jj ? 1.0 : 0.0);
          }
        }
      }
      R.nfeval += S.ngroup;
    }
  } else {
    // Rescale the previous P to the new h*l0.
    const double ratio = con / S.pcon;
    for (int j = 1; j <= n; ++j) {
      for (int k = CS(j); k < CS(j + 1); ++k) {
        if (RI(k) != j) {
          P(k) *= ratio;
          continue;
        }
        // Only the part of the diagonal that comes from J scales. With ratio 2, an entry 1.4
        // becomes 0.4*2 + 1 = 1.8.
        P(k) = (P(k) - 1.0) * ratio + 1.0;
        if (std::fabs(P(k) - 1.0) < S.diagtiny) {
          S.diaglost = 1;
          S.pconlow = std::min(std::fabs(S.pcon), S.pconlow);
        }
      }
    }
  }

  // Must follow the rescaling, which divides by the previous value.
  S.pcon = con;
  Jorvak::odepack::factor_sparse_matrix(n, wk, iwk, ftem);
}

}  // extern "C"

namespace Jorvak {
namespace odepack {

void factor_sparse_matrix(int n, double* wk, int* iwk, double* zero_vector) {
  Dls001Record& R = dls001_;
  Dlss01Record& S = dlss01_;
  auto WK = vec1(wk);
  auto IWK = vec1(iwk);
  S.nlufac += 1;
  R.iermat = 0;
  // The caller's vector is overwritten; the kernel gets it as both right-hand side and solution,
  // and just the factors matter here.
  for (int i = 0; i < n; ++i) zero_vector[i] = 0.0;
  const int path = 2;
  cdrv_(&n, IWK.at(S.locperm), IWK.at(S.locpermc), IWK.at(S.lociperm), IWK.at(S.locscs),
        IWK.at(S.locsri), WK.at(S.locpv), zero_vector, zero_vector, &S.lenspws, IWK.at(S.locspi),
        WK.at(S.locspr), &S.spexcess, &path, &S.ysmpflag);
  if (S.ysmpflag != 0) {
    const int kind = (S.ysmpflag - 1) / n;
    R.iermat = kind == 8 ? 1 : (kind == 10 ? -1 : -2);
  }
}

}  // namespace odepack
}  // namespace Jorvak

extern "C" {

// Overwrites x, the right-hand side on entry, with the solution. For icorr 3 that is a
// multiplication by the inverse diagonal, first adapted if h*l0 has changed since it was stored;
// otherwise the kernel solves with the factors left by dprjs_.
void dsolss_(double* wk, int* iwk, double* x, double* /*tem*/) {
  Dls001Record& R = dls001_;
  Dlss01Record& S = dlss01_;
  const int n = R.neqn;
  auto WK = vec1(wk);
  auto IWK = vec1(iwk);
  auto X = vec1(x);
  R.iersol = 0;
  if (R.icorr == 3) {
    const double hl0 = R.h * R.l0mat;
    if (hl0 != WK(2)) {
      const double ratio = hl0 / WK(2);
      WK(2) = hl0;
      for (int i = 1; i <= n; ++i) {
        // Recovers the diagonal, rescales its part from J and inverts again. A stored 0.5 means a
        // diagonal of 2; with ratio 2 it becomes 1 - 2*(1 - 2) = 3, stored as 1/3.
        const double di = 1.0 - ratio * (1.0 - 1.0 / WK(i + 2));
        if (di == 0.0) {
          R.iersol = 1;
          return;
        }
        WK(i + 2) = 1.0 / di;
      }
    }
    for (int i = 1; i <= n; ++i) X(i) *= WK(i + 2);
    return;
  }
  S.ysmpflag = 0;
  // The transposed solve, as the factors belong to P^T.
  const int path = 4;
  cdrv_(&n, IWK.at(S.locperm), IWK.at(S.locpermc), IWK.at(S.lociperm), IWK.at(S.locscs),
        IWK.at(S.locsri), WK.at(S.locpv), x, x, &S.lenspws, IWK.at(S.locspi), WK.at(S.locspr),
        &S.spexcess, &path, &S.ysmpflag);
  if (S.ysmpflag != 0) R.iersol = -1;
}

}  // extern "C"
