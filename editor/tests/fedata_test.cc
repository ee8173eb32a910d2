// The flexible bodies' data widgets: the array factories' two forms and sizes, arrays and grids
// resized and read, the symmetric grid's mirrored typing (also between blocks of different
// sizes, and with one copy per keystroke however often it is linked again), and the flexible
// body tool's data groups read, written and read back by the tool's settings reader.
#include "editor/tests/values_fixture.h"
#include "editor/flexiblebodytool/batch/settings_file.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/fedata/data_arrays.h"
#include "editor/widgets/fedata/fe_data_widgets.h"
#include "editor/widgets/file_widget.h"
#include "editor/widgets/list_widget.h"
#include "editor/widgets/values/matrix_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/values/vector_widgets.h"
#include "editor/widgets/xml_text.h"
#include "testsupport/child_process.h"
#include <memory>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

// Takes the first label found inside each entry, which is its caption such as "ele1". An entry
// without a label would be dereferenced as null.
std::vector<QString> labels(const std::vector<ExtWidget *> &entries) {
  std::vector<QString> result;
  for (ExtWidget *e : entries)
    result.push_back(e->findChild<QLabel *>()->text());
  return result;
}

MatWidget *matrixOf(ExtWidget *cell) { return cell->getFirstWidget<MatWidget>(); }

TEST_F(ValuesTest, ArrayFactoriesOfferBothForms) {
  // The sizes are two entries of three elements each. Form 0 writes a child per entry under the
  // name with "Array" appended, and form 1 writes one stacked vector under the plain name.
  OneDimVecArrayWidgetFactory fixed(JORVAKFLEX % "nodalRelativePosition", 2, 3, false, false, JORVAKFLEX);
  EXPECT_EQ(fixed.getSize(), 2);
  EXPECT_EQ(fixed.getName(0), "Cell array");
  EXPECT_EQ(fixed.getName(1), "Array");
  EXPECT_EQ(fixed.getXMLName(0), JORVAKFLEX % "nodalRelativePositionArray");
  EXPECT_EQ(fixed.getXMLName(1), JORVAKFLEX % "nodalRelativePosition");
  // An index beyond the two forms gives null, not an exception.
  EXPECT_EQ(fixed.createWidget(2), nullptr);
  std::unique_ptr<Widget> stacked(fixed.createWidget(1));
  // Stacked, two entries of three elements make 2 * 3 = 6 rows.
  EXPECT_EQ(stacked->getFirstWidget<VecWidget>()->rows(), 6);

  OneDimVecArrayWidgetFactory editable(JORVAKFLEX % "p", 2, 3, true, false, JORVAKFLEX);
  std::unique_ptr<Widget> var(editable.createWidget(1));
  // The fourth constructor argument makes the size editable. The box counts rows, not entries: it
  // starts at 2 * 3 = 6, may fall to a single entry of 3, and steps by 3, so that stepping goes
  // from 6 to 9 and keeps entries whole.
  auto *size = var->getFirstWidget<VecSizeVarWidget>()->getSpinBox();
  EXPECT_EQ(size->value(), 6);
  EXPECT_EQ(size->minimum(), 3);
  EXPECT_GE(size->maximum(), 3 * 1000000) << "a family of a million nodes is not cut";
  EXPECT_EQ(size->singleStep(), 3);

  TwoDimMatArrayWidgetFactory grid(JORVAKFLEX % "K", 3, 2, 2, false, JORVAKFLEX);
  std::unique_ptr<Widget> matrix(grid.createWidget(1));
  // Three by three blocks of two rows, stacked into one matrix, give 3 * 3 * 2 = 18 rows, and the
  // columns stay those of one block.
  EXPECT_EQ(matrix->getFirstWidget<MatWidget>()->rows(), 18);
  EXPECT_EQ(matrix->getFirstWidget<MatWidget>()->cols(), 2);
}

