/*
 * Routes the message types of talvix::Atom to stdout or stderr as the argument list asks, escapes
 * message text for HTML, and prints deprecation notices without repeats. setupMessageStreams uses
 * up the option pairs; a prefix that opens a tag gets a stream that passes its text through
 * escapeHTMLMessage. That function keeps a stack of open location tags, lets through what
 * locationTagAt and referenceAt accept, and escapes the rest. Deprecated::message writes to
 * whatever stream is set for its type when it is called.
 */
#include "xmlhelper/message_streams.h"
#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/functional/hash.hpp>
#include <boost/regex.hpp>
#include "xmlhelper/dom.h"

namespace Plexary {

std::set<std::uint64_t> Deprecated::printedMessages;

void setupMessageStreams(std::vector<std::string> &args, bool noTerminalEscapes) {
  using talvix::Atom;
  // Only stdout is tested, yet the result also decides the prefixes of the stderr defaults.
  const bool tty = isatty(1);
  auto isOption = [](const std::string &a) { return a == "--stdout" || a == "--stderr"; };
  // One option given by the caller is enough to drop all defaults. The defaults are appended as
  // ordinary pairs, so the loop below parses and removes them like the caller's own.
  if (std::none_of(args.begin(), args.end(), isOption)) {
    // ESC "[K" erases to the end of the line, clearing what is left of a longer status line that
    // ended in a carriage return.
    const std::string esc = (noTerminalEscapes || !tty) ? "" : "\x1b[K";
    for (const std::string &a : {std::string("--stdout"), "info~" + esc + "Info: ~", std::string("--stderr"),
                                 "warn~" + esc + "Warn: ~", std::string("--stderr"), "error~" + esc + "~",
                                 std::string("--stderr"), "depr~" + esc + "Depr: ~", std::string("--stdout"),
                                 "status~" + esc + "~\r"})
      args.push_back(a);
  }

  for (int type = 0; type < static_cast<int>(Atom::TALVIX_ATOM_MSGTYPE_SIZE); ++type)
    Atom::setCurrentMessageStream(static_cast<Atom::MsgType>(type), std::make_shared<bool>(false),
                                  std::make_shared<std::ostream>(std::cout.rdbuf()));

  // Greedy: the prefix is the text between the last two "~", the postfix follows the last
  // one; "." matches every character, line ends included.
  static const boost::regex framing(".*~(.*)~(.*)", boost::regex::perl);
  // The "~" is part of each name, so "information~" does not pass for "info~".
  static const std::pair<const char *, Atom::MsgType> typeNames[] = {
      {"info~", Atom::Info},   {"warn~", Atom::Warn},       {"debug~", Atom::Debug},
      {"error~", Atom::Error}, {"depr~", Atom::Deprecated}, {"status~", Atom::Status},
  };
  // Searches from the start each time because erase invalidates the iterators. It ends since every
  // pass removes two arguments or throws.
  while (true) {
    auto it = std::find_if(args.begin(), args.end(), isOption);
    if (it == args.end())
      break;
    std::ostream &target = *it == "--stdout" ? std::cout : std::cerr;
    if (it + 1 == args.end())
      throw std::runtime_error("Invalid argument: " + *it + " ");
    const std::string &value = *(it + 1);
    const auto name = std::find_if(std::begin(typeNames), std::end(typeNames),
                                   [&](const auto &t) { return boost::starts_with(value, t.first); });
    if (name == std::end(typeNames))
      throw std::runtime_error("Unknown message stream.");
    boost::smatch m;
    // "info~Info: ~" gives the prefix "Info: " and an empty postfix; "info~x" has a known type but
    // only one "~" and is refused here.
    if (!boost::regex_match(value, m, framing))
      throw std::runtime_error("Invalid argument: " + *it + " " + value);
    // Copied because m points into the argument that the erase below removes; the HTML stream's
    // callback also keeps them beyond this call.
    const std::string prefix = m[1].str(), postfix = m[2].str();
    std::shared_ptr<talvix::PrePostfixedStream> stream;
    if (prefix.size() > 1 && prefix[0] == '<' && std::isalpha(static_cast<unsigned char>(prefix[1])))
      // Names, file names and values in a message are text, never markup of the reader's page.
      stream = std::make_shared<talvix::PrePostfixedStream>("", "", [prefix, postfix, &target](const std::string &text) {
        target << prefix << escapeHTMLMessage(text) << postfix;
        target.flush();
      });
    else
      stream = std::make_shared<talvix::PrePostfixedStream>(prefix, postfix, target);
    Atom::setCurrentMessageStream(name->second, std::make_shared<bool>(true), stream);
    args.erase(it, it + 2);
  }
}

namespace {

// The tags of a located error's HTML form: the entry's span, which may stand anywhere (an error
// quoted in an error), and what stands only directly inside it: the link to the place (a file,
// no URL of another scheme), the message and the embed count.
enum class LocationTag { entry, inEntry, link };
const std::pair<const char *, LocationTag> locationTags[] = {
  {"<span class=\"PLEXARY_ERROROUTPUT\">", LocationTag::entry},
  {"<span class=\"PLEXARY_ERROROUTPUT PLEXARY_SSE\">", LocationTag::entry},
  {"<span class=\"PLEXARY_MSG\">", LocationTag::inEntry},
  {"<span class=\"PLEXARY_ECOUNT\">", LocationTag::inEntry},
  {"<a href=\"", LocationTag::link},
};

// The length of the location tag at text[i] that may stand inside `innermost` (the innermost
// open location tag, null at the top), 0 when there is none.
std::size_t locationTagAt(const std::string &text, std::size_t i, const LocationTag *innermost, LocationTag &kind) {
  // The kind is written even for a tag refused further down, so it means something to the caller
  // only when the result is not 0.
  for (const auto &[tag, k] : locationTags) {
    const std::size_t n = std::char_traits<char>::length(tag);
    if (text.compare(i, n, tag) != 0)
      continue;
    kind = k;
    if (k != LocationTag::entry && (!innermost || *innermost != LocationTag::entry))
      return 0;
    if (k != LocationTag::link)
      return n;
    static const boost::regex scheme("[A-Za-z][A-Za-z0-9+.-]*:.*");
    // The target must run up to a closing quote followed at once by ">", so a link with further
    // attributes is refused. For <a href="a.xml"> the result is 9 + 5 + 2 = 16; a target such as
    // "x:y" matches the scheme pattern and gives 0.
    const std::size_t end = text.find_first_of("\"<>", i + n);
    if (end == std::string::npos || text.compare(end, 2, "\">") != 0 ||
        boost::regex_match(text.begin() + i + n, text.begin() + end, scheme))
      return 0;
    return end + 2 - i;
  }
  return 0;
}

// The length of the character reference at text[i] ("&name;", "&#9;", "&#x9;"), 0 when none.
std::size_t referenceAt(const std::string &text, std::size_t i) {
  std::size_t j = i + 1;
  const bool numeric = j < text.size() && text[j] == '#';
  if (numeric)
    ++j;
  const bool hex = numeric && j < text.size() && (text[j] == 'x' || text[j] == 'X');
  if (hex)
    ++j;
  const std::size_t first = j;
  // Tests the form only, with at most 32 characters after the "&", "&#" or "&#x". The casts keep a
  // negative char out of the classification functions, where it would be undefined.
  while (j < text.size() && j - first < 32 &&
         (hex       ? std::isxdigit(static_cast<unsigned char>(text[j]))
          : numeric ? std::isdigit(static_cast<unsigned char>(text[j]))
                    : std::isalnum(static_cast<unsigned char>(text[j]))))
    ++j;
  // At least one character is needed, so "&;" is none. For "&#x9;" at 0, first is 3, j ends at 4
  // and the length is 5.
  return j > first && j < text.size() && text[j] == ';' ? j + 1 - i : 0;
}

}

namespace {
void appendEscaped(std::string &out, char c) {
  switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: out += c;
  }
}
}

