// Tree, embed and parameter items over the DOM: names, comments, the wrapper and the
// parameter element made and removed on demand, the values the parameter rows show, and the
// ownership of parameters and file items.
#include "editor/core/embed.h"
#include "editor/core/group.h"
#include "editor/core/file_item_data.h"
#include "editor/core/parameter.h"
#include "editor/tests/model_fixture.h"
#include <QSettings>
#include <QStatusBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <xercesc/dom/DOMComment.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

// Checks the tree, embed and parameter items directly on small DOM trees, without dialogs or a
// whole project. A test parses a fragment, attaches its elements to an item, calls the update or
// edit method and then looks at both the item and the DOM. Items do not find their wrapper
// themselves here: the test sets the element and the wrapper separately. The fixture's window
// supplies evaluation results, the status message, the parameter view, the files and the ID
// registry. State that outlives a test, such as settings and the exit flag, is put back by the
// test that changes it.
class ItemsTest : public ModelTest {};

TEST_F(ItemsTest, TreeRootsAndContainerRows) {
  TreeItemData top;
  EXPECT_EQ((std::vector<QString>{top.getName(), top.getValue(), top.getComment(), top.getType(), top.getReference()}),
            (std::vector<QString>{"Name", "Value", "Comment", "Type", "Reference"}));
  EXPECT_EQ(top.createContextMenu(), nullptr);
  EXPECT_TRUE(top.getEnabled());
  EXPECT_FALSE(top.hasReference());

  Object object;
  // An item without an XML element must still answer, with a placeholder name and empty texts.
  EXPECT_EQ(object.getName(), "Unnamed");
  EXPECT_EQ(object.getValue(), "");
  EXPECT_EQ(object.getReference(), "");
  // Container rows are owned by the element and follow its enabled state.
  DOMElement *g = root("<Group" + xmlns() + "><pv:Embed count='0'/></Group>");
  object.setXMLElement(g);
  object.setEmbedXMLElement(g->getFirstElementChild());
  // Not deleted here, since the object takes the row over. The row's state is checked after
  // updateStatus, both with the count of 0 and after the wrapper is taken away.
  auto *rows = new ContainerItemData(&object);
  EXPECT_EQ(rows->getType(), "");
  object.updateStatus();
  EXPECT_FALSE(rows->getEnabled());
  object.setEmbedXMLElement(nullptr);
  object.updateStatus();
  EXPECT_TRUE(rows->getEnabled());
}

TEST_F(ItemsTest, NamesOfInstances) {
  struct Case {
      const char *name;
      std::vector<std::string> instances;
      QString shown;
  };
  // In the first case three instances give two names, because repeated ones are shown once, joined
  // by the separator. In the last case an instance text is on offer but unused, which shows that a
  // name without a brace is taken as written.
  const Case cases[] = {
    {"body{n}", {"g0", "g1", "g1"}, QString::fromUtf8("g0 \u2759 g1")},
    {"body{n}", {}, "body{n}"},   // least evaluation: as written
    {"plain", {"x"}, "plain"},    // no brace: nothing evaluated
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Sets what the window's evaluation yields for the object made below.
    window.instanceTexts = c.instances;
    Object object;
    object.setXMLElement(root(std::string("<RigidBody") + xmlns() + " name='" + c.name + "'><!--first--><!--second--></RigidBody>"));
    object.updateName();
    EXPECT_EQ(object.getName(), c.shown);
    EXPECT_EQ(object.getComment(), "first");
  }
}

TEST_F(ItemsTest, NameThatFailsToEvaluate) {
  window.evaluationError = "undefined n";
  Object object;
  object.setXMLElement(root("<RigidBody" + xmlns() + " name='b{n}'/>"));
  // The flag is static, so it is set before the call to make the change attributable to
  // updateName, and set again afterwards so that later tests do not see a failure.
  MainWindowInterface::exitOK = true;
  object.updateName();
  EXPECT_FALSE(MainWindowInterface::exitOK);
  MainWindowInterface::exitOK = true;
  EXPECT_EQ(object.getName(), "b{n}");
  EXPECT_EQ(window.statusMessage(), "Cannot evaluate element name to string: undefined n");
  // Null, not just empty: the element has no comment node at all.
  EXPECT_TRUE(object.getComment().isNull());
}

