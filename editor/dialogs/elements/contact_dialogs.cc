#include "editor/dialogs/elements/contact_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/core/kinds.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/laws/law_kinds.h"
#include "editor/widgets/reference_widgets.h"
#include "editor/widgets/widget_kinds.h"
#include "editor/widgets/xml_text.h"
#include "xmlhelper/dom.h"
#include <algorithm>
#include <map>
#include <string>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

template<class K>
ExtWidget *sharedLaw(const QString &label, const char *xml, bool optional) {
  WidgetFactory *f = Rows::shared(QString("law:") + typeid(K).name(), [] { return new WidgetFactoryFor<K>; });
  auto *row = new ExtWidget(label, new ChoiceWidget(f, QBoxLayout::TopToBottom, 0), optional, false, JORVAK % xml);
  row->setObjectName(label);
  return row;
}

// Ticked, an impact law opens at the one the contact runs without it: the impact law its
// set-valued force law makes (a Coulomb law's with its friction coefficient). A regularized or
// Stribeck force law makes none; the row then opens as it is.
void openAtTheImpactLawRun(ExtWidget *forceRow, ExtWidget *impactRow) {
  static const std::map<std::string, std::string> impactOf{
    {"BilateralConstraint", "BilateralImpact"},
    {"UnilateralConstraint", "UnilateralNewtonImpact"},
    {"PlanarCoulombFriction", "PlanarCoulombImpact"},
    {"SpatialCoulombFriction", "SpatialCoulombImpact"},
  };
  QObject::connect(impactRow, &ExtWidget::clicked, impactRow, [forceRow, impactRow](bool defined) {
    auto *force = dynamic_cast<ChoiceWidget *>(forceRow->getWidgetVirtual());
    auto *impact = dynamic_cast<ChoiceWidget *>(impactRow->getWidgetVirtual());
    if (!defined || !force || !impact || (forceRow->isCheckable() && !forceRow->isActive()))
      return;
    const auto kind = impactOf.find(force->getWidgetFactory()->getXMLName(force->getIndex()).second);
    if (kind == impactOf.end())
      return;
    for (int i = 0; i < impact->getWidgetFactory()->getSize(); ++i)
      if (impact->getWidgetFactory()->getXMLName(i) == JORVAK % kind->second) {
        auto doc = scratchDocument();
        DOMElement *law = doc->createElement(Plexary::X() % "law");
        doc->appendChild(law);
        force->getWidgetVirtual()->writeXMLFile(law);
        impact->takeKind(i, law->getFirstElementChild());
        return;
      }
  });
}

// The contours, both laws in normal direction and both in tangential direction.
void contactRows(PropertyDialog *d, Element *contact, bool tangentialOptional,
                 const std::function<void(ExtWidget *)> &add) {
  add(Rows::widget("Connections", new ConnectElementsWidget<Contour, Contour>(2, contact, d), JORVAK % "connect",
                   false));
  ExtWidget *normalForce = sharedLaw<GeneralizedForceLawWidget>("Normal force law", "normalForceLaw", false);
  ExtWidget *normalImpact = sharedLaw<GeneralizedImpactLawWidget>("Normal impact law", "normalImpactLaw", true);
  ExtWidget *tangentialForce = functionRow("Tangential force law", new WidgetFactoryFor<FrictionForceLawWidget>(contact, d),
                                           JORVAK % "tangentialForceLaw", tangentialOptional);
  ExtWidget *tangentialImpact = functionRow("Tangential impact law",
                                            new WidgetFactoryFor<FrictionImpactLawWidget>(contact, d),
                                            JORVAK % "tangentialImpactLaw", true);
  openAtTheImpactLawRun(normalForce, normalImpact);
  openAtTheImpactLawRun(tangentialForce, tangentialImpact);
  for (ExtWidget *row : {normalForce, normalImpact, tangentialForce, tangentialImpact})
    add(row);
}

// The contact search's starting point: a vector, as the kernel reads it, ticked at what leaving
// it out runs. A contact's opens empty (each pair starts from its own values, and a guess of
// another size is refused by the pairs that take one), a tyre contact's at the two zero road
// parameters.
ExtWidget *initialGuess(int size) {
  return Rows::choice("Initial guess",
                      Rows::shared("initial guess " + QString::number(size),
                                   [size] { return new VecSizeVarWidgetFactory(size, std::min(size, 1)); }),
                      JORVAK % "initialGuess", true);
}

ExtWidget *tolerance() { return Rows::scalar("Tolerance", JORVAK % "tolerance", "1e-10", QStringList(), 0, true); }

}

ContactPropertyDialog::ContactPropertyDialog(Element *contact) : LinkPropertyDialog(contact) {
  addTab("Kinetics", 1);
  addTab("Extra", 3);
  contactRows(this, contact, true, [this](ExtWidget *r) { addRow("Kinetics", r); });
  addRow("Extra", Rows::boolean("Global search", JORVAK % "globalSearch", "0", true));
  addRow("Extra", Rows::boolean("Initial global search", JORVAK % "initialGlobalSearch", "0", true));
  addRow("Extra", initialGuess(0));
  addRow("Extra", tolerance());
  // -1 keeps the pair's own number of contact points, as leaving the row out does (1 would
  // leave a cuboid on a plane with one of its corners).
  addRow("Extra", Rows::scalar("Maximum number of contacts", JORVAK % "maximumNumberOfContacts", "-1", QStringList(),
                               0, true));
}

DiskContactPropertyDialog::DiskContactPropertyDialog(Element *contact) : LinkPropertyDialog(contact) {
  addTab("Kinetics", 1);
  contactRows(this, contact, false, [this](ExtWidget *r) { addRow("Kinetics", r); });
}

TyreContactPropertyDialog::TyreContactPropertyDialog(Element *contact) : LinkPropertyDialog(contact) {
  addTab("Kinetics", 1);
  addTab("Extra", 3);
  addRow("Kinetics", Rows::widget("Connections", new ConnectElementsWidget<Contour, Contour>(2, contact, this),
                                  JORVAK % "connect", false));
  addRow("Kinetics", sharedLaw<TyreModelWidget>("Tyre model", "tyreModel", false));
  addRow("Extra", initialGuess(2));
  addRow("Extra", tolerance());
}

namespace {
const bool installed = installDialogs({
  JORVAKGUI_DIALOG_MAKER(ContactPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(DiskContactPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(TyreContactPropertyDialog),
});
}

}
