// The FMU's cost over the kernel's on a chain of n masses (2n states; springs and dampers
// ground-1-...-n, an extern force on mass 1, the position of mass n as output; n = 25, and
// n = 1: the spring-damper), made into
// FMUs by jorvakCreateFMU and driven through the FMU binaries in this process. The FMUs'
// libraries are linked back to the build tree's, so that the FMU and the direct runs share
// one kernel in the process (the instance library itself stays the FMU's copy: it finds the
// model from its own file).
//
// BM_ME_FMU: one model-exchange evaluation as a host makes it, fmiSetTime +
// fmiSetContinuousStates + fmiGetDerivatives; counter "allocs_per_call" after warm-up.
// BM_ME_Direct: the same on the system read by the runner library: setTime, the state
// copied in, resetUpToDate, evalzd, the derivative copied out.
// BM_CS_FMU/steps/n: one second simulated by fmiDoStep steps of H = 1/steps (RKSUITE, 1e-8)
// after fmiInitializeSlave, counter "allocs_per_step"; BM_CS_Integrate/n: the same
// integrator's integrate over that second. BM_CS_FMU_DOPRI5 and BM_CS_Integrate_DOPRI5: the
// same with DOPRI5 on the spring-damper (n = 1), H = 1e-2 … 1e-4. BM_ME_*: n = 25.
// The ratio BM_CS_FMU/H : BM_CS_Integrate is the cost of communication steps; RKSUITE takes
// about "internal_steps" steps per second, so H · internal_steps is the internal steps per
// doStep.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "fmi/fmi1.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/integrators/integrator.h"
#include "runner/jorvak_xml.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/namespaces.h"

namespace bfs = boost::filesystem;

namespace {

const int masses = 25;

// The integrators of the runs: RKSUITE, or DOPRI5 (a dense-output code whose communication
// steps cost an interpolation, the host's usual choice).
enum class Code { rksuite, dopri5 };

std::string chainProject(int n, Code code) {
  const std::string integrator = code == Code::rksuite ? "RKSuiteIntegrator" : "DOPRI5Integrator";
  std::string objects, links;
  for (int i = 1; i <= n; ++i) {
    const std::string name = "M" + std::to_string(i), previous = "../Object[M" + std::to_string(i - 1) + "]";
    objects += "<RigidBody name=\"" + name + "\"><generalizedInitialPosition>[" + std::to_string(0.01 * i) +
               "]</generalizedInitialPosition><mass>1</mass><inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>"
               "<stateDependentTranslation><TranslationAlongXAxis/></stateDependentTranslation></RigidBody>";
    links += "<GeneralizedSpringDamper name=\"S" + name + "\"><connect " +
             (i == 1 ? std::string() : "ref1=\"" + previous + "\" ") + (i == 1 ? "ref" : "ref2") + "=\"../Object[" + name +
             "]\"/><generalizedForceFunction><LinearSpringDamperForce><stiffnessCoefficient>100</stiffnessCoefficient>"
             "<dampingCoefficient>0.5</dampingCoefficient></LinearSpringDamperForce></generalizedForceFunction>"
             "<generalizedUnloadedLength>0</generalizedUnloadedLength></GeneralizedSpringDamper>";
  }
  links += "<ctl:ExternSignalSource name=\"u\"><ctl:sourceSize>1</ctl:sourceSize></ctl:ExternSignalSource>"
           "<KineticExcitation name=\"F\"><connect ref1=\"../Frame[I]\" ref2=\"../Object[M1]/Frame[C]\"/>"
           "<forceDirection>[1;0;0]</forceDirection><forceFunction><ctl:SignalFunction><ctl:returnSignal "
           "ref=\"../../Link[u]\"/></ctl:SignalFunction></forceFunction></KineticExcitation>"
           "<ctl:GeneralizedPositionSensor name=\"q\"><ctl:object ref=\"../Object[M" + std::to_string(n) +
           "]\"/></ctl:GeneralizedPositionSensor><ctl:ExternSignalSink name=\"y\"><ctl:inputSignal ref=\"../Link[q]\"/>"
           "</ctl:ExternSignalSink>";
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><JorvakProject xmlns=\"") + Plexary::jorvakXMLURI +
         "\" xmlns:pv=\"" + Plexary::plexaryURI + "\" xmlns:ctl=\"" + Plexary::jorvakControlURI +
         "\"><pv:evaluator>xmlflat</pv:evaluator><DynamicSystemSolver name=\"Chain\" xmlns=\"" + Plexary::jorvakURI +
         "\"><frames/><contours/><groups/><objects>" + objects + "</objects><links>" + links +
         "</links><constraints/><observers/><environments><JorvakEnvironment><accelerationOfGravity>[0;-9.81;0]"
         "</accelerationOfGravity></JorvakEnvironment></environments></DynamicSystemSolver><" + integrator + " xmlns=\"" +
         Plexary::jorvakURI + "\"><startTime>0</startTime><endTime>1</endTime><plotStepSize>1</plotStepSize>"
         "<relativeToleranceScalar>1e-8</relativeToleranceScalar></" + integrator + "></JorvakProject>";
}

