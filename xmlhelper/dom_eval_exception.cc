#include "xmlhelper/dom.h"
#include "xmlhelper/content_model_refusal.h"
#include "xmlhelper/location_record.h"
#include "xmlhelper/message_streams.h"
#include "xmlhelper/xpath_position.h"
#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <boost/filesystem/operations.hpp>
#include <boost/regex.hpp>
#include <xercesc/dom/DOMError.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include <xercesc/util/XMLChar.hpp>
#include <xercesc/util/XMLString.hpp>

using namespace xercesc;
namespace bfs = boost::filesystem;

namespace Plexary {

// ---------------------------------------------------------------------------------
// Locator.

EmbedDOMLocator::EmbedDOMLocator(const bfs::path &file_, int row_, int embedCount_, const std::string &xpath_)
    : file(x % file_.string()), row(row_), embedCount(embedCount_), xpath(xpath_) {}

EmbedDOMLocator::EmbedDOMLocator(const EmbedDOMLocator &src)
    : DOMLocator(), file(x % (X() % src.file)), row(src.row), embedCount(src.embedCount), xpath(src.xpath) {}

EmbedDOMLocator &EmbedDOMLocator::operator=(const EmbedDOMLocator &src) {
  if (this != &src) {
    file = x % (X() % src.file);
    row = src.row;
    embedCount = src.embedCount;
    xpath = src.xpath;
  }
  return *this;
}

EmbedDOMLocator::~EmbedDOMLocator() = default;

// ---------------------------------------------------------------------------------
// Exception.

DOMEvalException::DOMEvalException(const std::string &errorMsg_, const DOMNode *n) : errorMsg(errorMsg_) {
  if (n) {
    nodeType = n->getNodeType();
    appendContext(n);
  }
}

DOMEvalException::DOMEvalException(const std::string &errorMsg_, const DOMLocator &loc) : errorMsg(errorMsg_) {
  if (dynamic_cast<const EmbedDOMLocator *>(&loc))
    return;
  DOMNode *n = loc.getRelatedNode();
  const int line = static_cast<int>(loc.getLineNumber());
  if (!n) {
    // No node (e.g. an error in a schema file): still say which file and line.
    const std::string uri = X() % loc.getURI();
    if (!uri.empty())
      locationStack.emplace_back(uri, line, 0, "");
    return;
  }
  nodeType = n->getNodeType();
  DOMDocument *doc = n->getNodeType() == DOMNode::DOCUMENT_NODE ? static_cast<DOMDocument *>(n) : n->getOwnerDocument();
  if (doc)
    convertEmbedPIToEmbedData(doc->getDocumentElement());
  switch (n->getNodeType()) {
    case DOMNode::ELEMENT_NODE:
    case DOMNode::ATTRIBUTE_NODE:
    case DOMNode::DOCUMENT_NODE:
      appendContext(n, line);
      break;
    case DOMNode::TEXT_NODE:
    case DOMNode::PROCESSING_INSTRUCTION_NODE:
    case DOMNode::COMMENT_NODE: {
      // The parser stands in or just after the text, instruction or comment (at an element
      // it refuses, at the end tag of an element it finds incomplete): the place is the
      // parser's line, not the line of the element before. File and XPath come from that
      // element.
      DOMNode *p = n->getPreviousSibling();
      while (p && p->getNodeType() != DOMNode::ELEMENT_NODE)
        p = p->getPreviousSibling();
      if (!p)
        p = n->getParentNode();
      if (!p)
        break;
      appendContext(p, line);
      if (line > 0) {
        const EmbedDOMLocator &at = locationStack.front();
        locationStack.front() = EmbedDOMLocator(X() % at.getURI(), line, at.getEmbedCount(), at.getRootXPathExpression());
      }
      break;
    }
    default:
      break;
  }
}

DOMEvalException::~DOMEvalException() noexcept = default;

namespace {

// The place of a node itself: its file, line, embed count and XPath (as steps where the node
// is an element, else as text).
struct OwnPlace {
    bfs::path file;
    int line = 0;
    int embedCount = 0;
    std::shared_ptr<const Detail::XPathStep> steps;
    std::string xpath;
};

// The place of an element, attribute or document; the element whose Embed places follow
// (null: none). lineNr is used when the node has no line of its own.
const DOMElement *ownPlace(const DOMNode *n, int lineNr, OwnPlace &place) {
  const DOMElement *carrier = nullptr;
  place.line = lineNr;
  auto fromElement = [&](const DOMElement *e) {
    place.file = wrapElement(e)->sourceOfElement(false, carrier);
    // One look-up of the record for both numbers.
    if (const Detail::LocationRecord *r = Detail::rememberedLocationOf(e)) {
      if (const int own = r->number(Detail::LocationField::lineNr); own > 0)
        place.line = own;
      place.embedCount = r->number(Detail::LocationField::embedCountNr);
    }
  };
  switch (n->getNodeType()) {
    case DOMNode::ELEMENT_NODE: {
      auto *e = static_cast<const DOMElement *>(n);
      place.steps = Detail::xpathSteps(e);
      fromElement(e);
      break;
    }
    case DOMNode::ATTRIBUTE_NODE: {
      auto *a = static_cast<const DOMAttr *>(n);
      if (a->getOwnerElement()) {
        place.xpath = wrapAttr(a)->getRootXPathExpression();
        fromElement(a->getOwnerElement());
      } else
        place.xpath = "/@" + (X() % a->getName());
      break;
    }
    case DOMNode::DOCUMENT_NODE:
      place.xpath = "/";
      place.file = wrapDocument(static_cast<const DOMDocument *>(n))->getDocumentFilename();
      break;
    default:
      throw std::runtime_error("DOMEvalException::appendContext can only be called for element and attribute nodes.");
  }
  return carrier;
}

// The places the part of `carrier` was embedded from.
void appendEmbedPlaces(const DOMElement *carrier, std::vector<EmbedDOMLocator> &locations) {
  while (carrier) {
    auto ce = wrapElement(carrier);
    std::string embedXPath;
    const DOMNode *parent = carrier->getParentNode();
    // A part taken out of its document that names no place it came from (the local
    // parameters of an Embed while they are evaluated) adds no place of its own.
    if (!parent && ce->getOriginalElementLineNumber() <= 0)
      break;
    if (parent && parent->getNodeType() == DOMNode::ELEMENT_NODE)
      embedXPath = wrapElement(static_cast<const DOMElement *>(parent))->getRootXPathExpression() + "/{" +
                   PLEXARY.getNamespaceURI() + "}Embed[" + std::to_string(ce->getEmbedXPathCount()) + "]";
    else
      embedXPath = "[no xpath available]";
    const int embedCount = ce->getEmbedCountNumber();
    const int embedLine = ce->getOriginalElementLineNumber();
    const DOMElement *next = nullptr;
    const bfs::path embedFile = ce->sourceOfElement(true, next);
    locations.emplace_back(embedFile, embedLine, embedCount, embedXPath);
    carrier = next;
  }
}

// The file name of the elements read last in this thread, shared by their locations.
std::shared_ptr<const std::string> sharedFileName(const bfs::path &file) {
  thread_local std::shared_ptr<const std::string> last;
  if (!last || *last != file.string())
    last = std::make_shared<const std::string>(file.string());
  return last;
}

} // namespace

void DOMEvalException::appendContext(const DOMNode *n, int lineNr) {
  OwnPlace own;
  const DOMElement *carrier = ownPlace(n, lineNr, own);
  locationStack.emplace_back(own.file, own.line, own.embedCount, own.steps ? Detail::xpathText(own.steps.get()) : own.xpath);
  appendEmbedPlaces(carrier, locationStack);
}

ElementLocation::ElementLocation(const DOMElement *e) {
  OwnPlace own;
  const DOMElement *carrier = ownPlace(e, 0, own);
  file = sharedFileName(own.file);
  xpath = std::move(own.steps);
  line = own.line;
  embedCount = own.embedCount;
  if (carrier) {
    std::vector<EmbedDOMLocator> places;
    appendEmbedPlaces(carrier, places);
    if (!places.empty())
      embeddedFrom = std::make_shared<const std::vector<EmbedDOMLocator>>(std::move(places));
  }
}

DOMEvalException ElementLocation::error(const std::string &message) const {
  DOMEvalException e(message);
  if (!file)
    return e;
  e.nodeType = DOMNode::ELEMENT_NODE;
  e.locationStack.reserve(1 + (embeddedFrom ? embeddedFrom->size() : 0));
  e.locationStack.emplace_back(*file, line, embedCount, Detail::xpathText(xpath.get()));
  if (embeddedFrom)
    e.locationStack.insert(e.locationStack.end(), embeddedFrom->begin(), embeddedFrom->end());
  return e;
}

const char *DOMEvalException::what() const noexcept {
  try {
    whatStr.clear();
    if (locationStack.empty()) {
      whatStr = errorMsg;
      return whatStr.c_str();
    }
    for (size_t i = 0; i < locationStack.size(); ++i) {
      const bool more = i + 1 < locationStack.size();
      if (i == 0)
        whatStr += convertToString(locationStack[i], errorMsg + (more ? "\n" : ""), subsequentError);
      else
        whatStr += convertToString(locationStack[i], std::string("included from here") + (more ? "\n" : ""), true);
    }
    return whatStr.c_str();
  } catch (...) {
    try {
      whatStr = errorMsg;
      return whatStr.c_str();
    } catch (...) {
      return "Plexary::DOMEvalException (message could not be formatted)";
    }
  }
}

namespace {

const char *plainFormat = R"fmt($+{file}:(?{line}$+{line}\::)(?{ecount} [ecount=$+{ecount}]:) $+{msg})fmt";
const char *terminalFormat =
    R"fmt(\e]8;;file://$+{urifile}\a\e[1m$+{file}\e[0m\e]8;;\a\e[1m:(?{line}$+{line}\::)(?{ecount} [ecount=$+{ecount}]:)\e[0m (?{sse}:\e[1;31m)$+{msg}\e[0m)fmt";
const char *htmlFileLineFormat =
    R"fmt(<span class="PLEXARY_ERROROUTPUT(?{sse} PLEXARY_SSE:)"><a href="$+{file}(?{line}\?line=$+{line}:)">$+{file}(?{line}\:$+{line}:)</a>(?{ecount} [ecount=<span class="PLEXARY_ECOUNT">$+{ecount}</span>]:) <span class="PLEXARY_MSG">$+{msg}</span></span>)fmt";
const char *htmlXPathFormat =
    R"fmt(<span class="PLEXARY_ERROROUTPUT(?{sse} PLEXARY_SSE:)"><a href="$+{file}?xpath=$+{xpath}(?{ecount}&ecount=$+{ecount}:)(?{line}\&line=$+{line}:)">$+{file}</a>: <span class="PLEXARY_MSG">$+{msg}</span></span>)fmt";

std::string chosenFormat() {
  const char *env = std::getenv("PLEXARY_ERROROUTPUT");
  const std::string value = env ? env : "GCC";
  if (value == "GCC")
    return isatty(1) ? terminalFormat : plainFormat;
  if (value == "GCCTTY")
    return terminalFormat;
  if (value == "GCCNONE")
    return plainFormat;
  if (value == "HTMLFILELINE")
    return htmlFileLineFormat;
  if (value == "HTMLXPATH")
    return htmlXPathFormat;
  return value;
}

}

std::string DOMEvalException::convertToString(const EmbedDOMLocator &loc, const std::string &message,
                                              bool subsequentError) {
  static const boost::regex fields("^@msg(?<msg>.+)?@file(?<file>.+)?@absfile(?<absfile>.+)?@urifile(?<urifile>.+)?"
                                   "@line(?<line>.+)?@xpath(?<xpath>.+)?@ecount(?<ecount>.+)?@sse(?<sse>.+)?$",
                                   boost::regex::perl);
  const std::string format = chosenFormat();
  // In the HTML forms names, file names and messages are text: only the location markup of
  // a message (an error quoted in an error) stays markup.
  const bool html = format == htmlFileLineFormat || format == htmlXPathFormat;
  auto escaped = [html](const std::string &s) { return html ? escapeHTMLText(s) : s; };
  const std::string file = X() % loc.getURI();
  const std::string absFile = escaped(bfs::absolute(file).string());
  std::string text = "@msg" + (html ? escapeHTMLMessage(message) : message) + "@file" + escaped(file) + "@absfile" +
                     absFile + "@urifile" + absFile + "@line";
  if (loc.getLineNumber() > 0)
    text += std::to_string(loc.getLineNumber());
  text += "@xpath" + escaped(loc.getRootXPathExpression()) + "@ecount";
  if (loc.getEmbedCount() > 0)
    text += std::to_string(loc.getEmbedCount());
  text += "@sse";
  if (subsequentError)
    text += "x";
  return boost::regex_replace(text, fields, format, boost::format_all);
}

// ---------------------------------------------------------------------------------
// Parser errors.

namespace Detail {
thread_local bool parsingSerialisation = false;
thread_local std::vector<int> serialisationRefusedElement;
}

namespace {

// Whether `n`, the node the parser built last, ends the location instructions of an element:
// only instructions and blanks back to one of them. The parser then stands before the start
// tag of that element (the serialiser writes an element's instructions right before it).
bool afterEmbedPIs(const DOMNode *n) {
  for (; n; n = n->getPreviousSibling()) {
    const auto type = n->getNodeType();
    if (type == DOMNode::PROCESSING_INSTRUCTION_NODE) {
      if (XMLString::startsWith(static_cast<const DOMProcessingInstruction *>(n)->getTarget(), u"Plexary_"))
        return true;
    } else if (type != DOMNode::TEXT_NODE ||
               !XMLChar1_0::isAllSpaces(n->getNodeValue(), XMLString::stringLen(n->getNodeValue())))
      return false;
  }
  return false;
}

// The positions of the element the parser reads next after `n` and of its ancestors (see
// serialisationRefusedElement): it comes after the element children its parent has so far.
std::vector<int> positionOfNextElement(const DOMNode *n) {
  std::vector<int> position;
  auto elementsBefore = [](const DOMNode *c) {
    int count = 0;
    for (; c; c = c->getPreviousSibling())
      count += c->getNodeType() == DOMNode::ELEMENT_NODE;
    return count;
  };
  position.push_back(elementsBefore(n));
  for (const DOMNode *e = n->getParentNode(); e && e->getNodeType() == DOMNode::ELEMENT_NODE; e = e->getParentNode())
    position.push_back(elementsBefore(e->getPreviousSibling()));
  std::reverse(position.begin(), position.end());
  return position;
}

// The place of a parse error without the parser's line and column.
class WithoutLine : public DOMLocator {
  public:
    explicit WithoutLine(const DOMLocator &l) : loc(l) {}
    XMLFileLoc getLineNumber() const override { return 0; }
    XMLFileLoc getColumnNumber() const override { return 0; }
    XMLFilePos getByteOffset() const override { return loc.getByteOffset(); }
    XMLFilePos getUtf16Offset() const override { return loc.getUtf16Offset(); }
    DOMNode *getRelatedNode() const override { return loc.getRelatedNode(); }
    const XMLCh *getURI() const override { return loc.getURI(); }

