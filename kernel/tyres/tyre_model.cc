#include "kernel/tyres/tyre_model.h"

#include <sstream>


namespace Jorvak {

namespace {
std::string addressName(const void *p) {
  std::ostringstream s;
  s << "Function_" << p;
  return s.str();
}
} // namespace

TyreModel::TyreModel() : Element("") {
  setName(addressName(this));
  setPlotFeature(plotRecursive, false);
}

TyreModel::~TyreModel() = default;

} // namespace Jorvak
