// Edits a rigid body's initial translation and rotation with six spin boxes and, on request, a
// centre-ball dragger in the 3D view. It never rebuilds the body: it owns a translation and a
// rotation node that the body places into its scene graph and moves them directly, writing the
// values through the bound setters.
#ifndef GLIMRAGUI_TRANS_ROT_EDITOR_H
#define GLIMRAGUI_TRANS_ROT_EDITOR_H

#include <functional>
#include <memory>
#include <vector>
#include "viewer/objects/editors.h"
#include "viewer/scene/export.h"

class QCheckBox;
class SoCenterballDragger;
class SoDragger;
class SoGroup;
class SoRotation;
class SoSwitch;
class SoTranslation;

namespace GlimraGUI {

class GLIMRAGUI_EXPORT TransRotEditor : public Editor {
    Q_OBJECT

  public:
    TransRotEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name);
    ~TransRotEditor() override;

    // Replaces g's children by the dragger switch, the translation and the rotation node.
    void setGroupMembers(SoGroup *g);

    template<class T>
    void setGlimraParameter(std::shared_ptr<T> obj, std::vector<double> (T::*transGetter)() const,
                            void (T::*transSetter)(double, double, double), std::vector<double> (T::*rotGetter)() const,
                            void (T::*rotSetter)(double, double, double), bool (T::*dragGetter)() const,
                            void (T::*dragSetter)(bool)) {
      translationGetter = [obj, transGetter]() { return (obj.get()->*transGetter)(); };
      translationSetter = [obj, transSetter](double x, double y, double z) { (obj.get()->*transSetter)(x, y, z); };
      rotationGetter = [obj, rotGetter]() { return (obj.get()->*rotGetter)(); };
      rotationSetter = [obj, rotSetter](double a, double b, double g) { (obj.get()->*rotSetter)(a, b, g); };
      draggerGetter = [obj, dragGetter]() { return (obj.get()->*dragGetter)(); };
      draggerSetter = [obj, dragSetter](bool b) { (obj.get()->*dragSetter)(b); };
      showValues();
    }

    SoTranslation *getTranslation() const { return soTranslation; }
    SoRotation *getRotation() const { return soRotation; }
    SoSwitch *getDraggerSwitch() const { return soDraggerSwitch; }
    SoCenterballDragger *getDragger() const { return dragger; }
    QDoubleSpinBox *getTranslationBox(int i) const { return spinBoxTrans[i]; }
    QDoubleSpinBox *getRotationBox(int i) const { return spinBoxRot[i]; }
    QCheckBox *getDraggerCheckBox() const { return draggerCheckBox; }

    static void draggerMoveCB(void *data, SoDragger *dragger_);
    static void draggerFinishedCB(void *data, SoDragger *dragger_);

  protected:
    void valueChangedSlot();
    void draggerSlot(int state);
    void showValues();
    void setDraggerMotionMatrix();

    QDoubleSpinBox *spinBoxTrans[3];
    QDoubleSpinBox *spinBoxRot[3];
    SoTranslation *soTranslation;
    SoRotation *soRotation;
    std::function<std::vector<double>()> translationGetter;
    std::function<std::vector<double>()> rotationGetter;
    std::function<void(double, double, double)> translationSetter;
    std::function<void(double, double, double)> rotationSetter;
    std::function<bool()> draggerGetter;
    std::function<void(bool)> draggerSetter;
    SoCenterballDragger *dragger{nullptr};
    SoSwitch *soDraggerSwitch;
    QCheckBox *draggerCheckBox;
};

}

#endif
