// The pressure-loss laws and the elastic lines against hand-written forms in this binary.
// - BM_Law/<law>: 1e7 evaluations per iteration through the base class (a virtual call, as
//   the pressure-loss link makes it) of the zeta (0), laminar (1) and turbulent (2) laws of
//   a line d 10 mm, L 1 m, ρ 850, ν 1e-5, over flows of Re 100 … 20000;
//   BM_ClosedForm/<law> the same formulas written out as minimal functions called the same way
//   (the turbulent one over its own table of the law's λ). Counter "allocs": allocations of
//   the timing thread during the timed loop.
// - BM_TurbulentFirstEvaluation: a new turbulent law's first evaluation (its table built).
// - BM_GalerkinUpdateh/<mdim>: h of an elastic line (cubic B-splines, mdim 5 … 30) against
//   BM_TwoDsymv/<mdim>: two cblas_dsymv of the same size.
// - BM_LaminarLinesEvalzd: the state derivative of 100 laminar lines between 101 elastic
//   nodes against BM_LaminarLinesHandWritten, the same right-hand side in plain loops.
#include <benchmark/benchmark.h>
#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/core/object_factory.h"
#include "kernel/functions/constant_function.h"
#include "modules/hydraulics/elastic_line_galerkin.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/line_pressure_losses.h"
#include "modules/hydraulics/nodes.h"
#include "modules/hydraulics/rigid_lines.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/kernel_test_objects.h"

