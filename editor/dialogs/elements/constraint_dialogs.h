#ifndef JORVAKGUI_DIALOGS_ELEMENTS_CONSTRAINT_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_CONSTRAINT_DIALOGS_H

// The generalized constraints' dialogs: a dependent rigid body follows independent ones (by
// ratios, one by one, or by a function). Every row carries a comment button; the
// "Visualization" tab stays empty.

#include "editor/dialogs/elements/element_property_dialog.h"

namespace JorvakGUI {

class JORVAKGUI_EXPORT ConstraintPropertyDialog : public ElementPropertyDialog {
    Q_OBJECT
  public:
    using ElementPropertyDialog::ElementPropertyDialog;
};

class JORVAKGUI_EXPORT MechanicalConstraintPropertyDialog : public ConstraintPropertyDialog {
    Q_OBJECT
  public:
    using ConstraintPropertyDialog::ConstraintPropertyDialog;
};

class JORVAKGUI_EXPORT GeneralizedConstraintPropertyDialog : public MechanicalConstraintPropertyDialog {
    Q_OBJECT
  public:
    explicit GeneralizedConstraintPropertyDialog(Element *constraint);
};

class JORVAKGUI_EXPORT GeneralizedGearConstraintPropertyDialog : public GeneralizedConstraintPropertyDialog {
    Q_OBJECT
  public:
    explicit GeneralizedGearConstraintPropertyDialog(Element *constraint);
};

class JORVAKGUI_EXPORT GeneralizedDualConstraintPropertyDialog : public GeneralizedConstraintPropertyDialog {
    Q_OBJECT
  public:
    explicit GeneralizedDualConstraintPropertyDialog(Element *constraint);
};

class JORVAKGUI_EXPORT GeneralizedConnectionConstraintPropertyDialog : public GeneralizedDualConstraintPropertyDialog {
    Q_OBJECT
  public:
    using GeneralizedDualConstraintPropertyDialog::GeneralizedDualConstraintPropertyDialog;
};

class JORVAKGUI_EXPORT GeneralizedPositionConstraintPropertyDialog : public GeneralizedDualConstraintPropertyDialog {
    Q_OBJECT
  public:
    explicit GeneralizedPositionConstraintPropertyDialog(Element *constraint);
};

//! The initial state and a general, state- or time-dependent constraint function, of which
//! the first one present is read and only that one is written.
class JORVAKGUI_EXPORT GeneralizedVelocityConstraintPropertyDialog : public GeneralizedDualConstraintPropertyDialog {
    Q_OBJECT
  public:
    explicit GeneralizedVelocityConstraintPropertyDialog(Element *constraint);
    //! Says in the status bar and on standard error that it does nothing yet.
    void updateWidget() override;
};

class JORVAKGUI_EXPORT GeneralizedAccelerationConstraintPropertyDialog
  : public GeneralizedDualConstraintPropertyDialog {
    Q_OBJECT
  public:
    explicit GeneralizedAccelerationConstraintPropertyDialog(Element *constraint);
};

//! Dependent bodies on two sides, an independent body and the two frames the joint connects,
//! with the frame of reference and the force and moment directions.
class JORVAKGUI_EXPORT JointConstraintPropertyDialog : public MechanicalConstraintPropertyDialog {
    Q_OBJECT
  public:
    explicit JointConstraintPropertyDialog(Element *constraint);
    //! A change of a body list changes nothing else.
    void updateWidget() override {}
};

//! A frame whose translation and rotation follow functions of time.
class JORVAKGUI_EXPORT InverseKinematicsConstraintPropertyDialog : public ConstraintPropertyDialog {
    Q_OBJECT
  public:
    explicit InverseKinematicsConstraintPropertyDialog(Element *constraint);
};

}

#endif
