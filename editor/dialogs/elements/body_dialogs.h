#ifndef JORVAKGUI_DIALOGS_ELEMENTS_BODY_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_BODY_DIALOGS_H

// The dialogs of objects, bodies and rigid bodies. An object has its generalized initial
// position and velocity, whose size a derived dialog keeps at the number of coordinates its
// kinematics imply (updateWidget: on a change of the rows involved and on "Resize"); a body its
// frame of reference, both before the containers. A rigid body's own rows (mass, inertia,
// kinematics, drawing) follow its containers, before the settings of its frame C.

#include "editor/dialogs/elements/element_property_dialog.h"
#include <QStringList>

namespace JorvakGUI {

class ExtWidget;

//! "mg", "g", "kg", "t" ("kg" at 2).
JORVAKGUI_EXPORT QStringList massUnits();
//! "g*mm^2", "kg*mm^2", "kg*m^2" ("kg*m^2" at 2).
JORVAKGUI_EXPORT QStringList inertiaUnits();
//! The first argument's size of a kinematics row's function: 0 while the row is off, shows the
//! time dependent form `timeIndex` or holds no function.
JORVAKGUI_EXPORT int kinematicCoordinates(const ExtWidget *row, int timeIndex);

class JORVAKGUI_EXPORT ObjectPropertyDialog : public ElementPropertyDialog {
    Q_OBJECT
  public:
    explicit ObjectPropertyDialog(Element *object);
    //! Resizes the initial position, then the initial velocity.
    void updateWidget() override;
    virtual void resizeGeneralizedPosition() {}
    virtual void resizeGeneralizedVelocity() {}

  protected:
    ExtWidget *q0, *u0;
};

class JORVAKGUI_EXPORT BodyPropertyDialog : public ObjectPropertyDialog {
    Q_OBJECT
  public:
    explicit BodyPropertyDialog(Element *body);
    //! The object's and body's rows before `ref` or, without one, the frames.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;

  protected:
    ExtWidget *frameOfReference;
};

class JORVAKGUI_EXPORT RigidBodyPropertyDialog : public BodyPropertyDialog {
    Q_OBJECT
  public:
    explicit RigidBodyPropertyDialog(Element *body);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *parent) override;
    //! The body's part before the frames; the own rows after the contours container.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    void resizeGeneralizedPosition() override;
    void resizeGeneralizedVelocity() override;
    //! The number of generalized positions the kinematics imply.
    int getqRelSize() const;
    //! A new body drawn as a cube: its edge (in m), where it is drawn as the cube it starts as.
    void drawNewBodyAt(double edge);

  private:
    ExtWidget *translation, *rotation, *translationDependentRotation, *drawing;
    std::vector<ExtWidget *> rigidRows;
};

}

#endif
