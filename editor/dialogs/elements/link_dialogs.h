#ifndef JORVAKGUI_DIALOGS_ELEMENTS_LINK_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_LINK_DIALOGS_H

// The link dialogs' bases (the connected frames or rigid bodies, the frame of reference of a
// floating link, the support frame of a rigid-body link), the choice of one or two rigid bodies,
// and the dialogs of the kinetic excitation, the spring-dampers and the joints. A direction and
// its law or function are switched together by the user's clicks only; reading sets each row
// by itself.

#include "editor/dialogs/elements/element_property_dialog.h"
#include "editor/core/element.h"
#include "editor/widgets/functions/force_law_functions.h"
#include "editor/widgets/widget.h"
#include <initializer_list>
#include <utility>
#include <vector>

namespace JorvakGUI {

class BasicConnectElementsWidget;

//! "1 rigid body" (one row, `ref`) or "2 rigid bodies" (`ref1`, `ref2`); no XML names, so a
//! choice over it reads by trial.
class JORVAKGUI_EXPORT ConnectRigidBodiesWidgetFactory : public WidgetFactory {
  public:
    ConnectRigidBodiesWidgetFactory(Element *element, QWidget *parent);
    Widget *createWidget(int i) override;
    QString getName(int i) const override { return names[i]; }
    int getSize() const override { return static_cast<int>(names.size()); }

  private:
    std::vector<QString> names;
    QWidget *parent;
};

//! The spring-damper functions defaulting to the linear elastic function: a link that acts along
//! several directions or coordinates needs a vector function, which the scalar default is not.
class JORVAKGUI_EXPORT ElasticFunctionFactory : public SpringDamperWidgetFactory {
  public:
    using SpringDamperWidgetFactory::SpringDamperWidgetFactory;
    int getDefaultIndex() const override { return 0; }
};

class JORVAKGUI_EXPORT LinkPropertyDialog : public ElementPropertyDialog {
    Q_OBJECT
  public:
    explicit LinkPropertyDialog(Element *link);
};

class JORVAKGUI_EXPORT MechanicalLinkPropertyDialog : public LinkPropertyDialog {
    Q_OBJECT
  public:
    using LinkPropertyDialog::LinkPropertyDialog;
};

class JORVAKGUI_EXPORT FrameLinkPropertyDialog : public MechanicalLinkPropertyDialog {
    Q_OBJECT
  public:
    explicit FrameLinkPropertyDialog(Element *link);
    //! Notes whether the first frame was read written out as the default.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *parent) override;
    //! A default first frame read written out stays written while its row keeps that text.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    ExtWidget *getConnections() const { return connections; }
    //! The coil radius of a new spring whose frames carry no body drawing of a plain size
    //! (none: the kernel's default, 1 m).
    void drawNewSpringAt(double radius) { newSpringRadius = radius; }

  protected:
    //! A new spring's coil (its row `coilSpring`) is drawn a quarter as wide as the smaller of
    //! the body drawings it connects, when their sizes are plain numbers, else at the radius of
    //! drawNewSpringAt.
    void sizeNewCoilSpring();
    ExtWidget *connections;
    ExtWidget *coilSpring = nullptr;

  private:
    bool defaultWritten = false;
    double newSpringRadius = 0;
};

class JORVAKGUI_EXPORT FixedFrameLinkPropertyDialog : public FrameLinkPropertyDialog {
    Q_OBJECT
  public:
    using FrameLinkPropertyDialog::FrameLinkPropertyDialog;
};

class JORVAKGUI_EXPORT FloatingFrameLinkPropertyDialog : public FrameLinkPropertyDialog {
    Q_OBJECT
  public:
    explicit FloatingFrameLinkPropertyDialog(Element *link);

  protected:
    ExtWidget *refFrame;
};

class JORVAKGUI_EXPORT RigidBodyLinkPropertyDialog : public MechanicalLinkPropertyDialog {
    Q_OBJECT
  public:
    explicit RigidBodyLinkPropertyDialog(Element *link);

  protected:
    ExtWidget *supportFrame;
};

class JORVAKGUI_EXPORT DualRigidBodyLinkPropertyDialog : public RigidBodyLinkPropertyDialog {
    Q_OBJECT
  public:
    explicit DualRigidBodyLinkPropertyDialog(Element *link);
    ExtWidget *getConnections() const { return connections; }

  protected:
    ExtWidget *connections;
};

class JORVAKGUI_EXPORT KineticExcitationPropertyDialog : public FloatingFrameLinkPropertyDialog {
    Q_OBJECT
  public:
    explicit KineticExcitationPropertyDialog(Element *link);
    //! Each active function gets one row per column of its active direction.
    void updateWidget() override;

  private:
    ExtWidget *forceDirection, *forceFunction, *momentDirection, *momentFunction;
};

class JORVAKGUI_EXPORT SpringDamperPropertyDialog : public FixedFrameLinkPropertyDialog {
    Q_OBJECT
  public:
    explicit SpringDamperPropertyDialog(Element *link);
};

class JORVAKGUI_EXPORT DirectionalSpringDamperPropertyDialog : public FloatingFrameLinkPropertyDialog {
    Q_OBJECT
  public:
    explicit DirectionalSpringDamperPropertyDialog(Element *link);
};

class JORVAKGUI_EXPORT IsotropicRotationalSpringDamperPropertyDialog : public FixedFrameLinkPropertyDialog {
    Q_OBJECT
  public:
    explicit IsotropicRotationalSpringDamperPropertyDialog(Element *link);
};

class JORVAKGUI_EXPORT JointPropertyDialog : public FloatingFrameLinkPropertyDialog {
    Q_OBJECT
  public:
    explicit JointPropertyDialog(Element *link);
};

class JORVAKGUI_EXPORT ElasticJointPropertyDialog : public FloatingFrameLinkPropertyDialog {
    Q_OBJECT
  public:
    explicit ElasticJointPropertyDialog(Element *link);
    //! The function is on while a direction is.
    void updateFunctionCheckState();
    //! The function switched on brings the force direction; off, both directions.
    void updateDirectionsCheckState();
    //! The function gets one row per column of the active force and moment directions.
    void updateWidget() override;

  private:
    ExtWidget *forceDirection, *momentDirection, *function;
};

template<class D>
QDialog *makeDialog(Element *e) {
  return new D(e);
}
//! The maker of dialog class D under its own name.
#define JORVAKGUI_DIALOG_MAKER(D) std::pair<const char *, ElementDialogMaker>(#D, &makeDialog<D>)
//! Installs each maker under its dialog name; true.
JORVAKGUI_EXPORT bool installDialogs(std::initializer_list<std::pair<const char *, ElementDialogMaker>> makers);

//! The row, which now owns `factory` (deleted after the row's choice).
JORVAKGUI_EXPORT ExtWidget *owning(ExtWidget *row, WidgetFactory *factory);

//! A function or law chosen by the name of its element, the selector above it, over a factory
//! the row owns (one made for the dialog: it names the element or the dialog).
JORVAKGUI_EXPORT ExtWidget *functionRow(const QString &label, WidgetFactory *factory, const Plexary::FQN &xml,
                                        bool optional);

//! The number of columns of the value in the row's first physical variable; 0 for a row that
//! is switched off.
JORVAKGUI_EXPORT int directionCount(const ExtWidget *row);

}

#endif