namespace {

using namespace JorvakHydraulics;

// SI units throughout. A comes to 7.854e-5 m², so the flow at Re 100 is 7.854e-6 m³/s.
constexpr double pi = 3.141592653589793, rho = 850, nu = 1e-5, d = 0.01, L = 1;
const double A = pi * d * d / 4;

// The fluid values are set before initializeFluidData, and the environment joins the system before
// a caller adds lines or nodes. The caller still has to call initialize once its own elements are
// in.
std::unique_ptr<jorvak_test::EventSystem> fluidSystem() {
  auto sys = std::make_unique<jorvak_test::EventSystem>("Bench");
  sys->setMessageStreamActive(talvix::Atom::Info, false);
  auto *env = new HydraulicEnvironment;
  env->setMessageStreamActive(talvix::Atom::Info, false);
  env->setConstantSpecificMass(rho);
  env->setConstantKinematicViscosity(nu);
  env->setBasicBulkModulus(2e9);
  env->setKappa(1.4);
  env->setEnvironmentPressure(1e5);
  env->setFluidTemperature(313.16);
  env->initializeFluidData();
  sys->addEnvironment(env);
  return sys;
}

ConstrainedNode *pressureNode(Jorvak::DynamicSystem &sys, const std::string &name, double p) {
  auto *n = new ConstrainedNode(name);
  n->setpFunction(new Jorvak::ConstantFunction<double(double)>(p));
  sys.addLink(n);
  return n;
}

// Smallest system that gives a law its line and fluid data. Both nodes sit at 1e5 Pa because the
// benchmarks pass the flow to the law directly and do not read the line's own flow.
struct LawOnALine {
  explicit LawOnALine(LinePressureLoss *law) : sys(fluidSystem()) {
    auto *line = new RigidLine("line");
    line->setLength(L);
    line->setDiameter(d);
    line->setLinePressureLoss(law);
    sys->addObject(line);
    pressureNode(*sys, "a", 1e5)->addOutFlow(line);
    pressureNode(*sys, "b", 1e5)->addInFlow(line);
    sys->initialize();
    // Read back after initialize. The constructor parameter has the same name as the member, hence
    // this->law.
    this->law = line->getLinePressureLoss();
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
  Jorvak::Function<double(double)> *law;
};

// Every value other than 0 and 1 gives the turbulent law. BM_ClosedForm casts the result of
// makeLaw(2) to that type, so the numbering must stay in step with its forms array.
LinePressureLoss *makeLaw(int which) {
  if (which == 0) {
    auto *z = new ZetaLinePressureLoss;
    z->setZeta(2);
    return z;
  }
  if (which == 1) return new LaminarTubeFlowLinePressureLoss;
  auto *t = new TurbulentTubeFlowLinePressureLoss;
  t->setReferenceDiameter(d);
  t->setHydraulicDiameter(d, 0);
  t->setSurfaceRoughness(1e-5);
  return t;
}

// flows must stay a power of two: i & (flows - 1) then wraps the index without a division, e.g. i
// = 1025 reads entry 1.
constexpr int callsPerIteration = 10000000, flows = 1024;

std::vector<double> flowTable() {
  std::vector<double> Q(flows);
  // Inverts Re = Q·d/(A·ν) on an even grid of Re: i = 0 gives Re 100, i = 1023 gives Re 20000 or
  // 1.571e-3 m³/s.
  for (int i = 0; i < flows; ++i) Q[i] = (100 + 19900. * i / (flows - 1)) * A * nu / d;
  return Q;
}

void BM_Law(benchmark::State &state) {
  LawOnALine l(makeLaw(static_cast<int>(state.range(0))));
  const std::vector<double> Q = flowTable();
  auto &law = *l.law;
  for (double q : Q) benchmark::DoNotOptimize(law(q));  // warm-up: constants and table
  long allocs = 0;
  for (auto _ : state) {
    const long before = jorvak_test::allocations();
    double s = 0;
    for (int i = 0; i < callsPerIteration; ++i) s += law(Q[i & (flows - 1)]);
    benchmark::DoNotOptimize(s);
    // A total over all iterations, not a mean, so a single allocation anywhere in the loop shows
    // up.
    allocs += jorvak_test::allocations() - before;
  }
  state.counters["allocs"] = static_cast<double>(allocs);
  // The two flags turn the call count into elapsed time / (iterations · calls), in seconds: 20 ms
  // per iteration gives 2e-9.
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(callsPerIteration), benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
}

// The same formulas written out as minimal functions, called through the same base class.
struct ZetaClosedForm : Jorvak::Function<double(double)> {
  // ρ·ζ/(2A²) with the ζ = 2 that makeLaw sets; change both together. At Re 20000 (20 m/s) the
  // loss is 3.4e5 Pa. q·|q| keeps the sign of the flow.
  double k = 2 * rho / (2 * A * A);
  double operator()(const double &q) override { return k * q * std::abs(q); }
};
struct LaminarClosedForm : Jorvak::Function<double(double)> {
  // Hagen–Poiseuille resistance, about 3.46e7 Pa·s/m³, so 272 Pa at Re 100.
  double R = 128 * rho * nu * L / (pi * std::pow(d, 4));
  double operator()(const double &q) override { return R * q; }
};
// Darcy–Weisbach with λ: 64/Re, the blend, and Colebrook's λ at Re = 2320·1.1^i (taken from
// the law) interpolated after a bisection.
struct TurbulentClosedForm : Jorvak::Function<double(double)> {
  // Copies 209 points out of the law while constructing; the law is not used afterwards.
  explicit TurbulentClosedForm(TurbulentTubeFlowLinePressureLoss &law) {
    for (double Re = 2320; Re < 1e12; Re *= 1.1) {
      x.push_back(Re);
      y.push_back(law.lambda(Re));
    }
  }
  double operator()(const double &q) override {
    const double Re = kRe * std::abs(q);
    // With λ = 64/Re one |q| cancels, so the loss is linear in q and a zero flow never reaches a
    // division by Re. The factor equals the R of LaminarClosedForm.
    if (Re < 1404) return 64 / kRe * c * q;
    double l;
    // Linear weight from 0 at Re 1404 to 1 at 2320 (916 apart), so λ joins both neighbouring
    // branches without a jump. At Re 1862 it is the mean of 64/Re and y[0].
    if (Re < 2320)
      l = 64 / Re + (y[0] - 64 / Re) * (Re - 1404) / 916;
    else {
      // upper_bound finds the first point above Re, so i is the last point not above it. Re ≥ 2320
      // = x[0] keeps i from going below 0, and i + 1 must exist, which holds for flows up to Re
      // 20000: there i = 22, between about 18886 and 20774.
      const size_t i = static_cast<size_t>(std::upper_bound(x.begin(), x.end(), Re) - x.begin()) - 1;
      l = y[i] + (Re - x[i]) / (x[i + 1] - x[i]) * (y[i + 1] - y[i]);
    }
    return l * c * q * std::abs(q);
  }
  double c = rho * L / (2 * d * A * A), kRe = d / (A * nu);
  std::vector<double> x, y;
};

void BM_ClosedForm(benchmark::State &state) {
  const int which = static_cast<int>(state.range(0));
  const std::vector<double> Q = flowTable();
  // Evaluated once on the next line before TurbulentClosedForm reads its λ values.
  LawOnALine turbulent(makeLaw(2));
  (*turbulent.law)(Q[0]);
  ZetaClosedForm zeta;
  LaminarClosedForm laminar;
  TurbulentClosedForm turb(static_cast<TurbulentTubeFlowLinePressureLoss &>(*turbulent.law));
  Jorvak::Function<double(double)> *forms[] = {&zeta, &laminar, &turb};
  auto &f = *forms[which];
  // Hides which object f refers to, so the calls below stay virtual like those in BM_Law.
  benchmark::DoNotOptimize(&f);
  for (auto _ : state) {
    double s = 0;
    for (int i = 0; i < callsPerIteration; ++i) s += f(Q[i & (flows - 1)]);
    benchmark::DoNotOptimize(s);
  }
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(callsPerIteration), benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
}

// Each iteration needs a fresh law, since a second evaluation would find the table already built.
// Building the system and tearing it down both happen with the clock stopped; without the explicit
// reset the destructor would run in timed code. The flow 1e-3 is Re 12732, well into the turbulent
// branch.
void BM_TurbulentFirstEvaluation(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    LawOnALine l(makeLaw(2));
    state.ResumeTiming();
    benchmark::DoNotOptimize((*l.law)(1e-3));
    state.PauseTiming();
    l.sys.reset();
    state.ResumeTiming();
  }
}

struct GalerkinOnNodes {
  explicit GalerkinOnNodes(int mdim) : sys(fluidSystem()), line(new ElasticLineGalerkin("line")) {
    line->setLength(1);
    line->setDiameter(d);
    line->setInitialPressure(1e5);
    // Cubic B-splines on m elements give m + 3 functions, so mdim - 3 elements give mdim of them;
    // mdim 5 means two elements.
    line->setAnsatzFunction(ElasticLineGalerkin::BSplineOrd4, mdim - 3);
    sys->addObject(line);
    pressureNode(*sys, "a", 2e5)->addOutFlow(line);
    pressureNode(*sys, "b", 1e5)->addInFlow(line);
    sys->initialize();
    auto &z = sys->getState();
    for (int i = 0; i < z.size(); ++i) z(i) = 1e-6 * (i % 5);
    // The state was written directly, so quantities computed from the old one must be marked
    // stale.
    sys->resetUpToDate();
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
  ElasticLineGalerkin *line;
};

void BM_GalerkinUpdateh(benchmark::State &state) {
  GalerkinOnNodes g(static_cast<int>(state.range(0)));
  // geth hands out a const reference; the cast lets the loop clear the line's own vector before
  // each updateh. BM_TwoDsymv clears its h inside the timed loop too.
  auto &h = const_cast<talvix::Vec &>(g.line->geth(0));
  long allocs = 0;
  for (auto _ : state) {
    const long before = jorvak_test::allocations();
    for (int i = 0; i < h.size(); ++i) h(i) = 0;
    g.line->updateh(0);
    benchmark::DoNotOptimize(h(0));
    allocs += jorvak_test::allocations() - before;
  }
  state.counters["allocs"] = static_cast<double>(allocs);
}

void BM_TwoDsymv(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  GalerkinOnNodes g(n);
  std::vector<double> D(n * n), K(n * n), u(n, 1e-6), q(n, 2e-6), h(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Filled row by row but read below as column major, lower triangle. The two agree because
      // dsymv presumes symmetric matrices.
      D[i * n + j] = g.line->getD()(i, j);
      K[i * n + j] = g.line->getStiffnessMatrix()(i, j);
    }
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) h[i] = 0;
    // With beta = 1 both calls accumulate, leaving h = -D·u - K·q; h must therefore be zeroed
    // first in every iteration.
    cblas_dsymv(CblasColMajor, CblasLower, n, -1., D.data(), n, u.data(), 1, 1., h.data(), 1);
    cblas_dsymv(CblasColMajor, CblasLower, n, -1., K.data(), n, q.data(), 1, 1., h.data(), 1);
    benchmark::DoNotOptimize(h.data());
  }
}

