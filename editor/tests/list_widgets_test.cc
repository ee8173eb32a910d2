// The list editors on the DOM: the text list with its array/pattern rows, the plot feature
// table, the state and transition tables, the small dialogs, and the file widget's paths.
#include "editor/tests/model_fixture.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/file_widget.h"
#include "editor/widgets/small_dialogs.h"
#include "editor/widgets/table_widgets.h"
#include "editor/widgets/text_list_widget.h"
#include "editor/widgets/xml_text.h"
#include "testsupport/child_process.h"
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

// Adds two readers to the model fixture that flatten a tree or an element into a vector of
// strings, so one comparison checks content, order and length together.
class ListTest : public ModelTest {
  protected:
    std::vector<std::string> rows(const QTreeWidget *tree) {
      std::vector<std::string> r;
      for (int i = 0; i < tree->topLevelItemCount(); ++i)
        r.push_back(tree->topLevelItem(i)->text(0).toStdString());
      return r;
    }
    //! The local names (and texts) of an element's children.
    std::vector<std::string> children(const DOMElement *e) {
      std::vector<std::string> r;
      // Steps over element siblings only, so comments and the whitespace between elements never
      // become entries.
      for (auto *c = e->getFirstElementChild(); c; c = c->getNextElementSibling()) {
        QString t;
        elementText(c, t);
        t = t.trimmed(); // the layout of a pretty printed Embed element
        // The form is "name=text", or the bare name when the trimmed text is empty: a label
        // holding t gives "columnLabel=t", while an Embed with nothing but layout around its child
        // gives "Embed".
        r.push_back(Plexary::wrapElement(c)->getTagName().second + (t.isEmpty() ? "" : "=" + t.toStdString()));
      }
      return r;
    }
};

// The leading space lets this follow a tag name or xmlns() directly when a test builds its input
// string.
const std::string gl = std::string(" xmlns:gl='") + Plexary::glimraURI + "'";

TEST_F(ListTest, TextListWithArrayPatternRows) {
  TextListWidget list("Type", GLIMRA % "columnLabel", true);
  // The input covers each edge of a run: a foreign element before it, an Embed in the middle, a
  // foreign element that ends it, and one more matching label behind that.
  DOMElement *e = root("<v" + xmlns() + gl +
                       "><a/><gl:columnLabel>t</gl:columnLabel><pv:Embed count='2'><gl:columnLabel>x</gl:columnLabel>"
                       "</pv:Embed><gl:columnLabel>u</gl:columnLabel><b/><gl:columnLabel>late</gl:columnLabel></v>");
  // The leading a is passed over and reading stops at b, so "late" does not become a row. The
  // result is not null because elements remain after the run.
  EXPECT_NE(list.initializeUsingXML(e), nullptr);
  EXPECT_EQ(rows(list.getTree()), (std::vector<std::string>{"t", "<Array/Pattern>", "u"}));
  // The Embed is one row whatever its own count says: t, the pattern and u make 3, not 4.
  EXPECT_EQ(list.getCount()->value(), 3);

  // A double click opens the XML view; Cancel keeps the text.
  QTreeWidgetItem *pattern = list.getTree()->topLevelItem(1);
  const QString before = EmbedableListWidget::arrayPatternText(pattern);
  QString title;
  // Has to be queued before the double click, because that call blocks in the dialog's own event
  // loop, where the timer then fires. If no dialog is open, the title stays empty and the check
  // below fails.
  QTimer::singleShot(0, [&] {
    QWidget *modal = QApplication::activeModalWidget();
    title = modal ? modal->windowTitle() : "";
    if (auto *d = qobject_cast<QDialog *>(modal))
      d->reject();
  });
  list.itemDoubleClicked(pattern, 0);
  EXPECT_EQ(title, "XML view");
  EXPECT_EQ(EmbedableListWidget::arrayPatternText(pattern), before);

  // Written in order, the Embed element in its row's place before the reference node.
  DOMElement *out = root("<v" + xmlns() + gl + "><end/></v>");
  // New elements go in before the node passed here; the calls with nullptr append at the end.
  list.writeXMLFile(out, out->getFirstElementChild());
  EXPECT_EQ(children(out), (std::vector<std::string>{"columnLabel=t", "Embed", "columnLabel=u", "end"}));

  // A broken array text: only that row is skipped, reported.
  pattern->setData(0, Qt::UserRole, QString("<pv:Embed"));
  // The flag is static and outlives a single write. Setting it to true first ties the false below
  // to this write, and setting it back afterwards keeps the failure from leaking into later
  // checks.
  MainWindowInterface::exitOK = true;
  DOMElement *broken = root("<v" + xmlns() + gl + "/>");
  list.writeXMLFile(broken, nullptr);
  EXPECT_EQ(children(broken), (std::vector<std::string>{"columnLabel=t", "columnLabel=u"}));
  EXPECT_FALSE(MainWindowInterface::exitOK);
  EXPECT_FALSE(window.statusMessage().isEmpty());
  MainWindowInterface::exitOK = true;

  // A converted plain row writes an Embed holding one entry with its text.
  TextListWidget plain("Name", GLIMRA % "removeNodesByName", true);
  plain.initializeUsingXML(root("<v" + gl + "><gl:removeNodesByName>n</gl:removeNodesByName></v>"));
  plain.getTree()->setCurrentItem(plain.getTree()->topLevelItem(0));
  plain.convertToArrayPattern();
  DOMElement *converted = root("<v/>");
  plain.writeXMLFile(converted, nullptr);
  // Must be an ASSERT, since the next line uses the first child, which would be null if nothing
  // had been written.
  ASSERT_EQ(children(converted), (std::vector<std::string>{"Embed"}));
  EXPECT_EQ(children(converted->getFirstElementChild()), (std::vector<std::string>{"removeNodesByName=n"}));
}

