// The viewer object base, the object factory and groups in a real main window.
#include <QAction>
#include <QSignalSpy>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoMatrixTransform.h>
#include <Inventor/nodes/SoSwitch.h>
#include "viewer/objects/body.h"
#include "viewer/objects/editors.h"
#include "viewer/objects/group.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/objects/shapes.h"
#include "viewer/tests/message_capture.h"
#include "viewer/tests/object_fixture.h"
#include "visualisation/cube.h"
#include "visualisation/nurbs_curve.h"
#include "visualisation/sphere.h"

namespace {

using glimra_test::ObjectTest;

// A visualisation class derived from one the factory knows: it matches none of them.
class SpecialCube : public Glimra::Cube {
  public:
    SpecialCube() = default;
    ~SpecialCube() override = default;
};

struct FactoryCase {
    const char *visualClass;
    std::function<std::shared_ptr<Glimra::Object>()> make;
    const char *viewerClass; // null: unknown
};

template<class T>
std::function<std::shared_ptr<Glimra::Object>()> maker() {
  return [] { return std::static_pointer_cast<Glimra::Object>(Glimra::ObjectFactory::create<T>()); };
}

class Factory : public ObjectTest, public testing::WithParamInterface<FactoryCase> {};

TEST_P(Factory, ExactClassGivesItsViewerClass) {
  const FactoryCase &c = GetParam();
  auto top = add<Glimra::Group>("top");
  auto obj = c.make();
  obj->setName("object");
  top->addObject(obj);
  glimra_test::MessageCapture warn(talvix::Atom::Warn);
  GlimraGUI::Object *viewer = show(top);
  ASSERT_NE(viewer, nullptr);
  EXPECT_STREQ(viewer->metaObject()->className(), "GlimraGUI::Group");
  if (c.viewerClass) {
    ASSERT_EQ(viewer->childCount(), 1);
    auto *child = dynamic_cast<GlimraGUI::Object *>(viewer->child(0));
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->metaObject()->className(), c.viewerClass);
    EXPECT_EQ(child->text(0), "object");
  } else {
    EXPECT_EQ(viewer->childCount(), 0);
    const std::string text = std::string("Unknown Glimra::Object: ") + c.visualClass;
    EXPECT_EQ(status(), text);
    EXPECT_NE(warn.text().find(text + "\n"), std::string::npos) << warn.text();
  }
}

INSTANTIATE_TEST_SUITE_P(
  ObjectModel, Factory,
  testing::Values(FactoryCase{"Glimra::Cube", maker<Glimra::Cube>(), "GlimraGUI::Cube"},
                  FactoryCase{"Glimra::Sphere", maker<Glimra::Sphere>(), "GlimraGUI::Sphere"},
                  FactoryCase{"Glimra::Group", [] {
                                auto g = Glimra::ObjectFactory::create<Glimra::Group>();
                                auto c = Glimra::ObjectFactory::create<Glimra::Cube>();
                                c->setName("inner");
                                g->setName("g");
                                g->addObject(c);
                                return std::static_pointer_cast<Glimra::Object>(g);
                              },
                              "GlimraGUI::Group"},
                  FactoryCase{"Glimra::NurbsCurve", maker<Glimra::NurbsCurve>(), "GlimraGUI::NurbsCurve"},
                  FactoryCase{"(anonymous namespace)::SpecialCube",
                              [] { return std::static_pointer_cast<Glimra::Object>(std::make_shared<SpecialCube>()); },
                              nullptr}),
  [](const testing::TestParamInfo<FactoryCase> &info) {
    std::string name = info.param.visualClass;
    name.erase(0, name.rfind(':') + 1);
    return name;
  });

