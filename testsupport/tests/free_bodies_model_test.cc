// The generated free-body projects are what the large-model benchmarks measure: each layout
// passes plexarypp (which validates it against the schemas of the build), and the runner
// builds from the flat model and from plexarypp's output a system of six positions per body.

#include <gtest/gtest.h>

#include <string>

#include "testsupport/child_process.h"
#include "testsupport/free_bodies_model.h"
#include "testsupport/temp_directory.h"

namespace {

using jorvak_test::FreeBodiesModel;

struct Case {
  const char *name;
  FreeBodiesModel::Layout layout;
  bool plot;
};

const Case cases[] = {
    {"listed", FreeBodiesModel::Layout::plainList, false},
    {"listed, plotted", FreeBodiesModel::Layout::plainList, true},
    {"embedded", FreeBodiesModel::Layout::embed, false},
};

void expectSystemOf(const std::string &file, int bodies, const char *what) {
  jorvak_test::RunResult r = jorvak_test::run(RUNNER_PROGRAM, {"--donotintegrate", file});
  EXPECT_EQ(r.status, 0) << what << ": " << r.output;
  EXPECT_NE(r.output.find("qSize = " + std::to_string(6 * bodies) + "\n"), std::string::npos) << what << ": " << r.output;
}

TEST(FreeBodiesModelTest, EachLayoutPreprocessesAndInitialises) {
  for (const Case &c : cases) {
    jorvak_test::WorkingDirectory dir("free-bodies-test-");
    FreeBodiesModel model;
    model.bodies = 3;
    model.layout = c.layout;
    model.plot = c.plot;
    jorvak_test::writeFile("project.xml", jorvak_test::freeBodiesModel(model));
    jorvak_test::RunResult pp = jorvak_test::run(PLEXARYPP_PROGRAM, {"project.xml", "flat.xml"});
    ASSERT_EQ(pp.status, 0) << c.name << ": " << pp.output;
    expectSystemOf("flat.xml", 3, c.name);
    if (c.layout == FreeBodiesModel::Layout::plainList)
      expectSystemOf("project.xml", 3, c.name);
  }
}

} // namespace
