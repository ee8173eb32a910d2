#include "kernel/observers/observer.h"
#include "kernel/core/plot_group.h"
#include "kernel/core/views.h"

using namespace talvix;

namespace Jorvak {

Observer::Observer(const std::string &name) : Element(name) {}

Observer::~Observer() = default;

void Observer::createPlotGroup() {
  plotGroup = createPlotGroupIn(this, parent->getObserversPlotGroup());
  plotColumns.insert(plotColumns.begin(), "time");
}

void Observer::updateInternalStateRef(Vec &curis_, Vec &nextis_) {
  bindView(curis, curis_, isInd, isSize);
  bindView(nextis, nextis_, isInd, isSize);
}

} // namespace Jorvak