TEST_F(ValuesTest, OneDimensionalArraysResizeReadAndWrite) {
  OneDimVecArrayWidget array(2, 3, true, false, JORVAKFLEX);
  ASSERT_NE(array.getSpinBox(), nullptr);
  EXPECT_EQ(array.getSpinBox()->value(), 2);
  // The number of entries given at construction is also the smallest the box allows.
  EXPECT_EQ(array.getSpinBox()->minimum(), 2);
  EXPECT_EQ(labels(array.getEntries()), (std::vector<QString>{"ele1", "ele2"}));
  // Setting the box adds or removes entries at once, and new ones continue the numbering.
  array.getSpinBox()->setValue(4);
  EXPECT_EQ(labels(array.getEntries()), (std::vector<QString>{"ele1", "ele2", "ele3", "ele4"}));
  array.getSpinBox()->setValue(3);
  EXPECT_EQ(array.getEntries().size(), 3u);

  const std::string vec = "<pv:xmlVector><pv:ele>0</pv:ele><pv:ele>0</pv:ele><pv:ele>0</pv:ele></pv:xmlVector>";
  OneDimVecArrayWidget two(2, 3, false, false, JORVAKFLEX);
  const std::string fx = std::string("<f:ele xmlns:f='") + Plexary::jorvakFlexibleBodyURI + "'>";
  // The reference node passed is the parent's first child, yet the entries are expected behind the
  // comment, at the parent's end.
  EXPECT_EQ(written([&](DOMElement *p) {
              appendText(p, "");
              p->appendChild(p->getOwnerDocument()->createComment(u"first"));
              two.writeXMLFile(p, p->getFirstChild());
            }),
            expected("<!--first-->" + fx + vec + "</f:ele>" + fx + vec + "</f:ele>"));

  // Three children: the editable array rebuilds three entries, the fixed one reads two.
  DOMElement *three = property(fx + vec + "</f:ele>" + fx + vec + "</f:ele>" + fx + vec + "</f:ele>");
  // The same input is read by both arrays. The editable one takes its size from the number of
  // children and updates its box, while the fixed one keeps its two entries and leaves the third
  // child aside.
  array.initializeUsingXML(three);
  EXPECT_EQ(array.getEntries().size(), 3u);
  EXPECT_EQ(array.getSpinBox()->value(), 3);
  two.initializeUsingXML(three);
  EXPECT_EQ(two.getEntries().size(), 2u);
  // The two-argument resize sizes every entry and keeps their number.
  two.resize_(5, 2);
  EXPECT_EQ(two.getEntries().size(), 2u);
  EXPECT_EQ(two.getEntries()[1]->getFirstWidget<VecWidget>()->rows(), 5);
}

TEST_F(ValuesTest, GridsResizeKeepingTheirCells) {
  TwoDimMatArrayWidget grid(2, 1, 1, false, JORVAKFLEX);
  // A copy of the cell pointers, so that the cells after a resize can be compared by address with
  // the ones from before.
  const auto before = grid.getCells();
  // The first two arguments count the grid's rows and columns, the last two the rows and columns
  // of each block.
  grid.resize_(3, 3, 1, 1);
  std::vector<QString> names;
  for (const auto &row : grid.getCells())
    for (ExtWidget *c : row)
      names.push_back(c->findChild<QLabel *>()->text());
  EXPECT_EQ(names,
            (std::vector<QString>{"ele11", "ele12", "ele13", "ele21", "ele22", "ele23", "ele31", "ele32", "ele33"}));
  // The four old cells must be the same widgets, not new ones with equal content, so a resize that
  // rebuilt the grid would fail here.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      EXPECT_EQ(grid.getCells()[i][j], before[i][j]);
  grid.resize_(1, 1, 1, 1);
  EXPECT_EQ(grid.getCells().size(), 1u);
  EXPECT_EQ(grid.getCells()[0][0], before[0][0]);
  // Two rows of three cells: two rows of three ele.
  TwoDimMatArrayWidget wide(0, 1, 1, false, JORVAKFLEX);
  // Unequal counts reveal a swap of rows and columns, which a square grid would hide.
  wide.resize_(2, 3, 1, 1);
  DOMElement *p = property("");
  wide.writeXMLFile(p);
  int rows = 0;
  for (DOMElement *r = p->getFirstElementChild(); r; r = r->getNextElementSibling(), ++rows)
    EXPECT_EQ(r->getChildElementCount(), 3u);
  EXPECT_EQ(rows, 2);
}

