#ifndef JORVAKGUI_WIDGETS_LAWS_LAW_WIDGETS_H
#define JORVAKGUI_WIDGETS_LAWS_LAW_WIDGETS_H

// The force, impact and friction laws of the kernel, one widget each. The laws without
// properties are empty elements; a Newton impact holds its restitution coefficient, a Coulomb
// law its friction coefficient, a Stribeck law its friction function of the relative velocity
// "v", and a regularized law its force function (kept in the family base). Every law takes
// the link's element and the dialog's widget, the creators' signature; the parent widget only
// reaches the function factories.

#include "editor/widgets/ext_widget.h"
#include "editor/widgets/laws/law_kinds.h"

namespace JorvakGUI {

//! A law with one property of its own, read and written after its family base's.
template<class Kind>
class LawWithProperty : public Kind {
  public:
    using Kind::Kind;
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override {
      Kind::initializeUsingXML(element);
      if (property)
        property->initializeUsingXML(element);
      return element;
    }
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override {
      xercesc::DOMElement *e = Kind::writeXMLFile(parent, ref);
      if (property)
        property->writeXMLFile(e, nullptr);
      return e;
    }
    ExtWidget *getProperty() const { return property; }

  protected:
    ExtWidget *property = nullptr;
};

#define JORVAKGUI_LAW(Class, Kind, xml, display) JORVAKGUI_LAW_IDENTITY(Class, Kind, JORVAK, xml, display)

// The laws that are their family base under a name of their own.
#define JORVAKGUI_PLAIN_LAW(Class, Kind, xml, display)                                                             \
  class JORVAKGUI_EXPORT Class : public Kind {                                                                     \
    public:                                                                                                        \
      explicit Class(Element *element = nullptr) : Kind(element) {}                                               \
      JORVAKGUI_LAW(Class, Kind, xml, display)                                                                     \
  };
JORVAKGUI_PLAIN_LAW(BilateralConstraintWidget, GeneralizedForceLawWidget, "BilateralConstraint", "Bilateral constraint")
JORVAKGUI_PLAIN_LAW(UnilateralConstraintWidget, GeneralizedForceLawWidget, "UnilateralConstraint",
                    "Unilateral constraint")
JORVAKGUI_PLAIN_LAW(BilateralImpactWidget, GeneralizedImpactLawWidget, "BilateralImpact", "Bilateral impact")
#undef JORVAKGUI_PLAIN_LAW

// The laws whose own property is built by their constructor.
#define JORVAKGUI_PROPERTY_LAW(Class, Base, Kind, xml, display)                                                    \
  class JORVAKGUI_EXPORT Class : public Base {                                                                     \
    public:                                                                                                        \
      Class(Element *element, QWidget *parent);                                                                    \
      JORVAKGUI_LAW(Class, Kind, xml, display)                                                                     \
  };

JORVAKGUI_PROPERTY_LAW(RegularizedBilateralConstraintWidget, GeneralizedForceLawWidget, GeneralizedForceLawWidget,
                       "RegularizedBilateralConstraint", "Regularized bilateral constraint")
JORVAKGUI_PROPERTY_LAW(RegularizedUnilateralConstraintWidget, GeneralizedForceLawWidget, GeneralizedForceLawWidget,
                       "RegularizedUnilateralConstraint", "Regularized unilateral constraint")
JORVAKGUI_PROPERTY_LAW(UnilateralNewtonImpactWidget, LawWithProperty<GeneralizedImpactLawWidget>,
                       GeneralizedImpactLawWidget, "UnilateralNewtonImpact", "Unilateral Newton impact")

JORVAKGUI_PROPERTY_LAW(PlanarCoulombFrictionWidget, LawWithProperty<FrictionForceLawWidget>, FrictionForceLawWidget,
                       "PlanarCoulombFriction", "Planar Coulomb friction")
JORVAKGUI_PROPERTY_LAW(SpatialCoulombFrictionWidget, LawWithProperty<FrictionForceLawWidget>, FrictionForceLawWidget,
                       "SpatialCoulombFriction", "Spatial Coulomb friction")
JORVAKGUI_PROPERTY_LAW(PlanarStribeckFrictionWidget, LawWithProperty<FrictionForceLawWidget>, FrictionForceLawWidget,
                       "PlanarStribeckFriction", "Planar Stribeck friction")
JORVAKGUI_PROPERTY_LAW(SpatialStribeckFrictionWidget, LawWithProperty<FrictionForceLawWidget>, FrictionForceLawWidget,
                       "SpatialStribeckFriction", "Spatial Stribeck friction")
JORVAKGUI_PROPERTY_LAW(RegularizedPlanarFrictionWidget, FrictionForceLawWidget, FrictionForceLawWidget,
                       "RegularizedPlanarFriction", "Regularized planar friction")
JORVAKGUI_PROPERTY_LAW(RegularizedSpatialFrictionWidget, FrictionForceLawWidget, FrictionForceLawWidget,
                       "RegularizedSpatialFriction", "Regularized spatial friction")

JORVAKGUI_PROPERTY_LAW(PlanarCoulombImpactWidget, LawWithProperty<FrictionImpactLawWidget>, FrictionImpactLawWidget,
                       "PlanarCoulombImpact", "Planar Coulomb impact")
JORVAKGUI_PROPERTY_LAW(SpatialCoulombImpactWidget, LawWithProperty<FrictionImpactLawWidget>, FrictionImpactLawWidget,
                       "SpatialCoulombImpact", "Spatial Coulomb impact")
JORVAKGUI_PROPERTY_LAW(PlanarStribeckImpactWidget, LawWithProperty<FrictionImpactLawWidget>, FrictionImpactLawWidget,
                       "PlanarStribeckImpact", "Planar Stribeck impact")
JORVAKGUI_PROPERTY_LAW(SpatialStribeckImpactWidget, LawWithProperty<FrictionImpactLawWidget>, FrictionImpactLawWidget,
                       "SpatialStribeckImpact", "Spatial Stribeck impact")
#undef JORVAKGUI_PROPERTY_LAW

}

#endif
