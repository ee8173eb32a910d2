#include "editor/dialogs/elements/contour_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/core/element.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/frame_widgets.h"
#include "editor/widgets/visualisation/element_visualisation.h"
#include "editor/widgets/visualisation/property_rows.h"

namespace JorvakGUI {

namespace {
ExtWidget *length(const QString &label, const char *xml, const QString &value, bool optional = false) {
  return Rows::scalar(label, JORVAK % xml, value, Rows::lengthUnitList(), 4, optional);
}
}

ContourPropertyDialog::ContourPropertyDialog(Element *contour) : ElementPropertyDialog(contour) {
  addRow("General", length("Thickness", "thickness", "1", true));
}

RigidContourPropertyDialog::RigidContourPropertyDialog(Element *contour) : ContourPropertyDialog(contour) {
  addRow("General", Rows::widget("Frame of reference", new ParentFrameOfReferenceWidget(contour),
                                 JORVAK % "frameOfReference", true));
}

void RigidContourPropertyDialog::addVisualisationTab() { addTab("Visualization", 1); }

void RigidContourPropertyDialog::addVisualisation(Widget *visu, const Namespace &ns) {
  if (!getTabLayout("Visualization"))
    addVisualisationTab();
  addRow("Visualization", Rows::widget("Enable glimra", visu, ns % "enableGlimra", true, true));
}

PointPropertyDialog::PointPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

LinePropertyDialog::LinePropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisation(new LineJVKGLMRWidget);
}

PlanePropertyDialog::PlanePropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisation(new PlaneJVKGLMRWidget);
}

SpherePropertyDialog::SpherePropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  addRow("General", length("Radius", "radius", "1"));
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

CirclePropertyDialog::CirclePropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  addRow("General", length("Radius", "radius", "1"));
  addRow("General", Rows::boolean("Solid", JORVAK % "solid", "1", true));
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

CylinderPropertyDialog::CylinderPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  addRow("General", length("Radius", "radius", "1"));
  addRow("General", length("Height", "height", "1"));
  addRow("General", Rows::boolean("Solid", JORVAK % "solid", "1", true));
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

CuboidPropertyDialog::CuboidPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  addRow("General", Rows::vector("Length", JORVAK % "length", 3, Rows::lengthUnitList(), 4, false));
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

LineSegmentPropertyDialog::LineSegmentPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  addRow("General", length("Length", "length", "1"));
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

DiskPropertyDialog::DiskPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  addRow("General", length("Outer radius", "outerRadius", "1"));
  addRow("General", length("Width", "width", "0.1"));
  addRow("General", length("Inner radius", "innerRadius", "0", true));
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

}
