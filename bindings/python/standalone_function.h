#ifndef BINDINGS_PYTHON_STANDALONE_FUNCTION_H
#define BINDINGS_PYTHON_STANDALONE_FUNCTION_H

// A kernel function built in Python and evaluated on its own, outside a system: the owner
// that would run its initialisation stages is missing, so the binding runs those that prepare
// an evaluation (a polynomial's derivatives, a spline's pieces, a symbolic function's byte
// code). A function handed to an element later is initialised again by it, which the stages
// allow.

#include <initializer_list>
#include "kernel/core/element.h"

namespace jorvak_binding {

template<class F> void initializeStandalone(F *f) {
  const Jorvak::InitConfigSet config;
  f->init(Jorvak::Element::resolveStringRef, config);
  f->init(Jorvak::Element::preInit, config);
}

// The combinators as Python builds them, with all their parts (their parameters refuse None).
template<class T, class... A> T *make(A *...parts) { return new T(parts...); }

// Builds a combinator with its setters. When one refuses its part, those taken before are
// given back (their parent cleared), so that the refused call leaves every part as it was; a
// combinator that holds a part then is not freed (it would free the part).
template<class T, class Build, class... P> T *buildAllOrNone(Build build, P *...parts) {
  auto *c = new T;
  try {
    build(c);
  } catch (...) {
    bool holdsOne = false;
    for (Jorvak::Element *part : {static_cast<Jorvak::Element *>(parts)...})
      if (part && part->getParent() == c) {
        part->setParent(nullptr);
        holdsOne = true;
      }
    if (!holdsOne) delete c;
    throw;
  }
  return c;
}

template<class T, class F, class R> T *continued(F *f, R *rule) {
  return buildAllOrNone<T>([&](T *c) {
    c->setFunction(f);
    c->setContinuationRule(rule);
  }, f, rule);
}

//! f(g1(x), g2(x)) with a binary outer function.
template<class T, class F, class G> T *composite(F *outer, G *g1, G *g2) {
  return buildAllOrNone<T>([&](T *c) {
    c->setOuterFunction(outer);
    c->setInnerFunction(g1);
    c->addInnerFunction(g2);
  }, outer, g1, g2);
}

}

#endif
