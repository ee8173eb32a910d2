/*
 * Solves sparse linear systems by LU factorisation with row and column permutations. ma28a
 * analyses the pattern, chooses pivots and leaves the factors in A and ICN, with permutations, row
 * lengths and row starts in IKEEP. ma28b puts new values into that same pattern and repeats the
 * elimination without searching for pivots, and ma28c solves with the factors from either. So
 * ma28a must come first, and A, ICN and IKEEP must stay unchanged between calls apart from the new
 * values at the front of A. Settings and results travel through process-wide records, so calls
 * share state.
 */
#include "kernel/integrators/published/rk/ma28.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "kernel/integrators/published/rk/message_unit.h"

extern "C" {
// The initialisers follow the member order of the record types. ma28a and ma28b copy settings from
// the ma28 records into the ma30 and mc23 ones and store several results in both, so a caller
// changes settings in the ma28 records.
JorvakMa28eRecord ma28ed_ = {6, 6, 1, 1};
JorvakMa28fRecord ma28fd_ = {1e-4, 0.0, 0.0, 0, 0, 0, 0, 0, 1, 1};
JorvakMa28gRecord ma28gd_ = {{0, 0}};
JorvakMa28hRecord ma28hd_ = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.5, 0, 16, 0, 32768, 0, 0};
JorvakMa30eRecord ma30ed_ = {6, 1, 1, 0};
JorvakMa30fRecord ma30fd_ = {0, 0, 0, 0, 0};
JorvakMa30gRecord ma30gd_ = {1e-4, 0.0};
JorvakMa30hRecord ma30hd_ = {0.0};
JorvakMa30iRecord ma30id_ = {0.0, 0.0, 0, 32768, 0};
JorvakMc23bRecord mc23bd_ = {6, 0, 0, 0, 0};
}

namespace Jorvak {
namespace rk {

namespace {

// One message line on a print unit (0: none, otherwise the standard output).
template <class... Args>
void say(int unit, const char* format, Args... args) {
  if (unit == 0) return;
  char buf[200];
  std::snprintf(buf, sizeof(buf), format, args...);
  MessageLine(6).text(buf);
}

const char* const kBlanks36 = "                                    ";

// Column k (0-based) of an integer array with n rows.
inline int* column(int* a, int n, int k) { return a + static_cast<std::ptrdiff_t>(k) * n; }
inline const int* column(const int* a, int n, int k) {
  return a + static_cast<std::ptrdiff_t>(k) * n;
}

// Row segments of the analysis: start and length of every original row in A/ICN.
struct Rows {
  // Rows may lie in any order with gaps between them; a gap is recognised by ICN = 0, so a slot
  // given up has to be zeroed.
  double* a;
  int* icn;
  int licn;
  int* start;
  int* len;
  int* save;  // n ints of scratch for the compression
  int n;
  int lfree;  // first free position
  int compressions = 0;

  // Moves all rows to the front, dropping the garbage (ICN = 0) between them.
  void compress() {
    for (int r = 0; r < n; ++r)
      if (len[r] > 0) {
        // The first ICN of each row is saved and replaced by the negative row number, which tells
        // the scan below whose row it has reached.
        save[r] = icn[start[r]];
        icn[start[r]] = -(r + 1);
      }
    int w = 0;
    for (int p = 0; p < lfree;) {
      if (icn[p] >= 0) {
        ++p;
        continue;
      }
      const int r = -icn[p] - 1;
      icn[p] = save[r];
      for (int q = 0; q < len[r]; ++q) {
        // Copying forwards works because w never exceeds p. With ICN = {0, 1, 2, 1, 3}, row 1 at
        // slot 3 and row 2 at slot 1, row 2 moves to slot 0, row 1 to slot 2, and lfree drops from
        // 5 to 4.
        a[w + q] = a[p + q];
        icn[w + q] = icn[p + q];
      }
      start[r] = w;
      w += len[r];
      p += len[r];
    }
    lfree = w;
    ++compressions;
  }

