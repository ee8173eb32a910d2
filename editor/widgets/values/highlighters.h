#ifndef JORVAKGUI_WIDGETS_VALUES_HIGHLIGHTERS_H
#define JORVAKGUI_WIDGETS_VALUES_HIGHLIGHTERS_H

// Colouring of expressions (octave, python) and of XML text while they are typed. Each is
// made on an editor's document and colours every line of it; a later rule wins where matches
// overlap.

#include "editor/core/export.h"
#include <map>
#include <utility>
#include <vector>
#include <QRegExp>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QPlainTextEdit;

namespace JorvakGUI {

class JORVAKGUI_EXPORT OctaveHighlighter : public QSyntaxHighlighter {
  public:
    explicit OctaveHighlighter(QTextDocument *parent);

  protected:
    void highlightBlock(const QString &text) override;

  private:
    // Searching changes a pattern's match state, so the rules are searched in place.
    std::vector<std::pair<QRegExp, QTextCharFormat>> rules;
};

class JORVAKGUI_EXPORT PythonHighlighter : public QSyntaxHighlighter {
  public:
    explicit PythonHighlighter(QTextDocument *parent);
    //! Foreground of that named colour; bold weight (75) when `style` contains "bold", italic
    //! when it contains "italic".
    static QTextCharFormat format(const QString &colour, const QString &style = QString());
    // The process-wide tables (python_highlighting.cc), built once.
    //! "keyword", "operator", "brace", "defclass", "string", "string2", "comment", "self",
    //! "numbers".
    static const std::map<QString, QTextCharFormat> &styles();
    static const QStringList &keywords();
    static const QStringList &operators();
    static const QStringList &braces();

  protected:
    void highlightBlock(const QString &text) override;

  private:
    struct HighlightingRule {
        QRegExp pattern;
        QTextCharFormat format;
        //! The capture group coloured; for a triple quote, the state of a block ending inside.
        int n;
    };
    void initialize();
    //! Colours triple-quoted strings; whether the block ends inside one.
    bool matchMultiLine(const QString &text, HighlightingRule &delimiter);

    std::vector<HighlightingRule> rules;
    HighlightingRule tri_single, tri_double;
};

//! Gives an expression editor the current evaluator's highlighter (or reports on standard
//! error that it has none), the fixed-pitch font and no line wrapping.
JORVAKGUI_EXPORT void prepareExpressionEditor(QPlainTextEdit *editor);

class JORVAKGUI_EXPORT XMLHighlighter : public QSyntaxHighlighter {
  public:
    explicit XMLHighlighter(QTextDocument *parent);

  protected:
    void highlightBlock(const QString &text) override;

  private:
    void setRegexes();
    void setFormats();
    void highlightByRegex(const QTextCharFormat &format, QRegExp &regex, const QString &text);

    QTextCharFormat xmlKeywordFormat, xmlElementFormat, xmlAttributeFormat, xmlValueFormat, xmlCommentFormat;
    std::vector<QRegExp> xmlKeywordRegexes;
    QRegExp xmlElementRegex, xmlAttributeRegex, xmlValueRegex, xmlCommentRegex;
};

}

#endif
