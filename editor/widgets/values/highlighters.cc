/*
 * Colours Octave, Python and XML text one block at a time, a block being a line of the editor.
 * Each highlighter runs its patterns in a fixed order, and a later format replaces an earlier one
 * on the same characters, so the order of the passes decides the result. Python also hands a state
 * from block to block, for triple-quoted strings that span lines. The evaluator's name decides
 * which expression highlighter an editor receives.
 */
#include "editor/widgets/values/highlighters.h"
#include "editor/core/main_window_interface.h"
#include "preprocessor/eval.h"
#include <iostream>
#include <QColor>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QStringList>

namespace JorvakGUI {

namespace {

QTextCharFormat rgb(int r, int g, int b, bool bold = false) {
  QTextCharFormat f;
  f.setForeground(QColor(r, g, b));
  if (bold)
    f.setFontWeight(75);
  return f;
}

// Every match of the pattern, searched on from the end of the previous one.
template<class Apply> void eachMatch(QRegExp &re, const QString &text, Apply apply) {
  for (int index = re.indexIn(text); index >= 0;) {
    const int length = re.matchedLength();
    apply(index, length);
    // A match of length zero would be found again at the same place for ever.
    if (length <= 0)
      break;
    index = re.indexIn(text, index + length);
  }
}

}

OctaveHighlighter::OctaveHighlighter(QTextDocument *parent) : QSyntaxHighlighter(parent) {
  const QTextCharFormat number = rgb(255, 0, 255), keyword = rgb(165, 42, 42, true), op = rgb(0, 139, 139),
                        string = rgb(255, 0, 255), comment = rgb(0, 0, 255);
  // The order matters: strings come after numbers, keywords and operators, so a keyword inside a
  // string takes the string's colour, and the comment rule comes last to cover everything from the
  // percent sign on.
  rules = {
    {QRegExp("\\b[0-9]+\\.?[0-9]*[eE]?[0-9]*\\b"), number},
    {QRegExp("\\b[0-9]*\\.?[0-9]+[eE]?[0-9]*\\b"), number},
    {QRegExp("\\b(return|case|switch|else|elseif|end|if|otherwise|do|for|while|try|catch|global|persistent)\\b"),
     keyword},
    {QRegExp("\\b(break|zeros|default|margin|round|ones|rand|ceil|floor|size|clear|zeros|eye|mean|std|cov|error|"
             "eval|function|abs|acos|atan|asin|cos|cosh|exp|log|prod|sum|log10|max|min|sign|sin|sinh|sqrt|tan|"
             "reshape)\\b"),
     keyword},
    {QRegExp("[-+*/^=&~'();,[\\]]|\\.[-+*/^]|==|[<>]=|~=|<>|\\.{3}"), op},
    {QRegExp("\"[^\"]*\""), string},
    {QRegExp("'[^']*'"), string},
    {QRegExp("%.*"), comment},
  };
}

void OctaveHighlighter::highlightBlock(const QString &text) {
  // The format gets a new name in the capture because a C++17 lambda cannot capture a structured
  // binding directly.
  for (auto &[pattern, format] : rules)
    eachMatch(pattern, text, [&, &f = format](int index, int length) { setFormat(index, length, f); });
}

PythonHighlighter::PythonHighlighter(QTextDocument *parent) : QSyntaxHighlighter(parent) { initialize(); }

// The last field of a rule has two uses: in `rules` it is the capture group to colour, 0 for the
// whole match, while in the two triple-quote delimiters it is the block state that means "still
// inside this string". Those states must differ from each other and from 0.
void PythonHighlighter::initialize() {
  const auto &styles = PythonHighlighter::styles();
  tri_single = {QRegExp("'''"), styles.at("string2"), 1};
  tri_double = {QRegExp("\"\"\""), styles.at("string2"), 2};
  for (const QString &w : keywords())
    rules.push_back({QRegExp(QString("\\b%1\\b").arg(w)), styles.at("keyword"), 0});
  for (const QString &o : operators())
    rules.push_back({QRegExp(o), styles.at("operator"), 0});
  for (const QString &b : braces())
    rules.push_back({QRegExp(b), styles.at("brace"), 0});
  rules.push_back({QRegExp("\\bself\\b"), styles.at("self"), 0});
  rules.push_back({QRegExp("\"[^\"\\\\]*(\\\\.[^\"\\\\]*)*\""), styles.at("string"), 0});
  rules.push_back({QRegExp("'[^'\\\\]*(\\\\.[^'\\\\]*)*'"), styles.at("string"), 0});
  // Group 1 is the name alone: in "def foo" this colours the 3 characters from position 4, and
  // "def" keeps its keyword format.
  rules.push_back({QRegExp("\\bdef\\b\\s*(\\w+)"), styles.at("defclass"), 1});
  rules.push_back({QRegExp("\\bclass\\b\\s*(\\w+)"), styles.at("defclass"), 1});
  rules.push_back({QRegExp("#[^\\n]*"), styles.at("comment"), 0});
  rules.push_back({QRegExp("\\b[+-]?[0-9]+[lL]?\\b"), styles.at("numbers"), 0});
  rules.push_back({QRegExp("\\b[+-]?0[xX][0-9A-Fa-f]+[lL]?\\b"), styles.at("numbers"), 0});
  rules.push_back({QRegExp("\\b[+-]?[0-9]+(?:\\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\\b"), styles.at("numbers"), 0});
}

void PythonHighlighter::highlightBlock(const QString &text) {
  if (text.isEmpty())
    return;
  for (HighlightingRule &rule : rules) {
    QRegExp &re = rule.pattern;
    for (int index = re.indexIn(text, 0); index >= 0;) {
      // Moves from the start of the match to the start of the group, so that both the format and
      // the next search count from the coloured part.
      index = re.pos(rule.n);
      const int length = re.cap(rule.n).length();
      if (length == 0 || index < 0)
        break;
      setFormat(index, length, rule.format);
      index = re.indexIn(text, index + length);
    }
  }
  // A block keeps the state of its last highlighting, so it is reset before the delimiters are
  // tried; it ends up non-zero only if a string is left open. The double-quoted form is tried only
  // when the line does not end inside a single-quoted one.
  setCurrentBlockState(0);
  if (!matchMultiLine(text, tri_single))
    matchMultiLine(text, tri_double);
}

// Returns true when the line ends inside this kind of string. If the previous block ended inside
// one, the string runs on from column 0 and there is no opening delimiter to skip. For such a line
// holding cd, three quotes and more text, the end is found at 2, the length is 2 + 3 = 5, the
// state goes back to 0 and the search goes on from column 5.
bool PythonHighlighter::matchMultiLine(const QString &text, HighlightingRule &delimiter) {
  QRegExp &re = delimiter.pattern;
  int start, add;
  if (previousBlockState() == delimiter.n) {
    start = 0;
    add = 0;
  } else {
    start = re.indexIn(text);
    if (start < 0)
      return currentBlockState() == delimiter.n;
    add = re.matchedLength();
  }
  while (start >= 0) {
    const int end = re.indexIn(text, start + add);
    int length;
    if (end >= add) {
      length = end - start + add + re.matchedLength();
      setCurrentBlockState(0);
    } else {
      // Without a closing delimiter the state tells the next block to carry on, and the length
      // reaches at least the end of the line; setFormat() cuts off what lies beyond.
      setCurrentBlockState(delimiter.n);
      length = text.length() - start + add;
    }
    setFormat(start, length, delimiter.format);
    start = re.indexIn(text, start + length);
  }
  return currentBlockState() == delimiter.n;
}

// The highlighters are not stored because the document, given as parent, owns and deletes them. An
// evaluator with another name gets a message only, and the font and wrapping are still set.
void prepareExpressionEditor(QPlainTextEdit *editor) {
  const std::string name = mw->getEvaluator()->getName();
  if (name == "octave")
    new OctaveHighlighter(editor->document());
  else if (name == "python")
    new PythonHighlighter(editor->document());
  else
    std::cerr << "No syntax hightlighter for current evaluator " << name << " available." << std::endl;
  static const QFont fixedFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  editor->setFont(fixedFont);
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
}

XMLHighlighter::XMLHighlighter(QTextDocument *parent) : QSyntaxHighlighter(parent) {
  setRegexes();
  setFormats();
}

void XMLHighlighter::setRegexes() {
  // Group 1 starts after the bracket and any question mark, slash or blanks, and runs greedily
  // towards the closing bracket. For a tag a with the attribute b="1" it holds a b="1", not just
  // the name.
  xmlElementRegex = QRegExp("<[?\\s]*[/]?[\\s]*([^\\n][^>]*)(?=[\\s/>])");
  xmlAttributeRegex = QRegExp("\\w+(?=\\=)");
  xmlValueRegex = QRegExp("\"[^\\n\"]+\"(?=[?\\s/>])");
  xmlCommentRegex = QRegExp("<!--[^\\n]*-->");
  xmlKeywordRegexes = {QRegExp("<\\?"), QRegExp("/>"), QRegExp(">"), QRegExp("<"), QRegExp("</"), QRegExp("\\?>")};
}

void XMLHighlighter::setFormats() {
  xmlKeywordFormat.setForeground(Qt::blue);
  xmlKeywordFormat.setFontWeight(QFont::Bold);
  xmlElementFormat.setForeground(Qt::darkMagenta);
  xmlElementFormat.setFontWeight(QFont::Bold);
  xmlAttributeFormat.setForeground(Qt::darkGreen);
  xmlAttributeFormat.setFontWeight(QFont::Bold);
  xmlAttributeFormat.setFontItalic(true);
  xmlValueFormat.setForeground(Qt::darkRed);
  xmlCommentFormat.setForeground(Qt::gray);
}

// The element pass must come first: it also colours the attributes within the tag, and the
// attribute and value passes then replace its format on their own parts. No block state is used,
// so each line is coloured by itself.
void XMLHighlighter::highlightBlock(const QString &text) {
  QRegExp &element = xmlElementRegex;
  for (int index = element.indexIn(text); index >= 0;) {
    const int pos = element.pos(1), length = element.cap(1).length();
    setFormat(pos, length, xmlElementFormat);
    // Continues behind the captured text, and by at least one character, so the loop moves on.
    index = element.indexIn(text, pos + std::max(length, 1));
  }
  for (QRegExp &re : xmlKeywordRegexes)
    highlightByRegex(xmlKeywordFormat, re, text);
  highlightByRegex(xmlAttributeFormat, xmlAttributeRegex, text);
  highlightByRegex(xmlCommentFormat, xmlCommentRegex, text);
  highlightByRegex(xmlValueFormat, xmlValueRegex, text);
}

void XMLHighlighter::highlightByRegex(const QTextCharFormat &format, QRegExp &regex, const QString &text) {
  eachMatch(regex, text, [&](int index, int length) { setFormat(index, length, format); });
}

}
