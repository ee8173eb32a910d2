#ifndef JORVAKGUI_MAINWINDOW_FILE_REFERENCES_H
#define JORVAKGUI_MAINWINDOW_FILE_REFERENCES_H

// The file references of a document, which name files relative to the document's own file:
// the href and parameterHref attributes of its Embed elements, and (for a move of the document
// into another folder) every other value that names a file.

#include "editor/core/export.h"
#include <functional>
#include <optional>
#include <vector>
#include <QDir>
#include <QString>
#include <xercesc/util/XercesDefs.hpp>

namespace XERCES_CPP_NAMESPACE {
class DOMDocument;
class DOMElement;
class DOMNode;
}

namespace JorvakGUI {

//! A reference replaced: the attribute of the element, or (with `text`) the text node that
//! holds the element's value, and the value it had.
struct ReplacedReference {
    xercesc::DOMElement *element;
    QString attribute, value;
    xercesc::DOMNode *text = nullptr;
};

//! Calls `rewrite` with the value of every href and parameterHref of the document's Embed
//! elements that is a plain file name (no expression: no '{'); a value it returns replaces
//! the attribute's. Returns the references replaced, with their old values, so that
//! restoreFileReferences can undo it.
JORVAKGUI_EXPORT std::vector<ReplacedReference>
rewriteFileReferences(xercesc::DOMDocument *document, const std::function<std::optional<QString>(const QString &)> &rewrite);
//! As rewriteFileReferences, for every value of the document that names a file: the Embed
//! references, the href of fromFile, and the elements whose value is a file name given as one
//! quoted string (an Inventor drawing's ivFileName, the inputDataFileName of a flexible body
//! or a tyre). A value that is an expression names no file here and is left as it is.
JORVAKGUI_EXPORT std::vector<ReplacedReference>
rewriteEveryFileReference(xercesc::DOMDocument *document, const std::function<std::optional<QString>(const QString &)> &rewrite);
//! The document moves from the folder `from` to `to`: every relative file reference is
//! rewritten to name the same file from `to` (rewriteEveryFileReference).
JORVAKGUI_EXPORT std::vector<ReplacedReference> rebaseFileReferences(xercesc::DOMDocument *document, const QDir &from,
                                                                    const QDir &to);
JORVAKGUI_EXPORT void restoreFileReferences(const std::vector<ReplacedReference> &replaced);

}

#endif
