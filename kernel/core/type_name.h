#ifndef KERNEL_CORE_TYPE_NAME_H
#define KERNEL_CORE_TYPE_NAME_H

#include <string>
#include <typeinfo>
#include "kernel/export.h"

namespace Jorvak {

//! The demangled, namespace-qualified name of a type ("Jorvak::RigidBody"); the raw name
//! when it cannot be demangled. A leading '*' of the raw name is skipped first.
JORVAK_EXPORT std::string demangledTypeName(const std::type_info &type);

}

#endif
