/*
 * Finds or removes the characters XML cannot hold in UTF-16 text. Both walks step through
 * characterAt, which joins a surrogate pair into one character and leaves a lone surrogate as its
 * own value, where isXmlCharacter then rejects it.
 */
#include "editor/core/xml_characters.h"
#include <cstdio>
#include <QStringList>

namespace JorvakGUI {

bool isXmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

namespace {

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The character at text[i] (a pair counts as one), its length in `units`.
char32_t characterAt(const char16_t *text, std::size_t i, std::size_t &units) {
  units = 1;
  // Reading text[i + 1] needs a terminated text: after a high surrogate at the end it meets the
  // null, which is no low surrogate.
  if (isHighSurrogate(text[i]) && isLowSurrogate(text[i + 1])) {
    units = 2;
    // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  }
  return text[i];
}

}

std::size_t firstNonXmlCharacter(const char16_t *text, char32_t &c) {
  // The walk ends at the first null. When nothing is found, c holds the last character looked at,
  // or is unchanged for a null or empty text.
  for (std::size_t i = 0, units = 1; text && text[i]; i += units) {
    c = characterAt(text, i, units);
    if (!isXmlCharacter(c))
      return i;
  }
  return std::string::npos;
}

std::string characterName(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

QString withoutNonXmlCharacters(const QString &text, QString *dropped) {
  const std::u16string units = text.toStdU16String();
  QString kept;
  QStringList names;
  // This walk goes by size, so a null inside the text is dropped too and named U+0000.
  for (std::size_t i = 0, n = 1; i < units.size(); i += n) {
    const char32_t c = characterAt(units.c_str(), i, n);
    if (isXmlCharacter(c))
      kept += QString::fromStdU16String(units.substr(i, n));
    else if (const QString name = QString::fromStdString(characterName(c)); !names.contains(name))
      names << name;
  }
  if (dropped)
    *dropped = names.join(", ");
  return kept;
}

}
