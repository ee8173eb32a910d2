#ifndef KERNEL_CORE_ELEMENT_DESTRUCTION_HOOK_H
#define KERNEL_CORE_ELEMENT_DESTRUCTION_HOOK_H

// The one hook of the element's destructor: a language binding sets it to learn which elements
// go, so that its proxies of them stop naming freed memory.

#include "kernel/export.h"

namespace Jorvak {

class Element;

using ElementDestructionHook = void (*)(const Element *);

//! Every element's destructor calls hook with the element that goes (none by default; null
//! removes it). One for the process: set by the binding when it is loaded, before it hands
//! the kernel any element.
JORVAK_EXPORT void setElementDestructionHook(ElementDestructionHook hook);

}

#endif
