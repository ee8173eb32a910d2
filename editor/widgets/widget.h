#ifndef JORVAKGUI_WIDGETS_WIDGET_H
#define JORVAKGUI_WIDGETS_WIDGET_H

// The base of every property widget and the factory interface of alternatives. A widget reads
// its part of a model element's XML (initializeUsingXML: non-null when it found its data) and
// writes it into a parent before a reference node (null appends); widgetChanged travels up
// from any widget to its dialog. Nested widgets are reached through getWidgetVirtual.

#include "editor/core/export.h"
#include "editor/core/namespaces.h"
#include "editor/core/tree_item_data.h"
#include <stdexcept>
#include <QWidget>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

namespace JorvakGUI {

class Element;

class JORVAKGUI_EXPORT Widget : public QWidget, public ObjectFactoryBase {
    Q_OBJECT
  public:
    Widget() = default;
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    virtual void updateWidget() {}
    virtual void resize_(int, int) {}
    virtual xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *) { return nullptr; }
    virtual xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *, xercesc::DOMNode * = nullptr) { return nullptr; }
    virtual int getStretchHint() const { return 0; }
    virtual QString getXMLComment(xercesc::DOMElement *) { return QString(); }
    virtual void setXMLComment(const QString &, xercesc::DOMNode *) {}
    virtual Widget *getWidgetVirtual() const { return nullptr; }
    virtual Widget *getWidgetVirtual(int) const { return nullptr; }
    //! Why what the user typed cannot be written (text that does not parse), empty when it can;
    //! a dialog refuses to apply while any of its widgets has one (editErrorIn).
    virtual QString getEditError() const { return QString(); }

    static QString getTypeStatic() { return "Widget"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % "Widget"; }
    //! ("Widget", Widget): the root of every widget's type path.
    static const TypePath &getTypePathStatic() { return typePathOf<Widget, ObjectFactoryBase>(); }

    //! The first widget of type T on the chain of getWidgetVirtual() from this widget (this
    //! one not examined). Throws std::runtime_error "No child widget of specified type found!"
    //! when the chain ends without one; with `nullIfNone`, a widget that wraps nothing gives
    //! null instead.
    template<class T, bool nullIfNone = false> T *getFirstWidget() const {
      Widget *w = getWidgetVirtual();
      if (!w && nullIfNone)
        return nullptr;
      for (; w; w = w->getWidgetVirtual())
        if (auto *t = dynamic_cast<T *>(w))
          return t;
      throw std::runtime_error("No child widget of specified type found!");
    }

  signals:
    void widgetChanged();
};

//! The first edit error of the widget or of a widget inside it, in creation order; empty
//! when everything can be written.
JORVAKGUI_EXPORT QString editErrorIn(const QWidget *root);
//! The same, and the widget that has it in `at` (null when none has one).
JORVAKGUI_EXPORT QString editErrorIn(const QWidget *root, const Widget *&at);

//! The alternatives of a choice or the entries of a list, by index.
class JORVAKGUI_EXPORT WidgetFactory {
  public:
    virtual ~WidgetFactory() = default;
    //! A new widget of alternative i (below getSize), owned by the caller.
    virtual Widget *createWidget(int i) = 0;
    virtual QString getName(int) const { return QString(); }
    virtual int getSize() const { return 0; }
    virtual int getDefaultIndex() const { return 0; }
    virtual int getFallbackIndex() const { return getDefaultIndex(); }
    //! Three quarters of the application font's pixel size, truncated.
    virtual int getMargin() const;
    virtual Plexary::FQN getXMLName(int) const { return Plexary::FQN(); }

    //! The element the widgets made here compute their references from (functions: the
    //! owning element or the enclosing function's anchor); null unless set.
    Element *element = nullptr;
};

}

#endif
