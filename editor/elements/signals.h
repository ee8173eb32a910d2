/*
 * Declares the Signal level and, from one table, the signal blocks and the state machine below it.
 * The table is expanded here for the classes and in signals.cc for their registration. The two are
 * kept apart because sensors.h includes this header as well: a registration made here would run
 * once for signals.cc and again for sensors.cc. None of the rows marks a visualisation switch.
 */
#ifndef JORVAKGUI_ELEMENTS_SIGNALS_H
#define JORVAKGUI_ELEMENTS_SIGNALS_H

// The signal blocks and the state machine of the control vocabulary (one table, columns of
// element_class.h), below Signal, the link level that the sensors share and by which element
// references choose signals. Their properties stay in their elements.

#include "editor/elements/element_class.h"

namespace JorvakGUI {

// Must stand before the table's expansion, as every row names Signal both as its C++ base and as
// its level. Sensor in sensors.h derives from it too, so a change to this level moves the sensors
// in the type paths along with the blocks.
JORVAKGUI_ELEMENT_LEVEL(Signal, Link, "Signal")

#define JORVAKGUI_SIGNALS(X)                                                                                       \
  X(Demultiplexer, Signal, Signal, JORVAKCONTROL, "Demultiplexer", "DemultiplexerPropertyDialog", noSwitches)      \
  X(ExternSignalSink, Signal, Signal, JORVAKCONTROL, "Extern signal sink", "ExternSignalSinkPropertyDialog",       \
    noSwitches)                                                                                                    \
  X(ExternSignalSource, Signal, Signal, JORVAKCONTROL, "Extern signal source", "ExternSignalSourcePropertyDialog",  \
    noSwitches)                                                                                                    \
  X(LinearTransferSystem, Signal, Signal, JORVAKCONTROL, "Linear transfer system",                                 \
    "LinearTransferSystemPropertyDialog", noSwitches)                                                              \
  X(Multiplexer, Signal, Signal, JORVAKCONTROL, "Multiplexer", "MultiplexerPropertyDialog", noSwitches)            \
  X(NonlinearTransferSystem, Signal, Signal, JORVAKCONTROL, "Nonlinear transfer system",                           \
    "NonlinearTransferSystemPropertyDialog", noSwitches)                                                           \
  X(SignalOperation, Signal, Signal, JORVAKCONTROL, "Signal operation", "SignalOperationPropertyDialog", noSwitches) \
  X(Switch, Signal, Signal, JORVAKCONTROL, "Switch", "SwitchPropertyDialog", noSwitches)                           \
  X(Duration, Signal, Signal, JORVAKCONTROL, "Duration", "DurationPropertyDialog", noSwitches)                     \
  X(StateMachine, Signal, Signal, JORVAKCONTROL, "State machine", "StateMachinePropertyDialog", noSwitches)

JORVAKGUI_SIGNALS(JORVAKGUI_ELEMENT_ROW)

}

#endif
