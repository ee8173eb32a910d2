// The one unit that installs the element dialogs: each maker under the name its class's
// registration files, and the names of the classes no registration names (the plain and the
// internal frame, the contours, the system solver).
#include "editor/dialogs/elements/body_dialogs.h"
#include "editor/dialogs/elements/contour_dialogs.h"
#include "editor/dialogs/elements/ffr_body_dialogs.h"
#include "editor/dialogs/elements/frame_dialogs.h"
#include "editor/dialogs/elements/group_dialogs.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/kinds.h"
#include "editor/elements/bodies.h"
#include "editor/elements/contours.h"
#include "editor/elements/frames.h"

namespace JorvakGUI {

namespace {

// Each instantiation is a plain function with the signature ElementDialogMaker expects, so its
// address can be stored in a table. D must be constructible from an Element pointer alone; a
// dialog whose constructor takes more needs a lambda of its own, as the interface-node frames have
// below. Each call creates a new dialog and hands the raw pointer to the caller.
template<class D>
QDialog *make(Element *e) {
  return new D(e);
}

// A class and the dialog it opens, for the classes no registration names a dialog for.
template<class C, class D>
void name(const char *dialog) {
  // The key is the class C itself, since typeid on a type name looks at no object. The dialog name
  // links the two registrations: the class leads to the name, and the name leads to the maker, so
  // both calls must get the same string.
  Detail::setPropertyDialogName(typeid(C), dialog);
  setElementDialogMaker(dialog, &make<D>);
}

// The lambda runs once, while this unit's static objects are initialised; the bool only gives it a
// place to run. The registration functions are therefore called before anything main could set up.
const bool installed = [] {
  const std::pair<const char *, ElementDialogMaker> makers[] = {
    {"FramePropertyDialog", &make<FramePropertyDialog>},
    {"FixedRelativeFramePropertyDialog", &make<FixedRelativeFramePropertyDialog>},
    {"NodeFramePropertyDialog", &make<NodeFramePropertyDialog>},
    {"GroupPropertyDialog", &make<GroupPropertyDialog>},
    {"RigidBodyPropertyDialog", &make<RigidBodyPropertyDialog>},
    {"FlexibleFfrBodyPropertyDialog", &make<FlexibleFfrBodyPropertyDialog>},
    {"ExternalFlexibleFfrBodyPropertyDialog", &make<ExternalFlexibleFfrBodyPropertyDialog>},
    {"InternalFramePropertyDialog", &make<InternalFramePropertyDialog>},
  };
  // Inside this loop the binding `name` hides the function template `name`; the calls after the
  // loop reach the template again.
  for (const auto &[name, maker] : makers)
    setElementDialogMaker(name, maker);
  // One dialog name for both interface-node frames: the maker tells them apart.
  setElementDialogMaker("InterfaceNodeFramePropertyDialog", [](Element *e) -> QDialog * {
    // The cast yields a non-null pointer just for an FfrInterfaceNodeFrame, or a class derived
    // from it, so that frame passes true and the other kind passes false.
    return new InterfaceNodeFramePropertyDialog(e, dynamic_cast<FfrInterfaceNodeFrame *>(e) != nullptr);
  });
  // Here typeid(Point) is tied to "PointPropertyDialog", and that string to a maker that returns
  // new PointPropertyDialog(e).
  name<Point, PointPropertyDialog>("PointPropertyDialog");
  name<Line, LinePropertyDialog>("LinePropertyDialog");
  name<Plane, PlanePropertyDialog>("PlanePropertyDialog");
  name<Sphere, SpherePropertyDialog>("SpherePropertyDialog");
  name<Circle, CirclePropertyDialog>("CirclePropertyDialog");
  name<Cylinder, CylinderPropertyDialog>("CylinderPropertyDialog");
  name<Cuboid, CuboidPropertyDialog>("CuboidPropertyDialog");
  name<LineSegment, LineSegmentPropertyDialog>("LineSegmentPropertyDialog");
  name<Disk, DiskPropertyDialog>("DiskPropertyDialog");
  name<CylindricalGear, CylindricalGearPropertyDialog>("CylindricalGearPropertyDialog");
  name<Rack, RackPropertyDialog>("RackPropertyDialog");
  name<BevelGear, BevelGearPropertyDialog>("BevelGearPropertyDialog");
  name<PlanarGear, PlanarGearPropertyDialog>("PlanarGearPropertyDialog");
  name<PlanarContour, PlanarContourPropertyDialog>("PlanarContourPropertyDialog");
  name<SpatialContour, SpatialContourPropertyDialog>("SpatialContourPropertyDialog");
  name<PlanarNurbsContour, PlanarNurbsContourPropertyDialog>("PlanarNurbsContourPropertyDialog");
  name<SpatialNurbsContour, SpatialNurbsContourPropertyDialog>("SpatialNurbsContourPropertyDialog");
  name<Tyre, TyrePropertyDialog>("TyrePropertyDialog");
  name<FlexiblePlanarNurbsContour, FlexiblePlanarNurbsContourPropertyDialog>("FlexiblePlanarNurbsContourPropertyDialog");
  // Two classes share this dialog. The second call sets the same maker under the same name again,
  // so only the class entry is new.
  name<FlexiblePlanarFfrNurbsContour, FlexiblePlanarNurbsContourPropertyDialog>("FlexiblePlanarNurbsContourPropertyDialog");
  name<FlexibleSpatialNurbsContour, FlexibleSpatialNurbsContourPropertyDialog>(
    "FlexibleSpatialNurbsContourPropertyDialog");
  name<FlexibleSpatialFfrNurbsContour, FlexibleSpatialNurbsContourPropertyDialog>(
    "FlexibleSpatialNurbsContourPropertyDialog");
  name<NodesContour, NodesContourPropertyDialog>("NodesContourPropertyDialog");
  name<FclBox, FclBoxPropertyDialog>("FclBoxPropertyDialog");
  name<FclSphere, FclSpherePropertyDialog>("FclSpherePropertyDialog");
  name<FclPlane, FclPlanePropertyDialog>("FclPlanePropertyDialog");
  name<FclMesh, FclMeshPropertyDialog>("FclMeshPropertyDialog");
  name<DynamicSystemSolver, DynamicSystemSolverPropertyDialog>("DynamicSystemSolverPropertyDialog");
  // Frame and InternalFrame need just the class entry, because the table above already set the
  // makers for these two names.
  Detail::setPropertyDialogName(typeid(Frame), "FramePropertyDialog");
  Detail::setPropertyDialogName(typeid(InternalFrame), "InternalFramePropertyDialog");
  return true;
}();

}

}
