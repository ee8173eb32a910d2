// The value widgets on the DOM with the real evaluators (n = 3, a = 2): texts, booleans,
// scalars and expressions, the bracket notation, vectors, matrices, rotations, data files,
// units with the "Eval" button, the value factories in a choice that reads by trial, and
// content that no form reads, which must come back as it was.
#include "editor/tests/values_fixture.h"
#include "editor/core/main_window_interface.h"
#include "editor/dialogs/eval_dialog.h"
#include "editor/dialogs/elements/body_dialogs.h"
#include "editor/dialogs/solvers/solver_property_dialog.h"
#include "editor/flexiblebodytool/wizard/pages.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/element_browser.h"
#include "editor/widgets/functions/force_law_functions.h"
#include "editor/widgets/laws/tyre_widgets.h"
#include "editor/widgets/values/ext_string_widget.h"
#include "editor/widgets/values/from_file_widget.h"
#include "editor/widgets/values/matrix_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/values/rotation_widgets.h"
#include "editor/widgets/values/value_factories.h"
#include "editor/widgets/values/vector_widgets.h"
#include "editor/widgets/visualisation/property_rows.h"
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

const std::string pv = "pv:";

TEST_F(ValuesTest, TextValuesReadOneLineAndDeclineTheRest) {
  struct Case {
    std::string content;
    bool accepted;
    const char *value;
  } cases[] = {
    {"\n  5 \n", true, "5"},
    {"a\nb", false, ""},
    {"a<!--c-->b", false, ""},
    {"<pv:xmlVector><pv:ele>1</pv:ele></pv:xmlVector>", false, ""},
    {"\n  <pv:fromFile href='x'/>\n", false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.content);
    // Both widgets start with "old", so a declined content can be seen to leave the value alone.
    // The accepted "\n  5 \n" loses its surrounding blanks and reads as "5"; an inner line break,
    // a comment or a child element makes the text forms decline.
    ScalarWidget scalar("old");
    StringWidget string("old");
    DOMElement *e = property(c.content);
    EXPECT_EQ(scalar.initializeUsingXML(e) != nullptr, c.accepted);
    EXPECT_EQ(string.initializeUsingXML(e) != nullptr, c.accepted);
    EXPECT_EQ(scalar.getValue(), c.accepted ? c.value : "old");
  }
  ExpressionWidget expression;
  // The expression form takes the two lines that the scalar declines, and writes them back with
  // their line break.
  ASSERT_NE(expression.initializeUsingXML(property("a\nb")), nullptr);
  EXPECT_EQ(expression.getValue(), "a\nb");
  EXPECT_EQ(written([&](DOMElement *p) { expression.writeXMLFile(p); }), expected("a\nb"));

  // An empty scalar writes and evaluates its default.
  ScalarWidget empty("", "7");
  // The field is empty, so the second argument stands in for it both in the XML and in the
  // evaluation.
  EXPECT_EQ(written([&](DOMElement *p) { empty.writeXMLFile(p); }), expected("7"));
  EXPECT_EQ(empty.getEvalMat(), QStringMatrix{{"7"}});
}

TEST_F(ValuesTest, BooleansByTheEvaluatorsLiterals) {
  struct Case {
    const char *evaluator, *text;
    int state;  // -1 declined, else checked
  } cases[] = {
    {"python", "true", -1}, {"python", "True", 1}, {"python", "1", 1}, {"python", "False", 0},
    {"python", "0", 0},     {"octave", "1", 1},    {"octave", "false", 0}, {"octave", "True", -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.evaluator) + " " + c.text);
    useEvaluator(c.evaluator);
    BoolWidget b("0");
    // The box is checked before reading, so "False" and "0" must really clear it and cannot pass
    // by the widget's initial state.
    b.getCheckBox()->setChecked(true);
    DOMElement *e = property(c.text);
    // Literals belong to the evaluator and are case sensitive: "True" is read with python and
    // declined with octave, "true" is declined with python. The digits 0 and 1 are read with both.
    EXPECT_EQ(b.initializeUsingXML(e) != nullptr, c.state >= 0);
    if (c.state >= 0) {
      EXPECT_EQ(b.getCheckBox()->isChecked(), c.state == 1);
    }
  }
  useEvaluator("octave");
  // What was read is written back while the box shows it; a change writes the literal.
  BoolWidget one;
  ASSERT_NE(one.initializeUsingXML(property("1")), nullptr);
  EXPECT_EQ(written([&](DOMElement *p) { one.writeXMLFile(p); }), expected("1"));
  one.getCheckBox()->setChecked(false);
  EXPECT_EQ(written([&](DOMElement *p) { one.writeXMLFile(p); }), expected("false"));
  // Checking the box again restores the state that was read, so the original "1" is written and
  // not the literal "true".
  one.getCheckBox()->setChecked(true);
  EXPECT_EQ(written([&](DOMElement *p) { one.writeXMLFile(p); }), expected("1"));
}

