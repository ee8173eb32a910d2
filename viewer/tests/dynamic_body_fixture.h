#ifndef GLIMRAGUI_TESTS_DYNAMIC_BODY_FIXTURE_H
#define GLIMRAGUI_TESTS_DYNAMIC_BODY_FIXTURE_H

// Helpers of the tests of the deformable and dynamic bodies: viewer objects found in the tree,
// reference values from NumPy, the rebuild after an edit, a view grabbed in the top camera.

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <QTreeWidget>
#include "testsupport/child_process.h"
#include "testsupport/python_reference.h"
#include "viewer/objects/editors.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/tests/object_fixture.h"

namespace glimra_test {

//! The first viewer object of class T below root (depth first), or null.
template<class T>
T *findObject(QTreeWidgetItem *root) {
  for (int i = 0; i < root->childCount(); ++i) {
    if (auto *t = dynamic_cast<T *>(root->child(i)))
      return t;
    if (T *t = findObject<T>(root->child(i)))
      return t;
  }
  return nullptr;
}

//! The reference values of one case of dynamic_bodies_reference.py: name to its numbers.
inline std::map<std::string, std::vector<double>> reference(const std::string &caseName) {
  std::map<std::string, std::vector<double>> values;
  for (const auto &line : jorvak_test::pythonLines(GLIMRA_DYNAMIC_REFERENCE, {caseName}))
    if (!line.empty())
      for (std::size_t i = 1; i < line.size(); ++i)
        values[line[0]].push_back(std::stod(line[i]));
  return values;
}

//! |actual - expected| within 1e-6 of |expected| (or 1e-6 near 0).
inline ::testing::AssertionResult relNear(double actual, double expected) {
  if (std::abs(actual - expected) <= 1e-6 * std::max(1.0, std::abs(expected)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

//! The nth editor of class E of the dialog.
template<class E>
E *nthEditor(GlimraGUI::PropertyDialog *dialog, int nth = 0) {
  for (GlimraGUI::Editor *e : dialog->getEditors())
    if (auto *x = dynamic_cast<E *>(e); x && nth-- == 0)
      return x;
  return nullptr;
}

//! Selects old, opens its dialog, runs edit on it and checks the rebuild in place: a new
//! object at the same tree position, with the same visualisation object, the same open
//! dialog and the selection kept. Returns the new object.
inline GlimraGUI::Object *editAndExpectRebuild(GlimraGUI::MainWindow &window, GlimraGUI::Object *old,
                                               const std::function<void(GlimraGUI::PropertyDialog *)> &edit) {
  QTreeWidgetItem *item = old;
  QTreeWidgetItem *parent = item->parent() ? item->parent() : window.objectTree->invisibleRootItem();
  const int index = parent->indexOfChild(old);
  const auto visual = old->getVisualObject();
  window.objectTree->setCurrentItem(old);
  old->setSelected(true);
  GlimraGUI::PropertyDialog *dialog = old->getProperties();
  dialog->openDialogSlot();
  edit(dialog);
  auto *rebuilt = dynamic_cast<GlimraGUI::Object *>(parent->child(index));
  EXPECT_NE(rebuilt, old);
  if (!rebuilt)
    return nullptr;
  EXPECT_EQ(rebuilt->getVisualObject(), visual);
  EXPECT_EQ(dialog->getParentObject(), rebuilt);
  EXPECT_EQ(rebuilt->getProperties(), dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(rebuilt->isSelected());
  EXPECT_EQ(window.objectTree->currentItem(), rebuilt);
  return rebuilt;
}

//! An object test whose window is made by the test (for the screenshot arguments).
class DynamicBodyTest : public ObjectTest {
  public:
    void SetUp() override {}
    //! ObjectTest::writePair, and the written file validated against the build's schema.
    std::string writePair(const std::string &name,
                          const std::function<std::function<void()>(const std::shared_ptr<Glimra::Group> &)> &build) {
      const std::string file = ObjectTest::writePair(name, build);
      const auto result = jorvak_test::run("xmllint", {"--noout", "--schema", GLIMRA_SCHEMA, file});
      EXPECT_EQ(result.status, 0) << result.output;
      return file;
    }
    void openWindow(const std::list<std::string> &args = {}) { make(args); }
    //! A window of the screenshot arguments showing file, at frame.
    QImage screenshot(const std::string &file, unsigned frame) {
      make(screenshotArgs({file}));
      showWindow();
      setFrame(frame);
      return grabView();
    }
};

//! World (x, y) of the plane z = 0 to its pixel in the screenshots' top view.
inline QPoint topViewPixel(double x, double y) {
  return QPoint(static_cast<int>(std::lround(50 * (x + 3))), static_cast<int>(std::lround(150 - 50 * y)));
}

}

#endif
