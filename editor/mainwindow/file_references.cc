#include "editor/mainwindow/file_references.h"
#include "editor/core/namespaces.h"
#include "xmlhelper/dom.h"
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
QString text(const XMLCh *s) { return QString::fromUtf16(reinterpret_cast<const char16_t *>(s)); }
const XMLCh *xml(const QString &s) { return reinterpret_cast<const XMLCh *>(s.utf16()); }
}

std::vector<ReplacedReference> rewriteFileReferences(DOMDocument *document,
                                                     const std::function<std::optional<QString>(const QString &)> &rewrite) {
  std::vector<ReplacedReference> replaced;
  Plexary::X x;
  DOMNodeList *embeds = document->getElementsByTagNameNS(x % PLEXARY.getNamespaceURI(), x % "Embed");
  for (XMLSize_t i = 0; i < embeds->getLength(); ++i) {
    auto *e = static_cast<DOMElement *>(embeds->item(i));
    for (const char *name : {"href", "parameterHref"}) {
      const QString attribute(name);
      if (!e->hasAttribute(xml(attribute)))
        continue;
      const QString value = text(e->getAttribute(xml(attribute)));
      if (value.contains('{'))
        continue;
      const std::optional<QString> now = rewrite(value);
      if (!now || *now == value)
        continue;
      replaced.push_back({e, attribute, value});
      e->setAttribute(xml(attribute), xml(*now));
    }
  }
  return replaced;
}

void restoreFileReferences(const std::vector<ReplacedReference> &replaced) {
  for (const ReplacedReference &r : replaced)
    r.element->setAttribute(xml(r.attribute), xml(r.value));
}

}
