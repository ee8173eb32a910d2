#ifndef JORVAKGUI_WIDGETS_PYTHON_HIGHLIGHTING_H
#define JORVAKGUI_WIDGETS_PYTHON_HIGHLIGHTING_H

// The tables of the Python syntax highlighting of the expression editors: the text formats by
// style name, the keywords (whole words, style "keyword"), the operators (regular expressions,
// style "operator") and the brackets (regular expressions, style "brace"). Built once, at load.

// The class is the Python highlighter of the value widgets, which uses these tables.
#include "editor/widgets/values/highlighters.h"

#endif
