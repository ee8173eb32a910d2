#ifndef JORVAKGUI_CORE_PLAIN_MESSAGE_H
#define JORVAKGUI_CORE_PLAIN_MESSAGE_H

#include "editor/core/export.h"
#include <QString>

namespace JorvakGUI {

//! A message as a terminal or the status bar shows it: each located error the editor formats
//! as HTML (a link to the file with its XPath and line) becomes "file:line: message", as the
//! programs write it, the other markup of the echo view goes, and character references
//! ("&lt;", "&quot;", "&#39;", ...) become their characters.
JORVAKGUI_EXPORT QString plainMessage(const QString &html);

}

#endif
