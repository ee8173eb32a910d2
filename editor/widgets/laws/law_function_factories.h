#ifndef JORVAKGUI_WIDGETS_LAWS_LAW_FUNCTION_FACTORIES_H
#define JORVAKGUI_WIDGETS_LAWS_LAW_FUNCTION_FACTORIES_H

// The force functions a regularized law offers: the linear regularized constraint of its kind,
// or for friction the linear regularized Coulomb and Stribeck laws and a symbolic function of
// the relative velocity "gd" (the friction's dimension) and the normal force "laN". The last
// alternative of each keeps a function of any other class.

#include "editor/widgets/functions/function_factories.h"

namespace JorvakGUI {

class JORVAKGUI_EXPORT RegularizedBilateralConstraintFunctionFactory : public FunctionWidgetFactory {
  public:
    RegularizedBilateralConstraintFunctionFactory();
    Widget *createWidget(int i) override;
    int getFallbackIndex() const override { return 1; }
};

class JORVAKGUI_EXPORT RegularizedUnilateralConstraintFunctionFactory : public FunctionWidgetFactory {
  public:
    RegularizedUnilateralConstraintFunctionFactory();
    Widget *createWidget(int i) override;
    int getFallbackIndex() const override { return 1; }
};

class JORVAKGUI_EXPORT FrictionFunctionFactory : public FunctionWidgetFactory {
  public:
    //! n: the dimension of the friction force, 1 planar, 2 spatial.
    FrictionFunctionFactory(Element *element, int n, QWidget *parent);
    Widget *createWidget(int i) override;
    int getFallbackIndex() const override { return 3; }

  private:
    int n;
};

}

#endif
