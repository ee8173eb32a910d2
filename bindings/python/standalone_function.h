#ifndef BINDINGS_PYTHON_STANDALONE_FUNCTION_H
#define BINDINGS_PYTHON_STANDALONE_FUNCTION_H

// A kernel function built in Python and evaluated on its own, outside a system: the owner
// that would run its initialisation stages is missing, so the binding runs those that prepare
// an evaluation (a polynomial's derivatives, a spline's pieces, a symbolic function's byte
// code). A function handed to an element later is initialised again by it, which the stages
// allow.

#include "kernel/core/element.h"

namespace jorvak_binding {

template<class F> void initializeStandalone(F *f) {
  const Jorvak::InitConfigSet config;
  f->init(Jorvak::Element::resolveStringRef, config);
  f->init(Jorvak::Element::preInit, config);
}

}

#endif
