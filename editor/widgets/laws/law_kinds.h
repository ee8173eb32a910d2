#ifndef JORVAKGUI_WIDGETS_LAWS_LAW_KINDS_H
#define JORVAKGUI_WIDGETS_LAWS_LAW_KINDS_H

// The five families of constitutive laws a link holds (generalized force and impact laws,
// friction force and impact laws, tyre models): the kinds the object factory keeps lists of,
// and the bases of every law widget. A law is one element named after its class; the four law
// families own an anchor below the link, from which references inside their functions are
// computed, and the regularized laws keep their force function in the base.

#include "editor/widgets/functions/function_widget.h"
#include <memory>
#include <vector>

namespace JorvakGUI {

class ExtWidget;

#define JORVAKGUI_LAW_IDENTITY(Class, Base, ns, xml, display)                                                      \
  Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }                                          \
  QString getType() const override { return getTypeStatic(); }                                                     \
  static QString getTypeStatic() { return display; }                                                               \
  static Plexary::FQN getXMLTypeStatic() { return ns % xml; }                                                      \
  static const TypePath &getTypePathStatic() { return typePathOf<Class, Base>(); }

//! What the four law families share: the anchor and the optional function property. Writing
//! inserts the law element before `ref` and lets the function write into it; reading takes
//! every element (a missing property stays as it was).
class JORVAKGUI_EXPORT LawWidget : public Widget {
  public:
    //! The anchor's parent is `element` (null for a placeholder).
    explicit LawWidget(Element *element = nullptr);
    ~LawWidget() override;
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;

    //! The place of the law in the element tree, one level below the link (no ID).
    Function *getLawElement() const { return lawElement; }
    //! The regularized laws' force function property, null for the others.
    ExtWidget *getFunctionProperty() const { return function; }

  protected:
    //! Keeps a factory for the widget's lifetime (the choices over it do not own it).
    template<class F> F *keep(F *factory) {
      factories.emplace_back(factory);
      return factory;
    }
    //! Adds a row to the widget's layout (made on first use, Qt's default margins).
    ExtWidget *addRow(ExtWidget *row);

    Function *lawElement;
    ExtWidget *function = nullptr;

  private:
    std::vector<std::unique_ptr<WidgetFactory>> factories;
};

class JORVAKGUI_EXPORT GeneralizedForceLawWidget : public LawWidget {
  public:
    using LawWidget::LawWidget;
    JORVAKGUI_LAW_IDENTITY(GeneralizedForceLawWidget, Widget, JORVAK, "GeneralizedForceLaw", "Generalized force law")
};
class JORVAKGUI_EXPORT GeneralizedImpactLawWidget : public LawWidget {
  public:
    using LawWidget::LawWidget;
    JORVAKGUI_LAW_IDENTITY(GeneralizedImpactLawWidget, Widget, JORVAK, "GeneralizedImpactLaw",
                           "Generalized impact law")
};
class JORVAKGUI_EXPORT FrictionForceLawWidget : public LawWidget {
  public:
    using LawWidget::LawWidget;
    JORVAKGUI_LAW_IDENTITY(FrictionForceLawWidget, Widget, JORVAK, "FrictionForceLaw", "Friction force law")
};
class JORVAKGUI_EXPORT FrictionImpactLawWidget : public LawWidget {
  public:
    using LawWidget::LawWidget;
    JORVAKGUI_LAW_IDENTITY(FrictionImpactLawWidget, Widget, JORVAK, "FrictionImpactLaw", "Friction impact law")
};

//! The base of the tyre models: writing inserts the model's element before `ref`; it reads
//! nothing.
class JORVAKGUI_EXPORT TyreModelWidget : public Widget {
  public:
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    JORVAKGUI_LAW_IDENTITY(TyreModelWidget, Widget, JORVAK, "TyreModel", "Tyre model")
};

}

#endif
