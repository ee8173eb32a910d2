/*
 * Builds the widgets for a flexible body's visualisation objects out of property rows. The shared
 * base class adds the vertex count below the inherited colour rows, and the two indexed sets add
 * their indices below that. None of them reads or writes XML itself: the inherited code walks the
 * rows in the order they were added. The factory maps a choice index to one of these widgets and
 * numbers the objects it makes.
 */
#include "editor/widgets/visualisation/flexible_body_widgets.h"
#include "editor/widgets/visualisation/property_rows.h"
#include "editor/widgets/widget_kinds.h"

using namespace xercesc;

namespace JorvakGUI {

GLMRFlexibleBodyWidget::GLMRFlexibleBodyWidget(const QString &name, const Plexary::FQN &xmlName)
  : GLMRDynamicColoredObjectWidget(name, xmlName) {
  add(row("Number of vertex positions", scalarChoice("0"), true, GLIMRA % "numberOfVertexPositions"));
}

DynamicIndexedLineSetWidget::DynamicIndexedLineSetWidget(const QString &name, const Plexary::FQN &xmlName)
  : GLMRFlexibleBodyWidget(name, xmlName) {
  add(row("Indices", varVectorChoice(1), false, GLIMRA % "indices"));
}

DynamicIndexedFaceSetWidget::DynamicIndexedFaceSetWidget(const QString &name, const Plexary::FQN &xmlName)
  : GLMRFlexibleBodyWidget(name, xmlName) {
  add(row("Indices", varVectorChoice(1), false, GLIMRA % "indices"));
}

GLMRFlexibleBodyWidgetFactory::GLMRFlexibleBodyWidgetFactory()
  : NamedWidgetFactory({"Dynamic indexed face set", "Dynamic indexed line set", "Dynamic point set", "Unknown object"},
                       {GLIMRA % "DynamicIndexedFaceSet", GLIMRA % "DynamicIndexedLineSet", GLIMRA % "DynamicPointSet",
                        GLIMRA % "UnknownObject"}) {}

Widget *GLMRFlexibleBodyWidgetFactory::createWidget(int i) {
  // The fallback returns before the counter is touched, so it uses up no number.
  if (i == 3)
    return new UnknownWidget<GLMRObjectWidget>;
  if (i < 0 || i > 3)
    return nullptr;
  // One counter serves all three kinds: on a fresh factory, index 2 gives "DynamicPointSet1" and a
  // following index 0 gives "DynamicIndexedFaceSet2".
  const QString n = QString::fromStdString(xmlName[i].second) + QString::number(count++);
  if (i == 0)
    return new DynamicIndexedFaceSetWidget(n, xmlName[i]);
  if (i == 1)
    return new DynamicIndexedLineSetWidget(n, xmlName[i]);
  return new DynamicPointSetWidget(n, xmlName[i]);
}

}
