#ifndef JORVAKGUI_WIDGETS_FUNCTIONS_FUNCTION_WIDGET_H
#define JORVAKGUI_WIDGETS_FUNCTIONS_FUNCTION_WIDGET_H

// The base of the widgets of the kernel's function classes: it writes the function's element
// (its properties then write inside it), carries the argument sizes, and owns the path anchor
// from which references inside the function are computed, one level below the element that
// owns the function (nested functions add a level each).

#include "editor/core/element.h"
#include "editor/widgets/choice_widget.h"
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
    QVBoxLayout *propertyBox = nullptr;
    std::vector<std::unique_ptr<WidgetFactory>> factories;
};

//! Writes a slot's failure to standard error ("Error: " and the message): an exception must not
//! travel through Qt's event loop.
JORVAKGUI_EXPORT void reportSlotFailure(const std::exception &e);
//! Runs the work of a slot, its failure reported as reportSlotFailure does.
template<class F> void guardedSlot(F &&work) {
  try {
    work();
  } catch (const std::exception &e) {
    reportSlotFailure(e);
  }
}

//! A scalar property of a function: mode 5, combo right, no units, placeholder "0".
JORVAKGUI_EXPORT ExtWidget *scalarProperty(const QString &label, const std::string &xml, const QString &value,
                                           bool optional);
//! A value property over `factory` (mode 5, combo right), element `xml` in `ns`.
JORVAKGUI_EXPORT ExtWidget *valueProperty(const QString &label, const std::string &xml, WidgetFactory *factory,
                                          bool optional, const Namespace &ns = JORVAK);
//! A mandatory function property: a choice over `factory` (top to bottom, by the tag of the
//! property's child), element `xml` in the kernel namespace.
JORVAKGUI_EXPORT ExtWidget *functionProperty(const QString &label, const std::string &xml, WidgetFactory *factory);

//! A choice (top to bottom, by the tag of the element's child) that owns its factory.
class JORVAKGUI_EXPORT OwningChoiceWidget : public ChoiceWidget {
  public:
    explicit OwningChoiceWidget(WidgetFactory *f) : ChoiceWidget(f, QBoxLayout::TopToBottom, 0), factory(f) {}

  private:
    std::unique_ptr<WidgetFactory> factory;
};

//! A factory of function classes by display name and XML name, with the element the widgets
//! it makes compute their references from and the dialog they belong to.
class JORVAKGUI_EXPORT FunctionWidgetFactory : public WidgetFactory {
  public:
    QString getName(int i) const override { return name[i]; }
    int getSize() const override { return static_cast<int>(name.size()); }
    Plexary::FQN getXMLName(int i) const override { return xmlName[i]; }

  protected:
    FunctionWidgetFactory(Element *element_, QWidget *parent_) : parent(parent_) { element = element_; }
    void add(const QString &display, const Plexary::FQN &xml) {
      name.push_back(display);
      xmlName.push_back(xml);
    }
    //! Whether i names an alternative.
    bool has(int i) const { return i >= 0 && i < getSize(); }

    std::vector<QString> name;
    std::vector<Plexary::FQN> xmlName;
    QWidget *parent;
};

}

#endif
