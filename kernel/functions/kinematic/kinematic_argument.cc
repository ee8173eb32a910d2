/*
 * Builds the messages for the shape checks of the kinematic functions and holds the destructors of
 * the two in-place interfaces. The inline checks come here only on a mismatch, and throwError of
 * the element at fault raises the text.
 */
#include "kernel/functions/kinematic/kinematic_argument.h"
#include "kernel/functions/kinematic/in_place_forms.h"
#include "kernel/core/type_name.h"
#include "matrix/to_string.h"

namespace Jorvak {

InPlaceJacobians::~InPlaceJacobians() = default;
InPlaceMatrixValue::~InPlaceMatrixValue() = default;

namespace kinematic {

namespace {
// "Jorvak::TranslationAlongXAxis<...>" -> "TranslationAlongXAxis"
std::string className(const std::type_info &type) {
  std::string name = demangledTypeName(type);
  // Cut at '<' first: template arguments can contain "::" themselves, and rfind would land inside
  // them. Without a ':' rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  name = name.substr(0, name.find('<'));
  return name.substr(name.rfind(':') + 1);
}
}

void throwShortArgument(const Element &f, const std::type_info &type, const char *operation, int size,
                        int expected) {
  f.throwError("(" + className(type) + "::" + operation + "): argument of size " + talvix::toString(size) +
               ", expected at least " + talvix::toString(expected) + ".");
}

void throwWrongResultShape(const Element &f, const std::type_info &type, const char *operation, int rows,
                           int cols, int expectedRows, int expectedCols) {
  f.throwError("(" + className(type) + "::" + operation + "): result storage of size " + talvix::toString(rows) +
               " x " + talvix::toString(cols) + ", expected " + talvix::toString(expectedRows) + " x " +
               talvix::toString(expectedCols) + ".");
}

}
}
