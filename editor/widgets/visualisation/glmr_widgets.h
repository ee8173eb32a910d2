#ifndef JORVAKGUI_WIDGETS_VISUALISATION_GLMR_WIDGETS_H
#define JORVAKGUI_WIDGETS_VISUALISATION_GLMR_WIDGETS_H

// The bases of the widgets that edit a visualisation object (an element of the visualisation
// vocabulary held by a model element), one level each:
//   GLMRObjectWidget                the object element and its name;
//   GLMRBodyWidget                  the attributes pointSize and lineWidth;
//   GLMRDynamicColoredObjectWidget  minimalColorValue, maximalColorValue, diffuseColor,
//                                   transparency (the only row defined at first);
//   GLMRRigidBodyWidget             initialTranslation, initialRotation, scaleFactor.
// Each level appends its rows below its base's, and the rows read and write in that order, so
// that the children come in the vocabulary's order. A read object keeps its name and the
// attributes no level models (enable, drawMethod, …); the name given at construction only
// names a new object. The widgets edit XML only and never talk to the viewer.

#include "editor/widgets/widget.h"
#include "xmlhelper/dom.h"
#include <memory>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace JorvakGUI {

class ExtWidget;

class JORVAKGUI_EXPORT GLMRObjectWidget : public Widget {
  public:
    //! An empty XML name writes no element: the levels above write into the parent.
    GLMRObjectWidget(const QString &name, const Plexary::FQN &xmlName);
    //! Takes the object's name and its attributes that no level models; returns the element.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Inserts the object element before `ref` (the parent itself for an empty XML name).
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;

    const QString &getObjectName() const { return name; }
    const Plexary::FQN &getObjectXMLName() const { return xmlName; }

    static QString getTypeStatic() { return "Object visualisation"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % "GLMRObject"; }
    static const TypePath &getTypePathStatic() { return typePathOf<GLMRObjectWidget, Widget>(); }

  protected:
    //! The bare kind of the raw-XML fallback: no name ("NOTSET"), no element, no rows.
    GLMRObjectWidget() : GLMRObjectWidget("NOTSET", Plexary::FQN()) {}

  private:
    QString name;
    Plexary::FQN xmlName;
    std::vector<std::pair<Plexary::FQN, QString>> otherAttributes;
};

class JORVAKGUI_EXPORT GLMRBodyWidget : public GLMRObjectWidget {
  public:
    GLMRBodyWidget(const QString &name, const Plexary::FQN &xmlName);
    //! The attributes, then every row of every level in order; returns the element.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Appends the object element (`ref` is not used) with the defined attributes and rows.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    QVBoxLayout *propertyLayout() const { return rowLayout; }
    //! The rows below the two attributes, base levels first.
    const std::vector<ExtWidget *> &getRows() const { return rows; }

  protected:
    GLMRBodyWidget() = default;
    //! A level that reads and writes child elements itself keeps none it does not model.
    void keepNoUnmodelledChildren() { keepUnmodelled = false; }
    //! Appends a row to the layout and to the rows read and written.
    ExtWidget *add(ExtWidget *row);
    //! Appends a row to the layout only (a level that reads and writes it itself).
    ExtWidget *show(ExtWidget *row);

  private:
    QVBoxLayout *rowLayout = nullptr;
    ExtWidget *pointSize = nullptr, *lineWidth = nullptr;
    std::vector<ExtWidget *> rows;
    //! Child elements that no row models, copied as read, each with the name of the modelled
    //! element it stood before (empty: at the end); written back there.
    bool keepUnmodelled = true;
    std::unique_ptr<xercesc::DOMDocument, Plexary::DOMNodeReleaser> unmodelled;
    std::vector<Plexary::FQN> unmodelledBefore;
};

class JORVAKGUI_EXPORT GLMRDynamicColoredObjectWidget : public GLMRBodyWidget {
  public:
    GLMRDynamicColoredObjectWidget(const QString &name, const Plexary::FQN &xmlName);

  protected:
    GLMRDynamicColoredObjectWidget() = default;
};

class JORVAKGUI_EXPORT GLMRRigidBodyWidget : public GLMRDynamicColoredObjectWidget {
  public:
    GLMRRigidBodyWidget(const QString &name, const Plexary::FQN &xmlName);
    //! The row "Initial translation".
    ExtWidget *getInitialTranslation() const { return initialTranslation; }

    static QString getTypeStatic() { return "Rigid body visualisation"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % "GLMRRigidBody"; }
    static const TypePath &getTypePathStatic() { return typePathOf<GLMRRigidBodyWidget, GLMRObjectWidget>(); }

  protected:
    GLMRRigidBodyWidget() = default;

  private:
    ExtWidget *initialTranslation = nullptr;
};

}

#endif
