/*
 * Builds and maintains the root item of a project, whose element holds an optional evaluator, then
 * the system, then the solver. A new project writes its children in that order, and loading and ID
 * processing walk them by position, not by tag, so the order must hold. The project owns the
 * system and solver objects; the setters replace them and link them back to it. An Embed wrapper
 * can be put around the project's element or taken away, which swaps the root of the document.
 */
#include "editor/core/project.h"
#include "editor/core/document_form.h"
#include "editor/core/embed.h"
#include "editor/core/item_dialogs.h"
#include "editor/core/namespaces.h"
#include "editor/core/settings.h"
#include "editor/core/utils.h"
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <xercesc/dom/DOMComment.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMText.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// Any of these on the Embed keeps the wrapper alive, even when no parameters are left.
const char *const embedAttributes[] = {"count", "counterName", "href", "parameterHref", "onlyif"};

// Accepts null, so the result of getFirstElementChild() on an empty element can be passed straight
// in.
bool isEvaluator(const DOMElement *e) { return e && Plexary::wrapElement(e)->getTagName() == PLEXARY % "evaluator"; }
}

Project::Project()
  : trueLiterals{{"xmlflat", "true"}, {"octave", "true"}, {"python", "True"}},
    falseLiterals{{"xmlflat", "false"}, {"octave", "false"}, {"python", "False"}} {
  icon = Utils::QIconCached(
    QString::fromStdString((MainWindowInterface::getInstallPath() / "share" / "jorvakgui" / "icons" / "project.svg").string()));
}

Project::~Project() {
  delete systemSolver;
  delete solver;
}

Plexary::FQN Project::getXMLType() const { return JORVAKXML % "JorvakProject"; }

// An unnamed project shows its file name instead. A file URL is turned into a local path first; a
// plain path is no local-file URL and stays untouched, so "/tmp/a#1.xml" gives "a#1.xml".
QString Project::getRowName() const {
  if (!name.isEmpty() || !element)
    return name;
  const XMLCh *uri = element->getOwnerDocument()->getDocumentURI();
  if (!uri)
    return name;
  QString file = QString::fromStdString(Plexary::X() % uri);
  if (const QUrl url(file); url.isLocalFile())
    file = url.toLocalFile();
  return QFileInfo(file).fileName();
}

// The spelling follows the current evaluator: "python" gives "True", "octave" gives "true". An
// evaluator without an entry gives an empty string.
QString Project::getTrueLiteral() const {
  auto it = trueLiterals.find(evaluator);
  return it == trueLiterals.end() ? QString("") : it->second;
}

QString Project::getFalseLiteral() const {
  auto it = falseLiterals.find(evaluator);
  return it == falseLiterals.end() ? QString("") : it->second;
}

// Takes ownership and deletes the previous system, so pointers to that one are invalid afterwards.
// The argument must not be null, as it is dereferenced to set the back link.
void Project::setDynamicSystemSolver(DynamicSystemSolver *system) {
  if (system == systemSolver)
    return; // taking the held item again must not delete it
  delete systemSolver;
  systemSolver = system;
  system->setProject(this);
}

void Project::setSolver(Solver *solver_) {
  if (solver_ == solver)
    return;
  delete solver;
  solver = solver_;
  solver->setProject(this);
}

// The parent must be the document itself, as the cast is unchecked. The evaluator is added before
// the system and solver because create() looks for it only as the first element child.
DOMElement *Project::createXMLElement(DOMNode *parent) {
  auto *doc = static_cast<DOMDocument *>(parent);
  element = Plexary::wrapDocument(doc)->createElement(getXMLType());
  Plexary::wrapElement(element)->setAttribute("name", std::string("Project"));
  name = "Project";
  doc->appendChild(element);
  if (Settings::intValue(Settings::defaultEvaluator) == 1) {
    evaluator = "python";
    Plexary::wrapElement(element)->addElementText(PLEXARY % "evaluator", std::string("python"));
  }
  setDynamicSystemSolver(new DynamicSystemSolver);
  systemSolver->createXMLElement(element);
  setSolver(new DOPRI5Integrator);
  solver->createXMLElement(element);
  return element;
}

