/*
 * Turns a volume flow into the pressure loss of a line through interchangeable laws: sums and
 * bundles of other laws, zeta coefficients, pipe friction, fitted curves and a supplied function.
 * Laws that depend on pipe or fluid data compute their constants at the first evaluation and then
 * set constantsReady, so line, fluid and parameters have to be in place by then. The serial and
 * parallel laws own the laws inside them and pass solver, init stages and line down to them; an
 * evaluation runs from the outer law to the inner ones.
 */
#include "modules/hydraulics/line_pressure_losses.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/core/owned.h"
#include "kernel/numerics/epsroot.h"
#include "kernel/numerics/root_finders.h"
#include "modules/hydraulics/pipe_data.h"
#include "modules/hydraulics/xml_reading.h"

using namespace talvix;

namespace JorvakHydraulics {

namespace {

// Keeps the sign that Q² would lose, so the loss turns round with the flow: 2 gives 4, −2 gives
// −4.
double signedSquare(double Q) { return Q * std::abs(Q); }

// The friction factor's regimes in a round pipe: laminar below ReLaminar, turbulent past
// ReTurbulent, the laminar law no longer holding past it.
constexpr double ReLaminar = 1404, ReTurbulent = 2320;

} // namespace

// ---- SerialResistanceLinePressureLoss ---------------------------------------------------

SerialResistanceLinePressureLoss::~SerialResistanceLinePressureLoss() {
  for (auto *l : laws) delete l;
}

// Laws may be added before or after the line is known: a known line is handed on here, a later one
// reaches the stored laws through setLine.
void SerialResistanceLinePressureLoss::addLinePressureLoss(LinePressureLoss *law) {
  Jorvak::installAppended(laws, law, this);
  if (line) law->setLine(line);
}

void SerialResistanceLinePressureLoss::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  LinePressureLoss::setDynamicSystemSolver(sys);
  for (auto *l : laws) l->setDynamicSystemSolver(sys);
}

void SerialResistanceLinePressureLoss::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  LinePressureLoss::init(stage, config);
  for (auto *l : laws) l->init(stage, config);
}

// Each child element is taken as one law, created by the object factory from its own element.
void SerialResistanceLinePressureLoss::initializeUsingXML(xercesc::DOMElement *element) {
  LinePressureLoss::initializeUsingXML(element);
  for (auto *e = element->getFirstElementChild(); e; e = e->getNextElementSibling())
    addLinePressureLoss(Jorvak::ObjectFactory::createAndInit<LinePressureLoss>(e));
}

void SerialResistanceLinePressureLoss::setLine(const HLine *l) {
  LinePressureLoss::setLine(l);
  for (auto *law : laws) law->setLine(l);
}

// In series the same Q passes through each law and the losses add up; without laws the loss is 0.
double SerialResistanceLinePressureLoss::operator()(const double &Q) {
  double dp = 0;
  for (auto *l : laws) dp += (*l)(Q);
  return dp;
}

// ---- ParallelResistanceLinePressureLoss -------------------------------------------------

ParallelResistanceLinePressureLoss::~ParallelResistanceLinePressureLoss() { delete law; }

void ParallelResistanceLinePressureLoss::setLinePressureLoss(LinePressureLoss *l, double n) {
  // n ≤ 0 would hand the branch an infinite or reversed flow.
  const std::string problem = Jorvak::settingAbove("number", n, 0);
  // The check comes before number and law are assigned, so a refused count does not overwrite the
  // current one.
  if (!problem.empty()) {
    Jorvak::freeRefused(l, law);
    throwError(problem);
  }
  number = n;
  Jorvak::install(law, l, this);
  if (line) law->setLine(line);
}

void ParallelResistanceLinePressureLoss::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  LinePressureLoss::setDynamicSystemSolver(sys);
  Jorvak::handOn(law, sys);
}

void ParallelResistanceLinePressureLoss::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  LinePressureLoss::init(stage, config);
  Jorvak::initOwned(law, stage, config);
}

