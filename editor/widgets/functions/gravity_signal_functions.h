#ifndef JORVAKGUI_WIDGETS_FUNCTIONS_GRAVITY_SIGNAL_FUNCTIONS_H
#define JORVAKGUI_WIDGETS_FUNCTIONS_GRAVITY_SIGNAL_FUNCTIONS_H

// Functions of the modules: the physics module's gravity (standard gravity and mean radius)
// with the factory of a gravity choice, and the control module's signal function, which
// names its return signal by a path relative to the function.

#include "editor/widgets/functions/elementary_functions.h"

namespace JorvakGUI {

class BasicElementOfReferenceWidget;

class JORVAKGUI_EXPORT GravityFunctionWidget : public PropertyFunctionWidget {
  public:
    GravityFunctionWidget();
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    static QString getTypeStatic() { return "Gravity function"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAKPHYSICS % "GravityFunction"; }
    static const TypePath &getTypePathStatic() { return typePathOf<GravityFunctionWidget, FunctionWidget>(); }
};

class JORVAKGUI_EXPORT SignalFunctionWidget : public PropertyFunctionWidget {
  public:
    //! The signal browser's dialog parent is `parent` (none: this widget).
    SignalFunctionWidget(Element *element, QWidget *parent);
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    static QString getTypeStatic() { return "dummy"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAKCONTROL % "SignalFunction"; }
    static const TypePath &getTypePathStatic() { return typePathOf<SignalFunctionWidget, FunctionWidget>(); }
    void updateWidget() override;
    BasicElementOfReferenceWidget *getReturnSignal() const;
};

//! Constant, gravity (default), symbolic of "g", unknown (fallback).
class JORVAKGUI_EXPORT GravityFunctionWidgetFactory : public FunctionWidgetFactory {
  public:
    GravityFunctionWidgetFactory();
    Widget *createWidget(int i) override;
    int getDefaultIndex() const override { return 1; }
    int getFallbackIndex() const override { return 3; }
};

}

#endif
