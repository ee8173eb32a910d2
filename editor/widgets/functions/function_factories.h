#ifndef JORVAKGUI_WIDGETS_FUNCTIONS_FUNCTION_FACTORIES_H
#define JORVAKGUI_WIDGETS_FUNCTIONS_FUNCTION_FACTORIES_H

// The function classes that fit a place, by its signature: functions of one argument and of
// two, translations and rotations of the generalized positions or of time, and the choices of
// a body's translation and rotation over those. What a factory makes gets the signature, the
// element the references inside start from, and new factories for its inner functions.

#include "editor/widgets/functions/function_widget.h"
#include <QStringList>

namespace JorvakGUI {

//! Every function of one argument (21 alternatives); fallback "Unknown function" (19). The
//! default index must name an alternative (4, "Constant function", or 17, "Symbolic
//! function", wherever the editor makes one).
class JORVAKGUI_EXPORT Function1ArgWidgetFactory : public FunctionWidgetFactory {
  public:
    Function1ArgWidgetFactory(Element *element, const QString &argName = "x", int argSize = 1,
                              FunctionWidget::VarType argType = FunctionWidget::scalar, int retSize = 1,
                              FunctionWidget::VarType retType = FunctionWidget::scalar, QWidget *parent = nullptr,
                              int defaultIndex = 0);
    Widget *createWidget(int i) override;
    int getDefaultIndex() const override { return defaultIndex; }
    int getFallbackIndex() const override { return 19; }

  private:
    //! A one-argument factory of the given signature, sharing element and parent.
    Function1ArgWidgetFactory *sub(const QString &name, int size, FunctionWidget::VarType type, int rSize,
                                   FunctionWidget::VarType rType, int index) const;
    QString argName;
    int argSize;
    FunctionWidget::VarType argType;
    int retSize;
    FunctionWidget::VarType retType;
    int defaultIndex;
};

//! Every function of two arguments (4 alternatives); default "Symbolic function", fallback
//! "Unknown function".
class JORVAKGUI_EXPORT Function2ArgWidgetFactory : public FunctionWidgetFactory {
  public:
    Function2ArgWidgetFactory(Element *element, const QStringList &argName = {"x", "y"},
                              const std::vector<int> &argSize = {1, 1},
                              const std::vector<FunctionWidget::VarType> &argType = {FunctionWidget::scalar,
                                                                                      FunctionWidget::scalar},
                              int retSize = 1, FunctionWidget::VarType retType = FunctionWidget::scalar,
                              QWidget *parent = nullptr);
    Widget *createWidget(int i) override;
    int getFallbackIndex() const override { return 3; }

  private:
    QStringList argName;
    std::vector<int> argSize;
    std::vector<FunctionWidget::VarType> argType;
    int retSize;
    FunctionWidget::VarType retType;
};

//! Translations of q (14); default "Translation along x axis", fallback "Unknown function".
class JORVAKGUI_EXPORT StateDependentTranslationWidgetFactory : public FunctionWidgetFactory {
  public:
    StateDependentTranslationWidgetFactory(Element *element, QWidget *parent = nullptr);
    Widget *createWidget(int i) override;
    int getDefaultIndex() const override { return 5; }
    int getFallbackIndex() const override { return 13; }
};

//! Translations of t (7); default "Composite function", fallback "Unknown function".
class JORVAKGUI_EXPORT TimeDependentTranslationWidgetFactory : public FunctionWidgetFactory {
  public:
    TimeDependentTranslationWidgetFactory(Element *element, QWidget *parent = nullptr);
    Widget *createWidget(int i) override;
    int getFallbackIndex() const override { return 5; }
};

//! Rotations of q (12); default "Rotation about x axis", fallback "Unknown function".
class JORVAKGUI_EXPORT StateDependentRotationWidgetFactory : public FunctionWidgetFactory {
  public:
    StateDependentRotationWidgetFactory(Element *element, QWidget *parent = nullptr);
    Widget *createWidget(int i) override;
    int getDefaultIndex() const override { return 1; }
    int getFallbackIndex() const override { return 11; }
};

//! Rotations of t (3); default "Composite function", fallback "Unknown function".
class JORVAKGUI_EXPORT TimeDependentRotationWidgetFactory : public FunctionWidgetFactory {
  public:
    TimeDependentRotationWidgetFactory(Element *element, QWidget *parent = nullptr);
    Widget *createWidget(int i) override;
    int getFallbackIndex() const override { return 2; }
};

//! The wrappers of a body's translation, named in `ns`: general, state dependent (default)
//! and time dependent, each a choice (mode 0) over the factory of its signature.
class JORVAKGUI_EXPORT TranslationWidgetFactory : public FunctionWidgetFactory {
  public:
    TranslationWidgetFactory(Element *element, const Plexary::NamespaceURI &ns, QWidget *parent = nullptr);
    Widget *createWidget(int i) override;
    int getDefaultIndex() const override { return 1; }
};

//! The wrappers of a body's rotation: state dependent (default), time dependent and general
//! (a function of q and t).
class JORVAKGUI_EXPORT RotationWidgetFactory : public FunctionWidgetFactory {
  public:
    RotationWidgetFactory(Element *element, const Plexary::NamespaceURI &ns, QWidget *parent = nullptr);
    Widget *createWidget(int i) override;
};

}

#endif
