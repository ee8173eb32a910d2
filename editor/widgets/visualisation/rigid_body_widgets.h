#ifndef JORVAKGUI_WIDGETS_VISUALISATION_RIGID_BODY_WIDGETS_H
#define JORVAKGUI_WIDGETS_VISUALISATION_RIGID_BODY_WIDGETS_H

// The rigid-body shapes of the visualisation vocabulary, each a GLMRRigidBodyWidget and the
// rows of its shape (written after the rigid-body children, as the vocabulary orders them),
// the compound body (a list of bodies) and GLMRRigidBodyWidgetFactory, the choice of shape by
// qualified name: an element of a kind it does not offer goes to the raw-XML fallback, which
// writes it back unchanged.

#include "editor/widgets/visualisation/glmr_widgets.h"
#include "editor/widgets/visualisation/property_rows.h"
#include <memory>
#include <vector>

namespace JorvakGUI {

class ListWidget;

#define JORVAKGUI_SHAPE(Class)                                                                                         \
  class JORVAKGUI_EXPORT Class : public GLMRRigidBodyWidget {                                                          \
    public:                                                                                                            \
      Class(const QString &name, const Plexary::FQN &xmlName);                                                         \
  };
JORVAKGUI_SHAPE(CubeWidget)
JORVAKGUI_SHAPE(CuboidWidget)
JORVAKGUI_SHAPE(SphereWidget)
JORVAKGUI_SHAPE(CylinderWidget)
JORVAKGUI_SHAPE(FrustumWidget)
//! Winding rule, height and every contour of the element (one or more).
JORVAKGUI_SHAPE(ExtrusionWidget)
JORVAKGUI_SHAPE(CylindricalGearWidget)
JORVAKGUI_SHAPE(IvBodyWidget)
#undef JORVAKGUI_SHAPE

//! The rigid-body level alone.
class JORVAKGUI_EXPORT InvisibleBodyWidget : public GLMRRigidBodyWidget {
  public:
    using GLMRRigidBodyWidget::GLMRRigidBodyWidget;
};

class JORVAKGUI_EXPORT GLMRRigidBodyWidgetFactory : public NamedWidgetFactory {
  public:
    GLMRRigidBodyWidgetFactory();
    //! A new widget of kind i (0 … 9 named by the local name and the counter, which then
    //! counts on; 10 the raw-XML fallback); null past them.
    Widget *createWidget(int i) override;
    int getDefaultIndex() const override { return 1; }
    int getFallbackIndex() const override { return 10; }

  private:
    int count = 1;
};

//! A body made of bodies: each entry a choice of its own factory's kinds, written after the
//! compound's own rigid-body children.
class JORVAKGUI_EXPORT CompoundRigidBodyWidget : public GLMRRigidBodyWidget {
  public:
    CompoundRigidBodyWidget(const QString &name, const Plexary::FQN &xmlName);
    ~CompoundRigidBodyWidget() override;
    //! The bodies are the elements after the last rigid-body child (all of them without one).
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    ListWidget *getBodies() const { return bodies; }

  private:
    std::unique_ptr<GLMRRigidBodyWidgetFactory> factory;
    ListWidget *bodies;
};

}

#endif
