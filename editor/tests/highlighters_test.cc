// The highlighters on real documents: the colours a line gets, the block state of a python
// triple-quoted string, the XML rules, and the expression editor without a highlighter.
#include "editor/tests/values_fixture.h"
#include "editor/widgets/values/highlighters.h"
#include "editor/widgets/values/variable_widget.h"
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace JorvakGUI;
using namespace jorvakgui_test;

namespace {

// The foreground colour and weight of character `pos` of block `block`.
struct Look {
    QString colour;
    bool bold;
    bool operator==(const Look &o) const { return colour == o.colour && bold == o.bold; }
};
std::ostream &operator<<(std::ostream &os, const Look &l) { return os << l.colour.toStdString() << (l.bold ? " bold" : ""); }

Look lookAt(QTextDocument &doc, int block, int pos) {
  const QTextBlock b = doc.findBlockByNumber(block);
  for (const QTextLayout::FormatRange &r : b.layout()->formats())
    if (pos >= r.start && pos < r.start + r.length)
      return {r.format.foreground().color().name(), r.format.fontWeight() >= QFont::Bold};
  return {"plain", false};
}

template<class H> std::unique_ptr<QTextDocument> coloured(const QString &text) {
  auto doc = std::make_unique<QTextDocument>();
  auto *h = new H(doc.get());
  doc->setPlainText(text);
  h->rehighlight();
  return doc;
}

TEST_F(ValuesTest, OctaveColours) {
  auto doc = coloured<OctaveHighlighter>("x = 'a%b' % note\nend endfunction 12");
  struct Case {
    int block, pos;
    Look look;
  } cases[] = {
    {0, 2, {"#008b8b", false}},  // =
    {0, 5, {"#ff00ff", false}},  // inside the quotes
    {0, 6, {"#0000ff", false}},  // % inside the quotes starts the comment
    {0, 12, {"#0000ff", false}},
    {1, 0, {"#a52a2a", true}},   // end
    {1, 5, {"plain", false}},    // endfunction is no keyword
    {1, 17, {"#ff00ff", false}}, // a number
  };
  for (const Case &c : cases)
    EXPECT_EQ(lookAt(*doc, c.block, c.pos), c.look) << c.block << ":" << c.pos;
}

TEST_F(ValuesTest, PythonColoursAndTripleQuotes) {
  auto doc = coloured<PythonHighlighter>("def f(x):\nx = '''open\nstill\nclosed''' + 1");
  EXPECT_EQ(lookAt(*doc, 0, 0), (Look{"#0000ff", false}));   // def: keyword
  EXPECT_EQ(lookAt(*doc, 0, 4), (Look{"#000000", true}));    // f: the name
  EXPECT_EQ(lookAt(*doc, 0, 5), (Look{"#a9a9a9", false}));   // (: brace
  EXPECT_EQ(doc->findBlockByNumber(1).userState(), 1);
  EXPECT_EQ(lookAt(*doc, 2, 1), (Look{"#8b008b", false}));   // inside: string2
  EXPECT_EQ(doc->findBlockByNumber(3).userState(), 0);
  EXPECT_EQ(lookAt(*doc, 3, 10), (Look{"#ff0000", false}));  // + after the close
  EXPECT_EQ(lookAt(*doc, 3, 12), (Look{"#a52a2a", false}));  // a number
}

TEST_F(ValuesTest, XMLColours) {
  auto doc = coloured<XMLHighlighter>("<a name=\"v\"><!-- c --></a>");
  EXPECT_EQ(lookAt(*doc, 0, 0), (Look{"#0000ff", true}));   // <
  EXPECT_EQ(lookAt(*doc, 0, 1), (Look{"#800080", true}));   // a
  EXPECT_EQ(lookAt(*doc, 0, 3), (Look{"#008000", true}));   // name
  EXPECT_EQ(lookAt(*doc, 0, 9), (Look{"#800000", false}));  // "v"
  EXPECT_EQ(lookAt(*doc, 0, 16), (Look{"#a0a0a4", false})); // comment
}

TEST_F(ValuesTest, EditorWithoutHighlighterSaysSo) {
  useEvaluator("xmlflat");
  testing::internal::CaptureStderr();
  ExpressionWidget e("1");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("No syntax hightlighter for current evaluator xmlflat available.\n"), std::string::npos) << err;
  EXPECT_EQ(e.getEditor()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

}
