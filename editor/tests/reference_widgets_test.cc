// Reference paths and the widgets that write them: paths resolved from a link, one reference
// with the browser, reference lists, the connection of the mass-spring-damper model, frames of
// reference with their highlight, and the browser over the window's element tree and its filter.
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/embed.h"
#include "editor/core/group.h"
#include "editor/core/project.h"
#include "editor/trees/element_tree_model.h"
#include "editor/tests/model_fixture.h"
#include "editor/widgets/frame_widgets.h"
#include "editor/widgets/reference_widgets.h"
#include "viewer/widgets/abstract_view_filter.h"
#include "testsupport/temp_directory.h"
#include <xercesc/dom/DOMDocument.hpp>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

// S: frames I, P, Q; group G holding group G2 with frame K; link L.
const std::string model = "<DynamicSystemSolver" + xmlns() +
                          " name='S'><frames><FixedRelativeFrame name='P'/><FixedRelativeFrame name='Q'/></frames>"
                          "<contours/><groups><Group name='G'><frames/><contours/><groups>"
                          "<Group name='G2'><frames><FixedRelativeFrame name='K'/></frames><contours/><groups/><objects/>"
                          "<links/><constraints/><observers/></Group></groups><objects/><links/><constraints/><observers/>"
                          "</Group></groups><objects/><links><SpringDamper name='L'/></links><constraints/><observers/>"
                          "</DynamicSystemSolver>";

class ReferenceTest : public ModelTest {
  protected:
    void SetUp() override {
      window.getElementRegistry().clear();
      project.setDynamicSystemSolver(Embed<DynamicSystemSolver>::create(root(model), nullptr));
      system()->create();
      window.setProject(&project);
      treeModel.createGroupItem(system(), QModelIndex());
      window.getElementView()->setModel(&treeModel);
    }
    void TearDown() override {
      window.getElementView()->setModel(nullptr);
      window.setProject(nullptr);
    }
    DynamicSystemSolver *system() { return project.getDynamicSystemSolver(); }
    Element *link() { return system()->getLink(0); }
    Frame *frame(const char *name) { return system()->getFrame(name); }
    Frame *k() { return system()->getGroup(0)->getGroup(0)->getFrame(QString("K")); }

    Project project;
    ElementTreeModel treeModel;
    QWidget dialog;
};

TEST_F(ReferenceTest, PathsFromALink) {
  const QString relative = "../Group[G]/Group[G2]/Frame[K]";
  EXPECT_EQ(k()->getXMLPath(link(), true), relative);
  EXPECT_EQ(getByPath<Frame>(link(), relative), k());
  EXPECT_EQ(getByPath<Frame>(link(), k()->getXMLPath(link(), false)), k());
  EXPECT_EQ(getByPath<Frame>(k(), "/Group[G]/Group[G2]/Frame[K]"), k());
  EXPECT_EQ(getByPath<Frame>(link(), "../Frame[I]"), frame("I"));
  EXPECT_EQ(getByPath<Frame>(link(), "../Frame[P]/"), frame("P"));
  EXPECT_EQ(getByPath<Element>(link(), "../Group[G]"), system()->getGroup(0));
  struct Case {
      const Element *from;
      const char *path;
  };
  const Case none[] = {{link(), ""},   {link(), ".."},       {link(), "../Frame[I"}, {link(), "../FrameI]"},
                       {link(), "../I"}, {system(), "../"},   {system(), "/"},        {link(), "../Frame[X]"},
                       {link(), "../../../Frame[I]"}, {link(), "../Group[G]"}};
  for (const auto &c : none)
    EXPECT_EQ(getByPath<Frame>(c.from, c.path), nullptr) << c.path;
}

