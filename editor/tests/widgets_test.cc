// The widget protocol on the DOM: type paths and the walk inward, the property row, choices in
// their six modes, containers and lists, the fallback of unknown elements, the small value
// widgets and the XML editor on good and bad text.
#include "editor/tests/model_fixture.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/list_widget.h"
#include "editor/widgets/widget_kinds.h"
#include "editor/widgets/xml_editor_widget.h"
#include "editor/widgets/xml_text.h"
#include "testsupport/child_process.h"
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

// An alternative that takes an element with ok="1" and writes an element of its own name.
class Probe : public Widget {
  public:
    explicit Probe(std::string name_) : name(std::move(name_)) {}
    DOMElement *initializeUsingXML(DOMElement *e) override {
      read = e;
      return attribute(e, "ok") == "1" ? e : nullptr;
    }
    DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref) override {
      DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(name);
      parent->insertBefore(e, ref);
      return e;
    }
    std::string name;
    DOMElement *read = nullptr;
};

// Alternatives by local name; default and fallback as given.
class ProbeFactory : public WidgetFactory {
  public:
    ProbeFactory(std::vector<std::string> names_, int def = 0, int fallback = 0)
      : names(std::move(names_)), defaultIndex(def), fallbackIndex(fallback) {}
    Widget *createWidget(int i) override { return new Probe(names[i]); }
    QString getName(int i) const override { return QString::fromStdString(names[i]); }
    int getSize() const override { return static_cast<int>(names.size()); }
    int getDefaultIndex() const override { return defaultIndex; }
    int getFallbackIndex() const override { return fallbackIndex; }
    Plexary::FQN getXMLName(int i) const override { return names[i]; }
    std::vector<std::string> names;
    int defaultIndex, fallbackIndex;
};

class TextFactory : public WidgetFactory {
  public:
    Widget *createWidget(int) override { return new TextWidget; }
    Plexary::FQN getXMLName(int) const override { return JORVAK % "entry"; }
};

class WidgetsTest : public ModelTest {
  protected:
    //! A fresh element to write into.
    DOMElement *target() { return root("<out/>"); }
    std::string children(DOMElement *e) {
      std::string s;
      for (auto *c = e->getFirstChild(); c; c = c->getNextSibling())
        s += serialize(c);
      return s;
    }
};

TEST_F(WidgetsTest, TypePathsAndTheWalkInward) {
  ASSERT_EQ(Widget::getTypePathStatic().size(), 1u);
  EXPECT_EQ(Widget::getTypePathStatic()[0].first, "Widget");
  EXPECT_EQ(*Widget::getTypePathStatic()[0].second, typeid(Widget));
  const TypePath &law = GeneralizedImpactLawWidget::getTypePathStatic();
  ASSERT_EQ(law.size(), 2u);
  EXPECT_EQ(*law[1].second, typeid(GeneralizedImpactLawWidget));
  EXPECT_EQ(UnknownWidget<GeneralizedImpactLawWidget>::getTypePathStatic().size(), 3u);

  ProbeFactory factory({"A", "B"});
  auto *choice = new ChoiceWidget(&factory, QBoxLayout::TopToBottom, 1);
  ExtWidget row("row", choice);
  EXPECT_EQ(row.getFirstWidget<ChoiceWidget>(), choice);
  EXPECT_EQ(row.getFirstWidget<Probe>(), choice->getWidgetVirtual());
  try {
    row.getFirstWidget<TextWidget>();
    ADD_FAILURE() << "no throw";
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "No child widget of specified type found!");
  }
  TextWidget leaf;
  EXPECT_EQ((leaf.getFirstWidget<TextWidget, true>()), nullptr);
  EXPECT_THROW(leaf.getFirstWidget<TextWidget>(), std::runtime_error);
  // A chain that starts but finds no T still throws with the flag.
  EXPECT_THROW((row.getFirstWidget<TextWidget, true>()), std::runtime_error);

  QFont font = QApplication::font();
  font.setPixelSize(13);
  QApplication::setFont(font);
  EXPECT_EQ(factory.WidgetFactory::getMargin(), 9);
}