TEST_F(ObjectTest, IndexInsertsAppendsAndRebuilds) {
  auto top = add<Glimra::Group>("top");
  add<Glimra::Cube>("a", top);
  auto b = add<Glimra::Cube>("b", top), c = add<Glimra::Cube>("c", top);
  GlimraGUI::Object *group = show(top);
  ASSERT_EQ(group->childCount(), 3);
  auto names = [group] {
    std::string s;
    for (int i = 0; i < group->childCount(); ++i)
      s += group->child(i)->text(0).toStdString();
    return s;
  };
  show(add<Glimra::Sphere>("x"), group, 0);
  EXPECT_EQ(names(), "xabc");
  show(add<Glimra::Sphere>("y"), group, 99);
  EXPECT_EQ(names(), "xabcy");

  // A rebuild at position 2 (-5) takes over the dialog of the live object with b's full name.
  auto *old = dynamic_cast<GlimraGUI::Object *>(group->child(2));
  GlimraGUI::PropertyDialog *dialog = old->getProperties();
  GlimraGUI::Object *rebuilt = show(b, group, -5);
  EXPECT_EQ(group->child(2), rebuilt);
  EXPECT_EQ(rebuilt->getClone(), old);
  EXPECT_EQ(rebuilt->getProperties(), dialog);
  EXPECT_EQ(dialog->getParentObject(), rebuilt);
  delete old; // as the rebuild does: the dialog stays with the new object
  EXPECT_EQ(rebuilt->getProperties(), dialog);
  // -2 appends and searches as well.
  GlimraGUI::Object *appended = show(c, group, -2);
  EXPECT_EQ(group->child(group->childCount() - 1), appended);
  EXPECT_NE(appended->getClone(), nullptr);
}

TEST_F(ObjectTest, DisabledGroupGreysItsChildrenButKeepsTheirSwitches) {
  auto top = add<Glimra::Group>("top");
  auto inner = add<Glimra::Group>("inner", top);
  add<Glimra::Cube>("cube", inner);
  inner->setEnable(false);
  GlimraGUI::Object *group = show(top);
  auto *innerItem = dynamic_cast<GlimraGUI::Object *>(group->child(0));
  auto *cube = dynamic_cast<GlimraGUI::Object *>(innerItem->child(0));
  ASSERT_NE(cube, nullptr);
  EXPECT_FALSE(innerItem->getEffectiveEnable());
  EXPECT_FALSE(cube->getEffectiveEnable());
  EXPECT_EQ(cube->data(0, Qt::UserRole).toBool(), false);
  EXPECT_EQ(innerItem->getObjectSwitch()->whichChild.getValue(), SO_SWITCH_NONE);
  EXPECT_EQ(cube->getObjectSwitch()->whichChild.getValue(), SO_SWITCH_ALL);
  EXPECT_EQ(cube->foreground(0).color(), QApplication::palette().color(QPalette::Disabled, QPalette::Text));
}

TEST_F(ObjectTest, EmptyInnerGroupIsSkippedAndNotCounted) {
  auto top = add<Glimra::Group>("top");
  add<Glimra::Group>("empty", top);
  for (const char *n : {"a", "b", "c", "d"})
    add<Glimra::Cube>(n, top);
  GlimraGUI::Object *group = show(top);
  EXPECT_EQ(group->childCount(), 4);
  EXPECT_TRUE(group->getInfo().endsWith("<b>Number of children:</b> 4")) << group->getInfo().toStdString();
}

TEST_F(ObjectTest, BoundingBoxAndHighlightSwapSharedNodes) {
  auto top = add<Glimra::Group>("top");
  auto cube = add<Glimra::Cube>("cube", top);
  cube->setLength(2);
  GlimraGUI::Object *group = show(top);
  auto *body = dynamic_cast<GlimraGUI::Object *>(group->child(0));
  SoSwitch *bboxSwitch = nullptr;
  for (SoSwitch *s : findAll<SoSwitch>(window->boundingBoxRoot))
    if (hasChildBelow(s, window->bboxColor) || hasChildBelow(s, window->highlightColor))
      bboxSwitch = s; // the last object's box: the cube's
  ASSERT_NE(bboxSwitch, nullptr);
  EXPECT_EQ(bboxSwitch->whichChild.getValue(), SO_SWITCH_NONE);

  body->setHighlight(true);
  EXPECT_EQ(bboxSwitch->whichChild.getValue(), SO_SWITCH_ALL);
  EXPECT_TRUE(hasChildBelow(bboxSwitch, window->highlightColor));
  EXPECT_FALSE(hasChildBelow(bboxSwitch, window->bboxColor));
  // The box fits the cube of side 2 (times 1.05).
  auto *box = find<SoCube>(bboxSwitch);
  ASSERT_NE(box, nullptr);
  EXPECT_NEAR(box->width.getValue(), 2.1, 1e-5);
  body->setHighlight(false);
  EXPECT_EQ(bboxSwitch->whichChild.getValue(), SO_SWITCH_NONE);

  // With the dialog open, setBoundingBox checks its action without the editor's signal.
  GlimraGUI::PropertyDialog *dialog = body->getProperties();
  GlimraGUI::BoolEditor *editor = nullptr;
  for (GlimraGUI::Editor *e : dialog->getEditors())
    if (auto *b = dynamic_cast<GlimraGUI::BoolEditor *>(e); b && b->getAction()->objectName() == "Object::boundingBox")
      editor = b;
  ASSERT_NE(editor, nullptr);
  QSignalSpy spy(editor, &GlimraGUI::BoolEditor::stateChanged);
  body->setBoundingBox(true);
  EXPECT_TRUE(editor->getAction()->isChecked());
  EXPECT_EQ(spy.count(), 0);
  EXPECT_TRUE(cube->getBoundingBox());
  EXPECT_EQ(bboxSwitch->whichChild.getValue(), SO_SWITCH_ALL);
  EXPECT_TRUE(hasChildBelow(bboxSwitch, window->bboxColor));
}

