// The property editors the gear shapes share, in the order every gear dialog shows them.
#ifndef GLIMRAGUI_GEAR_EDITORS_H
#define GLIMRAGUI_GEAR_EDITORS_H

#include <cfloat>
#include <memory>
#include "viewer/objects/editors.h"
#include "viewer/objects/property_dialog.h"
#include "visualisation/gears.h"

namespace GlimraGUI {

namespace GearEditors {

// A quarter of pi in radians, that is 45 degrees: the limit of the helix angle in both directions
// and the upper limit of the pressure angle.
constexpr double quarterPi = 0.7853981633974483;

// Adds one row for a double property of the gear. The accessors are pointers to members of
// Glimra::Gear itself, so a property declared only in a derived class cannot be passed here.
inline void floatRow(PropertyDialog *dialog, const char *label, double min, double max,
                     const std::shared_ptr<Glimra::Gear> &gear, double (Glimra::Gear::*get)() const,
                     void (Glimra::Gear::*set)(double)) {
  auto *editor = new FloatEditor(dialog, QIcon(), label);
  {
    // Narrowing a range can clamp the spin box's value and emit a change. The blocker silences
    // that and ends with the braces, before the gear is attached.
    QSignalBlocker block(editor->getSpinBox());
    editor->setRange(min, max);
  }
  editor->setGlimraParameter(gear, get, set);
}

// The caller gives the lower limit, which must not exceed the fixed upper limit of 100. That limit
// is the dialog's own: gearParameterProblem checks against maxGearTeeth instead.
inline void teeth(PropertyDialog *dialog, const std::shared_ptr<Glimra::Gear> &gear, int min) {
  auto *editor = new IntEditor(dialog, QIcon(), "Number of teeth");
  {
    QSignalBlocker block(editor->getSpinBox());
    editor->setRange(min, 100);
  }
  editor->setGlimraParameter(gear, &Glimra::Gear::getNumberOfTeeth, &Glimra::Gear::setNumberOfTeeth);
}

// Repeats the steps of floatRow because the accessors bound here are those of GearWithHeight. A
// height of 0 can be entered.
inline void height(PropertyDialog *dialog, const std::shared_ptr<Glimra::GearWithHeight> &gear) {
  auto *editor = new FloatEditor(dialog, QIcon(), "Height");
  {
    QSignalBlocker block(editor->getSpinBox());
    editor->setRange(0, DBL_MAX);
  }
  editor->setGlimraParameter(gear, &Glimra::GearWithHeight::getHeight, &Glimra::GearWithHeight::setHeight);
}

inline void width(PropertyDialog *dialog, const std::shared_ptr<Glimra::Gear> &gear) {
  floatRow(dialog, "Width", 0, DBL_MAX, gear, &Glimra::Gear::getWidth, &Glimra::Gear::setWidth);
}

inline void helix(PropertyDialog *dialog, const std::shared_ptr<Glimra::Gear> &gear) {
  // The range is symmetric about 0, so the sign of the angle can be chosen as well.
  floatRow(dialog, "Helix angle", -quarterPi, quarterPi, gear, &Glimra::Gear::getHelixAngle,
           &Glimra::Gear::setHelixAngle);
}

// Module, pressure angle and backlash, the last three rows of every gear.
inline void moduleToBacklash(PropertyDialog *dialog, const std::shared_ptr<Glimra::Gear> &gear) {
  floatRow(dialog, "Module", 0, DBL_MAX, gear, &Glimra::Gear::getModule, &Glimra::Gear::setModule);
  floatRow(dialog, "Pressure angle", 0, quarterPi, gear, &Glimra::Gear::getPressureAngle,
           &Glimra::Gear::setPressureAngle);
  floatRow(dialog, "Backlash", 0, 0.005, gear, &Glimra::Gear::getBacklash, &Glimra::Gear::setBacklash);
}

// The rows of the rack and the planar gear: teeth, height, width, helix angle, module,
// pressure angle, backlash.
inline void withHeight(PropertyDialog *dialog, const std::shared_ptr<Glimra::GearWithHeight> &gear, int minTeeth) {
  // The calls for teeth, width, helix and the last rows convert the pointer to one to
  // Glimra::Gear; only height needs the derived type.
  teeth(dialog, gear, minTeeth);
  height(dialog, gear);
  width(dialog, gear);
  helix(dialog, gear);
  moduleToBacklash(dialog, gear);
}

}

}

#endif
