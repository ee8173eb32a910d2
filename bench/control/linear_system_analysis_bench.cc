// The linear system analyzer on chains of N = 10 and 50 masses (n = 2N states; springs and
// dampers ground-1-...-N; one force source on mass 1, one position sink on mass N), read
// from generated projects by the runner library in one working directory.
//
// BM_AnalyzerExecute: one execute with 20 excitation frequencies and no animation
// (linearisation, eigen decomposition, responses and the three result files).
// BM_SameWorkDirect: in the same binary, on the same system, what execute has to do at
// least: n + n_u + 1 state derivatives and as many output evaluations, dgeev on A and one
// zgesv per frequency. The ratio of the two is the analyzer's overhead.
//
// BM_ResultFileAlone: the part of execute that is the series library's: creating
// linear_system_analysis.h5 with its 5 groups and 15 data sets of the chain's sizes, and
// closing it (a fixed cost that dominates the small chain).
//
// BM_ModeAnimationFrames and BM_IntegratorPlotRate: frames per second of the normal-mode
// animation against plot rows per second of the explicit Euler integrator, one step per
// plot row, writing the same model (counter "rows_per_s").
#include <benchmark/benchmark.h>

#include <chrono>
#include <complex>
#include <list>
#include <memory>
#include <sstream>
#include <string>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/solver.h"
#include "matrix/linear_algebra.h"
#include "modules/control/signal_function.h"
#include "runner/jorvak_xml.h"
#include "testsupport/temp_directory.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/simple_dataset.h"
#include "xmlhelper/namespaces.h"

namespace {

using Complex = std::complex<double>;
using SqrMatZ = talvix::SquareMatrix<talvix::Ref, Complex>;
using VecZ = talvix::Vector<talvix::Ref, Complex>;

// A flat project of a chain of N masses and the given solver element.
std::string chainProject(int N, const std::string &solver) {
  std::string objects, links;
  for (int i = 1; i <= N; ++i) {
    const std::string m = "../Object[M" + std::to_string(i) + "]";
    objects += "<RigidBody name=\"M" + std::to_string(i) +
               "\"><plotFeature value=\"jv:generalizedPosition\">1</plotFeature><mass>1</mass>"
               "<inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>"
               "<stateDependentTranslation><TranslationAlongXAxis/></stateDependentTranslation></RigidBody>";
    const std::string connect =
      i == 1 ? "ref=\"" + m + "\"" : "ref1=\"../Object[M" + std::to_string(i - 1) + "]\" ref2=\"" + m + "\"";
    links += "<GeneralizedSpringDamper name=\"S" + std::to_string(i) + "\"><connect " + connect +
             "/><generalizedForceFunction><LinearSpringDamperForce><stiffnessCoefficient>100</stiffnessCoefficient>"
             "<dampingCoefficient>0.5</dampingCoefficient></LinearSpringDamperForce></generalizedForceFunction>"
             "<generalizedUnloadedLength>0</generalizedUnloadedLength></GeneralizedSpringDamper>";
  }
  links += "<ctl:ExternSignalSource name=\"u\"><ctl:sourceSize>1</ctl:sourceSize></ctl:ExternSignalSource>"
           "<KineticExcitation name=\"Force\"><connect ref1=\"../Frame[I]\" ref2=\"../Object[M1]/Frame[C]\"/>"
           "<forceDirection>[1;0;0]</forceDirection><forceFunction><ctl:SignalFunction><ctl:returnSignal "
           "ref=\"../../Link[u]\"/></ctl:SignalFunction></forceFunction></KineticExcitation>"
           "<ctl:GeneralizedPositionSensor name=\"q\"><ctl:object ref=\"../Object[M" +
           std::to_string(N) +
           "]\"/></ctl:GeneralizedPositionSensor>"
           "<ctl:ExternSignalSink name=\"y\"><ctl:inputSignal ref=\"../Link[q]\"/></ctl:ExternSignalSink>";
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><JorvakProject xmlns=\"") + Plexary::jorvakXMLURI +
         "\" xmlns:pv=\"" + Plexary::plexaryURI + "\" xmlns:jv=\"" + Plexary::jorvakURI + "\" xmlns:ctl=\"" +
         Plexary::jorvakControlURI + "\"><pv:evaluator>xmlflat</pv:evaluator><DynamicSystemSolver name=\"Chain\" xmlns=\"" +
         Plexary::jorvakURI + "\"><frames/><contours/><groups/><objects>" + objects + "</objects><links>" + links +
         "</links><constraints/><observers/><environments><JorvakEnvironment><accelerationOfGravity>[0;-9.81;0]"
         "</accelerationOfGravity></JorvakEnvironment></environments></DynamicSystemSolver>" +
         solver + "</JorvakProject>";
}

