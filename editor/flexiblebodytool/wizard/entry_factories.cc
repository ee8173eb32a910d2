/*
 * Builds the editor entries for element data, boundary conditions and interfaces, and the
 * factories that create them. An entry has no XML element of its own: its rows are written as
 * consecutive siblings straight into the parent. Reading therefore starts at the entry's first
 * element, consumes the siblings that belong to it and returns the next one, where a following
 * entry can begin. The factory's XML name is the name of that first element, so it must match the
 * first row the entry adds.
 */
#include "editor/flexiblebodytool/wizard/entry_factories.h"
#include "editor/core/namespaces.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/file_widget.h"
#include "editor/widgets/values/value_factories.h"
#include "xmlhelper/dom.h"
#include <memory>
#include <vector>
#include <QVBoxLayout>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

// A null element gives false, so a walk along the siblings can end here without a check of its
// own.
bool named(const DOMElement *e, const std::string &local) {
  return e && Plexary::wrapElement(e)->getTagName() == JORVAKFLEX % local;
}

// One entry: property rows whose inner widgets write into elements the entry makes itself.
class EntryWidget : public Widget {
  public:
    EntryWidget() {
      layout = new QVBoxLayout;
      layout->setContentsMargins(0, 0, 0, 0);
      setLayout(layout);
    }
    DOMElement *writeXMLFile(DOMNode *parent, DOMNode *ref) override {
      for (std::size_t i = 0; i < rows.size(); ++i) {
        // An optional row that is switched off leaves no element at all; an empty one would switch
        // the row on again when read.
        if (rows[i]->isCheckable() && !rows[i]->isActive())
          continue;
        DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(JORVAKFLEX % names[i]);
        rows[i]->getWidgetVirtual()->writeXMLFile(e, nullptr);
        // With a null `ref` the DOM appends, so the elements keep the order of the rows in either
        // case.
        parent->insertBefore(e, ref);
      }
      // There is no single element that stands for the entry.
      return nullptr;
    }

  protected:
    // Rows and names are filled in pairs, and the order of the calls is the order of the elements
    // in the file. The row belongs to the widget tree through the layout; `rows` holds plain
    // pointers.
    ExtWidget *add(const QString &label, const std::string &xml, Widget *value, bool optional = false) {
      auto *row = new ExtWidget(label, value, optional, false, JORVAKFLEX % xml);
      layout->addWidget(row);
      rows.push_back(row);
      names.push_back(xml);
      return row;
    }
    // The entry owns the factory and the choice widget gets the plain pointer. Each call needs a
    // factory of its own, because a second `unique_ptr` to the same one would delete it twice.
    Widget *choice(WidgetFactory *f) {
      factories.emplace_back(f);
      return new ChoiceWidget(f, QBoxLayout::RightToLeft, 5);
    }
    Widget *variableVector() {
      return choice(new VecSizeVarWidgetFactory(1, 1, 100, 1, UnitLists(3), UnitIndices(3, 0), false, false, true, "0"));
    }
    std::vector<ExtWidget *> rows;
    std::vector<std::string> names;

  private:
    QVBoxLayout *layout;
    std::vector<std::unique_ptr<WidgetFactory>> factories;
};

class ElementDataEntry : public EntryWidget {
  public:
    ElementDataEntry() {
      // The inner quotes are part of the value, as the types are written as string literals.
      add("Element type", "elementType",
          new TextChoiceWidget({"\"C3D10\"", "\"C3D15\"", "\"C3D20\"", "\"C3D20R\""}, 0, true));
      add("Elements", "elements", new FileWidget("", "Element file", "ASCII files (*.asc);;All files (*.*)", 0, true));
    }
    DOMElement *initializeUsingXML(DOMElement *element) override {
      rows[0]->getWidgetVirtual()->initializeUsingXML(element);
      DOMElement *e = element->getNextElementSibling();
      // If the element is absent, the sibling is returned unconsumed, since it may already start
      // the next entry.
      if (named(e, "elements")) {
        rows[1]->getWidgetVirtual()->initializeUsingXML(e);
        e = e->getNextElementSibling();
      }
      return e;
    }
};

class BoundaryConditionEntry : public EntryWidget {
  public:
    BoundaryConditionEntry() {
      add("Boundary node numbers", "boundaryNodeNumbers", variableVector());
      add("Constrained degrees of freedom", "constrainedDegreesOfFreedom", variableVector());
    }
    DOMElement *initializeUsingXML(DOMElement *element) override {
      rows[0]->getWidgetVirtual()->initializeUsingXML(element);
      DOMElement *e = element->getNextElementSibling();
      if (!e)
        return nullptr;
      // The second element is taken by position, not by name, so the two must be written as a
      // pair.
      rows[1]->getWidgetVirtual()->initializeUsingXML(e);
      return e->getNextElementSibling();
    }
};

class InterfaceEntry : public EntryWidget {
  public:
    InterfaceEntry() {
      add("Interface node numbers", "interfaceNodeNumbers", variableVector());
      add("Weighting factors for interface nodes", "weightingFactorsForInterfaceNodes", variableVector(), true);
      add("Reduce to single interface node", "reduceToSingleInterfaceNode", choice(new BoolWidgetFactory("0")), true);
      add("Degrees of freedom of single inteface node", "degreesOfFreedomOfSingleInterfaceNode", variableVector(), true);
      add("Single interface node number", "singleInterfaceNodeNumber",
          choice(new ScalarWidgetFactory("1", UnitLists(2), UnitIndices(2, 0), "0")), true);
      // Index 4 below selects "m" for each of the three unit lists.
      const QStringList length{"mum", "mm", "cm", "dm", "m", "km"};
      add("Position of reference node", "positionOfReferenceNode",
          choice(new VecWidgetFactory(3, UnitLists(3, length), UnitIndices(3, 4), false, false, true)), true);
    }
    DOMElement *initializeUsingXML(DOMElement *element) override {
      rows[0]->getWidgetVirtual()->initializeUsingXML(element);
      DOMElement *e = element->getNextElementSibling();
      // One pass in row order: `e` moves on only when its name matches, so optional elements may
      // be absent but not reordered. With just the second and fourth optional elements present,
      // the others are skipped and the sibling after the fourth is returned.
      for (std::size_t i = 1; i < rows.size(); ++i)
        if (named(e, names[i])) {
          // Without this the value would be read but dropped at the next write, which skips
          // inactive rows.
          rows[i]->setActive(true);
          rows[i]->getWidgetVirtual()->initializeUsingXML(e);
          e = e->getNextElementSibling();
        }
      return e;
    }
};

template<class Entry>
class EntryFactory : public WidgetFactory {
  public:
    // Only the pointer is kept, so the name must outlive the factory; the string literals passed
    // below do.
    explicit EntryFactory(const char *first_) : first(first_) {}
    // The list takes the entry into its own stack.
    Widget *createWidget(int) override { return new Entry; }
    Plexary::FQN getXMLName(int) const override { return JORVAKFLEX % first; }

  private:
    const char *first;
};

}

// Each call returns a new factory as a plain pointer, and the parent argument is not used.
WidgetFactory *finiteElementsDataFactory(QWidget *) { return new EntryFactory<ElementDataEntry>("elementType"); }
WidgetFactory *boundaryConditionFactory(QWidget *) { return new EntryFactory<BoundaryConditionEntry>("boundaryNodeNumbers"); }
WidgetFactory *cmsDataFactory(QWidget *) { return new EntryFactory<InterfaceEntry>("interfaceNodeNumbers"); }

}
