// The shipped models with impacts run piecewise as a co-simulation host steps them (a piece
// per plot step, the communication points summed by the host), read by the runner's library
// in process: every piece ends exactly at its communication point, also where an impact lies
// within rounding of it, and the plot rows are those of a whole run of the model.
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/integrators/integrator.h"
#include "runner/jorvak_xml.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "timeseries/file.h"
#include "timeseries/vector_serie.h"

namespace {

namespace fs = boost::filesystem;

struct Model {
  const char *name;
  const char *system;   // the name of its system: the plot file's name
  const char *dataset;  // the rows compared, the body's state
  // Between the runs' rows, absolute: the impacts are found by bisection in steps clipped at
  // the communication points, within the root-finding accuracy of the whole run's.
  double tolerance;
};

std::ostream &operator<<(std::ostream &o, const Model &m) { return o << m.name; }

class PiecewiseModelTest : public jorvak_test::KernelTempDirTest, public testing::WithParamInterface<Model> {
 protected:
  void SetUp() override {
    jorvak_test::KernelTempDirTest::SetUp();
    for (auto type : {talvix::Atom::Info, talvix::Atom::Status})
      talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
  }

  // Runs the model in the directory `where`, whole or in pieces of its plot step; returns the
  // times the pieces ended at that are not their communication points.
  std::vector<std::string> run(const std::string &where, bool piecewise) {
    fs::create_directory(where);
    fs::current_path(dir / where);
    const Jorvak::JorvakXML::Options options(
      std::list<std::string>{std::string(RUNNER_MODEL_DIR) + "/" + GetParam().name + ".jorvak.xml"});
    std::unique_ptr<Jorvak::DynamicSystemSolver> dss;
    std::unique_ptr<Jorvak::Solver> solver;
    std::vector<std::string> missed;
    EXPECT_EQ(Jorvak::JorvakXML::preInit(options, dss, solver), 0);
    Jorvak::JorvakXML::initDynamicSystemSolver(options, dss);
    auto *integ = dynamic_cast<Jorvak::Integrator *>(solver.get());
    EXPECT_NE(integ, nullptr);
    if (!integ) return missed;
    integ->setSystem(dss.get());
    if (piecewise) {
      integ->preIntegrate();
      const double h = integ->getPlotStepSize(), end = integ->getEndTime();
      double t = integ->getStartTime();
      while (t < end - h / 2) {
        t += h;
        integ->subIntegrate(t);
        if (dss->getTime() != t) {
          std::ostringstream text;
          text.precision(17);
          text << dss->getTime() << " instead of " << t;
          missed.push_back(text.str());
        }
      }
      integ->postIntegrate();
    } else
      integ->integrate();
    dss->closePlotFiles();
    // The visualisation files close with the system, in its directory.
    solver.reset();
    dss.reset();
    fs::current_path(dir);
    return missed;
  }

  std::vector<std::vector<double>> rows(const std::string &where) {
    H5::File file(dir / where / (std::string(GetParam().system) + ".jvkh5"), H5::File::read);
    auto *data = file.openChildObject<H5::VectorSerie<double>>(GetParam().dataset);
    std::vector<std::vector<double>> r;
    for (hsize_t i = 0; i < data->getRows(); ++i) r.push_back(data->getRow(static_cast<int>(i)));
    return r;
  }
};

TEST_P(PiecewiseModelTest, PiecesEndAtTheirPointsWithTheRowsOfAWholeRun) {
  run("whole", false);
  const std::vector<std::string> missed = run("pieces", true);
  EXPECT_TRUE(missed.empty()) << missed.size() << " pieces ended off their points, the first at " << missed.front();
  const auto whole = rows("whole"), pieces = rows("pieces");
  ASSERT_EQ(pieces.size(), whole.size());
  double worst = 0;
  for (size_t i = 0; i < whole.size(); ++i) {
    ASSERT_EQ(pieces[i].size(), whole[i].size());
    EXPECT_NEAR(pieces[i][0], whole[i][0], 1e-12) << "row " << i;
    for (size_t j = 1; j < whole[i].size(); ++j) worst = std::max(worst, std::fabs(pieces[i][j] - whole[i][j]));
  }
  EXPECT_LE(worst, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Impacts, PiecewiseModelTest,
                         testing::Values(Model{"rigid_corners_drop", "RigidCornersDrop", "objects/Box/data", 1e-6},
                                         Model{"ffr_corners_drop", "CornersDrop", "objects/Box/data", 1e-6}),
                         [](const testing::TestParamInfo<Model> &i) { return std::string(i.param.name); });

} // namespace
