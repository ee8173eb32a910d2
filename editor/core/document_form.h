#ifndef JORVAKGUI_CORE_DOCUMENT_FORM_H
#define JORVAKGUI_CORE_DOCUMENT_FORM_H

// Saving keeps the form a file was written in. A document is written as it stands: the text
// between elements as read (no pretty printing), the attributes in the order and spelling of
// the file (the DOM keeps them in an order of its own, so the parser records the start tag of
// each element), and an element made without prefix takes the prefix that the file binds to
// its namespace where the default namespace is another one. A dialog rewrites the whole content of its element; the
// FormKeeper then gives what the dialog wrote back the form it had: an unchanged part is
// written as it was read, a new part is indented as its neighbours are.

#include "editor/core/export.h"
#include <string>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>

namespace XERCES_CPP_NAMESPACE {
class DOMDocument;
class DOMElement;
class DOMNode;
}

namespace JorvakGUI {

//! One attribute of a start tag as the file wrote it: the blank before it, its name, its value
//! as read and its text (name, '=', quoted value, as written).
struct AttributeSpelling {
    std::u16string space, name, value, raw;
};
//! Records on the element how the file wrote its start tag: the attributes in their order and
//! spelling, and the blank before the tag's end (a string of the document's pool: nothing to
//! free). Nothing is kept for the form this writer gives a tag itself.
JORVAKGUI_EXPORT void recordStartTag(xercesc::DOMElement *e, const std::vector<AttributeSpelling> &attributes,
                                     const std::u16string &end);
//! Copies the recorded start tags of `from`'s elements to those of `to`, a copy of it (same
//! structure; another document too). O(nodes).
JORVAKGUI_EXPORT void copyStartTags(const xercesc::DOMNode *from, xercesc::DOMNode *to);

//! The text of the document's file in UTF-8: the XML declaration when the file had one (or the
//! document was not read from a file), every node outside the document element on a line of
//! its own, and the nodes as they stand, with the recorded attribute order and the prefixes of
//! the file. Namespaces that no declaration in scope binds are declared where they are used.
//! Throws std::runtime_error naming the element (its path) and the character when a value
//! holds a character XML 1.0 cannot hold (such a file could not be read again).
JORVAKGUI_EXPORT std::string documentText(const xercesc::DOMDocument *doc);

//! Gives a node just inserted among its siblings a line of its own, indented as they are, and
//! what follows it the line it had; nothing where the siblings share one line.
JORVAKGUI_EXPORT void placeOnItsLine(xercesc::DOMNode *node);

//! placeOnItsLine, and for an element whose content shares its line (made new, not read), that
//! content one child a line, a step further in; mixed content stays as it is.
JORVAKGUI_EXPORT void layOutNew(xercesc::DOMNode *node);
//! A document made in memory laid out as layOutNew lays out an element: its element's content
//! one child a line, each level two blanks further in.
JORVAKGUI_EXPORT void layOutNewDocument(xercesc::DOMDocument *doc);
//! A wrapper just put around an element that began a line (or was the document's element),
//! holding only it: the element goes on a line of its own inside, its content a step further
//! in, and the wrapper's end on a line of its own. Nothing where the element shared its line.
JORVAKGUI_EXPORT void layOutWrapper(xercesc::DOMElement *wrapper);
//! Before the element `inner` goes out of its wrapper again (the wrapper then removed): its
//! content back a step, as it was before layOutWrapper.
JORVAKGUI_EXPORT void layOutUnwrapped(xercesc::DOMElement *wrapper, xercesc::DOMElement *inner);

//! Keeps the form of one element across a rewrite of its content: made before the rewrite
//! (a copy of the element), apply() after it. O(size of the element); the copy is released
//! with the keeper.
class JORVAKGUI_EXPORT FormKeeper {
  public:
    explicit FormKeeper(xercesc::DOMElement *e);
    ~FormKeeper();
    FormKeeper(const FormKeeper &) = delete;
    FormKeeper &operator=(const FormKeeper &) = delete;
    //! The element's content, rewritten since, gets the form it had: a part equal to what it
    //! was (by namespace, name, attributes, trimmed text and comments) is written as it was read;
    //! elements of the same name in the same order are matched one by one, and comments that
    //! stood before a matched element come back when the rewrite dropped them; new elements
    //! are indented as their neighbours (an element written on one line stays on one line).
    void apply();
    //! The same where the rewrite replaced the element by `now`.
    void apply(xercesc::DOMElement *now);

  private:
    xercesc::DOMElement *element;
    xercesc::DOMElement *before;
    std::vector<const xercesc::DOMNode *> originals;
};

}

#endif
