#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "editor/flexiblebodytool/core/flexible_body_tool_core.h"
#include "editor/flexiblebodytool/core/input_data_file.h"
#include "testsupport/child_process.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/python_reference.h"
#include "testsupport/temp_directory.h"

namespace {

using JorvakGUI::FlexibleBodyToolState;

// n 2 modes, N 3 nodes, S 1 single interface node, no nodal rotations or stresses.
FlexibleBodyToolState handFilledState(bool damped) {
  FlexibleBodyToolState s;
  const int n = 2, N = 3;
  s.mass = 2.5;
  s.positionIntegral(1) = 0.4;
  s.positionPositionIntegral(0, 1) = 0.25;
  s.shapeFunctionIntegral.resize(n);
  s.shapeFunctionIntegral(0, 1) = 0.7;
  for (auto &G : s.positionShapeFunctionIntegral) G.resize(n);
  s.positionShapeFunctionIntegral[2](1, 0) = 3;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s.shapeFunctionShapeFunctionIntegral[i][j] = talvix::SqrMatV(n);
  s.shapeFunctionShapeFunctionIntegral[1][2](0, 1) = 5;
  s.stiffnessMatrix.resize(n);
  s.stiffnessMatrix(0, 0) = 200;
  s.stiffnessMatrix(1, 0) = -3;
  s.stiffnessMatrix(1, 1) = 400;
  if (damped) {
    s.dampingMatrix.resize(n);
    s.dampingMatrix(1, 0) = 0.5;
  }
  for (int k = 0; k < N; ++k) {
    talvix::Vec3 r;
    r(0) = k;
    s.nodalRelativePosition.push_back(r);
    talvix::Mat3xV T(n);
    T(2, 1) = k + 1;
    s.nodalShapeMatrixOfTranslation.push_back(T);
    s.nodeNumbers.push_back(10 + k);
  }
  talvix::Vec3 p;
  p(2) = 9;
  s.singleInterfaceNodePositions.push_back(p);
  talvix::Mat3xV t(n), rot(n);
  t(0, 0) = 1;
  rot(1, 1) = 2;
  s.singleInterfaceNodeTranslationShapes.push_back(t);
  s.singleInterfaceNodeRotationShapes.push_back(rot);
  s.singleInterfaceNodeStressShapes.push_back(talvix::Mat6xV(n));
  s.singleInterfaceNodeNumbers.push_back(99);
  return s;
}

struct FileContent {
  int attributes{-1};
  std::map<std::string, std::string> datasets; // name → "dtype shape"
  std::map<std::string, std::vector<double>> values;
  std::map<std::string, int> symmetric;
};

FileContent contentOf(const std::string &file, const std::vector<std::string> &valueNames) {
  std::vector<std::string> args{file};
  args.insert(args.end(), valueNames.begin(), valueNames.end());
  FileContent c;
  for (const auto &w : jorvak_test::pythonLines(INPUT_DATA_FILE_CHECK, args)) {
    if (w[0] == "attributes") c.attributes = std::stoi(w[1]);
    else if (w[0] == "dataset") c.datasets[w[1]] = w[2] + " " + w[3];
    else if (w[0] == "group") c.datasets[w[1]] = "group";
    else if (w[0] == "values")
      for (size_t k = 2; k < w.size(); ++k) c.values[w[1]].push_back(std::stod(w[k]));
    else if (w[0] == "symmetric") c.symmetric[w[1]] = std::stoi(w[2]);
  }
  return c;
}

TEST(InputDataFile, NamesGetTheirSuffix) {
  EXPECT_EQ(JorvakGUI::inputDataFileNameOf("\"b.H5\""), "b.H5.h5");
  EXPECT_EQ(JorvakGUI::inputDataFileNameOf("body"), "body.h5");
  EXPECT_EQ(JorvakGUI::inputDataFileNameOf("body.h5"), "body.h5");
  EXPECT_EQ(JorvakGUI::inputDataFileNameOf("\"\""), "");
}

// Exactly the datasets of the format, root only, int or double, with the single interface
// node's rows after the nodes' and zero rows where a node has no data.
TEST(InputDataFile, HandFilledBodyGivesTheDatasetsOfTheFormat) {
  jorvak_test::TestDirectory dir("fbt-export-");
  JorvakGUI::FlexibleBodyToolCore core;
  core.getState() = handFilledState(true);
  // Its own folder: the test directory is HOME too and gets the series library's settings.
  const std::string out = dir / "out";
  boost::filesystem::create_directory(out);
  const std::string written = core.exp({"\"" + out + "/b.H5" + "\""});
  EXPECT_EQ(written, out + "/b.H5.h5");
  const auto c = contentOf(written, {"nodal_shape_matrix_of_rotation", "nodal_stress_matrix", "stiffness_matrix", "damping_matrix",
                                     "node_numbers", "nodal_relative_position", "nodal_shape_matrix_of_translation",
                                     "shape_function_shape_function_integral", "position_shape_function_integral"});
  EXPECT_EQ(c.attributes, 0);
  const std::map<std::string, std::string> expected = {
      {"mass", "<f8 scalar"},
      {"position_integral", "<f8 3"},
      {"position_position_integral", "<f8 3x3"},
      {"shape_function_integral", "<f8 3x2"},
      {"stiffness_matrix", "<f8 2x2"},
      {"damping_matrix", "<f8 2x2"},
      {"position_shape_function_integral", "<f8 9x2"},
      {"shape_function_shape_function_integral", "<f8 12x2"},
      {"nodal_relative_position", "<f8 12"},
      {"nodal_shape_matrix_of_translation", "<f8 12x2"},
      {"nodal_shape_matrix_of_rotation", "<f8 12x2"},
      {"nodal_stress_matrix", "<f8 24x2"},
      {"node_numbers", "<i4 4"}};
  EXPECT_EQ(c.datasets, expected);
  const auto &rot = c.values.at("nodal_shape_matrix_of_rotation");
  for (int k = 0; k < 18; ++k) EXPECT_EQ(rot[k], 0) << k;
  EXPECT_EQ(rot[18 + 2 + 1], 2);
  for (double x : c.values.at("nodal_stress_matrix")) EXPECT_EQ(x, 0);
  EXPECT_EQ(c.values.at("stiffness_matrix"), (std::vector<double>{200, -3, -3, 400}));
  EXPECT_EQ(c.symmetric.at("damping_matrix"), 1);
  EXPECT_EQ(c.values.at("node_numbers"), (std::vector<double>{10, 11, 12, 99}));
  EXPECT_EQ(c.values.at("nodal_relative_position")[11], 9);
  EXPECT_EQ(c.values.at("nodal_shape_matrix_of_translation")[2 * 2 * 3 + 2 * 2 + 1], 3);  // node 2, z, mode 1
  EXPECT_EQ(c.values.at("nodal_shape_matrix_of_translation")[2 * 9], 1);                  // interface node, x, mode 0
  EXPECT_EQ(c.values.at("shape_function_shape_function_integral")[(4 * 2 + 0) * 2 + 1], 5);  // block (1,2)
  EXPECT_EQ(c.values.at("position_shape_function_integral")[(3 * 2 + 1) * 2 + 0], 3);
  // Nothing of the temporary name stays beside the file.
  std::vector<std::string> entries;
  for (auto it = boost::filesystem::directory_iterator(out); it != boost::filesystem::directory_iterator(); ++it)
    entries.push_back(it->path().filename().string());
  EXPECT_EQ(entries, std::vector<std::string>{"b.H5.h5"});
}

TEST(InputDataFile, OptionalDatasetsStayAway) {
  jorvak_test::TestDirectory dir("fbt-export-");
  FlexibleBodyToolState s = handFilledState(false);
  s.singleInterfaceNodePositions.clear();
  s.singleInterfaceNodeTranslationShapes.clear();
  s.singleInterfaceNodeRotationShapes.clear();
  s.singleInterfaceNodeStressShapes.clear();
  s.singleInterfaceNodeNumbers.clear();
  s.glimraIndices = {0, 1, 2, -1};
  JorvakGUI::writeInputDataFile(s, dir / "plain.h5");
  const auto c = contentOf(dir / "plain.h5", {});
  EXPECT_EQ(c.datasets.count("damping_matrix"), 0u);
  EXPECT_EQ(c.datasets.count("nodal_shape_matrix_of_rotation"), 0u);
  EXPECT_EQ(c.datasets.count("nodal_stress_matrix"), 0u);
  EXPECT_EQ(c.datasets.at("glimra_indices"), "<i4 4");
  EXPECT_EQ(c.datasets.at("node_numbers"), "<i4 3");
}

// No modes, an empty name or inconsistent sizes are errors; a file of that name stays as
// it was, and a good run then replaces it whole.
TEST(InputDataFile, FailuresKeepTheOldFile) {
  jorvak_test::TestDirectory dir("fbt-export-");
  const std::string file = dir / "body.h5";
  JorvakGUI::writeInputDataFile(handFilledState(true), file);
  const auto before = contentOf(file, {"mass"});

  FlexibleBodyToolState noModes;
  EXPECT_THROW(JorvakGUI::writeInputDataFile(noModes, file), std::runtime_error);
  EXPECT_THROW(JorvakGUI::writeInputDataFile(handFilledState(true), ""), std::runtime_error);
  FlexibleBodyToolState bad = handFilledState(true);
  bad.nodalShapeMatrixOfTranslation[1].resize(3);
  try {
    JorvakGUI::writeInputDataFile(bad, file);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find("node index 1"), std::string::npos) << e.what();
  }
  const auto after = contentOf(file, {"mass"});
  EXPECT_EQ(after.datasets, before.datasets);
  EXPECT_EQ(after.values, before.values);

