// The property dialog frame: tabs, buttons, closing, the kept geometry and the stretch of rows.
#include "editor/core/solver.h"
#include "editor/dialogs/property_dialog.h"
#include "editor/dialogs/solvers/solver_property_dialog.h"
#include "editor/tests/values_fixture.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/values/value_factories.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include <algorithm>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace JorvakGUI;
using namespace xercesc;

namespace jorvakgui_test {

namespace {

std::vector<QString> tabNames(const PropertyDialog &d) {
  std::vector<QString> names;
  for (int i = 0; i < d.getTabWidget()->count(); ++i)
    names.push_back(d.getTabWidget()->tabText(i));
  return names;
}

// A dialog as the derived ones build theirs: a tab appended first, two inserted before it.
class TabbedDialog : public PropertyDialog {
  public:
    // The index counts the tabs present at the time of the call. "Comment" is alone at first,
    // "General" moves in front of it and "Initial conditions" goes between them, so a change in
    // the order of these calls changes the row of tabs.
    TabbedDialog() : PropertyDialog("Test") {
      addTab("Comment");
      addTab("General", 0);
      addTab("Initial conditions", 1);
    }
    void updateWidget() override { ++resized; }
    int resized = 0;
};

// Reads the first text of its item's element into `seen`.
class ReadingDialog : public EmbedItemPropertyDialog {
  public:
    using EmbedItemPropertyDialog::EmbedItemPropertyDialog;
    DOMElement *initializeUsingXML(DOMElement *e) override {
      seen = Plexary::X()%e->getTextContent();
      return e;
    }
    std::string seen;
};

// A widget whose typed text cannot be written while `error` is set.
class UnwritableWidget : public Widget {
  public:
    QString getEditError() const override { return error; }
    QString error;
};

}

using PropertyDialogTest = ValuesTest;

TEST_F(PropertyDialogTest, TabsButtonsAndClosing) {
  TabbedDialog d;
  EXPECT_EQ(tabNames(d), (std::vector<QString>{"General", "Initial conditions", "Comment"}));
  std::vector<QDialogButtonBox::StandardButton> buttons;
  for (QAbstractButton *b : d.getButtonBox()->buttons())
    buttons.push_back(d.getButtonBox()->standardButton(b));
  // QDialogButtonBox arranges its buttons by the platform's layout, so both lists are sorted and
  // the set of buttons is compared, not their places.
  std::sort(buttons.begin(), buttons.end());
  std::vector<QDialogButtonBox::StandardButton> expected{QDialogButtonBox::Ok, QDialogButtonBox::Cancel,
                                                         QDialogButtonBox::Apply, QDialogButtonBox::Help};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(buttons, expected);
  EXPECT_EQ(d.getResizeButton()->text(), "Resize");
  d.getResizeButton()->click();
  EXPECT_EQ(d.resized, 1) << "Resize runs the dialog's own updateWidget";

  // The spies are connected before the first click, since a QSignalSpy records just the signals
  // sent after it was made.
  QSignalSpy apply(&d, &PropertyDialog::apply), help(&d, &PropertyDialog::showXMLHelp),
    finished(&d, &QDialog::finished);
  d.show();
  d.setCancel(false);
  EXPECT_FALSE(d.getCancel());
  d.close();
  EXPECT_TRUE(d.isVisible()) << "no close while Cancel is disabled";
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_TRUE(d.isVisible()) << "nor by Escape";
  d.getButtonBox()->button(QDialogButtonBox::Apply)->click();
  d.getButtonBox()->button(QDialogButtonBox::Help)->click();
  EXPECT_EQ(apply.count(), 1);
  EXPECT_EQ(help.count(), 1);
  EXPECT_TRUE(d.isVisible()) << "Apply keeps the dialog open";
  EXPECT_EQ(finished.count(), 0);
  // With Cancel enabled again, the same close() now takes effect and ends the dialog with
  // finished(Rejected), the way the Cancel path does. The count of 0 above shows that the refused
  // attempts sent nothing.
  d.setCancel(true);
  d.close();
  EXPECT_FALSE(d.isVisible());
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
}

TEST_F(PropertyDialogTest, OkAcceptsAndAnUnknownTabIsRefused) {
  TabbedDialog d;
  QSignalSpy finished(&d, &QDialog::finished);
  d.show();
  d.getButtonBox()->button(QDialogButtonBox::Ok)->click();
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
  EXPECT_THROW(d.addToTab("Nowhere", new QWidget), std::invalid_argument);
}

// Text a widget cannot write would be lost by applying: Apply and OK refuse and say why, the
// dialog stays open; once mended both work again.
TEST_F(PropertyDialogTest, ApplyAndOkAreRefusedWhileAWidgetCannotWriteItsText) {
  TabbedDialog d;
  // The row goes into the layout of the tab and so gets a parent inside the dialog, which deletes
  // it. The pointer stays usable here because d lives to the end of the test.
  auto *row = new UnwritableWidget;
  d.addToTab("General", row);
  row->error = "Cube: line 1, column 7: expected '>'";
  QSignalSpy apply(&d, &PropertyDialog::apply), finished(&d, &QDialog::finished);
  d.show();
  for (auto button : {QDialogButtonBox::Apply, QDialogButtonBox::Ok}) {
    d.getButtonBox()->button(button)->click();
    // click() has to return while the message is still shown, so the box may not block in a loop
    // of its own. It is found as a child of the dialog.
    auto *box = d.findChild<QMessageBox *>();
    ASSERT_NE(box, nullptr) << "button " << button;
    EXPECT_EQ(box->text(), row->error);
    EXPECT_EQ(box->windowTitle(), "Test");
    // Deleted at once, so the search in the next round cannot find the box of the round before,
    // and the last check of the test can expect none.
    delete box;
  }
  EXPECT_EQ(apply.count(), 0);
  EXPECT_EQ(finished.count(), 0);
  EXPECT_TRUE(d.isVisible());

  row->error.clear();
  d.getButtonBox()->button(QDialogButtonBox::Apply)->click();
  EXPECT_EQ(apply.count(), 1);
  d.getButtonBox()->button(QDialogButtonBox::Ok)->click();
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
  EXPECT_EQ(d.findChild<QMessageBox *>(), nullptr);
}

// Each kind of dialog keeps the size a user gave it, and only that: a size it chose itself
// is not kept, and another kind opens at its own.
TEST_F(PropertyDialogTest, EachKindOfDialogKeepsOnlyTheSizeAUserGaveIt) {
  // The settings are shared by the tests of the program, so a geometry kept by an earlier dialog
  // has to go before the first size is checked.
  QSettings().remove("propertydialog");
  // The key holds the class name without its namespace, so dialogs of one class share an entry and
  // other classes do not touch it.
  const char *const key = "propertydialog/TabbedDialog/geometry";
  {
    TabbedDialog d;
    d.show();
    EXPECT_EQ(d.size(), d.sizeShowingRows().expandedTo(d.minimumSizeHint())) << "nothing kept yet: its rows shown";
    d.hide();
  }
  EXPECT_FALSE(QSettings().contains(key)) << "a size the dialog chose is no user's";
  {
    TabbedDialog d;
    d.show();
    d.resize(640, 480);
    // A resize may reach the window later than the call, so the test waits up to five seconds for
    // it. Hiding the dialog before that could keep the old size.
    EXPECT_TRUE(QTest::qWaitFor([&d] { return d.size() == QSize(640, 480); }, 5000));
    d.hide();
  }
  QSettings().sync();
  EXPECT_TRUE(QSettings().contains(key));
  {
    TabbedDialog again;
    again.show();
    EXPECT_EQ(again.size(), QSize(640, 480));
  }
  // Another dialog class, opened while 640 x 480 is still kept for TabbedDialog, has to come up at
  // the size its own rows ask for.
  DOPRI5Integrator solver;
  SolverPropertyDialog other(&solver);
  other.show();
  EXPECT_NE(other.size(), QSize(640, 480));
  EXPECT_EQ(other.size(), other.sizeShowingRows().expandedTo(other.minimumSizeHint()));
}

TEST_F(PropertyDialogTest, ARowsStretchFollowsItsWidget) {
  TabbedDialog d;
  ScalarWidgetFactory factory("0", UnitLists(2), UnitIndices(2, 0), "0");
  auto *choice = new ChoiceWidget(&factory, QBoxLayout::RightToLeft, 5);
  auto *first = new ExtWidget("First", new ChoiceWidget(&factory, QBoxLayout::RightToLeft, 5));
  auto *row = new ExtWidget("Value", choice);
  d.addToTab("General", first);
  d.addToTab("General", row);
  QVBoxLayout *column = d.getTabLayout("General");
  ASSERT_EQ(column->count(), 3) << "two rows above the stretch";
  EXPECT_EQ(column->itemAt(0)->widget(), first);
  EXPECT_EQ(column->itemAt(1)->widget(), row);
  EXPECT_EQ(column->stretch(1), 0);
  // No call on the dialog follows this switch: the row's new stretch hint has to reach the column
  // by itself. Row 0 holds the same kind of widget but was not switched, so its stretch stays 0.
  choice->defineWidget(1);  // the expression editor asks for room
  EXPECT_GT(row->getStretchHint(), 0);
  EXPECT_EQ(column->stretch(1), row->getStretchHint());
  EXPECT_EQ(column->stretch(0), 0);
}

TEST_F(PropertyDialogTest, ToWidgetReadsTheItemsElementAtTheTimeOfTheCall) {
  DOPRI5Integrator solver;
  solver.setXMLElement(root("<a" + xmlns() + ">before</a>"));
  ReadingDialog d("Element Properties", &solver);
  // The element is exchanged between the making of the dialog and toWidget. A dialog that kept the
  // pointer from its construction would read "before" here.
  solver.setXMLElement(root("<b" + xmlns() + ">after</b>"));
  d.toWidget();
  EXPECT_EQ(d.seen, "after");
  d.fromWidget();  // the base writes nothing
  EXPECT_EQ(serialize(solver.getXMLElement()).find("after") != std::string::npos, true);
}

}
