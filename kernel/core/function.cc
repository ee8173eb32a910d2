/*
 * Gives functions numbered default names and switches their recursive plotting off.
 */
#include "kernel/core/function.h"
#include <atomic>
#include "kernel/core/default_name.h"

namespace Jorvak {

std::string defaultFunctionName() {
  // Atomic, so concurrent constructions get different numbers; the first is 1.
  static std::atomic<unsigned long> given{0};
  return "Function_" + std::to_string(++given);
}

FunctionBase::FunctionBase() : Element(defaultFunctionName()) {
  plotFeature[plotRecursive] = false;
}

FunctionBase::~FunctionBase() = default;

}
