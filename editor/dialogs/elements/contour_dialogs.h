#ifndef JORVAKGUI_DIALOGS_ELEMENTS_CONTOUR_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_CONTOUR_DIALOGS_H

// The contours' dialogs: the thickness every contour has, the frame of reference of a rigid
// contour, and the nine elementary rigid shapes, each with its drawing on "Visualization".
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
    void addVisualisation(Widget *visu, const Namespace &ns = JORVAK);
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

}

#endif