TEST_F(ListTest, TextListCountAndComment) {
  TextListWidget list("Type", GLIMRA % "columnLabel");
  QSignalSpy changed(&list, &Widget::widgetChanged);
  list.getCount()->setValue(2);
  list.getCount()->setValue(4);
  // A new row's text is built from the name given to the constructor and carries its own quotes.
  EXPECT_EQ(rows(list.getTree()), std::vector<std::string>(4, "\"New Type\""));
  // Growing the list, from 0 to 2 and then to 4, does not signal a change.
  EXPECT_EQ(changed.count(), 0);
  list.getCount()->setValue(1);
  EXPECT_EQ(list.getSize(), 1);
  // Shrinking does signal, once per change of the count and not once per row: going from 4 to 1
  // drops three rows but gives one signal.
  EXPECT_EQ(changed.count(), 1);

  // 150 stored entries: all read, all written back.
  std::string many = "<v" + gl + ">";
  for (int i = 0; i < 150; ++i)
    many += "<gl:columnLabel>" + std::to_string(i) + "</gl:columnLabel>";
  TextListWidget big("Type", GLIMRA % "columnLabel");
  big.initializeUsingXML(root(many + "</v>"));
  // 150 lies above 99, the default maximum of a QSpinBox, so a counter clamped there would show up
  // here.
  EXPECT_EQ(big.getCount()->value(), 150);
  DOMElement *out = root("<v/>");
  big.writeXMLFile(out, nullptr);
  EXPECT_EQ(out->getChildElementCount(), 150u);

  // The comment lives in the first entry.
  TextListWidget commented("Type", GLIMRA % "columnLabel");
  DOMElement *c = root("<v" + gl + "><gl:columnLabel><!--why-->a</gl:columnLabel></v>");
  commented.initializeUsingXML(c);
  EXPECT_EQ(commented.getXMLComment(c), "why");
  DOMElement *w = root("<v/>");
  // The entries have to be written before the comment is set, because the comment goes into the
  // first entry and w has none until then.
  commented.writeXMLFile(w, nullptr);
  commented.setXMLComment("why", w);
  EXPECT_EQ(firstComment(w->getFirstElementChild()), "why");
}

TEST_F(ListTest, PlotFeaturesReadAndWrite) {
  PlotFeatureWidget table;
  DOMElement *body = root("<RigidBody" + xmlns() + " xmlns:jv='" + Plexary::jorvakURI +
                          "'><plotFeature value='jv:position'>1</plotFeature>"
                          "<plotFeatureRecursive value='velocity'>0</plotFeatureRecursive><mass>1</mass>"
                          "<plotFeature value='late'>1</plotFeature></RigidBody>");
  DOMElement *after = table.initializeUsingXML(body);
  ASSERT_NE(after, nullptr);
  // The first element behind the run is returned, which is the reference node a later write needs.
  // The plotFeature after mass is therefore not read.
  EXPECT_EQ(Plexary::wrapElement(after)->getTagName().second, "mass");
  ASSERT_EQ(table.getSize(), 2);
  // The columns are element name, feature, value and namespace. The prefix is resolved on reading,
  // so jv:position is split into "position" and the URI.
  EXPECT_EQ(table.row(0), (std::vector<QString>{"plotFeature", "position", "1", Plexary::jorvakURI}));
  EXPECT_EQ(table.row(1)[3], Plexary::jorvakURI); // no prefix: the default namespace

  // A Type that is no element name is reported and skipped; the others are written.
  table.getTree()->topLevelItem(1)->setText(0, "");
  MainWindowInterface::exitOK = true;
  DOMElement *out = root("<RigidBody" + xmlns() + "/>");
  table.writeXMLFile(out, nullptr);
  ASSERT_EQ(out->getChildElementCount(), 1u);
  // Compared as a resolved name and not as text, since the target does not declare jv and the
  // prefix written may differ.
  EXPECT_EQ(Plexary::wrapElement(out->getFirstElementChild())->getAttributeQName("value"), JORVAK % "position");
  EXPECT_FALSE(MainWindowInterface::exitOK);
  MainWindowInterface::exitOK = true;

  PlotFeatureWidget frameI(JORVAK % "plotFeatureFrameI");
  DOMElement *group = root("<Group" + xmlns() + "><plotFeature value='position'>1</plotFeature>"
                           "<plotFeatureFrameI value='position'>1</plotFeatureFrameI><frames/></Group>");
  // Only the element name given to the constructor counts: the plotFeature in front is passed over
  // and frames is not taken, which leaves one row.
  frameI.initializeUsingXML2(group);
  EXPECT_EQ(frameI.getSize(), 1);
}