// The branch has no fixed element name: it is whatever element follows number. XML accepts whole
// counts from 1 on, while the setter takes a double above 0.
void ParallelResistanceLinePressureLoss::initializeUsingXML(xercesc::DOMElement *element) {
  LinePressureLoss::initializeUsingXML(element);
  auto *n = Xml::required(element, "number");
  const int count = Jorvak::readIntegerAtLeast(n, 1);
  auto *branch = n->getNextElementSibling();
  if (!branch) throw Plexary::DOMEvalException("A line pressure loss is expected after the number.", n);
  setLinePressureLoss(Jorvak::ObjectFactory::createAndInit<LinePressureLoss>(branch), count);
}

void ParallelResistanceLinePressureLoss::setLine(const HLine *l) {
  LinePressureLoss::setLine(l);
  if (law) law->setLine(l);
}

// Parallel branches share one pressure loss and split the flow evenly, so the loss of a single
// branch is the result and is not divided again: Q = 6e-4 with number = 3 evaluates the law at
// 2e-4.
double ParallelResistanceLinePressureLoss::operator()(const double &Q) {
  if (!law) throwError("has no line pressure loss of its branches.");
  const double branch = Q / number;
  return (*law)(branch);
}

// ---- Zeta laws ----------------------------------------------------------------------------

void ZetaLinePressureLoss::initializeUsingXML(xercesc::DOMElement *element) {
  LinePressureLoss::initializeUsingXML(element);
  // A loss coefficient: a negative one would drive the flow.
  zeta = Xml::requiredAtLeast(element, "zeta", 0);
}

// Scales zeta in place, from the dimensionless coefficient to the factor of Q·|Q|. It must run
// once per object, which constantsReady ensures; a second run would multiply by kZeta again.
void ZetaLinePressureLoss::prepare() {
  zeta *= pipeData(lineAs<RigidLine>("RigidLine"), fluid()).kZeta();
  constantsReady = true;
}

double ZetaLinePressureLoss::operator()(const double &Q) {
  if (__builtin_expect(!constantsReady, 0)) prepare();
  return zeta * signedSquare(Q);
}

void ZetaPosNegLinePressureLoss::initializeUsingXML(xercesc::DOMElement *element) {
  LinePressureLoss::initializeUsingXML(element);
  zetaPos = Xml::requiredAtLeast(element, "zetaPos", 0);
  zetaNeg = Xml::requiredAtLeast(element, "zetaNeg", 0);
}

// Both coefficients are scaled together at the first call, whichever direction comes first. Q = 0
// takes zetaPos and gives 0.
double ZetaPosNegLinePressureLoss::operator()(const double &Q) {
  if (!constantsReady) {
    const double k = pipeData(lineAs<RigidLine>("RigidLine"), fluid()).kZeta();
    zetaPos *= k;
    zetaNeg *= k;
    constantsReady = true;
  }
  return (Q >= 0 ? zetaPos : zetaNeg) * signedSquare(Q);
}

// ---- Laminar tube flow --------------------------------------------------------------------

void LaminarTubeFlowLinePressureLoss::prepare() {
  // Hagen-Poiseuille flow, linear in Q. With η = 0.034, L = 1, d = 0.01 and A = 7.854e-5 the
  // factor is about 1.385e8, so Q = 1e-4 loses about 1.385e4 Pa; with ν = 4e-5 the limit is a flow
  // of about 7.29e-4 m³/s.
  const PipeData p = pipeData(lineAs<RigidLine>("RigidLine"), fluid());
  factor = 32 * p.eta() * p.L / (p.d * p.d * p.A);
  // Re = |Q|·d/(A·ν): the flow at which the law stops holding.
  turbulentFlow = ReTurbulent * p.A * p.nu / p.d;
  constantsReady = true;
}

