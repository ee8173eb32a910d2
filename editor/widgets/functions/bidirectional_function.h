#ifndef JORVAKGUI_WIDGETS_FUNCTIONS_BIDIRECTIONAL_FUNCTION_H
#define JORVAKGUI_WIDGETS_FUNCTIONS_BIDIRECTIONAL_FUNCTION_H

// A function made of one function for negative and one for positive arguments, both chosen
// among the functions of the widget's own signature (constant by default).

#include "editor/widgets/functions/elementary_functions.h"

namespace JorvakGUI {

class JORVAKGUI_EXPORT BidirectionalFunctionWidget : public PropertyFunctionWidget {
  public:
    BidirectionalFunctionWidget(Element *element, const QString &argName, int argSize, VarType argType, int retSize,
                                VarType retType, QWidget *parent);
    JORVAKGUI_FUNCTION_TYPE(BidirectionalFunctionWidget, "BidirectionalFunction")
    void resize_(int m, int n) override;
};

}

#endif