TEST_F(ItemsTest, ActiveByCount) {
  // Only the exact text "0" switches an element off. A name such as N is not evaluated and counts
  // as active, and so does a missing count.
  const std::pair<const char *, bool> cases[] = {
    {"<pv:Embed count='0'>", false}, {"<pv:Embed count='1'>", true}, {"<pv:Embed count='N'>", true},
    {"<pv:Embed count='0.0'>", true}, {"<pv:Embed>", true}};
  for (const auto &[wrapper, active] : cases) {
    SCOPED_TRACE(wrapper);
    // Each case holds just the opening tag. The element and the closing tag are added here.
    DOMElement *w = root(std::string("<r") + xmlns() + ">" + wrapper + "<RigidBody/></pv:Embed></r>")->getFirstElementChild();
    Object object;
    object.setXMLElement(w->getFirstElementChild());
    object.setEmbedXMLElement(w);
    EXPECT_EQ(object.isActive(), active);
  }
  Object bare;
  EXPECT_TRUE(bare.isActive());
}

TEST_F(ItemsTest, WrapperAndParameterElementOnDemand) {
  DOMElement *r = root("<objects" + xmlns() + "><RigidBody name='b'/></objects>");
  Object object;
  object.setXMLElement(r->getFirstElementChild());
  DOMElement *w = object.createEmbedXMLElement();
  // A second call returns the existing wrapper, so callers may ask for it without checking first.
  EXPECT_EQ(object.createEmbedXMLElement(), w);
  // The wrapper stands where the element stood and holds it alone.
  EXPECT_EQ(r->getFirstElementChild(), w);
  EXPECT_EQ(r->getChildElementCount(), 1u);
  EXPECT_EQ(w->getChildNodes()->getLength(), 1u);
  EXPECT_EQ(w->getFirstChild(), object.getXMLElement());
  DOMElement *p = object.createParameterXMLElement();
  // The Parameter element goes in front of the wrapped element, although it is created later.
  EXPECT_EQ(w->getFirstElementChild(), p);
  EXPECT_EQ(Plexary::wrapElement(p)->getTagName(), PLEXARY % "Parameter");
  EXPECT_TRUE(object.hasParameterXMLElement());
  // A wrapper holding only an empty Parameter goes, and the element stands where it stood.
  object.maybeRemoveEmbedXMLElement();
  EXPECT_EQ(object.getEmbedXMLElement(), nullptr);
  EXPECT_EQ(r->getFirstElementChild(), object.getXMLElement());
  EXPECT_EQ(r->getChildElementCount(), 1u);
  // One with onlyif stays.
  Plexary::wrapElement(object.createEmbedXMLElement())->setAttribute("onlyif", std::string("1"));
  // The attribute alone keeps the wrapper, even though nothing else is in it besides the element.
  object.maybeRemoveEmbedXMLElement();
  EXPECT_NE(object.getEmbedXMLElement(), nullptr);
}

TEST_F(ItemsTest, RemoveXMLElementTakesIndentationButNoComment) {
  // The list starts with three child nodes: the comment, the line break with its indentation, and
  // the wrapper. Removal takes the wrapper together with the element inside it and the blank text
  // before it, so one node is left.
  DOMElement *r = root("<objects" + xmlns() + "><!--c-->\n  <pv:Embed count='2'><RigidBody name='b'/></pv:Embed></objects>");
  Object object;
  object.setEmbedXMLElement(r->getFirstElementChild());
  object.setXMLElement(r->getFirstElementChild()->getFirstElementChild());
  object.removeXMLElement(true);
  EXPECT_EQ(r->getChildNodes()->getLength(), 1u);
  EXPECT_EQ(r->getFirstChild()->getNodeType(), xercesc::DOMNode::COMMENT_NODE);
}

struct ValueCase {
    const char *name;
    std::string content; // the parameter element
    QString value;
};

