#ifndef JORVAKGUI_WIDGETS_WIDGET_KINDS_H
#define JORVAKGUI_WIDGETS_WIDGET_KINDS_H

// The kinds of the property widgets the object factory keeps lists of, and UnknownWidget<K>,
// the fallback widget of kind K for an element no registered class of K knows. The widget
// classes are shells until their widget units complete them.

#include "editor/core/namespaces.h"
#include "editor/core/object_factory.h"

namespace JorvakGUI {

#define JORVAKGUI_WIDGET_KIND(Class, xml, display)                                                                 \
  class JORVAKGUI_EXPORT Class : public ObjectFactoryBase {                                                        \
    public:                                                                                                        \
      Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }                                      \
      QString getType() const override { return getTypeStatic(); }                                                 \
      static QString getTypeStatic() { return display; }                                                           \
      static Plexary::FQN getXMLTypeStatic() { return JORVAK % xml; }                                              \
      static const TypePath &getTypePathStatic() { return typePathOf<Class, ObjectFactoryBase>(); }                \
  };

JORVAKGUI_WIDGET_KIND(FunctionWidget, "Function", "Function")
JORVAKGUI_WIDGET_KIND(GravityFunctionWidget, "GravityFunction", "Gravity function")
JORVAKGUI_WIDGET_KIND(GeneralizedForceLawWidget, "GeneralizedForceLaw", "Generalized force law")
JORVAKGUI_WIDGET_KIND(FrictionForceLawWidget, "FrictionForceLaw", "Friction force law")
JORVAKGUI_WIDGET_KIND(GeneralizedImpactLawWidget, "GeneralizedImpactLaw", "Generalized impact law")
JORVAKGUI_WIDGET_KIND(FrictionImpactLawWidget, "FrictionImpactLaw", "Friction impact law")
JORVAKGUI_WIDGET_KIND(TyreModelWidget, "TyreModel", "Tyre model")
JORVAKGUI_WIDGET_KIND(EnvironmentWidget, "Environment", "Environment")
JORVAKGUI_WIDGET_KIND(GLMRRigidBodyWidget, "GLMRRigidBody", "Rigid body visualisation")
JORVAKGUI_WIDGET_KIND(GLMRObjectWidget, "GLMRObject", "Object visualisation")

#undef JORVAKGUI_WIDGET_KIND

//! The fallback widget of kind K: "Unknown" and K's element name, "Unknown " and K's name.
template<class K>
class UnknownWidget : public K {
  public:
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    static QString getTypeStatic() { return "Unknown " + K::getTypeStatic(); }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % ("Unknown" + K::getXMLTypeStatic().second); }
    static const TypePath &getTypePathStatic() { return typePathOf<UnknownWidget<K>, K>(); }
};

}

#endif