namespace {

// The editor shows the file an Embed names, and so cannot follow an href that is an
// expression (the runners evaluate it): the refusal names it.
std::string whyNotEmbedded(const DOMElement *e) {
  // An empty result leaves the caller's message as it is; otherwise the text starts with a space
  // because it is appended to a finished sentence.
  if (!isEmbedElement(e))
    return {};
  for (const char *attribute : {"href", "parameterHref"}) {
    const std::string href = Plexary::wrapElement(e)->getAttribute(attribute);
    if (href.find('{') != std::string::npos)
      return std::string(" Its Embed ") + attribute + " \"" + href +
             "\" is an expression, which the editor does not evaluate: it opens an Embed whose " + attribute +
             " names the file (the runners evaluate the expression).";
  }
  return {};
}

}

void Project::create() {
  EmbedItemData::create();
  DOMElement *e = element->getFirstElementChild();
  if (isEvaluator(e)) {
    const DOMText *t = Plexary::wrapElement(e)->getFirstTextChild();
    Plexary::X x;
    // An evaluator element without text counts as "octave".
    evaluator = t ? x % t->getData() : std::string("octave");
    e = e->getNextElementSibling();
  }
  if (!e)
    throw std::runtime_error("The project element " + Plexary::wrapElement(element)->getAttribute("name") +
                             " holds no system element.");
  DynamicSystemSolver *system = Embed<DynamicSystemSolver>::create(e, this);
  if (!system)
    throw std::runtime_error("Cannot create the system of the project." + whyNotEmbedded(e));
  // The new system is installed before its own create() runs, so it already has its project link,
  // and the old one is gone even if that call throws.
  setDynamicSystemSolver(system);
  systemSolver->create();
  DOMElement *s = e->getNextElementSibling();
  if (!s)
    throw std::runtime_error("The project holds no solver element after its system.");
  Solver *newSolver = Embed<Solver>::create(s, this);
  if (!newSolver)
    throw std::runtime_error("Cannot create the solver of the project." + whyNotEmbedded(s));
  setSolver(newSolver);
  solver->create();
}

// Removes just the leading comment and evaluator; the system and solver elements stay.
void Project::removeXMLElements() {
  if (DOMComment *c = Plexary::wrapElement(element)->getFirstCommentChild())
    element->removeChild(c);
  if (DOMElement *e = element->getFirstElementChild(); isEvaluator(e))
    element->removeChild(e);
}

DOMElement *Project::createEmbedXMLElement() {
  if (embed)
    return embed;
  DOMDocument *doc = element->getOwnerDocument();
  embed = Plexary::wrapDocument(doc)->createElement(PLEXARY % "Embed");
  // A document can have just one root element, so the project must leave before the Embed is
  // appended; it then goes inside the Embed.
  doc->removeChild(element);
  doc->appendChild(embed);
  embed->appendChild(element);
  // Written as the rest of the file: the project a line and a step further in.
  layOutWrapper(embed);
  return embed;
}

// Does nothing while parameters remain. Otherwise the Parameter element goes even if an attribute
// then keeps the wrapper.
void Project::maybeRemoveEmbedXMLElement() {
  if (!embed || !parameters.empty())
    return;
  if (DOMElement *p = Plexary::wrapElement(embed)->getFirstElementChildNamed(PLEXARY % "Parameter")) {
    removePrecedingText(p);
    embed->removeChild(p);
  }
  for (const char *a : embedAttributes)
    if (Plexary::wrapElement(embed)->hasAttribute(a))
      return;
  layOutUnwrapped(embed, element);
  DOMDocument *doc = embed->getOwnerDocument();
  doc->removeChild(embed);
  doc->appendChild(element);
  // Cleared so that the next createEmbedXMLElement() builds a new wrapper instead of returning the
  // detached one.
  embed = nullptr;
}

DOMElement *Project::processIDAndHref(DOMElement *e) {
  DOMElement *r = EmbedItemData::processIDAndHref(e);
  // Continues from the element the base class returned, with the same positions as create(): past
  // the evaluator, first the system, then the solver. A missing element or object is skipped.
  DOMElement *s = r->getFirstElementChild();
  if (isEvaluator(s))
    s = s->getNextElementSibling();
  if (s && systemSolver)
    systemSolver->processIDAndHref(s);
  if (DOMElement *next = s ? s->getNextElementSibling() : nullptr; next && solver)
    solver->processIDAndHref(next);
  return r;
}

QDialog *Project::createPropertyDialog() { return makeItemDialog(getXMLType(), this); }

}