TEST_F(ItemsTest, ParameterValues) {
  // Matrix entries are joined by commas and rows by semicolons, vector entries by semicolons.
  // Reading stops at the first sibling of another kind, so 1, 2, x, 4 shows as "[1;2]". An empty
  // first row makes the whole matrix "[]", while an empty row further down keeps its place, as in
  // "[1,2;;3]". A matrix from a file shows the file's path, and other content shows as written.
  const ValueCase cases[] = {
    {"vector", "<pv:vectorParameter name='v'><pv:xmlVector><pv:ele>1</pv:ele><pv:ele>2</pv:ele><pv:ele>3</pv:ele></pv:xmlVector></pv:vectorParameter>", "[1;2;3]"},
    {"empty vector", "<pv:vectorParameter name='v'><pv:xmlVector/></pv:vectorParameter>", "[]"},
    {"vector run", "<pv:vectorParameter name='v'><pv:xmlVector><pv:ele>1</pv:ele><pv:ele>2</pv:ele><pv:x/><pv:ele>4</pv:ele></pv:xmlVector></pv:vectorParameter>", "[1;2]"},
    {"matrix", "<pv:matrixParameter name='m'><pv:xmlMatrix><pv:row><pv:ele>1</pv:ele><pv:ele>2</pv:ele></pv:row><pv:row><pv:ele>3</pv:ele><pv:ele>4</pv:ele></pv:row></pv:xmlMatrix></pv:matrixParameter>", "[1,2;3,4]"},
    {"no rows", "<pv:matrixParameter name='m'><pv:xmlMatrix/></pv:matrixParameter>", "[]"},
    {"empty first row", "<pv:matrixParameter name='m'><pv:xmlMatrix><pv:row/><pv:row><pv:ele>5</pv:ele></pv:row></pv:xmlMatrix></pv:matrixParameter>", "[]"},
    {"empty middle row", "<pv:matrixParameter name='m'><pv:xmlMatrix><pv:row><pv:ele>1</pv:ele><pv:ele>2</pv:ele></pv:row><pv:row/><pv:row><pv:ele>3</pv:ele></pv:row></pv:xmlMatrix></pv:matrixParameter>", "[1,2;;3]"},
    {"from file", "<pv:matrixParameter name='m'><pv:fromFile href='a b.dat'/></pv:matrixParameter>", "a b.dat"},
    {"matrix as text", "<pv:matrixParameter name='m'>[1,2]</pv:matrixParameter>", "[1,2]"},
    {"scalar", "<pv:scalarParameter name='s'>2*a</pv:scalarParameter>", "2*a"},
    {"scalar without text", "<pv:scalarParameter name='s'/>", ""},
    {"string", "<pv:stringParameter name='t'>'x'</pv:stringParameter>", "'x'"},
    {"import", "<pv:import label='l'>mod</pv:import>", "mod"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    DOMElement *p = root("<pv:Parameter" + xmlns() + ">" + c.content + "</pv:Parameter>");
    auto params = ParameterItem::createParameters(p);
    // Fatal, because the lines below index the first entry.
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0]->getValue(), c.value);
    if (dynamic_cast<ImportParameter *>(params[0])) {
      EXPECT_EQ(params[0]->getName(), "<import>");
      EXPECT_EQ(params[0]->getType(), "Import");
    }
    // The parameters come back as plain pointers that no item holds here, so the test deletes
    // them.
    delete params[0];
  }
}

TEST_F(ItemsTest, NewParameterElements) {
  DOMElement *p = root("<pv:Parameter" + xmlns() + "><pv:scalarParameter name='a'>1</pv:scalarParameter></pv:Parameter>");
  ScalarParameter scalar;
  DOMElement *s = scalar.createXMLElement(p);
  EXPECT_EQ(p->getLastElementChild(), s);
  EXPECT_EQ(Plexary::wrapElement(s)->getTagName(), PLEXARY % "scalarParameter");
  EXPECT_EQ(Plexary::wrapElement(s)->getAttribute("name"), "scalarParameter");
  // A new element has a name but no value yet; an import does not even get the name.
  EXPECT_FALSE(s->hasChildNodes());
  ImportParameter import;
  DOMElement *i = import.createXMLElement(p);
  EXPECT_EQ(i->getAttributes()->getLength(), 0u);
  EXPECT_EQ(Plexary::wrapElement(i)->getTagName(), PLEXARY % "import");
}

TEST_F(ItemsTest, HiddenRowsCommentsAndClearing) {
  DOMElement *p = root("<pv:Parameter" + xmlns() + "><pv:scalarParameter name='a' unit='m'><?JORVAKGUI_HIDDEN?><!--one--><!--two-->1</pv:scalarParameter></pv:Parameter>");
  auto params = ParameterItem::createParameters(p);
  std::unique_ptr<Parameter> a(params[0]);
  EXPECT_TRUE(a->getHidden());
  EXPECT_EQ(a->getComment(), "one");
  QStandardItemModel model;
  model.appendRow(new QStandardItem("a"));
  window.getParameterView()->setModel(&model);
  // Ties the parameter to row 0 of the view, which is the row updateValue hides or shows.
  a->setModelIndex(model.index(0, 0));
  // Runs with the option off first and then on, so the second pass also shows that a hidden row
  // comes back.
  for (bool show : {false, true}) {
    QSettings().setValue("mainwindow/options/showhiddenelements", show);
    a->updateValue();
    EXPECT_EQ(window.getParameterView()->isRowHidden(0, QModelIndex()), !show);
  }
  // Settings are stored outside the test, so the key is removed to give later tests the default
  // again.
  QSettings().remove("mainwindow/options/showhiddenelements");
  // Clears the content and the attributes, name and unit included, but leaves the element itself
  // in place.
  a->removeXMLElements();
  EXPECT_FALSE(a->getXMLElement()->hasChildNodes());
  EXPECT_EQ(a->getXMLElement()->getAttributes()->getLength(), 0u);
  // The model is local to this test, so the view lets go of it before it is destroyed.
  window.getParameterView()->setModel(nullptr);
}

