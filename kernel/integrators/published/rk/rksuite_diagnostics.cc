// RKSUITE diagnostics: the state table of the entry routines, the message routine through
// which every entry routine ends, and the stiffness test.
#include <cmath>
#include <complex>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/integrators/published/rk/rk_internal.h"

// Keeps the message records and call states shared by the entry routines, and decides whether an
// integration looks stiff. Text goes into rkcom9_ through record, and rkmsg then prints it or
// throws it, blanks unused records and stores the outcome through rksit, where later calls can ask
// for it. The stiffness test estimates the dominant eigenvalues of the step-scaled Jacobian by a
// nonlinear power iteration and adds its own records for rkmsg to deliver. Everything lives in
// process-wide variables, so records must be written before the rkmsg call that counts them.
JorvakRkcom9Record rkcom9_;

namespace Jorvak {
namespace rksuite {

EntryStates entryStates;

CatastrophicError::~CatastrophicError() = default;

namespace {

// These are references into entryStates, not copies, so code that uses entryStates directly sees
// the same values.
int (&states)[7] = entryStates.table;
bool& anyCatastrophic = entryStates.anyCatastrophic;
bool& softFailure = entryStates.softFailure;
bool& catastrophic = entryStates.catastrophic;
bool& utCalling = entryStates.utCalling;

// The entry routines' slots in the state table, told apart by their first two letters.
int routineIndex(const char* srname) {
  switch (srname[0]) {
    case 'S': return srname[1] == 'E' ? EntryStates::setup : EntryStates::stat;
    case 'U': return EntryStates::ut;
    case 'G': return EntryStates::glberr;
    case 'C': return EntryStates::ct;
    case 'I': return EntryStates::intrp;
    case 'R': return EntryStates::reset;
    default: return -1;
  }
}

void line(const char* text, int length) {
  std::fwrite(text, 1, static_cast<std::size_t>(length), stdout);
  std::fputc('\n', stdout);
}

void line(const char* text) { line(text, static_cast<int>(std::strlen(text))); }

// A message record without its trailing blanks.
std::string trimmedRecord(int k) {
  // Records are fixed 80-character fields without a terminator, hence the explicit length. For an
  // all-blank record find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
  std::string r(rkcom9_.rec[k], 80);
  r.erase(r.find_last_not_of(' ') + 1);
  return r;
}

}  // namespace

bool& insideUt() { return utCalling; }

// With ask true this reads a state and ignores the state argument; otherwise it stores one and
// returns it. While a 911 is recorded for some routine, a query about any routine answers 911.
int rksit(bool ask, const char* srname, int state) {
  const int i = routineIndex(srname);
  if (ask) {
    if (anyCatastrophic) return 911;
    return i >= 0 ? states[i] : -1;
  }
  // Storing -1 in slot 0 resets the whole table, which is how a new problem clears an earlier 911.
  if (i == 0 && state == -1) {
    for (int& s : states) s = -1;
    anyCatastrophic = false;
  } else if (i >= 0) {
    const int before = states[i];
    states[i] = state;
    if (state == 911) {
      anyCatastrophic = true;
    } else if (before == 911) {
      anyCatastrophic = false;
      // A routine leaving 911 clears the summary flag only if no other slot still holds 911, so
      // the table is scanned again.
      for (int s : states) anyCatastrophic = anyCatastrophic || s == 911;
    }
  }
  return state;
}

bool softfl(bool ask, bool value) {
  if (!ask) softFailure = value;
  return softFailure;
}

bool chkfl(bool ask, bool value) {
  if (!ask) catastrophic = value;
  return catastrophic;
}

// Formats into record k, counted from 0, cutting at 80 characters and padding with blanks. The
// result has no terminating zero, so readers must use the fixed length.
void record(int k, const char* format, ...) {
  char buf[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  char* r = rkcom9_.rec[k];
  const std::size_t n = std::strlen(buf);
  std::memset(r, ' ', 80);
  std::memcpy(r, buf, n < 80 ? n : 80);
}

// Writes v right-aligned in 13 columns with a D exponent. The caller supplies at least 14
// characters, and the returned pointer is that same buffer. For example 123.45 becomes 0.12345D+03
// after two blanks.
const char* realD(double v, char* out) {
  if (!std::isfinite(v)) {
    std::snprintf(out, 14, "%13s", std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"));
    return out;
  }
  // d.ddddE+xx (five significant digits) becomes 0.dddddD+(xx+1).
  char sci[32];
  std::snprintf(sci, sizeof sci, "%.4E", std::fabs(v));
  // With four decimals the exponent sign is at index 7: 1.2345E+02 gives 2, plus 1 for moving the
  // point left. Zero is kept at exponent 0.
  const int exponent = v == 0.0 ? 0 : std::atoi(sci + 7) + 1;
  const char digits[6] = {sci[0], sci[2], sci[3], sci[4], sci[5], 0};
  char body[32];
  // A three-digit exponent drops the D to keep the width, so 1e-150 prints as 0.10000-149.
  if (exponent >= -99 && exponent <= 99)
    std::snprintf(body, sizeof body, "%s0.%sD%+03d", std::signbit(v) ? "-" : "", digits, exponent);
  else
    std::snprintf(body, sizeof body, "%s0.%s%+04d", std::signbit(v) ? "-" : "", digits, exponent);
  // Right-aligned in 13 columns.
  const std::size_t n = std::strlen(body) < 13 ? std::strlen(body) : 13;
  std::memset(out, ' ', 13 - n);
  std::memcpy(out + 13 - n, body, n);
  out[13] = '\0';
  return out;
}

// Delivers the first nrec records with the verdict ier. A 912 always throws; a 911 throws unless
// softFailure or utCalling is set, in which case it is printed and returned through flag. Lesser
// codes print only when messages are enabled and ier exceeds 1.
void rkmsg(int ier, const char* srname, int nrec, int* flag) {
  const bool baderr = ier >= 911;
  char name[7];
  std::snprintf(name, sizeof name, "%-6s", srname);
  if (baderr && (ier == 912 || !(softFailure || utCalling))) {
    // The code cannot go on: the records and the verdict become the error the caller
    // unwinds with (a library never ends the process). The problem is abandoned with it,
    // so the catastrophic flag is not kept: a new SETUP starts afresh.
    std::string text = " **\n";
    for (int k = 0; k < nrec; ++k) text += trimmedRecord(k) + "\n";
    text += " **\n ** Catastrophic error detected in " + std::string(name) + ".\n **";
    for (int k = nrec; k < 10; ++k) std::memset(rkcom9_.rec[k], ' ', 80);
    // State and flag are stored before the throw, so a caller that catches the error still finds
    // them set.
    rksit(false, srname, ier);
    *flag = ier;
    chkfl(false, false);
    throw CatastrophicError(text);
  }
  if (baderr || (rkcom8_.msg && ier > 1)) {
    line("");
    line(" **");
    for (int k = 0; k < nrec; ++k) line(rkcom9_.rec[k], 80);
    if (baderr) {
      char text[96];
      line(" **");
      std::snprintf(text, sizeof text, " ** Catastrophic error detected in %s.", name);
      line(text);
      line(" **");
      line("");
    } else {
      char text[96];
      line(" **");
      std::snprintf(text, sizeof text, " ** Warning from routine %s with flag set %2d.", name, ier);
      line(text);
      const bool ctOrUt = std::strcmp(srname, "CT") == 0 || std::strcmp(srname, "UT") == 0;
      if (ctOrUt && ier >= 2 && ier <= 4)
        line(" ** You can continue integrating this problem.");
      else
        line(" ** You cannot continue integrating this problem.");
      line(" **");
    }
    std::fflush(stdout);
  }
  // A plain success (ier 1 with no records) leaves earlier records untouched; any other outcome
  // blanks those beyond nrec so that stale text cannot mix with the new message.
  if (nrec > 0 || ier != 1)
    for (int k = nrec; k < 10; ++k) std::memset(rkcom9_.rec[k], ' ', 80);
  rksit(false, srname, ier);
  *flag = ier;
  chkfl(false, ier > 910);
}

// Inner product with both vectors divided by the weights, so every entry of wt must be nonzero.
// With u equal to v it is the squared weighted norm.
double dotprd(const double* u, const double* v, const double* wt, int neq) {
  double s = 0.0;
  for (int l = 0; l < neq; ++l) s += (u[l] / wt[l]) * (v[l] / wt[l]);
  return s;
}

// ---- Stiffness test --------------------------------------------------------------------

namespace {

struct Root {
  std::complex<double> value;
  bool found = false;
};

// Roots of x^2 + a1*x + a0, the dominant (largest modulus; positive imaginary part for a
// complex pair) first.
void quadraticRoots(double a1, double a0, std::complex<double>* dominant,
                    std::complex<double>* second) {
  // Quarter discriminant: x^2 + 5x + 6 gives 0.25, hence roots -2 and -3, and the swap puts -3
  // first.
  const double disc = 0.25 * a1 * a1 - a0;
  if (disc < 0.0) {
    const double im = std::sqrt(-disc);
    *dominant = {-0.5 * a1, im};
    *second = {-0.5 * a1, -im};
  } else {
    const double s = std::sqrt(disc);
    double r1 = -0.5 * a1 + s, r2 = -0.5 * a1 - s;
    if (std::fabs(r2) > std::fabs(r1)) std::swap(r1, r2);
    *dominant = r1;
    *second = r2;
  }
}

// Least-squares fit v2 + a1*v1 + a0*v0 = 0 from the Gram matrix g of (v0, v1, v2);
// returns the squared residual.
double fit(const double g[3][3], double* a1, double* a0) {
  const double det = g[1][1] * g[0][0] - g[0][1] * g[0][1];
  // A zero determinant means v0 and v1 are linearly dependent or zero. Zero coefficients are then
  // returned, and the residual is all of v2.
  if (det == 0.0) {
    *a1 = *a0 = 0.0;
    return g[2][2];
  }
  *a1 = (-g[1][2] * g[0][0] + g[0][2] * g[0][1]) / det;
  *a0 = (-g[0][2] * g[1][1] + g[1][2] * g[0][1]) / det;
  // Rounding can push the residual of a near-perfect fit slightly below zero, so it is clamped.
  return std::fmax(0.0, g[2][2] + *a1 * g[1][2] + *a0 * g[0][2]);
}

enum class Verdict { notStiff, stiff, inconclusive };

}  // namespace

// Changes ier and nrec only when the verdict is stiff; every other exit leaves them alone. It
// overwrites the weights, error estimate, new-solution and stage areas of work, and its derivative
// calls are added to g.nfcn.
void stiff(Derivative f, double* work, double avgh, int* ier, int* nrec) {
  JorvakRkcom2Record& g = rkcom2_;
  const JorvakRkcom3Record& l = rkcom3_;
  const JorvakRkcom5Record& p = rkcom5_;
  const int neq = rkcom1_.neq;

  // Offsets in rkcom3_ count from 1, hence the - 1.
  const double* y = work + l.y - 1;
  const double* yold = work + l.yOld - 1;
  const double* yp = work + l.yp - 1;
  const double* thres = work + l.thresholds - 1;
  double* wt = work + l.weights - 1;
  for (int i = 0; i < neq; ++i)
    wt[i] = std::fmax(thres[i], 0.5 * (std::fabs(y[i]) + std::fabs(yold[i])));

  const double t = g.t, tend = rkcom1_.tend;
  // The test is made only if the current step is within a factor of 5 of the average, since avgh
  // scales the Jacobian throughout.
  if (std::fabs(g.h / avgh) < 0.2 || std::fabs(g.h / avgh) > 5.0) return;
  // Estimated derivative calls left to reach TEND at the average step. With cost 6 and 1000 steps
  // to go it is 6000, above the 5000 needed to justify the test.
  const double remaining = p.cost * std::fabs((tend - t) / avgh);
  if (remaining <= 5000.0) return;

  // Iterates: the local error estimate (normalised) and three difference quotients; the
  // stage area and the new-solution vector are free between steps.
  double* v[4];
  v[0] = work + l.errorEstimate - 1;
  double* arg = work + l.yNew - 1;
  double* stages = work + l.stages - 1;
  for (int k = 1; k < 4; ++k) v[k] = stages + static_cast<long>(k - 1) * neq;

  // The perturbation is sized relative to the solution. If y is zero the error estimate sets the
  // size instead, and if both are zero there is no scale to use.
  double ynrm = std::sqrt(dotprd(y, y, wt, neq));
  double scale;
  if (ynrm != 0.0)
    scale = ynrm * rkcom7_.sqrrmc;
  else {
    const double enrm = std::sqrt(dotprd(v[0], v[0], wt, neq));
    if (enrm == 0.0) return;  // inconclusive
    scale = enrm * rkcom7_.sqrrmc;
  }
  double v0nrm = std::sqrt(dotprd(v[0], v[0], wt, neq));
  // The iteration needs a nonzero start, so a vector of ones replaces a zero error estimate.
  if (v0nrm == 0.0) {
    for (int i = 0; i < neq; ++i) v[0][i] = 1.0;
    v0nrm = std::sqrt(dotprd(v[0], v[0], wt, neq));
  }
  for (int i = 0; i < neq; ++i) v[0][i] /= v0nrm;

  // v[k+1] = avgh * J * v[k] by a difference quotient.
  auto quotient = [&](int k) {
    for (int i = 0; i < neq; ++i) arg[i] = y[i] + scale * v[k][i];
    f(&t, arg, v[k + 1]);
    ++g.nfcn;
    // yp must hold the derivative at (t, y), as it is the base point of the difference.
    for (int i = 0; i < neq; ++i) v[k + 1][i] = avgh * (v[k + 1][i] - yp[i]) / scale;
  };

  std::complex<double> root1, root2;
  bool found = false, haveSecond = false;
  Verdict verdict = Verdict::inconclusive;
  double rhoPrev = 0.0;
  bool haveRho = false, firstQuotient = true;
  for (int iter = 0; iter < p.maxtry && !found; ++iter) {
    double gram[4][4];
    gram[0][0] = dotprd(v[0], v[0], wt, neq);
    bool stop = false;
    for (int k = 0; k < 3 && !found && !stop; ++k) {
      quotient(k);
      // Fills row and column k + 1 together, so the fits below can read the symmetric matrix
      // without recomputing products.
      for (int j = 0; j <= k + 1; ++j) gram[j][k + 1] = gram[k + 1][j] = dotprd(v[j], v[k + 1], wt, neq);
      const double nk = gram[k][k], nk1 = gram[k + 1][k + 1];
      if (nk1 > 1e20 * nk) {  // growth by more than 1e10 in norm
        stop = true;
        break;
      }
      // Rayleigh quotient, the best single eigenvalue estimate for this pair; res is the squared
      // norm of v[k+1] - rho * v[k], expanded from the stored products.
      const double rho = gram[k][k + 1] / nk;
      const double res = std::fmax(0.0, nk1 - 2.0 * rho * gram[k][k + 1] + rho * rho * nk);
      if (firstQuotient) {
        firstQuotient = false;
        // A tiny first quotient settles the matter as not stiff after one derivative call.
        if (std::fabs(rho) < rkcom7_.cubrmc) {
          verdict = Verdict::notStiff;
          stop = true;
          break;
        }
      }
      // Accepts one real root when the residual is exactly zero, or when it is below 1e-3 of
      // v[k+1] in norm (1e-6 squared) and rho has moved by at most 0.1 percent since the previous
      // estimate.
      if (res == 0.0 || (haveRho && res <= 1e-6 * nk1 && std::fabs(rho - rhoPrev) <= 1e-3 * std::fabs(rho))) {
        root1 = rho;
        found = true;
        haveSecond = false;
        break;
      }
      rhoPrev = rho;
      haveRho = true;
    }
    if (stop) {
      if (verdict == Verdict::notStiff) break;
      return;  // inconclusive
    }
    if (!found) {
      // Two-term recurrences from (v0, v1, v2) and (v1, v2, v3).
      double g1[3][3], g2[3][3];
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
          g1[a][b] = gram[a][b];
          g2[a][b] = gram[a + 1][b + 1];
        }
      double a1, a0, b1, b0;
      fit(g1, &a1, &a0);
      const double res2 = fit(g2, &b1, &b0);
      // When two roots of similar size compete, such as a complex pair, no single rho settles, but
      // three successive iterates nearly satisfy a quadratic recurrence. The later window must fit
      // well, and its dominant root must match a root from the earlier window within 0.1 percent.
      if (res2 <= 1e-6 * gram[3][3]) {
        std::complex<double> f1, f2, d1, d2;
        quadraticRoots(a1, a0, &f1, &f2);
        quadraticRoots(b1, b0, &d1, &d2);
        const double tolr = 1e-3 * std::abs(d1);
        if (std::abs(d1 - f1) <= tolr || std::abs(d1 - f2) <= tolr) {
          root1 = d1;
          root2 = d2;
          found = true;
          haveSecond = true;
        }
      }
      if (!found) {
        const double n3 = std::sqrt(gram[3][3]);
        if (n3 == 0.0) return;
        // Restarts from the last iterate, normalised, so each further round continues the power
        // iteration.
        for (int i = 0; i < neq; ++i) v[0][i] = v[3][i] / n3;
      }
    }
  }
  if (found) {
    const double stbrad = p.stbrad;
    // The roots already include avgh, so they compare directly with the stability radius. With
    // stbrad 4 the limit is 3.6: a root of -3.7 is stiff, -3 is not. Growing modes rule stiffness
    // out, and roots too near the imaginary axis leave the question open.
    if (root1.real() > 0.0)
      verdict = Verdict::notStiff;
    else if (haveSecond && std::abs(root2) >= 0.9 * std::abs(root1) && root2.real() > 0.0)
      verdict = Verdict::notStiff;
    else if (std::fabs(root1.imag()) > p.tanang * std::fabs(root1.real()))
      verdict = Verdict::inconclusive;
    else if (std::abs(root1) >= 0.9 * stbrad)
      verdict = Verdict::stiff;
    else
      verdict = Verdict::notStiff;
  }
  if (verdict != Verdict::stiff) return;

  // Ratio of the work left to the work done: 6000 calls to go after 1500 spent is reported as
  // 0.40000D+01.
  const double factor = remaining / static_cast<double>(g.svnfcn + g.nfcn);
  char r[14];
  *ier = 4;
  // The five records follow those already present. Since rkmsg handles ten, nrec may be at most 5
  // on entry.
  record(*nrec, " ** Your problem has been diagnosed as stiff.  If the ");
  record(*nrec + 1, " ** situation persists, it will cost roughly %s", realD(factor, r));
  record(*nrec + 2, " ** times as much to reach TEND as it has cost to reach TNOW.");
  record(*nrec + 3, " ** You should probably change to a code intended for ");
  record(*nrec + 4, " ** stiff problems. ");
  *nrec += 5;
}

}  // namespace rksuite
}  // namespace Jorvak