// The working directory of all runs, and per chain size a directory with the project and the
// two FMUs (the calls below run in it).
struct Setup {
  Setup(int n, Code code) {
    static jorvak_test::WorkingDirectory top{"jorvak-bench-fmi-"};
    dir = bfs::path(top.path()) / ("n" + std::to_string(n) + (code == Code::rksuite ? "" : "-dopri5"));
    bfs::create_directories(dir);
    bfs::current_path(dir);
    jorvak_test::writeFile("chain.jorvak.xml", chainProject(n, code));
    me = make("me", {"chain.jorvak.xml"});
    cs = make("cs", {"--cosim", "chain.jorvak.xml"});
  }
  bfs::path dir;
  bfs::path prefix = bfs::canonical("/proc/self/exe").parent_path().parent_path();
  void *me = nullptr, *cs = nullptr;
  void *make(const std::string &name, const std::vector<std::string> &args) {
    bfs::create_directories(name);
    bfs::current_path(name);
    std::vector<std::string> a;
    for (const auto &arg : args) a.push_back(arg[0] == '-' ? arg : "../" + arg);
    const auto made = jorvak_test::run((prefix / "bin" / "jorvakCreateFMU").string(), a);
    bfs::current_path("..");
    if (made.status != 0) throw std::runtime_error(made.output);
    jorvak_test::run("/usr/bin/python3", {"-c", "import zipfile; zipfile.ZipFile('" + name + "/Chain.fmu').extractall('" + name + "/fmu')"});
    const bfs::path lib = bfs::path(name) / "fmu" / "resources" / "local" / "lib";
    for (const auto &e : bfs::directory_iterator(lib)) {
      const bfs::path own = prefix / "lib" / e.path().filename();
      if (e.path().filename() != "libjorvakXXX_fmi.so" && bfs::exists(own)) {
        bfs::remove(e.path());
        bfs::create_symlink(own, e.path());
      }
    }
    void *binary = dlopen(bfs::absolute(bfs::path(name) / "fmu" / "binaries" / "linux64" / "jorvak.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!binary) throw std::runtime_error(dlerror());
    return binary;
  }
  template <class F> F fn(void *binary, const char *name) { return reinterpret_cast<F>(dlsym(binary, name)); }
};

// The FMUs of the chain of n masses, made at the first call; the working directory is the
// chain's own after each call.
Setup &setup(int n = masses, Code code = Code::rksuite) {
  static std::map<std::pair<int, Code>, std::unique_ptr<Setup>> made;
  auto &s = made[{n, code}];
  if (!s) s = std::make_unique<Setup>(n, code);
  bfs::current_path(s->dir);
  return *s;
}

void silentLogger(fmiComponent, fmiString, fmiStatus status, fmiString, fmiString message, ...) {
  if (status != fmiError) return;
  va_list args;
  va_start(args, message);
  fputs("FMU error: ", stderr);
  vfprintf(stderr, message, args);
  fputc('\n', stderr);
  va_end(args);
}

std::string guid(const std::string &kind) {
  const std::string text = jorvak_test::readFile(kind + "/fmu/modelDescription.xml");
  const size_t p = text.find("guid=\"") + 6;
  return text.substr(p, text.find('"', p) - p);
}

void BM_ME_FMU(benchmark::State &state) {
  Setup &s = setup();
  using Instantiate = fmiComponent (*)(fmiString, fmiString, fmiCallbackFunctions, fmiBoolean);
  auto instantiate = s.fn<Instantiate>(s.me, "jorvak_fmiInstantiateModel");
  auto initialize = s.fn<fmiStatus (*)(fmiComponent, fmiBoolean, fmiReal, fmiEventInfo *)>(s.me, "jorvak_fmiInitialize");
  auto setTime = s.fn<fmiStatus (*)(fmiComponent, fmiReal)>(s.me, "jorvak_fmiSetTime");
  auto setStates = s.fn<fmiStatus (*)(fmiComponent, const fmiReal[], size_t)>(s.me, "jorvak_fmiSetContinuousStates");
  auto getStates = s.fn<fmiStatus (*)(fmiComponent, fmiReal[], size_t)>(s.me, "jorvak_fmiGetContinuousStates");
  auto derivatives = s.fn<fmiStatus (*)(fmiComponent, fmiReal[], size_t)>(s.me, "jorvak_fmiGetDerivatives");
  auto freeInstance = s.fn<void (*)(fmiComponent)>(s.me, "jorvak_fmiFreeModelInstance");
  const std::string id = guid("me");
  fmiComponent c = instantiate("bench", id.c_str(), fmiCallbackFunctions{silentLogger, nullptr, nullptr}, fmiFalse);
  fmiEventInfo info{};
  if (!c || initialize(c, fmiFalse, 0, &info) != fmiOK) {
    state.SkipWithError("the FMU did not initialise");
    return;
  }
  std::vector<double> x(2 * masses), xd(2 * masses);
  getStates(c, x.data(), x.size());
  double t = 0;
  auto call = [&] {
    t += 1e-6;
    x[masses] = 1e-3 * std::sin(t);
    setTime(c, t);
    setStates(c, x.data(), x.size());
    derivatives(c, xd.data(), xd.size());
  };
  for (int k = 0; k < 10; ++k) call();
  const long before = jorvak_test::allocations();
  long calls = 0;
  for (auto _ : state) {
    call();
    ++calls;
  }
  state.counters["allocs_per_call"] = double(jorvak_test::allocations() - before) / double(calls);
  benchmark::DoNotOptimize(xd.data());
  freeInstance(c);
}

// A system and its solver read and initialised by the runner library, in their own directory.
struct Direct {
  Direct() {
    bfs::create_directories("direct");
    bfs::current_path("direct");
    for (auto type : {talvix::Atom::Info, talvix::Atom::Status})
      talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
    const std::list<std::string> args{"../chain.jorvak.xml"};
    if (Jorvak::JorvakXML::preInit(args, dss, solver) != 0) throw std::runtime_error("preInit refused the project");
    Jorvak::JorvakXML::initDynamicSystemSolver(args, dss);
    solver->setSystem(dss.get());
    bfs::current_path("..");
  }
  std::unique_ptr<Jorvak::DynamicSystemSolver> dss;
  std::unique_ptr<Jorvak::Solver> solver;
};

void BM_ME_Direct(benchmark::State &state) {
  setup();
  Direct d;
  Jorvak::DynamicSystemSolver &s = *d.dss;
  s.evalz0();
  std::vector<double> x(2 * masses), xd(2 * masses);
  for (int i = 0; i < 2 * masses; ++i) x[i] = s.getState()(i);
  double t = 0;
  const long before = jorvak_test::allocations();
  long calls = 0;
  for (auto _ : state) {
    ++calls;
    t += 1e-6;
    x[masses] = 1e-3 * std::sin(t);
    s.setTime(t);
    double *z = s.getState().begin();
    for (int i = 0; i < 2 * masses; ++i) z[i] = x[i];
    s.resetUpToDate();
    const double *zd = s.evalzd().begin();
    for (int i = 0; i < 2 * masses; ++i) xd[i] = zd[i];
  }
  state.counters["allocs_per_call"] = double(jorvak_test::allocations() - before) / double(calls);
  benchmark::DoNotOptimize(xd.data());
}

void csFMU(benchmark::State &state, Code code) {
  Setup &s = setup(static_cast<int>(state.range(1)), code);
  using Instantiate = fmiComponent (*)(fmiString, fmiString, fmiString, fmiString, fmiReal, fmiBoolean, fmiBoolean,
                                       fmiCoSimCallbackFunctions, fmiBoolean);
  auto instantiate = s.fn<Instantiate>(s.cs, "jorvak_fmiInstantiateSlave");
  auto initialize = s.fn<fmiStatus (*)(fmiComponent, fmiReal, fmiBoolean, fmiReal)>(s.cs, "jorvak_fmiInitializeSlave");
  auto doStep = s.fn<fmiStatus (*)(fmiComponent, fmiReal, fmiReal, fmiBoolean)>(s.cs, "jorvak_fmiDoStep");
  auto reset = s.fn<fmiStatus (*)(fmiComponent)>(s.cs, "jorvak_fmiResetSlave");
  auto freeInstance = s.fn<void (*)(fmiComponent)>(s.cs, "jorvak_fmiFreeSlaveInstance");
  const std::string id = guid("cs");
  fmiComponent c = instantiate("bench", id.c_str(), "", "", 0, fmiFalse, fmiFalse,
                               fmiCoSimCallbackFunctions{silentLogger, nullptr, nullptr, nullptr}, fmiFalse);
  const int steps = static_cast<int>(state.range(0));
  const double H = 1.0 / steps;
  bool ok = c != nullptr;
  long allocations = 0, stepsMade = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ok = ok && reset(c) == fmiOK && initialize(c, 0, fmiTrue, 1) == fmiOK;
    state.ResumeTiming();
    const long before = jorvak_test::allocations();
    for (int k = 0; k < steps && ok; ++k) ok = doStep(c, k * H, H, fmiTrue) == fmiOK;
    allocations += jorvak_test::allocations() - before;
    stepsMade += steps;
    // A failed call ends the measurement (the loop would go on without end, measuring nothing).
    if (!ok) break;
  }
  if (!ok) state.SkipWithError("a co-simulation call failed");
  state.counters["H"] = H;
  state.counters["allocs_per_step"] = double(allocations) / double(stepsMade > 0 ? stepsMade : 1);
  if (c) freeInstance(c);
}

void BM_CS_FMU(benchmark::State &state) { csFMU(state, Code::rksuite); }
// The spring-damper (one mass) with DOPRI5 at H = 1e-2, 1e-3, 1e-4: against
// BM_CS_Integrate_DOPRI5, the cost of small communication steps.
void BM_CS_FMU_DOPRI5(benchmark::State &state) { csFMU(state, Code::dopri5); }

void csIntegrate(benchmark::State &state, Code code) {
  setup(static_cast<int>(state.range(0)), code);
  Direct d;
  auto *integ = dynamic_cast<Jorvak::Integrator *>(d.solver.get());
  bfs::current_path("direct");
  for (auto _ : state) integ->integrate();
  bfs::current_path("..");
}

void BM_CS_Integrate(benchmark::State &state) { csIntegrate(state, Code::rksuite); }
void BM_CS_Integrate_DOPRI5(benchmark::State &state) { csIntegrate(state, Code::dopri5); }

}

BENCHMARK(BM_ME_FMU);
BENCHMARK(BM_ME_Direct);
BENCHMARK(BM_CS_FMU)
    ->ArgsProduct({{1, 3, 10, 30, 100, 300}, {25, 1}})
    ->ArgNames({"steps", "masses"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CS_Integrate)->Arg(25)->Arg(1)->ArgName("masses")->Unit(benchmark::kMillisecond);
// A fixed number of iterations: each one's reset and initialisation (the plot files made and
// published, outside the measured time) takes longer than its steps.
BENCHMARK(BM_CS_FMU_DOPRI5)->Args({100, 1})->ArgNames({"steps", "masses"})->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CS_FMU_DOPRI5)->Args({1000, 1})->ArgNames({"steps", "masses"})->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CS_FMU_DOPRI5)->Args({10000, 1})->ArgNames({"steps", "masses"})->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CS_Integrate_DOPRI5)->Arg(1)->ArgName("masses")->Unit(benchmark::kMillisecond);
