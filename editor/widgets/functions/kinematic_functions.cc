/*
 * Adds the property rows of the two fixed-axis functions and the linear translation, and derives
 * the number of positions of the latter from its matrix.
 */
#include "editor/widgets/functions/kinematic_functions.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/values/value_factories.h"

namespace JorvakGUI {

namespace {
WidgetFactory *axisFactory() {
  // Shared by both axis widgets and never deleted.
  static VecWidgetFactory f(3, UnitLists(3), UnitIndices(3, 0), false, false, true);
  return &f;
}
}

TranslationAlongFixedAxisWidget::TranslationAlongFixedAxisWidget() {
  addProperty(valueProperty("Axis of translation", "axisOfTranslation", axisFactory(), false));
}

RotationAboutFixedAxisWidget::RotationAboutFixedAxisWidget() {
  addProperty(valueProperty("Axis of rotation", "axisOfRotation", axisFactory(), false));
}

LinearTranslationWidget::LinearTranslationWidget(int m) {
  // This factory depends on m, so it cannot be a shared static and is handed to keep instead. The
  // row must stay the first one, as getArg1Size reads property 0.
  addProperty(valueProperty("Translation vectors", "translationVectors",
                            keep(new MatColsVarWidgetFactory(m, 1, UnitLists(3), UnitIndices(3, 0), false)), false));
  addProperty(valueProperty("Offset", "offset", keep(new VecWidgetFactory(m, UnitLists(3), UnitIndices(3, 0), false,
                                                                          false, true)),
                            true));
}

int LinearTranslationWidget::getArg1Size() const {
  auto *choice = static_cast<ChoiceWidget *>(getProperty(0)->getWidgetVirtual());
  if (choice->getIndex() != 0)
    return 0;
  // A literal 3 by 2 matrix gives 2.
  return choice->getFirstWidget<PhysicalVariableWidget>()->cols();
}

}