TEST_F(ValuesTest, OctaveEvaluationsAsEntries) {
  // With n = 3, "[1;2]*n" gives a column of 3 and 6; with a = 2, the last matrix is doubled. The
  // entries are compared as strings, so the digits the evaluator prints are part of the
  // expectation, as in 9.806649999999999 for 9.80665.
  struct Case {
    const char *expression;
    QStringMatrix result;
  } cases[] = {
    {"[1;2]*n", {{"3"}, {"6"}}},
    {"[1,2,3]", {{"1", "2", "3"}}},
    {"", {}},
    {"9.80665", {{"9.806649999999999"}}},
    {"[1,2;3,4]*a", {{"2", "4"}, {"6", "8"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expression);
    ExpressionWidget e(c.expression);
    EXPECT_EQ(e.getEvalMat(), c.result);
    // The size of an expression comes from its evaluation: "[1,2,3]" has 1 row and 3 columns. An
    // empty expression has no rows, and the column count must then not look at a first row.
    EXPECT_EQ(e.rows(), static_cast<int>(c.result.size()));
    EXPECT_EQ(e.cols(), c.result.empty() ? 0 : static_cast<int>(c.result[0].size()));
  }
  // A text value is the evaluator's text, blanks included.
  ExpressionWidget text("'a b'", 1);
  // The second argument marks the value as text, which keeps its quotes in the result.
  EXPECT_EQ(text.getEvalMat(), QStringMatrix{{"'a b'"}});
}

TEST_F(ValuesTest, BracketNotation) {
  // The text is split at brackets, semicolons and commas and not evaluated. What precedes the
  // bracket is skipped, a blank after a comma stays in the entry, an empty entry is kept, a
  // missing closing bracket is tolerated and rows may differ in length.
  struct Case {
    const char *text;
    QStringMatrix A;
  } cases[] = {
    {"[1,2;3,4]", {{"1", "2"}, {"3", "4"}}},
    {"[;]", {}},
    {"", {}},
    {"[]", {}},
    {"[1,,2]", {{"1", "", "2"}}},
    {"x=[1;2]", {{"1"}, {"2"}}},
    {"[1, 2]", {{"1", " 2"}}},
    {"[1,2;3", {{"1", "2"}, {"3"}}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(strToMat(c.text), c.A) << c.text;
  EXPECT_EQ(toQStr(std::vector<QString>{}), "[]");
  // A matrix of one empty row is written like an empty vector, so "[]" does not tell the two apart
  // when read back.
  EXPECT_EQ(toQStr(QStringMatrix{{}}), "[]");
  EXPECT_EQ(toQStr(std::vector<QString>{"1"}), "[1]");
  EXPECT_EQ(toQStr(QStringMatrix{{"a", "b", "c"}}), "[a,b,c]");
  // Empty parts are kept, so the position of a part is meaningful. An empty text gives one empty
  // part, not an empty list.
  EXPECT_EQ(extract("a;;b", ';'), (std::vector<QString>{"a", "", "b"}));
  EXPECT_EQ(extract("", ';'), std::vector<QString>{""});
}

TEST_F(ValuesTest, VectorsReadWriteAndResize) {
  VecWidget v(3);
  // A cleared field counts as "0" in the value, so the vector's text has no empty entry.
  v.getLineEdit(1)->clear();
  EXPECT_EQ(v.getValue(), "[0;0;0]");
  // Setting a text resizes the vector to the entries found in it, here from 3 to 4.
  v.setValue("[1;2;3;4]");
  EXPECT_EQ(v.rows(), 4);
  v.setVec({"a", "b", "c"});
  v.resize_(2);
  // Growing again does not bring back what shrinking dropped: "c" is gone and the new entries
  // start as "0".
  v.resize_(4);
  EXPECT_EQ(v.getVec(), (std::vector<QString>{"a", "b", "0", "0"}));

  ASSERT_NE(v.initializeUsingXML(property("<pv:xmlVector><pv:ele>1</pv:ele><pv:ele>2*a</pv:ele><x:foo/>"
                                          "<pv:ele>9</pv:ele></pv:xmlVector>")),
            nullptr);
  // Reading ends at the first element that is not an entry. The foreign element stops it after two
  // entries, so the 9 behind it is not taken.
  EXPECT_EQ(v.getVec(), (std::vector<QString>{"1", "2*a"}));
  EXPECT_EQ(v.getEvalMat(), (QStringMatrix{{"1"}, {"4"}}));
  for (const char *declined : {"<pv:xmlMatrix/>", "[1;2;3]", ""})
    EXPECT_EQ(v.initializeUsingXML(property(declined)), nullptr) << declined;
  // The declined contents, a matrix, an expression and nothing at all, leave the two entries read
  // before in place.
  EXPECT_EQ(v.rows(), 2);

  // Starts with 2 entries, and the user may choose from 1 to 3.
  VecSizeVarWidget var(2, 1, 3);
  std::vector<std::string> emitted;
  QObject::connect(&var, &VecSizeVarWidget::sizeChanged, [&](int n) { emitted.push_back(std::to_string(n)); });
  QObject::connect(&var, &Widget::widgetChanged, [&] { emitted.push_back("changed"); });
  // A size above the maximum is ignored here and emits nothing, which is why the list of signals
  // below starts with the 3 from the spin box. The size signal comes before the general change
  // signal.
  var.resize_(5);
  EXPECT_EQ(var.rows(), 2);
  var.getSpinBox()->setValue(3);
  EXPECT_EQ(emitted, (std::vector<std::string>{"3", "changed"}));
  // A longer vector read is kept whole: the maximum bounds only what the user dials.
  var.setVec({"1", "2", "3", "4", "5"});
  EXPECT_EQ(var.rows(), 5);
  EXPECT_EQ(written([&](DOMElement *p) { var.writeXMLFile(p); }),
            expected("<pv:xmlVector><pv:ele>1</pv:ele><pv:ele>2</pv:ele><pv:ele>3</pv:ele><pv:ele>4</pv:ele>"
                     "<pv:ele>5</pv:ele></pv:xmlVector>"));
  // Setting the longer vector from code adds neither signal to the list.
  EXPECT_EQ(emitted.size(), 2u);
}

// A matrix the expression form holds is resized where that keeps it: kept XML rows and entries
// (all else in them stays), a literal in brackets; another expression keeps its own size.
TEST_F(ValuesTest, AMatrixKeptAsAnExpressionIsResized) {
  // `rows` and `cols` are the size asked for after reading, `written` the XML expected then.
  const struct {
    std::string read;
    int rows, cols;
    std::string written;
  } cases[] = {
    {"<pv:xmlMatrix><pv:row><pv:ele>1</pv:ele><!--c--><pv:ele>2</pv:ele></pv:row></pv:xmlMatrix>", 2, 3,
     "<pv:xmlMatrix><pv:row><pv:ele>1</pv:ele><!--c--><pv:ele>2</pv:ele><pv:ele>0</pv:ele></pv:row>"
     "<pv:row><pv:ele>0</pv:ele><pv:ele>0</pv:ele><pv:ele>0</pv:ele></pv:row></pv:xmlMatrix>"},
    {"<pv:xmlMatrix><pv:row><pv:ele>1</pv:ele></pv:row><!--c--><pv:row><pv:ele>2</pv:ele></pv:row></pv:xmlMatrix>", 1, 1,
     "<pv:xmlMatrix><pv:row><pv:ele>1</pv:ele></pv:row><!--c--></pv:xmlMatrix>"},
    {"<pv:xmlVector><pv:ele>1</pv:ele><x:foo/><pv:ele>2</pv:ele></pv:xmlVector>", 3, 1,
     "<pv:xmlVector><pv:ele>1</pv:ele><x:foo/><pv:ele>2</pv:ele><pv:ele>0</pv:ele></pv:xmlVector>"},
    {"[1,2;3,4]", 3, 1, "[1;3;0]"},
    {"eye(2)", 3, 3, "eye(2)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.read);
    ExpressionWidget e;
    ASSERT_NE(e.initializeUsingXML(property(c.read)), nullptr);
    // The 1 by 2 matrix grown to 2 by 3 gets one zero entry in its row and a whole row of zeros,
    // with the comment left where it was. "[1,2;3,4]" cut to 3 by 1 keeps its first column and
    // gains a zero. "eye(2)" stays as it is, because it is no literal whose entries could be added
    // or dropped.
    e.resize_(c.rows, c.cols);
    EXPECT_EQ(written([&](DOMElement *p) { e.writeXMLFile(p); }), expected(c.written));
  }
}

TEST_F(ValuesTest, MatricesReadWriteResizeAndValidate) {
  MatWidget m(2, 3);
  EXPECT_EQ(m.getValue(), "[0,0,0;0,0,0]");
  m.setMat({{"a", "b"}, {"c", "d"}});
  // Setting the values has already made the matrix 2 by 2, so this step adds a row and a column,
  // both filled with "0".
  m.resize_(3, 3);
  EXPECT_EQ(m.getMat(), (QStringMatrix{{"a", "b", "0"}, {"c", "d", "0"}, {"0", "0", "0"}}));
  MatWidget z(2, 2);
  // The second row is one entry short. The widget needs a rectangle and fills the gap with "0".
  z.setValue("[1,2;3]");
  EXPECT_EQ(z.getMat(), (QStringMatrix{{"1", "2"}, {"3", "0"}}));

  ASSERT_NE(m.initializeUsingXML(property("<pv:xmlMatrix><pv:row><pv:ele>1</pv:ele><pv:ele>0</pv:ele></pv:row>"
                                          "<pv:row><pv:ele>a</pv:ele><x:foo/><pv:ele>2</pv:ele></pv:row>"
                                          "</pv:xmlMatrix>")),
            nullptr);
  EXPECT_EQ(m.rows(), 2);
  EXPECT_EQ(m.getMat()[1][0], "a");
  EXPECT_EQ(m.initializeUsingXML(property("<pv:xmlVector/>")), nullptr);

  SymMatWidget s(3);
  // The field holds "0" and the key is typed behind it, which gives "05". The opposite field (2,0)
  // must follow while typing, as a symmetric matrix has one value for both places.
  QTest::keyClicks(s.getLineEdit(0, 2), "5");
  EXPECT_EQ(s.getLineEdit(2, 0)->text(), "05");
  // A pair may differ by rounding: 2 against 2.000000001 is accepted, 2 against 2.0000001 is not.
  // Entries that are no numbers, such as "a" against "b", do not make the matrix invalid.
  struct Case {
    QStringMatrix A;
    bool valid;
  } cases[] = {
    {{{"1", "2"}, {"2.000000001", "1"}}, true},
    {{{"1", "2"}, {"2.0000001", "1"}}, false},
    {{{"1", "a"}, {"b", "1"}}, true},
  };
  SymMatWidget s2(2);
  for (const Case &c : cases)
    EXPECT_EQ(s2.validate(c.A), c.valid);

  MatRowsColsVarWidget rc(2, 2, 1, 3, 1, 3);
  // A larger matrix read is kept whole.
  rc.setMat(zeroMatrix(5, 2));
  EXPECT_EQ(rc.rows(), 5);
  // The inner matrix and the outer widget must agree on the size; the five rows lie above the
  // maximum of 3 given for dialling.
  EXPECT_EQ(rc.getInner()->rows(), 5);
  std::string xml = written([&](DOMElement *p) { rc.writeXMLFile(p); });
  std::string rows;
  for (int i = 0; i < 5; ++i)
    rows += "<pv:row><pv:ele>0</pv:ele><pv:ele>0</pv:ele></pv:row>";
  EXPECT_EQ(xml, expected("<pv:xmlMatrix>" + rows + "</pv:xmlMatrix>"));
  SqrMatSizeVarWidget sq(2, 1, 5);
  EXPECT_TRUE(sq.validate(zeroMatrix(2, 3)));

  MatColsVarWidget cols(3, 2, 1, 4);
  int size = 0;
  QObject::connect(&cols, &MatColsVarWidget::sizeChanged, [&](int n) { size = n; });
  // Dialling a third column reports the new column count and fills the column with zeros, while
  // the row count stays a label with the fixed 3.
  cols.getColsSpinBox()->setValue(3);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(cols.getMat(), zeroMatrix(3, 3));
  EXPECT_EQ(cols.getRowsLabel()->text(), "3");
}

TEST_F(ValuesTest, RotationsAndTheirOwnUnits) {
  AboutXWidget x;
  // The unit belongs to the rotation element itself and not to the property around it, and degree
  // is written by default.
  EXPECT_EQ(written([&](DOMElement *p) { x.writeXMLFile(p); }), expected("<pv:aboutX unit='degree'>0</pv:aboutX>"));
  AboutYWidget y;
  ASSERT_NE(y.initializeUsingXML(property("<pv:aboutY unit='rad'> 30 </pv:aboutY>")), nullptr);
  // The angle's text is kept with its blanks, unlike a scalar's.
  EXPECT_EQ(y.getValue(), " 30 ");
  EXPECT_EQ(y.getUnitBox()->currentText(), "rad");
  EXPECT_EQ(x.initializeUsingXML(property("<pv:aboutZ>1</pv:aboutZ>")), nullptr);
  // The right element without any text is declined, just like the element of another axis.
  EXPECT_EQ(x.initializeUsingXML(property("<pv:aboutX/>")), nullptr);

  CardanWidget c;
  // The second and third angles are taken by position, whatever their element names are.
  ASSERT_NE(c.initializeUsingXML(property("<pv:cardan><pv:alpha>1</pv:alpha><x:u>2</x:u><x:v>3</x:v></pv:cardan>")),
            nullptr);
  EXPECT_EQ(c.getValue(), "[1;2;3]");
  // Fewer than three angles change only the fields they name; a short cardan is declined.
  c.setAngles({"7"});
  EXPECT_EQ(c.getAngles(), (std::vector<QString>{"7", "2", "3"}));
  // An empty vector names no angle, so all three fields keep their text.
  c.setValue("[]");
  EXPECT_EQ(c.getAngles()[0], "7");
  EXPECT_EQ(c.initializeUsingXML(property("<pv:cardan><pv:alpha>1</pv:alpha><pv:beta>2</pv:beta></pv:cardan>")),
            nullptr);
  // Still 7, 2 and 3: the cardan of two angles declined just before has not touched the fields.
  EXPECT_EQ(c.getEvalMat(), (QStringMatrix{{"7"}, {"2"}, {"3"}}));
  // The angles form a column, so three rows of one entry are valid and one row of three is not.
  EXPECT_TRUE(c.validate({{"1"}, {"2"}, {"3"}}));
  EXPECT_FALSE(c.validate({{"1", "2", "3"}}));
}

TEST_F(ValuesTest, UnitsAreLabelsWrittenOnTheProperty) {
  // The arguments are the value widget, the unit names, the index of the default unit and whether
  // there is an Eval button.
  PhysicalVariableWidget m(new ScalarWidget("1", "0"), {"kg", "g"}, 0, true);
  EXPECT_EQ(written([&](DOMElement *p) { m.writeXMLFile(p); }), expected("1", "unit='kg'"));

  PhysicalVariableWidget none(new ScalarWidget("1"), noUnitUnits(), 0, false);
  EXPECT_EQ(none.getEvalButton(), nullptr);
  EXPECT_EQ(written([&](DOMElement *p) { none.writeXMLFile(p); }), expected("1"));
  // The first name of this list is empty and writes no attribute; picking the second writes "-" as
  // a real unit name.
  none.getUnitBox()->setCurrentIndex(1);
  EXPECT_EQ(written([&](DOMElement *p) { none.writeXMLFile(p); }), expected("1", "unit='-'"));

  // Read and written back unchanged: no unit (a value in the base unit: the default degree is
  // not written over it), a unit of another case, one no list holds, and a conversion.
  struct Case {
    std::string attributes, written;
  } cases[] = {
    {"", ""},
    {"unit='Degree'", "unit='Degree'"},
    {"unit='rad' convertUnit='value*2'", "unit='rad' convertUnit='value*2'"},
  };
  // The unit box is made when the widget is laid out: before reading or after, it holds the
  // same unit.
  for (const Case &c : cases)
    for (const bool laidOut : {false, true}) {
      SCOPED_TRACE(c.attributes + (laidOut ? " (laid out first)" : ""));
      PhysicalVariableWidget angle(new ScalarWidget("0"), angleUnits(), 1);
      if (laidOut)
        angle.sizeHint();
      ASSERT_NE(angle.initializeUsingXML(property("5", "p", c.attributes)), nullptr);
      EXPECT_EQ(written([&](DOMElement *p) { angle.writeXMLFile(p); }), expected("5", c.written));
      EXPECT_EQ(angle.getUnitBox()->currentText(), angle.getUnit());
      EXPECT_FALSE(angle.getUnitBox()->isHidden());
      // The list has two names. "Degree" with a capital matches neither and is added as a third,
      // so the box can show it and it is written back in its own spelling.
      EXPECT_EQ(angle.getUnitBox()->count(), c.attributes.find("Degree") != std::string::npos ? 3 : 2);
    }
  // Once the user picks a unit for a value read without one, it is written.
  PhysicalVariableWidget picked(new ScalarWidget("0"), angleUnits(), 1);
  ASSERT_NE(picked.initializeUsingXML(property("5")), nullptr);
  picked.getUnitBox()->setCurrentIndex(0);
  EXPECT_EQ(written([&](DOMElement *p) { picked.writeXMLFile(p); }), expected("5", "unit='rad'"));
  // A value the widget declines leaves the unit alone.
  PhysicalVariableWidget vec(new VecWidget(2), angleUnits(), 0);
  EXPECT_EQ(vec.initializeUsingXML(property("1", "p", "unit='degree'")), nullptr);
  EXPECT_EQ(vec.getUnit(), "rad");
  // A default past a short list selects nothing.
  PhysicalVariableWidget shortList(new ScalarWidget("1"), {"m"}, 3);
  EXPECT_EQ(written([&](DOMElement *p) { shortList.writeXMLFile(p); }), expected("1"));
}

TEST_F(ValuesTest, EvalShowsTheEvaluationOrReportsTheError) {
  PhysicalVariableWidget m(new ExpressionWidget("[1,2;3,4]*a"), {"kg"}, 0, true);
  QStringList cells;
  // Registered before the click, because the click opens a modal dialog and returns only once that
  // has been closed. With a = 2 the cells are expected row by row as 2, 4, 6 and 8.
  whenModal([&](QWidget *w) {
    auto *dialog = dynamic_cast<EvalDialog *>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Expression evaluation");
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        cells << dialog->getTable()->item(i, j)->text();
  });
  QTest::mouseClick(m.getEvalButton(), Qt::LeftButton);
  EXPECT_EQ(cells, (QStringList{"2", "4", "6", "8"}));

  PhysicalVariableWidget bad(new ScalarWidget("undefinedName"), {}, 0, true);
  // The flag is static and shared with other tests. It is set first, so that the failed evaluation
  // can be seen to clear it, and set again at the end.
  MainWindowInterface::exitOK = true;
  int boxes = 0;
  QString title, text;
  whenModal([&](QWidget *w) {
    ++boxes;
    title = w->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(w))
      text = box->text();
  });
  // Captures just the click, so that output from elsewhere does not get into the comparison below.
  testing::internal::CaptureStderr();
  QTest::mouseClick(bad.getEvalButton(), Qt::LeftButton);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(title, "Expression evaluation");
  EXPECT_FALSE(text.isEmpty());
  // One report line: the bare message (the toolkit may add lines of its own).
  const std::string line = "Error: Expression evaluation " + text.toStdString() + "\n";
  // The report has to open the output. The second search starts at position 1 and so finds a
  // second report, if there were one.
  EXPECT_EQ(err.find(line), 0u) << err;
  EXPECT_EQ(err.find("Error: Expression evaluation", 1), std::string::npos) << err;
  EXPECT_FALSE(MainWindowInterface::exitOK);
  MainWindowInterface::exitOK = true;
}

// Each evaluator's own message reaches the box, the flat model's (whose errors are no located
// errors) too, as plain text.
TEST_F(ValuesTest, EvalShowsTheEvaluatorsMessage) {
  for (const char *evaluator : {"xmlflat", "octave"}) {
    SCOPED_TRACE(evaluator);
    useEvaluator(evaluator);
    // Fails to evaluate and looks like markup at the same time, so a box that rendered rich text
    // would show something other than the message.
    const QString wrong = "<b>1</b>+";
    std::string expected;
    // The expected message comes from evaluating the same text directly, which keeps the test
    // independent of an evaluator's wording. The located error is caught first, since its bare
    // message is wanted and not the general text.
    try {
      evaluateToText(wrong);
    } catch (const Plexary::DOMEvalException &e) {
      expected = e.getMessage();
    } catch (const std::exception &e) {
      expected = e.what();
    }
    // Had the evaluation not thrown, there would be no message to compare with, so the test stops
    // here.
    ASSERT_FALSE(expected.empty());
    PhysicalVariableWidget bad(new ScalarWidget(wrong), {}, 0, true);
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    whenModal([&](QWidget *w) {
      if (auto *box = qobject_cast<QMessageBox *>(w)) {
        text = box->text();
        format = box->textFormat();
      }
    });
    testing::internal::CaptureStderr();
    QTest::mouseClick(bad.getEvalButton(), Qt::LeftButton);
    // The text is not needed, but the capture has to end before the next round starts another one.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(text.toStdString(), expected);
    EXPECT_NE(text, "Unknown error");
    EXPECT_EQ(format, Qt::PlainText);
  }
  MainWindowInterface::exitOK = true;
}

TEST_F(ValuesTest, EvalDialogFormatsNumbers) {
  EvalDialog d({{"3.14159265358979"}}, 0, nullptr);
  ASSERT_NE(d.getTable(), nullptr);
  // The dialog starts with six significant digits. After that, format "f" with precision 2 gives
  // 3.14, and "e" with precision 3 gives 3.142e+00. A change of either box is expected to rewrite
  // the cells at once.
  EXPECT_EQ(d.getTable()->item(0, 0)->text(), "3.14159");
  d.getFormatBox()->setCurrentText("f");
  d.getPrecisionBox()->setValue(2);
  EXPECT_EQ(d.getTable()->item(0, 0)->text(), "3.14");
  d.getFormatBox()->setCurrentText("e");
  d.getPrecisionBox()->setValue(3);
  EXPECT_EQ(d.getTable()->item(0, 0)->text(), "3.142e+00");

  EvalDialog empty({}, 0, nullptr);
  // An empty result still has a table, only without rows, so callers need not check for a missing
  // one there.
  EXPECT_EQ(empty.getTable()->rowCount(), 0);
  EvalDialog text({{"'abc'"}}, 1, nullptr);
  // The second argument 1 marks a text result. It is shown in a text view, and the table and the
  // number format box do not exist.
  EXPECT_EQ(text.getTable(), nullptr);
  EXPECT_EQ(text.getFormatBox(), nullptr);
  EXPECT_EQ(text.getTextView()->toPlainText(), "'abc'");
}

TEST_F(ValuesTest, FilesRelativeToTheProjectDirectory) {
  const QString D = QString::fromStdString(dir.path());
  QDir(D).mkpath("data");
  jorvak_test::writeFile(dir / "data/x.asc", "1 2\n3 4\n");
  const QString cwd = QDir::currentPath();
  // Moves the working directory away from the project, so a path resolved against the wrong one
  // would not find the file.
  QDir::setCurrent("/");
  FromFileWidget f;
  ASSERT_NE(f.initializeUsingXML(property("<pv:fromFile href='data/x.asc'/>")), nullptr);
  EXPECT_FALSE(f.getCheckBox()->isChecked());
  // The box switches between the absolute path and the path relative to the project directory;
  // switching back restores the text that was read.
  f.getCheckBox()->setChecked(true);
  EXPECT_EQ(f.getValue(), QDir(D).absoluteFilePath("data/x.asc"));
  f.getCheckBox()->setChecked(false);
  EXPECT_EQ(f.getValue(), "data/x.asc");
  useEvaluator("python");
  // The evaluation loads the file named by the relative path: two lines of two numbers become a 2
  // by 2 matrix.
  EXPECT_EQ(f.getEvalMat(), (QStringMatrix{{"1", "2"}, {"3", "4"}}));
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  QDir::setCurrent(cwd);
  // Written after what the parent holds, whatever the reference node.
  DOMElement *p = property("<x:a/>");
  f.writeXMLFile(p, p->getFirstChild());
  EXPECT_EQ(Plexary::wrapElement(p->getLastElementChild())->getTagName(), PLEXARY % "fromFile");
  // Another element stands before the file element, and the form looks at the first one, so it
  // declines.
  EXPECT_EQ(f.initializeUsingXML(property("<x:a/><pv:fromFile href='y'/>")), nullptr);
}

TEST_F(ValuesTest, FactoriesOfValueForms) {
  std::vector<std::unique_ptr<WidgetFactory>> factories;
  factories.emplace_back(new StringWidgetFactory);
  factories.emplace_back(new BoolWidgetFactory);
  factories.emplace_back(new ScalarWidgetFactory);
  factories.emplace_back(new VecWidgetFactory(3));
  factories.emplace_back(new VecWidgetFactory(std::vector<QString>{"1"}));
  factories.emplace_back(new VecSizeVarWidgetFactory(3));
  factories.emplace_back(new MatWidgetFactory(2, 2));
  factories.emplace_back(new MatRowsVarWidgetFactory(2, 2));
  factories.emplace_back(new MatColsVarWidgetFactory(2, 2));
  factories.emplace_back(new MatRowsColsVarWidgetFactory(5, 3));
  factories.emplace_back(new SqrMatSizeVarWidgetFactory(2));
  factories.emplace_back(new SymMatWidgetFactory(zeroMatrix(2, 2)));
  factories.emplace_back(new SymMatSizeVarWidgetFactory(zeroMatrix(3, 3)));
  factories.emplace_back(new RotMatWidgetFactory);
  // Rules that hold for all factories in the list: form 0 is both default and fallback, the forms
  // have no XML name of their own, the last form is the editor, and an index one past the end
  // gives null.
  for (auto &f : factories) {
    EXPECT_EQ(f->getDefaultIndex(), 0);
    EXPECT_EQ(f->getFallbackIndex(), 0);
    EXPECT_EQ(f->getXMLName(0), Plexary::FQN());
    EXPECT_EQ(f->createWidget(f->getSize()), nullptr);
    EXPECT_EQ(f->getName(f->getSize() - 1), "Editor");
  }
  // The numbers below are positions in the list above, for example 9 for the matrix of variable
  // rows and columns and 13 for the rotation. A factory inserted earlier shifts them.
  std::unique_ptr<Widget> rc(factories[9]->createWidget(0));
  EXPECT_EQ(rc->getFirstWidget<MatRowsColsVarWidget>()->rows(), 2);
  std::unique_ptr<Widget> sym(factories[12]->createWidget(0));
  EXPECT_EQ(sym->getFirstWidget<SymMatSizeVarWidget>()->rows(), 2);
  std::unique_ptr<Widget> identity(factories[13]->createWidget(4));
  EXPECT_EQ(identity->getFirstWidget<MatWidget>()->getMat(), zeroMatrix(3, 3, true));
  std::unique_ptr<Widget> stringEditor(factories[0]->createWidget(1));
  // The string factory makes its editor one for text values, type 1, so that its content is
  // evaluated as a string.
  EXPECT_EQ(stringEditor->getFirstWidget<ExpressionWidget>()->getVarType(), 1);

  // Units by form; a short unit list gives the form none.
  ScalarWidgetFactory scalar("1", {{"m", "km"}, {"s", "h"}}, {0, 1});
  std::unique_ptr<Widget> s0(scalar.createWidget(0)), s1(scalar.createWidget(1));
  EXPECT_EQ(static_cast<PhysicalVariableWidget *>(s1.get())->getUnit(), "h");
  ScalarWidgetFactory shortUnits("1", {{"m"}}, {0});
  // Only form 0 has a list here; form 1 lies past the end and must come out without a unit.
  std::unique_ptr<Widget> s2(shortUnits.createWidget(1));
  EXPECT_EQ(static_cast<PhysicalVariableWidget *>(s2.get())->getUnit(), "");

  // Table on, eval off: the button on the table form only.
  VecWidgetFactory table(3, UnitLists(3), UnitIndices(3, 0), false, true, false);
  VecWidgetFactory plain(3, UnitLists(3), UnitIndices(3, 0), false, false, false);
  EXPECT_EQ(table.getName(0), "Table");
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<Widget> t(table.createWidget(i)), p(plain.createWidget(i));
    EXPECT_EQ(static_cast<PhysicalVariableWidget *>(t.get())->getEvalButton() != nullptr, i == 0);
    EXPECT_EQ(static_cast<PhysicalVariableWidget *>(p.get())->getEvalButton(), nullptr);
  }
}

// A change of value form keeps the value where the new form can hold it as it was, and says so
// where it cannot: the form's default is then shown, never a value lost without a word.
TEST_F(ValuesTest, AChangeOfFormCarriesTheValueOverOrSaysItCannot) {
  VecWidgetFactory none(0), one(1), three(3);
  ScalarWidgetFactory scalar("1");
  // The cases differ in what was read and in the form chosen afterwards. `given` stands for a size
  // the surrounding dialog sets between the two steps.
  struct Case {
    const char *what;
    WidgetFactory *factory;
    std::string read;  // the property's content, read first
    const char *form;  // the form then chosen
    QString shown;     // its value afterwards
    bool noted;        // whether the note says the value could not be held
    int given = -1;    // the entries the dialog gave the choice (none: negative)
  } cases[] = {
    {"a number into a vector of one entry", &one, "1", "Vector", "[1]", false},
    {"a number into a vector of three", &three, "2", "Vector", "[0;0;0]", true},
    {"a vector into the size the dialog gave", &none, "[1]", "Vector", "[1]", false, 1},
    {"a number into the size the dialog gave", &none, "-0.5", "Vector", "[-0.5]", false, 1},
    {"an editor's vector into a vector of its size", &one, "[1]", "Vector", "[1]", false},
    {"an expression in the entries", &one, "[0.25*2]", "Vector", "[0.25*2]", false},
    {"a vector into an editor", &three, "<pv:xmlVector><pv:ele>1</pv:ele><pv:ele>2</pv:ele><pv:ele>3</pv:ele></pv:xmlVector>",
     "Editor", "[1;2;3]", false},
    {"a scalar into an editor", &scalar, "2", "Editor", "2", false},
    {"an editor's text of lines into a scalar", &scalar, "\n  a\n  b\n", "Scalar", "1", true},
    {"a vector of another size", &three, "[1;2]", "Vector", "[0;0;0]", true},
    {"an expression that is no bracketed vector", &three, "2*[1;2;3]", "Vector", "[0;0;0]", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ChoiceWidget choice(c.factory, QBoxLayout::RightToLeft, 5);
    ASSERT_NE(choice.initializeUsingXML(property(c.read, "p", "")), nullptr);
    // This has to happen after reading and before the change of form: the factory made for 0
    // entries can hold "[1]" only once it has been told the size 1.
    if (c.given >= 0)
      choice.resize_(c.given, 1);
    choice.getComboBox()->setCurrentIndex(choice.getComboBox()->findText(c.form));
    auto *value = dynamic_cast<VariableWidget *>(choice.getWidgetVirtual());
    ASSERT_NE(value, nullptr);
    // Values are carried over as text: "[0.25*2]" arrives as the entry 0.25*2 and not as 0.5.
    // "2*[1;2;3]" would evaluate to three entries but is no bracketed list, so the default zeros
    // appear. A lone "2" does not fill a vector of three, although it does fit a vector of one.
    EXPECT_EQ(value->getValue().toStdString(), c.shown.toStdString());
    EXPECT_EQ(choice.getResetNote().startsWith("The value shown before"), c.noted) << choice.getResetNote().toStdString();
  }
}

TEST_F(ValuesTest, ChoiceByTrialPicksTheFormAndKeepsUnknownContent) {
  VecWidgetFactory vec(3);
  RotMatWidgetFactory rot;
  ScalarWidgetFactory scalar("0", {angleUnits(), angleUnits()}, {0, 0});
  // `index` is the form expected to accept the content. For the vector, 0 holds entries, 1 a file
  // and 2 any expression, so a matrix element ends up in the editor. For the scalar, a comment or
  // several lines lead to form 1, while a plain number or "5*a" stays in form 0.
  struct Case {
    WidgetFactory *factory;
    std::string content, attributes;
    int index;
  } cases[] = {
    {&vec, "<pv:xmlVector><pv:ele>1</pv:ele><pv:ele>2</pv:ele><pv:ele>3</pv:ele></pv:xmlVector>", "", 0},
    {&vec, "<pv:fromFile href='a.asc'/>", "", 1},
    {&vec, "[1;2;3]", "", 2},
    {&vec, "<pv:xmlMatrix><pv:row><pv:ele>1</pv:ele></pv:row></pv:xmlMatrix>", "", 2},
    {&rot, "<pv:euler><pv:phi>1</pv:phi><pv:theta>2</pv:theta><pv:psi>3</pv:psi></pv:euler>", "", 5},
    {&rot, "<pv:cardan unit='rad'><pv:alpha>1</pv:alpha><pv:beta>2</pv:beta><pv:gamma>3</pv:gamma></pv:cardan>", "", 3},
    {&rot, "<pv:aboutZ unit='Degree'>90</pv:aboutZ>", "", 2},
    {&scalar, "5", "unit='Degree'", 0},
    {&scalar, "5*a", "unit='rad' convertUnit='value/2'", 0},
    {&scalar, "a<!--c-->b", "unit='rad'", 1},
    {&scalar, "\n  a\n  b\n", "unit='degree'", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.content);
    ChoiceWidget choice(c.factory, QBoxLayout::RightToLeft, 5);
    ASSERT_NE(choice.initializeUsingXML(property(c.content, "p", c.attributes)), nullptr);
    EXPECT_EQ(choice.getIndex(), c.index);
    // Whatever form was picked, the content and the unit attributes must come back as they were
    // read, including a unit in another spelling and a conversion.
    EXPECT_EQ(written([&](DOMElement *p) { choice.writeXMLFile(p); }), expected(c.content, c.attributes));
  }
}

}

namespace {

// The unit table's measures, each with the names of its units.
std::map<std::string, std::set<QString>> unitTable() {
  std::ifstream file(JORVAKGUI_MEASUREMENT);
  // The reading goes on after a failure here. The text is then empty and so is the map, which
  // makes the callers' own checks fail as well.
  EXPECT_TRUE(file) << JORVAKGUI_MEASUREMENT;
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::map<std::string, std::set<QString>> measures;
  // The body is matched with [\s\S] because a dot does not cross line ends, and lazily, so that it
  // stops at the nearest closing tag and does not run on into the next measure.
  const std::regex measure("<measure name=\"([^\"]*)\">([\\s\\S]*?)</measure>"), unit("<unit name=\"([^\"]*)\"");
  for (auto m = std::sregex_iterator(text.begin(), text.end(), measure); m != std::sregex_iterator(); ++m) {
    // Copied into a string of its own, because the inner iterators refer to its characters for as
    // long as the loop runs.
    const std::string body = (*m)[2];
    for (auto it = std::sregex_iterator(body.begin(), body.end(), unit); it != std::sregex_iterator(); ++it)
      measures[(*m)[1]].insert(QString::fromStdString((*it)[1]));
  }
  return measures;
}

// Every unit the editor offers for a quantity is one of that measure in the unit table, which
// the schemas type the unit attributes by: what the editor writes validates (the empty name:
// no unit).
TEST(UnitLists, EveryEditorUnitIsInTheUnitTable) {
  std::map<std::string, std::set<QString>> measures = unitTable();
  // Checks that the table was really parsed, with a name that contains both "*" and "/".
  EXPECT_TRUE(measures["damping"].count("N*s/m"));
  const QStringList gravity{"m/s^2"};
  // A measure may appear more than once, as pressure does, because different editors offer lists
  // of their own for it.
  const std::pair<const char *, QStringList> lists[] = {
    {"angle", angleUnits()},          {"dimensionless", noUnitUnits()}, {"stiffness", stiffnessUnits()},
    {"damping", dampingUnits()},      {"acceleration", gravity},        {"length", lengthUnits()},
    {"force", tyreForceUnits()},      {"pressure", pressureUnits()},    {"time", timeUnits()},
    {"area", fbtAreaUnits()},         {"pressure", fbtModulusUnits()},
    {"density", fbtDensityUnits()},   {"mass", massUnits()},            {"inertia", inertiaUnits()},
  };
  // An unknown measure name makes `operator[]` insert an empty set, so the lookup fails as an
  // expectation and does not throw.
  for (const auto &[name, list] : lists)
    for (const QString &u : list)
      EXPECT_TRUE(u.isEmpty() || measures[name].count(u)) << name << ": " << u.toStdString();
}

// A length is typed in any unit of the table, once each; "m" stays where the rows start.
TEST(UnitLists, EveryLengthUnitOfTheTableIsOffered) {
  const QStringList offered = lengthUnits();
  const std::set<QString> names(offered.begin(), offered.end());
  EXPECT_EQ(names, unitTable()["length"]);
  // The set drops repeated names, so equal sizes mean that no unit is offered twice.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(offered.size()));
  // The position is part of the contract: a unit inserted before "m" would move it away from index
  // 4.
  EXPECT_EQ(offered.at(4), "m");
}

}

namespace {

// A string that may name an element: the browser writes the quoted relative path, an empty
// choice (or the top element) an empty field, which reads as its default, the empty string "";
// without an element there is no browser.
TEST_F(ValuesTest, ExtStringWidgetQuotesTheChosenPath) {
  ExtStringWidget plain;
  EXPECT_EQ(plain.getBrowser(), nullptr);
  EXPECT_EQ(plain.getBrowseButton(), nullptr);
  ASSERT_NE(plain.initializeUsingXML(property("\"../Frame[I]\"")), nullptr);
  EXPECT_EQ(written([&](DOMElement *p) { plain.writeXMLFile(p); }), expected("\"../Frame[I]\""));

  Element owner;
  ExtStringWidget browsing(&owner);
  ASSERT_NE(browsing.getBrowser(), nullptr);
  // Gives the field a value first, so the empty string expected below is seen to come from the
  // empty choice.
  browsing.initializeUsingXML(property("\"x\""));
  browsing.getBrowser()->setSelection(nullptr);
  // Takes over what the browser has selected at this moment, so the selection must be set before
  // the call.
  browsing.setElement();
  EXPECT_EQ(static_cast<VariableWidget *>(browsing.getValue()->getWidgetVirtual())->getValue(), "\"\"");
  browsing.getBrowser()->setSelection(&owner); // the top element: no path
  browsing.setElement();
  EXPECT_EQ(static_cast<VariableWidget *>(browsing.getValue()->getWidgetVirtual())->getValue(), "\"\"");
}

}
