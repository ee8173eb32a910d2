#ifndef KERNEL_CORE_DEFAULT_NAME_H
#define KERNEL_CORE_DEFAULT_NAME_H

#include <string>

namespace Jorvak {

//! "Function_<n>" with n counting these names in the process: the distinct default name of an
//! element an owner has not named (functions, laws, tyre models), the same from run to run,
//! unlike an address. Thread-safe. Private to the library.
std::string defaultFunctionName();

} // namespace Jorvak

#endif