TEST_F(ValuesTest, SymmetricGridsMirrorWhatIsTyped) {
  TwoDimMatArrayWidget grid(2, 2, 2, true, JORVAKFLEX);
  // A reference to the grid's own cells, so it stays current through the resizes further down.
  const auto &cells = grid.getCells();
  // Entry (0, 1) of block (0, 1) is entry (0, 3) of the whole 4 x 4 matrix. Its mirror (3, 0) lies
  // in block (1, 0) at (1, 0). The fields start with "0" and the key is appended, hence "07".
  QTest::keyClicks(matrixOf(cells[0][1])->getLineEdit(0, 1), "7");
  EXPECT_EQ(matrixOf(cells[1][0])->getLineEdit(1, 0)->text(), "07");
  // A block on the diagonal is its own mirror image, so both entries lie in the same widget.
  QTest::keyClicks(matrixOf(cells[0][0])->getLineEdit(0, 1), "5");
  EXPECT_EQ(matrixOf(cells[0][0])->getLineEdit(1, 0)->text(), "05");

  // Linked again after every resize: one keystroke still sets its mirror once. The mirror is
  // emptied after each copy, so a second copy of the same text would show as a second change.
  for (int k = 0; k < 10; ++k)
    grid.resize_(2, 2);
  // This field is entry (2, 1) of the whole matrix, the mirror of (1, 2), which is typed into
  // below.
  QLineEdit *mirror = matrixOf(cells[1][0])->getLineEdit(0, 1);
  int copies = 0;
  // Emptying the field inside its own change signal calls this slot again. The early return on
  // empty text ends that recursion and keeps it out of the count.
  QObject::connect(mirror, &QLineEdit::textChanged, [&](const QString &t) {
    if (t.isEmpty())
      return;
    ++copies;
    mirror->setText("");
  });
  QTest::keyClick(matrixOf(cells[0][1])->getLineEdit(1, 0), Qt::Key_9);
  EXPECT_EQ(copies, 1);
}

TEST_F(ValuesTest, SymmetricGridOfUnequalBlocksLinksWhatBothHave) {
  // A 2 x 2 block facing a 3 x 3 one: the entries of row or column 2 have no mirror.
  auto mat = [](int n) {
    std::string m = "<pv:xmlMatrix>";
    for (int i = 0; i < n; ++i) {
      m += "<pv:row>";
      for (int j = 0; j < n; ++j)
        m += "<pv:ele>0</pv:ele>";
      m += "</pv:row>";
    }
    return m + "</pv:xmlMatrix>";
  };
  const std::string e = std::string("<f:ele xmlns:f='") + Plexary::jorvakFlexibleBodyURI + "'>", ee = "</f:ele>";
  const std::string r = std::string("<f:row xmlns:f='") + Plexary::jorvakFlexibleBodyURI + "'>", re = "</f:row>";
  // Starts empty, so the number of blocks and the size of each come from the XML alone.
  TwoDimMatArrayWidget grid(0, 0, 0, true, JORVAKFLEX);
  // Only block (1, 0) is 3 x 3, the other three are 2 x 2. The unequal pair is thus (1, 0) and (0,
  // 1).
  grid.initializeUsingXML(
    property(r + e + mat(2) + ee + e + mat(2) + ee + re + r + e + mat(3) + ee + e + mat(2) + ee + re));
  const auto &cells = grid.getCells();
  // Fatal, because the next lines ask for fields of row and column 2, which a smaller block would
  // not have.
  ASSERT_EQ(matrixOf(cells[1][0])->rows(), 3);
  // Both fields lie in column 2, outside the part shared with the 2 x 2 block, so typing here must
  // change nothing there. The next entry, (1, 0), lies inside it and is copied to (0, 1).
  QTest::keyClicks(matrixOf(cells[1][0])->getLineEdit(2, 2), "1");
  QTest::keyClicks(matrixOf(cells[1][0])->getLineEdit(0, 2), "1");
  QTest::keyClicks(matrixOf(cells[1][0])->getLineEdit(1, 0), "4");
  EXPECT_EQ(matrixOf(cells[0][1])->getLineEdit(0, 1)->text(), "04");
  // Forcing the symmetry must also keep to the shared part: the smaller block stays 2 x 2 and
  // still holds only the "04" copied before.
  grid.forceSymmetrie();
  EXPECT_EQ(matrixOf(cells[0][1])->getMat(), (QStringMatrix{{"0", "04"}, {"0", "0"}}));
}

