// RKSUITE entry routines: SETUP, CT, INTRP, RESET, UT, STAT, GLBERR, and the exported shims.
#include "kernel/integrators/published/rk/rksuite.h"

#include <cctype>
#include <cmath>

#include "kernel/integrators/published/rk/rk_internal.h"

JorvakRkcom1Record rkcom1_;
JorvakRkcom2Record rkcom2_;
JorvakRkcom3Record rkcom3_;
JorvakRkcom4Record rkcom4_;
JorvakRkcom5Record rkcom5_;
JorvakRkcom6Record rkcom6_;
JorvakRkcom7Record rkcom7_;
JorvakRkcom8Record rkcom8_;

namespace Jorvak {
namespace rksuite {

namespace {

// The end of the interval given to SETUP: UT's outputs lie up to it even after the (7,8)
// pair has moved TEND to an output time.
double utEnd = 0.0;

// What CT keeps between its calls.
struct CtMemory {
  double avgh = 0.0;       // average step size
  double errold = 0.0;     // error of the previous step
  double qold = 0.0;       // its err^p / |h|
  double tolPower = 0.0;   // TOL^p
  int ntend = 0;           // calls that ended at TEND
  int failuresAtCheck = 0; // failed steps at the last check point of the stiffness test
  bool lastAtTend = false; // the previous call ended at TEND
  bool autoFirst = false;  // the first step is chosen automatically
};
CtMemory ctm;

// What INTRP keeps between its calls within one step.
int lastNwant = -1;

double sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

double* at(double* work, int position) { return work + position - 1; }

double hminAt(double t1, double t2) {
  return fmaxOf(rkcom5_.toosml * fmaxOf(std::fabs(t1), std::fabs(t2)), rkcom7_.tiny);
}

// Whether the stiffness test runs at an attempt not preceded by a rejection: after the
// work warning, or at the check points (the 10th successful step, then every 40th) when at
// least 10 steps failed since the previous one.
bool stiffnessTestDue(bool toomch) {
  const JorvakRkcom2Record& g = rkcom2_;
  bool run = toomch;
  if (g.okstp >= 10 && (g.okstp - 10) % 40 == 0) {
    if (g.flstp - ctm.failuresAtCheck >= 10) run = true;
    ctm.failuresAtCheck = g.flstp;
  }
  return run;
}

// The common checks of CT, INTRP and RESET: a catastrophic error elsewhere, SETUP not
// called, a U task outside UT. Returns the flag (1 when all passed) with its records.
int callOrder(const char* routine, int* nrec) {
  if (chkfl(true, false)) {
    record(0, " ** A catastrophic error has already been detected elsewhere.");
    *nrec = 1;
    return 912;
  }
  if (rksit(true, "SETUP", 0) == -1) {
    record(0, " ** You have not called SETUP, so you cannot use %s.", routine);
    *nrec = 1;
    return 911;
  }
  if (rkcom8_.utask && !insideUt()) {
    if (routine[0] == 'C') {
      record(0, " ** You have called CT after you specified in SETUP that ");
      record(1, " ** you were going to use UT. This is not permitted.");
      rkcom8_.utask = 0;
    } else {
      record(0, " ** You have called %s after you specified to SETUP ", routine);
      record(1, " ** that you were going to use UT. This is not permitted.");
    }
    *nrec = 2;
    return 911;
  }
  return 1;
}

}  // namespace

// ---- SETUP ---------------------------------------------------------------------------------

void setup(int neq, double tstart, const double* ystart, double tend, double tol,
           const double* thres, int method, char task, bool errass, double hstart,
           double* work, int lenwrk, bool mesage) {
  int ier = 1, nrec = 0, flag;
  char r[14], r2[14];
  rksit(false, "SETUP", -1);
  machineConstants(method);
  const JorvakRkcom7Record& k = rkcom7_;
  const char utask = static_cast<char>(std::toupper(static_cast<unsigned char>(task)));
  if (utask != 'C' && utask != 'U') {
    ier = 911;
    record(0, " ** You have set the first character of ");
    record(1, " ** TASK to be '%c'. It must be one of ", task);
    record(2, " ** 'U','u','C' or 'c'.");
    nrec = 3;
  } else if (neq < 1) {
    ier = 911;
    record(0, " ** You have set NEQ = %6d which is less than 1.", neq);
    nrec = 1;
  } else if (method < 1 || method > 3) {
    ier = 911;
    record(0, " ** You have set METHOD = %6d which is not 1, 2, or 3.", method);
    nrec = 1;
  } else if (tstart == tend) {
    ier = 911;
    record(0, " ** You have set TSTART = TEND = %s.", realD(tstart, r));
    nrec = 1;
  } else if (tol > 0.01 || tol < k.rndoff || !(tol == tol)) {
    ier = 911;
    record(0, " ** You have set TOL = %s which is not permitted. The", realD(tol, r));
    record(1, " ** range of permitted values is (%s,0.01D0).", realD(k.rndoff, r2));
    nrec = 2;
  } else {
    for (int l = 0; l < neq; ++l)
      if (!(thres[l] >= k.tiny)) {
        ier = 911;
        record(0, " ** You have set THRES(%6d) to be %s which is ", l + 1, realD(thres[l], r));
        record(1, " ** less than the permitted minimum,%s.", realD(k.tiny, r2));
        nrec = 2;
        break;
      }
  }
  if (ier == 1) {
    methodConstants(method);
    JorvakRkcom1Record& pb = rkcom1_;
    JorvakRkcom2Record& g = rkcom2_;
    pb.tstart = tstart;
    pb.tend = tend;
    utEnd = tend;
    pb.direction = sign(1.0, tend - tstart);
    pb.neq = neq;
    pb.tol = tol;
    rkcom8_.msg = mesage;
    rkcom8_.utask = utask == 'U';
    g.t = tstart;
    g.tOld = tstart;
    const double span = std::fabs(tend - tstart);
    const double hmin = hminAt(tstart, tend);
    pb.hstart = std::fabs(hstart);
    if (pb.hstart > span || pb.hstart < hmin) pb.hstart = 0.0;
    g.h = pb.hstart == 0.0 ? std::fmax(hmin, span / 8.0) : pb.hstart;
    g.nfcn = g.svnfcn = g.okstp = g.flstp = 0;
    g.hOld = 0.0;
    g.first = 1;
    g.last = 0;

    // Work layout: thresholds, error estimate, weights, old, new, current solution, its
    // derivative, then the stage vectors.
    JorvakRkcom3Record& l = rkcom3_;
    const int vectors = method == 1 ? 3 : (method == 2 ? 7 : 9);
    l.thresholds = 1;
    l.errorEstimate = neq + 1;
    l.weights = 2 * neq + 1;
    l.yOld = 3 * neq + 1;
    l.yNew = 4 * neq + 1;
    l.y = 5 * neq + 1;
    l.yp = 6 * neq + 1;
    l.stages = 7 * neq + 1;
    long next = static_cast<long>(7 + vectors) * neq + 1;
    l.interpolation = 1;
    l.interpolationLength = 1;
    if (rkcom8_.utask && method == 2) {
      l.interpolation = static_cast<int>(next);
      l.interpolationLength = 6 * neq;
      next += 6L * neq;
    }
    JorvakRkcom6Record& e = rkcom6_;
    e.on = errass;
    e.failed = 0;
    if (errass) {
      if (method == 2) {
        e.stages = static_cast<int>(next);
        next += 7L * neq;
      } else {
        e.stages = l.stages;
      }
      e.y = static_cast<int>(next);
      e.yp = static_cast<int>(next + neq);
      e.yNew = static_cast<int>(next + 2L * neq);
      e.errorEstimate = static_cast<int>(next + 3L * neq);
      e.errorSums = static_cast<int>(next + 4L * neq);
      next += 5L * neq;
      e.maxerr = 0.0;
      e.locmax = tstart;
      e.gnfcn = 0;
    }
    const long required = next - 1;
    if (required > lenwrk) {
      ier = 911;
      record(0, " ** You have not supplied enough workspace. You gave LENWRK ");
      record(1, " ** as%6d, but it must be at least %6ld.", lenwrk, required);
      nrec = 2;
    } else if (span < hmin) {
      ier = 911;
      record(0, " ** You have set values for TEND and TSTART that are not ");
      record(1, " ** clearly distinguishable for the method and the precision ");
      record(2, " ** of the computer being used. ABS(TEND-TSTART) is %s", realD(span, r));
      record(3, " ** but should be at least %s.", realD(hmin, r2));
      nrec = 4;
    } else {
      for (int i = 0; i < neq; ++i) {
        work[l.thresholds - 1 + i] = thres[i];
        work[l.y - 1 + i] = ystart[i];
      }
      if (errass)
        for (int i = 0; i < neq; ++i) {
          work[e.y - 1 + i] = ystart[i];
          work[e.errorSums - 1 + i] = 0.0;
        }
    }
  }
  rkmsg(ier, "SETUP", nrec, &flag);
}

// ---- CT ----------------------------------------------------------------------------------

void ct(Derivative f, double* tnow, double* ynow, double* ypnow, double* work, int* cflag,
        double* stepTaken) {
  int ier = 1, nrec = 0;
  char r[14], r2[14];
  JorvakRkcom2Record& g = rkcom2_;
  const JorvakRkcom1Record& pb = rkcom1_;
  const JorvakRkcom3Record& l = rkcom3_;
  const JorvakRkcom5Record& p = rkcom5_;
  const int neq = pb.neq;
  EntryStates& es = entryStates;
  // The call-order checks in their common case read from the table at once (no error
  // recorded anywhere, SETUP called, no U task unless UT calls); otherwise in full.
  int state;
  if (!es.catastrophic && !es.anyCatastrophic && es.table[EntryStates::setup] != -1 &&
      (!rkcom8_.utask || es.utCalling)) {
    state = es.table[EntryStates::ct];
  } else {
    ier = callOrder("CT", &nrec);
    state = ier == 1 ? rksit(true, "CT", 0) : 0;
  }
  if (ier == 1 && (state == 5 || state == 6)) {
    ier = 911;
    record(0, " ** CT has already returned with a flag value of 5 or 6.");
    record(1, " ** You cannot continue integrating this problem. You must ");
    record(2, " ** call SETUP to start another problem.");
    nrec = 3;
  }
  if (ier != 1) {
    rkmsg(ier, "CT", nrec, cflag);
    return;
  }
  double* y = at(work, l.y);
  double* yp = at(work, l.yp);
  double* wt = at(work, l.weights);
  const double* thres = at(work, l.thresholds);
  if (state == -1) {
    ctm.lastAtTend = false;
    ctm.ntend = 0;
    ctm.failuresAtCheck = 0;
    ctm.tolPower = std::pow(pb.tol, p.expon);
    f(&pb.tstart, y, yp);
    ++g.nfcn;
    if (rkcom6_.on)
      for (int i = 0; i < neq; ++i) work[rkcom6_.yp - 1 + i] = yp[i];
    for (int i = 0; i < neq; ++i) wt[i] = std::fmax(thres[i], std::fabs(y[i]));
    ctm.autoFirst = pb.hstart == 0.0;
    if (ctm.autoFirst) {
      g.h = std::fabs(g.h);
      double ypnorm = 0.0;
      for (int i = 0; i < neq; ++i)
        if (y[i] != 0.0) ypnorm = std::fmax(ypnorm, std::fabs(yp[i]) / wt[i]);
      const double tau = std::pow(pb.tol, p.expon);
      if (tau < g.h * ypnorm) g.h = tau / ypnorm;
      g.h = std::fmax(g.h, hminAt(pb.tstart, pb.tend));
    }
  } else if (g.last) {
    ier = 911;
    record(0, " ** You have already reached TEND ( = %s).", realD(pb.tend, r));
    record(1, " ** To integrate further with the same problem you must ");
    record(2, " ** call the routine RESET with a new value of TEND.");
    nrec = 3;
    rkmsg(ier, "CT", nrec, cflag);
    return;
  }

  bool failed = false;        // a rejection in this call
  bool enlargeFirst = true;   // the first step may still be repeated larger
  bool countedTend = false;
  double h = g.h, err = 0.0, hmin = 0.0;
  bool last = false;
  for (;;) {
    h = sign(h, pb.direction);
    last = false;
    if (pb.direction * (g.t + h - pb.tend) >= 0.0) {
      h = pb.tend - g.t;
      last = true;
    } else if (pb.direction * (g.t + 2.0 * h - pb.tend) >= 0.0) {
      h = 0.5 * (pb.tend - g.t);
    }
    hmin = hminAt(g.t, g.t + h);
    if (std::fabs(h) < hmin) {
      ier = 5;
      record(0, " ** In order to satisfy your error requirements CT would ");
      record(1, " ** have to use a step size of %s at TNOW = %s", realD(h, r), realD(g.t, r2));
      record(2, " ** This is too small for the machine precision.");
      nrec = 3;
      break;
    }
    if (ctm.lastAtTend && !countedTend) {
      countedTend = true;
      ++ctm.ntend;
      if (ctm.ntend >= 100 && ctm.ntend >= g.okstp / 3) {
        ier = 2;
        record(0, " ** More than 100 output points have been obtained by ");
        record(1, " ** integrating to TEND.  They have been sufficiently close ");
        record(2, " ** to one another that the efficiency of the integration has ");
        record(3, " ** been degraded. It would probably be (much) more efficient ");
        record(4, " ** to obtain output by interpolating with INTRP (after ");
        record(5, " ** changing to METHOD=2 if you are using METHOD = 3).");
        nrec = 6;
        ctm.ntend = 0;
        break;
      }
    }
    if (!failed) {
      bool toomch = false;
      if (g.nfcn > 5000) {
        ier = 3;
        record(0, " ** Approximately %6d function evaluations have been ", 5000);
        record(1, " ** used to compute the solution since the integration ");
        record(2, " ** started or since this message was last printed.");
        nrec = 3;
        g.svnfcn += g.nfcn;
        g.nfcn = 0;
        toomch = true;
      }
      if (g.okstp > 0 && stiffnessTestDue(toomch)) stiff(f, work, ctm.avgh, &ier, &nrec);
      if (ier != 1) break;
    }
    StepVectors v{y, yp, at(work, l.stages), at(work, l.yNew), at(work, l.errorEstimate), wt,
                  thres};
    bool scale = ctm.autoFirst && g.first;
    step(f, neq, g.t, v, pb.tol, &h, &err, hmin, true, &scale, &last);
    if (err > pb.tol) {
      double factor;
      if (g.first) {
        factor = 0.5;
        enlargeFirst = false;
      } else {
        ++g.flstp;
        factor = failed ? p.rs1 : std::fmax(p.rs1, p.safety * std::pow(pb.tol / err, p.expon));
      }
      h *= factor;
      failed = true;
      continue;
    }
    *stepTaken = h;
    // One power per step: err^p = alpha * TOL^p, and the previous step's q is kept.
    double alpha = std::pow(err / pb.tol, p.expon);
    const double q1 = alpha * ctm.tolPower / std::fabs(h);
    double factor;
    if (g.first) {
      ctm.autoFirst = false;
      factor = p.safety < p.rs3 * alpha ? p.safety / alpha : p.rs3;
      if (!failed && !last && enlargeFirst && factor > p.rs2) {
        h *= factor;
        continue;
      }
    } else {
      const double q0 = ctm.qold;
      if (q1 < 100.0 * q0 && q0 < 100.0 * q1) alpha *= q1 / q0;
      factor = p.safety < p.rs3 * alpha ? p.safety / alpha : p.rs3;
    }
    factor = fminOf(factor, p.rs);
    if (failed) factor = fminOf(factor, 1.0);
    factor = fmaxOf(factor, p.rs1);

    g.hOld = h;
    g.h = factor * h;
    ctm.avgh = g.first ? h : 0.9 * ctm.avgh + 0.1 * h;
    ctm.errold = err;
    ctm.qold = q1;
    g.first = 0;
    g.tOld = g.t;
    g.t = last ? pb.tend : g.t + h;
    g.last = last;
    ++g.okstp;
    // The old solution and derivative stay (the derivative in the new-solution vector);
    // the new solution becomes current.
    double* yold = at(work, l.yOld);
    double* ynew = at(work, l.yNew);
    const double* klast = at(work, l.stages) + static_cast<long>(rkcom4_.ptr[rkcom4_.nstage - 1]) * neq;
    for (int i = 0; i < neq; ++i) {
      yold[i] = y[i];
      y[i] = ynew[i];
      ynew[i] = yp[i];
      if (p.fsal) yp[i] = klast[i];
    }
    if (!p.fsal) {
      f(&g.t, y, yp);
      ++g.nfcn;
    }
    if (rkcom6_.on) truerr(f, work, &ier, &nrec);
    break;
  }
  *tnow = g.t;
  ctm.lastAtTend = g.t == pb.tend;
  g.last = ctm.lastAtTend;
  for (int i = 0; i < neq; ++i) {
    ynow[i] = y[i];
    ypnow[i] = yp[i];
  }
  if (ier == 1 && nrec == 0 && !es.anyCatastrophic) {
    // What the message routine does for a quiet success, and the interpolant to be formed
    // anew.
    es.table[EntryStates::intrp] = -2;
    es.table[EntryStates::ct] = 1;
    es.catastrophic = false;
    *cflag = 1;
    return;
  }
  if (ier == 1) rksit(false, "INTRP", -2);
  rkmsg(ier, "CT", nrec, cflag);
}

// ---- INTRP -------------------------------------------------------------------------------

void intrp(double twant, char reqest, int nwant, double* ywant, double* ypwant, Derivative f,
           double* work, double* wrkint, int lenint) {
  int ier = 1, nrec = 0, flag;
  const JorvakRkcom1Record& pb = rkcom1_;
  const JorvakRkcom3Record& l = rkcom3_;
  const JorvakRkcom4Record& m = rkcom4_;
  JorvakRkcom2Record& g = rkcom2_;
  const int neq = pb.neq;
  ier = callOrder("INTRP", &nrec);
  const char req = static_cast<char>(std::toupper(static_cast<unsigned char>(reqest)));
  if (ier == 1) {
    const int ctState = rksit(true, "CT", 0);
    if (ctState == -1) {
      ier = 911;
      record(0, " ** You have not called CT, so you cannot use INTRP.");
      nrec = 1;
    } else if (ctState > 1) {
      ier = 911;
      record(0, " ** CT has returned with a flag value greater than 1.");
      record(1, " ** You cannot call INTRP in this circumstance.");
      nrec = 2;
    } else if (req != 'S' && req != 'D' && req != 'B') {
      ier = 911;
      record(0, " ** You have set the first character of ");
      record(1, " ** REQEST to be '%c'. It must be one of ", reqest);
      record(2, " ** 'S','s','D','d','B' or 'b'.");
      nrec = 3;
    } else if (nwant > neq) {
      ier = 911;
      record(0, " ** You have specified the value of NWANT to be %6d. This", nwant);
      record(1, " ** is greater than %6d, which is the number of equations ", neq);
      record(2, " ** in the system being integrated.");
      nrec = 3;
    } else if (nwant < 1) {
      ier = 911;
      record(0, " ** You have specified the value of NWANT to be %6d, but ", nwant);
      record(1, " ** this is less than 1. You cannot interpolate a zero or ");
      record(2, " ** negative number of components.");
      nrec = 3;
    } else if (m.method == 1 && lenint < 1) {
      ier = 911;
      record(0, " ** You have specified LENINT to be %6d.", lenint);
      record(1, " ** This is too small. LENINT must be at least 1.");
      nrec = 2;
    } else if (m.method == 2 && lenint < neq + (neq > 5 * nwant ? neq : 5 * nwant)) {
      ier = 911;
      record(0, " ** You have specified LENINT to be %6d. This is too", lenint);
      record(1, " ** small. NINT must be at least NEQ + MAX(NEQ, 5*NWANT) ");
      record(2, " ** which is %6d.", neq + (neq > 5 * nwant ? neq : 5 * nwant));
      nrec = 3;
    } else if (m.method == 3) {
      ier = 911;
      record(0, " ** You have been using CT with METHOD = 3 to integrate your  ");
      record(1, " ** equations. You have just called INTRP, but interpolation  ");
      record(2, " ** is not available for this METHOD. Either use METHOD = 2,  ");
      record(3, " ** for which interpolation is available, or use RESET to make");
      record(4, " ** CT step exactly to the points where you want output.");
      nrec = 5;
    }
  }
  if (ier != 1) {
    rkmsg(ier, "INTRP", nrec, &flag);
    return;
  }
  const double* y = at(work, l.y);
  const double* yp = at(work, l.yp);
  const double* yold = at(work, l.yOld);
  const double* ypold = at(work, l.yNew);
  const double h = g.hOld;
  // Coefficient vectors c1.. of the interpolant y + s*(h*y' + s*(c1 + s*(c2 + ...))).
  double* coef = m.method == 1 ? at(work, l.stages) : wrkint + neq;
  const int ncoef = m.method == 1 ? 2 : 5;
  const int stride = m.method == 1 ? neq : nwant;
  if (rksit(true, "INTRP", 0) == -2 || rksit(true, "INTRP", 0) == -1 || nwant != lastNwant) {
    if (m.method == 1) {
      for (int i = 0; i < nwant; ++i) {
        const double a = yold[i] - y[i] + h * yp[i];
        const double b = h * (ypold[i] - yp[i]);
        coef[i] = b + 3.0 * a;
        coef[stride + i] = b + 2.0 * a;
      }
    } else {
      // Three more stages at 1/2, 5/6 and 1/9 of the step, their arguments in the first
      // vector of the interpolation work, their derivatives in the free last stage vector.
      double* arg = wrkint;
      const double* stages = at(work, l.stages);
      double* kx = at(work, l.stages) + 6L * neq;
      const double* k[8] = {ypold};
      for (int j = 1; j < 7; ++j) k[j] = stages + static_cast<long>(j - 1) * neq;
      k[7] = yp;
      for (int c = 0; c < ncoef; ++c)
        for (int i = 0; i < nwant; ++i) {
          const double* ri = m.interpolation[c];
          coef[c * stride + i] = ri[0] * (yold[i] - y[i]) + h * (ri[1] * ypold[i] + ri[2] * yp[i]);
        }
      for (int s = 8; s < 11; ++s) {
        for (int i = 0; i < neq; ++i) {
          double sum = 0.0;
          for (int j = 0; j < 8; ++j)
            if (m.a[s][j] != 0.0) sum += m.a[s][j] * k[j][i];
          arg[i] = yold[i] + h * sum;
        }
        const double ts = g.tOld + m.c[s] * h;
        f(&ts, arg, kx);
        ++g.nfcn;
        for (int c = 0; c < ncoef; ++c)
          for (int i = 0; i < nwant; ++i) coef[c * stride + i] += h * m.interpolation[c][s - 5] * kx[i];
      }
    }
    lastNwant = nwant;
  }
  const double sigma = (twant - g.t) / h;
  for (int i = 0; i < nwant; ++i) {
    double poly = 0.0, dpoly = 0.0;
    for (int c = ncoef - 1; c >= 0; --c) {
      dpoly = dpoly * sigma + (c + 2) * coef[c * stride + i];
      poly = poly * sigma + coef[c * stride + i];
    }
    // y + s*(h*y' + s*P(s)), P(s) = c1 + c2*s + ...; its derivative h*y' + s*Q(s) over h.
    if (req != 'D') ywant[i] = y[i] + sigma * (h * yp[i] + sigma * poly);
    if (req != 'S') ypwant[i] = (h * yp[i] + sigma * dpoly) / h;
  }
  rkmsg(ier, "INTRP", nrec, &flag);
}

// ---- RESET, UT, STAT, GLBERR ---------------------------------------------------------------

void reset(double tendnu) {
  int ier = 1, nrec = 0, flag;
  char r[14], r2[14];
  JorvakRkcom1Record& pb = rkcom1_;
  JorvakRkcom2Record& g = rkcom2_;
  ier = callOrder("RESET", &nrec);
  if (ier == 1) {
    const int ctState = rksit(true, "CT", 0);
    if (ctState == -1) {
      ier = 911;
      record(0, " ** You have not called CT, so you cannot use RESET.");
      nrec = 1;
    } else if (ctState == 5 || ctState == 6) {
      ier = 911;
      record(0, " ** CT has returned with a flag value of 5 or 6.");
      record(1, " ** You cannot RESET in this circumstance.");
      nrec = 2;
    } else if (pb.direction * (tendnu - g.t) <= 0.0) {
      ier = 911;
      record(0, " ** You have tried to RESET TEND to %s, which is not", realD(tendnu, r));
      record(1, " ** beyond TNOW = %s in the direction of integration.", realD(g.t, r2));
      nrec = 2;
    } else if (std::fabs(tendnu - g.t) < hminAt(g.t, tendnu)) {
      ier = 911;
      record(0, " ** You have tried to RESET TEND to %s, which is too close", realD(tendnu, r));
      record(1, " ** to TNOW = %s for the method and the precision.", realD(g.t, r2));
      nrec = 2;
    }
  }
  if (ier == 1) {
    pb.tend = tendnu;
    g.last = 0;
  }
  rkmsg(ier, "RESET", nrec, &flag);
}

void ut(Derivative f, double twant, double* tgot, double* ygot, double* ypgot, double* ymax,
        double* work, int* uflag, double* stepTaken) {
  int ier = 1, nrec = 0;
  char r[14];
  const JorvakRkcom1Record& pb = rkcom1_;
  JorvakRkcom2Record& g = rkcom2_;
  const int neq = pb.neq;
  if (chkfl(true, false)) {
    record(0, " ** A catastrophic error has already been detected elsewhere.");
    rkmsg(912, "UT", 1, uflag);
    return;
  }
  if (rksit(true, "SETUP", 0) == -1 || !rkcom8_.utask) {
    record(0, " ** You have not called SETUP with TASK = 'U', so you cannot use UT.");
    rkmsg(911, "UT", 1, uflag);
    return;
  }
  if (pb.direction * (twant - utEnd) > 0.0 || pb.direction * (twant - g.t) < 0.0) {
    record(0, " ** You have set TWANT = %s, which is not between", realD(twant, r));
    record(1, " ** TNOW and TEND.");
    rkmsg(911, "UT", 2, uflag);
    return;
  }
  insideUt() = true;
  const double* y = at(work, rkcom3_.y);
  const double* yp = at(work, rkcom3_.yp);
  if (rksit(true, "CT", 0) == -1)
    for (int i = 0; i < neq; ++i) ymax[i] = std::fabs(y[i]);
  // The (7,8) pair cannot interpolate: the integration ends at TWANT itself. Before the
  // first step RESET is not allowed yet, so the end is moved directly; later outputs move it
  // on towards the end given to SETUP.
  if (rkcom4_.method == 3 && twant != pb.tend && pb.direction * (twant - g.t) > 0.0) {
    if (rksit(true, "CT", 0) == -1) {
      rkcom1_.tend = twant;
      g.last = 0;
    } else {
      reset(twant);
    }
  }
  int flag = 1;
  while (pb.direction * (g.t - twant) < 0.0 || rksit(true, "CT", 0) == -1) {
    ct(f, tgot, ygot, ypgot, work, &flag, stepTaken);
    if (flag != 1) break;
    for (int i = 0; i < neq; ++i) ymax[i] = std::fmax(ymax[i], std::fabs(ygot[i]));
  }
  if (flag == 1) {
    if (g.t == twant) {
      for (int i = 0; i < neq; ++i) {
        ygot[i] = y[i];
        ypgot[i] = yp[i];
      }
    } else {
      double* interp = at(work, rkcom3_.interpolation);
      intrp(twant, 'B', neq, ygot, ypgot, f, work, interp, rkcom3_.interpolationLength);
    }
    *tgot = twant;
  } else {
    ier = flag;
    nrec = 0;
  }
  insideUt() = false;
  rkmsg(ier, "UT", nrec, uflag);
}

void stat(int* totfcn, int* stpcst, double* waste, int* stpsok, double* hnext) {
  int ier = 1, nrec = 0, flag;
  const JorvakRkcom2Record& g = rkcom2_;
  if (chkfl(true, false)) {
    ier = 912;
    record(0, " ** A catastrophic error has already been detected elsewhere.");
    nrec = 1;
  } else if (rksit(true, "SETUP", 0) == -1) {
    ier = 911;
    record(0, " ** You have not called SETUP, so you cannot use STAT.");
    nrec = 1;
  } else {
    *totfcn = g.svnfcn + g.nfcn + (rkcom6_.on ? rkcom6_.gnfcn : 0);
    *stpcst = static_cast<int>(rkcom5_.cost);
    *waste = g.okstp + g.flstp == 0 ? 0.0 : static_cast<double>(g.flstp) / (g.okstp + g.flstp);
    *stpsok = g.okstp;
    *hnext = g.h;
  }
  rkmsg(ier, "STAT", nrec, &flag);
}

void glberr(double* rmserr, double* errmax, double* terrmx, double* work) {
  int ier = 1, nrec = 0, flag;
  const JorvakRkcom6Record& e = rkcom6_;
  if (chkfl(true, false)) {
    ier = 912;
    record(0, " ** A catastrophic error has already been detected elsewhere.");
    nrec = 1;
  } else if (rksit(true, "SETUP", 0) == -1 || !e.on) {
    ier = 911;
    record(0, " ** No global error assessment has been asked for in SETUP,");
    record(1, " ** so you cannot use GLBERR.");
    nrec = 2;
  } else {
    const double* sums = at(work, e.errorSums);
    const int steps = rkcom2_.okstp > 0 ? rkcom2_.okstp : 1;
    for (int i = 0; i < rkcom1_.neq; ++i) rmserr[i] = std::sqrt(sums[i] / steps);
    *errmax = e.maxerr;
    *terrmx = e.locmax;
  }
  rkmsg(ier, "GLBERR", nrec, &flag);
}

}  // namespace rksuite
}  // namespace Jorvak