TEST_F(WidgetsTest, OptionalRowReadsWritesAndToggles) {
  auto *text = new TextWidget;
  ExtWidget row("Mass", text, true, false, JORVAK % "mass");
  auto *inactive = row.findChildren<QLabel *>().at(2);
  ASSERT_EQ(inactive->text(), "(default employed)");

  DOMElement *body = root("<RigidBody" + xmlns() + "><mass><!--kg-->2</mass></RigidBody>");
  EXPECT_EQ(row.initializeUsingXML(body), body);
  EXPECT_TRUE(row.isActive());
  EXPECT_EQ(row.getCommentButton()->toolTip(), "kg");
  EXPECT_EQ(text->getText(), "2");
  DOMElement *out = target();
  row.writeXMLFile(out, nullptr);
  EXPECT_EQ(canonical(serialize(out), false),
            canonical("<out><mass xmlns='" + std::string(Plexary::jorvakURI) + "'><!--kg-->2</mass></out>", false));

  DOMElement *empty = root("<RigidBody" + xmlns() + "/>");
  EXPECT_EQ(row.initializeUsingXML(empty), nullptr);
  EXPECT_FALSE(row.isActive());
  EXPECT_FALSE(inactive->isHidden());
  DOMElement *none = target();
  EXPECT_EQ(row.writeXMLFile(none, nullptr), nullptr);
  EXPECT_EQ(none->getFirstChild(), nullptr);

  // Clicks on the header: defined, then undefined; the change comes before the click.
  std::vector<std::string> order;
  QObject::connect(&row, &Widget::widgetChanged, [&] { order.push_back("changed"); });
  QObject::connect(&row, &ExtWidget::clicked, [&](bool a) { order.push_back(a ? "true" : "false"); });
  QWidget *header = row.findChildren<QLabel *>().at(0)->parentWidget();
  QTest::mouseClick(header, Qt::LeftButton);
  QTest::mouseClick(header, Qt::LeftButton);
  EXPECT_EQ(order, (std::vector<std::string>{"changed", "true", "changed", "false"}));
}

