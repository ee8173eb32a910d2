#ifndef JORVAKGUI_WIDGETS_WIDGET_KINDS_H
#define JORVAKGUI_WIDGETS_WIDGET_KINDS_H

// The kinds of the property widgets the object factory keeps lists of, and UnknownWidget<K>,
// the fallback widget of kind K for an element no registered class of K knows: it shows the
// whole element as XML text and writes it back from that text, so that XML the editor cannot
// model survives a dialog. The kinds are the bases in functions/, laws/ and visualisation/.

#include "editor/core/namespaces.h"
#include "editor/core/object_factory.h"
#include "editor/widgets/widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/xml_editor_widget.h"
#include "editor/widgets/xml_text.h"
#include "editor/widgets/functions/function_widget.h"
#include "editor/widgets/functions/gravity_signal_functions.h"
#include "editor/widgets/laws/law_kinds.h"
#include "editor/widgets/visualisation/environment_widget.h"
#include "editor/widgets/visualisation/glmr_widgets.h"
#include <type_traits>
#include <QTextEdit>
#include <QVBoxLayout>
#include <xercesc/dom/DOMDocument.hpp>

namespace JorvakGUI {

//! The fallback widget of kind K: "Unknown" and K's element name, "Unknown " and K's name.
//! Writing puts the element the text holds where the element read stood; when the text does
//! not parse (reported by the XML editor) it writes the element as last read, or nothing when
//! it has read none, so that an edit gone wrong never leaves an empty placeholder behind.
template<class K>
class UnknownWidget : public K {
  public:
    UnknownWidget() : tagName(Plexary::jorvakXMLURI, "Type") {
      // A kind that is itself a widget with properties (the gravity function) shows none here.
      for (QWidget *w : this->template findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete w;
      if constexpr (std::is_base_of_v<FunctionWidget, K>)
        this->properties.clear();
      delete this->layout();
      auto *layout = new QVBoxLayout;
      layout->setContentsMargins(0, 0, 0, 0);
      this->setLayout(layout);
      editor = new XMLEditorWidget;
      editor->setBlankWritesNothing(true);
      xmlEditor = new ExtWidget("XML Editor", editor, false, false, Plexary::FQN(), false);
      layout->addWidget(xmlEditor, 0);
    }
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    static QString getTypeStatic() { return "Unknown " + K::getTypeStatic(); }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % ("Unknown" + K::getXMLTypeStatic().second); }
    static const TypePath &getTypePathStatic() { return typePathOf<UnknownWidget<K>, K>(); }

    //! Takes every element.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override {
      tagName = Plexary::wrapElement(element)->getTagName();
      xmlEditor->initializeUsingXML(element);
      lastRead = editor->getEditor()->toPlainText();
      return element;
    }
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override {
      xercesc::DOMDocument *doc = parent->getOwnerDocument();
      xercesc::DOMElement *placeholder = Plexary::wrapDocument(doc)->createElement(tagName);
      parent->insertBefore(placeholder, ref);
      if (xercesc::DOMElement *e = xmlEditor->writeXMLFile(placeholder, ref))
        return e;
      parent->removeChild(placeholder)->release();
      if (lastRead.isEmpty())
        return nullptr;
      try {
        xercesc::DOMElement *e = parseElement(lastRead, doc);
        parent->insertBefore(e, ref);
        reportEditError("The edited XML of " + getTypeStatic() + " does not parse; the element as read is written.");
        return e;
      } catch (const std::exception &ex) {
        reportEditError(QString::fromStdString(ex.what()));
        return nullptr;
      }
    }
    //! Text that does not parse (none typed is no error: nothing is written then).
    QString getEditError() const override {
      const QString error = editor->getEditError();
      return error.isEmpty() ? error : getTypeStatic() + ": " + error;
    }
    const Plexary::FQN &getTagName() const { return tagName; }
    XMLEditorWidget *getEditor() const { return editor; }

  private:
    Plexary::FQN tagName;
    ExtWidget *xmlEditor;
    XMLEditorWidget *editor;
    QString lastRead;
};

//! The class a new choice over WidgetFactoryFor<K> starts on, by its XML type (none: the
//! fallback).
template<class K> struct DefaultWidgetOf {
    static Plexary::FQN xmlType() { return Plexary::FQN(); }
};
#define JORVAKGUI_DEFAULT_WIDGET(Kind, xml)                                                                         \
  template<> struct DefaultWidgetOf<Kind> {                                                                        \
      static Plexary::FQN xmlType() { return JORVAK % xml; }                                                       \
  };
JORVAKGUI_DEFAULT_WIDGET(GeneralizedImpactLawWidget, "BilateralImpact")
JORVAKGUI_DEFAULT_WIDGET(FrictionImpactLawWidget, "PlanarCoulombImpact")
JORVAKGUI_DEFAULT_WIDGET(FrictionForceLawWidget, "PlanarCoulombFriction")
JORVAKGUI_DEFAULT_WIDGET(GeneralizedForceLawWidget, "BilateralConstraint")
JORVAKGUI_DEFAULT_WIDGET(TyreModelWidget, "MagicFormulaSharp")
JORVAKGUI_DEFAULT_WIDGET(EnvironmentWidget, "JorvakEnvironment")
#undef JORVAKGUI_DEFAULT_WIDGET

//! The alternatives of the widget classes registered for kind K, sorted by display name; the
//! created widgets get the element and parent widget given here. A kind without a registered
//! default class starts on its fallback; an index past the list is never handed out.
template<class K>
class WidgetFactoryFor : public WidgetFactory {
  public:
    explicit WidgetFactoryFor(Element *element_ = nullptr, QWidget *parent_ = nullptr)
      : element(element_), parent(parent_) {}
    //! Null for an index past the list (a kind without registered classes).
    Widget *createWidget(int i) override {
      if (i < 0 || i >= getSize())
        return nullptr;
      return dynamic_cast<Widget *>(list()[i]->allocate(element, parent));
    }
    QString getName(int i) const override { return list()[i]->getType(); }
    Plexary::FQN getXMLName(int i) const override { return list()[i]->getXMLType(); }
    int getSize() const override { return static_cast<int>(list().size()); }
    int getDefaultIndex() const override {
      static const int defaultIndex = [this] {
        const Plexary::FQN d = DefaultWidgetOf<K>::xmlType();
        for (std::size_t i = 0; i < list().size(); ++i)
          if (!d.second.empty() && list()[i]->getXMLType() == d)
            return static_cast<int>(i);
        return getFallbackIndex();
      }();
      return defaultIndex;
    }
    int getFallbackIndex() const override {
      static const int fallBackIndex = [] {
        for (std::size_t i = 0; i < list().size(); ++i)
          if (list()[i]->type == typeid(UnknownWidget<K>))
            return static_cast<int>(i);
        return 0;
      }();
      return fallBackIndex;
    }

  private:
    static const ObjectFactory::Kinds &list() { return ObjectFactory::getInstance()->getAllTypesForContainer<K>(); }
    Element *element;
    QWidget *parent;
};

}

#endif
