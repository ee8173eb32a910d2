#include "kernel/integrators/phem56_integrator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/integrators/published/rk/phem56.h"
#include "kernel/links/link.h"
#include "kernel/numerics/epsroot.h"

namespace Jorvak {

namespace {

// The first size argument handed to the code: NQ, then the wrapper (read back by the
// callbacks, to which the code passes the argument unchanged).
struct NqRecord {
  int nq;
  PHEM56Integrator *self;
};

PHEM56Integrator *self(const int *nq) { return reinterpret_cast<const NqRecord *>(nq)->self; }

// One PHEM56 integration at a time in a process: the code keeps its dense output and
// MA28's settings in global storage.
std::atomic<bool> phem56InUse{false};

class Phem56Guard {
 public:
  Phem56Guard() : held(!phem56InUse.exchange(true)) {}
  ~Phem56Guard() {
    if (held) phem56InUse.store(false);
  }
  bool acquired() const { return held; }
  Phem56Guard(const Phem56Guard &) = delete;
  Phem56Guard &operator=(const Phem56Guard &) = delete;

 private:
  bool held;
};

// The code's dense output over all components of z, its coefficients computed once per time.
class Pol4Output final : public RootFindingIntegrator::DenseOutput {
 public:
  Pol4Output(int *nq_, int *nv_, int *nu_, int *lrdo_, const double *dowk_)
      : nq(nq_), nv(nv_), nu(nu_), lrdo(lrdo_), dowk(dowk_) {}
  void operator()(double x, double *z) const override {
    int first = 1;
    const int n = *nq + *nv + *nu;
    for (int i = 1; i <= n; ++i) z[i - 1] = pol4_(&i, &first, nq, nv, nu, lrdo, &x, dowk);
  }

