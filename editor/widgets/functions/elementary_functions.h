#ifndef JORVAKGUI_WIDGETS_FUNCTIONS_ELEMENTARY_FUNCTIONS_H
#define JORVAKGUI_WIDGETS_FUNCTIONS_ELEMENTARY_FUNCTIONS_H

// The scalar functions with a fixed set of parameters: constant, linear, quadratic,
// polynomial, sinusoidal, modulo, bounded, limited, signum, identity, absolute value and
// Fourier series, and the factories of the limited function and the Fourier coefficients.

#include "editor/widgets/functions/function_widget.h"

namespace JorvakGUI {

class ChoiceWidget;

#define JORVAKGUI_FUNCTION_TYPE(Class, xml)                                                                        \
  Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }                                          \
  QString getType() const override { return getTypeStatic(); }                                                     \
  static QString getTypeStatic() { return "dummy"; }                                                               \
  static Plexary::FQN getXMLTypeStatic() { return JORVAK % xml; }                                                  \
  static const TypePath &getTypePathStatic() { return typePathOf<Class, FunctionWidget>(); }

//! A function whose parameters are its property rows, read and written in order.
class JORVAKGUI_EXPORT PropertyFunctionWidget : public FunctionWidget {
  public:
    using FunctionWidget::FunctionWidget;
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override { return readProperties(element); }
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode * = nullptr) override {
      return writeProperties(parent);
    }
    //! The i-th property row.
    ExtWidget *getProperty(int i) const;
};

class JORVAKGUI_EXPORT ConstantFunctionWidget : public PropertyFunctionWidget {
  public:
    ConstantFunctionWidget();
    JORVAKGUI_FUNCTION_TYPE(ConstantFunctionWidget, "ConstantFunction")
};
class JORVAKGUI_EXPORT LinearFunctionWidget : public PropertyFunctionWidget {
  public:
    LinearFunctionWidget();
    JORVAKGUI_FUNCTION_TYPE(LinearFunctionWidget, "LinearFunction")
};
class JORVAKGUI_EXPORT QuadraticFunctionWidget : public PropertyFunctionWidget {
  public:
    QuadraticFunctionWidget();
    JORVAKGUI_FUNCTION_TYPE(QuadraticFunctionWidget, "QuadraticFunction")
};
class JORVAKGUI_EXPORT PolynomFunctionWidget : public PropertyFunctionWidget {
  public:
    PolynomFunctionWidget();
    JORVAKGUI_FUNCTION_TYPE(PolynomFunctionWidget, "PolynomFunction")
};
class JORVAKGUI_EXPORT SinusoidalFunctionWidget : public PropertyFunctionWidget {
  public:
    SinusoidalFunctionWidget();
    JORVAKGUI_FUNCTION_TYPE(SinusoidalFunctionWidget, "SinusoidalFunction")
};
class JORVAKGUI_EXPORT ModuloFunctionWidget : public PropertyFunctionWidget {
  public:
    ModuloFunctionWidget();
    JORVAKGUI_FUNCTION_TYPE(ModuloFunctionWidget, "ModuloFunction")
};
class JORVAKGUI_EXPORT BoundedFunctionWidget : public PropertyFunctionWidget {
  public:
    BoundedFunctionWidget();
    JORVAKGUI_FUNCTION_TYPE(BoundedFunctionWidget, "BoundedFunction")
};

class JORVAKGUI_EXPORT LimitedFunctionWidget : public PropertyFunctionWidget {
  public:
    explicit LimitedFunctionWidget(WidgetFactory *factory);
    void resize_(int m, int n) override;
    JORVAKGUI_FUNCTION_TYPE(LimitedFunctionWidget, "LimitedFunction")
};

class JORVAKGUI_EXPORT SignumFunctionWidget : public FunctionWidget {
  public:
    JORVAKGUI_FUNCTION_TYPE(SignumFunctionWidget, "SignumFunction")
};
class JORVAKGUI_EXPORT IdentityFunctionWidget : public FunctionWidget {
  public:
    JORVAKGUI_FUNCTION_TYPE(IdentityFunctionWidget, "IdentityFunction")
};
class JORVAKGUI_EXPORT AbsoluteValueFunctionWidget : public FunctionWidget {
  public:
    JORVAKGUI_FUNCTION_TYPE(AbsoluteValueFunctionWidget, "AbsoluteValueFunction")
};

class JORVAKGUI_EXPORT FourierFunctionWidget : public PropertyFunctionWidget {
  public:
    FourierFunctionWidget();
    //! The coefficients follow the result size m ("ab": m + 1 columns; "a and b": b as a).
    void resize_(int m, int n) override;
    ChoiceWidget *getCoefficients() const { return choice; }
    JORVAKGUI_FUNCTION_TYPE(FourierFunctionWidget, "FourierFunction")

  private:
    ChoiceWidget *choice;
};

class JORVAKGUI_EXPORT LimitedFunctionWidgetFactory : public WidgetFactory {
  public:
    explicit LimitedFunctionWidgetFactory(WidgetFactory *factory_) : factory(factory_) {}
    Widget *createWidget(int i) override { return i == 0 ? new LimitedFunctionWidget(factory) : nullptr; }
    QString getName(int) const override { return "Limited function"; }
    int getSize() const override { return 1; }
    Plexary::FQN getXMLName(int) const override { return JORVAK % "LimitedFunction"; }

  private:
    WidgetFactory *factory;
};

class JORVAKGUI_EXPORT FourierFunctionWidgetFactory : public WidgetFactory {
  public:
    Widget *createWidget(int i) override;
    QString getName(int i) const override { return i == 0 ? "a and b" : "ab"; }
    int getSize() const override { return 2; }
    Plexary::FQN getXMLName(int i) const override { return JORVAK % (i == 0 ? "a" : "ab"); }
};

class JORVAKGUI_EXPORT CoefficientWidgetFactory : public WidgetFactory {
  public:
    Widget *createWidget(int i) override;
};

}

#endif
