#ifndef JORVAK_CORE_PLOT_GROUP_H
#define JORVAK_CORE_PLOT_GROUP_H

// The plot group of an element inside the group of its kind at its container.

#include <string>

#include "kernel/export.h"

namespace H5 {
class GroupBase;
}

namespace Jorvak {

class Element;

// Creates the group named after the element in kindGroup (its container's "frames",
// "objects", ... group) with the attribute "Description". A missing kindGroup (the
// container plots nothing) raises the element's error instead of reaching through it.
JORVAK_EXPORT H5::GroupBase *createPlotGroupIn(const Element *element, H5::GroupBase *kindGroup);

} // namespace Jorvak

#endif
