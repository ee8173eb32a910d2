#ifndef JORVAK_HYDRAULICS_OWNED_H
#define JORVAK_HYDRAULICS_OWNED_H

// Laws and functions that a hydraulic element owns: installed with the element as parent
// (and its system solver, once it has one), as the kernel's links do with theirs. Private to
// the module's sources.

#include "kernel/core/element.h"
#include "kernel/links/owned_element.h"

namespace JorvakHydraulics {

using Jorvak::LinkDetail::handOn;
using Jorvak::LinkDetail::install;

inline void initOwned(Jorvak::Element *owned, Jorvak::Element::InitStage stage, const Jorvak::InitConfigSet &config) {
  if (owned) owned->init(stage, config);
}

} // namespace JorvakHydraulics

#endif
