#ifndef BINDINGS_PYTHON_STANDALONE_FUNCTION_H
#define BINDINGS_PYTHON_STANDALONE_FUNCTION_H

// A kernel function built in Python and evaluated on its own, outside a system: the owner
// that would run its initialisation stages is missing, so the binding runs those that prepare
// an evaluation (a polynomial's derivatives, a spline's pieces, a symbolic function's byte
// code). A function handed to an element later is initialised again by it, which the stages
// allow.

#include <initializer_list>
#include <stdexcept>
#include <string>
#include "kernel/core/element.h"

namespace jorvak_binding {

template<class F> void initializeStandalone(F *f) {
  const Jorvak::InitConfigSet config;
  f->init(Jorvak::Element::resolveStringRef, config);
  f->init(Jorvak::Element::preInit, config);
}

// The combinators (composite, continued, bidirectional) evaluate and initialise their parts
// without a check, so one built without them would crash the interpreter at its first call.
// From Python they are built with all their parts; a missing one (None) is refused.
inline void requireParts(const char *className, std::initializer_list<const void *> parts, const char *names) {
  for (const void *part : parts)
    if (!part)
      throw std::runtime_error(std::string(className) + ": every part (" + names + ") must be a function, not None.");
}

template<class T, class... A> T *make(A *...parts) { return new T(parts...); }

template<class T, class F, class R> T *continued(F *f, R *rule) {
  auto *c = new T;
  c->setFunction(f);
  c->setContinuationRule(rule);
  return c;
}

//! f(g1(x), g2(x)) with a binary outer function.
template<class T, class F, class G> T *composite(F *outer, G *g1, G *g2) {
  auto *c = new T;
  c->setOuterFunction(outer);
  c->setInnerFunction(g1);
  c->addInnerFunction(g2);
  return c;
}

}

#endif