TEST_F(WidgetsTest, OptionalRowShowsItsValueExactlyWhenDefined) {
  // Made defined or not, then read, toggled or left; laid out by being shown or by a size
  // query: the value shows exactly when the row ends defined.
  struct Case {
    const char *name;
    bool madeActive;
    const char *xml; // read when set
    int toggles;
    bool shown;
    bool defined;
  };
  const Case cases[] = {
    {"made undefined, shown", false, nullptr, 0, true, false},
    {"made undefined, sized", false, nullptr, 0, false, false},
    {"made defined, shown", true, nullptr, 0, true, true},
    {"read as defined, shown", false, "<RigidBody><mass>2</mass></RigidBody>", 0, true, true},
    {"read as defined, sized", false, "<RigidBody><mass>2</mass></RigidBody>", 0, false, true},
    {"read as undefined, shown", true, "<RigidBody/>", 0, true, false},
    {"read as defined, toggled twice", false, "<RigidBody><mass>2</mass></RigidBody>", 2, true, true},
    {"made undefined, toggled once", false, nullptr, 1, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QWidget frame;
    auto *layout = new QVBoxLayout(&frame);
    auto *text = new TextWidget;
    auto *row = new ExtWidget("Mass", text, true, c.madeActive, JORVAK % "mass");
    layout->addWidget(row);
    if (c.xml) {
      std::string xml = c.xml;
      xml.insert(xml.find_first_of("/>", 1), xmlns());
      row->initializeUsingXML(root(xml));
    }
    for (int i = 0; i < c.toggles; ++i)
      row->setActive(!row->isActive());
    if (c.shown)
      frame.show();
    else
      frame.sizeHint();
    EXPECT_EQ(row->isActive(), c.defined);
    EXPECT_EQ(text->isVisibleTo(row), c.defined);
    // Undefined afterwards: the value hides at once.
    row->setActive(false);
    EXPECT_FALSE(text->isVisibleTo(row));
  }
}

TEST_F(WidgetsTest, RowCommentsAreWellFormed) {
  // A comment with "--" or a final "-" would end the file's well-formedness.
  for (const char *c : {"a -- b-", "--", "-", "x---y"}) {
    ExtWidget row("t", new TextWidget("1"), false, false, JORVAK % "t");
    row.setComment(c);
    DOMElement *out = target();
    row.writeXMLFile(out, nullptr);
    const std::string text = serialize(out);
    EXPECT_EQ(text.find("--", text.find("<!--") + 4), text.find("-->")) << c << ": " << text;
    jorvak_test::writeFile(dir / "comment.xml", text);
    auto lint = jorvak_test::run("xmllint", {"--noout", dir / "comment.xml"});
    EXPECT_EQ(lint.status, 0) << text << "\n" << lint.output;
  }
}

TEST_F(WidgetsTest, ChoiceModes) {
  // A, B, U; default 1, fallback 2; alternatives accept ok="1".
  struct Case {
      int mode;
      std::string xml;
      int index;     // chosen afterwards
      bool success;
  };
  const Case cases[] = {
    {0, "<p><Z ok='1'/></p>", 2, true},   // unknown child: the fallback
    {0, "<p/>", 1, false},                // no child: unchanged
    {1, "<B ok='1'/>", 1, true},
    {1, "<Q ok='1'/>", 2, true},
    {2, "<p><B ok='1'/><A ok='1'/></p>", 0, true}, // the lower index, not document order
    {3, "<p><B ok='1'/><A ok='1'/></p>", 0, true},
    {3, "<p><C/></p>", 1, false},
    {5, "<p ok='1'/>", 0, true},
    {5, "<p/>", 2, false},                // none accepts: the last stays
  };
  for (const auto &c : cases) {
    ProbeFactory factory({"A", "B", "U"}, 1, 2);
    ChoiceWidget choice(&factory, QBoxLayout::TopToBottom, c.mode);
    QSignalSpy changed(&choice, &Widget::widgetChanged), combo(&choice, &ChoiceWidget::comboChanged);
    EXPECT_EQ(choice.initializeUsingXML(root(c.xml)) != nullptr, c.success) << c.mode << " " << c.xml;
    EXPECT_EQ(choice.getIndex(), c.index) << c.mode << " " << c.xml;
    EXPECT_EQ(static_cast<Probe *>(choice.getWidgetVirtual())->name, factory.names[c.index]);
    EXPECT_EQ(changed.count() + combo.count(), 0) << "reading emits nothing";
  }

  ProbeFactory twins({"A", "A"});
  ChoiceWidget choice(&twins, QBoxLayout::TopToBottom, 1);
  choice.initializeUsingXML(root("<A ok='1'/>"));
  EXPECT_EQ(choice.getIndex(), 0);

  ProbeFactory factory({"A", "B", "U"}, 1, 2);
  ChoiceWidget three(&factory, QBoxLayout::TopToBottom, 3);
  DOMElement *out = root("<out><ref/></out>");
  three.writeXMLFile(out, out->getFirstElementChild());
  EXPECT_EQ(children(out), "<B><B/></B><ref/>");

  std::vector<std::string> order;
  QObject::connect(&three, &Widget::widgetChanged, [&] { order.push_back("changed"); });
  QObject::connect(&three, &ChoiceWidget::comboChanged, [&](int i) { order.push_back(std::to_string(i)); });
  three.getComboBox()->setCurrentIndex(0);
  EXPECT_EQ(order, (std::vector<std::string>{"changed", "0"}));
}

TEST_F(WidgetsTest, ListsCountReadAndWrite) {
  ListWidget list(new TextFactory, "Function", 2);
  QSignalSpy changed(&list, &Widget::widgetChanged);
  list.getSpinBox()->setValue(4);
  EXPECT_EQ(list.getListView()->item(2)->text(), "Function 3");
  EXPECT_EQ(list.getListView()->item(3)->text(), "Function 4");
  EXPECT_EQ(changed.count(), 1);
  list.getSpinBox()->setValue(1);
  EXPECT_EQ(list.getSize(), 1);
  EXPECT_EQ(changed.count(), 2);

  // Mode 0 over mode-1 choices: every child an entry, chosen by its own name.
  ProbeFactory inner({"A", "B"});
  ListWidget choices(new ChoiceWidgetFactory(&inner, 1), "Law", 0, 0);
  const std::string xml = "<p><B ok='1'/><A ok='1'/><B ok='1'/></p>";
  choices.initializeUsingXML(root(xml));
  EXPECT_EQ(choices.getSize(), 3);
  DOMElement *out = root("<p/>");
  choices.writeXMLFile(out, nullptr);
  EXPECT_EQ(children(out), "<B/><A/><B/>");

  // More entries than the count's range: none is lost.
  std::string many = "<p" + xmlns() + ">";
  for (int i = 0; i < 150; ++i)
    many += "<entry>" + std::to_string(i) + "</entry>";
  many += "<other/><entry>late</entry></p>";
  ListWidget texts(new TextFactory, "Entry", 0, 2);
  texts.initializeUsingXML(root(many));
  EXPECT_EQ(texts.getSize(), 150);
  EXPECT_EQ(texts.getSpinBox()->value(), 150);
  DOMElement *written = root("<p" + xmlns() + "/>");
  texts.writeXMLFile(written, nullptr);
  int n = 0;
  for (auto *e = written->getFirstElementChild(); e; e = e->getNextElementSibling(), ++n) {
    QString t;
    ASSERT_TRUE(elementText(e, t));
    EXPECT_EQ(t, QString::number(n));
  }
  EXPECT_EQ(n, 150);
}

TEST_F(WidgetsTest, ListEntriesAreMadeWhenFirstNeeded) {
  // Entries named by their number of creation ("e1", "e2", ...).
  class CountingFactory : public WidgetFactory {
    public:
      Widget *createWidget(int) override { return new TextWidget("e" + QString::number(++made)); }
      Plexary::FQN getXMLName(int) const override { return JORVAK % "entry"; }
      int made = 0;
  };
  auto texts = [](ListWidget &list) {
    std::vector<QString> r;
    for (int i = 0; i < list.getSize(); ++i)
      r.push_back(static_cast<TextWidget *>(list.getWidgetVirtual(i))->getText());
    return r;
  };
  const std::string ns = xmlns();
  auto written = [](DOMElement *e) {
    std::vector<QString> r;
    for (auto *c = e->getFirstElementChild(); c; c = c->getNextElementSibling()) {
      QString t;
      elementText(c, t);
      r.push_back(t);
    }
    return r;
  };

  // Read before shown: the two entries the list starts with are never made, the read ones keep
  // their values and are written back in order.
  auto *counting = new CountingFactory;
  ListWidget read(counting, "E", 2, 2);
  read.initializeUsingXML(root("<p" + ns + "><entry>a</entry><entry>b</entry><entry>c</entry></p>"));
  EXPECT_EQ(counting->made, 3);
  EXPECT_EQ(texts(read), (std::vector<QString>{"a", "b", "c"}));
  DOMElement *out = root("<p" + ns + "/>");
  read.writeXMLFile(out, nullptr);
  EXPECT_EQ(written(out), (std::vector<QString>{"a", "b", "c"}));

  // Never read: shrinking drops the unmade entries first; writing makes and writes the rest.
  counting = new CountingFactory;
  ListWidget unread(counting, "E", 3, 2);
  unread.setSize(1);
  EXPECT_EQ(unread.getSize(), 1);
  EXPECT_EQ(unread.getListView()->count(), 1);
  EXPECT_EQ(counting->made, 0);
  out = root("<p" + ns + "/>");
  unread.writeXMLFile(out, nullptr);
  EXPECT_EQ(written(out), std::vector<QString>{"e1"});

  // On a page being shown the entry is made before the first layout and shows; a list on
  // screen makes the entries it grows by at once.
  {
    QWidget frame;
    auto *layout = new QVBoxLayout(&frame);
    counting = new CountingFactory;
    auto *list = new ListWidget(counting, "E", 1, 2);
    layout->addWidget(list);
    frame.show();
    ASSERT_EQ(list->getNumberOfMadeEntries(), 1);
    EXPECT_TRUE(list->getWidgetVirtual(0)->isVisible());
    list->getSpinBox()->setValue(3);
    EXPECT_EQ(list->getNumberOfMadeEntries(), 3);
    EXPECT_EQ(texts(*list), (std::vector<QString>{"e1", "e2", "e3"}));
  }

  // In an undefined row nothing is made until the row is defined and shows the list.
  {
    QWidget frame;
    auto *layout = new QVBoxLayout(&frame);
    counting = new CountingFactory;
    auto *list = new ListWidget(counting, "E", 1, 2);
    auto *row = new ExtWidget("Entries", list, true, false, JORVAK % "entries");
    layout->addWidget(row);
    frame.show();
    EXPECT_EQ(counting->made, 0);
    row->setActive(true);
    ASSERT_EQ(list->getNumberOfMadeEntries(), 1);
    EXPECT_TRUE(list->getWidgetVirtual(0)->isVisible());
    EXPECT_EQ(texts(*list), std::vector<QString>{"e1"});
  }
}

TEST_F(WidgetsTest, ContainerReadsWithEveryWidget) {
  ContainerWidget container;
  auto *a = new Probe("a"), *b = new Probe("b");
  container.addWidget(a);
  container.addWidget(b);
  DOMElement *e = root("<p ok='1'/>");
  EXPECT_EQ(container.initializeUsingXML(e), e);
  EXPECT_EQ(a->read, e);
  EXPECT_EQ(b->read, e);
}

TEST_F(WidgetsTest, FallbackKeepsUnknownElements) {
  WidgetFactoryFor<GeneralizedImpactLawWidget> factory;
  ChoiceWidget choice(&factory, QBoxLayout::TopToBottom, 0);
  EXPECT_EQ(choice.getIndex(), factory.getDefaultIndex());
  EXPECT_EQ(factory.getName(factory.getDefaultIndex()), "Bilateral impact");
  const std::string unknown = "<x:Custom" + xmlns() + " a='1'><k>2</k></x:Custom>";
  DOMElement *law = root("<law" + xmlns() + ">" + unknown + "</law>");
  EXPECT_NE(choice.initializeUsingXML(law), nullptr);
  EXPECT_EQ(choice.getIndex(), factory.getFallbackIndex());
  EXPECT_EQ(choice.getComboBox()->currentText(), "Unknown Generalized impact law");
  DOMElement *out = root("<out" + xmlns() + "/>");
  choice.writeXMLFile(out, nullptr);
  EXPECT_EQ(canonical(serialize(out->getFirstElementChild()), false), canonical(unknown, false));

  // An edit that does not parse: the element as read is written, and reported.
  auto *fallback = choice.getFirstWidget<UnknownWidget<GeneralizedImpactLawWidget>>();
  fallback->getEditor()->getEditor()->setPlainText("<broken>");
  MainWindowInterface::exitOK = true;
  DOMElement *kept = root("<out" + xmlns() + "/>");
  choice.writeXMLFile(kept, nullptr);
  EXPECT_EQ(canonical(serialize(kept->getFirstElementChild()), false), canonical(unknown, false));
  EXPECT_EQ(kept->getChildElementCount(), 1u);
  EXPECT_FALSE(MainWindowInterface::exitOK);
  MainWindowInterface::exitOK = true;

  // Kinds without a registered default start on their fallback, never past the list: the
  // functions have only their fallback, which keeps what it reads.
  WidgetFactoryFor<FunctionWidget> none;
  EXPECT_EQ(none.getDefaultIndex(), none.getFallbackIndex());
  EXPECT_LE(none.getDefaultIndex(), std::max(0, none.getSize() - 1));
  ChoiceWidget empty(&none, QBoxLayout::TopToBottom, 1);
  EXPECT_NE(empty.getWidgetVirtual(), nullptr);
  DOMElement *x = root("<x/>");
  EXPECT_EQ(empty.initializeUsingXML(x), x);
  EXPECT_NE(dynamic_cast<UnknownWidget<FunctionWidget> *>(empty.getWidgetVirtual()), nullptr);
  // A kind with no class at all reads nothing.
  WidgetFactoryFor<GLMRObjectWidget> nothing;
  EXPECT_EQ(nothing.getSize(), 0);
  ChoiceWidget nowhere(&nothing, QBoxLayout::TopToBottom, 1);
  EXPECT_EQ(nowhere.initializeUsingXML(root("<x/>")), nullptr);
}

TEST_F(WidgetsTest, SmallWidgets) {
  struct Case {
      const char *text;
      int value; // 99: kept (no value)
  };
  const Case cases[] = {{"+7", 7},  {"-3", -3}, {"2147483647", 2147483647}, {"-2147483648", -2147483648},
                        {"2147483648", 99}, {" 7", 99}, {"7.0", 99}, {"", 99}, {"+", 99}, {"1e3", 99}};
  for (const auto &c : cases) {
    SpinBoxWidget spin(99, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    QSignalSpy changed(&spin, &SpinBoxWidget::valueChanged);
    DOMElement *e = root(std::string("<v>") + c.text + "</v>");
    EXPECT_EQ(spin.initializeUsingXML(e) != nullptr, c.value != 99) << c.text;
    EXPECT_EQ(spin.getValue(), c.value) << c.text;
    EXPECT_EQ(changed.count(), 0);
  }
  SpinBoxWidget minus(-3, -10, 10);
  DOMElement *out = target();
  minus.writeXMLFile(out, nullptr);
  EXPECT_EQ(children(out), "-3");

  // The wheel over an unfocused box changes nothing.
  CustomSpinBox box;
  box.setRange(0, 10);
  box.setValue(5);
  CustomComboBox combo;
  combo.addItems({"a", "b", "c"});
  combo.setCurrentIndex(1);
  for (QWidget *w : {static_cast<QWidget *>(&box), static_cast<QWidget *>(&combo)}) {
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
  }
  EXPECT_EQ(box.value(), 5);
  EXPECT_EQ(combo.currentIndex(), 1);

  TextChoiceWidget choice({"a", "b"}, 0, false);
  choice.setText("B");
  EXPECT_EQ(choice.getCurrentIndex(), -1);
  TextWidget text;
  QSignalSpy edits(&text, &Widget::widgetChanged);
  text.initializeUsingXML(root("<t>abc</t>"));
  EXPECT_EQ(text.getText(), "abc");
  EXPECT_EQ(edits.count(), 0);

  CommentWidget comment;
  comment.setComment("c");
  DOMElement *p = root("<p><a/></p>");
  comment.writeXMLFile(p, nullptr);
  EXPECT_EQ(children(p), "<!--c--><a/>");
}

TEST_F(WidgetsTest, StrToVec) {
  const std::pair<const char *, std::vector<QString>> cases[] = {
    {"[1;2;3]", {"1", "2", "3"}}, {"[1;;3]", {"1", "", "3"}}, {"[1; 2]", {"1", " 2"}},
    {"", {}}, {"[]", {}}, {"[;1]", {}}, {"[5]", {"5"}}, {"1;2", {"1", "2"}}};
  for (const auto &[text, entries] : cases)
    EXPECT_EQ(strToVec(text), entries) << text;
}

// An element of an indented file is shown indented from its own depth, its text values kept.
TEST_F(WidgetsTest, XMLEditorIndentsAnElementFromItsOwnDepth) {
  DOMElement *doc = root("<r>\n  <g>\n    <Frame name='F'>\n      <c> 1 </c>\n      <d><e/></d>\n    </Frame>\n  </g>\n</r>");
  XMLEditorWidget editor;
  editor.initializeUsingXML(doc->getFirstElementChild()->getFirstElementChild());
  EXPECT_EQ(editor.getEditor()->toPlainText().toStdString(),
            "<Frame name=\"F\">\n  <c> 1 </c>\n  <d>\n    <e/>\n  </d>\n</Frame>");
}

TEST_F(WidgetsTest, XMLEditorReplacesOrRefuses) {
  // Good text: the element takes the old one's place, between the same siblings.
  DOMElement *doc = root("<r><a/><old/><b/></r>");
  XMLEditorWidget editor;
  editor.initializeUsingXML(doc->getFirstElementChild()->getNextElementSibling());
  editor.getEditor()->setPlainText("<new x='1'/>");
  ASSERT_NE(editor.writeXMLFile(doc->getFirstElementChild()->getNextElementSibling()), nullptr);
  EXPECT_EQ(children(doc), "<a/><new x=\"1\"/><b/>");

  // Bad text, on an element and on the document element: unchanged, null, message, flag.
  for (const char *bad : {"<a><b></a>", "", "plain", "<a/>junk", "<a/><b/>"}) {
    for (bool documentElement : {false, true}) {
      DOMElement *r = root("<r><keep/></r>");
      const std::string before = serialize(r->getOwnerDocument());
      XMLEditorWidget e(bad);
      MainWindowInterface::exitOK = true;
      EXPECT_EQ(e.writeXMLFile(documentElement ? r : r->getFirstElementChild()), nullptr) << bad;
      EXPECT_EQ(serialize(r->getOwnerDocument()), before) << bad;
      EXPECT_FALSE(MainWindowInterface::exitOK) << bad;
      if (*bad) {
        EXPECT_TRUE(window.statusMessage().contains("line")) << bad << ": " << window.statusMessage().toStdString();
      }
      EXPECT_FALSE(window.statusMessage().isEmpty()) << bad;
    }
  }
  MainWindowInterface::exitOK = true;
}

}