// ---- Exported entry points -------------------------------------------------------------------

extern "C" {

void setup_(const int* neq, const double* tstart, const double* ystart, const double* tend,
            const double* tol, const double* thres, const int* method, const char* task,
            const int* errass, const double* hstart, double* work, const int* lenwrk,
            const int* mesage, std::int32_t taskLength) {
  Jorvak::rksuite::setup(*neq, *tstart, ystart, *tend, *tol, thres, *method,
                         taskLength > 0 ? task[0] : ' ', *errass != 0, *hstart, work, *lenwrk,
                         *mesage != 0);
}

void ct_(JorvakRksuiteDerivative f, double* tnow, double* ynow, double* ypnow, double* work,
         int* cflag, double* stepTaken) {
  Jorvak::rksuite::ct(f, tnow, ynow, ypnow, work, cflag, stepTaken);
}

void intrp_(const double* twant, const char* reqest, const int* nwant, double* ywant,
            double* ypwant, JorvakRksuiteDerivative f, double* work, double* wrkint,
            const int* lenint, std::int32_t reqestLength) {
  Jorvak::rksuite::intrp(*twant, reqestLength > 0 ? reqest[0] : ' ', *nwant, ywant, ypwant, f,
                         work, wrkint, *lenint);
}

void reset_(const double* tendnu) { Jorvak::rksuite::reset(*tendnu); }

void ut_(JorvakRksuiteDerivative f, const double* twant, double* tgot, double* ygot,
         double* ypgot, double* ymax, double* work, int* uflag, double* stepTaken) {
  Jorvak::rksuite::ut(f, *twant, tgot, ygot, ypgot, ymax, work, uflag, stepTaken);
}

void stat_(int* totfcn, int* stpcst, double* waste, int* stpsok, double* hnext) {
  Jorvak::rksuite::stat(totfcn, stpcst, waste, stpsok, hnext);
}

void glberr_(double* rmserr, double* errmax, double* terrmx, double* work) {
  Jorvak::rksuite::glberr(rmserr, errmax, terrmx, work);
}

}  // extern "C"
