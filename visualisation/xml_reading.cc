/*
 * Turns the text of XML elements into numbers, lists, counts, words and file names, and writes
 * index lists and file names back in the matching form. The required readers find their child
 * through requiredChild, convert its text, and report unusable input as a DOMEvalException located
 * at an element. Values that parse but lie outside their drawing range take a milder path: the
 * warnIf functions word the fault and pass it to warnAt, which logs it, and the value stays
 * unchanged. The functions share no mutable state, so they can be called in any order.
 */
#include "visualisation/xml_reading.h"

#include "visualisation/object.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <boost/filesystem/operations.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <limits>
#include <sstream>
#include "xmlhelper/lexical_cast.h"
#include "matrix/to_string.h"

namespace Glimra {
namespace Detail {

// The result is never null, so callers use it unchecked. The error points at the parent because
// there is no child whose position could be given.
xercesc::DOMElement *requiredChild(xercesc::DOMElement *element, const std::string &localName) {
  auto *child = Plexary::wrapElement(element)->getFirstElementChildNamed(GLIMRA % localName);
  if (!child)
    throw Plexary::DOMEvalException("Missing required child element {" + GLIMRA.getNamespaceURI() + "}" + localName +
                                        ".",
                                    element);
  return child;
}

double requiredDouble(xercesc::DOMElement *element, const std::string &localName) {
  return Plexary::wrapElement(requiredChild(element, localName))->getText<double>();
}

// The child is kept in a variable because the warning is located at it. A value of -3 is logged
// and still returned as -3.
double requiredSize(xercesc::DOMElement *element, const std::string &localName) {
  auto *child = requiredChild(element, localName);
  const double value = Plexary::wrapElement(child)->getText<double>();
  warnIfNegative(child, value);
  return value;
}

double requiredFinite(xercesc::DOMElement *element, const std::string &localName) {
  auto *child = requiredChild(element, localName);
  const double value = Plexary::wrapElement(child)->getText<double>();
  warnIfNotFinite(child, value);
  return value;
}

namespace {
// Accepts an opening and a closing bracket with nothing but blanks in, before and behind them. A
// lone "[" is safe: the search then starts at the end of the text and finds nothing.
bool isEmptyList(const std::string &text) {
  std::size_t i = text.find_first_not_of(" \t\r\n");
  if (i == std::string::npos || text[i] != '[')
    return false;
  i = text.find_first_not_of(" \t\r\n", i + 1);
  return i != std::string::npos && text[i] == ']' && text.find_first_not_of(" \t\r\n", i + 1) == std::string::npos;
}

// Shared by the list readers. The cast knows nothing of the document, so its exception is caught
// and thrown again with the same words and the element's position.
template<class T> T convertList(const xercesc::DOMElement *element) {
  std::string text = Plexary::Detail::textOf(Plexary::wrapElement(element)->getFirstTextChild());
  // Lists without entries are settled here and do not reach the cast.
  if (isEmptyList(text))
    return T();
  try {
    return boost::lexical_cast<T>(text);
  } catch (const std::exception &ex) {
    throw Plexary::DOMEvalException(ex.what(), element);
  }
}
}

std::vector<std::vector<double>> matrixText(const xercesc::DOMElement *element) {
  return convertList<std::vector<std::vector<double>>>(element);
}

std::vector<double> vectorText(const xercesc::DOMElement *element) {
  return convertList<std::vector<double>>(element);
}

std::vector<int> oneBasedIndexText(const xercesc::DOMElement *element) {
  auto v = convertList<std::vector<int>>(element);
  for (int &i : v) {
    // Subtracting one from the smallest int would overflow, which is undefined for signed
    // integers. All other values pass, so 0 becomes -1 and -3 becomes -4.
    if (i == std::numeric_limits<int>::min())
      throw Plexary::DOMEvalException("The index " + std::to_string(i) + " is out of range.", element);
    --i;
  }
  return v;
}

void addOneBasedIndices(xercesc::DOMElement *parent, const std::string &name, const std::vector<int> &indices) {
  std::string text;
  // A guess of eight characters per entry plus the two brackets; it only saves reallocations, and
  // longer entries still fit.
  text.reserve(2 + 8 * indices.size());
  text += '[';
  // A long long needs at most 20 characters with its sign, so to_chars cannot run out of room and
  // its error code needs no check.
  char buffer[24];
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (i != 0)
      text += "; ";
    // Widened before the addition, so that the largest int, 2147483647, gives 2147483648 instead
    // of overflowing.
    text.append(buffer, std::to_chars(buffer, buffer + sizeof(buffer), static_cast<long long>(indices[i]) + 1).ptr);
  }
  text += ']';
  Plexary::wrapElement(parent)->addElementText(GLIMRA % name, text);
}

namespace {
// Numbers as the kernel's messages write them (15 significant digits).
std::string numberText(double value) { return talvix::toString(value, 15); }

std::string tagOf(const xercesc::DOMElement *e) { return Plexary::wrapElement(e)->getTagName().second; }

// Starts with the verb; callers put the tag or the count's name in front.
std::string withinWords(double value, long lower, long upper) {
  return "must lie in [" + std::to_string(lower) + ", " + std::to_string(upper) + "], not " + numberText(value);
}

// Marked noreturn, so the checks that call it can go on as if the value had passed.
[[noreturn]] void refuseAt(const xercesc::DOMElement *e, const std::string &what) {
  throw Plexary::DOMEvalException(tagOf(e) + " " + what, e);
}
}

void requireCountAtLeast(const xercesc::DOMElement *e, double value, long lower) {
  // Written as a negated comparison so that NaN, for which every ordering is false, is refused
  // too.
  if (!(value >= lower)) refuseAt(e, "must be ≥ " + std::to_string(lower) + ", not " + numberText(value));
}

void requireCountWithin(const xercesc::DOMElement *e, double value, long lower, long upper) {
  if (!(value >= lower && value <= upper)) refuseAt(e, withinWords(value, lower, upper));
}

// Returns the words instead of throwing, since a count set in code has no element to locate an
// error at. NaN counts as a violation.
std::string countWithinViolation(const std::string &name, double value, long lower, long upper) {
  return value >= lower && value <= upper ? std::string() : name + " " + withinWords(value, lower, upper);
}

// Truncation comes before the range check: with the range 0 to 16, the texts 16.9 and -0.5 pass as
// 16 and 0, while 17 is refused. NaN and the infinities fail the comparison.
int requiredCount(xercesc::DOMElement *element, const std::string &localName, int min, int max) {
  auto *child = requiredChild(element, localName);
  const double read = Plexary::wrapElement(child)->getText<double>(), count = std::trunc(read);
  // The count is the number cut toward zero; the message shows the number as written.
  if (!(count >= min && count <= max)) refuseAt(child, withinWords(read, min, max));
  // The cast is well defined only because the check above has confined the count to the range of
  // int.
  return static_cast<int>(count);
}

// Drops the outer characters whatever they are; quotedWord is the one that insists on real quotes.
std::string unquoted(const xercesc::DOMElement *element) {
  std::string text = Plexary::Detail::textOf(Plexary::wrapElement(element)->getFirstTextChild());
  // Also keeps size() - 2 below from wrapping around, as the size is unsigned.
  if (text.size() < 2)
    throw Plexary::DOMEvalException("Expected a text enclosed in quotes (as in 'text') but got '" + text + "'.",
                                    element);
  return text.substr(1, text.size() - 2);
}

std::string readFileName(const xercesc::DOMElement *element) {
  // The normalisation works on the text alone, so a/./b/../c becomes a/c without a look at the
  // disk.
  return Plexary::wrapElement(element)->convertPath(unquoted(element)).lexically_normal().string();
}

// Example: with the working directory /w, a document at /w/out/s.xml and the name data/p.h5, dir
// is /w/out and the result is ../data/p.h5.
std::string fileNameForWriting(const xercesc::DOMNode *parent, const std::string &name) {
  namespace bfs = boost::filesystem;
  bfs::path stored(name);
  if (name.empty() || stored.has_root_directory())
    return name;
  // A document node has no owner document, DOM gives null for it, so it has to be recognised and
  // used directly.
  const xercesc::DOMDocument *doc = parent->getNodeType() == xercesc::DOMNode::DOCUMENT_NODE
                                        ? static_cast<const xercesc::DOMDocument *>(parent)
                                        : parent->getOwnerDocument();
  const XMLCh *uri = doc ? doc->getDocumentURI() : nullptr;
  if (!uri)
    return name;
  std::string file = Plexary::X() % uri;
  if (file.compare(0, 7, "file://") == 0)
    file.erase(0, 7);
  // Both paths are made absolute and normal first because lexically_relative compares them part by
  // part, without resolving anything.
  bfs::path dir = bfs::absolute(bfs::path(file).parent_path()).lexically_normal();
  return bfs::absolute(stored).lexically_normal().lexically_relative(dir).string();
}

std::string quotedWord(const xercesc::DOMElement *element) {
  std::string text = Plexary::Detail::textOf(Plexary::wrapElement(element)->getFirstTextChild());
  // The size is tested first, so front() is not called on an empty text and a single quote does
  // not count as both ends. Mixed quotes are refused.
  if (text.size() < 2 || text.front() != text.back() || (text.front() != '\'' && text.front() != '"'))
    throw Plexary::DOMEvalException("Expected a word enclosed in quotes (as in 'word') but got '" + text + "'.",
                                    element);
  return text.substr(1, text.size() - 2);
}

void warnAt(const xercesc::DOMElement *e, const std::string &what) {
  // The exception is built only for its text, which includes the position, and is not thrown;
  // reading goes on.
  talvix::Atom::msgStatic(talvix::Atom::Warn) << Plexary::DOMEvalException(tagOf(e) + " " + what, e).what() << std::endl;
}

namespace {
const char *const negativeSize = " is negative: a drawing's size is 0 or more (it is drawn as given)";
const char *const notANumber = " is not a number (it is drawn as given)";
// What is wrong with a size: not a number, or negative.
std::string sizeFault(double value) { return numberText(value) + (std::isnan(value) ? notANumber : negativeSize); }
}

void warnIfNegative(const xercesc::DOMElement *e, double value) {
  // The negated form catches NaN as well; positive infinity passes.
  if (!(value >= 0)) warnAt(e, sizeFault(value));
}

void warnIfNotFinite(const xercesc::DOMElement *e, double value) {
  if (!std::isfinite(value)) warnAt(e, numberText(value) + " is not a finite number (it is drawn as given)");
}

void warnIfAbove(const xercesc::DOMElement *e, double value, const std::string &bound, double upper) {
  // Equal values pass, and so does NaN, whose comparison is false.
  if (value > upper)
    warnAt(e, numberText(value) + " lies above the " + bound + " " + numberText(upper) + " (it is drawn as given)");
}

void warnIfAboveDrawable(const xercesc::DOMElement *e, double value, double limit, const std::string &what) {
  if (value > limit)
    warnAt(e, numberText(value) + " lies above " + numberText(limit) + ", the most " + what +
                " the viewer draws (it is not drawn)");
}

void warnIfNegativeAttribute(const xercesc::DOMElement *e, const std::string &name, double value) {
  if (!(value >= 0)) warnAt(e, "attribute " + name + " " + sizeFault(value));
}

void warnIfNegative(const xercesc::DOMElement *e, const std::vector<double> &values) {
  // Every faulty entry gets its own warning: {1, -2, nan} warns of entries 2 and 3.
  for (std::size_t k = 0; k < values.size(); ++k)
    if (!(values[k] >= 0))
      warnAt(e, "entry " + std::to_string(k + 1) + " " + sizeFault(values[k]));
}

void warnIfNotFraction(const xercesc::DOMElement *e, double value) {
  if (!(value >= 0 && value <= 1))
    warnAt(e, numberText(value) + (std::isnan(value) ? notANumber : " lies outside [0, 1] (it is drawn as given)"));
}

void warnIfNoColor(const xercesc::DOMElement *e, const std::vector<double> &hsv) {
  static const char *const names[3] = {"hue", "saturation", "value"};
  // Stops at the shorter of the list and the three names, so a list of another length is neither
  // refused nor read past its end.
  for (std::size_t k = 0; k < hsv.size() && k < 3; ++k)
    // A negative hue colours the body by its colour value.
    if (k == 0 ? !(hsv[k] <= 1) : !(hsv[k] >= 0 && hsv[k] <= 1))
      warnAt(e, "entry " + std::to_string(k + 1) + " (" + names[k] + ") " + numberText(hsv[k]) +
                    (std::isnan(hsv[k]) ? notANumber
                                        : std::string(k == 0 ? " lies above 1: a hue lies in [0, 1], or is negative to "
                                                               "colour by value"
                                                             : " lies outside [0, 1]") +
                                              " (it is drawn as given)"));
}

void warnIfUnordered(const xercesc::DOMElement *minimum, double lower, const xercesc::DOMElement *maximum,
                     double upper) {
  const std::string effect = ": the colour scale runs backwards (it is drawn as given)";
  // Equal bounds and NaN return here without a warning.
  if (!(lower > upper))
    return;
  // When the bounds are out of order, at least one element must be given, since the warning is
  // located at it.
  if (maximum)
    warnAt(maximum, numberText(upper) + " lies below the minimum " + numberText(lower) + effect);
  else
    warnAt(minimum, numberText(lower) + " lies above the maximum " + numberText(upper) + effect);
}

void warnOfUnknownWord(const xercesc::DOMElement *e, const std::string &word, const std::vector<std::string> &words) {
  // The comparison is exact, so case and blanks matter.
  for (const auto &w : words)
    if (w == word)
      return;
  std::string list;
  for (const auto &w : words)
    list += (list.empty() ? "'" : ", '") + w + "'";
  // Only reports; keeping the earlier setting is up to the caller, which must not assign anything
  // for an unknown word.
  warnAt(e, "'" + word + "' is none of " + list + ": the setting before it stays");
}

}
}
