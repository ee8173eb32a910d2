/*
 * Makes an element's own plot group below the group of its kind and labels it with the element's
 * class.
 */
#include "kernel/core/plot_group.h"

#include "kernel/core/element.h"
#include "timeseries/group.h"
#include "timeseries/simple_attribute.h"

namespace Jorvak {

H5::GroupBase *createPlotGroupIn(const Element *element, H5::GroupBase *kindGroup) {
  if (!kindGroup)
    element->throwError("The container of this element plots nothing: no group for its plot data "
                        "(switch plotRecursive on for the container as well).");
  H5::GroupBase *group = kindGroup->createChildObject<H5::Group>(element->getName())();
  // An element whose class name is X gets the text "Object of class: X", so the file shows what
  // made the group.
  group->createChildAttribute<H5::SimpleAttribute<std::string>>("Description")()->write("Object of class: " +
                                                                                       element->getClassName());
  return group;
}

} // namespace Jorvak
