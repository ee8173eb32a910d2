/*
 * Finds the contact kinematics for two contour types by scanning one constant table of type pairs
 * and factory functions. Both lookup entry points read that table, the disk's member function by
 * forwarding to the free one. During static initialisation the same rows are turned into pairs of
 * type names and handed to the kernel's list of offered pairings, so a row added to the table
 * reaches the lookup and the list together.
 */
#include "modules/flexiblebody/contours/contact_pairing_flexible.h"

#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "kernel/contact_kinematics/contact_pairing.h"
#include "kernel/contact_kinematics/point_planar_contour.h"
#include "kernel/contact_kinematics/point_spatial_contour.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/contours/sphere.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/type_name.h"
#include "modules/flexiblebody/contours/circle_band_contacts.h"
#include "modules/flexiblebody/contours/disk_contacts.h"
#include "modules/flexiblebody/contours/flexible_band.h"
#include "modules/flexiblebody/contours/flexible_planar_ffr_nurbs_contour.h"
#include "modules/flexiblebody/contours/flexible_planar_nurbs_contour.h"
#include "modules/flexiblebody/contours/flexible_spatial_ffr_nurbs_contour.h"
#include "modules/flexiblebody/contours/flexible_spatial_nurbs_contour.h"
#include "modules/flexiblebody/contours/nodes_contacts.h"
#include "modules/flexiblebody/contours/nodes_contour.h"
#include "modules/flexiblebody/plates/nurbs_disk.h"

namespace JorvakFlexibleBody {

namespace {

// Each instantiation is an ordinary function of one signature, so the table can hold the
// construction of different classes as plain pointers. K must be default-constructible and derive
// from ContactKinematics.
template <class K>
Jorvak::ContactKinematics *create() {
  return new K;
}

// References suffice here: type_info objects live until the program ends, and they cannot be
// copied.
struct Pair {
  const std::type_info &first, &second;
  Jorvak::ContactKinematics *(*make)();
};

// Exact types, first contour first.
const Pair pairs[] = {
    {typeid(Jorvak::Point), typeid(FlexibleBand), &create<Jorvak::ContactKinematicsPointExtrusion>},
    {typeid(Jorvak::Circle), typeid(FlexibleBand), &create<ContactKinematicsCircleFlexibleBand>},
    {typeid(Jorvak::Point), typeid(NurbsDisk2s), &create<ContactKinematicsPointNurbsDisk2s>},
    {typeid(Jorvak::Point), typeid(FlexiblePlanarNurbsContour), &create<Jorvak::ContactKinematicsPointPlanarContour>},
    {typeid(Jorvak::Point), typeid(FlexiblePlanarFfrNurbsContour), &create<Jorvak::ContactKinematicsPointPlanarContour>},
    {typeid(Jorvak::Point), typeid(FlexibleSpatialNurbsContour), &create<Jorvak::ContactKinematicsPointSpatialContour>},
    {typeid(Jorvak::Point), typeid(FlexibleSpatialFfrNurbsContour), &create<Jorvak::ContactKinematicsPointSpatialContour>},
    {typeid(NodesContour), typeid(Jorvak::Plane), &create<ContactKinematicsNodesPlane>},
    {typeid(NodesContour), typeid(Jorvak::Cylinder), &create<ContactKinematicsNodesCylinder>},
};

// Reads the table above, which must stay defined before the object built from this list: within
// one translation unit such objects are initialised in the order of their definitions.
std::vector<std::pair<std::string, std::string>> pairNames() {
  std::vector<std::pair<std::string, std::string>> names;
  for (const Pair &p : pairs)
    names.emplace_back(Jorvak::fixXMLLocalName(Jorvak::demangledTypeName(p.first)),
                       Jorvak::fixXMLLocalName(Jorvak::demangledTypeName(p.second)));
  return names;
}

// The refusals of the kernel name these pairs too while the module is loaded.
const Jorvak::OfferedContactPairings offered(pairNames());

} // namespace

Jorvak::ContactKinematics *findContactPairingFlexible(const std::type_info &type0, const std::type_info &type1) {
  // The test is ordered: Point against FlexibleBand hits the first row, while FlexibleBand against
  // Point passes every row and ends at null. A hit allocates anew, so two calls with the same
  // types never share an object.
  for (const Pair &p : pairs)
    if (std::type_index(type0) == std::type_index(p.first) && std::type_index(type1) == std::type_index(p.second))
      return p.make();
  return nullptr;
}

// The disk is no contour class of this folder, but asks the same table.
Jorvak::ContactKinematics *NurbsDisk2s::findContactPairingWith(const std::type_info &type0, const std::type_info &type1) {
  return findContactPairingFlexible(type0, type1);
}

} // namespace JorvakFlexibleBody