// Many highlights at once (an element's every instance) find their objects in one walk of the
// scene: the boxes are those that one search per object gives, for a disabled object and one
// in an inner group too, and they stay right when a sibling comes in before them.
TEST_F(ObjectTest, HighlightsSetTogetherMeasureAsSearchesOneByOne) {
  auto top = add<Glimra::Group>("top");
  struct Placed {
      const char *name;
      double length, x, y, z;
      bool inner, enabled;
  };
  const Placed placed[] = {{"a", 1, 1, 0, 0, false, true},
                           {"b", 2, 0, 3, 0, false, false},
                           {"c", 3, 0, 0, -2, true, true},
                           {"d", 0.5, -1, -1, 4, false, true}};
  auto inner = add<Glimra::Group>("inner", top);
  for (const Placed &p : placed) {
    auto cube = add<Glimra::Cube>(p.name, p.inner ? inner : top);
    cube->setLength(p.length);
    cube->setInitialTranslation(p.x, p.y, p.z);
    cube->setEnable(p.enabled);
  }
  GlimraGUI::Object *group = show(top);
  std::vector<GlimraGUI::Object *> cubes;
  GlimraGUI::Utils::visitTreeWidgetItems<GlimraGUI::Object *>(group, [&cubes](GlimraGUI::Object *o) {
    if (o->childCount() == 0)
      cubes.push_back(o);
  });
  ASSERT_EQ(cubes.size(), 4u);
  // Every shown box's size and placement, in the order of the box root.
  auto boxes = [this] {
    std::vector<std::vector<float>> all;
    for (SoSwitch *s : findAll<SoSwitch>(window->boundingBoxRoot)) {
      auto *cube = find<SoCube>(s);
      if (s->whichChild.getValue() != SO_SWITCH_ALL)
        continue;
      auto *place = find<SoMatrixTransform>(s);
      if (!cube || !place)
        continue;
      std::vector<float> box{cube->width.getValue(), cube->height.getValue(), cube->depth.getValue()};
      const SbMatrix &m = place->matrix.getValue();
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
          box.push_back(m[i][j]);
      all.push_back(box);
    }
    return all;
  };
  for (GlimraGUI::Object *o : cubes)
    o->setHighlight(true);
  const std::vector<std::vector<float>> searched = boxes();
  ASSERT_EQ(searched.size(), 4u);
  for (GlimraGUI::Object *o : cubes)
    o->setHighlight(false);
  for (SoCube *c : findAll<SoCube>(window->boundingBoxRoot))
    c->width = c->height = c->depth = 0;
  for (SoMatrixTransform *t : findAll<SoMatrixTransform>(window->boundingBoxRoot))
    t->matrix = SbMatrix::identity();

  // Every cube switched in one call; each says so afterwards.
  auto highlightAll = [&cubes](bool shown) {
    std::vector<std::pair<GlimraGUI::Object *, bool>> all;
    for (GlimraGUI::Object *o : cubes)
      all.emplace_back(o, shown);
    GlimraGUI::Object::setHighlights(all);
    for (GlimraGUI::Object *o : cubes)
      EXPECT_EQ(o->getHighlight(), shown) << o->text(0).toStdString();
  };
  highlightAll(true);
  EXPECT_EQ(boxes(), searched);

  // A new first child shifts every path below the group; a box measured again is the same.
  auto first = add<Glimra::Cube>("first");
  first->setLength(7);
  top->addObject(first);
  show(first, group, 0);
  for (GlimraGUI::Object *o : cubes)
    GlimraGUI::Object::nodeSensorCB(o, nullptr);
  EXPECT_EQ(boxes(), searched);
  // Switched off, the objects let go of what they kept; one that goes while shown as well.
  delete cubes[0];
  cubes.erase(cubes.begin());
  highlightAll(false);
}