// The pendulum's Rod with its generalizedVelocity switched off through the table: the model
// stays valid and the run writes the Rod's data without that column, the rest unchanged.
TEST_F(ListTest, PlotFeatureSwitchedOffInARun) {
  const std::string source = JORVAK_EXAMPLE_MODELS "/pendulum.jorvak.xml";
  auto *doc = window.getParser().parseFile(source);
  ASSERT_NE(doc, nullptr) << window.getParser().lastError();
  DOMElement *dss = Plexary::wrapElement(doc->getDocumentElement())->getFirstElementChildNamed(JORVAK % "DynamicSystemSolver");
  DOMElement *rod = Plexary::wrapElement(Plexary::wrapElement(dss)->getFirstElementChildNamed(JORVAK % "objects"))
                      ->getFirstElementChildNamed(JORVAK % "RigidBody");
  ASSERT_NE(rod, nullptr);
  PlotFeatureWidget table;
  DOMElement *after = table.initializeUsingXML(rod);
  ASSERT_EQ(table.getSize(), 2);
  ASSERT_EQ(table.row(1)[1], "generalizedVelocity");
  table.getTree()->topLevelItem(1)->setText(2, "0");
  // Removes every element in front of the reference node, which here are the two rows just read;
  // otherwise the write below would duplicate them. A node must be detached before release(), as
  // Xerces refuses to release one that still has a parent.
  while (rod->getFirstElementChild() != after)
    rod->removeChild(rod->getFirstElementChild())->release();
  table.writeXMLFile(rod, after);
  const std::string edited = dir / "edited.jorvak.xml";
  jorvak_test::writeFile(edited, serialize(doc));
  auto lint = jorvak_test::run("xmllint", {"--noout", "--nonet", "--schema", JORVAKGUI_PROJECT_SCHEMA, edited});
  EXPECT_EQ(lint.status, 0) << lint.output;

  // runModel returns an empty string on success, so a failure prints its message. The untouched
  // source gives the baseline for the comparison.
  ASSERT_EQ(runModel(JORVAKGUI_FLATXML, source, dir / "before"), "");
  ASSERT_EQ(runModel(JORVAKGUI_FLATXML, edited, dir / "after"), "");
  const std::string script = dir / "compare.py";
  // Columns are matched by label, not index, because dropping one shifts those behind it: if the
  // third of four goes, the fourth is column 3 in a but 2 in b. Exactly one label may vanish, the
  // others keep their order, and values must be equal without tolerance.
  jorvak_test::writeFile(script, "import sys, h5py, numpy\n"
                                 "a = h5py.File(sys.argv[1] + '/before/Pendulum.jvkh5')['objects/Rod/data']\n"
                                 "b = h5py.File(sys.argv[1] + '/after/Pendulum.jvkh5')['objects/Rod/data']\n"
                                 "la = list(a.attrs['Column Label']); lb = list(b.attrs['Column Label'])\n"
                                 "gone = [l for l in la if l not in lb]\n"
                                 "assert [str(g) for g in gone] == ['generalized velocity (0)'], gone\n"
                                 "assert lb == [l for l in la if l not in gone], (la, lb)\n"
                                 "for i, l in enumerate(lb):\n"
                                 "    assert numpy.array_equal(a[:, la.index(l)], b[:, i]), l\n");
  auto compare = jorvak_test::run("/usr/bin/python3", {script, dir.path()});
  // A failed assert makes Python exit with a non-zero status, and the output then names the label
  // concerned.
  EXPECT_EQ(compare.status, 0) << compare.output;
}

