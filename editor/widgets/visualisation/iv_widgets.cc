/*
 * Builds the widgets for Open Inventor content and for the screen annotation that shows it. The
 * content factory offers a file name or a text, each in a row of its own; the annotation embeds
 * that choice between its scale and its column labels. Reading and writing are inherited and
 * follow the order of the add() calls.
 */
#include "editor/widgets/visualisation/iv_widgets.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/file_widget.h"
#include "editor/widgets/text_list_widget.h"
#include "editor/widgets/visualisation/property_rows.h"
#include "editor/widgets/widget_kinds.h"

using namespace xercesc;

namespace JorvakGUI {

IvDataWidgetFactory::IvDataWidgetFactory()
  : NamedWidgetFactory({"From filename", "From string content"}, {GLIMRA % "ivFileName", GLIMRA % "ivContent"}) {}

Widget *IvDataWidgetFactory::createWidget(int i) {
  if (i == 0)
    return row(
      "Open Inventor file name",
      new FileWidget("", "Open Open Inventor file", "Inventor files (*.iv);;VRML files (*.wrl *.vrml)", 0, true, true),
      false);
  if (i == 1)
    return row("Open Inventor string content", new TextEditorWidget, false);
  return nullptr;
}

IvScreenAnnotationWidget::IvScreenAnnotationWidget(const QString &name, const Plexary::FQN &xmlName)
  : GLMRBodyWidget(name, xmlName) {
  add(row("Scale 1 To 1 at", vectorChoice({"1", "1"}, lengthUnits(), 4), true, GLIMRA % "scale1To1At"));
  // The row has no XML name because the chosen alternative brings its own, ivFileName or
  // ivContent. The choice owns the new factory, so nothing here deletes it.
  add(row("Open Inventor scene graph", ownedChoice(new IvDataWidgetFactory, 3, QBoxLayout::TopToBottom), false));
  add(row("Column label", new TextListWidget("Type", GLIMRA % "columnLabel", true), true));
}

GLMRIvScreenAnnotationWidgetFactory::GLMRIvScreenAnnotationWidgetFactory()
  : NamedWidgetFactory({"Iv screen annotation", "Unknown object"},
                       {GLIMRA % "IvScreenAnnotation", GLIMRA % "UnknownObject"}) {}

Widget *GLMRIvScreenAnnotationWidgetFactory::createWidget(int i) {
  if (i == 0)
    return new IvScreenAnnotationWidget("IvScreenAnnotation", xmlName[0]);
  return new UnknownWidget<GLMRObjectWidget>;
}

}
