#ifndef JORVAKGUI_WIDGETS_XML_TEXT_H
#define JORVAKGUI_WIDGETS_XML_TEXT_H

// The XML helpers the property widgets share: comments (read, written, made well-formed),
// element text, elements serialised to text and text parsed back into a document, and the
// report of a failed edit (status bar, standard error, exit flag).

#include "editor/core/export.h"
#include "xmlhelper/dom.h"
#include <memory>
#include <string>
#include <QString>
#include <xercesc/dom/DOMElement.hpp>

namespace JorvakGUI {

//! A comment's text made legal XML: every "--" becomes "- -" and a final "-" gets a blank
//! after it, so that the written comment never ends the file's well-formedness.
JORVAKGUI_EXPORT QString neutralizeComment(const QString &text);
//! The text of the element's first comment child; empty when it has none (or is null).
JORVAKGUI_EXPORT QString firstComment(const xercesc::DOMElement *e);
//! Replaces the text of e's first comment child, or inserts a new comment as its first child.
JORVAKGUI_EXPORT void setFirstComment(xercesc::DOMElement *e, const QString &text);
//! The element's text child (Plexary getFirstTextChild) as a QString; false when there is none.
JORVAKGUI_EXPORT bool elementText(const xercesc::DOMElement *e, QString &text);
//! Appends a text node to the node.
JORVAKGUI_EXPORT void appendText(xercesc::DOMNode *parent, const QString &text);
//! The value of an attribute without namespace, empty when missing.
JORVAKGUI_EXPORT QString attribute(const xercesc::DOMElement *e, const char *name);
JORVAKGUI_EXPORT void setXMLAttribute(xercesc::DOMElement *e, const char *name, const QString &value);

//! The element as the window's serializer writes it (pretty printed, no declaration).
JORVAKGUI_EXPORT QString serializeElement(const xercesc::DOMNode *e);
//! The same, indented from the element's own depth: the blank text between the elements of
//! its content (the indentation its file gave them at their depth there) is left out.
JORVAKGUI_EXPORT QString serializeElementIndented(const xercesc::DOMElement *e);
//! Parses the text as a document and returns a deep copy of its root element made in `doc`,
//! not inserted anywhere. Throws std::runtime_error with the parser's message (line and
//! column) when the text is no well-formed document. With `typed` (a text the user typed), the
//! copy's elements keep their lines inside the text (PlainParser::keepTypedLines).
JORVAKGUI_EXPORT xercesc::DOMElement *parseElement(const QString &text, xercesc::DOMDocument *doc, bool typed = false);
//! A new empty document for scratch elements, released with its holder.
JORVAKGUI_EXPORT std::unique_ptr<xercesc::DOMDocument, Plexary::DOMNodeReleaser> scratchDocument();
//! Shows the message in the window's status bar without time-out, writes it to standard error
//! and clears the exit flag.
JORVAKGUI_EXPORT void reportEditError(const QString &msg);

}

#endif