TEST_F(ValuesTest, DegreesOfFreedomAsBoxes) {
  // The boxes stand for the numbers 0 to 5, and the answer lists the checked ones in rising order.
  // "[5;6;2]" loses the 6 and becomes "[2;5]", and 7 and -1 are dropped likewise. Text that is no
  // number counts as 0, an empty first entry leaves nothing checked, and the brackets may be
  // missing.
  struct Case {
      const char *text;
      const char *dof;
  } cases[] = {
    {"[1;3]", "[1;3]"}, {"[]", "[]"},   {"", "[]"},           {"[;1]", "[]"},   {"[x]", "[0]"},
    {"[7]", "[]"},      {"[-1]", "[]"}, {"[5;6;2]", "[2;5]"}, {"1;4", "[1;4]"},
  };
  for (const Case &c : cases) {
    // A new widget for each text, so boxes checked by an earlier case cannot add to the result.
    DofWidget w;
    w.setDof(c.text);
    EXPECT_EQ(w.getDof(), c.dof) << c.text;
  }
  DofWidget w;
  w.getBox(0)->setChecked(true);
  w.getBox(2)->setChecked(true);
  w.getBox(5)->setChecked(true);
  EXPECT_EQ(w.getDof(), "[0;2;5]");
  // A parent without children gives null, as there is no element to go on from.
  EXPECT_EQ(w.initializeUsingXML(property("")), nullptr);
}

