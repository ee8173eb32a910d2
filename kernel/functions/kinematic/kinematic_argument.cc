#include "kernel/functions/kinematic/kinematic_argument.h"
#include "kernel/core/type_name.h"
#include "matrix/to_string.h"

namespace Jorvak {
namespace kinematic {

void throwShortArgument(const Element &f, const std::type_info &type, const char *operation, int size,
                        int expected) {
  // "Jorvak::TranslationAlongXAxis<...>" -> "TranslationAlongXAxis"
  std::string name = demangledTypeName(type);
  name = name.substr(0, name.find('<'));
  name = name.substr(name.rfind(':') + 1);
  f.throwError("(" + name + "::" + operation + "): argument of size " + talvix::toString(size) +
               ", expected at least " + talvix::toString(expected) + ".");
}

}
}
