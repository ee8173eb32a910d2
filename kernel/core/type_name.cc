/*
 * Turns the compiler's raw type name into a readable one through the C++ ABI demangler.
 */
#include "kernel/core/type_name.h"
#include <cstdlib>
#include <memory>
#include <cxxabi.h>

namespace Jorvak {

std::string demangledTypeName(const std::type_info &type) {
  const char *raw = type.name();
  if (*raw == '*')
    ++raw;
  int status = 0;
  // __cxa_demangle allocates with malloc, hence std::free as deleter.
  std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  if (status != 0 || !demangled)
    return raw;
  return demangled.get();
}

}