TEST_F(ReferenceTest, OneReferenceThroughTheBrowser) {
  ElementOfReferenceWidget<Frame> ref(link(), frame("P"), &dialog);
  EXPECT_EQ(ref.getLineEdit()->text(), "../Frame[P]");
  EXPECT_EQ(ref.getBrowser()->windowTitle(), "Frame browser");
  QSignalSpy changed(&ref, &Widget::widgetChanged);
  ref.getLineEdit()->setText("../Group[G]/Group[G2]/Frame[K]");
  ref.showBrowser();
  EXPECT_EQ(ref.getBrowser()->getSelection(), k());
  ref.getBrowser()->accept();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(ref.getLineEdit()->text(), "../Group[G]/Group[G2]/Frame[K]");

  // An empty field writes its placeholder; reading without ref succeeds with an empty field.
  ref.getLineEdit()->clear();
  ref.getLineEdit()->setPlaceholderText("../Frame[I]");
  DOMElement *out = root("<connect/>");
  ref.writeXMLFile(out);
  EXPECT_EQ(serialize(out), "<connect ref=\"../Frame[I]\"/>");
  EXPECT_NE(ref.initializeUsingXML(root("<connect/>")), nullptr);
  EXPECT_EQ(ref.getLineEdit()->text(), "");
}

TEST_F(ReferenceTest, BrowsersAreMadeOnFirstUseAndAnswerTheirOwnRow) {
  ElementOfReferenceWidget<Frame> a(link(), nullptr, &dialog), b(link(), frame("P"), &dialog);
  ElementsOfReferenceWidget<Frame> list(JORVAKCONTROL % "inputSignal", link(), 1, 3, &dialog);
  EXPECT_TRUE(dialog.findChildren<BasicElementBrowser *>().isEmpty());

  // Each opened browser belongs to the dialog; OK in one changes only the row that opened it.
  a.showBrowser();
  ASSERT_EQ(dialog.findChildren<BasicElementBrowser *>().size(), 1);
  a.getBrowser()->selectionChanged(frame("Q")->getModelIndex());
  a.getBrowser()->accept();
  b.showBrowser();
  EXPECT_EQ(b.getBrowser()->getSelection(), frame("P"));
  EXPECT_NE(b.getBrowser(), a.getBrowser());
  b.getBrowser()->selectionChanged(k()->getModelIndex());
  b.getBrowser()->accept();
  list.showBrowser();
  list.getBrowser()->selectionChanged(frame("I")->getModelIndex());
  list.getBrowser()->accept();
  EXPECT_EQ(dialog.findChildren<BasicElementBrowser *>().size(), 3);
  EXPECT_EQ(a.getLineEdit()->text(), "../Frame[Q]");
  EXPECT_EQ(b.getLineEdit()->text(), "../Group[G]/Group[G2]/Frame[K]");
  EXPECT_EQ(list.getTree()->topLevelItem(0)->text(0), "../Frame[I]");

  // Without a parent the browser is the widget's own, still a window.
  ElementOfReferenceWidget<Frame> orphan(link(), nullptr, nullptr);
  EXPECT_EQ(orphan.getBrowser()->parent(), &orphan);
  EXPECT_TRUE(orphan.getBrowser()->isWindow());
}

TEST_F(ReferenceTest, ReferenceLists) {
  ElementsOfReferenceWidget<Frame> list(JORVAKCONTROL % "inputSignal", link(), 1, 3, &dialog, false, true);
  ASSERT_EQ(list.getSize(), 1);
  EXPECT_EQ(list.getTree()->topLevelItem(0)->text(0), "New element");
  EXPECT_FALSE(list.getRemoveButton()->isEnabled());
  EXPECT_TRUE(list.getAddButton()->isEnabled());

  // Entries around an Embed element, a foreign child ending the run; written back in order,
  // the array/pattern row in its place before the reference node.
  const std::string cns = JORVAKCONTROL.getNamespaceURI();
  DOMElement *e = root("<p xmlns:c='" + cns + "'" + xmlns() +
                       "><c:inputSignal ref='a'/><pv:Embed count='2'><c:inputSignal ref='b'/></pv:Embed>"
                       "<c:inputSignal ref='c'/><other/><c:inputSignal ref='late'/></p>");
  ElementsOfReferenceWidget<Frame> plain(JORVAKCONTROL % "inputSignal", link(), 1, 3, &dialog);
  plain.initializeUsingXML(e);
  EXPECT_EQ(plain.getSize(), 1); // not embeddable: the Embed element ends the run
  EXPECT_NE(list.initializeUsingXML(e), nullptr);
  ASSERT_EQ(list.getSize(), 3);
  EXPECT_EQ(list.getTree()->topLevelItem(1)->text(0), "<Array/Pattern>");
  EXPECT_FALSE(list.getAddButton()->isEnabled());
  DOMElement *out = root("<p" + xmlns() + "><end/></p>");
  list.writeXMLFile(out, out->getFirstElementChild());
  std::vector<std::string> names;
  for (auto *c = out->getFirstElementChild(); c; c = c->getNextElementSibling())
    names.push_back(Plexary::wrapElement(c)->getTagName().second + "=" + Plexary::wrapElement(c)->getAttribute("ref") +
                    Plexary::wrapElement(c)->getAttribute("count"));
  EXPECT_EQ(names, (std::vector<std::string>{"inputSignal=a", "Embed=2", "inputSignal=c", "end="}));

  // Reading nothing: an empty table, null.
  EXPECT_EQ(list.initializeUsingXML(root("<p/>")), nullptr);
  EXPECT_EQ(list.getSize(), 0);
}