void LaminarTubeFlowLinePressureLoss::warnTurbulent(double Q) {
  // Set first, so that later evaluations skip the message. The Reynolds number is recovered by
  // proportion: twice turbulentFlow gives 4640.
  outsideRegimeWarned = true;
  std::ostringstream s;
  s << "the laminar pipe law is used at the Reynolds number " << std::abs(Q) / turbulentFlow * ReTurbulent
    << ", past " << ReTurbulent << " where the flow is no longer laminar (a flow of " << Q
    << " m^3/s): its pressure loss is too small there; a TurbulentTubeFlowLinePressureLoss holds in both regimes."
    << " Said once per run.";
  msg(Warn) << Jorvak::JorvakError(this, s.str()).what() << std::endl;
}

double LaminarTubeFlowLinePressureLoss::operator()(const double &Q) {
  if (__builtin_expect(!constantsReady, 0)) prepare();
  // The warning leaves the result alone: the linear law is still applied past the limit.
  // turbulentFlow is valid here because prepare has run.
  if (__builtin_expect(!outsideRegimeWarned && std::abs(Q) > turbulentFlow, 0)) warnTurbulent(Q);
  return factor * Q;
}

// ---- Turbulent tube flow ------------------------------------------------------------------

namespace {

// Colebrook's residual of λ at one Reynolds number, for the root finder.
class Lambda : public Jorvak::Function<double(double)> {
 public:
  Lambda(double Re_, double roughness_, double d_) : Re(Re_), roughness(roughness_), d(d_) {}
  double operator()(const double &lambda) override {
    return TurbulentTubeFlowLinePressureLoss::colebrook(lambda, Re, roughness, d);
  }

 private:
  double Re, roughness, d;
};

// The bracket in which λ is sought; the sign test and the solver have to use the same ends.
constexpr double lambdaMin = 1e-4, lambdaMax = 0.1;

} // namespace

TurbulentTubeFlowLinePressureLoss::~TurbulentTubeFlowLinePressureLoss() = default;

// Zero where λ satisfies Colebrook's equation 1/√λ = −2·log10(...). For a smooth pipe at Re = 2320
// it is about −98 at λ = 1e-4 and +1.8 at 0.1, so the root lies between. λ and Re must be above 0;
// roughness 0 is fine, as the second term keeps the logarithm's argument positive.
double TurbulentTubeFlowLinePressureLoss::colebrook(double lambda, double Re, double roughness, double d) {
  const double s = std::sqrt(lambda);
  return -2 * std::log10(roughness / (3.71 * d) + 2.51 / (Re * s)) - 1 / s;
}

// A dNeg of practically 0 stands for "same as forwards". The XML reader relies on this by starting
// dNeg at 0 for the optional element.
void TurbulentTubeFlowLinePressureLoss::setHydraulicDiameter(double dPos, double dNeg) {
  dHyd = dPos;
  dHydNeg = std::abs(dNeg) < Jorvak::epsroot ? dPos : dNeg;
}

void TurbulentTubeFlowLinePressureLoss::initializeUsingXML(xercesc::DOMElement *element) {
  LinePressureLoss::initializeUsingXML(element);
  dRef = Xml::requiredAbove(element, "referenceDiameter", 0);
  const double dPos = Xml::requiredAbove(element, "hydraulicDiameter", 0);
  double dNeg = 0;
  Xml::optionalValue(element, "negativeHydraulicDiameter", dNeg);
  setHydraulicDiameter(dPos, dNeg);
  roughness = Xml::requiredAtLeast(element, "surfaceRoughness", 0);
}

