/*
 * Edits the name of an element together with the wrapper that makes it an array. Reading fills the
 * rows from the item's element and its Embed element; each change of the array row runs
 * updateName, which rewrites the counter in the name; writing puts both back. The member
 * counterName remembers the counter the name was last matched to, so that a renamed counter can
 * still be found in the text.
 */
#include "editor/dialogs/clone_dialog.h"
#include "editor/core/element.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/values/color_clone_widgets.h"
#include "xmlhelper/dom.h"
#include <QRegularExpression>

using namespace xercesc;

namespace JorvakGUI {

ClonePropertyDialog::ClonePropertyDialog(Element *element) : EmbedItemPropertyDialog("Array/Pattern Properties", element) {
  addTab("General");
  name = new ExtWidget("Name", new TextWidget(QString::fromStdString(Plexary::wrapElement(element->getXMLElement())->getAttribute("name"))));
  addToTab("General", name);
  cloneWidget = new CloneWidget;
  clone = new ExtWidget("Array/Pattern", cloneWidget, true, false);
  connect(clone, &Widget::widgetChanged, this, &ClonePropertyDialog::updateName);
  addToTab("General", clone);
}

QString ClonePropertyDialog::getName() const { return static_cast<TextWidget *>(name->getWidgetVirtual())->getText(); }
void ClonePropertyDialog::setName(const QString &n) { static_cast<TextWidget *>(name->getWidgetVirtual())->setText(n); }

DOMElement *ClonePropertyDialog::initializeUsingXML(DOMElement *element) {
  setName(QString::fromStdString(Plexary::wrapElement(item->getXMLElement())->getAttribute("name")));
  // Without a wrapper the array row keeps the state it was built with.
  if (DOMElement *embed = item->getEmbedXMLElement()) {
    auto ew = Plexary::wrapElement(embed);
    auto attribute = [&ew](const char *a) { return QString::fromStdString(ew->getAttribute(a)); };
    clone->setActive(!(ew->hasAttribute("count") && attribute("count") == "0"));
    cloneWidget->setCount(attribute("count"));
    counterName = attribute("counterName");
    cloneWidget->setCounterName(counterName);
    cloneWidget->setOnlyif(attribute("onlyif"));
  }
  return element;
}

// With the array on, changing the counter from n to i turns "Box{n}" into "Box{i}", and a plain
// "Box" gets "{i}" appended. With it off, "Box{i}" becomes "Box" again.
void ClonePropertyDialog::updateName() {
  const QString now = cloneWidget->getCounterName();
  QString n = getName();
  // A counter name is any token: it is matched literally, never as a pattern.
  auto braced = [](const QString &counter) {
    // Spaces inside the braces are accepted, so "{ n }" matches as well.
    return QRegularExpression("\\{ *" + QRegularExpression::escape(counter) + " *\\}");
  };
  if (clone->isActive()) {
    const QString suffix = now.isEmpty() ? QString() : "{" + now + "}";
    n.replace(braced(counterName), suffix);
    // A brace left anywhere in the name, even one of another counter, keeps the suffix from being
    // added a second time.
    setName(n.contains('{') ? n : n + suffix);
  } else
    setName(n.remove(braced(now)));
  // Has to come last: the replacement above still needs the previous counter.
  counterName = now;
}

// Writes straight into the item's own element and wrapper, so both arguments are unused.
DOMElement *ClonePropertyDialog::writeXMLFile(DOMNode *, DOMNode *) {
  Plexary::wrapElement(item->getXMLElement())->setAttribute("name", getName().toStdString());
  if (clone->isActive()) {
    auto ew = Plexary::wrapElement(item->createEmbedXMLElement());
    auto set = [&ew](const char *a, const QString &value) {
      if (!value.isEmpty())
        ew->setAttribute(a, value.toStdString());
    };
    set("count", cloneWidget->getCount());
    set("counterName", cloneWidget->getCounterName());
    set("onlyif", cloneWidget->getOnlyif());
  } else if (DOMElement *embed = item->getEmbedXMLElement())
    for (const char *a : {"count", "counterName", "onlyif"})
      Plexary::wrapElement(embed)->removeAttribute(a);
  // Runs after the attributes are set or removed, because they decide whether the wrapper is still
  // needed. The item's name and status are refreshed from the finished XML.
  item->maybeRemoveEmbedXMLElement();
  item->updateName();
  item->updateStatus();
  return nullptr;
}

}