std::string escapeHTMLText(const std::string &text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text)
    appendEscaped(out, c);
  return out;
}

std::string escapeHTMLMessage(const std::string &text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::vector<LocationTag> open; // the location tags open here, the innermost last
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '<') {
      LocationTag kind;
      if (const std::size_t n = locationTagAt(text, i, open.empty() ? nullptr : &open.back(), kind)) {
        out.append(text, i, n);
        open.push_back(kind);
        i += n;
        continue;
      }
      // Only the end tag of the innermost open tag counts. Inside a link, "</span>" falls through
      // and is escaped, which keeps the output properly nested.
      const char *close = !open.empty() ? (open.back() == LocationTag::link ? "</a>" : "</span>") : nullptr;
      if (close && text.compare(i, std::char_traits<char>::length(close), close) == 0) {
        out += close;
        i += std::char_traits<char>::length(close);
        open.pop_back();
        continue;
      }
    }
    if (c == '&') {
      if (const std::size_t n = referenceAt(text, i)) {
        out.append(text, i, n);
        i += n;
        continue;
      }
    }
    appendEscaped(out, c);
    ++i;
  }
  // Markup left open would take in what follows the message: closed here.
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    out += *it == LocationTag::link ? "</a>" : "</span>";
  return out;
}

void Deprecated::message(const talvix::Atom *, const std::string &msg, const xercesc::DOMElement *e) {
  const std::string location = e ? std::string(DOMEvalException("", e).what()) : "(no stack trace available)";
  std::ostream &stream = talvix::Atom::msgStatic(talvix::Atom::Deprecated);
  std::size_t key = 0;
  boost::hash_combine(key, &stream);
  // The location is part of the key, so one message is printed again for another element; the
  // stream's address in the key does the same for another stream.
  const std::string text = msg + "\n" + location;
  boost::hash_combine(key, boost::hash_range(text.begin(), text.end()));
  // insert tells in one step whether the key is new and remembers it.
  if (!printedMessages.insert(key).second)
    return;
  stream << "Deprecated feature called:" << std::endl;
  stream << msg << std::endl;
  stream << location << std::endl;
}

}
