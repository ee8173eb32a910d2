/*
 * Resolves the options of the implicit codes into working values, derives the matrix layout from
 * the bandwidths, and provides the small per-step and closing tasks the codes share. The
 * second-order split m1 fixes nm1 = n - m1, the size against which the structure code decides
 * between full and banded storage. That code writes adjusted bandwidths back through its pointers,
 * so whatever uses them later must run after it. The band layout goes into the shared record
 * linal_, which each fill overwrites.
 */
#include "kernel/integrators/published/rk/implicit_driver.h"

#include <cmath>

#include "kernel/integrators/published/rk/message_unit.h"
#include "kernel/integrators/published/rk/rk_internal.h"
#include "kernel/integrators/published/rk/work_array.h"

namespace Jorvak {
namespace rk {

const StructureRules radauStructure = {"BANDWITH OF \"MAS\" NOT SMALLER THAN BANDWITH OF \"JAC\"",
                                       true, true};
const StructureRules rodasStructure = {"BANDWITH OF \"MAS\" NOT LARGER THAN BANDWITH OF \"JAC\"",
                                       false, false};
const StructureRules seulexStructure = {"BANDWITH OF \"MAS\" NOT LARGER THAN BANDWITH OF \"JAC\"",
                                        true, true};

bool readSecondOrder(const int* iwork, int liw, int n, int& m1, int& m2) {
  m1 = option(iwork, liw, 9);
  m2 = option(iwork, liw, 10);
  // The order matters: m1 = 0 forces m2 = n whatever IWORK(10) holds, and the next line then
  // serves a nonzero m1 only. So m1 = 2, m2 = 0 gives m2 = 2.
  if (m1 == 0) m2 = n;
  if (m2 == 0) m2 = m1;
  if (m1 < 0 || m2 < 0 || static_cast<long long>(m1) + m2 > n) {
    MessageLine(6).text(" CURIOUS INPUT FOR IWORK(9,10)=").integer(m1).integer(m2);
    return false;
  }
  return true;
}

bool readRadauIndexOptions(const int* iwork, int liw, int n, RadauIndexOptions& o) {
  bool ok = true;
  o.startn = option(iwork, liw, 4) != 0 ? 1 : 0;
  o.nind1 = option(iwork, liw, 5);
  // With all three slots zero the sizes become n, 0, 0 and pass. A nonzero nind2 or nind3 needs
  // nind1 set as well, for instance 3, 1, 1 for n = 5.
  if (o.nind1 == 0) o.nind1 = n;
  o.nind2 = option(iwork, liw, 6);
  o.nind3 = option(iwork, liw, 7);
  if (static_cast<long long>(o.nind1) + o.nind2 + o.nind3 != n) {
    MessageLine(6)
        .text(" CURIOUS INPUT FOR IWORK(5,6,7)=")
        .integer(o.nind1)
        .integer(o.nind2)
        .integer(o.nind3);
    ok = false;
  }
  // Any value up to 1, including 0, selects 1; larger values select 0.
  o.pred = option(iwork, liw, 8) <= 1 ? 1 : 0;
  if (!readSecondOrder(iwork, liw, n, o.m1, o.m2)) ok = false;
  o.nm1 = n - o.m1;
  return ok;
}

bool readStepLimit(const int* iwork, int liw, int slot, int& nmax) {
  nmax = option(iwork, liw, slot);
  if (nmax == 0) {
    nmax = 100000;
  } else if (nmax < 0) {
    char text[32] = " WRONG INPUT IWORK(0)=";
    // Index 19 is the digit between the parentheses, so slot 2 prints IWORK(2). The slot must
    // therefore be a single digit.
    text[19] = static_cast<char>('0' + slot);
    MessageLine(6).text(text).integer(nmax);
    return false;
  }
  return true;
}

bool readRadauRoundingUnit(const double* work, int lw, double& uround) {
  uround = option(work, lw, 1);
  if (uround == 0.0) uround = 1.0e-16;
  if (uround <= 1.0e-19 || uround >= 1.0) {
    MessageLine(6).text(" COEFFICIENTS HAVE 20 DIGITS, UROUND=").real(option(work, lw, 1));
    return false;
  }
  return true;
}

bool readRadauSafety(const double* work, int lw, double& safe, double& thet) {
  bool ok = true;
  safe = option(work, lw, 2);
  if (safe == 0.0) safe = 0.9;
  if (safe <= 0.001 || safe >= 1.0) {
    MessageLine(6).text(" CURIOUS INPUT FOR WORK(2)=").real(option(work, lw, 2));
    ok = false;
  }
  thet = option(work, lw, 3);
  if (thet == 0.0) thet = 0.001;
  // Only the upper end is checked; a negative threshold is passed on as given.
  if (thet >= 1.0) {
    MessageLine(6).text(" CURIOUS INPUT FOR WORK(3)=").real(option(work, lw, 3));
    ok = false;
  }
  return ok;
}

bool readRadauStepRatios(const double* work, int lw, double span, double& quot1, double& quot2,
                         double& hmax, double& facl, double& facr) {
  bool ok = true;
  quot1 = option(work, lw, 5);
  if (quot1 == 0.0) quot1 = 1.0;
  quot2 = option(work, lw, 6);
  if (quot2 == 0.0) quot2 = 1.2;
  // The band from quot1 to quot2 has to contain 1, the ratio of an unchanged step.
  if (quot1 > 1.0 || quot2 < 1.0) {
    MessageLine(6).text(" CURIOUS INPUT FOR WORK(5,6)=").real(quot1).real(quot2);
    ok = false;
  }
  hmax = option(work, lw, 7);
  if (hmax == 0.0) hmax = span;
  const double w8 = option(work, lw, 8);
  const double w9 = option(work, lw, 9);
  // The slots hold bounds on h_new/h, but the codes receive reciprocals: 0.2 and 8 would give the
  // defaults 5 and 0.125. The test below thus requires the lower bound not to exceed 1 and the
  // default or given upper one to yield a facr of at most 1.
  facl = w8 == 0.0 ? 5.0 : 1.0 / w8;
  facr = w9 == 0.0 ? 0.125 : 1.0 / w9;
  if (facl < 1.0 || facr > 1.0) {
    MessageLine(6).text(" CURIOUS INPUT WORK(8,9)=").real(w8).real(w9);
    ok = false;
  }
  return ok;
}

bool checkTolerances(const double* rtol, const double* atol, int itol, int n, double uround) {
  bool ok = true;
  // For itol = 0 only the first element of each array is read, so scalars suffice. Otherwise all n
  // pairs are tested, and each failing one is named by its 1-based number.
  const int ntol = itol == 0 ? 1 : n;
  for (int i = 0; i < ntol; ++i) {
    if (atol[i] <= 0.0 || rtol[i] <= 10.0 * uround) {
      if (itol == 0)
        MessageLine(6).text(" TOLERANCES ARE TOO SMALL");
      else
        MessageLine(6).text(" TOLERANCES(").integer(i + 1).text(") ARE TOO SMALL");
      ok = false;
    }
  }
  return ok;
}

bool resolveStructure(const StructureRules& rules, int n, int nm1, int* mljac, int* mujac, int imas,
                      int mlmas, int* mumas, int hessenberg, MatrixStructure& s) {
  bool ok = true;
  s.implct = imas != 0 ? 1 : 0;
  // A lower bandwidth of nm1 or more means a full Jacobian; mujac is then ignored and both are set
  // to nm1, which the mass-band comparison below relies on.
  s.jband = *mljac < nm1 ? 1 : 0;
  if (s.jband) {
    s.ldjac = *mljac + *mujac + 1;
    // The factored matrix needs mljac extra rows for the fill-in that row exchanges cause:
    // bandwidths 1 and 1 give ldjac = 3 and lde1 = 4.
    s.lde1 = *mljac + s.ldjac;
  } else {
    *mljac = nm1;
    *mujac = nm1;
    s.ldjac = nm1;
    s.lde1 = nm1;
  }
  s.ldmas = 0;
  if (s.implct) {
    // A full mass matrix selects job 5 whatever the Jacobian's form, but beside a banded Jacobian
    // it fails the bandwidth check, since nm1 > mljac. Banded mass gives job 4 with a banded
    // Jacobian and 3 with a full one.
    if (mlmas == nm1) {
      s.ldmas = nm1;
      if (rules.fullMassSetsUpper) *mumas = nm1;
      s.ijob = 5;
    } else {
      s.ldmas = mlmas + *mumas + 1;
      s.ijob = s.jband ? 4 : 3;
    }
    if (mlmas > *mljac || *mumas > *mujac) {
      MessageLine(6).text(rules.bandwidthMessage);
      ok = false;
    }
  } else {
    s.ijob = s.jband ? 2 : 1;
    // Reached only without a mass matrix, so the option is silently passed over when there is one,
    // or when the Jacobian is banded or n <= 2.
    if (rules.hessenbergOption && !s.jband && n > 2 && hessenberg != 0) s.ijob = 7;
  }
  return ok;
}

bool checkStorage(long long needWork, int lw, long long needIwork, int liw) {
  bool ok = true;
  if (needWork > lw) {
    MessageLine(6)
        .text(" INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=")
        .integer(static_cast<int>(needWork));
    ok = false;
  }
  if (needIwork > liw) {
    MessageLine(6)
        .text(" INSUFF. STORAGE FOR IWORK, MIN. LIWORK=")
        .integer(static_cast<int>(needIwork));
    ok = false;
  }
  return ok;
}

void fillLinal(int mljac, int mujac, int mlmas, int mumas) {
  linal_.lowerBandwidth = mljac;
  linal_.upperBandwidth = mujac;
  linal_.jacobianRows = mljac + mujac + 1;
  linal_.massRows = mlmas + mumas + 1;
  linal_.diagonalRow = mljac + mujac + 1;
  // The offset shifts a mass row onto the matching row of the iteration matrix, so massOffset +
  // massDiagonalRow equals diagonalRow. With mljac = 2, mujac = 1 and mumas = 0 that is 3 + 1 = 4.
  linal_.massOffset = mljac + mujac - mumas;
  linal_.massDiagonalRow = mumas + 1;
}

int stepLimitFailure(const char* exitText, int nstep, int nmax, double h, double x,
                     double uround) {
  // The count is tested first, so -2 wins when both limits are hit; nstep equal to nmax still
  // passes.
  if (nstep > nmax) {
    MessageLine(6).text(exitText).exitPoint(x);
    MessageLine(6).text(" MORE THAN NMAX =").integer(nmax).text("STEPS ARE NEEDED");
    return -2;
  }
  if (0.1 * std::fabs(h) <= std::fabs(x) * uround) {
    MessageLine(6).text(exitText).exitPoint(x);
    MessageLine(6).text(" STEP SIZE T0O SMALL, H=").real(h);
    return -3;
  }
  return 0;
}

void scaleIndexComponents(double* scal, int n, int nind1, int nind2, double hfac) {
  // Works in place, so the weights must be fresh at each call or the factors accumulate. For n =
  // 5, nind1 = 3, nind2 = 1 and hfac = 0.1, scal[3] grows tenfold and scal[4] a hundredfold.
  for (int i = nind1; i < nind1 + nind2; ++i) scal[i] /= hfac;
  for (int i = nind1 + nind2; i < n; ++i) scal[i] /= hfac * hfac;
}

void storeCounters(int* iwork, int nfcn, int njac, int nstep, int naccpt, int nrejct, int ndec,
                   int nsol) {
  // Index 13 is IWORK(14) in 1-based terms. The array must hold 20 elements, and the option slots
  // 1 to 10 read above keep their values.
  iwork[13] = nfcn;
  iwork[14] = njac;
  iwork[15] = nstep;
  iwork[16] = naccpt;
  iwork[17] = nrejct;
  iwork[18] = ndec;
  iwork[19] = nsol;
}

}  // namespace rk
}  // namespace Jorvak