  FlexibleBodyToolState other = handFilledState(false);
  other.mass = 7;
  JorvakGUI::writeInputDataFile(other, file);
  const auto replaced = contentOf(file, {"mass"});
  EXPECT_EQ(replaced.values.at("mass"), std::vector<double>{7});
  EXPECT_EQ(replaced.datasets.count("damping_matrix"), 0u);
}

// The hidden files beside `name` in `folder` that are named after it (temporaries, lock files).
std::vector<std::string> besideTheFile(const std::string &folder, const std::string &name) {
  std::vector<std::string> found;
  for (const auto &e : boost::filesystem::directory_iterator(folder)) {
    const std::string entry = e.path().filename().string();
    if (entry != name && entry.find(name) != std::string::npos)
      found.push_back(entry);
  }
  return found;
}

std::string bytesOf(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A disk that fills while the new file is written (a file-size limit, SIGXFSZ ignored), in
// the middle of its datasets or only at its close, where the last metadata is written: the
// write is an error, the old file stays byte for byte, no temporary file is left, and the
// process ends normally, HDF5's exit handler included.
TEST(InputDataFile, FullDiskKeepsTheOldFile) {
  jorvak_test::TestDirectory dir("fbt-full-");
  const std::string file = dir / "body.h5";
  JorvakGUI::writeInputDataFile(handFilledState(true), file);
  const std::string before = bytesOf(file);
  ASSERT_FALSE(before.empty());
  for (const long long limit : {static_cast<long long>(before.size()) / 2, static_cast<long long>(before.size()) - 1}) {
    const auto child = jorvak_test::runInChild([&] {
      const jorvak_test::FileSizeLimit full(static_cast<rlim_t>(limit));
      if (!full.isActive()) std::_Exit(2);
      try {
        JorvakGUI::writeInputDataFile(handFilledState(true), file);
        std::cout << "no error" << std::endl;
      } catch (const std::runtime_error &e) {
        std::cout << "error " << e.what() << std::endl;
      }
      std::exit(0);
    });
    ASSERT_TRUE(child.exited()) << "limit " << limit << ", signal " << child.signal << ": " << child.output;
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("error " + file + ": the input data file could not be written"), std::string::npos)
        << "limit " << limit << ": " << child.output;
    EXPECT_TRUE(bytesOf(file) == before) << "limit " << limit;
    EXPECT_EQ(besideTheFile(dir.path(), "body.h5"), std::vector<std::string>{}) << "limit " << limit;
  }
}

// A tool killed while it wrote (SIGKILL, a loss of power) left its temporary beside the file:
// in the earlier scheme ".<name>.writing-<pid>" with the lock file of the series file written
// under it, or in today's, with the lock file and the series file's own temporary. The next
// write removes all of it, and leaves nothing of its own.
TEST(InputDataFile, TheNextWriteRemovesWhatAKilledToolLeft) {
  jorvak_test::TestDirectory dir("fbt-killed-");
  const std::string file = dir / "body.h5";
  JorvakGUI::writeInputDataFile(handFilledState(true), file);
  const std::string dead = std::to_string(jorvak_test::deadProcessId());
  const std::string earlier = ".body.h5.writing-" + dead, today = ".body.h5.part" + dead + "-0";
  for (const std::string &left : {earlier, "." + earlier + ".lock", today, "." + today + ".lock",
                                  "." + today + ".part" + dead + "-1"})
    jorvak_test::writeFile(dir / left, "half");
  JorvakGUI::writeInputDataFile(handFilledState(false), file);
  EXPECT_EQ(besideTheFile(dir.path(), "body.h5"), std::vector<std::string>{});
  EXPECT_EQ(contentOf(file, {}).datasets.count("damping_matrix"), 0u);
}

} // namespace