TEST_F(ReferenceTest, ConnectionOfTheMassSpringDamper) {
  auto *doc = window.getParser().parseFile(JORVAK_EXAMPLE_MODELS "/mass_spring_damper.jorvak.xml");
  ASSERT_NE(doc, nullptr) << window.getParser().lastError();
  DOMElement *dss = Plexary::wrapElement(doc->getDocumentElement())->getFirstElementChildNamed(JORVAK % "DynamicSystemSolver");
  std::unique_ptr<DynamicSystemSolver> system(Embed<DynamicSystemSolver>::create(dss, nullptr));
  system->create();
  Element *spring = system->getLink(0);
  DOMElement *connect = Plexary::wrapElement(spring->getXMLElement())->getFirstElementChildNamed(JORVAK % "connect");

  ConnectElementsWidget<Frame, Frame> widget(2, spring, &dialog);
  EXPECT_EQ(widget.getLabel(0), "First Frame");
  EXPECT_EQ(widget.getLabel(1), "Second Frame");
  widget.setDefaultReference("../Frame[I]");
  EXPECT_EQ(widget.initializeUsingXML(connect), connect);
  EXPECT_EQ(widget.getReferences()[0]->getLineEdit()->text(), "");
  EXPECT_EQ(widget.getReferences()[0]->getLineEdit()->placeholderText(), "../Frame[I]");
  DOMElement *out = Plexary::wrapDocument(doc)->createElement(JORVAK % "connect");
  widget.writeXMLFile(out);
  EXPECT_EQ(serialize(out), "<connect xmlns=\"" + std::string(Plexary::jorvakURI) + "\" ref2=\"../Object[Mass]/Frame[C]\"/>");
  // The model with the connection written back runs to the same data, bit for bit.
  connect->getParentNode()->replaceChild(out, connect);
  const std::string model = dir / "edited.jorvak.xml";
  jorvak_test::writeFile(model, serialize(doc));
  ASSERT_EQ(runModel(JORVAKGUI_FLATXML, JORVAK_EXAMPLE_MODELS "/mass_spring_damper.jorvak.xml", dir / "before"), "");
  ASSERT_EQ(runModel(JORVAKGUI_FLATXML, model, dir / "after"), "");
  EXPECT_EQ(differingDatasets(dir / "before/MassSpringDamper.jvkh5", dir / "after/MassSpringDamper.jvkh5"), "");

  // Without a default a missing first reference reads as nothing; one reference is "ref".
  ConnectElementsWidget<Frame, Frame> strict(2, spring, &dialog);
  EXPECT_EQ(strict.initializeUsingXML(connect), nullptr);
  ConnectElementsWidget<Frame, Frame> one(1, spring, &dialog);
  EXPECT_EQ(one.getLabel(0), "Frame");
  EXPECT_NE(one.initializeUsingXML(root("<connect ref='../Frame[I]'/>")), nullptr);
  EXPECT_EQ(one.getReferences()[0]->getLineEdit()->text(), "../Frame[I]");
}