std::string frequencies() {
  std::string f = "[";
  for (int k = 1; k <= 20; ++k) f += std::to_string(0.25 * k) + (k < 20 ? ";" : "]");
  return f;
}

std::string analyzer(const std::string &settings) {
  return "<ctl:LinearSystemAnalyzer>" + settings + "</ctl:LinearSystemAnalyzer>";
}

const std::string responses = "<ctl:excitationFrequencies>" + frequencies() +
                              "</ctl:excitationFrequencies><ctl:excitationAmplitudeFunction><jv:ConstantFunction>"
                              "<jv:a0>1</jv:a0></jv:ConstantFunction></ctl:excitationAmplitudeFunction>";

// A system and its solver read and initialised by the runner library in a fresh directory.
struct Run {
  explicit Run(const std::string &project) {
    jorvak_test::writeFile("chain.jorvak.xml", project);
    for (auto type : {talvix::Atom::Info, talvix::Atom::Status})
      talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
    const std::list<std::string> args{"chain.jorvak.xml"};
    if (Jorvak::JorvakXML::preInit(args, dss, solver) != 0) throw std::runtime_error("preInit refused the project");
    Jorvak::JorvakXML::initDynamicSystemSolver(args, dss);
    solver->setSystem(dss.get());
  }
  std::unique_ptr<Jorvak::DynamicSystemSolver> dss;
  std::unique_ptr<Jorvak::Solver> solver;
};

void BM_AnalyzerExecute(benchmark::State &state) {
  jorvak_test::WorkingDirectory dir;
  Run run(chainProject(static_cast<int>(state.range(0)), analyzer(responses)));
  for (auto _ : state) run.solver->execute();
}

void BM_SameWorkDirect(benchmark::State &state) {
  jorvak_test::WorkingDirectory dir;
  Run run(chainProject(static_cast<int>(state.range(0)), analyzer(responses)));
  Jorvak::DynamicSystemSolver &s = *run.dss;
  auto *sink = dynamic_cast<JorvakControl::ExternSignalSink *>(s.getLinks().back());
  const int n = s.getzSize(), nu = 1;
  talvix::SqrMat A(n, talvix::NONINIT);
  talvix::Vec zd0(n, talvix::NONINIT);
  SqrMatZ M(n, talvix::NONINIT);
  VecZ b(n, talvix::INIT, Complex(0)), w;
  SqrMatZ V;
  const double h = 1.4901161193847656e-08;
  double sum = 0;
  for (auto _ : state) {
    talvix::Vec &z = s.getState();
    for (int i = -1; i < n + nu; ++i) {
      if (i >= 0 && i < n) z(i) += h;
      s.resetUpToDate();
      const talvix::Vec &zd = s.evalzd();
      if (i < 0)
        zd0 = zd;
      else if (i < n)
        for (int r = 0; r < n; ++r) A(r, i) = (zd(r) - zd0(r)) / h;
      sum += sink->evalSignal()(0);
      if (i >= 0 && i < n) z(i) -= h;
    }
    talvix::eigvec(A, V, w);
    b(n / 2) = 1;
    for (int k = 1; k <= 20; ++k) {
      for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) M(r, c) = Complex(-A(r, c), r == c ? 6.283185307179586 * 0.25 * k : 0.);
      sum += talvix::slvLU(M, b)(0).real();
    }
  }
  benchmark::DoNotOptimize(sum);
}

