/*
 * Supplies the lookup tables of the Python highlighter: text formats by style name, keywords, and
 * the patterns of operators and brackets. Each table is a function-local static, filled by the
 * first call; later calls return a reference to the same object.
 */
#include "editor/widgets/python_highlighting.h"
#include <QBrush>
#include <QColor>
#include <QFont>

namespace JorvakGUI {

// The style is searched for words, so "bold italic" would set both properties, and a text with
// neither leaves the font plain.
QTextCharFormat PythonHighlighter::format(const QString &colour, const QString &style) {
  QTextCharFormat f;
  f.setForeground(QBrush(QColor(colour)));
  if (style.contains("bold"))
    f.setFontWeight(QFont::Bold);
  if (style.contains("italic"))
    f.setFontItalic(true);
  return f;
}

const std::map<QString, QTextCharFormat> &PythonHighlighter::styles() {
  static const std::map<QString, QTextCharFormat> table = {
    {"keyword", format("blue")},     {"operator", format("red")},           {"brace", format("darkGray")},
    {"defclass", format("black", "bold")}, {"string", format("magenta")}, {"string2", format("darkMagenta")},
    {"comment", format("darkGreen", "italic")}, {"self", format("black", "italic")}, {"numbers", format("brown")},
  };
  return table;
}

const QStringList &PythonHighlighter::keywords() {
  static const QStringList words = {"and",    "assert", "break",  "class", "continue", "def",  "del",   "elif",
                                    "else",   "except", "exec",   "finally", "for",    "from", "global", "if",
                                    "import", "in",     "is",     "lambda", "not",     "or",   "pass",  "print",
                                    "raise",  "return", "try",    "while", "yield",    "None", "True",  "False"};
  return words;
}

const QStringList &PythonHighlighter::operators() {
  // These are regular expressions, so characters with a special meaning are escaped: "\\*\\*" in
  // the source is the pattern \*\* and matches two asterisks.
  static const QStringList patterns = {"=",    "==",   "!=",   "<",   "<=",   ">",   ">=",  "\\+", "-",
                                       "\\*",  "/",    "//",   "\\%", "\\*\\*", "\\+=", "-=", "\\*=", "/=",
                                       "\\%=", "\\^",  "\\|",  "\\&", "\\~", ">>",   "<<"};
  return patterns;
}

const QStringList &PythonHighlighter::braces() {
  // A closing square bracket has no special meaning outside a character class and needs no escape.
  static const QStringList patterns = {"\\{", "\\}", "\\(", "\\)", "\\[", "]"};
  return patterns;
}

}
