// The force-law, friction, impact-law and tyre-model widgets and their registrations. Their
// constructors take what the widgets will need: the parent element and the parent widget, the
// parent element alone, or nothing.
#include "editor/widgets/widget_kinds.h"

// The constructors only name pointers to this type in their parameter lists, so a declaration is
// enough and the full Qt header is not needed here.
class QWidget;

namespace JorvakGUI {

// Defines one widget class and, in an unnamed namespace, a global object that registers it during
// static initialization, so no other code has to call anything. The instance methods forward to
// the static ones, which lets type name and label be had without an object and keeps both answers
// the same. `xml` must be a string literal or other operand of JORVAK %, while `display` is the
// readable label. The remaining arguments become the constructor's parameter list; they are
// unnamed and unused, and leaving them out gives a default constructor.
#define JORVAKGUI_WIDGET_SHELL(Class, Kind, xml, display, ...)                                                     \
  class Class : public Kind {                                                                                      \
    public:                                                                                                        \
      explicit Class(__VA_ARGS__) {}                                                                               \
      Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }                                      \
      QString getType() const override { return getTypeStatic(); }                                                 \
      static QString getTypeStatic() { return display; }                                                           \
      static Plexary::FQN getXMLTypeStatic() { return JORVAK % xml; }                                              \
      static const TypePath &getTypePathStatic() { return typePathOf<Class, Kind>(); }                             \
  };                                                                                                               \
  namespace {                                                                                                      \
  RegObjectFactory<Class> reg##Class;                                                                              \
  }
// Registers the UnknownWidget of one kind in the same way. `Kind` is pasted into the variable
// name, so GeneralizedForceLawWidget gives regUnknownGeneralizedForceLawWidget. It must therefore
// be a plain identifier without a namespace prefix, and a second use for the same kind in this
// file would be a redefinition.
#define JORVAKGUI_REGISTER_UNKNOWN(Kind)                                                                           \
  namespace {                                                                                                      \
  RegObjectFactory<UnknownWidget<Kind>> regUnknown##Kind;                                                          \
  }

// Each block below lists the classes of one base kind and closes with that kind's unknown widget.
// Objects in one source file are initialized in the order of their definitions, so a block's named
// classes are registered before its unknown one. The classes lie outside the unnamed namespace, so
// their names must be unique in the whole of JorvakGUI. To add a law, give one more entry with its
// base, tag, label and constructor parameters; this first one yields the tag BilateralConstraint,
// the label "Bilateral constraint" and a constructor taking an Element pointer.
JORVAKGUI_WIDGET_SHELL(BilateralConstraintWidget, GeneralizedForceLawWidget, "BilateralConstraint",
                       "Bilateral constraint", Element *)
JORVAKGUI_WIDGET_SHELL(RegularizedBilateralConstraintWidget, GeneralizedForceLawWidget,
                       "RegularizedBilateralConstraint", "Regularized bilateral constraint", Element *, QWidget *)
JORVAKGUI_WIDGET_SHELL(UnilateralConstraintWidget, GeneralizedForceLawWidget, "UnilateralConstraint",
                       "Unilateral constraint", Element *)
JORVAKGUI_WIDGET_SHELL(RegularizedUnilateralConstraintWidget, GeneralizedForceLawWidget,
                       "RegularizedUnilateralConstraint", "Regularized unilateral constraint", Element *, QWidget *)
JORVAKGUI_REGISTER_UNKNOWN(GeneralizedForceLawWidget)

JORVAKGUI_WIDGET_SHELL(PlanarCoulombFrictionWidget, FrictionForceLawWidget, "PlanarCoulombFriction",
                       "Planar Coulomb friction", Element *, QWidget *)
JORVAKGUI_WIDGET_SHELL(PlanarStribeckFrictionWidget, FrictionForceLawWidget, "PlanarStribeckFriction",
                       "Planar Stribeck friction", Element *, QWidget *)
JORVAKGUI_WIDGET_SHELL(RegularizedPlanarFrictionWidget, FrictionForceLawWidget, "RegularizedPlanarFriction",
                       "Regularized planar friction", Element *, QWidget *)
JORVAKGUI_WIDGET_SHELL(SpatialCoulombFrictionWidget, FrictionForceLawWidget, "SpatialCoulombFriction",
                       "Spatial Coulomb friction", Element *, QWidget *)
JORVAKGUI_WIDGET_SHELL(SpatialStribeckFrictionWidget, FrictionForceLawWidget, "SpatialStribeckFriction",
                       "Spatial Stribeck friction", Element *, QWidget *)
JORVAKGUI_WIDGET_SHELL(RegularizedSpatialFrictionWidget, FrictionForceLawWidget, "RegularizedSpatialFriction",
                       "Regularized spatial friction", Element *, QWidget *)
JORVAKGUI_REGISTER_UNKNOWN(FrictionForceLawWidget)

JORVAKGUI_WIDGET_SHELL(BilateralImpactWidget, GeneralizedImpactLawWidget, "BilateralImpact", "Bilateral impact",
                       Element *)
JORVAKGUI_WIDGET_SHELL(UnilateralNewtonImpactWidget, GeneralizedImpactLawWidget, "UnilateralNewtonImpact",
                       "Unilateral Newton impact", Element *, QWidget *)
JORVAKGUI_REGISTER_UNKNOWN(GeneralizedImpactLawWidget)

JORVAKGUI_WIDGET_SHELL(PlanarCoulombImpactWidget, FrictionImpactLawWidget, "PlanarCoulombImpact",
                       "Planar Coulomb impact", Element *, QWidget *)
JORVAKGUI_WIDGET_SHELL(PlanarStribeckImpactWidget, FrictionImpactLawWidget, "PlanarStribeckImpact",
                       "Planar Stribeck impact", Element *, QWidget *)
JORVAKGUI_WIDGET_SHELL(SpatialCoulombImpactWidget, FrictionImpactLawWidget, "SpatialCoulombImpact",
                       "Spatial Coulomb impact", Element *, QWidget *)
JORVAKGUI_WIDGET_SHELL(SpatialStribeckImpactWidget, FrictionImpactLawWidget, "SpatialStribeckImpact",
                       "Spatial Stribeck impact", Element *, QWidget *)
JORVAKGUI_REGISTER_UNKNOWN(FrictionImpactLawWidget)

JORVAKGUI_WIDGET_SHELL(MagicFormulaSharpWidget, TyreModelWidget, "MagicFormulaSharp", "Magic Formula Sharp")
JORVAKGUI_WIDGET_SHELL(MagicFormula62Widget, TyreModelWidget, "MagicFormula62", "Magic Formula 62")
JORVAKGUI_REGISTER_UNKNOWN(TyreModelWidget)

}
