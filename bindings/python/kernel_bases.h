#ifndef BINDINGS_PYTHON_KERNEL_BASES_H
#define BINDINGS_PYTHON_KERNEL_BASES_H

// The kernel's core and the bases users derive from: what every kernel binding module's
// wrappers need to know (the generated casts between the classes name them all).

#include "kernel/core/plot_feature.h"
#include "kernel/core/element.h"
#include "kernel/core/environment.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/function.h"
#include "kernel/core/solver.h"
#include "kernel/bodies/frame.h"
#include "kernel/contours/contour.h"
#include "kernel/bodies/object.h"
#include "kernel/links/link.h"
#include "kernel/links/mechanical_link.h"
#include "kernel/links/frame_link.h"
#include "kernel/constraints/constraint.h"
#include "kernel/observers/observer.h"
#include "kernel/core/dynamic_system.h"
#include "kernel/core/group.h"
#include "kernel/core/dynamic_system_solver.h"

#endif