TEST_F(ReferenceTest, FramesOfReference) {
  LocalFrameOfReferenceWidget local(system());
  std::vector<QString> items;
  for (int i = 0; i < local.getComboBox()->count(); ++i)
    items.push_back(local.getComboBox()->itemText(i));
  EXPECT_EQ(items, (std::vector<QString>{"Frame[I]", "Frame[P]", "Frame[Q]"}));

  ParentFrameOfReferenceWidget parent(frame("P"), frame("P"));
  items.clear();
  for (int i = 0; i < parent.getComboBox()->count(); ++i)
    items.push_back(parent.getComboBox()->itemText(i));
  EXPECT_EQ(items, (std::vector<QString>{"../Frame[I]", "../Frame[Q]"}));
  EXPECT_EQ(parent.getFrame(), "../Frame[I]");

  // A typed text that names no frame stays and is written as it stands.
  parent.initializeUsingXML(root("<f ref='../Frame[Z]'/>"));
  parent.updateWidget();
  EXPECT_EQ(parent.getFrame(), "../Frame[Z]");
  DOMElement *out = root("<f/>");
  parent.writeXMLFile(out);
  EXPECT_EQ(serialize(out), "<f ref=\"../Frame[Z]\"/>");

  // The open list highlights the frame under the mouse; closing gives the highlight back.
  window.highlightObject("earlier");
  FrameComboBox *box = local.getComboBox();
  box->highlightObject("Frame[Q]");
  EXPECT_EQ(window.getCurrentHighlight(), frame("Q")->getID());
  box->hidePopup();
  EXPECT_EQ(window.getCurrentHighlight(), "earlier");
}

TEST_F(ReferenceTest, BrowserChoosesOnlyItsKind) {
  window.highlightObject("earlier");
  ElementBrowser<Frame> browser(nullptr, "Frame", &dialog);
  EXPECT_EQ(browser.windowTitle(), "Frame browser");
  browser.show();
  EXPECT_FALSE(browser.getOkButton()->isEnabled());

  browser.selectionChanged(frame("Q")->getModelIndex());
  EXPECT_TRUE(browser.getOkButton()->isEnabled());
  EXPECT_EQ(browser.getSelection(), frame("Q"));
  EXPECT_EQ(window.getCurrentHighlight(), frame("Q")->getID());

  // A container row (the frames of S) and an element of another kind: OK off, no highlight.
  const QModelIndex container = frame("Q")->getModelIndex().parent();
  for (const QModelIndex &row : {container, system()->getGroup(0)->getModelIndex()}) {
    browser.selectionChanged(row);
    EXPECT_FALSE(browser.getOkButton()->isEnabled());
    EXPECT_EQ(window.getCurrentHighlight(), "");
    EXPECT_EQ(browser.getSelection(), frame("Q")); // the choice stays
  }
  browser.reject();
  EXPECT_EQ(window.getCurrentHighlight(), "earlier");

  // Shown with a held frame: its row current, highlighted, OK on.
  browser.setSelection(k());
  browser.show();
  EXPECT_EQ(elementAt(browser.getTree()->currentIndex()), k());
  EXPECT_EQ(window.getCurrentHighlight(), k()->getID());
  EXPECT_TRUE(browser.getOkButton()->isEnabled());
  browser.hide();

  EXPECT_FALSE(findTreeItemData(system()->getModelIndex(), system()).isValid());
  EXPECT_EQ(findTreeItemData(system()->getModelIndex(), k()), k()->getModelIndex());
}

}

namespace {
// The names of the elements whose rows the tree shows (every ancestor shown too), pre-order,
// separated by blanks.
void collectShown(const QTreeView *tree, const QModelIndex &parent, std::string &names) {
  const QAbstractItemModel *model = tree->model();
  for (int i = 0; i < model->rowCount(parent); ++i) {
    if (tree->isRowHidden(i, parent))
      continue;
    QModelIndex index = model->index(i, 0, parent);
    if (Element *e = elementAt(index))
      names += (names.empty() ? "" : " ") + e->getName().toStdString();
    collectShown(tree, index, names);
  }
}
std::string shownElements(const QTreeView *tree) {
  std::string names;
  collectShown(tree, tree->rootIndex(), names);
  return names;
}
}