// Solves Colebrook's equation on a grid of Reynolds numbers once, so that evaluations interpolate
// instead of running a root finder.
void TurbulentTubeFlowLinePressureLoss::buildTable() {
  const PipeData p = pipeData(lineAs<RigidLine>("RigidLine"), fluid());
  // The loss is λ·c·Q·|Q|, which is Darcy's λ·(L/d)·(ρ/2)·v² with v = Q/A.
  c = p.rho * p.L / (2 * p.d * p.A * p.A);
  const double ARef = pi * dRef * dRef / 4;
  // Re = k·|Q|: the velocity in the reference cross-section times the hydraulic diameter of the
  // flow direction, over ν.
  kPos = dHyd / (ARef * p.nu);
  kNeg = dHydNeg / (ARef * p.nu);

  // Fallbacks for a law that has no solver to ask.
  int maxIter = 10000;
  double tol = 1e-10;
  if (auto *sys = getDynamicSystemSolver()) {
    maxIter = sys->getMaxIter();
    tol = sys->getLocalSolverTolerance();
  }
  auto root = [&](double Re) {
    Lambda residual(Re, roughness, p.d);
    // A root outside the bracket (a very rough line) would be an extrapolated guess.
    if (residual(lambdaMin) * residual(lambdaMax) > 0) {
      std::ostringstream s;
      s << "The Colebrook friction factor at Re=" << Re << " lies outside [" << lambdaMin << ", " << lambdaMax
        << "] (surfaceRoughness " << roughness << " m at diameter " << p.d << " m).";
      throwError(s.str());
    }
    Jorvak::RegulaFalsi solver(&residual);
    solver.setMaximumNumberOfIterations(maxIter);
    solver.setTolerance(tol);
    return solver.solve(lambdaMin, lambdaMax);
  };
  // The grid starts at the turbulent limit and grows by 10 % a step: 2320, 2552, 2807.2 and so on.
  std::vector<double> Re{ReTurbulent}, lambdas{root(ReTurbulent)};
  for (;;) {
    const double next = 1.1 * Re.back();
    const double l = root(next);
    // λ levels off towards the rough-pipe value as Re grows, so the table ends once a step changes
    // it by at most 1e-6. At least two points are stored, as the break follows the push.
    const bool converged = std::abs(l - lambdas.back()) <= 1e-6;
    Re.push_back(next);
    lambdas.push_back(l);
    if (converged) break;
  }
  // Stored after the last root succeeded: an error thrown by root leaves constantsReady false and
  // the table members untouched.
  tableRe = std::move(Re);
  tableLambdas = std::move(lambdas);
  lambda0 = tableLambdas.front();
  constantsReady = true;
}

// Re must be above 0, since 64/Re is infinite at 0.
double TurbulentTubeFlowLinePressureLoss::lambda(double Re) {
  if (!constantsReady) buildTable();
  if (Re < ReLaminar) return 64 / Re;
  // Blends from the laminar 64/Re to the first table value so that λ has no jump at either limit.
  // At Re = 1862 the weight is 458/916 = 0.5, the mean of 64/1862 and lambda0.
  if (Re < ReTurbulent) return 64 / Re + (lambda0 - 64 / Re) * (Re - ReLaminar) / (ReTurbulent - ReLaminar);
  return tableLambda(Re);
}

// Expects a built table and Re of at least its first entry; below that the index would wrap
// around. Past the last entry λ stays constant.
double TurbulentTubeFlowLinePressureLoss::tableLambda(double Re) const {
  const size_t n = tableRe.size();
  if (Re >= tableRe[n - 1]) return tableLambdas[n - 1];
  // upper_bound finds the first entry above Re, so i is the one at or below it, and the early
  // return guarantees that i + 1 exists. Re = 2436 lies halfway between 2320 and 2552, so w = 0.5.
  const size_t i = static_cast<size_t>(std::upper_bound(tableRe.begin(), tableRe.end(), Re) - tableRe.begin()) - 1;
  const double w = (Re - tableRe[i]) / (tableRe[i + 1] - tableRe[i]);
  return tableLambdas[i] + w * (tableLambdas[i + 1] - tableLambdas[i]);
}

