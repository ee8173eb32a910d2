#ifndef JORVAKGUI_DIALOGS_ELEMENTS_CONTOUR_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_CONTOUR_DIALOGS_H

// The contours' dialogs: the thickness every contour has, the frame of reference of a rigid
// contour, the nine elementary rigid shapes, the gears, and the contours given by a function of
// their parameter or by NURBS data, each with its drawing on "Visualization".
// Every row is read and written in the order of adding (ElementPropertyDialog::addRow).

#include "editor/dialogs/elements/element_property_dialog.h"

namespace JorvakGUI {

class JORVAKGUI_EXPORT ContourPropertyDialog : public ElementPropertyDialog {
    Q_OBJECT
  public:
    explicit ContourPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT RigidContourPropertyDialog : public ContourPropertyDialog {
    Q_OBJECT
  public:
    explicit RigidContourPropertyDialog(Element *contour);

  protected:
    //! The tab "Visualization" after "General", its switch `enableGlimra` (on) around `visu`,
    //! in the namespace `ns`; added last, as the schemas order it.
    ExtWidget *addVisualisation(Widget *visu, const Namespace &ns = JORVAK);
    //! Inserts the tab only (for dialogs that add the switch after more rows).
    void addVisualisationTab();
};

class JORVAKGUI_EXPORT PointPropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit PointPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT LinePropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit LinePropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT PlanePropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit PlanePropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT SpherePropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit SpherePropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT CirclePropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit CirclePropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT CylinderPropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit CylinderPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT CuboidPropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit CuboidPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT LineSegmentPropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit LineSegmentPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT DiskPropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit DiskPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT CylindricalGearPropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit CylindricalGearPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT RackPropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit RackPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT BevelGearPropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit BevelGearPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT PlanarGearPropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit PlanarGearPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT PlanarContourPropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit PlanarContourPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT SpatialContourPropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit SpatialContourPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT PlanarNurbsContourPropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit PlanarNurbsContourPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT SpatialNurbsContourPropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit SpatialNurbsContourPropertyDialog(Element *contour);
};

//! The collision shapes (their own vocabulary but for the base rows): the local bounding box
//! switch, then each shape's rows and its drawing.
class JORVAKGUI_EXPORT FclContourPropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit FclContourPropertyDialog(Element *contour);
    //! The base rows; then the drawing's switch in the namespace the file wrote it in (the
    //! shapes' own, or the kernel's, where the contours' base keeps it) is the one shown.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *parent) override;

  protected:
    //! The drawing's switch, in the shapes' namespace, and the one in the kernel's, hidden and
    //! off until a file has it.
    void addDrawing();

  private:
    ExtWidget *ownSwitch = nullptr, *kernelSwitch = nullptr;
};

class JORVAKGUI_EXPORT FclBoxPropertyDialog : public FclContourPropertyDialog {
    Q_OBJECT
  public:
    explicit FclBoxPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT FclSpherePropertyDialog : public FclContourPropertyDialog {
    Q_OBJECT
  public:
    explicit FclSpherePropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT FclPlanePropertyDialog : public FclContourPropertyDialog {
    Q_OBJECT
  public:
    explicit FclPlanePropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT FclMeshPropertyDialog : public FclContourPropertyDialog {
    Q_OBJECT
  public:
    explicit FclMeshPropertyDialog(Element *contour);
};

//! The contours on flexible bodies (no frame of reference), in the flexible bodies' vocabulary.
class JORVAKGUI_EXPORT FlexiblePlanarNurbsContourPropertyDialog : public ContourPropertyDialog {
    Q_OBJECT
  public:
    explicit FlexiblePlanarNurbsContourPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT FlexibleSpatialNurbsContourPropertyDialog : public ContourPropertyDialog {
    Q_OBJECT
  public:
    explicit FlexibleSpatialNurbsContourPropertyDialog(Element *contour);
};

class JORVAKGUI_EXPORT NodesContourPropertyDialog : public ContourPropertyDialog {
    Q_OBJECT
  public:
    explicit NodesContourPropertyDialog(Element *contour);
};

//! A tyre's radius, rim and width, and the shape of its cross section, which switches and sizes
//! the contour parameters (flat: none, circular: 1, elliptical: 2). Reading renames a child of
//! the former name unloadedRadius to radius in the model, which is then marked modified.
class JORVAKGUI_EXPORT TyrePropertyDialog : public RigidContourPropertyDialog {
    Q_OBJECT
  public:
    explicit TyrePropertyDialog(Element *contour);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *parent) override;
    void updateWidget() override;

  private:
    ExtWidget *shape, *parameters;
};

}

#endif
