// The Inventor body in a real main window: pruning, the colour material, its edges from the
// worker thread, the shared scene cache, and the bad inputs (missing or broken files, unknown
// types, a body destroyed while its edges are computed).
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <chrono>
#include <filesystem>
#include <thread>
#include "testsupport/python_reference.h"
#include "testsupport/temp_directory.h"
#include "viewer/objects/iv_body.h"
#include "viewer/tests/message_capture.h"
#include "viewer/tests/shape_fixture.h"
#include "visualisation/iv_body.h"

namespace {

using glimra_test::ShapeTest;

class IvBodyTest : public ShapeTest {
  protected:
    bool edgesDone() { return window->pendingEdgeCalculations.empty(); }
    std::shared_ptr<Glimra::IvBody> fileBody(const std::string &name, const std::string &file) {
      auto iv = add<Glimra::IvBody>(name);
      iv->setIvFileName(file);
      return iv;
    }
    //! glimra --autoExit on the file as a user starts it, with its own HOME.
    static jorvak_test::RunResult autoExit(const std::string &file, jorvak_test::Environment env = {}) {
      jorvak_test::TestDirectory home("glimra-home-");
      env["HOME"] = home.path();
#ifdef GLIMRA_MESA_DRIVER
      // As the other program tests under the sanitizers: Mesa's driver stays loaded for the
      // leak report at exit.
      env["LD_PRELOAD"] = GLIMRA_ASAN_RUNTIME " " GLIMRA_MESA_DRIVER;
#endif
      return jorvak_test::run(GLIMRA_PROGRAM, {"--autoExit", file}, env);
    }
};

const char *cubeFile = "#Inventor V2.1 ascii\nSeparator { Cube { } }\n";

TEST_F(IvBodyTest, CubeFromTextPrunedColouredAndOutlined) {
  // The file pair read with the visualisation library and shown through the factory, so that
  // the body writes to the captured streams.
  show(readPair(fixture("ivbody")));
  auto *iv = dynamic_cast<GlimraGUI::IvBody *>(body("cube"));
  ASSERT_NE(iv, nullptr);
  // The node named "hidden" is gone, one line per node of its path below the scene.
  EXPECT_TRUE(nodes<SoCone>(iv).empty());
  const std::string start = "Removing the following node for IVBody from file '':\n  - Name: 'hidden'; Type: 'Cone'\n";
  EXPECT_NE(info->text().find(start), std::string::npos) << info->text();

  ASSERT_TRUE(glimra_test::waitUntil([&] { return edgesDone(); }));
  const std::string name = iv->getVisualObject()->getFullName();
  const std::string finishedLine = "Finished edge calculation for " + name + " and added to scene.";
  EXPECT_TRUE(glimra_test::waitUntil([&] { return info->text().find(finishedLine) != std::string::npos; }, 10000));
  const std::size_t started = info->text().find("Started edge calculation for " + name + " in a thread:");
  const std::size_t finished = info->text().find(finishedLine);
  EXPECT_NE(started, std::string::npos) << info->text();
  EXPECT_NE(finished, std::string::npos) << info->text();
  EXPECT_LT(started, finished);

  // The edges the worker found, against numpy's count over the same triangles.
  auto lines = findAll<SoIndexedLineSet>(iv->getOutLineSeparator());
  ASSERT_EQ(lines.size(), 2u);
  auto *faces = nodes<SoIndexedFaceSet>(iv).at(0);
  auto *coords = nodes<SoCoordinate3>(iv).at(0);
  std::vector<std::string> args{"edges", "0.5"};
  for (int i = 0; i < coords->point.getNum(); ++i)
    for (int k = 0; k < 3; ++k)
      args.push_back(std::to_string(coords->point[i][k]));
  args.push_back("--");
  for (int i = 0; i < faces->coordIndex.getNum(); ++i)
    if (faces->coordIndex[i] >= 0)
      args.push_back(std::to_string(faces->coordIndex[i]));
  const auto reference = jorvak_test::pythonLines(GLIMRA_SHAPE_REFERENCE, args);
  ASSERT_EQ(reference.at(0).size(), 2u);
  EXPECT_EQ(reference[0][0], "12");
  auto edgeCount = [](SoIndexedLineSet *l) {
    return std::count(l->coordIndex.getValues(0), l->coordIndex.getValues(0) + l->coordIndex.getNum(), -1);
  };
  EXPECT_EQ(edgeCount(lines[0]), std::stol(reference[0][0]));
  EXPECT_EQ(edgeCount(lines[1]), std::stol(reference[0][1]));

  // The scene's own material follows the body's colour: value 1 is red.
  auto *material = dynamic_cast<SoMaterial *>(SoNode::getByName("GlimraIvBodyMaterial"));
  ASSERT_NE(material, nullptr);
  iv->setColor(1);
  float h, s, v;
  material->diffuseColor[0].getHSVValue(h, s, v);
  EXPECT_NEAR(h, 0, 1e-6);
  EXPECT_GT(s, 0);
}

TEST_F(IvBodyTest, OneFileIsOneSceneUntilItIsWrittenAgain) {
  const std::string file = dir / "cube.iv";
  jorvak_test::writeFile(file, cubeFile);
  auto *a = place(fileBody("a", file));
  auto *b = place(fileBody("b", file));
  SoNode *sceneA = static_cast<SoSeparator *>(a->getBodySeparator()->getChild(a->getBodySeparator()->getNumChildren() - 1))->getChild(0);
  SoNode *sceneB = static_cast<SoSeparator *>(b->getBodySeparator()->getChild(b->getBodySeparator()->getNumChildren() - 1))->getChild(0);
  EXPECT_EQ(sceneA, sceneB);
  // A later write time reads the file again.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
  auto *c = place(fileBody("c", file));
  SoNode *sceneC = static_cast<SoSeparator *>(c->getBodySeparator()->getChild(c->getBodySeparator()->getNumChildren() - 1))->getChild(0);
  EXPECT_NE(sceneC, sceneA);
  // Other removal lists are another scene.
  auto pruned = fileBody("d", file);
  pruned->addRemoveNodesByType("Cube");
  auto *d = place(pruned);
  EXPECT_TRUE(nodes<SoCube>(d).empty());
  EXPECT_EQ(nodes<SoCube>(c).size(), 1u);
}

TEST_F(IvBodyTest, MissingAndBrokenFilesGiveAnEmptyBody) {
  const std::string missing = dir / "missing.iv", broken = dir / "broken.iv";
  jorvak_test::writeFile(broken, "#Inventor V2.1 ascii\nSeparator { NoSuchNode { } }\n");
  // Edges asked of the empty scene of a missing file: none, and the calculation ends.
  auto missingBody = fileBody("m", missing);
  missingBody->setCreaseEdges(0.5);
  auto *m = place(missingBody);
  EXPECT_NE(warn->text().find("IV file " + missing + " does not exist."), std::string::npos) << warn->text();
  auto *b = place(fileBody("b", broken));
  EXPECT_NE(warn->text().find("Failed to load IV file " + broken + "."), std::string::npos) << warn->text();
  ASSERT_TRUE(glimra_test::waitUntil([&] { return edgesDone(); }));
  for (auto *body : {m, b})
    EXPECT_EQ(nodes<SoFaceSet>(body).size() + nodes<SoIndexedFaceSet>(body).size(), 0u);
}

TEST_F(IvBodyTest, BodyDestroyedWhileItsEdgesAreComputedLeavesThePendingSet) {
  // A scene large enough that its edges are still being computed when the body goes.
  std::string text = "#Inventor V2.1 ascii\nSeparator { Complexity { value 1 } ";
  for (int i = 0; i < 20; ++i)
    text += "Translation { translation 1 0 0 } Sphere { } ";
  text += "}\n";
  auto iv = add<Glimra::IvBody>("busy");
  iv->setIvContent(text);
  iv->setCreaseEdges(0.1);
  GlimraGUI::Object *body = place(iv);
  EXPECT_EQ(window->pendingEdgeCalculations.size(), 1u);
  delete body;
  EXPECT_TRUE(edgesDone());
  glimra_test::processEventsFor(100);
}

// An unknown type name matches nothing, and Coin is never asked to load a library for it.
TEST_F(IvBodyTest, UnknownRemovalTypeOpensNoLibrary) {
  const std::string file = dir / "foo.glmrx";
  writePair("foo", [&](const std::shared_ptr<Glimra::Group> &top) {
    auto iv = add<Glimra::IvBody>("iv", top);
    iv->setIvContent(cubeFile);
    iv->addRemoveNodesByType("Foo");
    iv->setBoundaryEdges(true);
    return std::function<void()>();
  });
  auto result = autoExit(file, {{"LD_DEBUG", "libs"}});
  EXPECT_EQ(result.status, 0) << result.output.substr(0, 2000);
  ASSERT_NE(result.output.find("find library="), std::string::npos); // the loader's trace is on
  EXPECT_EQ(result.output.find("ibFoo"), std::string::npos);
  EXPECT_EQ(result.output.find("foo.so"), std::string::npos);
  // --autoExit waits for the edges: the finish line is written before the window closes.
  EXPECT_NE(result.output.find("Finished edge calculation for"), std::string::npos) << result.output.substr(0, 2000);
}

// A body whose file is missing is warned about: under --autoExit the status is then 1.
TEST_F(IvBodyTest, AutoExitAfterAWarningAboutTheDataFails) {
  const std::string missing = dir / "missing.iv";
  const std::string file = writePair("warned", [&](const std::shared_ptr<Glimra::Group> &top) {
    add<Glimra::IvBody>("iv", top)->setIvFileName(missing);
    return std::function<void()>();
  });
  auto result = autoExit(file);
  EXPECT_EQ(result.status, 1) << result.output.substr(0, 2000);
  EXPECT_NE(result.output.find("IV file " + missing + " does not exist."), std::string::npos)
    << result.output.substr(0, 2000);
  EXPECT_NE(result.output.find("the files hold data that could not be shown (named above)"), std::string::npos)
    << result.output.substr(0, 2000);
}

}