void BM_ResultFileAlone(benchmark::State &state) {
  jorvak_test::WorkingDirectory dir;
  const int n = 2 * static_cast<int>(state.range(0)), nf = 20;
  using Rows = std::vector<std::vector<double>>;
  using ComplexRows = std::vector<std::vector<Complex>>;
  for (auto _ : state) {
    H5::File file("linear_system_analysis.h5", H5::File::write);
    auto *g = file.createChildObject<H5::Group>("initial output")();
    g->createChildObject<H5::SimpleDataset<std::vector<double>>>("state (z)")(n)->write(std::vector<double>(n));
    g->createChildObject<H5::SimpleDataset<std::vector<double>>>("output (y)")(1)->write(std::vector<double>(1));
    g = file.createChildObject<H5::Group>("frequency response analysis")();
    g->createChildObject<H5::SimpleDataset<std::vector<double>>>("excitation frequencies")(nf)->write(
      std::vector<double>(nf));
    g->createChildObject<H5::SimpleDataset<ComplexRows>>("state response")(n, nf)->write(
      ComplexRows(n, std::vector<Complex>(nf)));
    g->createChildObject<H5::SimpleDataset<ComplexRows>>("output response")(1, nf)->write(
      ComplexRows(1, std::vector<Complex>(nf)));
    g = file.createChildObject<H5::Group>("modal analysis")();
    g->createChildObject<H5::SimpleDataset<std::vector<Complex>>>("eigenvalues")(n / 2)->write(
      std::vector<Complex>(n / 2));
    g->createChildObject<H5::SimpleDataset<ComplexRows>>("state modes")(n, n / 2)->write(
      ComplexRows(n, std::vector<Complex>(n / 2)));
    g->createChildObject<H5::SimpleDataset<ComplexRows>>("output modes")(1, n / 2)->write(
      ComplexRows(1, std::vector<Complex>(n / 2)));
    g = file.createChildObject<H5::Group>("eigenanalysis")();
    g->createChildObject<H5::SimpleDataset<std::vector<Complex>>>("eigenvalues")(n)->write(std::vector<Complex>(n));
    g->createChildObject<H5::SimpleDataset<ComplexRows>>("eigenvectors")(n, n)->write(
      ComplexRows(n, std::vector<Complex>(n)));
    g = file.createChildObject<H5::Group>("lti system")();
    g->createChildObject<H5::SimpleDataset<Rows>>("system matrix")(n, n)->write(Rows(n, std::vector<double>(n)));
    g->createChildObject<H5::SimpleDataset<Rows>>("input matrix")(n, 1)->write(Rows(n, std::vector<double>(1)));
    g->createChildObject<H5::SimpleDataset<Rows>>("output matrix")(1, n)->write(Rows(1, std::vector<double>(n)));
    g->createChildObject<H5::SimpleDataset<Rows>>("feedthrough matrix")(1, 1)->write(Rows(1, std::vector<double>(1)));
    g->createChildObject<H5::SimpleDataset<std::vector<double>>>("initial state")(0);
  }
}

// Rows per second of a run that plots `rows` rows.
template <class Body>
void rowRate(benchmark::State &state, int rows, Body body) {
  double seconds = 0;
  long total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += rows;
  }
  state.counters["rows_per_s"] = seconds > 0 ? total / seconds : 0;
}

// The first mode of the chain of 10, 5 periods at 0.01 s (its frequency gives the rows).
void BM_ModeAnimationFrames(benchmark::State &state) {
  jorvak_test::WorkingDirectory dir;
  Run run(chainProject(10, analyzer("<ctl:visualizeNormalModes><ctl:modeNumbers>[1]</ctl:modeNumbers>"
                                    "</ctl:visualizeNormalModes><ctl:plotStepSize>0.001</ctl:plotStepSize>")));
  const double f = 0.5 * std::sqrt(100 * 4 * std::pow(std::sin(M_PI / 42), 2)) / M_PI; // lowest mode of the chain
  rowRate(state, static_cast<int>(5 / f / 0.001) + 1, [&] { run.solver->execute(); });
}

void BM_IntegratorPlotRate(benchmark::State &state) {
  jorvak_test::WorkingDirectory dir;
  Run run(chainProject(10, "<ExplicitEulerIntegrator xmlns=\"" + std::string(Plexary::jorvakURI) +
                             "\"><startTime>0</startTime><endTime>10</endTime><plotStepSize>0.001</plotStepSize>"
                             "<stepSize>0.001</stepSize></ExplicitEulerIntegrator>"));
  rowRate(state, 10001, [&] { run.solver->execute(); });
}

} // namespace

BENCHMARK(BM_AnalyzerExecute)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameWorkDirect)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultFileAlone)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModeAnimationFrames)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IntegratorPlotRate)->Unit(benchmark::kMillisecond)->Iterations(3);
