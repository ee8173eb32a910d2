// Property dialogs and their editors: writing the visualisation object, rebuilding the viewer
// object in place (dialog, selection and current item kept), the context-menu actions, and the
// translation and rotation editor across a rebuild.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <Inventor/engines/SoTransformVec3f.h>
#include <Inventor/SoDB.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/sensors/SoSensorManager.h>
#include <cmath>
#include "viewer/objects/editors.h"
#include "viewer/objects/group.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/objects/rigid_body.h"
#include "viewer/tests/object_fixture.h"
#include "viewer/objects/trans_rot_editor.h"
#include "visualisation/cube.h"
#include "visualisation/cylinder.h"

namespace {

using glimra_test::ObjectTest;

// Shows a group of three bodies with the cylinder in the middle, so a rebuilt body put back at
// either end of the group would be noticed. An edit may replace a viewer object while the
// visualisation object behind it stays the same; the tests therefore hold on to the dialog and the
// visualisation object, and look the viewer object up again.
class EditorTest : public ObjectTest {
  protected:
    void SetUp() override {
      ObjectTest::SetUp();
      top = add<Glimra::Group>("top");
      add<Glimra::Cube>("first", top);
      cylinder = add<Glimra::Cylinder>("cyl", top);
      add<Glimra::Cube>("last", top);
      group = show(top);
      // Expanding reaches only items already in the tree, so it has to follow show().
      window->objectTree->expandAll();
    }
    // Looks the child up at each call, so after a rebuild it gives the new object where a stored
    // pointer would still name the old one. Null if the child is no viewer object.
    GlimraGUI::Object *item(int i) { return dynamic_cast<GlimraGUI::Object *>(group->child(i)); }
    // Counts from 0 among the editors that cast to E, in the dialog's order. The count goes down
    // only on a successful cast, because && stops before nth--: with nth = 1 the first match
    // compares 1 and leaves 0, the second is returned. Null when there are fewer matches.
    template<class E>
    static E *editor(GlimraGUI::PropertyDialog *dialog, int nth = 0) {
      for (GlimraGUI::Editor *e : dialog->getEditors())
        if (auto *x = dynamic_cast<E *>(e); x && nth-- == 0)
          return x;
      return nullptr;
    }
    // Finds an action by its exact object name, not by the text shown in the menu; null if there
    // is none.
    static QAction *action(GlimraGUI::PropertyDialog *dialog, const QString &name) {
      for (QAction *a : dialog->getActions())
        if (a->objectName() == name)
          return a;
      return nullptr;
    }
    std::shared_ptr<Glimra::Group> top;
    std::shared_ptr<Glimra::Cylinder> cylinder;
    // Set once in SetUp: when the group itself is rebuilt, the new object must be fetched from the
    // tree.
    GlimraGUI::Object *group{nullptr};
};

TEST_F(EditorTest, HeightEditedKeepsDialogPlaceAndSelection) {
  GlimraGUI::Object *old = item(1);
  // Being current and being selected are separate states of a tree item, so both are set here and
  // both are checked on the rebuilt one.
  window->objectTree->setCurrentItem(old);
  old->setSelected(true);
  GlimraGUI::PropertyDialog *dialog = old->getProperties();
  dialog->openDialogSlot();
  // Point size, line width, colour limits, transparency, scaling, radius, height.
  auto *height = editor<GlimraGUI::FloatEditor>(dialog, 7);
  ASSERT_NE(height, nullptr);
  height->getSpinBox()->setValue(2.5);
  EXPECT_DOUBLE_EQ(cylinder->getHeight(), 2.5);
  // The rebuild has happened by the time setValue() returns, with no event loop in between. From
  // here on old serves only as an address to compare with.
  GlimraGUI::Object *rebuilt = item(1);
  EXPECT_NE(rebuilt, old);
  EXPECT_EQ(group->childCount(), 3);
  EXPECT_EQ(rebuilt->getVisualObject(), cylinder);
  EXPECT_EQ(dialog->getParentObject(), rebuilt);
  EXPECT_EQ(rebuilt->getProperties(), dialog);
  EXPECT_EQ(rebuilt->getClone(), nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(rebuilt->isSelected());
  EXPECT_EQ(window->objectTree->currentItem(), rebuilt);
  EXPECT_FALSE(item(0)->isSelected());
  // The new dialog value is shown and a further edit rebuilds again.
  EXPECT_DOUBLE_EQ(height->getSpinBox()->value(), 2.5);
  height->getSpinBox()->setValue(3);
  EXPECT_DOUBLE_EQ(cylinder->getHeight(), 3);
  EXPECT_EQ(dialog->getParentObject(), item(1));
}

// The context action outlives the body it was made for: after a rebuild it carries the camera
// with the rebuilt body.
TEST_F(EditorTest, CameraFollowsTheRebuiltBody) {
  GlimraGUI::Object *old = item(1);
  GlimraGUI::PropertyDialog *dialog = old->getProperties();
  dialog->openDialogSlot();
  editor<GlimraGUI::FloatEditor>(dialog, 7)->getSpinBox()->setValue(2.5);
  ASSERT_NE(item(1), old);
  QAction *follow = dialog->getContextMenu()->actions().back();
  ASSERT_EQ(follow->text(), "Move camera with this body");
  follow->trigger();
  EXPECT_TRUE(window->cameraPosition->vector.isConnected());
}

// The second top-level group makes the position meaningful: were the rebuilt group appended,
// "other" would move up to index 0.
TEST_F(EditorTest, TopLevelRebuildKeepsItsPosition) {
  auto other = add<Glimra::Group>("other");
  add<Glimra::Cube>("c", other);
  show(other);
  GlimraGUI::PropertyDialog *dialog = group->getProperties();
  auto *draw = editor<GlimraGUI::BoolEditor>(dialog, 0);
  draw->getAction()->trigger(); // "Draw object" off
  EXPECT_FALSE(top->getEnable());
  auto *rebuilt = dynamic_cast<GlimraGUI::Object *>(window->objectTree->topLevelItem(0));
  EXPECT_EQ(rebuilt->getVisualObject(), top);
  EXPECT_EQ(dialog->getParentObject(), rebuilt);
  // Switching off keeps the object's switch node in the scene and hides what is below it by
  // selecting no child.
  EXPECT_TRUE(hasChildBelow(window->sceneRoot, rebuilt->getObjectSwitch()));
  EXPECT_EQ(rebuilt->getObjectSwitch()->whichChild.getValue(), SO_SWITCH_NONE);
}

TEST_F(EditorTest, BoundingBoxEditorWritesWithoutRebuild) {
  GlimraGUI::Object *first = item(0);
  GlimraGUI::PropertyDialog *dialog = first->getProperties();
  QAction *bbox = action(dialog, "Object::boundingBox");
  ASSERT_NE(bbox, nullptr);
  auto *bboxEditor = editor<GlimraGUI::BoolEditor>(dialog, 1);
  // The spy has to be connected before the trigger, or the single emission would be missed.
  QSignalSpy spy(bboxEditor, &GlimraGUI::BoolEditor::stateChanged);
  bbox->trigger();
  EXPECT_TRUE(first->getVisualObject()->getBoundingBox());
  // The same pointer as before means that no rebuild took place.
  EXPECT_EQ(item(0), first);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_TRUE(spy[0][0].toBool());
}

TEST_F(EditorTest, DrawStyleComboAndMenuActionsAgree) {
  GlimraGUI::PropertyDialog *dialog = item(0)->getProperties();
  auto *combo = editor<GlimraGUI::ComboBoxEditor>(dialog);
  ASSERT_NE(combo, nullptr);
  QAction *lines = action(dialog, "Body::drawStyle::lines");
  QAction *points = action(dialog, "Body::drawStyle::points");
  QAction *filled = action(dialog, "Body::drawStyle::filled");
  EXPECT_TRUE(filled->isChecked());
  // The combo's indices are 0 filled, 1 lines, 2 points; this direction goes from combo to
  // actions, the trigger below from action to combo.
  combo->getComboBox()->setCurrentIndex(2);
  EXPECT_TRUE(points->isChecked());
  EXPECT_FALSE(filled->isChecked() || lines->isChecked());
  lines->trigger();
  EXPECT_EQ(combo->getComboBox()->currentIndex(), 1);
  auto visual = std::static_pointer_cast<Glimra::Body>(item(0)->getVisualObject());
  EXPECT_EQ(visual->getDrawMethod(), Glimra::Body::lines);
  // The property actions sit between "Properties..." and the context actions.
  QList<QAction *> menu = dialog->getContextMenu()->actions();
  EXPECT_EQ(menu.front()->text(), "Properties...");
  // Stays -1 if the entry is missing; the comparison below then fails, since indexOf() is never
  // less than -1.
  int deleteObject = -1;
  for (int i = 0; i < menu.size(); ++i)
    if (menu[i]->text() == "Delete Object")
      deleteObject = i;
  EXPECT_LT(menu.indexOf(lines), deleteObject);
  EXPECT_LT(menu.indexOf(action(dialog, "Object::draw")), menu.indexOf(lines));
  EXPECT_EQ(menu.back()->text(), "Move camera with this body");
}

// The value written is the shown one times the factor: a length of pi/2 shows as 90, and entering
// 45 writes 45 * pi/180 = pi/4. The cube's length merely serves as a number to bind.
TEST_F(EditorTest, AngleFactorShowsDegreesWritesRadians) {
  GlimraGUI::PropertyDialog *dialog = item(0)->getProperties();
  auto *e = new GlimraGUI::FloatEditor(dialog, QIcon(), "angle");
  e->setFactor(M_PI / 180);
  auto visual = std::static_pointer_cast<Glimra::Cube>(item(0)->getVisualObject());
  visual->setLength(M_PI / 2);
  e->setGlimraParameter(visual, &Glimra::Cube::getLength, &Glimra::Cube::setLength);
  EXPECT_NEAR(e->getSpinBox()->value(), 90, 1e-6);
  e->getSpinBox()->setValue(45);
  EXPECT_NEAR(visual->getLength(), M_PI / 4, 1e-8);
}

TEST_F(EditorTest, RebuiltBodyHandsItsGroupToTheTakenOverEditor) {
  GlimraGUI::PropertyDialog *dialog = item(0)->getProperties();
  auto *transRot = editor<GlimraGUI::TransRotEditor>(dialog);
  ASSERT_NE(transRot, nullptr);
  EXPECT_TRUE(hasChildBelow(item(0)->getObjectSeparator(), transRot->getRotation()));
  // A rebuild (the cube's length) replaces the body; the editor must still move the new one.
  editor<GlimraGUI::FloatEditor>(dialog, 6)->getSpinBox()->setValue(3);
  auto *rebuilt = dynamic_cast<GlimraGUI::RigidBody *>(item(0));
  ASSERT_EQ(rebuilt->getProperties(), dialog);
  EXPECT_TRUE(hasChildBelow(rebuilt->getObjectSeparator(), transRot->getRotation()));
  // Box 0 is the first rotation component, entered in degrees and stored in radians: 90 becomes
  // pi/2.
  transRot->getRotationBox(0)->setValue(90);
  auto visual = std::static_pointer_cast<Glimra::RigidBody>(rebuilt->getVisualObject());
  EXPECT_NEAR(visual->getInitialRotation()[0], M_PI / 2, 1e-6);
  EXPECT_EQ(item(0), rebuilt); // no rebuild for the initial pose
}

// A part that is off is not in the scene at all; turned on from the dialog (which rebuilds the
// body) it is drawn: each adds the coordinates of its lines to what the traversal reaches.
TEST_F(EditorTest, PartsTurnedOnAfterLoadAreDrawn) {
  auto drawnCoordinates = [](GlimraGUI::Object *o) {
    SoSearchAction sa; // switches that are off are not searched
    sa.setType(SoCoordinate3::getClassTypeId());
    sa.setInterest(SoSearchAction::ALL);
    sa.apply(o->getObjectSeparator());
    return sa.getPaths().getLength();
  };
  EXPECT_EQ(drawnCoordinates(item(0)), 0);
  const char *parts[] = {"RigidBody::localFrame", "RigidBody::referenceFrame", "RigidBody::paht",
                         "Body::shilouetteEdge"};
  // Parts turned on stay on through the later rebuilds, so the expected count climbs from 1 to 4.
  int shown = 0;
  for (const char *part : parts) {
    // Fetched anew in each round, because the previous trigger replaced the body.
    QAction *a = action(item(0)->getProperties(), part);
    ASSERT_NE(a, nullptr) << part;
    a->trigger();
    ASSERT_TRUE(a->isChecked()) << part;
    // Runs the pending delay sensors by hand, as no event loop is turning here.
    SoDB::getSensorManager()->processDelayQueue(false);
    EXPECT_EQ(drawnCoordinates(item(0)), ++shown) << part;
  }
  // The path follows the frames shown.
  window->frameField->setValue(0);
  SoDB::getSensorManager()->processDelayQueue(false);
  auto *body = dynamic_cast<GlimraGUI::RigidBody *>(item(0));
  ASSERT_NE(body, nullptr);
  EXPECT_NO_THROW(body->update());
}

TEST_F(EditorTest, RefusedNameLeavesTheGroupUnchanged) {
  auto *g = dynamic_cast<GlimraGUI::Group *>(group);
  // Enter an empty name and accept: the group refuses it.
  auto *timer = new QTimer;
  // newObjectSlot() returns only once its dialog is closed, so the answer must come from a timer
  // firing in the dialog's own event loop. It polls every 10 ms until the dialog is visible. The
  // timer is released with deleteLater() because it is still emitting its signal at that moment.
  QObject::connect(timer, &QTimer::timeout, [timer]() {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->windowTitle() == "Create new Object") {
        d->findChild<QLineEdit *>()->setText("");
        d->accept();
        timer->deleteLater();
      }
  });
  timer->start(10);
  g->newObjectSlot();
  // The refusal must leave both sides alone: the items in the tree and the objects in the
  // visualisation group.
  EXPECT_EQ(group->childCount(), 3);
  EXPECT_EQ(top->getObjects().size(), 3u);
  EXPECT_EQ(status(), "object to add must have a name");
}

}