 private:
  int *nq, *nv, *nu, *lrdo;
  const double *dowk;
};

} // namespace

PHEM56Integrator::PHEM56Integrator() = default;

PHEM56Integrator::~PHEM56Integrator() = default;

std::string PHEM56Integrator::projectionIntervalProblem(int n) {
  return settingIntegerAtLeast("numberOfStepsBetweenProjections", n, 0);
}

void PHEM56Integrator::setNumberOfStepsBetweenProjections(int n) {
  const std::string problem = projectionIntervalProblem(n);
  if (!problem.empty()) throwError(problem);
  numberOfStepsBetweenProjections = n;
}

void PHEM56Integrator::initializeUsingXML(xercesc::DOMElement *element) {
  RootFindingIntegrator::initializeUsingXML(element);
  readToleranceAndStepSettings(element, aTol, rTol, dt0, dtMax, maxSteps, msg(Warn));
  if (auto *e = child(element, "linearAlgebra")) {
    const std::string s = textOf<std::string>(e);
    const std::string choice = s.size() >= 2 ? s.substr(1, s.size() - 2) : std::string();
    linearAlgebra = choice == "DEC" ? DEC : choice == "DGETRF" ? DGETRF : unknownLinearAlgebra;
  }
  if (auto *e = child(element, "generalVMatrix")) generalVMatrix = textOf<bool>(e);
  if (auto *e = child(element, "initialProjection")) initialProjection = textOf<bool>(e);
  if (auto *e = child(element, "numberOfStepsBetweenProjections")) {
    numberOfStepsBetweenProjections = textOf<int>(e);
    refuseProblemAt(e, projectionIntervalProblem(numberOfStepsBetweenProjections));
  }
  if (auto *e = child(element, "projectOntoIndex1ConstraintManifold"))
    projectOntoIndex1ConstraintManifold = textOf<bool>(e);
}

void PHEM56Integrator::fprob(int *ifcn, int *nq, int *nv, int *nu, int *nl, int *, int *, int *lda, int *, int *,
                             int *, int *, int *, int *, int *, int *, double *t, double *p, double *v, double *u,
                             double *, double *g, double *gp, double *f, double *gpp, double *gt, double *fl,
                             double *qdot, double *udot, double *am) {
  PHEM56Integrator *me = self(nq);
  DynamicSystemSolver &s = *me->system;
  const int NQ = *nq, NV = *nv, NU = *nu, NL = *nl, LDA = *lda;
  s.setTime(*t);
  double *z = s.getState().begin();
  std::copy(p, p + NQ, z);
  std::copy(v, v + NV, z + NQ);
  std::copy(u, u + NU, z + NQ + NV);
  s.resetUpToDate();

  // With step size 1 the increments of q and x are their derivatives.
  auto increment = [&s](bool positions, double *out, int n) {
    s.setStepSize(1);
    const talvix::Vec &d = positions ? s.evaldq() : s.evaldx();
    for (int i = 0; i < n; ++i) out[i] = d.e(i);
    s.setStepSize(0);
  };
  auto setF = [&] {
    const talvix::Vec &h = s.evalh(0);
    for (int i = 0; i < NV; ++i) f[i] = h.e(i);
  };
  auto setAM = [&] {
    const talvix::SymMat &M = s.evalM();
    for (int j = 0; j < NV; ++j)
      for (int i = 0; i < NV; ++i) am[i + j * LDA] = M(i, j);
  };
  const int *row = me->keptRows.data();
  auto setGP = [&] {
    const talvix::Mat &W = s.evalW(0);
    for (int j = 0; j < NV; ++j)
      for (int i = 0; i < NL; ++i) gp[i + j * NL] = -W(j, row[i]);
  };
  auto setFL = [&] {
    if (!me->generalVMatrix) return;
    const talvix::Mat &V = s.evalV(0);
    for (int j = 0; j < NL; ++j)
      for (int i = 0; i < NV; ++i) fl[i + j * NV] = -V(i, row[j]);
  };
  auto setGT = [&] {
    const talvix::Mat &W = s.evalW(0);
    const talvix::Vec &uu = s.getu();
    const talvix::Vec &gd = s.evalgd();
    for (int i = 0; i < NL; ++i) {
      double sum = -gd.e(row[i]);
      for (int j = 0; j < NV; ++j) sum += W(j, row[i]) * uu.e(j);
      gt[i] = sum;
    }
  };
  auto setGPP = [&] {  // GP u' = GPP with GP = -W^T reads W^T u' + wb = 0
    const talvix::Vec &wb = s.evalwb();
    for (int i = 0; i < NL; ++i) gpp[i] = -wb.e(row[i]);
  };
  auto evaluateMode = [&] {
    switch (*ifcn) {
      case 0: increment(false, udot, NU); break;
      case 1:
        setF();
        setAM();
        increment(true, qdot, NQ);
        if (me->generalVMatrix)
          setFL();
        else
          setGP();
        break;
      case 2: increment(true, qdot, NQ); break;
      case 3: setGT(); break;
      case 4: {
        const talvix::Vec &gv = s.evalg();
        const int ng = std::min<int>(gv.size(), static_cast<int>(me->keptPositionRows.size()));
        for (int i = 0; i < ng; ++i) g[i] = -gv.e(me->keptPositionRows[static_cast<std::size_t>(i)]);
        break;
      }
      case 5: setF(); setGPP(); break;
      case 6: setGP(); setGT(); break;
      case 7: setF(); setAM(); setGPP(); break;
      case 8: setF(); setAM(); setFL(); break;
      case 9: setAM(); break;
      case 10: setGT(); setGP(); setAM(); increment(true, qdot, NQ); setFL(); break;
      case 11: setGT(); setAM(); setGP(); setFL(); break;
      default: break;
    }
  };
  // A refused trial state fails the outputs of its mode: not numbers, its step's error test
  // rejects it and the code tries a shorter one.
  auto failOutputs = [&] {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto fill = [nan](double *out, int n) {
      if (out) std::fill(out, out + n, nan);
    };
    const std::uint16_t outputs = outputsOfMode(*ifcn);
    if (outputs & ofUdot) fill(udot, NU);
    if (outputs & ofQdot) fill(qdot, NQ);
    if (outputs & ofF) fill(f, NV);
    if (outputs & ofGpp) fill(gpp, NL);
    if (outputs & ofGt) fill(gt, NL);
    if (outputs & ofGp) fill(gp, NL * NV);
    if ((outputs & ofFl) && me->generalVMatrix) fill(fl, NV * NL);
    if (outputs & ofG) fill(g, std::min<int>(s.getgSize(), static_cast<int>(me->keptPositionRows.size())));
    if (outputs & ofAm && am)
      for (int j = 0; j < NV; ++j) std::fill(am + j * LDA, am + j * LDA + NV, nan);
  };
  me->trialRefusals.evaluate(
      s.getzSize(), z, [&] { return *t == me->callStartTime; }, [&] { evaluateMode(); }, failOutputs);
}

std::uint16_t PHEM56Integrator::outputsOfMode(int ifcn) {
  switch (ifcn) {
    case 0: return ofUdot;
    case 1: return ofF | ofAm | ofQdot | ofFl | ofGp;
    case 2: return ofQdot;
    case 3: return ofGt;
    case 4: return ofG;
    case 5: return ofF | ofGpp;
    case 6: return ofGp | ofGt;
    case 7: return ofF | ofAm | ofGpp;
    case 8: return ofF | ofAm | ofFl;
    case 9: return ofAm;
    case 10: return ofGt | ofGp | ofAm | ofQdot | ofFl;
    case 11: return ofGt | ofAm | ofGp | ofFl;
    default: return 0;
  }
}

bool PHEM56Integrator::heldVelocitiesJump(double told, double t, const DenseOutput &dense) {
  DynamicSystemSolver &s = *system;
  const int nl = s.getlaSize(), nz = s.getzSize();
  if (nl == 0 || !(t > told)) return false;
  jumpState.resize(static_cast<std::size_t>(nz));
  jumpTolerance.assign(static_cast<std::size_t>(nl), 0.0);
  for (Link *l : s.getSetValuedActiveLinks())
    for (int i = l->getlaInd(); i < l->getlaInd() + l->getlaSize() && i < nl; ++i)
      jumpTolerance[static_cast<std::size_t>(i)] = l->getGeneralizedRelativeVelocityTolerance();
  // The explicit part gd - W^T u of each held row at time x on the step's dense output.
  const auto explicitPart = [&](double x, std::vector<double> &rows) {
    dense(x, jumpState.data());
    s.setTime(x);
    std::copy(jumpState.begin(), jumpState.end(), s.getState().begin());
    s.resetUpToDate();
    const talvix::Vec &gd = s.evalgd();
    const talvix::Mat &W = s.evalW(0);
    const talvix::Vec &u = s.getu();
    rows.resize(static_cast<std::size_t>(nl));
    for (int i = 0; i < nl; ++i) {
      double sum = gd.e(i);
      for (int j = 0; j < u.size(); ++j) sum -= W(j, i) * u.e(j);
      rows[static_cast<std::size_t>(i)] = sum;
    }
  };
  // The largest change between two samples against the rows' tolerances, and its row.
  const auto change = [&](const std::vector<double> &a, const std::vector<double> &b, int *row = nullptr) {
    double worst = 0;
    for (int i = 0; i < nl; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      const double c = std::fabs(b[k] - a[k]) / std::max(jumpTolerance[k], std::numeric_limits<double>::min());
      if (c > worst) {
        worst = c;
        if (row) *row = i;
      }
    }
    return worst;
  };
  std::vector<double> &start = jumpRows[0], &middle = jumpRows[1], &end = jumpRows[2];
  const auto restore = [&] {
    dense(t, jumpState.data());
    s.setTime(t);
    std::copy(jumpState.begin(), jumpState.end(), s.getState().begin());
    s.resetUpToDate();
  };
  jumpLayout.clear();
  for (Link *l : s.getSetValuedActiveLinks()) {
    jumpLayout.push_back(reinterpret_cast<std::intptr_t>(l));
    jumpLayout.push_back(l->getlaInd());
    jumpLayout.push_back(l->getlaSize());
  }
  // The step starts where the last accepted one ended, whose end was evaluated there.
  dense(told, jumpState.data());
  if (!lastStepEnd.take(told, jumpState, jumpLayout, start)) explicitPart(told, start);
  explicitPart(t, end);
  lastStepEnd.keep(t, jumpState, jumpLayout, end);
  bool smooth = !(change(start, end) > 1);
  if (!smooth) {
    // A change spread over both halves of the step is a base's smooth motion; a jump puts it
    // into one half.
    explicitPart(told + (t - told) / 2, middle);
    smooth = true;
    for (int i = 0; i < nl && smooth; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      const double d1 = middle[k] - start[k], d2 = end[k] - middle[k];
      if (std::fabs(d1 + d2) > jumpTolerance[k] && std::fabs(d1 - d2) >= 0.9 * (std::fabs(d1) + std::fabs(d2)))
        smooth = false;
    }
  }
  if (smooth) {
    restore();
    return false;
  }
  // Halved towards the half that changes more, down to the rounding of the time: a smooth
  // change vanishes there, a jump stays.
  double a = told, b = t;
  for (int k = 0; k < 200 && b - a > 16 * std::numeric_limits<double>::epsilon() * std::fabs(b); ++k) {
    const double m = a + (b - a) / 2;
    if (!(m > a && m < b)) break;
    explicitPart(m, middle);
    if (change(start, middle) >= change(middle, end)) {
      b = m;
      std::swap(end, middle);
    } else {
      a = m;
      std::swap(start, middle);
    }
  }
  int row = -1;
  const bool jumps = change(start, end, &row) > 1;
  restore();
  if (!jumps) return false;
  jumpTime = b;
  jumpingLink = nullptr;
  for (Link *l : s.getSetValuedActiveLinks())
    if (row >= l->getlaInd() && row < l->getlaInd() + l->getlaSize()) jumpingLink = l;
  return true;
}

void PHEM56Integrator::solout(int *nr, int *nq, int *nv, int *nu, int *, int *lrdo, double *p, double *, double *,
                              double *, double *, double *dowk, int *irtrn) {
  if (*nr < 2) return;
  PHEM56Integrator *me = self(nq);
  const double told = dowk[0], t = dowk[0] + dowk[1];
  if (me->heldVelocitiesJump(told, t, Pol4Output(nq, nv, nu, lrdo, dowk))) {
    *irtrn = -1;
    return;
  }
  // P, V and U are the consecutive parts of the wrapper's z: the state at the step end.
  if (me->acceptedStep(told, t, p, Pol4Output(nq, nv, nu, lrdo, dowk))) {
    DynamicSystemSolver &s = *me->system;
    if (me->rootFound) {
      s.calcgdSize(3);
      s.updategdRef(s.getgdParent());
      s.resetUpToDate();
      me->takeStopVector();
    }
    *irtrn = -1;
  } else if (me->system->lastStepNearSingularPosition()) {
    // Near a singular position of the constraints every step is projected: the code's own
    // solve of the forces keeps the drift of the position constraints, and a motion off them
    // by it turns onto the other branch there (see solveAcrossPassage). The steps that enter
    // and leave that neighbourhood acceptedStep projects. The code starts again from the
    // projected state: going on from it with the stages of the unprojected one (tried) takes
    // the motion onto the other branch at 1e-9. Where the code's steps there vanish (see
    // PassageSteps) it cannot pass (its solve of the forces is singular there), which the
    // restarts would hide: the run stops.
    if (me->passageSteps.vanished(true, t - told)) {
      me->stepsVanishedAtPassage = true;
    } else {
      DynamicSystemSolver &s = *me->system;
      s.resetUpToDate();
      s.projectGeneralizedPositions(3, true, true);
      s.projectGeneralizedVelocities(3);
    }
    *irtrn = -1;
  }
  if (!me->system->lastStepNearSingularPosition()) me->passageSteps.reset();
}

int PHEM56Integrator::keepIndependentRows() {
  DynamicSystemSolver &s = *system;
  if (s.indexFormMayHoldRows()) s.evalIndexFormForces();
  const auto keep = [](std::vector<int> &kept, int n, const std::vector<int> &left) {
    kept.clear();
    for (int i = 0; i < n; ++i)
      if (!std::binary_search(left.begin(), left.end(), i)) kept.push_back(i);
  };
  keep(keptRows, s.getlaSize(), s.getDependentForceRows());
  keep(keptPositionRows, s.getgSize(), s.getDependentPositionRows());
  return static_cast<int>(keptRows.size());
}

void PHEM56Integrator::prepareWork(int nq, int nv, int nu, int nl) {
  // The code's minimum for its dense modes, and at least the customary sizes.
  const long nvl = nv + nl;
  const long minLiwk = 16L * nv + 22L * nl + 41;
  const long minLwk = 16L * nq + 15L * nu + 17L * nv + 6L * nl + 13 + 5L * nl * nv + 2 * nvl * nvl;
  const long liwk = std::max(minLiwk, 2L * nl + 2L * nv + 2095);
  const long lwk = std::max(minLwk, 8L * nl * nv + 27L * nq + 27L * nu + 33L * nv + 5L * nl + 4 * nvl * nvl + 2019);
  wk.assign(static_cast<std::size_t>(lwk), 0.0);
  iwk.assign(static_cast<std::size_t>(liwk), 0);
  rlam.assign(static_cast<std::size_t>(std::max(nl, 1)), 0.0);
  wk[5] = dtMax;
  iwk[10] = maxSteps;
  iwk[11] = initialProjection ? 1 : 0;
  iwk[12] = numberOfStepsBetweenProjections;
  iwk[13] = (generalVMatrix ? 1 : 0) + 2 * linearAlgebra;
  iwk[14] = projectOntoIndex1ConstraintManifold ? 1 : 0;
}

void PHEM56Integrator::integrate() {
  const std::string where = "(PHEM56Integrator::integrate): ";
  if (linearAlgebra != DEC && linearAlgebra != DGETRF) throwError(where + "linear algebra unknown");
  debugInit();
  Phem56Guard guard;
  if (!guard.acquired()) throwError("Only one integration with PHEM56 at a time is possible.");
  DynamicSystemSolver &s = sys();
  NqRecord record{s.getqSize(), this};
  lastStepEnd.forget();
  int nv = s.getuSize(), nu = s.getxSize(), nl = s.getlaSize();
  const int nz = s.getzSize();
  if (nz == 0) throwError(where + noStateText());
  double t = startTime;
  std::vector<double> a(static_cast<std::size_t>(std::max(nv, 1)), 0.0);
  std::vector<double> z(static_cast<std::size_t>(std::max(nz, 1)), 0.0);

  checkInitialStateSize("PHEM56Integrator");
  setSystemInitialState();
  s.setTime(t);
  s.resetUpToDate();
  s.computeInitialCondition();
  s.calcgdSize(3);
  s.updategdRef(s.getgdParent());
  if (initialProjection || numberOfStepsBetweenProjections != 0) {
    s.calcgSize(2);
    s.updategRef(s.getgParent());
  }
  s.plot();
  startPlotGrid(t);
  for (int i = 0; i < nz; ++i) z[i] = s.getState().e(i);
  s.resetUpToDate();
  nl = keepIndependentRows();

  if (aTol.size() == 0) setAbsoluteTolerance(1e-6);
  if (rTol.size() == 0) setRelativeTolerance(1e-6);
  int itol = 0;
  if (aTol.size() != 1) {
    itol = 1;
    if (aTol.size() != nz) throwError(where + "size of aTol does not match, must be " + std::to_string(nz));
  }
  if (rTol.size() != aTol.size())
    throwError(where + "size of rTol does not match aTol, must be " + std::to_string(aTol.size()));

  prepareWork(record.nq, nv, nu, nl);
  stepsVanishedAtPassage = false;
  jumpingLink = nullptr;
  passageSteps.reset();
  const int iout = 2;
  double h = dt0;
  while (t < endTime - epsroot) {
    int lwk = static_cast<int>(wk.size()), liwk = static_cast<int>(iwk.size()), idid = 0;
    callStartTime = t;
    phem56_(&record.nq, &nv, &nu, &nl, &PHEM56Integrator::fprob, &t, z.data(), z.data() + record.nq,
            z.data() + record.nq + nv, a.data(), rlam.data(), &endTime, &h, rTol.begin(), aTol.begin(), &itol,
            &PHEM56Integrator::solout, &iout, wk.data(), &lwk, iwk.data(), &liwk, &idid);
    if (jumpingLink)
      throw IntegrationFailure(
          this, "PHEM56",
          "the relative velocity of " + jumpingLink->getPath() + " that it holds jumps at t = " +
              numberText(jumpTime) +
              " (its base's prescribed velocity jumps): PHEM56 holds the velocities of closed and sticking "
              "contacts itself and would carry the bodies with the jump, where the contact slips or opens; "
              "DOPRI5, RADAU5 or LSODE take the jump as an event",
          jumpTime);
    // A failure would only repeat from the same state: stop with the code's flag.
    if (stepsVanishedAtPassage) idid = -3;
    if (idid < 0) trialRefusals.raiseKept();
    if (idid < 0) throw becauseOfDependentConstraints(IntegrationFailure(this, "PHEM56", "idid", idid, t));
    if (rootFound) h = dt0;
    t = s.getTime();
    // The constraint forces may have changed with a shift, the rows held at zero force with
    // the motion: the arrays follow.
    s.resetUpToDate();
    const int nlNew = keepIndependentRows();
    if (nlNew != nl) {
      nl = nlNew;
      prepareWork(record.nq, nv, nu, nl);
    }
    for (int i = 0; i < nz; ++i) z[i] = s.getState().e(i);
  }
  // A run whose last event lies closer to the end time than the code can step ends there.
  endRunAtEndTime();
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PHEM56Integrator)

} // namespace Jorvak