// An object that goes takes its switches out of the scene and the box root, and a body its
// entry of the body map: alone, and with the group it is in, whose part of the scene goes
// before its children do.
TEST_F(ObjectTest, AnObjectThatGoesTakesItsSwitchesWithIt) {
  const std::size_t sceneSwitches = findAll<SoSwitch>(window->sceneRoot).size();
  const std::size_t fixedBoxes = findAll<SoSwitch>(window->boundingBoxRoot).size();
  const std::size_t bodies = GlimraGUI::Body::bodyMap().size();
  auto top = add<Glimra::Group>("top");
  auto inner = add<Glimra::Group>("inner", top);
  for (const char *n : {"a", "b"})
    add<Glimra::Cube>(n, inner);
  add<Glimra::Cube>("c", top);
  GlimraGUI::Object *group = show(top);
  const auto boxes = [&] { return findAll<SoSwitch>(window->boundingBoxRoot).size() - fixedBoxes; };
  ASSERT_EQ(boxes(), 5u); // top, inner, a, b, c
  ASSERT_EQ(GlimraGUI::Body::bodyMap().size(), bodies + 3);

  auto *innerItem = dynamic_cast<GlimraGUI::Object *>(group->child(0));
  ASSERT_NE(innerItem, nullptr);
  auto *a = dynamic_cast<GlimraGUI::Object *>(innerItem->child(0));
  ASSERT_NE(a, nullptr);
  const std::size_t withA = findAll<SoSwitch>(window->sceneRoot).size();
  const std::size_t ofA = findAll<SoSwitch>(a->getObjectSwitch()).size() + 1; // and its box
  delete a;
  EXPECT_EQ(boxes(), 4u);
  EXPECT_EQ(GlimraGUI::Body::bodyMap().size(), bodies + 2);
  EXPECT_EQ(findAll<SoSwitch>(window->sceneRoot).size(), withA - ofA);

  delete group;
  EXPECT_EQ(boxes(), 0u);
  EXPECT_EQ(GlimraGUI::Body::bodyMap().size(), bodies);
  EXPECT_EQ(findAll<SoSwitch>(window->sceneRoot).size(), sceneSwitches);
}

TEST_F(ObjectTest, BoundingBoxOfNothingIsEmpty) {
  GlimraGUI::Object *group = show(add<Glimra::Group>("top"));
  // An empty group added by hand (as "Create new Object" does): an item without geometry.
  GlimraGUI::Object *obj = show(add<Glimra::Group>("lonely"), group);
  obj->setHighlight(true);
  SoCube *box = nullptr;
  for (SoSwitch *s : findAll<SoSwitch>(window->boundingBoxRoot))
    if (s->whichChild.getValue() == SO_SWITCH_ALL)
      box = find<SoCube>(s);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->width.getValue(), 0);
  EXPECT_EQ(box->depth.getValue(), 0);
}

TEST_F(ObjectTest, CubeInfoTextHasPathAndClassLines) {
  auto top = add<Glimra::Group>("top");
  add<Glimra::Cube>("box", top);
  GlimraGUI::Object *group = show(top);
  auto *cube = dynamic_cast<GlimraGUI::Object *>(group->child(0));
  const QString info = cube->getInfo();
  EXPECT_TRUE(info.startsWith("<b>Path:</b> top/box<br/>")) << info.toStdString();
  const QString classLine = QString("<b>Class:</b> <img src=\"%1/cube.svg\" width=\"16\" height=\"16\"/> Cube")
                              .arg(QString::fromStdString(GlimraGUI::Utils::getIconPath().string()));
  EXPECT_TRUE(info.contains(classLine)) << info.toStdString();
}

TEST_F(ObjectTest, DeleteObjectRemovesItsNodes) {
  auto top = add<Glimra::Group>("top");
  add<Glimra::Cube>("a", top);
  add<Glimra::Cube>("b", top);
  GlimraGUI::Object *group = show(top);
  auto *a = dynamic_cast<GlimraGUI::Object *>(group->child(0));
  SoSwitch *sw = a->getObjectSwitch();
  sw->ref();
  a->getProperties(); // the dialog goes with the object
  a->deleteObjectSlot();
  EXPECT_EQ(group->childCount(), 1);
  EXPECT_FALSE(hasChildBelow(window->sceneRoot, sw));
  sw->unref();
  // The visualisation object stays in its group.
  EXPECT_EQ(top->getObjects().size(), 2u);
}

}
