/*
 * Rewords an XML parser's error after a second look at the document's bytes. explainParseError
 * picks the case from the wording of the message, fetches the text, then searches the prolog for a
 * DOCTYPE or walks to the first byte that breaks UTF-8; where neither finds a cause, the error
 * goes back unchanged. TextPlaces instead keeps a running count of line ends across calls. Both
 * rely on endsLine, but columns are characters in the UTF-8 walk and bytes in TextPlaces.
 */
#include "xmlhelper/parse_errors.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

namespace Plexary {

const char *const doctypeRefusedMessage =
    "A document type declaration (DOCTYPE) is not accepted: model files take no DTD and no entities.";

namespace {

// Whether a DOCTYPE comes before the first element (only comments, instructions and blanks
// may stand there).
bool prologHasDoctype(const std::string &t) {
  size_t i = t.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while ((i = t.find('<', i)) != std::string::npos) {
    // Jumping past the whole comment keeps a DOCTYPE inside it from counting: "<!--<!DOCTYPE
    // a>--><a/>" gives false.
    if (t.compare(i, 4, "<!--") == 0) {
      i = t.find("-->", i + 4);
      if (i == std::string::npos)
        return false;
      i += 3;
    } else if (t.compare(i, 2, "<?") == 0) {
      i = t.find("?>", i + 2);
      if (i == std::string::npos)
        return false;
      i += 2;
    } else
      return t.compare(i, 9, "<!DOCTYPE") == 0;
  }
  return false;
}

// Whether the document is read as UTF-8: no UTF-16 byte order mark and no other encoding
// declared.
bool readAsUtf8(const std::string &t) {
  // Without this test the mark's first byte, FE or FF, would itself be reported as invalid UTF-8.
  if (t.size() >= 2 && ((t[0] == '\xFE' && t[1] == '\xFF') || (t[0] == '\xFF' && t[1] == '\xFE')))
    return false;
  const size_t start = t.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (t.compare(start, 5, "<?xml") != 0)
    return true;
  const size_t end = t.find("?>", start);
  const std::string decl = t.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const size_t enc = decl.find("encoding");
  if (enc == std::string::npos)
    return true;
  const size_t quote = decl.find_first_of("\"'", enc);
  if (quote == std::string::npos)
    return true;
  const size_t close = decl.find(decl[quote], quote + 1);
  std::string name = decl.substr(quote + 1, close == std::string::npos ? std::string::npos : close - quote - 1);
  // The lambda takes unsigned char because tolower is undefined for a negative char.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name == "utf-8" || name == "utf8";
}

// Length of the UTF-8 sequence at t[i], or 0 when it is none.
size_t sequenceLength(const std::string &t, size_t i) {
  // Past the end b gives 0, which no continuation range admits, so a sequence cut off by the end
  // of the text counts as invalid.
  const auto b = [&](size_t k) { return k < t.size() ? static_cast<unsigned char>(t[k]) : 0u; };
  const unsigned c = b(i);
  const auto cont = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) { return b(k) >= lo && b(k) <= hi; };
  if (c < 0x80)
    return 1;
  if (c >= 0xC2 && c <= 0xDF)
    return cont(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    // The narrower second byte shuts out overlong forms (E0 80 80) and surrogates (ED A0 80).
    const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    return cont(i + 1, lo, hi) && cont(i + 2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    return cont(i + 1, lo, hi) && cont(i + 2) && cont(i + 3) ? 4 : 0;
  }
  return 0;
}

// Whether the byte at i ends a line: LF, the LF of CR LF, or a CR alone.
bool endsLine(std::string_view t, size_t i) {
  return t[i] == '\n' || (t[i] == '\r' && (i + 1 >= t.size() || t[i + 1] != '\n'));
}

// The place of the first byte that is no UTF-8 (line and column from 1, columns counted
// in characters) and the byte itself.
std::optional<ParseErrorPlace> firstInvalidUtf8(const std::string &t) {
  int line = 1, column = 1;
  for (size_t i = 0; i < t.size();) {
    const size_t n = sequenceLength(t, i);
    if (n == 0) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(t[i]));
      return ParseErrorPlace{std::string("The byte ") + hex +
                                 " is not valid UTF-8, the encoding the document is read in.",
                             line, column};
    }
    if (endsLine(t, i)) {
      ++line;
      column = 1;
    } else if (t[i] != '\r')
      ++column;
    i += n;
  }
  return std::nullopt;
}

}

ParseErrorPlace explainParseError(const ParseErrorPlace &error, const std::function<std::string()> &documentText) {
  const bool structure = error.message == "invalid document structure";
  const bool byte = error.message.find("byte") != std::string::npos;
  if (!structure && !byte)
    return error;
  // An empty text, as from a file that could not be opened, matches neither case below, so the
  // parser's error stands.
  const std::string text = documentText();
  if (structure && prologHasDoctype(text))
    return {doctypeRefusedMessage, error.line, error.column};
  if (byte && readAsUtf8(text))
    if (auto place = firstInvalidUtf8(text))
      return *place;
  return error;
}

std::string readDocumentBytes(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ParseErrorPlace TextPlaces::at(std::size_t offset) {
  offset = std::min(offset, text.size());
  if (offset < counted)
    reset(text);
  for (; counted < offset; ++counted)
    if (endsLine(text, counted))
      ++line, lineStart = counted + 1;
  return {"", line, static_cast<int>(offset - lineStart) + 1};
}

}