constexpr int nLines = 100;

struct LaminarNetwork {
  LaminarNetwork() : sys(fluidSystem()) {
    std::vector<ElasticNode *> nodes;
    for (int i = 0; i <= nLines; ++i) {
      auto *node = new ElasticNode("node" + std::to_string(i));
      node->setVolume(1e-3);
      node->setp0(1e5);
      sys->addLink(node);
      nodes.push_back(node);
    }
    for (int i = 0; i < nLines; ++i) {
      auto *line = new RigidLine("line" + std::to_string(i));
      line->setLength(L);
      line->setDiameter(d);
      line->setLinePressureLoss(new LaminarTubeFlowLinePressureLoss);
      sys->addObject(line);
      // Line i leaves node i and enters node i + 1, the sign convention that
      // BM_LaminarLinesHandWritten repeats.
      nodes[i]->addOutFlow(line);
      nodes[i + 1]->addInFlow(line);
    }
    sys->initialize();
    auto &z = sys->getState();
    // The flows fill entries 0 to 99 and the pressures follow, so node 0 is entry 100 and gets 1e5
    // + 1e3·(100 % 11) = 101000 Pa. This replaces the p0 set above.
    for (int i = 0; i < z.size(); ++i) z(i) = i < nLines ? 1e-5 * (i % 7) : 1e5 + 1e3 * (i % 11);
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
};

void BM_LaminarLinesEvalzd(benchmark::State &state) {
  LaminarNetwork net;
  double t = 0, sum = 0;
  long allocs = 0;
  for (auto _ : state) {
    const long before = jorvak_test::allocations();
    // Time moves on and the cached results are dropped, so evalzd has to compute again; the state
    // itself stays as it was set.
    net.sys->setTime(t += 1e-6);
    net.sys->resetUpToDate();
    sum += net.sys->evalzd()(nLines);
    allocs += jorvak_test::allocations() - before;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["allocs"] = static_cast<double>(allocs);
}

void BM_LaminarLinesHandWritten(benchmark::State &state) {
  const double m = rho * L / A, R = 128 * rho * nu * L / (pi * std::pow(d, 4));
  OilBulkModulus E("E", 2e9, 1e5, 1.4, 0);
  std::vector<double> Q(nLines), p(nLines + 1), Qd(nLines), pd(nLines + 1);
  for (int i = 0; i < nLines; ++i) Q[i] = 1e-5 * (i % 7);
  // The offset nLines reproduces the pressures of LaminarNetwork, where node i is state entry
  // nLines + i.
  for (int i = 0; i <= nLines; ++i) p[i] = 1e5 + 1e3 * ((nLines + i) % 11);
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < nLines; ++i) Qd[i] = (p[i] - p[i + 1] - R * Q[i]) / m;
    for (int i = 0; i <= nLines; ++i) {
      // The end nodes have a line on one side only; the tests also keep Q[-1] and Q[nLines] from
      // being read.
      const double in = i == 0 ? 0 : Q[i - 1], out = i < nLines ? Q[i] : 0;
      // 1e-3 is the node volume set in LaminarNetwork. Node 1 has in = 0 and out = 1e-5, hence
      // -0.01·E(p[1]).
      pd[i] = E(p[i]) / 1e-3 * (in - out);
    }
    benchmark::DoNotOptimize(Qd.data());
    benchmark::DoNotOptimize(pd.data());
    benchmark::ClobberMemory();
    sum += pd[nLines];
  }
  benchmark::DoNotOptimize(sum);
}

} // namespace

BENCHMARK(BM_Law)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosedForm)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurbulentFirstEvaluation)->Unit(benchmark::kMillisecond);
// Sizes 5, 10 … 30, the same as for BM_TwoDsymv so that rows compare pairwise. Below 4 no spline
// element would be left.
BENCHMARK(BM_GalerkinUpdateh)->DenseRange(5, 30, 5);
BENCHMARK(BM_TwoDsymv)->DenseRange(5, 30, 5);
BENCHMARK(BM_LaminarLinesEvalzd);
BENCHMARK(BM_LaminarLinesHandWritten);
