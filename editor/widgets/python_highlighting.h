#ifndef JORVAKGUI_WIDGETS_PYTHON_HIGHLIGHTING_H
#define JORVAKGUI_WIDGETS_PYTHON_HIGHLIGHTING_H

// The tables of the Python syntax highlighting of the expression editors: the text formats by
// style name, the keywords (whole words, style "keyword"), the operators (regular expressions,
// style "operator") and the brackets (regular expressions, style "brace"). Built once, at load.

#include "editor/core/export.h"
#include <map>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

namespace JorvakGUI {

class JORVAKGUI_EXPORT PythonHighlighter {
  public:
    //! Foreground of that named colour; bold weight (75) when `style` contains "bold", italic
    //! when it contains "italic".
    static QTextCharFormat format(const QString &colour, const QString &style = QString());
    //! "keyword", "operator", "brace", "defclass", "string", "string2", "comment", "self",
    //! "numbers".
    static const std::map<QString, QTextCharFormat> &styles();
    static const QStringList &keywords();
    static const QStringList &operators();
    static const QStringList &braces();
};

}

#endif
