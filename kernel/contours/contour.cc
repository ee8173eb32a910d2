#include "kernel/contours/contour.h"
#include "kernel/core/plot_group.h"

namespace Jorvak {

Contour::Contour(const std::string &name) : Element(name) {}

Contour::~Contour() = default;

void Contour::createPlotGroup() {
  plotGroup = createPlotGroupIn(this, parent->getContoursPlotGroup());
  plotColumns.insert(plotColumns.begin(), "time");
}

RigidContour::RigidContour(const std::string &name, Frame *R_) : Contour(name), R(R_) {}

RigidContour::~RigidContour() = default;

} // namespace Jorvak
