// The separators that are never picked or never counted in bounding boxes, and the engine that
// inverts a rotation.
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/SoOutput.h>
#include <Inventor/SoPath.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include "viewer/scene/custom_nodes.h"
#include "viewer/tests/coin_helpers.h"

namespace {

using namespace GlimraGUI;

SoCube *cube(float size) {
  auto *c = new SoCube;
  c->width = c->height = c->depth = size;
  return c;
}

// A cube of size 2 under the separator kind S, in front of a camera looking down -z.
template<class S>
bool picked() {
  auto *root = new SoSeparator;
  root->ref();
  auto *camera = new SoOrthographicCamera;
  camera->position.setValue(0, 0, 10);
  camera->height = 4;
  root->addChild(camera);
  auto *sep = new S;
  sep->addChild(cube(2));
  root->addChild(sep);
  SoRayPickAction pick{SbViewportRegion(100, 100)};
  pick.setPoint(SbVec2s(50, 50));
  pick.apply(root);
  const bool hit = pick.getPickedPoint() != nullptr;
  root->unref();
  return hit;
}

TEST(CustomNodes, NoPickSeparatorsAreNeverHit) {
  EXPECT_TRUE(picked<SoSeparator>());
  EXPECT_FALSE(picked<SoSepNoPick>());
  EXPECT_FALSE(picked<SoSepNoPickNoBBox>());
}

template<class S>
float maxX() {
  auto *root = new SoSeparator;
  root->ref();
  auto *big = new S;
  big->addChild(cube(100));
  root->addChild(big);
  root->addChild(cube(2));
  const float x2 = glimra_test::boundingBox(root).getMax()[0];
  root->unref();
  return x2;
}

TEST(CustomNodes, OnlyNoBBoxSeparatorLeavesBoundingBoxes) {
  EXPECT_FLOAT_EQ(maxX<SoSepNoPickNoBBox>(), 1);
  EXPECT_FLOAT_EQ(maxX<SoSepNoPick>(), 50);
}

// The box of one object below a separator that is left out of boxes.
TEST(CustomNodes, PathThroughNoBBoxSeparatorIsMeasured) {
  auto *root = new SoSepNoPickNoBBox;
  root->ref();
  auto *object = new SoSeparator;
  object->addChild(cube(2));
  root->addChild(cube(100));
  root->addChild(object);
  SoPath *path = new SoPath(root);
  path->ref();
  path->append(object);
  EXPECT_FLOAT_EQ(glimra_test::boundingBox(path).getMax()[0], 1);
  path->unref();
  root->unref();
}

TEST(CustomNodes, WrittenAsTheirBaseClasses) {
  auto *root = new SoSepNoPickNoBBox;
  root->ref();
  root->addChild(new SoSepNoPick);
  root->addChild(new SoBaseColorHeavyOverride);
  const std::string text = glimra_test::writeToString(root);
  EXPECT_EQ(text.find("NoPick"), std::string::npos) << text;
  EXPECT_EQ(text.find("Override"), std::string::npos) << text;
  const auto second = text.find("Separator", text.find("Separator") + 1);
  EXPECT_NE(second, std::string::npos) << text;
  EXPECT_NE(text.find("BaseColor", second), std::string::npos) << text;
  root->unref();
}

// A scene root with the scene's rotation and translation and one body: a moved cube of size 2
// (radius sqrt(3) about its point) with a colour, at x = 10.
struct SceneRootFixture : testing::Test {
    SceneRootFixture() {
      root->ref();
      root->addChild(sceneRotation);
      root->addChild(sceneTranslation);
      root->setSceneTransform(sceneRotation, sceneTranslation);
      auto *body = new SoSeparator;
      body->addChild(color);
      body->addChild(move);
      content->addChild(shape);
      body->addChild(content);
      root->addChild(body);
      move->translation.setValue(10, 0, 0);
      root->addMover(move, content);
    }
    ~SceneRootFixture() override { root->unref(); }
    float maxX() { return glimra_test::boundingBox(root).getMax()[0]; }

