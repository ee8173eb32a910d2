/*
 * Backs tests that edit project elements through their property dialogs. One half is free
 * functions that turn DOM trees into comparable names and texts, collect the elements of a tree
 * and find or click dialog rows; the other is the fixture, which holds at most one project and one
 * dialog. A test calls load, then open on an element, changes widgets, calls apply, and compares
 * or validates the resulting XML. Loading or parsing again first drops the previous dialog and
 * project, so pointers obtained from them end there.
 */
#include "editor/tests/element_dialogs_fixture.h"
#include "editor/core/element.h"
#include "editor/core/embed.h"
#include "editor/dialogs/elements/element_property_dialog.h"
#include "editor/widgets/ext_widget.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include <algorithm>
#include <QLayout>
#include <QTest>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

using namespace JorvakGUI;
using namespace xercesc;

namespace jorvakgui_test {

std::vector<std::string> childNames(const DOMElement *e) {
  std::vector<std::string> names;
  // Walks element children only, so text and comments between them never show up; document order
  // and duplicates are kept.
  for (const DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
    names.push_back(Plexary::X() % c->getLocalName());
  return names;
}

DOMElement *child(const DOMElement *e, const std::string &name) {
  for (DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
    if (Plexary::X() % c->getLocalName() == name)
      return c;
  return nullptr;
}

namespace {
// Replaces the prefix by the namespace bound to it at this element: with xmlns:p="u", "p:f"
// becomes "{u}f". A value without a colon takes the default namespace, and an unbound prefix gives
// "{}f".
std::string resolved(const DOMElement *e, const std::string &value) {
  const auto colon = value.find(':');
  const std::string prefix = colon == std::string::npos ? "" : value.substr(0, colon);
  const XMLCh *uri = e->lookupNamespaceURI(prefix.empty() ? nullptr : Plexary::X() % prefix);
  return "{" + (uri ? Plexary::X() % uri : std::string()) + "}" + value.substr(colon == std::string::npos ? 0 : colon + 1);
}

// Appends the normal form of one node and recurses into its children. For example, <a xmlns="u"
// y="2" x="1"> t </a> becomes "<{u}a x=1 y=2>t</>".
void normalInto(const DOMNode *n, std::string &out, bool comments) {
  Plexary::X x;
  switch (n->getNodeType()) {
  case DOMNode::ELEMENT_NODE: {
    auto *e = static_cast<const DOMElement *>(n);
    const std::string local = x % e->getLocalName();
    out += "<{" + (e->getNamespaceURI() ? x % e->getNamespaceURI() : std::string()) + "}" + local;
    std::vector<std::string> attributes;
    const DOMNamedNodeMap *map = e->getAttributes();
    for (XMLSize_t i = 0; i < map->getLength(); ++i) {
      const DOMNode *a = map->item(i);
      const std::string name = x % a->getNodeName(), value = x % a->getNodeValue();
      // Declarations are skipped because the URIs they bind are already written out in names and
      // resolved values.
      if (name == "xmlns" || name.rfind("xmlns:", 0) == 0)
        continue;
      // Only here does an attribute value hold a prefix that must be resolved; other values are
      // compared literally.
      const bool qname = name == "value" && local.rfind("plotFeature", 0) == 0;
      attributes.push_back(name + "=" + (qname ? resolved(e, value) : value));
    }
    std::sort(attributes.begin(), attributes.end());
    for (const std::string &a : attributes)
      out += " " + a;
    out += ">";
    for (const DOMNode *c = n->getFirstChild(); c; c = c->getNextSibling())
      normalInto(c, out, comments);
    // The closing mark needs no name, since nesting already tells which element ends.
    out += "</>";
    break;
  }
  case DOMNode::TEXT_NODE:
  case DOMNode::CDATA_SECTION_NODE: {
    std::string t = x % n->getNodeValue();
    const auto b = t.find_first_not_of(" \t\r\n"), end = t.find_last_not_of(" \t\r\n");
    // All-blank text yields npos and adds nothing, which hides indentation. For "  a b " the
    // bounds are 2 and 4, so "a b" is kept with its inner space.
    if (b != std::string::npos)
      out += t.substr(b, end - b + 1);
    break;
  }
  case DOMNode::COMMENT_NODE:
    if (comments)
      out += "<!--" + (x % n->getNodeValue()) + "-->";
    break;
  case DOMNode::DOCUMENT_NODE:
    // Only the root element is followed, so comments beside it do not enter the text.
    normalInto(static_cast<const DOMDocument *>(n)->getDocumentElement(), out, comments);
    break;
  default:
    break;
  }
}
}

std::string normal(const DOMNode *node, bool comments) {
  std::string out;
  if (node)
    normalInto(node, out, comments);
  return out;
}

// Uses an explicit stack, which visits siblings in reverse; the final sort makes the result
// independent of that. A null node gives an empty list.
std::vector<std::string> commentTexts(const DOMNode *node) {
  std::vector<std::string> texts;
  std::vector<const DOMNode *> todo{node};
  while (!todo.empty()) {
    const DOMNode *n = todo.back();
    todo.pop_back();
    if (!n)
      continue;
    if (n->getNodeType() == DOMNode::COMMENT_NODE)
      texts.push_back(Plexary::X() % n->getNodeValue());
    for (const DOMNode *c = n->getFirstChild(); c; c = c->getNextSibling())
      todo.push_back(c);
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::vector<Element *> elementsBelow(Element *top, bool interactions) {
  std::vector<Element *> all, groups{top};
  const auto framesAndContours = [&all](Element *owner) {
    for (int i = 0; i < owner->getNumberOfFrames(); ++i)
      all.push_back(owner->getFrame(i));
    for (int i = 0; i < owner->getNumberOfContours(); ++i)
      all.push_back(owner->getContour(i));
  };
  // The list grows while it is walked, so subgroups are reached breadth first. An index is needed
  // because push_back may reallocate and invalidate iterators.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    Element *group = groups[g];
    all.push_back(group);
    framesAndContours(group);
    for (int i = 0; i < group->getNumberOfGroups(); ++i)
      groups.push_back(group->getGroup(i));
    for (int i = 0; i < group->getNumberOfObjects(); ++i) {
      all.push_back(group->getObject(i));
      framesAndContours(group->getObject(i));
    }
    if (!interactions)
      continue;
    for (int i = 0; i < group->getNumberOfLinks(); ++i)
      all.push_back(group->getLink(i));
    for (int i = 0; i < group->getNumberOfConstraints(); ++i)
      all.push_back(group->getConstraint(i));
    for (int i = 0; i < group->getNumberOfObservers(); ++i)
      all.push_back(group->getObserver(i));
  }
  return all;
}

// Requires the row's layout to have a widget as its first item; that widget receives the click.
void click(ExtWidget *row) { QTest::mouseClick(row->layout()->itemAt(0)->widget(), Qt::LeftButton); }

ExtWidget *row(QDialog &dialog, const QString &label) { return dialog.findChild<ExtWidget *>(label); }

// Detaches the window before the members are destroyed, so it is not left with a pointer to a
// deleted project.
ElementDialogTest::~ElementDialogTest() {
  dialog.reset();
  window.setProject(nullptr);
}

namespace {
// No dialog, no project, no element registered: the window as before a file is read.
void forgetProject(FakeMainWindow &window, std::unique_ptr<ElementPropertyDialog> &dialog,
                   std::unique_ptr<Project> &project) {
  // The dialog goes first because it edits an element of the project, and the window lets go of
  // the project before it is deleted.
  dialog.reset();
  window.setProject(nullptr);
  project.reset();
  window.getElementRegistry().clear();
}
}

Project *ElementDialogTest::load(const std::string &text) {
  forgetProject(window, dialog, project);
  project.reset(Embed<Project>::create(root(text), nullptr));
  window.setProject(project.get());
  // Runs only once the window has been given the project. The fixture keeps ownership of the
  // returned pointer.
  project->create();
  return project.get();
}

xercesc::DOMDocument *ElementDialogTest::readProjectFile(const std::string &file) {
  forgetProject(window, dialog, project);
  window.setProjectFilePath(QString::fromStdString(file));
  return window.getParser().parseFile(file);
}

// The returned reference lasts until the next open, load or readProjectFile.
ElementPropertyDialog &ElementDialogTest::open(Element *e, bool read) {
  dialog.reset();
  QDialog *d = e->createPropertyDialog();
  auto *typed = dynamic_cast<ElementPropertyDialog *>(d);
  if (!typed) {
    // Nothing owns the dialog yet, so one of another type must be deleted before throwing.
    delete d;
    throw std::runtime_error("no element dialog for " + e->getName().toStdString());
  }
  dialog.reset(typed);
  if (read)
    dialog->toWidget();
  else
    dialog->setCancel(false);
  dialog->show();
  return *dialog;
}

void ElementDialogTest::apply() {
  dialog->fromWidget();
  // Cancel is enabled again, so a dialog opened as new behaves like one for an existing element
  // once it has been applied.
  dialog->setCancel(true);
}

std::string ElementDialogTest::text(const Element *e) { return serialize(e->getXMLElement()); }

std::string ElementDialogTest::invalid(const DOMElement *e, const char *schema) {
  const std::string file = dir.path() + "/element.xml";
  jorvak_test::writeFile(file, serialize(e));
  // With --noout the document itself is not echoed, so the output is left to messages; --nonet
  // keeps xmllint from fetching over the network.
  auto lint = jorvak_test::run("xmllint", {"--noout", "--nonet", "--schema", schema, file});
  return lint.status == 0 ? "" : lint.output;
}

std::string ElementDialogTest::invalid() {
  const std::string file = dir.path() + "/validated.xml";
  // Needs a loaded project. It serializes the whole owner document as it stands in memory, so
  // applied edits are included.
  jorvak_test::writeFile(file, serialize(project->getXMLElement()->getOwnerDocument()));
  auto lint = jorvak_test::run("xmllint", {"--noout", "--nonet", "--schema", JORVAKGUI_PROJECT_SCHEMA, file});
  return lint.status == 0 ? "" : lint.output;
}

}