  private:
    const DOMLocator &loc;
};

}

DOMErrorPrinter::~DOMErrorPrinter() = default;

bool DOMErrorPrinter::handleError(const DOMError &e) {
  std::string severity;
  switch (e.getSeverity()) {
    case DOMError::DOM_SEVERITY_WARNING:
      severity = "Warning";
      break;
    case DOMError::DOM_SEVERITY_ERROR:
      severity = "Error";
      break;
    default:
      severity = "Fatal error";
      break;
  }
  errorSet = true;
  std::string msg = severity + ": " + (X() % e.getMessage());
  // Never let an exception pass through the Xerces-C parser: a location that cannot be
  // determined (e.g. malformed location data) is reported in the message instead.
  try {
    if (e.getLocation() && Detail::parsingSerialisation) {
      const DOMNode *at = e.getLocation()->getRelatedNode();
      // A content model is checked at the parent's end tag, where the parser stands at the
      // parent's last child: the refusal is said as the file parser says it.
      if (at && at->getNodeType() == DOMNode::ELEMENT_NODE && at->getParentNode() &&
          at->getParentNode()->getNodeType() == DOMNode::ELEMENT_NODE) {
        const std::string plain =
          explainContentModelRefusal(X() % e.getMessage(), static_cast<const DOMElement *>(at->getParentNode()));
        if (!plain.empty())
          msg = severity + ": " + plain;
      }
      Detail::serialisationRefusedElement = afterEmbedPIs(at) ? positionOfNextElement(at) : std::vector<int>();
      error = DOMEvalException(msg, WithoutLine(*e.getLocation()));
    } else if (e.getLocation())
      error = DOMEvalException(msg, *e.getLocation());
    else
      error = DOMEvalException(msg);
  } catch (const std::exception &ex) {
    error = DOMEvalException(msg + " (location unavailable: " + ex.what() + ")");
  }
  return false;
}

} // namespace Plexary
