/*
 * Carries text between Qt strings and Xerces nodes: comments, text values, attributes and whole
 * elements. Serialising and parsing borrow the main window's serializer and parser, so both need
 * mw to be set. The indented form works on a copy in a scratch document and leaves the element
 * itself unchanged. A parsed element comes back imported into the caller's document but not
 * attached, so the caller has to insert it; failures to parse leave as exceptions, which callers
 * can pass on to reportEditError.
 */
#include "editor/widgets/xml_text.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/plain_message.h"
#include "editor/core/plain_parser.h"
#include "xmlhelper/dom.h"
#include <iostream>
#include <stdexcept>
#include <QRegularExpression>
#include <QStatusBar>
#include <xercesc/dom/DOMComment.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/dom/DOMText.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
QString toQ(const XMLCh *s) { return QString::fromStdString(Plexary::X() % s); }
}

QString neutralizeComment(const QString &text) {
  QString r = text;
  // XML forbids "--" inside a comment. One pass is not enough: "---" becomes "- --", and only the
  // second pass gives "- - -". A trailing "-" would run into the closing "-->", so it gets a
  // space.
  while (r.contains("--"))
    r.replace("--", "- -");
  if (r.endsWith('-'))
    r += ' ';
  return r;
}

QString firstComment(const DOMElement *e) {
  if (!e)
    return QString();
  const DOMComment *c = Plexary::wrapElement(e)->getFirstCommentChild();
  return c ? toQ(c->getData()) : QString();
}

// Overwrites the first comment in place, or puts a new one before all other content; in an element
// without children the null reference makes insertBefore append.
void setFirstComment(DOMElement *e, const QString &text) {
  Plexary::X x;
  const XMLCh *data = x % neutralizeComment(text).toStdString();
  if (DOMComment *c = Plexary::wrapElement(e)->getFirstCommentChild())
    c->setData(data);
  else
    e->insertBefore(e->getOwnerDocument()->createComment(data), e->getFirstChild());
}

bool elementText(const DOMElement *e, QString &text) {
  const DOMText *t = Plexary::wrapElement(e)->getFirstTextChild();
  // Without a text child the caller's string is left untouched, so false differs from an empty
  // value.
  if (!t)
    return false;
  text = toQ(t->getData());
  return true;
}

void appendText(DOMNode *parent, const QString &text) {
  Plexary::X x;
  // getOwnerDocument is null for a document node, so a document has to serve as its own factory.
  DOMDocument *doc = parent->getNodeType() == DOMNode::DOCUMENT_NODE ? static_cast<DOMDocument *>(parent)
                                                                       : parent->getOwnerDocument();
  parent->appendChild(doc->createTextNode(x % text.toStdString()));
}

QString attribute(const DOMElement *e, const char *name) {
  return QString::fromStdString(Plexary::wrapElement(e)->getAttribute(name));
}

void setXMLAttribute(DOMElement *e, const char *name, const QString &value) {
  Plexary::X x;
  e->setAttribute(x % name, x % value.toStdString());
}

QString serializeElement(const DOMNode *e) {
  // The caller owns the returned buffer, so it is copied before being released.
  XMLCh *text = mw->getSerializer()->writeToString(e);
  QString result = toQ(text);
  Plexary::X::releaseXMLCh(text);
  // The declaration the serializer may put first is no part of the element.
  if (result.startsWith("<?xml")) {
    // The + 2 below skips "?>" itself, and trimming drops the line break after it.
    int end = result.indexOf("?>");
    result = result.mid(end + 2).trimmed();
  }
  return result;
}

namespace {
bool isBlank(const DOMNode *n) {
  if (n->getNodeType() != DOMNode::TEXT_NODE)
    return false;
  // Only the four XML whitespace characters count as blank, so a no-break space is content; an
  // empty text node is blank.
  for (const XMLCh *c = n->getNodeValue(); c && *c; ++c)
    if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r')
      return false;
  return true;
}

// Removes the blank text nodes of every element below e that holds elements (a text value
// such as " " of an element without element children stays as it is).
void removeBlankIndentation(DOMElement *e) {
  if (!e->getFirstElementChild())
    return;
  for (DOMNode *n = e->getFirstChild(); n;) {
    // Taken before n may be released, as a released node can no longer name its sibling.
    DOMNode *next = n->getNextSibling();
    if (isBlank(n))
      e->removeChild(n)->release();
    else if (n->getNodeType() == DOMNode::ELEMENT_NODE)
      removeBlankIndentation(static_cast<DOMElement *>(n));
    n = next;
  }
}
} // namespace

QString serializeElementIndented(const DOMElement *e) {
  // A copy made the root of a document of its own: the serializer indents a document's tree
  // from its root.
  auto doc = scratchDocument();
  // The import is deep and belongs to doc, so stripping blanks from it cannot touch the model.
  auto *copy = static_cast<DOMElement *>(doc->importNode(e, true));
  doc->appendChild(copy);
  removeBlankIndentation(copy);
  // The serializer puts an empty line where it left out a blank text between two tags.
  static const QRegularExpression emptyLinesBetweenTags(">\\n(?:[ \\t]*\\n)+([ \\t]*<)");
  // Turns ">", an empty line and "  <a" into ">" directly followed by the line "  <a", keeping the
  // indentation.
  return serializeElement(doc.get()).replace(emptyLinesBetweenTags, ">\n\\1");
}

DOMElement *parseElement(const QString &text, DOMDocument *doc, bool typed) {
  PlainParser &parser = mw->getParser();
  DOMDocument *parsed = parser.parseString(text.toStdString(), "");
  if (!parsed)
    throw std::runtime_error(parser.lastError().empty() ? "Unable to load or parse XML file: " + text.toStdString()
                                                         : parser.lastError());
  DOMElement *root = parsed->getDocumentElement();
  if (!root) {
    parser.releaseDocument(parsed);
    throw std::runtime_error("Unable to load or parse XML file: " + text.toStdString());
  }
  // A node cannot move between documents by mere insertion, so the root is deep-copied into doc.
  auto *copy = static_cast<DOMElement *>(doc->importNode(root, true));
  // Needs both trees, so it has to run before the parsed document is released.
  if (typed)
    PlainParser::keepTypedLines(root, copy);
  parser.releaseDocument(parsed);
  return copy;
}

std::unique_ptr<DOMDocument, Plexary::DOMNodeReleaser> scratchDocument() {
  Plexary::X x;
  return std::unique_ptr<DOMDocument, Plexary::DOMNodeReleaser>(
    DOMImplementationRegistry::getDOMImplementation(x % "")->createDocument());
}

void reportEditError(const QString &msg) {
  MainWindowInterface::exitOK = false;
  const QString plain = plainMessage(msg);
  // Without a main window or status bar the message still reaches standard error.
  if (mw && mw->getStatusBar())
    mw->getStatusBar()->showMessage(plain);
  std::cerr << plain.toStdString() << std::endl;
}

}