TEST_F(ListTest, StatesAndTransitionDefaults) {
  struct Case {
      std::vector<QString> states;
      std::vector<QString> row;
  };
  // With three names the new transition runs between the last two, with one name it loops on that
  // state, and with none both ends get the placeholder.
  const Case cases[] = {
    {{"A", "B", "C"}, {"B", "C", "New signal", "0"}},
    {{"A"}, {"A", "A", "New signal", "0"}},
    {{}, {"New state", "New state", "New signal", "0"}},
  };
  for (const auto &c : cases) {
    TransitionWidget transitions;
    // The names go in before the count is raised, since the new row takes its defaults from them.
    transitions.setStringList(c.states);
    transitions.getCount()->setValue(1);
    EXPECT_EQ(transitions.row(0), c.row);
  }
  StateWidget states;
  states.getCount()->setValue(1);
  EXPECT_EQ(states.row(0), (std::vector<QString>{"New state", "0"}));

  const std::string cns = JORVAKCONTROL.getNamespaceURI();
  DOMElement *machine = root("<StateMachine xmlns='" + cns + "'><x/><state name='A' value='1'/><state name='B'/>"
                             "<transition source='A' destination='B' signal='s' threshold='0'/><state name='C'/></StateMachine>");
  StateWidget read;
  DOMElement *stop = read.initializeUsingXML(machine);
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(read.getNames(), (std::vector<QString>{"A", "B"}));
  DOMElement *out = root("<StateMachine xmlns='" + cns + "'/>");
  read.writeXMLFile(out, nullptr);
  // B was read without a value and is written with an empty one; the "0" of a newly added state is
  // not filled in for it.
  EXPECT_EQ(serialize(out), "<StateMachine xmlns=\"" + cns +
                              "\"><state name=\"A\" value=\"1\"/><state name=\"B\" value=\"\"/></StateMachine>");
}

TEST_F(ListTest, SmallDialogs) {
  TextEditDialog readOnly("t", "x", true);
  EXPECT_EQ(readOnly.getButtonBox()->buttons().size(), 1);
  TextEditDialog editable("t", "x", false);
  editable.getButtonBox()->button(QDialogButtonBox::Reset)->click();
  // Reset empties the text and does not bring back the initial "x".
  EXPECT_EQ(editable.getText(), "");

  NewProjectFromTemplateDialog none({});
  EXPECT_FALSE(none.getButtonBox()->button(QDialogButtonBox::Open)->isEnabled());
  EXPECT_EQ(none.getSelectedRow(), -1);
  NewProjectFromTemplateDialog some({"a", "b"});
  EXPECT_TRUE(some.getButtonBox()->button(QDialogButtonBox::Open)->isEnabled());
  // The first template is preselected, so Open is usable at once; with an empty list there is no
  // row and Open stays disabled.
  EXPECT_EQ(some.getSelectedRow(), 0);

  // Each dialog reopens with the geometry it last closed with, under its own key.
  LineEditDialog line("Line", "");
  line.show();
  // Set while the dialog is visible, so that hiding it stores this unusual size, which the second
  // dialog with the same title then picks up.
  line.setGeometry(40, 50, 321, 123);
  line.hide();
  LineEditDialog again("Line", "");
  again.show();
  EXPECT_EQ(again.size(), QSize(321, 123));
  again.hide();
  SaveProjectAsTemplateDialog other;
  other.show();
  EXPECT_NE(other.size(), QSize(321, 123));
  other.hide();
}

TEST_F(ListTest, FilePaths) {
  const QDir project = window.getProjectDir();
  FileWidget quoted("\"a.h5\"", "File", "*.h5", 0, true, true);
  EXPECT_FALSE(quoted.getCheckBox()->isChecked());
  // Passing true gives the path without the quotes that getFile() and the written XML keep.
  EXPECT_EQ(quoted.getFile(true), "a.h5");
  DOMElement *out = root("<f/>");
  quoted.writeXMLFile(out);
  EXPECT_EQ(serialize(out), "<f>\"a.h5\"</f>");

  quoted.takePicked(project.absoluteFilePath("data/in.h5"));
  // With the box unchecked, a picked absolute path is stored relative to the project directory and
  // quoted; a file outside it gets a leading "..".
  EXPECT_EQ(quoted.getFile(), "\"data/in.h5\"");
  quoted.takePicked(QFileInfo(project.absolutePath()).dir().absoluteFilePath("x.h5"));
  EXPECT_EQ(quoted.getFile(), "\"../x.h5\"");

  // Created after the picks above, so it counts only what the cancelled dialog emits.
  QSignalSpy changed(&quoted, &FileWidget::valueChanged);
  quoted.takePicked(""); // a cancelled dialog
  EXPECT_EQ(changed.count(), 0);
  quoted.getCheckBox()->setChecked(true);
  // absoluteFilePath() does not resolve "..", so the expected path still contains it behind the
  // project directory.
  EXPECT_EQ(quoted.getFile(true), project.absoluteFilePath("../x.h5"));
  quoted.getCheckBox()->setChecked(false);
  // Unchecking returns to the same relative text, so switching back and forth loses nothing.
  EXPECT_EQ(quoted.getFile(), "\"../x.h5\"");
}

}
