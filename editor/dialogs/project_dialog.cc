/*
 * Edits a project's name, evaluator and comment, and registers the dialog for the JorvakProject
 * element. Reading and writing both go to the project's own element, whatever element or parent is
 * passed in. Writing also hands the evaluator's name to the project, so that the model in memory
 * agrees with the XML.
 */
#include "editor/dialogs/project_dialog.h"
#include "editor/core/item_dialogs.h"
#include "editor/core/namespaces.h"
#include "editor/core/project.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/xml_text.h"
#include "xmlhelper/dom.h"
#include <algorithm>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// The constructor passes the project's evaluator index together with this list, so the order of
// the entries matters.
const std::vector<QString> evaluators = {"octave", "python", "xmlflat"};
}

ProjectPropertyDialog::ProjectPropertyDialog(Project *project) : EmbedItemPropertyDialog("Project Properties", project) {
  addTab("General");
  addTab("Comment");
  name = new ExtWidget("Name", new TextWidget(project->getName()));
  name->setToolTip("Set the name of the project");
  addToTab("General", name);
  choice = new TextChoiceWidget(evaluators, project->getEvaluatorIndex(), false);
  evaluator = new ExtWidget("Evaluator", choice, true, false, PLEXARY % "evaluator");
  addToTab("General", evaluator);
  comment = new CommentWidget;
  addToTab("Comment", comment);
}

DOMElement *ProjectPropertyDialog::initializeUsingXML(DOMElement *element) {
  auto *project = static_cast<Project *>(item);
  static_cast<TextWidget *>(name->getWidgetVirtual())->setText(project->getName());
  DOMElement *e = project->getXMLElement();
  comment->initializeUsingXML(e);
  // An evaluator the choice does not offer stays an entry of its own, so it is written back
  // as read and not as an empty element.
  QString text;
  if (const DOMElement *ev = Plexary::wrapElement(e)->getFirstElementChildNamed(PLEXARY % "evaluator");
      ev && elementText(ev, text)) {
    // Starting from the fixed list each time keeps foreign entries of earlier reads from piling
    // up. A file naming "julia" gives four entries: octave, python, xmlflat, julia. The list must
    // be set before the row reads the element below, or that text would have no entry to select.
    std::vector<QString> entries = evaluators;
    if (std::find(entries.begin(), entries.end(), text) == entries.end())
      entries.push_back(text);
    choice->setStringList(entries);
  }
  evaluator->initializeUsingXML(e);
  return element;
}

DOMElement *ProjectPropertyDialog::writeXMLFile(DOMNode *, DOMNode *ref) {
  auto *project = static_cast<Project *>(item);
  project->removeXMLElements();
  DOMElement *e = project->getXMLElement();
  // A project file without a name gets none from an empty row.
  const std::string newName = static_cast<TextWidget *>(name->getWidgetVirtual())->getText().toStdString();
  // Clearing a name that the file had writes an empty attribute; the attribute is not dropped.
  if (!newName.empty() || Plexary::wrapElement(e)->hasAttribute("name"))
    Plexary::wrapElement(e)->setAttribute("name", newName);
  comment->writeXMLFile(e, ref);
  project->updateName();
  // The first element child is looked up after the comment was written. A comment is not an
  // element, so the evaluator goes behind it but ahead of the other elements.
  evaluator->writeXMLFile(e, e->getFirstElementChild());
  // Without an evaluator element the preprocessor takes octave; the editor must evaluate alike.
  project->setEvaluator(evaluator->isActive() ? choice->getText().toStdString() : "octave");
  return nullptr;
}

namespace {
// The comma expression drops the call's result and yields true, which lets the registration run as
// a static initialiser. The cast in the maker is unchecked and relies on this key being used for
// Project items alone.
const bool installed = (setItemDialogMaker(JORVAKXML % "JorvakProject",
                                           [](TreeItemData *p) -> QDialog * {
                                             return new ProjectPropertyDialog(static_cast<Project *>(p));
                                           }),
                        true);
}

}
