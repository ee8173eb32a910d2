// The floating-frame bodies' dialogs on a project read as the window reads one: the sizes that
// follow the numbers of modes and nodes, the order the rows are written in (validated by the
// schemas), the two forms of a data family, frame K's settings and the flexible body tool.
#include "editor/tests/element_dialogs_fixture.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/kinds.h"
#include "editor/dialogs/elements/ffr_body_dialogs.h"
#include "editor/flexiblebodytool/wizard/flexible_body_tool.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/fedata/data_arrays.h"
#include "editor/widgets/file_widget.h"
#include "editor/widgets/table_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/tests/fake_main_window.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include <QPushButton>

using namespace JorvakGUI;
using namespace xercesc;

namespace jorvakgui_test {

namespace {

const std::string flex = Plexary::jorvakFlexibleBodyURI;

// The given body becomes the only child of the objects element, which is why the tests can fetch
// it as object 0. The jv prefix is declared here so that a body may use it, as the
// enableGlimraFrameK text with its jv:size does further down.
std::string model(const std::string &body) {
  return "<x:JorvakProject name='Project'" + xmlns() + " xmlns:jv='" + Plexary::jorvakURI +
         "'><pv:evaluator>octave</pv:evaluator><DynamicSystemSolver name='S'><frames/><contours/><groups/><objects>" +
         body +
         "</objects><links/><constraints/><observers/><environments><JorvakEnvironment><accelerationOfGravity>"
         "[0;0;-9.81]</accelerationOfGravity></JorvakEnvironment></environments></DynamicSystemSolver>"
         "<DOPRI5Integrator><startTime>0</startTime><endTime>1</endTime><plotStepSize>1e-2</plotStepSize>"
         "</DOPRI5Integrator></x:JorvakProject>";
}

// A free motion along three axes and about three axes. It counts for six relative coordinates, the
// 6 that the sizes expected below build on.
const std::string motion = "<f:stateDependentTranslation><TranslationAlongAxesXYZ/></f:stateDependentTranslation>"
                           "<f:stateDependentRotation><RotationAboutAxesXYZ/></f:stateDependentRotation>";

// The f prefix is declared on the element itself, so the content must use it for its own children.
// The content comes after frames and contours; an element that the schema wants before them, such
// as generalizedInitialPosition, cannot be passed in this way.
std::string body(const std::string &kind, const std::string &content) {
  return "<f:" + kind + " xmlns:f='" + flex + "' name='F'><f:frames/><f:contours/>" + content + "</f:" + kind + ">";
}

// Rows x cols of the first value inside a row.
std::pair<int, int> sizeOf(const ExtWidget *r) {
  // The pointer is used unchecked, so the row must hold at least one physical variable. With
  // several values in the row only the first is measured; use cells() to see them all.
  auto *v = r->getFirstWidget<PhysicalVariableWidget>();
  return {v->rows(), v->cols()};
}

// Null if the row holds something other than a choice. The callers dereference the result at once,
// so pass only rows of data families that have two forms.
ChoiceWidget *choiceOf(const ExtWidget *r) { return dynamic_cast<ChoiceWidget *>(r->getWidgetVirtual()); }

// The user picks a form.
void choose(ExtWidget *r, int form) { choiceOf(r)->getComboBox()->setCurrentIndex(form); }

// What the cell form holds: per cell its rows x cols, in reading order (grids row by row).
std::vector<std::pair<int, int>> cells(const ExtWidget *r) {
  // Stays empty when the stacked form is shown, because neither cast below then matches. An empty
  // result therefore means either no cells yet or the other form.
  std::vector<std::pair<int, int>> s;
  // The widget inside the choice is the one of the form picked at the moment, so the same row
  // gives different results before and after choose().
  Widget *w = choiceOf(r)->getWidgetVirtual();
  if (auto *a = dynamic_cast<OneDimArrayWidget *>(w))
    for (ExtWidget *e : a->getEntries())
      s.push_back(sizeOf(e));
  if (auto *g = dynamic_cast<TwoDimMatArrayWidget *>(w))
    for (const auto &row : g->getCells())
      for (ExtWidget *e : row)
        s.push_back(sizeOf(e));
  return s;
}

// The expected value for cells(): times(3, 3, 2) is three cells of 3 x 2. The round brackets
// matter, since they select the constructor that takes a count and a value to repeat.
std::vector<std::pair<int, int>> times(int n, int rows, int cols) { return std::vector<std::pair<int, int>>(n, {rows, cols}); }

}

class FfrBodyDialogTest : public ElementDialogTest {
  protected:
    Object *loadBody(const std::string &kind, const std::string &content) {
      load(model(body(kind, content)));
      return project->getDynamicSystemSolver()->getObject(0);
    }
};

// The size is the sum of the motion's coordinates and the modes. Two modes with the full motion
// give 3 + 3 + 2 = 8, and without a shape function integral 3 + 3 + 0 = 6. A time dependent
// rotation adds no coordinate, which leaves the 3 of the translation. The external body is
// expected to count one more than its motion: 6 + 1 = 7, and 0 + 1 = 1 at rest.
TEST_F(FfrBodyDialogTest, TheInitialValuesCountTheMotionAndTheModes) {
  const std::string modes = "<f:mass>1</f:mass><f:positionIntegral>[0;0;0]</f:positionIntegral>"
                            "<f:positionPositionIntegral>[0,0,0;0,0,0;0,0,0]</f:positionPositionIntegral>";
  struct Case {
      const char *name, *kind;
      std::string content;
      int size;
  };
  const Case cases[] = {
    {"two modes", "FlexibleFfrBody", motion + modes + "<f:shapeFunctionIntegral>[1,2;3,4;5,6]</f:shapeFunctionIntegral>", 8},
    {"no shape function integral", "FlexibleFfrBody", motion + modes, 6},
    {"a time dependent rotation", "FlexibleFfrBody",
     "<f:stateDependentTranslation><TranslationAlongAxesXYZ/></f:stateDependentTranslation><f:timeDependentRotation>"
     "<CompositeFunction/></f:timeDependentRotation>" + modes,
     3},
    {"external", "ExternalFlexibleFfrBody", motion + "<f:inputDataFileName>\"a.h5\"</f:inputDataFileName>", 7},
    {"external at rest", "ExternalFlexibleFfrBody", "<f:inputDataFileName>\"a.h5\"</f:inputDataFileName>", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The cast to a reference throws if the dialog is of another type, so a wrong dialog ends the
    // test here instead of giving a null pointer to the lines below.
    auto &d = dynamic_cast<GenericFlexibleFfrBodyPropertyDialog &>(open(loadBody(c.kind, c.content)));
    EXPECT_EQ(d.getqRelSize(), c.size);
    // Only a checked row follows the resize button. The position is checked here and the velocity
    // is left alone on purpose, so that one click on the button shows both behaviours.
    click(row(d, "Generalized initial position"));
    d.getResizeButton()->click();
    EXPECT_EQ(sizeOf(row(d, "Generalized initial position")).first, c.size);
    EXPECT_EQ(sizeOf(row(d, "Generalized initial velocity")).first, 0) << "an unchecked row keeps its size";
  }
}

TEST_F(FfrBodyDialogTest, EveryFamilyFollowsTheModesAndNodesInBothForms) {
  Object *b = loadBody("FlexibleFfrBody", motion + "<f:mass>1</f:mass><f:positionIntegral>[0;0;0]</f:positionIntegral>"
                                                   "<f:positionPositionIntegral>[0,0,0;0,0,0;0,0,0]"
                                                   "</f:positionPositionIntegral><f:shapeFunctionIntegral>[1,2;3,4;5,6]"
                                                   "</f:shapeFunctionIntegral><f:nodalRelativePositionArray><f:ele>"
                                                   "[1;0;0]</f:ele><f:ele>[2;0;0]</f:ele></f:nodalRelativePositionArray>");
  auto &d = dynamic_cast<FlexibleFfrBodyPropertyDialog &>(open(b));
  // Both numbers come from the data loaded above, not from fields of the dialog: nE is the two
  // columns of [1,2;3,4;5,6], nN the two ele of the nodal positions. Change them together with
  // that text.
  const int nE = 2, nN = 2;
  // label, cell form (count x rows x cols), stacked rows x cols.
  struct Family {
      const char *label;
      std::vector<std::pair<int, int>> cell;
      std::pair<int, int> stacked;
  };
  // The stacked form is the cells set one below the other, so its rows are the number of cells
  // times the rows of a cell, and the columns stay. The nonlinear stress matrix, for example, has
  // 2 * 2 = 4 cells of 6 x 2, stacked 24 x 2; the second order stiffness has 4 cells of 2 x 2,
  // stacked 8 x 2.
  const Family families[] = {
    {"Position shape function integral", times(3, 3, nE), {9, nE}},
    {"Shape function shape function integral", times(9, nE, nE), {9 * nE, nE}},
    {"Nonlinear stiffness matrix of first order", times(nE, nE, nE), {nE * nE, nE}},
    {"Nonlinear stiffness matrix of second order", times(nE * nE, nE, nE), {nE * nE * nE, nE}},
    {"Geometric stiffness matrix due to angular velocity", times(3, nE, nE), {3 * nE, nE}},
    {"Nodal relative orientation", times(nN, 3, 3), {3 * nN, 3}},
    {"Nodal shape matrix of translation", times(nN, 3, nE), {3 * nN, nE}},
    {"Nodal shape matrix of rotation", times(nN, 3, nE), {3 * nN, nE}},
    {"Nodal stress matrix", times(nN, 6, nE), {6 * nN, nE}},
    {"Nodal nonlinear stress matrix", times(nN * nE, 6, nE), {6 * nN * nE, nE}},
    {"Nodal initial stress", times(nN, 6, 1), {6 * nN, 1}},
    // Three blocks per node, one per direction: what the kernel cuts the matrix into.
    {"Nodal geometric stiffness matrix due to force", times(nN * 3, nE, nE), {3 * nN * nE, nE}},
    {"Nodal geometric stiffness matrix due to moment", times(nN * 3, nE, nE), {3 * nN * nE, nE}},
  };
  // This must be looked at before the loop, which checks the same row when it reaches its label
  // and gives it a size.
  ExtWidget *unchecked = row(d, "Nodal stress matrix");
  d.getResizeButton()->click();
  EXPECT_TRUE(cells(unchecked).empty()) << "an unchecked family keeps its size";
  for (const Family &f : families) {
    SCOPED_TRACE(f.label);
    ExtWidget *r = row(d, f.label);
    ASSERT_NE(r, nullptr);
    // A click toggles the row, so clicking one that is already checked would switch it off and the
    // resize would pass it by.
    if (!r->isActive())
      click(r);
    // No form is chosen before this first resize: a fresh row is expected to show the cells, form
    // 0.
    d.getResizeButton()->click();
    EXPECT_EQ(cells(r), f.cell);
    choose(r, 1);
    // The second resize is for the form just picked; the first one was checked on the cells. The
    // row is left in the stacked form, which the schema check and the orientation row below rely
    // on.
    d.getResizeButton()->click();
    EXPECT_EQ(sizeOf(r), f.stacked);
  }
  // Plain nE x nE matrices without a choice of forms, so they are measured directly and only once.
  for (const char *label : {"Stiffness matrix", "Damping matrix", "Nonlinear initial stress integral"}) {
    click(row(d, label));
    d.getResizeButton()->click();
    EXPECT_EQ(sizeOf(row(d, label)), (std::pair<int, int>{nE, nE})) << label;
  }
  click(row(d, "Node numbers"));
  d.getResizeButton()->click();
  EXPECT_EQ(sizeOf(row(d, "Node numbers")), (std::pair<int, int>{nN, 1}));
  // Nodes counted from the stacked positions: 7 rows are two nodes.
  ExtWidget *positions = row(d, "Nodal relative position");
  choose(positions, 1);
  // Three rows make a node, and a remainder is dropped: 7 / 3 = 2 in whole numbers. The node
  // numbers already had two rows from the two cells, so what counts here is that the seventh row
  // does not make a third node.
  positions->resize_(7, 1);
  d.getResizeButton()->click();
  EXPECT_EQ(sizeOf(row(d, "Node numbers")), (std::pair<int, int>{2, 1}));
  apply();
  // The families of the table are all in their stacked form by now, so this validates the stacked
  // elements and their order in one document.
  EXPECT_EQ(invalid(b->getXMLElement(), JORVAKGUI_FLEXIBLEBODY_SCHEMA), "");
  // The positions unchecked: no nodal family changes, even a checked one.
  click(positions);
  ExtWidget *orientation = row(d, "Nodal relative orientation");
  // Three nodes' worth of rows, 3 * 3 = 9, chosen to differ from the 3 * 2 = 6 that two nodes
  // would give. A resize that still reached this checked row would therefore show.
  orientation->resize_(9, 3);
  d.getResizeButton()->click();
  EXPECT_EQ(sizeOf(orientation), (std::pair<int, int>{9, 3}));
  EXPECT_EQ(sizeOf(row(d, "Node numbers")), (std::pair<int, int>{2, 1}));
}

TEST_F(FfrBodyDialogTest, RowsStandInTheSchemasOrderAroundFrameKsSettings) {
  Object *b = loadBody("FlexibleFfrBody", "<f:enableGlimraFrameK><jv:size>2</jv:size></f:enableGlimraFrameK>");
  ElementPropertyDialog &d = open(b, false);
  apply();
  // The loaded body had only frame K's element. The apply adds the mass, the two integrals and the
  // glimraFlexibleBody without any row being clicked, and has to place them behind the element
  // that was already there.
  EXPECT_EQ(childNames(b->getXMLElement()),
            (std::vector<std::string>{"frames", "contours", "enableGlimraFrameK", "mass", "positionIntegral",
                                      "positionPositionIntegral", "glimraFlexibleBody"}));
  EXPECT_EQ(Plexary::wrapElement(child(b->getXMLElement(), "mass"))->getAttribute("unit"), "kg");
  EXPECT_EQ(childNames(child(b->getXMLElement(), "glimraFlexibleBody")), std::vector<std::string>{"DynamicPointSet"});
  EXPECT_EQ(invalid(b->getXMLElement(), JORVAKGUI_FLEXIBLEBODY_SCHEMA), "");
  for (const char *label : {"Generalized initial position", "Generalized initial velocity", "Translation", "Rotation", "Translation dependent rotation",
                            "Generalized velocity of rotation", "Shape function integral", "Stiffness matrix",
                            "Nodal relative position", "Node numbers", "Plot node numbers"})
    click(row(d, label));
  // Gives the freshly checked rows their sizes before the apply writes them.
  d.getResizeButton()->click();
  apply();
  // The order written is the schema's, not that of the clicks: nodeNumbers comes before the nodal
  // positions although it was clicked after them, and the initial values go ahead of frames and
  // contours, which were already in the document.
  EXPECT_EQ(childNames(b->getXMLElement()),
            (std::vector<std::string>{"generalizedInitialPosition", "generalizedInitialVelocity", "frames", "contours",
                                      "stateDependentTranslation", "stateDependentRotation",
                                      "translationDependentRotation", "generalizedVelocityOfRotation",
                                      "enableGlimraFrameK", "mass", "positionIntegral", "positionPositionIntegral",
                                      "shapeFunctionIntegral", "stiffnessMatrix", "nodeNumbers",
                                      "nodalRelativePositionArray", "glimraFlexibleBody", "plotNodeNumbers"}));
  EXPECT_EQ(invalid(b->getXMLElement(), JORVAKGUI_FLEXIBLEBODY_SCHEMA), "");
  // Frame K's own dialog writes its settings where they stand, between the motion and the data.
  open(b->getFrame(0));
  // From here on dialog is the frame's, opened by the line above, and no longer the body's dialog
  // d.
  dialog->getPlotFeatureRow()->getFirstWidget<PlotFeatureWidget>()->changeNumberOfRows(1);
  apply();
  const auto names = childNames(b->getXMLElement());
  // Eight elements stand before enableGlimraFrameK: the two initial values, frames, contours and
  // the four of the motion. The slice from index 8 up to, but not including, 11 is thus that
  // element and its two followers, with the new plot feature between them and the data.
  EXPECT_EQ(std::vector<std::string>(names.begin() + 8, names.begin() + 11),
            (std::vector<std::string>{"enableGlimraFrameK", "plotFeatureFrameK", "mass"}));
  EXPECT_EQ(invalid(b->getXMLElement(), JORVAKGUI_FLEXIBLEBODY_SCHEMA), "");
}

// A family has one element per form: the name ending in Array holds the cells, form 0, and the
// plain name the stacked matrix, form 1. Opening must pick the form from the element found, and an
// apply without edits must write back the same one.
TEST_F(FfrBodyDialogTest, EachFormOfAFamilyReadsItsOwnElementAndKeepsIt) {
  const std::string data = "<f:mass>1</f:mass><f:positionIntegral>[0;0;0]</f:positionIntegral>"
                           "<f:positionPositionIntegral>[0,0,0;0,0,0;0,0,0]</f:positionPositionIntegral>";
  struct Case {
      // The name is the element's text itself, which serves both as the input and as the label in
      // a failure message.
      const char *name, *family;
      int form;
  };
  const Case cases[] = {
    {"<f:positionShapeFunctionIntegral>[1;2;3;4;5;6;7;8;9]</f:positionShapeFunctionIntegral>",
     "Position shape function integral", 1},
    {"<f:positionShapeFunctionIntegralArray><f:ele>[1;2;3]</f:ele><f:ele>[4;5;6]</f:ele><f:ele>[7;8;9]</f:ele>"
     "</f:positionShapeFunctionIntegralArray>",
     "Position shape function integral", 0},
    {"<f:nodalRelativePosition>[1;2;3;4;5;6]</f:nodalRelativePosition>", "Nodal relative position", 1},
    {"<f:nodalGeometricStiffnessMatrixDueToForceArray><f:row><f:ele>[1]</f:ele><f:ele>[2]</f:ele><f:ele>[3]</f:ele>"
     "</f:row></f:nodalGeometricStiffnessMatrixDueToForceArray>",
     "Nodal geometric stiffness matrix due to force", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Object *b = loadBody("FlexibleFfrBody", data + c.name);
    // Taken before the dialog opens, so that whatever opening or applying adds, drops, converts or
    // reorders shows up as a difference.
    const std::string before = normal(b->getXMLElement());
    ElementPropertyDialog &d = open(b);
    ExtWidget *r = row(d, c.family);
    EXPECT_TRUE(r->isActive());
    EXPECT_EQ(choiceOf(r)->getIndex(), c.form);
    apply();
    EXPECT_EQ(normal(b->getXMLElement()), before);
    EXPECT_EQ(invalid(b->getXMLElement(), JORVAKGUI_FLEXIBLEBODY_SCHEMA), "");
  }
}

TEST_F(FfrBodyDialogTest, TheToolsAcceptedFileBecomesTheInputDataFile) {
  Object *b = loadBody("ExternalFlexibleFfrBody", "<f:inputDataFileName>\"old.h5\"</f:inputDataFileName>");
  auto &d = dynamic_cast<ExternalFlexibleFfrBodyPropertyDialog &>(open(b));
  auto *file = row(d, "Input data file name")->getFirstWidget<FileWidget>();
  EXPECT_EQ(d.getToolButton()->text(), "Flexible body tool");
  d.getToolButton()->click();
  ASSERT_NE(window.getFlexibleBodyTool(), nullptr);
  // done() is called through the QDialog type, which declares it public. It is virtual, so an
  // override in the tool would still run.
  static_cast<QDialog *>(window.getFlexibleBodyTool())->done(QDialog::Rejected);
  // The quotation marks belong to the value, since the name is written as a string literal in the
  // document.
  EXPECT_EQ(file->getFile(), "\"old.h5\"") << "a cancelled tool leaves the name";
  d.getToolButton()->click();
  // A second click while the tool is already open; a single acceptance must still deliver the file
  // name.
  d.getToolButton()->click();
  static_cast<QDialog *>(window.getFlexibleBodyTool())->done(QDialog::Accepted);
  EXPECT_EQ(file->getFile(), window.getFlexibleBodyToolInputDataFile());
  // The line above only compares the row with the window's answer. This one makes sure that the
  // answer is a new name, so that an unchanged row cannot pass.
  EXPECT_NE(file->getFile(), "\"old.h5\"");
  apply();
  EXPECT_EQ(invalid(b->getXMLElement(), JORVAKGUI_FLEXIBLEBODY_SCHEMA), "");
}

TEST_F(FfrBodyDialogTest, LongFamiliesAreNeitherCutNorRefused) {
  const int nodes = 120;
  // The text starts with the first entry and the loop with 1, so that no separator leads: 3 * 120
  // = 360 entries. Inside this test the string cells hides the helper function of the same name.
  std::string stacked = "[0", cells;
  for (int i = 1; i < 3 * nodes; ++i)
    stacked += ";" + std::to_string(i);
  stacked += "]";
  for (int i = 0; i < nodes; ++i)
    cells += "<f:ele>[" + std::to_string(i) + ";0;0]</f:ele>";
  const std::string data = "<f:mass>1</f:mass><f:positionIntegral>[0;0;0]</f:positionIntegral>"
                           "<f:positionPositionIntegral>[0,0,0;0,0,0;0,0,0]</f:positionPositionIntegral>";
  struct Case {
      const char *name;
      std::string positions;
      int form;
  };
  const Case cases[] = {
    {"stacked", "<f:nodalRelativePosition>" + stacked + "</f:nodalRelativePosition>", 1},
    {"cells", "<f:nodalRelativePositionArray>" + cells + "</f:nodalRelativePositionArray>", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Object *b = loadBody("FlexibleFfrBody", data + c.positions);
    const std::string before = normal(b->getXMLElement());
    ElementPropertyDialog &d = open(b);
    ExtWidget *positions = row(d, "Nodal relative position");
    // An assertion that stops the test, because the branch below reads the widget of the expected
    // form and would dereference a null pointer on the other one.
    ASSERT_EQ(choiceOf(positions)->getIndex(), c.form);
    if (c.form == 1)
      EXPECT_EQ(sizeOf(positions).first, 3 * nodes);
    else
      EXPECT_EQ(dynamic_cast<OneDimArrayWidget *>(choiceOf(positions)->getWidgetVirtual())->getSpinBox()->value(), nodes);
    apply();
    EXPECT_EQ(normal(b->getXMLElement()), before);
    ExtWidget *stress = row(d, "Nodal initial stress");
    click(stress);
    choose(stress, 1);
    d.getResizeButton()->click();
    // The node count read from the long positions must reach the other families in full as well: 6
    // * 120 = 720 rows, from 360 stacked rows as much as from 120 cells.
    EXPECT_EQ(sizeOf(stress).first, 6 * nodes);
  }
}

TEST_F(FfrBodyDialogTest, EveryNodalFamilySizedInTheDialogIsReadByTheKernel) {
  const std::string source = JORVAK_EXAMPLE_MODELS "/ffr_turntable.jorvak.xml";
  // The untouched model is run first, as the reference for the comparison at the end. An empty
  // string means that the run succeeded.
  ASSERT_EQ(runModel(JORVAK_XML_PROGRAM, source, dir / "plain"), "");
  load(jorvak_test::readFile(source));
  Object *b = project->getDynamicSystemSolver()->getObject(0);
  ElementPropertyDialog &d = open(b);
  // Zero data that add nothing to this motion, in both forms: the run must not change.
  const std::pair<const char *, int> families[] = {
    {"Nodal shape matrix of rotation", 0},  {"Nodal stress matrix", 1},
    {"Nodal nonlinear stress matrix", 0},    {"Nodal initial stress", 1},
    {"Nodal geometric stiffness matrix due to force", 0}, {"Nodal geometric stiffness matrix due to moment", 1},
    {"Geometric stiffness matrix due to angular acceleration", 0}, {"Nonlinear stiffness matrix of first order", 0},
    {"Nonlinear stiffness matrix of second order", 1},
  };
  for (const auto &[label, form] : families) {
    // The click toggles, so the families listed must be absent from the example model; one that it
    // already had would be switched off here.
    click(row(d, label));
    choose(row(d, label), form);
  }
  // One resize after all the choices sizes every listed family from the example's own modes and
  // nodes, each in the form picked for it.
  d.getResizeButton()->click();
  apply();
  EXPECT_EQ(invalid(b->getXMLElement(), JORVAKGUI_FLEXIBLEBODY_SCHEMA), "");
  const std::string edited = dir / "edited.jorvak.xml";
  // The whole document that owns the body is written, not just the body's element, since the
  // program needs the solver and the integrator too.
  jorvak_test::writeFile(edited, serialize(b->getXMLElement()->getOwnerDocument()));
  ASSERT_EQ(runModel(JORVAK_XML_PROGRAM, edited, dir / "edited"), "");
  EXPECT_EQ(differingDatasets(dir / "plain/FfrTurntable.jvkh5", dir / "edited/FfrTurntable.jvkh5"), "");
}

}