TEST_F(ItemsTest, UnknownParameterElementIsNamed) {
  // The known parameter in front shows that the error names the element that failed, in the form
  // {namespace}name.
  DOMElement *p = root("<pv:Parameter" + xmlns() + "><pv:scalarParameter name='a'/><pv:foo/></pv:Parameter>");
  try {
    ParameterItem::createParameters(p);
    FAIL();
  } catch (const std::runtime_error &ex) {
    EXPECT_NE(std::string(ex.what()).find(std::string("{") + Plexary::plexaryURI + "}foo"), std::string::npos);
  }
}

TEST_F(ItemsTest, ParametersRowOfAnItem) {
  Object car;
  car.setXMLElement(root("<RigidBody" + xmlns() + " name='car'/>"));
  // The row takes its name from the item's name, so that has to be read from the XML first.
  car.updateName();
  Parameters *row = car.getParametersItem();
  EXPECT_EQ(row->getName(), "car parameters");
  EXPECT_EQ(row->getType(), "");
  EXPECT_EQ(row->getValue(), "");
  EXPECT_EQ(row->getReference(), "");
  EXPECT_FALSE(row->hasReference());
}

// A parameter that is not the item's is not the item's to delete, and handing an item the
// parameter file it holds keeps the file.
TEST_F(ItemsTest, NoFreeOfWhatIsNotLeft) {
  document("params.xml", "<pv:Parameter" + xmlns() + "><pv:scalarParameter name='a'>1</pv:scalarParameter></pv:Parameter>");
  FileItemData *file = window.addFile(QFileInfo(QString::fromStdString(dir / "params.xml")));
  {
    Object object;
    object.setParameterFileItem(file);
    // The file has a single user, so releasing it before taking it again would drop it. The value
    // of 1 shows that the second call did not count twice either.
    object.setParameterFileItem(file);
    ASSERT_EQ(window.getFiles().size(), 1u);
    EXPECT_EQ(file->getValue(), "1");
    // Lives on the stack, so a delete by the object would be an error. Reading its name afterwards
    // shows that it was left alone.
    ScalarParameter foreign;
    object.removeParameter(&foreign);
    EXPECT_EQ(object.getNumberOfParameters(), 0);
    EXPECT_EQ(foreign.getName(), ""); // still alive
  }
  EXPECT_TRUE(window.getFiles().empty()) << "the last reference went with the item";
}

}

namespace {

// An element leaves the ID map with its destruction, but only the entry that is its own: a
// later element under the same ID (the counter was reset) keeps its entry.
TEST_F(ItemsTest, IdsAndTheirMap) {
  ElementRegistry &ids = window.getElementRegistry();
  ids.clear();
  auto first = std::make_unique<Object>();
  auto second = std::make_unique<Link>();
  EXPECT_EQ(first->getID(), "0");
  EXPECT_EQ(second->getID(), "1");
  // Clearing empties the map and restarts the counter, but first and second keep their IDs "0" and
  // "1". The new object gets "0" as well, so when first is destroyed the map has to compare the
  // element and not just the ID. The destruction of second finds no entry and changes nothing.
  ids.clear();
  auto later = std::make_unique<Object>();
  EXPECT_EQ(later->getID(), "0");
  EXPECT_EQ(ids.find("0"), later.get());
  first.reset();
  EXPECT_EQ(ids.find("0"), later.get());
  later.reset();
  EXPECT_EQ(ids.find("0"), nullptr);
  second.reset();
  EXPECT_EQ(ids.size(), 0u);
}

TEST_F(ItemsTest, NewElementsCarryTheirTypeAsName) {
  DOMElement *frames = root("<frames" + xmlns() + "><FixedRelativeFrame name='P'/></frames>");
  FixedRelativeFrame frame;
  DOMElement *e = frame.createXMLElement(frames);
  EXPECT_EQ(frames->getLastElementChild(), e);
  // The name is the readable type, with blanks, while the tag stays the class name.
  EXPECT_EQ(Plexary::wrapElement(e)->getAttribute("name"), "Fixed relative frame");
  EXPECT_EQ(Plexary::wrapElement(e)->getTagName(), JORVAK % "FixedRelativeFrame");
  Group group;
  xercesc::DOMDocument *doc = frames->getOwnerDocument();
  // A document can have one root element only, so the old one is taken out before the group is
  // added directly under the document.
  doc->removeChild(frames);
  DOMElement *g = group.createXMLElement(doc);
  EXPECT_EQ(doc->getDocumentElement(), g);
  EXPECT_EQ(g->getChildElementCount(), 8u);
  EXPECT_EQ(group.getXMLFrame(), g->getLastElementChild());
  EXPECT_EQ(group.getFrame(0)->getName(), "I");
  EXPECT_EQ(group.getNumberOfFrames(), 1);
}

}
