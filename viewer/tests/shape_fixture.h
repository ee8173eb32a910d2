#ifndef GLIMRAGUI_TESTS_SHAPE_FIXTURE_H
#define GLIMRAGUI_TESTS_SHAPE_FIXTURE_H

// The rigid shapes' fixture files (written by write_fixtures into the test directory) opened in
// a real main window; their viewer objects found by name, their nodes by type.

#include <QTreeWidget>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <cmath>
#include <string>
#include <vector>
#include "testsupport/child_process.h"
#include "viewer/objects/rigid_body.h"
#include "viewer/tests/message_capture.h"
#include "viewer/tests/object_fixture.h"

namespace glimra_test {

class ShapeTest : public ObjectTest {
  public:
    //! The window's message streams (which the files it opens adopt) are captured.
    void SetUp() override {
      info = std::make_unique<MessageCapture>(talvix::Atom::Info);
      warn = std::make_unique<MessageCapture>(talvix::Atom::Warn);
      ObjectTest::SetUp();
    }
    void TearDown() override {
      ObjectTest::TearDown();
      window.reset();
      warn.reset();
      info.reset();
    }
    //! Writes every fixture into the test directory.
    void writeFixtures() {
      if (written)
        return;
      auto result = jorvak_test::run(GLIMRA_FIXTURE_WRITER, {dir.path()});
      ASSERT_EQ(result.status, 0) << result.output;
      written = true;
    }
    std::string fixture(const std::string &name) {
      writeFixtures();
      return dir / (name + ".glmrx");
    }
    //! Opens the fixture file in the window (as the file menu does).
    void open(const std::string &name) { ASSERT_TRUE(window->openFile(fixture(name))); }
    //! The viewer object of the visualisation object named name (null when there is none).
    static GlimraGUI::Object *objectNamed(GlimraGUI::MainWindow &w, const std::string &name) {
      GlimraGUI::Object *found = nullptr;
      GlimraGUI::Utils::visitTreeWidgetItems<GlimraGUI::Object *>(
        w.objectTree->invisibleRootItem(), [&](GlimraGUI::Object *o) {
          if (o->getVisualObject()->getName() == name)
            found = o;
        });
      return found;
    }
    //! The viewer object of obj below a shown top-level group (bodies live in files' groups).
    GlimraGUI::RigidBody *place(const std::shared_ptr<Glimra::Object> &obj) {
      if (!group) {
        groupVisual = add<Glimra::Group>("top");
        group = show(groupVisual);
      }
      groupVisual->addObject(obj);
      auto *b = dynamic_cast<GlimraGUI::RigidBody *>(show(obj, group));
      EXPECT_NE(b, nullptr);
      return b;
    }
    GlimraGUI::RigidBody *body(const std::string &name) {
      auto *b = dynamic_cast<GlimraGUI::RigidBody *>(objectNamed(*window, name));
      EXPECT_NE(b, nullptr) << name;
      return b;
    }
    //! The nodes of type T of the body's shape (its body separator, outline included, the
    //! frame symbols left out); with symbols, those of the frame symbols only.
    template<class T>
    static std::vector<T *> nodes(GlimraGUI::RigidBody *b, bool symbols = false) {
      SoSearchAction sa;
      sa.setType(T::getClassTypeId());
      sa.setSearchingAll(true);
      sa.setInterest(SoSearchAction::ALL);
      sa.apply(b->getBodySeparator());
      std::vector<T *> all;
      for (int i = 0; i < sa.getPaths().getLength(); ++i) {
        const SoPath *p = sa.getPaths()[i];
        bool inSymbol = false;
        for (int k = 0; k < p->getLength(); ++k)
          inSymbol = inSymbol || dynamic_cast<GlimraGUI::SoSepNoPickNoBBox *>(p->getNode(k)) != nullptr;
        if (inSymbol == symbols)
          all.push_back(static_cast<T *>(p->getTail()));
      }
      return all;
    }
    //! The summed area of the triangles that node generates.
    static double triangleArea(SoNode *node) {
      double area = 0;
      SoCallbackAction action;
      action.addTriangleCallback(SoShape::getClassTypeId(),
                                 [](void *data, SoCallbackAction *, const SoPrimitiveVertex *a,
                                    const SoPrimitiveVertex *b, const SoPrimitiveVertex *c) {
                                   const SbVec3f u = b->getPoint() - a->getPoint(), v = c->getPoint() - a->getPoint();
                                   *static_cast<double *>(data) += u.cross(v).length() / 2;
                                 },
                                 &area);
      action.apply(node);
      return area;
    }
    static bool nearRel(double a, double b, double scale) { return std::abs(a - b) <= 1e-6 * scale; }

    std::unique_ptr<MessageCapture> info, warn;
    std::shared_ptr<Glimra::Group> groupVisual;
    GlimraGUI::Object *group{nullptr};

  private:
    bool written{false};
};

}

#endif
