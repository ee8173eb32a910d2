#include "kernel/constraints/constraint.h"
#include "kernel/core/plot_group.h"
#include "kernel/core/views.h"

using namespace talvix;

namespace Jorvak {

Constraint::Constraint(const std::string &name) : Element(name) {}

Constraint::~Constraint() = default;

void Constraint::createPlotGroup() {
  plotGroup = createPlotGroupIn(this, parent->getConstraintsPlotGroup());
  plotColumns.insert(plotColumns.begin(), "time");
}

void Constraint::updatexRef(Vec &ref) { bindView(x, ref, xInd, xSize); }
void Constraint::updatexdRef(Vec &ref) { bindView(xd, ref, xInd, xSize); }
void Constraint::updatedxRef(Vec &ref) { bindView(dx, ref, xInd, xSize); }
void Constraint::updateInternalStateRef(Vec &curis_, Vec &nextis_) {
  bindView(curis, curis_, isInd, isSize);
  bindView(nextis, nextis_, isInd, isSize);
}

void Constraint::initz() {
  if (x0.size() == x.size())
    x = x0;
  else
    x.init(0);
}

void Constraint::resetUpToDate() {
  updGC = true;
  updGJ = true;
}

} // namespace Jorvak
