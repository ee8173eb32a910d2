#ifndef JORVAKGUI_WIDGETS_FUNCTIONS_COMBINATOR_FUNCTIONS_H
#define JORVAKGUI_WIDGETS_FUNCTIONS_COMBINATOR_FUNCTIONS_H

// Functions made of functions: a composite (an outer function of one or two inner ones), a
// vector of scalar components, a piecewise defined function and a continued function. Their
// inner choices take the combinator as their parent: each level of nesting adds a step up to
// the references made inside. A combinator owns the factories it is given.

#include "editor/widgets/functions/elementary_functions.h"

namespace JorvakGUI {

class ListWidget;

//! The two forms of a composite's inner part: "1 inner function" (innerFunction) and
//! "2 inner functions" (innerFunctions, a fixed list of two). Does not own `factory`.
class JORVAKGUI_EXPORT CompositeFunctionWidgetFactory : public WidgetFactory {
  public:
    explicit CompositeFunctionWidgetFactory(WidgetFactory *factory_) : factory(factory_) {}
    Widget *createWidget(int i) override;
    QString getName(int i) const override { return i == 0 ? "1 inner function" : "2 inner functions"; }
    int getSize() const override { return 2; }
    int getMargin() const override { return 0; }
    Plexary::FQN getXMLName(int i) const override { return JORVAK % (i == 0 ? "innerFunction" : "innerFunctions"); }

  private:
    WidgetFactory *factory;
};

class JORVAKGUI_EXPORT CompositeFunctionWidget : public FunctionWidget {
  public:
    //! `fo2` may be null (no two-argument outer functions offered); takes the factories.
    CompositeFunctionWidget(WidgetFactory *fo1, WidgetFactory *fo2, WidgetFactory *fi);
    JORVAKGUI_FUNCTION_TYPE(CompositeFunctionWidget, "CompositeFunction")
    //! The inner functions take the outer function's argument size as their result size.
    void updateWidget() override;
    void resize_(int m, int n) override;
    //! The inner part first (it decides the outer choices), then the outer function.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! outerFunction, then innerFunction or innerFunctions; in the order read, when read.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    //! The inner functions' argument size; 1 for an empty list of inner functions.
    int getArg1Size() const override;
    //! The outer choices of the number of inner functions shown (one-argument outer functions
    //! without a two-argument factory); the outer function stays while its choices do.
    void updateFunctionFactory();
    ChoiceWidget *getOuter() const;
    ChoiceWidget *getInner() const { return inner; }

  private:
    int outerArgSize() const;
    WidgetFactory *fo1, *fo2;
    ExtWidget *outer;
    ChoiceWidget *inner;
    bool innerFirst = false;
};

class JORVAKGUI_EXPORT VectorValuedFunctionWidget : public PropertyFunctionWidget {
  public:
    //! Takes the factory; the user changes the number of components only for a
    //! variableVector result.
    VectorValuedFunctionWidget(WidgetFactory *factory, int retSize, VarType retType);
    JORVAKGUI_FUNCTION_TYPE(VectorValuedFunctionWidget, "VectorValuedFunction")
    //! m components.
    void resize_(int m, int n) override;
    ListWidget *getComponents() const;
};

class JORVAKGUI_EXPORT PiecewiseDefinedFunctionWidget : public PropertyFunctionWidget {
  public:
    //! Takes the factory of the pieces' functions.
    explicit PiecewiseDefinedFunctionWidget(WidgetFactory *factory);
    JORVAKGUI_FUNCTION_TYPE(PiecewiseDefinedFunctionWidget, "PiecewiseDefinedFunction")
    void resize_(int m, int n) override;
    ListWidget *getPieces() const;
};

class JORVAKGUI_EXPORT ContinuedFunctionWidget : public PropertyFunctionWidget {
  public:
    //! Takes both factories.
    ContinuedFunctionWidget(WidgetFactory *factoryF, WidgetFactory *factoryR);
    JORVAKGUI_FUNCTION_TYPE(ContinuedFunctionWidget, "ContinuedFunction")
    //! The function m x n, the continuation rule n x n.
    void resize_(int m, int n) override;
};

}

#endif
