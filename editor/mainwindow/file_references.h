#ifndef JORVAKGUI_MAINWINDOW_FILE_REFERENCES_H
#define JORVAKGUI_MAINWINDOW_FILE_REFERENCES_H

// The file references of a document: the href and parameterHref attributes of its Embed
// elements, which name files relative to the document's own file.

#include "editor/core/export.h"
#include <functional>
#include <optional>
#include <vector>
#include <QString>
#include <xercesc/util/XercesDefs.hpp>

namespace XERCES_CPP_NAMESPACE {
class DOMDocument;
class DOMElement;
}

namespace JorvakGUI {

//! Calls `rewrite` with the value of every href and parameterHref of the document's Embed
//! elements that is a plain file name (no expression: no '{'); a value it returns replaces
//! the attribute's. Returns the references replaced, with their old values, so that
//! restoreFileReferences can undo it.
struct ReplacedReference {
    xercesc::DOMElement *element;
    QString attribute, value;
};
JORVAKGUI_EXPORT std::vector<ReplacedReference>
rewriteFileReferences(xercesc::DOMDocument *document, const std::function<std::optional<QString>(const QString &)> &rewrite);
JORVAKGUI_EXPORT void restoreFileReferences(const std::vector<ReplacedReference> &replaced);

}

#endif