    SoSceneRoot *root = new SoSceneRoot;
    SoRotation *sceneRotation = new SoRotation;
    SoTranslation *sceneTranslation = new SoTranslation;
    SoBaseColor *color = new SoBaseColor;
    SoTranslation *move = new SoTranslation;
    SoSeparator *content = new SoSeparator;
    SoCube *shape = cube(2);
};

// While the body moves and changes colour the box is kept (it may be larger than the scene,
// never smaller); a change of the shape, or forgetting the box, measures the scene as it is.
TEST_F(SceneRootFixture, KeepsItsBoxWhileBodiesMoveInsideIt) {
  EXPECT_FLOAT_EQ(maxX(), 11);
  move->translation.setValue(5, 0, 0);
  color->rgb.setValue(1, 0, 0);
  EXPECT_TRUE(root->isBoxKept());
  EXPECT_FLOAT_EQ(maxX(), 11);
  move->translation.setValue(20, 0, 0);
  EXPECT_TRUE(root->isBoxKept());
  EXPECT_GE(maxX(), 21);
  EXPECT_FLOAT_EQ(maxX(), 20 + std::sqrt(3.0f));

  shape->width = 4;
  EXPECT_FALSE(root->isBoxKept());
  EXPECT_FLOAT_EQ(maxX(), 22);
  move->translation.setValue(0, 0, 0);
  EXPECT_FLOAT_EQ(maxX(), 22);
  root->forgetBox();
  EXPECT_FLOAT_EQ(maxX(), 2);
}

// The box of one object (a path through the root) is measured, whatever box the root keeps.
TEST_F(SceneRootFixture, BoxOfAPathIsMeasured) {
  EXPECT_FLOAT_EQ(maxX(), 11);
  move->translation.setValue(0, 0, 0);
  SoPath *path = new SoPath(root);
  path->ref();
  path->append(root->getNumChildren() - 1);
  EXPECT_FLOAT_EQ(glimra_test::boundingBox(path).getMax()[0], 1);
  path->unref();
}

// The scene's transformation (the camera following a body) applies to the moves; a change of
// it measures the scene again. Children added measure it again too.
TEST_F(SceneRootFixture, MovesFollowTheSceneTransformation) {
  sceneTranslation->translation.setValue(0, 5, 0);
  sceneRotation->rotation.setValue(SbVec3f(0, 0, 1), float(M_PI / 2));
  EXPECT_FALSE(root->isBoxKept());
  // (10, 5, 0) turned by 90 degrees about z: (-5, 10, 0).
  EXPECT_NEAR(glimra_test::boundingBox(root).getMax()[1], 11, 1e-5);
  move->translation.setValue(30, 5, 0);
  EXPECT_TRUE(root->isBoxKept());
  EXPECT_NEAR(glimra_test::boundingBox(root).getMax()[1], 30 + std::sqrt(3.0f), 1e-5);
  root->addChild(cube(100));
  EXPECT_FALSE(root->isBoxKept());
  EXPECT_NEAR(glimra_test::boundingBox(root).getMax()[1], 50, 1e-3);
}

struct EngineCase {
    SbRotation in, out;
};

class TransposeEngine : public testing::TestWithParam<EngineCase> {};

TEST_P(TransposeEngine, OutputIsInverse) {
  auto *engine = new SoTransposeEngine;
  engine->ref();
  auto *rotation = new SoRotation;
  rotation->ref();
  rotation->rotation.connectFrom(&engine->outRotation);
  engine->inRotation = GetParam().in;
  EXPECT_TRUE(rotation->rotation.getValue().equals(GetParam().out, 1e-6f));
  rotation->unref();
  engine->unref();
}

INSTANTIATE_TEST_SUITE_P(
  CustomNodes, TransposeEngine,
  testing::Values(EngineCase{SbRotation::identity(), SbRotation::identity()},
                  EngineCase{SbRotation(SbVec3f(0, 0, 1), M_PI / 2), SbRotation(SbVec3f(0, 0, 1), -M_PI / 2)},
                  EngineCase{SbRotation(SbVec3f(1, 2, 3), 0.7f), SbRotation(SbVec3f(1, 2, 3), -0.7f)}),
  [](const testing::TestParamInfo<EngineCase> &info) { return std::to_string(info.index); });

}
