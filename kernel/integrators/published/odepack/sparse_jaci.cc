// Sparse iteration matrix of DLSODIS: the structure of P = A - h*l0*dr/dy (from the caller's
// structures of A and dr/dy, from the A-adding routine with JAC, or from perturbed
// residuals), P formed afresh at every request and factored, and the initial derivative
// from A*ydot = g. Grouping, ordering, symbolic factorisation, the work area and the solve
// are DLSODES's (sparse_jac.cc).

#include <algorithm>
#include <cmath>

#include "kernel/integrators/published/odepack/sparse_internal.h"

using Jorvak::odepack::vec1;

extern "C" {

// Builds the column structure of P in iwk (column starts, then row indices), then passes it on for
// grouping, ordering and symbolic factorisation. ipper becomes -1 when the indices do not fit and
// -ires-5 when the residual routine refuses, so ires = 2 gives -7.
void dprepi_(int* neq, double* y, double* s, const double* yh, double* savr, const double* ewt,
             double* rtem, const int* ia, const int* ja, const int* ic, const int* jc,
             double* wk, int* iwk, int* ipper, odepack_res_t res, odepack_sparse_jaci_t jac,
             odepack_sparse_adda_t adda) {
  Dls001Record& R = dls001_;
  Dlss01Record& S = dlss01_;
  const int n = R.neqn;
  auto Y = vec1(y);
  auto SV = vec1(s);
  auto YH = vec1(yh);
  auto SAVR = vec1(savr);
  auto EWT = vec1(ewt);  // reciprocal weights
  auto RTEM = vec1(rtem);
  auto IA = vec1(ia);
  auto JA = vec1(ja);
  auto IC = vec1(ic);
  auto JC = vec1(jc);
  auto WK = vec1(wk);
  auto IWK = vec1(iwk);
  const int ipr = S.intperreal;
  const int istruct = S.istruct;
  // ibr is the last integer slot row indices may use. ISTRUCT 0 keeps n integers behind it for
  // marks, ISTRUCT 1 and 2 keep n doubles for ACOL.
  long long ibr = static_cast<long long>(S.lenmat) * ipr;
  if (istruct == 0) ibr -= n;  // the last n integers mark rows
  if (istruct == 1 || istruct == 2) ibr = static_cast<long long>(ipr) * (S.lenmat - n);
  auto ACOL = vec1(WK.at(S.lenmat - n + 1));  // A's column (ISTRUCT 1 and 2)

  // The first two doubles of wk stay reserved. With n = 3 and ipr = 2, the column starts take
  // integers 5 to 8 and the row indices begin at 9.
  S.locscs0 = 2 * ipr;
  S.locscs = S.locscs0 + 1;
  S.locsri = S.locscs + n + 1;
  S.locsri0 = S.locsri - 1;
  auto fail_structure = [&]() {
    *ipper = -1;
    S.lenmatreq = std::max(S.lenmat + 1, 2 + (2 * n + 1) / ipr);
  };
  if (S.locsri + n - 1 > ibr) return fail_structure();
  auto CS = vec1(IWK.at(S.locscs));
  const int* ian = IWK.at(S.locscs);
  const int* jan = IWK.at(S.locsri);
  CS(1) = 1;
  long long k = S.locsri;
  auto store = [&](int row) {
    if (k > ibr) return false;
    IWK(k) = row;
    ++k;
    return true;
  };
  int ires = (istruct == 2 || istruct == 4) ? (R.icorr == 1 ? 1 : -1) : 1;
  // A residual at the prepared state; false (with the flag set) when the routine refused.
  auto residual = [&](double* r) {
    res(neq, &R.tcur, y, s, r, &ires);
    if (ires > 1) {
      *ipper = -ires - 5;
      S.lenmatreq = 2 + (2 * n + 1) / ipr;
      return false;
    }
    return true;
  };

  if (istruct != 0) {
    if (S.istatep != 3) {
      // Moves each y away from zero by a little over one error weight (1.5 weights for i = 1, 1.25
      // for i = 3), so that an entry vanishing only at the starting point is less likely to be
      // missed.
      for (int i = 1; i <= n; ++i) {
        const double d = (1.0 + 1.0 / (i + 1.0)) / EWT(i);
        Y(i) += std::copysign(d, Y(i));
        SV(i) = 1.0 + d;
      }
    } else {
      for (int i = 1; i <= n; ++i) {
        Y(i) = YH(i);
        SV(i) = YH(n + i);
      }
    }
  }
  switch (istruct) {
    case 0: {
      auto MARK = vec1(IWK.at(ibr + 1));
      for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= n; ++i) MARK(i) = 0;
        // A's rows are all stored, and dr/dy adds those not yet marked: {1,3} and {3,4} give 1, 3,
        // 4. Neither list may repeat a row within a column, since repeats are not filtered.
        for (int kk = IA(j); kk < IA(j + 1); ++kk) {
          if (!store(JA(kk))) return fail_structure();
          MARK(JA(kk)) = 1;
        }
        for (int kk = IC(j); kk < IC(j + 1); ++kk) {
          if (MARK(JC(kk)) == 0 && !store(JC(kk))) return fail_structure();
        }
        // k is the next free slot, so this is the 1-based start of column j+1: with locsri = 9 and
        // three indices stored, k = 12 gives 4.
        CS(j + 1) = static_cast<int>(k + 1 - S.locsri);
      }
      break;
    }
    case 1:
    case 3: {
      // The values are discarded at once; the call matters for its refusal check. savr then serves
      // as the zeroed column that jac fills.
      if (!residual(savr)) return;
      for (int i = 1; i <= n; ++i) SAVR(i) = 0.0;
      if (istruct == 1) {
        for (int i = 1; i <= n; ++i) ACOL(i) = 0.0;
      }
      for (int j = 1; j <= n; ++j) {
        if (istruct == 1) adda(neq, &R.tcur, y, &j, ian, jan, ACOL.at(1));
        jac(neq, &R.tcur, y, s, &j, ian, jan, savr);
        if (istruct == 3) {
          for (int kk = IA(j); kk < IA(j + 1); ++kk) {
            if (!store(JA(kk))) return fail_structure();
            // Clearing the entry keeps the scan below from storing the same row a second time.
            SAVR(JA(kk)) = 0.0;
          }
        }
        for (int i = 1; i <= n; ++i) {
          const bool in_a = istruct == 1 && ACOL(i) != 0.0;
          if ((in_a || SAVR(i) != 0.0) && !store(i)) return fail_structure();
          SAVR(i) = 0.0;
          if (istruct == 1) ACOL(i) = 0.0;
        }
        CS(j + 1) = static_cast<int>(k + 1 - S.locsri);
      }
      break;
    }
    default: {  // 2 and 4: perturbed residuals
      if (istruct == 2) {
        for (int i = 1; i <= n; ++i) ACOL(i) = 0.0;
      }
      if (!residual(savr)) return;
      for (int j = 1; j <= n; ++j) {
        if (istruct == 2) adda(neq, &R.tcur, y, &j, ian, jan, ACOL.at(1));
        const double yj = Y(j);
        Y(j) = yj + std::copysign(1.0 / EWT(j), yj);
        if (!residual(rtem)) return;
        Y(j) = yj;
        if (istruct == 4) {
          for (int kk = IA(j); kk < IA(j + 1); ++kk) {
            if (!store(JA(kk))) return fail_structure();
            // Making the two residuals equal here hides A's rows from the comparison below, which
            // would otherwise store them twice.
            RTEM(JA(kk)) = SAVR(JA(kk));
          }
        }
        for (int i = 1; i <= n; ++i) {
          bool in_a = false;
          if (istruct == 2 && ACOL(i) != 0.0) {
            in_a = true;
            ACOL(i) = 0.0;
          }
          if ((in_a || RTEM(i) != SAVR(i)) && !store(i)) return fail_structure();
        }
        CS(j + 1) = static_cast<int>(k + 1 - S.locsri);
      }
      break;
    }
  }
  if (istruct != 0 && S.istatep != 3) {
    // Undoes the shift of y made above.
    for (int i = 1; i <= n; ++i) Y(i) = YH(i);
  }
  Jorvak::odepack::group_order_and_factor(n, wk, iwk, ipper);
}

