#ifndef JORVAKGUI_WIDGETS_FUNCTIONS_KINEMATIC_FUNCTIONS_H
#define JORVAKGUI_WIDGETS_FUNCTIONS_KINEMATIC_FUNCTIONS_H

// The translations and rotations of a body as functions of its generalized positions: along
// or about coordinate axes (the element alone says which; the number of positions they take is
// getArg1Size, which sizes the body's q), along or about a fixed axis, and the linear
// translation by translation vectors and an offset.

#include "editor/widgets/functions/elementary_functions.h"

namespace JorvakGUI {

#define JORVAKGUI_AXES_FUNCTION(Class, xml, size)                                                                  \
  class JORVAKGUI_EXPORT Class : public FunctionWidget {                                                           \
    public:                                                                                                        \
      JORVAKGUI_FUNCTION_TYPE(Class, xml)                                                                          \
      int getArg1Size() const override { return size; }                                                            \
  };

JORVAKGUI_AXES_FUNCTION(TranslationAlongXAxisWidget, "TranslationAlongXAxis", 1)
JORVAKGUI_AXES_FUNCTION(TranslationAlongYAxisWidget, "TranslationAlongYAxis", 1)
JORVAKGUI_AXES_FUNCTION(TranslationAlongZAxisWidget, "TranslationAlongZAxis", 1)
JORVAKGUI_AXES_FUNCTION(TranslationAlongAxesXYWidget, "TranslationAlongAxesXY", 2)
JORVAKGUI_AXES_FUNCTION(TranslationAlongAxesYZWidget, "TranslationAlongAxesYZ", 2)
JORVAKGUI_AXES_FUNCTION(TranslationAlongAxesXZWidget, "TranslationAlongAxesXZ", 2)
JORVAKGUI_AXES_FUNCTION(TranslationAlongAxesXYZWidget, "TranslationAlongAxesXYZ", 3)
JORVAKGUI_AXES_FUNCTION(RotationAboutXAxisWidget, "RotationAboutXAxis", 1)
JORVAKGUI_AXES_FUNCTION(RotationAboutYAxisWidget, "RotationAboutYAxis", 1)
JORVAKGUI_AXES_FUNCTION(RotationAboutZAxisWidget, "RotationAboutZAxis", 1)
JORVAKGUI_AXES_FUNCTION(RotationAboutAxesXYWidget, "RotationAboutAxesXY", 2)
JORVAKGUI_AXES_FUNCTION(RotationAboutAxesYZWidget, "RotationAboutAxesYZ", 2)
JORVAKGUI_AXES_FUNCTION(RotationAboutAxesXZWidget, "RotationAboutAxesXZ", 2)
JORVAKGUI_AXES_FUNCTION(RotationAboutAxesXYZWidget, "RotationAboutAxesXYZ", 3)
JORVAKGUI_AXES_FUNCTION(RotationAboutAxesZXZWidget, "RotationAboutAxesZXZ", 3)
JORVAKGUI_AXES_FUNCTION(RotationAboutAxesZYXWidget, "RotationAboutAxesZYX", 3)

#undef JORVAKGUI_AXES_FUNCTION

class JORVAKGUI_EXPORT TranslationAlongFixedAxisWidget : public PropertyFunctionWidget {
  public:
    TranslationAlongFixedAxisWidget();
    JORVAKGUI_FUNCTION_TYPE(TranslationAlongFixedAxisWidget, "TranslationAlongFixedAxis")
};

class JORVAKGUI_EXPORT RotationAboutFixedAxisWidget : public PropertyFunctionWidget {
  public:
    RotationAboutFixedAxisWidget();
    JORVAKGUI_FUNCTION_TYPE(RotationAboutFixedAxisWidget, "RotationAboutFixedAxis")
};

//! translationVectors (mandatory: m rows, 1 to 100 columns) and an optional offset of m rows.
class JORVAKGUI_EXPORT LinearTranslationWidget : public PropertyFunctionWidget {
  public:
    explicit LinearTranslationWidget(int m = 3);
    JORVAKGUI_FUNCTION_TYPE(LinearTranslationWidget, "LinearTranslation")
    //! The number of translation vectors (the columns of a literal matrix; the kernel's count
    //! of generalized positions), 0 while they are given as a file or an expression.
    int getArg1Size() const override;
};

}

#endif
