#ifndef JORVAKGUI_WIDGETS_VISUALISATION_ENVIRONMENT_WIDGET_H
#define JORVAKGUI_WIDGETS_VISUALISATION_ENVIRONMENT_WIDGET_H

// The environments of a system solver: the kind EnvironmentWidget writes the element of its
// class; JorvakEnvironmentWidget edits the kernel's own environment, the acceleration of
// gravity and the static visualisation objects drawn fixed in the world.

#include "editor/widgets/widget.h"
#include <memory>

namespace JorvakGUI {

class ExtWidget;
class ListWidget;
class GLMRRigidBodyWidgetFactory;

class JORVAKGUI_EXPORT EnvironmentWidget : public Widget {
  public:
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    //! Reads nothing; returns the element.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override { return element; }
    //! Inserts the element named getXMLType() before `ref`.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    static QString getTypeStatic() { return "Environment"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % "Environment"; }
    static const TypePath &getTypePathStatic() { return typePathOf<EnvironmentWidget, Widget>(); }
};

class JORVAKGUI_EXPORT JorvakEnvironmentWidget : public EnvironmentWidget {
  public:
    JorvakEnvironmentWidget();
    ~JorvakEnvironmentWidget() override;
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    ExtWidget *getGravity() const { return gravity; }
    ExtWidget *getObjectsRow() const { return objects; }
    ListWidget *getObjects() const { return objectList; }

    static QString getTypeStatic() { return "Jorvak environment"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % "JorvakEnvironment"; }
    static const TypePath &getTypePathStatic() { return typePathOf<JorvakEnvironmentWidget, EnvironmentWidget>(); }

  private:
    //! Shared by the object entries (one counter names them all).
    std::unique_ptr<GLMRRigidBodyWidgetFactory> bodies;
    ExtWidget *gravity, *objects;
    ListWidget *objectList;
};

}

#endif
