// The separators that are never picked or never counted in bounding boxes, and the engine that
// inverts a rotation.
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/SoOutput.h>
#include <Inventor/SoPath.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoSeparator.h>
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