  // Makes room for extra entries behind row r; false when LICN is too small.
  bool grow(int r, int extra) {
    // The last row can grow where it stands; len is left alone, as the caller fills the new slots
    // and counts them.
    if (start[r] + len[r] == lfree && lfree + extra <= licn) {
      lfree += extra;
      return true;
    }
    // Compression comes before giving up. With licn = 10, lfree = 8, a row of 3 and extra = 2, the
    // copy would need 13 slots; if compression brings lfree to 4, it ends at 9.
    if (lfree + len[r] + extra > licn) {
      compress();
      if (start[r] + len[r] == lfree && lfree + extra <= licn) {
        lfree += extra;
        return true;
      }
      if (lfree + len[r] + extra > licn) return false;
    }
    for (int q = 0; q < len[r]; ++q) {
      a[lfree + q] = a[start[r] + q];
      icn[lfree + q] = icn[start[r] + q];
      icn[start[r] + q] = 0;
    }
    start[r] = lfree;
    lfree += len[r] + extra;
    return true;
  }
};

// Sorts a row segment by ICN (insertion sort; rows of sparse factors are short).
void sortSegment(double* a, int* icn, int len) {
  for (int i = 1; i < len; ++i) {
    const int c = icn[i];
    const double v = a[i];
    int j = i - 1;
    while (j >= 0 && icn[j] > c) {
      icn[j + 1] = icn[j];
      a[j + 1] = a[j];
      --j;
    }
    icn[j + 1] = c;
    a[j + 1] = v;
  }
}

// Growth estimate of the factors: largest U entry off the diagonal times the largest
// absolute row sum of L.
double growth(int n, const double* a, const int* icn, const int* ikeep) {
  double umax = 0.0, lmax = 0.0;
  for (int k = 0; k < n; ++k) {
    // IKEEP holds five columns of n integers: row length, original row, original column, number of
    // L entries and 1-based row start, each indexed by pivot step.
    const int s = ikeep[4 * n + k] - 1, len = ikeep[k], nl = ikeep[3 * n + k];
    double lsum = 0.0;
    for (int q = 0; q < nl; ++q) lsum += std::fabs(a[s + q]);
    lmax = std::fmax(lmax, lsum);
    for (int q = nl; q < len; ++q)
      if (icn[s + q] != k + 1) umax = std::fmax(umax, std::fabs(a[s + q]));
  }
  return umax * lmax;
}

void closingLine(const char* routine) {
  // The leading plus sign is the Fortran carriage control for staying on the same line; the reason
  // printed before it starts with 36 blanks, which leaves room for this text.
  say(ma28ed_.lp, "+ERROR RETURN FROM %s BECAUSE ", routine);
}

}  // namespace

void ma28a(int n, int nz, double* a, int licn, int* irn, int lirn, int* icn, double& u,
           int* ikeep, int* iw, double* w, int& iflag) {
  const int lp = ma28ed_.lp, mp = ma28ed_.mp;
  ma30ed_.lp = lp;
  ma30ed_.abort1 = ma28fd_.abort1;
  ma30ed_.abort2 = ma28fd_.abort2;
  mc23bd_.lp = lp;
  mc23bd_.abort = ma28fd_.abort1;
  ma30id_.tol = ma28hd_.tol;
  ma30id_.nsrch = ma28hd_.nsrch;
  ma30id_.lbig = ma28hd_.lbig;
  iflag = 0;
  ma28hd_.ndrop = 0;

  auto rangeError = [&](int flag, const char* what, int value) {
    iflag = flag;
    say(lp, "%s%s%10d", kBlanks36, what, value);
    closingLine("MA28A/AD");
  };
  if (n < 1) return rangeError(-8, "N OUT OF RANGE = ", n);
  if (nz < 1) return rangeError(-9, "NZ NON POSITIVE = ", nz);
  if (licn < nz) return rangeError(-10, "LICN TOO SMALL = ", licn);
  if (lirn < nz) return rangeError(-11, "LIRN TOO SMALL = ", lirn);

  // u != u catches NaN. The pivot test is strict, v > u*rmax, so u must stay below 1 or even the
  // largest entry of a row would fail it.
  if (u != u || u > 0.999999999) u = 0.999999999;
  if (u < 0.0) u = 0.0;

  bool badIndex = false;
  for (int k = 0; k < nz; ++k) {
    if (irn[k] >= 1 && irn[k] <= n && icn[k] >= 1 && icn[k] <= n) continue;
    if (!badIndex) {
      say(lp, " ERROR RETURN FROM MA28A/AD BECAUSE INDICES FOUND OUT OF RANGE");
      badIndex = true;
    }
    say(lp, " %6dTH ELEMENT WITH VALUE %22.14E IS OUT OF RANGE WITH INDICES %8d ,%8d", k + 1,
        a[k], irn[k], icn[k]);
  }
  if (badIndex) {
    iflag = -12;
    return;
  }

  int* start = column(iw, n, 0);
  int* len = column(iw, n, 1);
  int* nact = column(iw, n, 2);     // row entries in active columns
  int* colCount = column(iw, n, 3); // active rows with an entry in the column
  int* rowStep = column(iw, n, 4);  // 1-based pivot step, 0 while active
  int* colStep = column(iw, n, 5);
  int* marker = column(iw, n, 6);   // 1-based position of a column in the row at hand
  int* save = column(iw, n, 7);

  // Sort the entries by rows in place, following the cycles of the permutation; a placed
  // entry has its row index negated.
  for (int r = 0; r < n; ++r) len[r] = 0;
  for (int k = 0; k < nz; ++k) ++len[irn[k] - 1];
  for (int r = 0, p = 0; r < n; ++r) {
    start[r] = p;
    marker[r] = p;  // next slot of the row
    p += len[r];
  }
  for (int k = 0; k < nz; ++k) {
    if (irn[k] < 0) continue;
    double v = a[k];
    int c = icn[k], r = irn[k] - 1;
    for (;;) {
      // marker[r] gives the next slot of row r, and the displaced entry is carried on until the
      // chain returns to slot k. For irn = {2, 1, 1} entry 0 goes to slot 2, entry 2 goes to slot
      // 0 and ends the chain, and entry 1 stays.
      const int d = marker[r]++;
      if (d == k) {
        a[k] = v;
        icn[k] = c;
        // IRN is not restored: on return it holds negated row numbers, so it has to be filled
        // again before another analysis.
        irn[k] = -(r + 1);
        break;
      }
      const double v2 = a[d];
      const int c2 = icn[d], r2 = irn[d] - 1;
      a[d] = v;
      icn[d] = c;
      irn[d] = -(r + 1);
      v = v2;
      c = c2;
      r = r2;
    }
  }

  // Sum duplicates and compact the rows.
  int duplicates = 0;
  for (int c = 0; c < n; ++c) marker[c] = 0;
  int wpos = 0;
  double themax = 0.0;
  for (int r = 0; r < n; ++r) {
    const int s = start[r], l = len[r];
    start[r] = wpos;
    for (int q = s; q < s + l; ++q) {
      const int c = icn[q] - 1;
      if (marker[c] > 0) {
        ++duplicates;
        say(mp, " DUPLICATE ELEMENT IN POSITION %8d ,%8d WITH VALUE %22.14E", r + 1, c + 1, a[q]);
        // The slot of the first occurrence takes the sum, so entries 2 and 3 at the same position
        // become 5 and the row loses one slot.
        a[marker[c] - 1] += a[q];
        continue;
      }
      a[wpos] = a[q];
      icn[wpos] = icn[q];
      marker[c] = ++wpos;
    }
    len[r] = wpos - start[r];
    for (int q = start[r]; q < wpos; ++q) {
      marker[icn[q] - 1] = 0;
      themax = std::fmax(themax, std::fabs(a[q]));
    }
  }
  ma28hd_.themax = themax;
  double big = themax;

  for (int c = 0; c < n; ++c) colCount[c] = 0;
  for (int r = 0; r < n; ++r) {
    nact[r] = len[r];
    rowStep[r] = colStep[r] = 0;
    for (int q = start[r]; q < start[r] + len[r]; ++q) ++colCount[icn[q] - 1];
  }
  // Rows works on the same start and len arrays as the code below, so positions have to be read
  // again after each grow.
  Rows rows{a, icn, licn, start, len, save, n, wpos};
  int peak = wpos;
  const double tol = ma28hd_.tol;
  bool structural = false;
  int k = 0;
  for (; k < n; ++k) {
    // A row or column without entries left: structurally singular.
    if (!structural)
      for (int i = 0; i < n; ++i)
        if ((rowStep[i] == 0 && nact[i] == 0) || (colStep[i] == 0 && colCount[i] == 0)) {
          structural = true;
          break;
        }
    if (structural && ma28fd_.abort1) {
      iflag = -1;
      say(lp, " ERROR RETURN FROM MA30A/AD BECAUSE MATRIX IS STRUCTURALLY SINGULAR");
      say(lp, "%sERROR RETURN FROM MA30A/AD", kBlanks36);
      closingLine("MA28A/AD");
      return;
    }
    // Threshold Markowitz search over the active submatrix: smallest product of the other
    // entries of row and column, ties to the larger ratio to the row's largest entry.
    long long bestCost = std::numeric_limits<long long>::max();
    double bestRatio = -1.0;
    int pr = -1, pc = -1, pq = -1;
    for (int r = 0; r < n; ++r) {
      if (rowStep[r] != 0 || nact[r] == 0) continue;
      double rmax = 0.0;
      for (int q = start[r]; q < start[r] + len[r]; ++q)
        if (colStep[icn[q] - 1] == 0) rmax = std::fmax(rmax, std::fabs(a[q]));
      if (rmax == 0.0) continue;
      for (int q = start[r]; q < start[r] + len[r]; ++q) {
        const int c = icn[q] - 1;
        if (colStep[c] != 0) continue;
        const double v = std::fabs(a[q]);
        // With u = 0.1 and a largest entry of 5, an entry of 0.4 is refused and 0.6 may compete.
        if (!(v > u * rmax) || v == 0.0) continue;
        // The product bounds the fill this pivot can cause: 3 active entries in the row and 2 in
        // the column give 2*1 = 2. It is formed in long long because int could overflow.
        const long long cost = static_cast<long long>(nact[r] - 1) * (colCount[c] - 1);
        const double ratio = v / rmax;
        if (cost < bestCost || (cost == bestCost && ratio > bestRatio)) {
          bestCost = cost;
          bestRatio = ratio;
          pr = r;
          pc = c;
          pq = q;
        }
      }
    }
    if (pr < 0) break;  // what is left is zero or empty
    rowStep[pr] = k + 1;
    colStep[pc] = k + 1;
    ikeep[n + k] = pr + 1;
    ikeep[2 * n + k] = pc + 1;
    // The pivot value is copied now because a compression during the updates may move the pivot
    // row and make pq stale.
    const double pivot = a[pq];
    for (int q = start[pr]; q < start[pr] + len[pr]; ++q)
      if (colStep[icn[q] - 1] == 0) --colCount[icn[q] - 1];
    int remaining = colCount[pc];  // other active rows with an entry in the pivot column
    colCount[pc] = 0;
    for (int r = 0; r < n && remaining > 0; ++r) {
      if (rowStep[r] != 0) continue;
      int pos = -1;
      for (int q = start[r]; q < start[r] + len[r]; ++q)
        if (icn[q] == pc + 1) {
          pos = q;
          break;
        }
      if (pos < 0) continue;
      --remaining;
      // Fill-in first, so that the row has its room before it is updated.
      for (int q = start[r]; q < start[r] + len[r]; ++q) marker[icn[q] - 1] = 1;
      int fill = 0;
      // For active pivot-row columns {2, 5, 7} and a row already holding 2 and 5, fill is 1. The
      // update below adds exactly this number of entries, so the room from grow is used up.
      for (int q = start[pr]; q < start[pr] + len[pr]; ++q) {
        const int c = icn[q] - 1;
        if (colStep[c] == 0 && marker[c] == 0) ++fill;
      }
      for (int q = start[r]; q < start[r] + len[r]; ++q) marker[icn[q] - 1] = 0;
      if (fill > 0 && !rows.grow(r, fill)) {
        iflag = -4;
        // The value reported is the storage in use plus what this row needed, so a complete run
        // may need more.
        ma28fd_.minicn = ma30fd_.minicn = rows.lfree + len[r] + fill;
        ma28fd_.icncp = ma30fd_.icncp = rows.compressions;
        say(lp, " ERROR RETURN FROM MA30A/AD BECAUSE LICN NOT BIG ENOUGH");
        say(lp, " AT STAGE %5d IN BLOCK %5d WITH FIRST ROW %5d AND LAST ROW %5d", k + 1, 1, 1, n);
        say(lp, "%sERROR RETURN FROM MA30A/AD", kBlanks36);
        closingLine("MA28A/AD");
        return;
      }
      peak = peak > rows.lfree ? peak : rows.lfree;
      for (int q = start[r]; q < start[r] + len[r]; ++q) marker[icn[q] - 1] = q + 1;
      const int mpos = marker[pc] - 1;
      const double mult = a[mpos] / pivot;
      a[mpos] = mult;  // stays in the row as its L entry
      --nact[r];
      for (int q = start[pr]; q < start[pr] + len[pr]; ++q) {
        const int c = icn[q] - 1;
        if (colStep[c] != 0) continue;
        if (marker[c] > 0) {
          a[marker[c] - 1] -= mult * a[q];
        } else {
          const int at = start[r] + len[r]++;
          a[at] = -mult * a[q];
          icn[at] = c + 1;
          marker[c] = at + 1;
          ++nact[r];
          ++colCount[c];
        }
      }
      for (int q = start[r]; q < start[r] + len[r]; ++q) marker[icn[q] - 1] = 0;
      if (ma28hd_.lbig)
        for (int q = start[r]; q < start[r] + len[r]; ++q) big = std::fmax(big, std::fabs(a[q]));
      if (tol > 0.0) {  // drop small entries of the reduced matrix
        int wq = start[r];
        for (int q = start[r]; q < start[r] + len[r]; ++q) {
          const int c = icn[q] - 1;
          // L multipliers are kept whatever their size; only entries in active columns can be
          // dropped.
          if (colStep[c] == 0 && std::fabs(a[q]) < tol) {
            ++ma28hd_.ndrop;
            --nact[r];
            --colCount[c];
            continue;
          }
          a[wq] = a[q];
          icn[wq++] = icn[q];
        }
        // The freed tail is zeroed so that compress sees it as garbage.
        for (int q = wq; q < start[r] + len[r]; ++q) icn[q] = 0;
        len[r] = wq - start[r];
      }
    }
  }
  if (k < n) {
    // Nothing acceptable left: structurally or numerically singular.
    bool anyEntry = false;
    for (int r = 0; r < n && !anyEntry; ++r)
      if (rowStep[r] == 0 && nact[r] > 0) anyEntry = true;
    // Entries left over but no usable pivot means the remaining values are zero, a numerical
    // singularity. No entries at all counts as a structural one.
    const bool numerical = !structural && anyEntry;
    if (!numerical) structural = true;
    if (structural && ma28fd_.abort1) {
      iflag = -1;
      say(lp, " ERROR RETURN FROM MA30A/AD BECAUSE MATRIX IS STRUCTURALLY SINGULAR");
    } else if (numerical && ma28fd_.abort2) {
      iflag = -2;
      say(lp, " ERROR RETURN FROM MA30A/AD BECAUSE MATRIX IS NUMERICALLY SINGULAR");
    }
    if (iflag < 0) {
      say(lp, "%sERROR RETURN FROM MA30A/AD", kBlanks36);
      closingLine("MA28A/AD");
      return;
    }
    // Without the abort setting the factorisation still counts as completed, with 1 or 2 as a
    // warning and k as the rank.
    iflag = structural ? 1 : 2;
    // The remaining rows and columns are paired in order; their entries are all zero,
    // so zero multipliers and zero (or absent) pivots complete the factors.
    int r = 0, c = 0;
    for (int kk = k; kk < n; ++kk) {
      while (rowStep[r] != 0) ++r;
      while (colStep[c] != 0) ++c;
      rowStep[r] = colStep[c] = kk + 1;
      ikeep[n + kk] = r + 1;
      ikeep[2 * n + kk] = c + 1;
    }
  }

  // Factors in pivot numbering, each row sorted: L multipliers, pivot, U entries.
  for (int kk = 0; kk < n; ++kk) {
    const int r = ikeep[n + kk] - 1;
    // Every column has a step by now, so ICN can change from original column numbers to pivot
    // steps.
    for (int q = start[r]; q < start[r] + len[r]; ++q) icn[q] = colStep[icn[q] - 1];
    sortSegment(a + start[r], icn + start[r], len[r]);
    int nl = 0;
    while (nl < len[r] && icn[start[r] + nl] < kk + 1) ++nl;
    ikeep[kk] = len[r];
    // In step 3 a sorted row with columns {1, 3, 5} has one L entry, then the pivot, then one U
    // entry. ma28b and ma28c find the pivot at offset nl.
    ikeep[3 * n + kk] = nl;
    ikeep[4 * n + kk] = start[r] + 1;
  }
  ma28gd_.idisp[0] = 1;
  ma28gd_.idisp[1] = rows.lfree;
  ma28fd_.irank = ma30fd_.irank = k;  // the pivots after k are zero
  ma28fd_.minirn = ma30fd_.minirn = nz;
  ma28fd_.minicn = ma30fd_.minicn = peak > nz ? peak : nz;
  ma28fd_.irncp = ma30fd_.irncp = 0;
  ma28fd_.icncp = ma30fd_.icncp = rows.compressions;
  ma30id_.ndrop = ma28hd_.ndrop;
  mc23bd_.num = 1;
  mc23bd_.large = n;
  mc23bd_.numnz = k;
  if (ma28hd_.lbig) ma28hd_.big = ma30id_.big = big;
  if (ma28ed_.grow) {
    w[0] = growth(n, a, icn, ikeep) + themax;
    if (n > 1) w[1] = themax;
  }
  // This replaces a singularity warning of 1 or 2 as well; the duplicates were already summed and
  // the factors are complete.
  if (duplicates > 0 && iflag >= 0) iflag = -14;
}

void ma28b(int n, int nz, double* a, int licn, const int* ivect, const int* jvect, int* icn,
           const int* ikeep, int* iw, double* w, int& iflag) {
  // Dropped entries would leave the stored pattern without places for fill that the
  // refactorisation can produce.
  if (ma28hd_.ndrop != 0) {
    iflag = -15;
    say(6, " ERROR RETURN FROM MA28B/BD WITH IFLAG=%4d", iflag);
    say(6, "%7d ENTRIES DROPPED FROM STRUCTURE BY MA28A/AD", ma28hd_.ndrop);
    return;
  }
  const int mp = ma28ed_.mp;
  ma30gd_.eps = ma28fd_.eps;
  ma30ed_.lp = mp;
  iflag = 0;
  auto rangeError = [&](int flag, const char* what, int value) {
    iflag = flag;
    say(mp, "%s%s%10d", kBlanks36, what, value);
    say(mp, "+ERROR RETURN FROM MA28B/BD BECAUSE ");
  };
  if (n < 1) return rangeError(-11, "N OUT OF RANGE = ", n);
  if (nz < 1) return rangeError(-10, "NZ NON POSITIVE = ", nz);
  if (licn < nz) return rangeError(-9, "LICN TOO SMALL = ", licn);

  int* invRow = column(iw, n, 0);
  int* invCol = column(iw, n, 1);
  for (int k = 0; k < n; ++k) {
    invRow[ikeep[n + k] - 1] = k;
    invCol[ikeep[2 * n + k] - 1] = k;
  }
  const int* rowLen = ikeep;
  const int* rowStart = ikeep + 4 * n;
  int total = 0;
  // Rows are not stored in step order, so the end of the factor storage has to be found over all
  // of them.
  for (int k = 0; k < n; ++k) total = std::max(total, rowStart[k] - 1 + rowLen[k]);

  // Places the new values from the front of A into the stored pattern in place. A
  // pattern slot whose ICN is negated holds its final sum; a slot below NZ that is not
  // negated still holds an input value, which is taken up before the slot is written.
  auto find = [&](int i, int j) -> int {
    // -1 stands for an index out of range and -2 for a position outside the pattern; the code
    // below turns them into iflag -12 and -13.
    if (i < 1 || i > n || j < 1 || j > n) return -1;
    const int k = invRow[i - 1], c = invCol[j - 1] + 1, s = rowStart[k] - 1;
    for (int q = s; q < s + rowLen[k]; ++q)
      if (icn[q] == c || icn[q] == -c) return q;
    return -2;
  };
  for (int p = nz; p < total; ++p) {
    if (icn[p] > 0) {
      a[p] = 0.0;
      icn[p] = -icn[p];
    }
  }
  double themax = 0.0;
  int bad = 0, badEntry = 0;
  // If value 0 belongs in slot 1 and value 1 in slot 0, the chain from k = 0 writes slot 1, picks
  // up the old value there, adds it to the emptied slot 0 and stops; k = 1 is then skipped.
  for (int k = 0; k < nz && bad == 0; ++k) {
    if (k < total && icn[k] < 0) continue;  // taken up by an earlier chain
    int entry = k;
    double v = a[k];
    if (k < total) {
      a[k] = 0.0;
      icn[k] = -icn[k];
    }
    for (;;) {
      themax = std::fmax(themax, std::fabs(v));
      const int p = find(ivect[entry], jvect[entry]);
      if (p < 0) {
        bad = p;
        badEntry = entry;
        break;
      }
      if (icn[p] < 0) {
        a[p] += v;
        break;
      }
      const double next = a[p];  // p < nz: an input value not yet placed
      a[p] = v;
      icn[p] = -icn[p];
      // IVECT and JVECT follow the input order, so the index of the displaced value is its slot p.
      entry = p;
      v = next;
    }
  }
  // Signs are restored before the error exit too, so ICN remains a valid pattern after a failure.
  for (int p = 0; p < total; ++p)
    if (icn[p] < 0) icn[p] = -icn[p];
  if (bad != 0) {
    const int i = ivect[badEntry], j = jvect[badEntry];
    if (bad == -1) {
      iflag = -12;
      say(ma28ed_.lp, " ELEMENT %6d WITH VALUE %22.14E HAS INDICES %8d ,%8d", badEntry + 1,
          a[badEntry], i, j);
      say(ma28ed_.lp, "%sINDICES OUT OF RANGE", kBlanks36);
    } else {
      iflag = -13;
      say(ma28ed_.lp, "%s ELEMENT%6d ,%6d WAS NOT IN L/U PATTERN", kBlanks36, i, j);
    }
    say(mp, "+ERROR RETURN FROM MA28B/BD BECAUSE ");
    return;
  }
  ma28hd_.themax = themax;
  w[0] = themax;

  // Row-by-row refactorization with the stored pivot sequence.
  for (int c = 0; c < n; ++c) w[c] = 0.0;
  double rmin = ma28fd_.eps, big = themax;
  for (int k = 0; k < n; ++k) {
    const int s = rowStart[k] - 1, len = rowLen[k], nl = ikeep[3 * n + k];
    // w is a dense row indexed by column step, zero except for the row at hand, so updates need no
    // search.
    for (int q = s; q < s + len; ++q) w[icn[q] - 1] = a[q];
    for (int q = s; q < s + nl; ++q) {
      // Ascending order matters here: w[j] is final only after rows before j have been subtracted.
      // The pivot of row j is nonzero, because a zero pivot would have ended the loop earlier.
      const int j = icn[q] - 1;
      const int sj = rowStart[j] - 1, lj = rowLen[j], nlj = ikeep[3 * n + j];
      const double mult = w[j] / a[sj + nlj];
      w[j] = mult;
      if (mult == 0.0) continue;
      for (int qq = sj + nlj + 1; qq < sj + lj; ++qq) w[icn[qq] - 1] -= mult * a[qq];
    }
    double rowMax = 0.0;
    for (int q = s; q < s + len; ++q) {
      a[q] = w[icn[q] - 1];
      // Clearing w here restores the all-zero state the next row relies on.
      w[icn[q] - 1] = 0.0;
      if (q >= s + nl) rowMax = std::fmax(rowMax, std::fabs(a[q]));
      if (ma28hd_.lbig) big = std::fmax(big, std::fabs(a[q]));
    }
    // A row that ma28a left without a pivot entry is treated as having a zero pivot, which ends
    // the refactorisation with -2.
    const bool hasPivot = nl < len && icn[s + nl] == k + 1;
    const double pivot = hasPivot ? a[s + nl] : 0.0;
    if (pivot == 0.0) {
      say(mp, " SINGULARITY DETECTED DURING LU DECOMPOSITION IN ROW %8d", k + 1);
      say(mp, "%sERROR RETURN FROM MA30B/BD", kBlanks36);
      say(mp, "+ERROR RETURN FROM MA28B/BD BECAUSE ");
      iflag = -2;
      return;
    }
    if (ma28fd_.eps <= 1.0) {
      const double ratio = std::fabs(pivot) / rowMax;
      // rmin starts at eps, so iflag ends as the row with the smallest ratio below it. With eps =
      // 1e-4, a pivot of 1e-6 beside an entry of 1 sets rmin to 1e-6.
      if (ratio < rmin) {
        rmin = ratio;
        iflag = k + 1;
      }
    }
  }
  ma28fd_.rmin = ma30gd_.rmin = rmin;
  if (ma28hd_.lbig) ma28hd_.big = ma30id_.big = big;
  if (ma28ed_.grow) {
    w[0] = growth(n, a, icn, ikeep) + themax;
    if (n > 1) w[1] = themax;
  } else {
    w[0] = themax;
  }
}

void ma28c(int n, const double* a, const int* icn, const int* ikeep, double* rhs, double* w,
           int mtype) {
  const int* rowLen = ikeep;
  const int* rowPerm = ikeep + n;
  const int* colPerm = ikeep + 2 * n;
  const int* nlen = ikeep + 3 * n;
  const int* rowStart = ikeep + 4 * n;
  double resid = 0.0;
  auto pivotOf = [&](int k) {
    const int s = rowStart[k] - 1, nl = nlen[k];
    return nl < rowLen[k] && icn[s + nl] == k + 1 ? a[s + nl] : 0.0;
  };
  if (mtype == 1) {
    // A with rows and columns in pivot order equals L*U, so the right-hand side is first put into
    // row order.
    for (int k = 0; k < n; ++k) w[k] = rhs[rowPerm[k] - 1];
    for (int k = 0; k < n; ++k) {
      const int s = rowStart[k] - 1;
      double t = w[k];
      for (int q = s; q < s + nlen[k]; ++q) t -= a[q] * w[icn[q] - 1];
      w[k] = t;
    }
    for (int k = n - 1; k >= 0; --k) {
      const int s = rowStart[k] - 1;
      double t = w[k];
      for (int q = s + nlen[k]; q < s + rowLen[k]; ++q)
        if (icn[q] != k + 1) t -= a[q] * w[icn[q] - 1];
      const double piv = pivotOf(k);
      if (piv == 0.0) {
        // The unknown of a zero pivot is set to 0 and what is left of its equation goes into
        // resid, which stays 0 when every pivot is nonzero.
        resid = std::fmax(resid, std::fabs(t));
        w[k] = 0.0;
      } else {
        w[k] = t / piv;
      }
    }
    for (int k = 0; k < n; ++k) rhs[colPerm[k] - 1] = w[k];
  } else {
    // For the transpose the permutations change places and U^T is solved before L^T.
    for (int k = 0; k < n; ++k) w[k] = rhs[colPerm[k] - 1];
    for (int k = 0; k < n; ++k) {  // U^T v = z
      const int s = rowStart[k] - 1;
      const double piv = pivotOf(k);
      if (piv == 0.0) {
        resid = std::fmax(resid, std::fabs(w[k]));
        w[k] = 0.0;
        continue;
      }
      w[k] /= piv;
      // The factors are stored by rows, so the transposed solves push each finished value into the
      // unknowns still to come instead of gathering a sum.
      for (int q = s + nlen[k]; q < s + rowLen[k]; ++q)
        if (icn[q] != k + 1) w[icn[q] - 1] -= a[q] * w[k];
    }
    for (int k = n - 1; k >= 0; --k) {  // L^T
      const int s = rowStart[k] - 1;
      for (int q = s; q < s + nlen[k]; ++q) w[icn[q] - 1] -= a[q] * w[k];
    }
    for (int k = 0; k < n; ++k) rhs[rowPerm[k] - 1] = w[k];
  }
  ma28fd_.resid = ma30hd_.resid = resid;
}

}  // namespace rk
}  // namespace Jorvak

extern "C" {

// u is passed on by reference, so a value outside its range comes back to the caller as clamped.
void ma28ad_(const int* n, const int* nz, double* a, const int* licn, int* irn,
             const int* lirn, int* icn, double* u, int* ikeep, int* iw, double* w, int* iflag) {
  Jorvak::rk::ma28a(*n, *nz, a, *licn, irn, *lirn, icn, *u, ikeep, iw, w, *iflag);
}

void ma28bd_(const int* n, const int* nz, double* a, const int* licn, const int* ivect,
             const int* jvect, int* icn, const int* ikeep, int* iw, double* w, int* iflag) {
  Jorvak::rk::ma28b(*n, *nz, a, *licn, ivect, jvect, icn, ikeep, iw, w, *iflag);
}

void ma28cd_(const int* n, const double* a, const int* licn, const int* icn, const int* ikeep,
             double* rhs, double* w, const int* mtype) {
  (void)licn;
  Jorvak::rk::ma28c(*n, a, icn, ikeep, rhs, w, *mtype);
}

}  // extern "C"