TEST_F(ValuesTest, DataGroupsReadWriteAndAnswer) {
  // Of a new group only the interface nodes are written, since the optional rows are inactive. The
  // getters still answer for those rows: empty lists, all six degrees of freedom, false, and -1
  // for no single node.
  CMSDataWidget fresh;
  EXPECT_EQ(written([&](DOMElement *p) { fresh.writeXMLFile(p); }),
            expected(std::string("<f:interfaceNodeNumbers xmlns:f='") + Plexary::jorvakFlexibleBodyURI +
                     "'><pv:xmlVector><pv:ele>0</pv:ele></pv:xmlVector></f:interfaceNodeNumbers>"));
  EXPECT_TRUE(fresh.getWeights().empty());
  EXPECT_TRUE(fresh.getPositionOfReferenceNode().empty());
  EXPECT_EQ(fresh.getDof(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(fresh.getReduceToSingleNode());
  EXPECT_EQ(fresh.getSingleNodeNumber(), -1);

  const std::string f = std::string(" xmlns='") + Plexary::jorvakFlexibleBodyURI + "'";
  auto vec = [](const std::string &x) { return "<pv:xmlVector><pv:ele>" + x + "</pv:ele></pv:xmlVector>"; };
  // The weights come after the single node number here, which is not the order the reader follows.
  DOMElement *p =
    property("<interfaceNodeNumbers" + f + ">" + vec("4") + "</interfaceNodeNumbers><singleInterfaceNodeNumber" + f +
             ">9</singleInterfaceNodeNumber><weightingFactorsForInterfaceNodes" + f + ">" + vec("2") +
             "</weightingFactorsForInterfaceNodes>");
  CMSDataWidget cms;
  // Reading goes through the siblings in a fixed order and returns the first one it did not take.
  // The weights arrive too late, so they are returned unread and getWeights stays empty.
  DOMElement *next = cms.initializeUsingXML(p->getFirstElementChild());
  EXPECT_EQ(Plexary::X() % next->getLocalName(), "weightingFactorsForInterfaceNodes");
  EXPECT_EQ(cms.getSingleNodeNumber(), 9);
  EXPECT_TRUE(cms.getWeights().empty());
  EXPECT_EQ(cms.getNodes(), std::vector<int>{4});

  // The evaluator's true literal reduces to one node.
  for (const char *evaluator : {"octave", "python"}) {
    // The evaluator must be switched before trueLiteral is called below, so that the text and its
    // reading belong to the same evaluator.
    useEvaluator(evaluator);
    CMSDataWidget reduce;
    DOMElement *r =
      property("<interfaceNodeNumbers" + f + ">" + vec("1") + "</interfaceNodeNumbers><reduceToSingleInterfaceNode" +
               f + ">" + trueLiteral().toStdString() + "</reduceToSingleInterfaceNode>");
    reduce.initializeUsingXML(r->getFirstElementChild());
    EXPECT_TRUE(reduce.getReduceToSingleNode()) << evaluator;
  }

  FiniteElementsDataWidget fe;
  EXPECT_EQ(fe.getType(), "\"C3D10\"");
  auto *file = fe.findChild<FileWidget *>();
  // Quotes are removed only as a pair around the name. A lone opening quote stays, and a text of
  // just one quote must not count as both the opening and the closing one.
  for (auto [text, want] : {std::pair{"\"part1.asc\"", "part1.asc"}, std::pair{"part1.asc", "part1.asc"},
                            std::pair{"\"part1.asc", "\"part1.asc"}, std::pair{"\"", "\""}}) {
    file->setFile(text);
    EXPECT_EQ(fe.getElementsFile(), want) << text;
  }
  // The elements entry is left out on purpose: the type is still read, and the following sibling
  // is returned for the next reader.
  DOMElement *g = property("<elementType" + f + ">\"C3D20\"</elementType><nodes" + f + "/>");
  DOMElement *after = fe.initializeUsingXML(g->getFirstElementChild());
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(Plexary::X() % after->getLocalName(), "nodes");
  EXPECT_EQ(fe.getType(), "\"C3D20\"");

  BoundaryConditionWidget a, b;
  DOMElement *parent = property("<end/>");
  a.writeXMLFile(parent, parent->getFirstElementChild());
  // The first element child is now the one a has just written, so b goes in front of a. Within
  // each group the node numbers still precede the degrees of freedom, because both are inserted
  // before the same reference.
  b.writeXMLFile(parent, parent->getFirstElementChild());
  std::vector<std::string> order;
  for (DOMElement *e = parent->getFirstElementChild(); e; e = e->getNextElementSibling())
    order.push_back(Plexary::X() % e->getLocalName());
  EXPECT_EQ(order, (std::vector<std::string>{"boundaryNodeNumbers", "constrainedDegreesOfFreedom",
                                             "boundaryNodeNumbers", "constrainedDegreesOfFreedom", "end"}));
}

// Fresh groups, every optional row defined as it stands, valid in the tool's settings file.
TEST_F(ValuesTest, FreshDataGroupsAreValid) {
  const std::string f = std::string(" xmlns='") + Plexary::jorvakFlexibleBodyURI + "'";
  xercesc::DOMDocument *doc = document("fresh.xml", "<InputData" + f + "/>");
  FiniteElementsDataWidget fe;
  BoundaryConditionWidget bc;
  CMSDataWidget cms;
  // The search is recursive, so optional rows nested in other widgets are switched on too.
  for (ExtWidget *row : cms.findChildren<ExtWidget *>())
    row->setActive(true);
  // The groups are appended in this order, and the schema check below judges it along with their
  // content.
  for (Widget *w : std::initializer_list<Widget *>{&fe, &bc, &cms})
    w->writeXMLFile(doc->getDocumentElement());
  const std::string file = dir / "fresh.xml";
  jorvak_test::writeFile(file, serialize(doc));
  // With --nonet, xmllint loads nothing over the network, so the result depends only on the local
  // schema and file.
  auto lint = jorvak_test::run("xmllint", {"--noout", "--nonet", "--schema", JORVAKGUI_FLEXIBLEBODY_SCHEMA, file});
  EXPECT_EQ(lint.status, 0) << lint.output;
  // Guards the check above: a file whose optional rows were missing could be valid as well, so the
  // number of children shows that they were written.
  EXPECT_EQ(doc->getDocumentElement()->getChildElementCount(), 10u);
}

// The tool's fixture with a boundary condition and an interface added: its groups read by the
// wizard's lists, removed and written back give the settings reader the same input.
TEST_F(ValuesTest, DataGroupsWrittenAreWhatTheToolReads) {
  const std::string source = jorvak_test::readFile(JORVAKGUI_FE_TET);
  const std::string f = std::string(" xmlns='") + Plexary::jorvakFlexibleBodyURI + "'";
  auto vec = [](std::initializer_list<const char *> x) {
    std::string v = "<pv:xmlVector>";
    for (const char *e : x)
      v += std::string("<pv:ele>") + e + "</pv:ele>";
    return v + "</pv:xmlVector>";
  };
  // The new elements carry no prefix and so take the default namespace in force at the place where
  // they are inserted.
  const std::string added =
    "<boundaryNodeNumbers>" + vec({"1", "2"}) + "</boundaryNodeNumbers><constrainedDegreesOfFreedom>" +
    vec({"1", "3"}) + "</constrainedDegreesOfFreedom><interfaceNodeNumbers>" + vec({"3", "4"}) +
    "</interfaceNodeNumbers><weightingFactorsForInterfaceNodes>" + vec({"0.5", "2"}) +
    "</weightingFactorsForInterfaceNodes><reduceToSingleInterfaceNode>1</reduceToSingleInterfaceNode>"
    "<degreesOfFreedomOfSingleInterfaceNode>" +
    vec({"1", "2", "3"}) + "</degreesOfFreedomOfSingleInterfaceNode>";
  std::string text = source;
  // Replacing zero characters inserts the text in front of the tag. If the fixture lacked that
  // tag, find would return npos and replace would throw.
  text.replace(text.find("<normalModeNumbers>"), 0, added);
  const std::string original = dir / "original.xml";
  jorvak_test::writeFile(original, text);
  jorvak_test::writeFile(dir / "tet_nodes.asc", "");
  jorvak_test::writeFile(dir / "tet_elements.asc", "");

  xercesc::DOMDocument *doc = document("edited.xml", text);
  DOMElement *root = doc->getDocumentElement();
  ListWidget fe(new FiniteElementsDataWidgetFactory, "Elements", 0, 3);
  ListWidget bc(new BoundaryConditionWidgetFactory, "Boundary condition", 0, 3);
  ListWidget cms(new CMSDataWidgetFactory, "Interface", 0, 3);
  // Each list gets the same root and picks out its own groups.
  for (ListWidget *l : {&fe, &bc, &cms})
    l->initializeUsingXML(root);
  ASSERT_EQ(fe.getSize(), 1);
  ASSERT_EQ(cms.getSize(), 1);
  // Removed only after the lists have read them, so whatever the settings reader finds later was
  // written by the widgets. removeChild merely detaches a node, and release then frees it.
  for (const char *n :
       {"elementType", "elements", "boundaryNodeNumbers", "constrainedDegreesOfFreedom", "interfaceNodeNumbers",
        "weightingFactorsForInterfaceNodes", "reduceToSingleInterfaceNode", "degreesOfFreedomOfSingleInterfaceNode"})
    root->removeChild(Plexary::wrapElement(root)->getFirstElementChildNamed(JORVAKFLEX % n))->release();
  // This element was not removed and marks the place. The lists write in front of it one after
  // another, so elements, boundary conditions and interfaces end up in that order.
  DOMElement *ref = Plexary::wrapElement(root)->getFirstElementChildNamed(JORVAKFLEX % "normalModeNumbers");
  for (ListWidget *l : {&fe, &bc, &cms})
    l->writeXMLFile(root, ref);
  const std::string edited = dir / "edited.xml";
  jorvak_test::writeFile(edited, serialize(doc));
  auto lint = jorvak_test::run("xmllint", {"--noout", "--nonet", "--schema", JORVAKGUI_FLEXIBLEBODY_SCHEMA, edited});
  EXPECT_EQ(lint.status, 0) << lint.output;

  // Both files go through the tool's own reader, so the comparison is about the resulting input
  // and not about the XML text, which may differ in layout.
  const PipelineInput a = readSettingsFile(original), b = readSettingsFile(edited);
  // Fatal size checks come before each group's first entry is accessed.
  ASSERT_EQ(b.finiteElements.elementData.size(), 1u);
  EXPECT_EQ(b.finiteElements.elementData[0].elementType, a.finiteElements.elementData[0].elementType);
  EXPECT_EQ(b.finiteElements.elementData[0].elements, a.finiteElements.elementData[0].elements);
  ASSERT_EQ(b.cms.boundaryConditions.size(), 1u);
  // Compared with the literal numbers inserted above, not with the other file, so an error that
  // reading both files had in common would still show.
  EXPECT_EQ(b.cms.boundaryConditions[0].nodeNumbers, (std::vector<int>{1, 2}));
  EXPECT_EQ(b.cms.boundaryConditions[0].constrainedDegreesOfFreedom, (std::vector<int>{1, 3}));
  ASSERT_EQ(b.cms.interfaces.size(), 1u);
  EXPECT_EQ(b.cms.interfaces[0].nodeNumbers, a.cms.interfaces[0].nodeNumbers);
  EXPECT_EQ(b.cms.interfaces[0].weights, (std::vector<double>{0.5, 2}));
  EXPECT_TRUE(b.cms.interfaces[0].reduceToSingleNode);
  EXPECT_EQ(b.cms.interfaces[0].degreesOfFreedom, (std::vector<int>{1, 2, 3}));
  // The widgets did not edit these settings. They show that the rest of the document survives the
  // removal, writing and serialising, and that inputDataFileName is the same although the two
  // settings files have different names.
  EXPECT_EQ(b.finiteElements.nodes, a.finiteElements.nodes);
  EXPECT_EQ(b.output.inputDataFileName, a.output.inputDataFileName);
}

}
