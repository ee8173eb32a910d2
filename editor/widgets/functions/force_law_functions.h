#ifndef JORVAKGUI_WIDGETS_FUNCTIONS_FORCE_LAW_FUNCTIONS_H
#define JORVAKGUI_WIDGETS_FUNCTIONS_FORCE_LAW_FUNCTIONS_H

// The force-law functions of spring-dampers, regularized constraints and regularized
// friction, and the factories of a spring-damper's force function and of a constraint
// function. The characteristic curves inside them take the law as their parent.

#include "editor/widgets/functions/elementary_functions.h"
#include <QStringList>

namespace JorvakGUI {

//! "N/mm", "N/m".
JORVAKGUI_EXPORT QStringList stiffnessUnits();
//! "N*s/m".
JORVAKGUI_EXPORT QStringList dampingUnits();

#define JORVAKGUI_LAW_FUNCTION_TYPE(Class, xml, display)                                                          \
  Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }                                          \
  QString getType() const override { return getTypeStatic(); }                                                     \
  static QString getTypeStatic() { return display; }                                                               \
  static Plexary::FQN getXMLTypeStatic() { return JORVAK % xml; }                                                  \
  static const TypePath &getTypePathStatic() { return typePathOf<Class, FunctionWidget>(); }

//! A stiffness coefficient (N/m by default) and a damping coefficient (N*s/m).
class JORVAKGUI_EXPORT SpringDamperCoefficientsWidget : public PropertyFunctionWidget {
  public:
    SpringDamperCoefficientsWidget();

  protected:
    //! With the first values shown for a new law (texts in the default units).
    SpringDamperCoefficientsWidget(const QString &stiffness, const QString &damping);
};

class JORVAKGUI_EXPORT LinearSpringDamperForceWidget : public SpringDamperCoefficientsWidget {
  public:
    JORVAKGUI_FUNCTION_TYPE(LinearSpringDamperForceWidget, "LinearSpringDamperForce")
};

class JORVAKGUI_EXPORT NonlinearSpringDamperForceWidget : public PropertyFunctionWidget {
  public:
    NonlinearSpringDamperForceWidget(Element *element, QWidget *parent);
    JORVAKGUI_FUNCTION_TYPE(NonlinearSpringDamperForceWidget, "NonlinearSpringDamperForce")
};

class JORVAKGUI_EXPORT LinearElasticFunctionWidget : public PropertyFunctionWidget {
  public:
    //! With varSize the user sets the stiffness matrix's size.
    explicit LinearElasticFunctionWidget(bool varSize = false);
    JORVAKGUI_FUNCTION_TYPE(LinearElasticFunctionWidget, "LinearElasticFunction")
    //! A defined damping matrix takes the stiffness matrix's size (while that is literal).
    void updateWidget() override;
    void resize_(int m, int n) override;
};

class JORVAKGUI_EXPORT LinearRegularizedBilateralConstraintWidget : public SpringDamperCoefficientsWidget {
  public:
    // A constraint without stiffness holds nothing (the run refuses it): a new one starts stiff.
    LinearRegularizedBilateralConstraintWidget() : SpringDamperCoefficientsWidget("1e5", "100") {}
    JORVAKGUI_LAW_FUNCTION_TYPE(LinearRegularizedBilateralConstraintWidget, "LinearRegularizedBilateralConstraint",
                                "Linear regularized bilateral constraint")
};

class JORVAKGUI_EXPORT LinearRegularizedUnilateralConstraintWidget : public SpringDamperCoefficientsWidget {
  public:
    // A constraint without stiffness holds nothing (the run refuses it): a new one starts stiff.
    LinearRegularizedUnilateralConstraintWidget() : SpringDamperCoefficientsWidget("1e5", "100") {}
    JORVAKGUI_LAW_FUNCTION_TYPE(LinearRegularizedUnilateralConstraintWidget, "LinearRegularizedUnilateralConstraint",
                                "Linear regularized unilateral constraint")
};

class JORVAKGUI_EXPORT LinearRegularizedCoulombFrictionWidget : public PropertyFunctionWidget {
  public:
    LinearRegularizedCoulombFrictionWidget();
    JORVAKGUI_LAW_FUNCTION_TYPE(LinearRegularizedCoulombFrictionWidget, "LinearRegularizedCoulombFriction",
                                "Linear regularized Coulomb friction")
};

class JORVAKGUI_EXPORT LinearRegularizedStribeckFrictionWidget : public PropertyFunctionWidget {
  public:
    LinearRegularizedStribeckFrictionWidget(Element *element, QWidget *parent);
    JORVAKGUI_LAW_FUNCTION_TYPE(LinearRegularizedStribeckFrictionWidget, "LinearRegularizedStribeckFriction",
                                "Linear regularized Stribeck friction")
};

#undef JORVAKGUI_LAW_FUNCTION_TYPE

//! Linear elastic, linear and nonlinear spring-damper forces, symbolic of ("s", "sd"), unknown;
//! default "Linear spring damper force", fallback "Unknown function".
class JORVAKGUI_EXPORT SpringDamperWidgetFactory : public FunctionWidgetFactory {
  public:
    SpringDamperWidgetFactory(Element *element, bool varSize = false, QWidget *parent = nullptr);
    Widget *createWidget(int i) override;
    int getDefaultIndex() const override { return 1; }
    int getFallbackIndex() const override { return 4; }

  private:
    bool varSize;
};

//! The general, state dependent and time dependent constraint functions, each a choice of
//! functions of its own signature; default and fallback "State dependent constraint function".
class JORVAKGUI_EXPORT ConstraintWidgetFactory : public FunctionWidgetFactory {
  public:
    ConstraintWidgetFactory(Element *element, QWidget *parent = nullptr);
    Widget *createWidget(int i) override;
    int getDefaultIndex() const override { return 1; }
};

}

#endif