// Runs dprepi_ on the segments of rwork, with the matrix area seen both as doubles and as
// integers. The history is moved only after success; on failure lenmat reports the length needed.
void diprepi_(int* neq, double* y, double* s, double* rwork, const int* ia, const int* ja,
              const int* ic, const int* jc, int* ipflag, odepack_res_t res,
              odepack_sparse_jaci_t jac, odepack_sparse_adda_t adda) {
  Dls001Record& R = dls001_;
  Dlss01Record& S = dlss01_;
  auto RW = vec1(rwork);
  *ipflag = 0;
  double* wk = RW.at(R.locmat);
  dprepi_(neq, y, s, RW.at(R.lochist), RW.at(R.locfsv), RW.at(R.locewt), RW.at(R.loccor), ia, ja,
          ic, jc, wk, reinterpret_cast<int*>(wk), ipflag, res, jac, adda);
  if (*ipflag < 0) {
    S.lenmat = std::max(S.lenmatreq, S.lenmatmin);
    return;
  }
  Jorvak::odepack::place_history_behind_matrix(rwork);
}

// Evaluates P on the fixed structure, column by column from jac or group by group from
// differences, then factors it. A refused residual leaves ires in iermat and returns before
// factoring.
void dprjis_(int* neq, double* y, const double* yh, const int* /*nyh*/, const double* ewt,
             double* rtem, double* savr, double* s, double* wk, int* iwk, odepack_res_t res,
             odepack_routine_t jac_pass, odepack_routine_t adda_pass) {
  Dls001Record& R = dls001_;
  Dlss01Record& S = dlss01_;
  const int n = R.neqn;
  const auto jac = reinterpret_cast<odepack_sparse_jaci_t>(jac_pass);
  const auto adda = reinterpret_cast<odepack_sparse_adda_t>(adda_pass);
  auto Y = vec1(y);
  auto YH = vec1(yh);
  auto EWT = vec1(ewt);
  auto RTEM = vec1(rtem);
  auto SAVR = vec1(savr);
  auto WK = vec1(wk);
  auto IWK = vec1(iwk);
  auto CS = vec1(IWK.at(S.locscs));
  auto RI = vec1(IWK.at(S.locsri));
  auto P = vec1(WK.at(S.locpv));
  const int* ian = CS.at(1);
  const int* jan = RI.at(1);
  R.njeval += 1;
  R.jaccur = 1;
  const double hl0 = R.h * R.l0mat;
  const double con = -hl0;
  int ires = R.icorr == 1 ? 1 : -1;
  auto residual = [&](double* r) {
    res(neq, &R.tcur, y, s, r, &ires);
    R.nfeval += 1;
    if (ires > 1) {
      R.iermat = ires;
      return false;
    }
    return true;
  };
  if (!residual(savr)) return;
  if (R.icorr == 1) {
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= n; ++i) RTEM(i) = 0.0;
      jac(neq, &R.tcur, y, s, &j, ian, jan, rtem);
      // Scaling must come between jac and adda: done later, it would multiply A by -h*l0 as well.
      for (int i = 1; i <= n; ++i) RTEM(i) *= con;
      adda(neq, &R.tcur, y, &j, ian, jan, rtem);
      for (int kk = CS(j); kk < CS(j + 1); ++kk) P(kk) = RTEM(RI(kk));
    }
  } else {
    // Difference quotients, one residual per column group.
    const double srur = WK(1);
    auto GCOL = vec1(IWK.at(S.locgcol));
    auto GST = vec1(IWK.at(S.locgst));
    for (int ng = 1; ng <= S.ngroup; ++ng) {
      for (int kk = GST(ng); kk < GST(ng + 1); ++kk) {
        const int jj = GCOL(kk);
        // The step is at least a hundredth of an error weight: y = 2, srur = 1e-8 and ewt = 1e4
        // give max(2e-8, 1e-6) = 1e-6.
        Y(jj) += std::max(srur * std::fabs(Y(jj)), 0.01 / EWT(jj));
      }
      if (!residual(rtem)) return;
      for (int kk = GST(ng); kk < GST(ng + 1); ++kk) {
        const int jj = GCOL(kk);
        // The step was not saved, so y is restored first and the same formula repeated. This
        // relies on y equalling the first history column on entry.
        Y(jj) = YH(jj);
        const double inc = std::max(srur * std::fabs(Y(jj)), 0.01 / EWT(jj));
        const double fac = -hl0 / inc;
        for (int k = CS(jj); k < CS(jj + 1); ++k) {
          const int i = RI(k);
          // Overwrites rtem in place, which works only because columns of one group share no row;
          // a shared row would be differenced twice.
          RTEM(i) = (RTEM(i) - SAVR(i)) * fac;
        }
        adda(neq, &R.tcur, y, &jj, ian, jan, rtem);
        for (int k = CS(jj); k < CS(jj + 1); ++k) P(k) = RTEM(RI(k));
      }
    }
    // savr was computed with ires = -1, so it is evaluated again in full at the restored y. This
    // branch thus costs ngroup + 2 residuals.
    ires = 1;
    if (!residual(savr)) return;
  }
  Jorvak::odepack::factor_sparse_matrix(n, wk, iwk, rtem);
}