TEST_F(ReferenceTest, BrowserFilterRow) {
  ElementBrowser<Frame> browser(nullptr, "Frame", &dialog);
  auto *line = browser.getFilter()->findChild<QLineEdit *>();
  ASSERT_NE(line, nullptr);
  auto *layout = qobject_cast<QVBoxLayout *>(browser.layout());
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->indexOf(browser.getFilter()), 0); // above the tree
  EXPECT_EQ(layout->indexOf(browser.getTree()), 1);

  browser.setSelection(k());
  browser.show();
  const std::string all = shownElements(browser.getTree());
  EXPECT_EQ(all, "S I P Q G I G2 I K L");

  // Typed texts: a name matches anywhere in it, without case; ancestors and descendants of a
  // match stay as context; after ":" the type column is matched.
  struct Case {
      const char *text;
      const char *shown;
  };
  const Case cases[] = {
    {"q", "S Q"},
    {"G2", "S G G2 I K"},
    {"^[PK]$", "S P G G2 K"},
    {"nothing", ""},
    {":Spring", "S L"},
    {"spring", ""}, // a type is matched only after ":"
  };
  for (const Case &c : cases) {
    line->selectAll();
    QTest::keyClicks(line, c.text);
    EXPECT_EQ(shownElements(browser.getTree()), c.shown) << c.text;
    // Hiding rows leaves the choice, its current row, its highlight and OK as they were.
    EXPECT_EQ(browser.getSelection(), k()) << c.text;
    EXPECT_EQ(elementAt(browser.getTree()->currentIndex()), k()) << c.text;
    EXPECT_EQ(window.getCurrentHighlight(), k()->getID()) << c.text;
    EXPECT_TRUE(browser.getOkButton()->isEnabled()) << c.text;
  }

  // Clearing the text shows every row again, still with the same choice.
  line->selectAll();
  QTest::keyClick(line, Qt::Key_Backspace);
  EXPECT_EQ(line->text(), "");
  EXPECT_EQ(shownElements(browser.getTree()), all);
  EXPECT_EQ(browser.getSelection(), k());
  EXPECT_EQ(elementAt(browser.getTree()->currentIndex()), k());
  browser.hide();
}

TEST_F(ReferenceTest, BrowserFilterColoursOnlyItsOwnRows) {
  // Rows of the window's tree: the system (context of a match) and frame Q (the match).
  const QModelIndex rows[] = {system()->getModelIndex(), frame("Q")->getModelIndex()};
  std::vector<QVariant> before;
  for (const QModelIndex &row : rows)
    before.push_back(treeModel.data(row, Qt::ForegroundRole));
  {
    ElementBrowser<Frame> browser(nullptr, "Frame", &dialog);
    browser.show();
    auto *line = browser.getFilter()->findChild<QLineEdit *>();
    QTest::keyClicks(line, "q");
    const QAbstractItemModel *shown = browser.getTree()->model();
    const QModelIndex context = shown->index(0, 0);
    ASSERT_EQ(elementAt(context), system());
    const QModelIndex match = findTreeItemData(context, frame("Q"));
    ASSERT_TRUE(match.isValid());
    EXPECT_EQ(shown->data(context, Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_NE(shown->data(match, Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    browser.accept();
  }
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(treeModel.data(rows[i], Qt::ForegroundRole), before[i]) << i;
}


TEST_F(ReferenceTest, ABrowserOpensAtAUsableSizeWithItsElementShown) {
  QSettings().remove("elementbrowser/geometry");
  ElementBrowser<Frame> browser(k(), "Frame", &dialog);
  browser.show();
  EXPECT_EQ(browser.size(), BasicElementBrowser::initialSize);
  const QModelIndex current = browser.getTree()->currentIndex();
  ASSERT_EQ(elementAt(current), k());
  for (QModelIndex up = current.parent(); up.isValid(); up = up.parent())
    EXPECT_TRUE(browser.getTree()->isExpanded(up)) << up.data().toString().toStdString();
  // The size the user left it at is the next browser's.
  browser.resize(610, 480);
  browser.hide();
  ElementBrowser<Frame> next(nullptr, "Frame", &dialog);
  next.show();
  EXPECT_EQ(next.size(), QSize(610, 480));
  next.hide();
  QSettings().remove("elementbrowser/geometry");
}
