#ifndef JORVAKGUI_DIALOGS_ELEMENTS_FFR_BODY_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_FFR_BODY_DIALOGS_H

// The dialogs of the flexible bodies in a floating frame of reference. Both share the body's
// rows and the motion of frame K (translation, rotation and how the velocities of rotation are
// meant); the number of generalized positions is that of the motion plus the elastic
// coordinates. In the element the body's rows stand before the containers, the motion after
// them and before frame K's settings (which frame K's own dialog writes), the data rows last.
// The body with its data in the model keeps the sizes of its matrices at the number of modes
// (the columns of the shape function integral) and of nodes (the nodal relative positions);
// the body whose data come from a file opens the flexible body tool that makes one.

#include "editor/dialogs/elements/body_dialogs.h"
#include <vector>

class QPushButton;

namespace JorvakGUI {

class JORVAKGUI_EXPORT GenericFlexibleFfrBodyPropertyDialog : public BodyPropertyDialog {
    Q_OBJECT
  public:
    explicit GenericFlexibleFfrBodyPropertyDialog(Element *body);
    //! The body's rows, the motion, then the derived dialog's data rows.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *parent) override;
    //! The body's rows before the containers, the motion before frame K's settings, the data
    //! rows last (whatever `ref` says).
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    void resizeGeneralizedPosition() override;
    void resizeGeneralizedVelocity() override;
    //! The number of elastic coordinates.
    virtual int getqERelSize() const { return 0; }
    //! Translation and rotation coordinates (none while a row is off or time dependent) plus
    //! the elastic ones.
    int getqRelSize() const;

  protected:
    ExtWidget *translation, *rotation;
    std::vector<ExtWidget *> motion;
    //! The derived dialog's own rows, in the schema's order.
    std::vector<ExtWidget *> data;
};

class JORVAKGUI_EXPORT FlexibleFfrBodyPropertyDialog : public GenericFlexibleFfrBodyPropertyDialog {
    Q_OBJECT
  public:
    explicit FlexibleFfrBodyPropertyDialog(Element *body);
    //! Sizes the initial values and every active data row from the numbers of modes and nodes.
    void updateWidget() override;
    //! The columns of the shape function integral while it is defined, else 0.
    int getqERelSize() const override;

  private:
    //! The columns of the shape function integral, defined or not.
    int modes() const;
    ExtWidget *shapeFunctionIntegral, *positionShapeFunctionIntegral, *shapeFunctionShapeFunctionIntegral,
      *stiffnessMatrix, *dampingMatrix, *nonlinearStiffness1, *nonlinearStiffness2, *initialStressIntegral,
      *nonlinearInitialStressIntegral, *nodeNumbers, *nodalRelativePosition, *nodalRelativeOrientation,
      *nodalStressMatrix, *nodalNonlinearStressMatrix, *nodalInitialStress;
    std::vector<ExtWidget *> geometricStiffness, nodalShapeMatrices, nodalGeometricStiffness;
};

class JORVAKGUI_EXPORT ExternalFlexibleFfrBodyPropertyDialog : public GenericFlexibleFfrBodyPropertyDialog {
    Q_OBJECT
  public:
    explicit ExternalFlexibleFfrBodyPropertyDialog(Element *body);
    //! The file's body counts one elastic coordinate here.
    int getqERelSize() const override { return 1; }
    QPushButton *getToolButton() const { return toolButton; }

  private:
    //! Opens the flexible body tool; its accepted result's file becomes the input data file.
    void openTool();
    ExtWidget *inputDataFileName;
    QPushButton *toolButton;
};

}

#endif
