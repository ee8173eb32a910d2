#include "kernel/core/function.h"
#include <sstream>

namespace Jorvak {

FunctionBase::FunctionBase() : Element("") {
  std::ostringstream str;
  str << "Function_" << static_cast<const void *>(this);
  name = str.str();
  plotFeature[plotRecursive] = false;
}

FunctionBase::~FunctionBase() = default;

}
