#ifndef JORVAKGUI_CORE_XML_CHARACTERS_H
#define JORVAKGUI_CORE_XML_CHARACTERS_H

// The characters an XML 1.0 document can hold: #x9, #xA, #xD, #x20-#xD7FF, #xE000-#xFFFD and
// #x10000-#x10FFFF. Any other (a control character pasted from another program, a lone
// surrogate) makes a file no XML parser reads.

#include "editor/core/export.h"
#include <cstddef>
#include <string>
#include <QString>

namespace JorvakGUI {

JORVAKGUI_EXPORT bool isXmlCharacter(char32_t c);
//! The index of the first character of the UTF-16 text (null-terminated, or null) that XML 1.0
//! cannot hold, with that character (a lone surrogate as itself) in `c`; npos when there is none.
JORVAKGUI_EXPORT std::size_t firstNonXmlCharacter(const char16_t *text, char32_t &c);
//! The character as "U+000C".
JORVAKGUI_EXPORT std::string characterName(char32_t c);
//! The text without the characters XML 1.0 cannot hold; the names of those dropped (each once,
//! ", "-separated) in `dropped` when given.
JORVAKGUI_EXPORT QString withoutNonXmlCharacters(const QString &text, QString *dropped = nullptr);

}

#endif
