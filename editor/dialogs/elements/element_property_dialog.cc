/*
 * Builds the tabs common to the element dialogs and moves their contents between the widgets and
 * the element's own XML node. The constructor creates the name, plot feature and comment widgets;
 * derived constructors run afterwards and append their rows through addRow. Reading and writing
 * then walk the same row list, so the order of the addRow calls fixes the order of the XML.
 * Writing first clears the old children and then puts everything back, including the plot
 * attributes held in the store.
 */
#include "editor/dialogs/elements/element_property_dialog.h"
#include "editor/core/element.h"
#include "editor/core/kinds.h"
#include "editor/core/plot_attribute_store.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/table_widgets.h"
#include <QVBoxLayout>

using namespace xercesc;

namespace JorvakGUI {

ExtWidget *plainRow(const QString &label, Widget *widget) { return new ExtWidget(label, widget); }

namespace {
// The name field refuses what the runner refuses, as a value field refuses text it cannot
// write: no empty name, none a sibling of the element's kind has. A name the model evaluates
// ("{...}") is the runner's to check.
class NameWidget : public TextWidget {
  public:
    NameWidget(const QString &text, Element *element_) : TextWidget(text), element(element_) {}
    // An empty result means the name is accepted. Trimming serves the emptiness test alone: "   "
    // is refused, while " a" is compared with the siblings' names as typed. A brace skips that
    // lookup; any other name needs the element to have a parent.
    QString getEditError() const override {
      const QString name = getText();
      if (name.trimmed().isEmpty())
        return "A empty object name is not allowed!";
      if (!name.contains('{') && namesOfKindIn(element->getParent(), element, element).contains(name))
        return "The name \"" + name + "\" is taken: " + element->getParent()->getName() +
               " has another element of this kind by that name.";
      return QString();
    }

  private:
    // Borrowed: the element must outlive the widget, which asks it for its parent at each check.
    Element *element;
};
}

ElementPropertyDialog::ElementPropertyDialog(Element *element_)
  : EmbedItemPropertyDialog("Model-Element Properties", element_), element(element_),
    plotAttributes(std::make_unique<PlotAttributeStore>()) {
  addTab("General");
  // The attribute holds the name as written, so an expression in braces stays editable as such;
  // getName is used only while there is no XML element.
  const QString text = element->getXMLElement()
                         ? QString::fromStdString(Plexary::wrapElement(element->getXMLElement())->getAttribute("name"))
                         : element->getName();
  name = plainRow("Name", new NameWidget(text, element));
  addToTab("General", name);
  addTab("Plot");
  auto *features = new PlotFeatureWidget(element->getPlotFeatureType());
  // A new element's dialog is not read from its element: it starts with the features the
  // element was made with.
  if (element->getXMLElement() && element->getPlotFeatureType().second.empty())
    features->initializeUsingXML(element->getXMLElement());
  plotFeature = plainRow("Plot features", features);
  addToTab("Plot", plotFeature);
  addTab("Comment");
  comment = new CommentWidget;
  QVBoxLayout *page = getTabLayout("Comment");
  // Index count() - 1 puts the comment before the layout's last item: with one item there it goes
  // in at 0 and that item stays last.
  page->insertWidget(page->count() - 1, comment);
}

// Defined here because the header only forward-declares PlotAttributeStore, and unique_ptr needs
// the complete type to delete it.
ElementPropertyDialog::~ElementPropertyDialog() = default;

ExtWidget *ElementPropertyDialog::addRow(const QString &tab, ExtWidget *row) {
  addToTab(tab, row);
  rows.push_back(row);
  return row;
}

DOMElement *ElementPropertyDialog::own() const { return element->getXMLElement(); }

DOMElement *ElementPropertyDialog::initializeUsingXML(DOMElement *parent) {
  DOMElement *e = own();
  name->getFirstWidget<TextWidget>()->setText(QString::fromStdString(Plexary::wrapElement(e)->getAttribute("name")));
  comment->initializeUsingXML(e);
  plotFeature->initializeUsingXML(e);
  plotAttributes->initializeUsingXML(e);
  for (ExtWidget *r : rows)
    r->initializeUsingXML(e);
  return parent;
}

DOMElement *ElementPropertyDialog::writeXMLFile(DOMNode *, DOMNode *ref) {
  // `ref` is used after this clearing, so it must be a node that removeXMLElements leaves in
  // place.
  element->removeXMLElements();
  DOMElement *e = own();
  Plexary::wrapElement(e)->setAttribute("name", name->getFirstWidget<TextWidget>()->getText().toStdString());
  comment->writeXMLFile(e);
  // Comes after setAttribute, so that the element updates from the new name.
  element->updateName();
  plotFeature->writeXMLFile(e, ref);
  plotAttributes->writeXMLFile(e, ref);
  for (ExtWidget *r : rows)
    r->writeXMLFile(e, ref);
  return nullptr;
}

}