double TurbulentTubeFlowLinePressureLoss::operator()(const double &Q) {
  if (__builtin_expect(!constantsReady, 0)) buildTable();
  const double k = Q > 0 ? kPos : kNeg;
  const double Re = k * std::abs(Q);
  // λ·c·Q·|Q| with λ = 64/(k·|Q|) reduces to this linear form. Cancelling |Q| avoids dividing by
  // zero at Q = 0, where the loss is 0.
  if (Re < ReLaminar) return 64 / k * c * Q;
  const double l =
      Re < ReTurbulent ? 64 / Re + (lambda0 - 64 / Re) * (Re - ReLaminar) / (ReTurbulent - ReLaminar) : tableLambda(Re);
  return l * c * signedSquare(Q);
}

// ---- Curve-fitted law ---------------------------------------------------------------------

void CurveFittedLinePressureLoss::initializeUsingXML(xercesc::DOMElement *element) {
  LinePressureLoss::initializeUsingXML(element);
  dRef = Xml::requiredAbove(element, "referenceDiameter", 0);
  dHyd = Xml::requiredAbove(element, "hydraulicDiameter", 0);
  aPos = Xml::requiredValue<double>(element, "aPositive");
  bPos = Xml::requiredValue<double>(element, "bPositive");
  aNeg = Xml::requiredValue<double>(element, "aNegative");
  bNeg = Xml::requiredValue<double>(element, "bNegative");
}

double CurveFittedLinePressureLoss::operator()(const double &Q) {
  if (!constantsReady) {
    kRe = dHyd / (pi * dRef * dRef / 4 * fluid().getKinematicViscosity());
    constantsReady = true;
  }
  // Re carries the sign of Q here. In the negative branch −bNeg·Re is positive for a positive
  // bNeg, so equal coefficients give mirrored losses: a = 2 and b = 0.001 yield 3000 at Re = 1000
  // and −3000 at −1000.
  const double Re = kRe * Q;
  return Re > 0 ? Re * (aPos + bPos * Re) : Re * (aNeg - bNeg * Re);
}

// ---- Tabular law --------------------------------------------------------------------------

TabularLinePressureLoss::~TabularLinePressureLoss() { delete function; }

void TabularLinePressureLoss::setFunction(Jorvak::Function<double(double)> *f) { Jorvak::install(function, f, this, "Zeta"); }

void TabularLinePressureLoss::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  LinePressureLoss::setDynamicSystemSolver(sys);
  Jorvak::handOn(function, sys);
}

void TabularLinePressureLoss::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  LinePressureLoss::init(stage, config);
  Jorvak::initOwned(function, stage, config);
}

void TabularLinePressureLoss::initializeUsingXML(xercesc::DOMElement *element) {
  LinePressureLoss::initializeUsingXML(element);
  setFunction(Xml::createRequired<Jorvak::Function<double(double)>>(element, "function"));
}

// The function gets Q itself and its value is returned as the loss, without scaling by pipe or
// fluid data.
double TabularLinePressureLoss::operator()(const double &Q) {
  if (!function) throwError("has no function.");
  return (*function)(Q);
}

// ---- Unidirectional zeta law --------------------------------------------------------------

void UnidirectionalZetaPressureLoss::initializeUsingXML(xercesc::DOMElement *element) {
  UnidirectionalPressureLoss::initializeUsingXML(element);
  zeta = Xml::requiredAtLeast(element, "zeta", 0);
}

double UnidirectionalZetaPressureLoss::operator()(const double &Q) {
  // The typed line is looked up once and its pointer kept, because each evaluation asks it for the
  // minimal pressure drop; zeta is scaled in the same step, so the two are ready together.
  if (!constantsReady) {
    unidirectional = &lineAs<UnidirectionalRigidLine>("UnidirectionalRigidLine");
    zeta *= pipeData(*unidirectional, fluid()).kZeta();
    constantsReady = true;
  }
  const double dp = zeta * signedSquare(Q);
  return dp < unidirectional->getMinimalPressureDrop() ? dp : 0;
}

} // namespace JorvakHydraulics
