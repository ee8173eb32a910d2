#ifndef JORVAKGUI_WIDGETS_FUNCTIONS_FUNCTION_WIDGET_H
#define JORVAKGUI_WIDGETS_FUNCTIONS_FUNCTION_WIDGET_H

// The base of the widgets of the kernel's function classes: it writes the function's element
// (its properties then write inside it), carries the argument sizes, and owns the path anchor
// from which references inside the function are computed, one level below the element that
// owns the function (nested functions add a level each).

#include "editor/core/element.h"
#include "editor/widgets/widget.h"
#include <memory>
#include <vector>

class QVBoxLayout;

namespace JorvakGUI {

class ExtWidget;

//! The anchor of a function: a place in the element tree, nothing more. It takes no ID and is
//! not entered in the window's element registry.
class JORVAKGUI_EXPORT Function : public Element {
  public:
    Function();
    ~Function() override;
};

class JORVAKGUI_EXPORT FunctionWidget : public Widget {
  public:
    enum VarType { scalar = 0, fixedVector, variableVector };

    explicit FunctionWidget(Element *parent = nullptr);
    ~FunctionWidget() override;

    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    static QString getTypeStatic() { return "Function"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % "Function"; }
    static const TypePath &getTypePathStatic() { return typePathOf<FunctionWidget, Widget>(); }

    //! Reads nothing; takes every element.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override { return element; }
    //! The function's element, before `ref` (appended for null).
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;

    virtual int getArg1Size() const { return 1; }
    virtual int getArg2Size() const { return 1; }
    virtual void setArg1Size(int) {}
    virtual void setArg2Size(int) {}

    Function *getFunctionElement() const { return functionElement; }

  protected:
    //! A vertical layout without margins for the properties.
    QVBoxLayout *propertyLayout();
    //! Adds a property row to the layout and to the rows read and written in order.
    ExtWidget *addProperty(ExtWidget *property);
    //! Keeps a factory for the widget's lifetime (the choices over it do not own it).
    template<class F> F *keep(F *factory) {
      factories.emplace_back(factory);
      return factory;
    }
    //! The rows in reading and writing order; the parameters' reading and writing below.
    std::vector<Widget *> properties;
    xercesc::DOMElement *readProperties(xercesc::DOMElement *element);
    xercesc::DOMElement *writeProperties(xercesc::DOMNode *parent);

    Function *functionElement;

  private:
    QVBoxLayout *layout = nullptr;
    std::vector<std::unique_ptr<WidgetFactory>> factories;
};

//! A scalar property of a function: mode 5, combo right, no units, placeholder "0".
JORVAKGUI_EXPORT ExtWidget *scalarProperty(const QString &label, const std::string &xml, const QString &value,
                                           bool optional);

}

#endif
