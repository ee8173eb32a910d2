/*
 * Finds the values in a DOM document that name files, passes each to a caller's rewrite function
 * and stores what comes back. Two private helpers do the writing, one for attributes and one for
 * quoted element text, and both append the old value to the list the public functions return.
 * Rebasing is such a rewrite with a function that resolves a name against one folder and expresses
 * it from another. Handing the returned list to restoreFileReferences undoes the changes.
 */
#include "editor/mainwindow/file_references.h"
#include "editor/core/namespaces.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/file_naming_elements.h"
#include <QFileInfo>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/dom/DOMText.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// Copies the characters, so an old value read from a node stays intact after the node is given a
// new one.
QString text(const XMLCh *s) { return QString::fromUtf16(reinterpret_cast<const char16_t *>(s)); }
// Points into the string's own buffer: valid only while s lives and is not modified.
const XMLCh *xml(const QString &s) { return reinterpret_cast<const XMLCh *>(s.utf16()); }

// The DOM's node list is live, so callers get a fixed copy to walk while they change the document.
std::vector<DOMElement *> elementsNamed(DOMDocument *document, const char *uri, const char *localName) {
  Plexary::X x;
  std::vector<DOMElement *> found;
  DOMNodeList *list = document->getElementsByTagNameNS(x % uri, x % localName);
  for (XMLSize_t i = 0; i < list->getLength(); ++i)
    found.push_back(static_cast<DOMElement *>(list->item(i)));
  return found;
}

void rewriteAttribute(DOMElement *e, const QString &attribute, const std::function<std::optional<QString>(const QString &)> &rewrite,
                      std::vector<ReplacedReference> &replaced) {
  if (!e->hasAttribute(xml(attribute)))
    return;
  const QString value = text(e->getAttribute(xml(attribute)));
  if (value.contains('{'))
    return;
  const std::optional<QString> now = rewrite(value);
  // No answer or an unchanged name leaves no record, so the returned list holds real changes only.
  if (!now || *now == value)
    return;
  replaced.push_back({e, attribute, value});
  e->setAttribute(xml(attribute), xml(*now));
}

// The element's value when it is one quoted string, as in "data.h5" or 'scene.iv', with the
// blanks around it kept.
void rewriteQuotedText(DOMElement *e, const std::function<std::optional<QString>(const QString &)> &rewrite,
                       std::vector<ReplacedReference> &replaced) {
  // Ends up as the single text child. A child element, a CDATA section or a second text node, as
  // when a comment splits the text, leaves the element untouched.
  DOMNode *only = nullptr;
  for (DOMNode *c = e->getFirstChild(); c; c = c->getNextSibling()) {
    if (c->getNodeType() == DOMNode::COMMENT_NODE || c->getNodeType() == DOMNode::PROCESSING_INSTRUCTION_NODE)
      continue;
    if (c->getNodeType() != DOMNode::TEXT_NODE || only)
      return;
    only = c;
  }
  if (!only)
    return;
  const QString value = text(only->getNodeValue());
  const QString trimmed = value.trimmed();
  // Two quotes and at least one character; this also keeps front() and back() off an empty string.
  if (trimmed.size() < 3)
    return;
  const QChar quote = trimmed.front();
  if ((quote != '"' && quote != '\'') || trimmed.back() != quote)
    return;
  const QString name = trimmed.mid(1, trimmed.size() - 2);
  if (name.contains(quote))
    return; // more than one literal: an expression
  const std::optional<QString> now = rewrite(name);
  // A new name containing the quote character would end the literal early.
  if (!now || *now == name || now->contains(quote))
    return;
  // Only the name between the quotes is exchanged: with one leading blank before "a.h5", start is
  // 1 and four characters from index 2 are replaced.
  const int start = value.indexOf(trimmed);
  QString rewritten = value;
  rewritten.replace(start + 1, name.size(), *now);
  // The node pointer marks this as a text replacement for the restore; the value kept is the
  // node's whole text, blanks and quotes included.
  replaced.push_back({e, QString(), value, only});
  only->setNodeValue(xml(rewritten));
}

}

std::vector<ReplacedReference> rewriteFileReferences(DOMDocument *document,
                                                     const std::function<std::optional<QString>(const QString &)> &rewrite) {
  std::vector<ReplacedReference> replaced;
  for (DOMElement *e : elementsNamed(document, Plexary::plexaryURI, "Embed"))
    for (const char *name : {"href", "parameterHref"})
      rewriteAttribute(e, name, rewrite, replaced);
  return replaced;
}

std::vector<ReplacedReference> rewriteEveryFileReference(DOMDocument *document,
                                                         const std::function<std::optional<QString>(const QString &)> &rewrite) {
  std::vector<ReplacedReference> replaced;
  for (const Plexary::FileNamingElement &f : Plexary::fileNamingElements)
    for (DOMElement *e : elementsNamed(document, f.uri, f.localName)) {
      // A table entry without an attribute means the file name is the element's own text.
      if (f.attribute)
        rewriteAttribute(e, f.attribute, rewrite, replaced);
      else
        rewriteQuotedText(e, rewrite, replaced);
    }
  return replaced;
}

namespace {
// A folder as the file system resolves names in it: through its symbolic links, as "..", which
// leads to the parent of a link's target, not of the link.
QDir realFolder(const QDir &folder) {
  // canonicalPath() is empty for a folder that does not exist.
  const QString real = folder.canonicalPath();
  return QDir(real.isEmpty() ? folder.absolutePath() : real);
}
}

std::vector<ReplacedReference> rebaseFileReferences(DOMDocument *document, const QDir &from, const QDir &to) {
  const QDir realFrom = realFolder(from), realTo = realFolder(to);
  return rewriteEveryFileReference(document, [&](const QString &value) -> std::optional<QString> {
    // Absolute names stay right wherever the document goes.
    if (value.isEmpty() || QDir::isAbsolutePath(value))
      return std::nullopt;
    // The folder of the file resolved, the file's own name kept (a file that is a link stays
    // named by its link).
    const QFileInfo named(realFrom.absoluteFilePath(value));
    const QString folder = QDir(named.path()).canonicalPath();
    // Without symbolic links, "data/x.h5" moved from /p/old to /p/new/sub becomes
    // "../../old/data/x.h5". When the file's folder does not exist, ".." is resolved in the path's
    // text alone.
    return realTo.relativeFilePath(folder.isEmpty() ? QDir::cleanPath(named.filePath()) : folder + "/" + named.fileName());
  });
}

// The records hold plain pointers into the document, so it and the recorded nodes must still
// exist.
void restoreFileReferences(const std::vector<ReplacedReference> &replaced) {
  // Backwards: a value replaced twice gets its first value back.
  for (auto r = replaced.rbegin(); r != replaced.rend(); ++r)
    if (r->text)
      r->text->setNodeValue(xml(r->value));
    else
      r->element->setAttribute(xml(r->attribute), xml(r->value));
}

}
