// The shipped models with impacts run piecewise as a co-simulation host steps them (a piece
// per plot step, the communication points counted or summed by the host), read by the
// runner's library in process: every piece ends exactly at its communication point, also
// where an impact lies within rounding of it, and the plot rows are those of a whole run of
// the model: the impacts are located on the code's whole steps, as the whole run locates them.
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <boost/filesystem.hpp>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/integrators/integrator.h"
#include "runner/jorvak_xml.h"
#include "kernel/integrators/tests/integrator_test_util.h"
#include "timeseries/file.h"
#include "timeseries/vector_serie.h"

namespace {

namespace fs = boost::filesystem;

struct Model {
  const char *name;
  const char *system;   // the name of its system: the plot file's name
  const char *dataset;  // the rows compared, the body's state
};

// How the host finds its communication points: start + k·h (as the suite's C host does), or
// by adding h to the last one, the last point the end time.
enum class Points { Counted, Summed };

std::ostream &operator<<(std::ostream &o, const Model &m) { return o << m.name; }
std::ostream &operator<<(std::ostream &o, Points p) { return o << (p == Points::Summed ? "summed" : "counted"); }

using Case = std::tuple<Model, Points>;

class PiecewiseModelTest : public integrator_test::IntegratorTest, public testing::WithParamInterface<Case> {
 protected:
  // Runs the model in the directory `where`, whole or in pieces of its plot step; returns the
  // times the pieces ended at that are not their communication points.
  std::vector<std::string> run(const std::string &where, bool piecewise) {
    fs::create_directory(where);
    fs::current_path(dir / where);
    const Jorvak::JorvakXML::Options options(
      std::list<std::string>{std::string(RUNNER_MODEL_DIR) + "/" + model().name + ".jorvak.xml"});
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
      const double h = integ->getPlotStepSize(), end = integ->getEndTime(), t0 = integ->getStartTime();
      const long points = std::lround((end - t0) / h);
      double t = t0;
      for (long k = 1; k <= points; ++k) {
        t = k == points ? end : std::get<1>(GetParam()) == Points::Summed ? t + h : t0 + k * h;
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
    H5::File file(dir / where / (std::string(model().system) + ".jvkh5"), H5::File::read);
    auto *data = file.openChildObject<H5::VectorSerie<double>>(model().dataset);
    std::vector<std::vector<double>> r;
    for (hsize_t i = 0; i < data->getRows(); ++i) r.push_back(data->getRow(static_cast<int>(i)));
    return r;
  }

  static const Model &model() { return std::get<0>(GetParam()); }
};

TEST_P(PiecewiseModelTest, PiecesEndAtTheirPointsWithTheRowsOfAWholeRun) {
  run("whole", false);
  const std::vector<std::string> missed = run("pieces", true);
  EXPECT_TRUE(missed.empty()) << missed.size() << " pieces ended off their points, the first at " << missed.front();
  const auto whole = rows("whole"), pieces = rows("pieces");
  ASSERT_EQ(pieces.size(), whole.size());
  // The same steps of the same code: equal up to round-off of the scale of each column (an
  // impact placed differently moves the rows after it by about 1e-9 of it).
  std::vector<double> scale(whole.empty() ? 0 : whole[0].size(), 0.0);
  for (const auto &row : whole)
    for (size_t j = 0; j < row.size() && j < scale.size(); ++j) scale[j] = std::max(scale[j], std::fabs(row[j]));
  for (size_t i = 0; i < whole.size(); ++i) {
    ASSERT_EQ(pieces[i].size(), whole[i].size());
    EXPECT_NEAR(pieces[i][0], whole[i][0], 1e-12) << "row " << i;
    for (size_t j = 1; j < whole[i].size(); ++j)
      ASSERT_NEAR(pieces[i][j], whole[i][j], 1e-12 * (scale[j] + 1e-3)) << "row " << i << " at t = " << whole[i][0]
                                                                         << ", column " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Impacts, PiecewiseModelTest,
                         testing::Combine(testing::Values(Model{"rigid_corners_drop", "RigidCornersDrop", "objects/Box/data"},
                                                          Model{"ffr_corners_drop", "CornersDrop", "objects/Box/data"},
                                                          Model{"bouncing_ball", "BouncingBall", "objects/Ball/data"},
                                                          Model{"ffr_plate_drop", "PlateDrop", "objects/Ball/data"}),
                                          testing::Values(Points::Counted, Points::Summed)),
                         [](const testing::TestParamInfo<Case> &i) {
                           return std::string(std::get<0>(i.param).name) +
                                  (std::get<1>(i.param) == Points::Summed ? "_summed_points" : "_counted_points");
                         });

} // namespace
