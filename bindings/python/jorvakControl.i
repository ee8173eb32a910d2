// The control module: signals, sensors, signal routing, transfer systems, switches, state
// machines, their observers and the linear system analyzer.
%module(package="jorvak", directors="1") jorvakControl
%include "kernel_common.i"
%import "jorvak_part050.i"
#define JORVAK_CONTROL_EXPORT
%{
#include "modules/control/signal.h"
#include "modules/control/force_vector_sensor.h"
#include "modules/control/object_sensors.h"
#include "modules/control/frame_sensors.h"
#include "modules/control/link_sensors.h"
#include "modules/control/tyre_sensors.h"
#include "modules/control/signal_routing.h"
#include "modules/control/transfer_systems.h"
#include "modules/control/signal_function.h"
#include "modules/control/observers.h"
#include "modules/control/switch_duration.h"
#include "modules/control/state_machine.h"
#include "modules/control/linear_system_analyzer.h"
%}
%feature("director") JorvakControl::Signal;
// Final in C++: a signal goes stale by the evaluation clock, not by a visit.
%feature("nodirector") JorvakControl::Signal::resetUpToDate;
%feature("nodirector") JorvakControl::Signal::needsResetVisit;
%include "kernel_ignores.i"
%include "modules/control/signal.h"
%include "modules/control/force_vector_sensor.h"
%include "modules/control/object_sensors.h"
%include "modules/control/frame_sensors.h"
%include "modules/control/link_sensors.h"
%include "modules/control/tyre_sensors.h"
%include "modules/control/signal_routing.h"
%include "modules/control/transfer_systems.h"
%include "modules/control/signal_function.h"
%include "modules/control/observers.h"
%include "modules/control/switch_duration.h"
%include "modules/control/state_machine.h"
%include "modules/control/linear_system_analyzer.h"
