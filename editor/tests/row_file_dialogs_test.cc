// The small dialogs: the row editors of the state, transition and plot-feature tables (and the
// tables opening them), the file dialogs of imports, exports and FMUs, and the text, source
// and template dialogs the window opens.
#include "editor/core/namespaces.h"
#include "editor/dialogs/file_dialogs.h"
#include "editor/dialogs/row_dialogs.h"
#include "editor/tests/model_fixture.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/file_widget.h"
#include "editor/widgets/small_dialogs.h"
#include "editor/widgets/table_widgets.h"
#include "editor/widgets/values/variable_widget.h"
#include "editor/widgets/xml_editor_widget.h"
#include <fstream>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTreeWidget>

using namespace jorvakgui_test;
namespace G = JorvakGUI;

namespace {

// Drives each dialog or table through its setters, child widgets and hand-emitted signals, then
// compares what the getters return. A row is compared as one vector of texts, so a wrong column
// order fails as clearly as a wrong text. The table tests open a dialog with addRow or editRow,
// fetch it through getRowDialog and end it with accept or reject, and only accept may change the
// row. The file dialog tests depend on the project path their fixture gives the window. The three
// namespace texts are what the plot-feature rows are expected to carry in their last column.
const QString kernel = QString::fromStdString(G::JORVAK.getNamespaceURI());
const QString control = QString::fromStdString(G::JORVAKCONTROL.getNamespaceURI());
const QString flexible = QString::fromStdString(G::JORVAKFLEX.getNamespaceURI());

using Row = std::vector<QString>;

class RowDialogsTest : public ModelTest {};

TEST_F(RowDialogsTest, StateDialogReadsPlaceholdersAndTheChosenForm) {
  G::StateDialog d;
  EXPECT_EQ(d.windowTitle(), "State dialog");
  // The inner quotes are part of the text: a state name is kept as a quoted string, and the row
  // holds name, then value.
  EXPECT_EQ(d.getRow(), (Row{"\"name\"", "0"}));
  d.setRow({"\"on\"", "2"});
  EXPECT_EQ(d.getRow(), (Row{"\"on\"", "2"}));
  d.reset();
  EXPECT_EQ(d.getRow(), (Row{"\"name\"", "0"}));
  // In the expression editor the value is kept verbatim.
  auto *choice = dynamic_cast<G::ChoiceWidget *>(d.getValueRow()->getWidgetVirtual());
  ASSERT_NE(choice, nullptr);
  choice->getComboBox()->setCurrentIndex(1);
  // The line break would reveal a reader that trims or joins lines.
  d.setValue("1+\n2");
  EXPECT_EQ(d.getValue(), "1+\n2");
}

TEST_F(RowDialogsTest, TransitionDialogKeepsShownTextsAndResetsToTheFirstState) {
  G::TransitionDialog d(nullptr);
  EXPECT_EQ(d.windowTitle(), "Transition dialog");
  // A row is source, destination, signal and value. Without a list of states the first two are
  // empty.
  EXPECT_EQ(d.getRow(), (Row{"", "", "", "0"}));
  d.setStringList({"A", "B"});
  EXPECT_EQ(d.getSource(), "A");
  // "C" is not in the list and is shown all the same. Setting the list again must not replace it
  // by an entry of the list.
  d.setSource("C");
  EXPECT_EQ(d.getSource(), "C");
  d.setStringList({"A", "B"});
  EXPECT_EQ(d.getSource(), "C");
  d.setRow({"B", "X", "../Link[s]", "0.5"});
  EXPECT_EQ(d.getRow(), (Row{"B", "X", "../Link[s]", "0.5"}));
  d.reset();
  // Both states go back to the first entry, so the destination becomes "A" too, although "X" was
  // never in the list.
  EXPECT_EQ(d.getRow(), (Row{"A", "A", "", "0"}));
}

TEST_F(RowDialogsTest, PlotFeatureNamespaceFollowsTheChosenEntry) {
  // With an empty name the dialog offers all three feature types; with a given name, as for the
  // frame dialog below, it offers that one alone.
  G::PlotFeatureDialog d{Plexary::FQN()};
  EXPECT_EQ(d.getRow(), (Row{"plotFeatureRecursive", "position", G::trueLiteral(), kernel}));
  EXPECT_EQ(d.getTypeChoice()->findChild<QComboBox *>()->count(), 3);
  struct Case {
    const char *value;
    QString ns;
  };
  // The dialog starts in the kernel namespace, and each case moves to a different one (flexible,
  // control, kernel), so a namespace that stayed behind would fail.
  for (const Case &c : {Case{"nodalStress", flexible}, Case{"signal", control}, Case{"energy", kernel}}) {
    QComboBox *values = d.getValueChoice()->findChild<QComboBox *>();
    values->setCurrentIndex(values->findText(c.value));
    EXPECT_EQ(d.getNamespace(), c.ns) << c.value;
  }
  // A set text is shown, but the namespace is the current entry's until it is set itself.
  d.getValueChoice()->findChild<QComboBox *>()->setCurrentIndex(21);
  // Picked from the list, this same value gave the flexible namespace in the loop above. Set as
  // text it selects no entry, so the kernel namespace stays.
  d.setValue("nodalStress");
  EXPECT_EQ(d.getValue(), "nodalStress");
  EXPECT_EQ(d.getNamespace(), kernel);
  d.setNamespace(flexible);
  EXPECT_EQ(d.getNamespace(), flexible);
  // Type, value and namespace all differ from the defaults by now, so the reset has each of them
  // to undo.
  d.setType("plotFeature");
  d.reset();
  EXPECT_EQ(d.getRow(), (Row{"plotFeatureRecursive", "position", G::trueLiteral(), kernel}));

  G::PlotFeatureDialog frame(G::JORVAK % "plotFeatureFrameC");
  QComboBox *types = frame.getTypeChoice()->findChild<QComboBox *>();
  ASSERT_EQ(types->count(), 1);
  EXPECT_EQ(frame.getType(), "plotFeatureFrameC");
  // "x" is not the offered type; reset must return to the name given to the constructor.
  frame.setType("x");
  frame.reset();
  EXPECT_EQ(frame.getType(), "plotFeatureFrameC");
}

// Add and Edit of the tables open their row dialog; OK writes its texts into the row.
TEST_F(RowDialogsTest, TablesEditRowsInTheirDialogs) {
  G::StateWidget states;
  // The spy listens from before addRow, so the single signal counted after accept covers the whole
  // sequence of adding, editing and confirming.
  QSignalSpy changed(&states, &G::Widget::widgetChanged);
  states.addRow();
  auto *stateDialog = dynamic_cast<G::StateDialog *>(states.getRowDialog());
  ASSERT_NE(stateDialog, nullptr);
  // addRow has already returned while the dialog is visible and modal, so the table opens it
  // without waiting for an answer. A blocking call would never let the test reach this line.
  EXPECT_TRUE(stateDialog->isVisible());
  EXPECT_TRUE(stateDialog->isModal());
  EXPECT_EQ(stateDialog->getRow(), (Row{"New state", "0"}));
  stateDialog->setName("\"S1\"");
  stateDialog->accept();
  EXPECT_EQ(states.row(0), (Row{"\"S1\"", "0"}));
  EXPECT_EQ(changed.count(), 1);
  // Cancel leaves the row as it was.
  states.editRow();
  // This is still the pointer fetched after addRow: the test relies on the table using one dialog
  // for adding and editing.
  stateDialog->setName("\"other\"");
  stateDialog->reject();
  EXPECT_EQ(states.row(0), (Row{"\"S1\"", "0"}));

  G::TransitionWidget transitions;
  // Three states are needed to see the default of a new row: it leads from the second to the
  // third, not from the first.
  transitions.setStringList({"S1", "S2", "S3"});
  transitions.addRow();
  auto *transitionDialog = dynamic_cast<G::TransitionDialog *>(transitions.getRowDialog());
  ASSERT_NE(transitionDialog, nullptr);
  EXPECT_EQ(transitionDialog->getRow(), (Row{"S2", "S3", "New signal", "0"}));
  transitionDialog->setDestination("S1");
  transitionDialog->accept();
  EXPECT_EQ(transitions.row(0), (Row{"S2", "S1", "New signal", "0"}));

  G::PlotFeatureWidget features;
  features.addRow();
  auto *featureDialog = dynamic_cast<G::PlotFeatureDialog *>(features.getRowDialog());
  ASSERT_NE(featureDialog, nullptr);
  EXPECT_EQ(featureDialog->getValue(), "position");
  // The entry is chosen in the combo box and not with setValue, because only a chosen entry brings
  // its namespace along, which is checked in column 3.
  QComboBox *values = featureDialog->getValueChoice()->findChild<QComboBox *>();
  values->setCurrentIndex(values->findText("nodalStress"));
  featureDialog->accept();
  EXPECT_EQ(features.row(0)[1], "nodalStress");
  EXPECT_EQ(features.row(0)[3], flexible);
}

class FileDialogsTest : public ModelTest {
  protected:
    // Relative model names are looked up beside the project, so the project is placed in the
    // directory that touch writes to.
    FileDialogsTest() { window.setProjectFilePath(QString::fromStdString(dir / "Project.jvkx")); }
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // dialog looks for it.
    void touch(const std::string &name) { std::ofstream(dir / name) << "<x/>"; }
};

TEST(ParameterFiles, NextToLastLetterBecomesP) {
  // The letter is replaced whatever it is: "car.xml" gives "car.xpl" and "ab" gives "pb". Names
  // shorter than two letters have none to replace and come back unchanged.
  const std::vector<std::pair<QString, QString>> cases = {
    {"car.jvkmx", "car.jvkpx"}, {"car.xml", "car.xpl"}, {"a", "a"}, {"", ""}, {"ab", "pb"}};
  for (const auto &[model, parameter] : cases)
    EXPECT_EQ(G::parameterFileOf(model), parameter) << model.toStdString();
}

TEST_F(FileDialogsTest, LoadModelProposesTheParameterFileBesideTheProject) {
  touch("car.jvkpx");
  touch("car.xpl");
  G::LoadModelDialog d("Import/Reference Model-Element");
  EXPECT_EQ(d.windowTitle(), "Import/Reference Model-Element");
  EXPECT_FALSE(d.getParameterRow()->isActive());
  struct Case {
    const char *model;
    QString parameter;
    bool active;
  };
  // A parameter file is proposed only if it exists. "car.jvkmxx" would lead to "car.jvkmpx", which
  // was not created, so the field is emptied and the rows switch off. Hits and misses alternate to
  // test the change in both directions.
  for (const Case &c : {Case{"car.jvkmx", "car.jvkpx", true}, Case{"car.jvkmxx", "", false},
                        Case{"car.xml", "car.xpl", true}, Case{"", "", false}}) {
    d.getModelFile()->setFile(c.model);
    EXPECT_EQ(d.getParameterFile()->getFile(), c.parameter) << c.model;
    EXPECT_EQ(d.getParameterRow()->isActive(), c.active) << c.model;
    EXPECT_EQ(d.getParameterOptionRow()->isActive(), c.active) << c.model;
    EXPECT_EQ(d.getParameterFileName(), c.parameter) << c.model;
  }
  // The parameter rows go together; the reference choice is read whatever they show.
  emit d.getParameterRow()->clicked(true);
  EXPECT_TRUE(d.getParameterOptionRow()->isActive());
  emit d.getParameterOptionRow()->clicked(false);
  EXPECT_FALSE(d.getParameterRow()->isActive());
  d.getReferenceParameterButton()->setChecked(true);
  EXPECT_TRUE(d.referenceParameter());
  EXPECT_EQ(d.getParameterFileName(), "");
  EXPECT_FALSE(d.referenceModel());
}

TEST_F(FileDialogsTest, SaveModelParameterFileFollowsTheModelFile) {
  // Without parameters the dialog has no parameter row at all: the getter returns null, while the
  // file name can still be asked for and is empty.
  G::SaveModelDialog without("Export Model-Element", "/p/car.jvkmx", false);
  EXPECT_EQ(without.getParameterRow(), nullptr);
  EXPECT_EQ(without.getModelFileName(), "/p/car.jvkmx");
  EXPECT_EQ(without.getParameterFileName(), "");
  G::SaveModelDialog with("Export Model-Element", "/p/car.jvkmx", true);
  EXPECT_EQ(with.getParameterFileName(), "/p/car.jvkpx");
  // A parameter file chosen by hand lasts only until the model file changes; then the name is
  // derived anew and "own" is replaced by "bus".
  with.getParameterFile()->setFile("/p/own.jvkpx");
  with.getModelFile()->setFile("/p/bus.jvkmx");
  EXPECT_EQ(with.getParameterFileName(), "/p/bus.jvkpx");
  with.getParameterRow()->setActive(false);
  EXPECT_EQ(with.getParameterFileName(), "");

  G::LoadParameterDialog load;
  EXPECT_EQ(load.windowTitle(), "Import/Reference Parameters");
  EXPECT_FALSE(load.referenceParameter());
  G::SaveParameterDialog save("/p/car.jvkpx");
  EXPECT_EQ(save.windowTitle(), "Export Parameters");
  EXPECT_EQ(save.getParameterFileName(), "/p/car.jvkpx");
}

TEST_F(FileDialogsTest, FmuDefaultsToModelExchangeUncompressed) {
  G::CreateFMUDialog d("/p/Project.fmu");
  EXPECT_EQ(d.windowTitle(), "Create FMU file");
  EXPECT_EQ(d.getFileName(), "/p/Project.fmu");
  EXPECT_FALSE(d.cosim());
  EXPECT_TRUE(d.nocompress());
  d.getCosimButton()->setChecked(true);
  // nocompress is the inverse of this box, so checking it turns the answer to false.
  d.getCompression()->setChecked(true);
  EXPECT_TRUE(d.cosim());
  EXPECT_FALSE(d.nocompress());
}

TEST_F(FileDialogsTest, TextSourceAndTemplateDialogs) {
  G::TextEditDialog readOnly("Release notes", "text", true);
  EXPECT_EQ(readOnly.getButtonBox()->buttons().size(), 1);
  EXPECT_NE(readOnly.getButtonBox()->button(QDialogButtonBox::Ok), nullptr);
  G::TextEditDialog editable("Text", "text", false);
  EXPECT_EQ(editable.getButtonBox()->buttons().size(), 3);
  // Reset empties the text; it does not bring back the one given to the constructor.
  editable.reset();
  EXPECT_EQ(editable.getText(), "");

  // With no template there is nothing to open, so the button is disabled and the row is -1.
  // Otherwise the first row is selected from the start.
  G::NewProjectFromTemplateDialog none({});
  EXPECT_FALSE(none.getButtonBox()->button(QDialogButtonBox::Open)->isEnabled());
  EXPECT_EQ(none.getSelectedRow(), -1);
  G::NewProjectFromTemplateDialog two({"a", "b"});
  EXPECT_TRUE(two.getButtonBox()->button(QDialogButtonBox::Open)->isEnabled());
  EXPECT_EQ(two.getSelectedRow(), 0);

  // Lines count from 0 and are limited to the last one: the text has blocks 0 to 3, so 2 marks
  // <c/> and 99 marks block 3.
  for (const auto &[line, block] : std::vector<std::pair<int, int>>{{0, 0}, {2, 2}, {99, 3}}) {
    G::SourceCodeDialog source("<a>\n<b/>\n<c/>\n</a>", true);
    source.resize(400, 300);
    source.show();
    source.highlightLine(line);
    const QList<QTextEdit::ExtraSelection> marks = source.getEditor()->getEditor()->extraSelections();
    ASSERT_EQ(marks.size(), 1) << line;
    EXPECT_EQ(marks[0].cursor.blockNumber(), block) << line;
    EXPECT_EQ(marks[0].format.background().color(), QColor(Qt::yellow).lighter(160));
  }
}

}
