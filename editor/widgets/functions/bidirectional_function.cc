#include "editor/widgets/functions/bidirectional_function.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/functions/function_factories.h"

namespace JorvakGUI {

BidirectionalFunctionWidget::BidirectionalFunctionWidget(Element *element, const QString &argName, int argSize,
                                                         VarType argType, int retSize, VarType retType,
                                                         QWidget *parent)
  : PropertyFunctionWidget(element) {
  for (const char *side : {"negative", "positive"}) {
    auto *f = keep(new Function1ArgWidgetFactory(functionElement, argName, argSize, argType, retSize, retType, parent, 4));
    QString label = QString(side) + " directional function";
    label[0] = label[0].toUpper();
    addProperty(functionProperty(label, std::string(side) + "DirectionalFunction", f));
  }
}

void BidirectionalFunctionWidget::resize_(int m, int n) {
  for (Widget *p : properties)
    p->resize_(m, n);
}

}