// Solves A*ydot = g for the initial derivative, using P's structure and storage for A alone.
void dainvgs_(int* neq, double* t, double* y, double* wk, int* iwk, double* tem, double* ydot,
              int* ier, odepack_res_t res, odepack_sparse_adda_t adda) {
  Dls001Record& R = dls001_;
  Dlss01Record& S = dlss01_;
  const int n = R.neqn;
  auto WK = vec1(wk);
  auto IWK = vec1(iwk);
  auto TEM = vec1(tem);
  auto CS = vec1(IWK.at(S.locscs));
  auto RI = vec1(IWK.at(S.locsri));
  auto P = vec1(WK.at(S.locpv));
  // The zeroed values double as the zero derivative passed to res, which needs nnzero to be at
  // least n.
  for (int k = 1; k <= S.nnzero; ++k) P(k) = 0.0;
  // r = g - A*0: the residual with a zero derivative.
  int ires = 1;
  res(neq, t, y, P.at(1), ydot, &ires);
  if (ires > 1) {
    *ier = ires;
    return;
  }
  for (int j = 1; j <= n; ++j) {
    for (int k = CS(j); k < CS(j + 1); ++k) TEM(RI(k)) = 0.0;
    adda(neq, t, y, &j, CS.at(1), RI.at(1), tem);
    for (int k = CS(j); k < CS(j + 1); ++k) P(k) = TEM(RI(k));
  }
  Jorvak::odepack::factor_sparse_matrix(n, wk, iwk, tem);
  if (S.ysmpflag != 0) {
    // cdrv_ encodes errors as a multiple of n plus an index. With n = 50, a zero pivot at 3 gives
    // 403, kind 8, and short storage gives 501, kind 10.
    const int kind = (S.ysmpflag - 1) / n;
    *ier = kind == 8 ? 1 : (kind == 10 ? 4 : 5);
    return;
  }
  S.ysmpflag = 0;
  // cdrv_ reads the column lists as rows and so has factored the transpose; path 4 solves with the
  // transpose of that, which is A itself. ydot can be both right side and result because nntc_
  // copies it first.
  const int path = 4;
  cdrv_(&n, IWK.at(S.locperm), IWK.at(S.locpermc), IWK.at(S.lociperm), CS.at(1), RI.at(1),
        P.at(1), ydot, ydot, &S.lenspws, IWK.at(S.locspi), WK.at(S.locspr), &S.spexcess, &path,
        &S.ysmpflag);
  *ier = S.ysmpflag != 0 ? 5 : 0;
}

}  // extern "C"
