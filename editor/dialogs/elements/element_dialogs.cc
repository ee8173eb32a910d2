// The one unit that installs the element dialogs: each maker under the name its class's
// registration files, and the names of the classes no registration names (the plain and the
// internal frame, the contour kinds, the system solver).
#include "editor/dialogs/elements/frame_dialogs.h"
#include "editor/core/kinds.h"
#include "editor/elements/frames.h"

namespace JorvakGUI {

namespace {

template<class D>
QDialog *make(Element *e) {
  return new D(e);
}

const bool installed = [] {
  const std::pair<const char *, ElementDialogMaker> makers[] = {
    {"FramePropertyDialog", &make<FramePropertyDialog>},
    {"FixedRelativeFramePropertyDialog", &make<FixedRelativeFramePropertyDialog>},
    {"NodeFramePropertyDialog", &make<NodeFramePropertyDialog>},
    {"InternalFramePropertyDialog", &make<InternalFramePropertyDialog>},
  };
  for (const auto &[name, maker] : makers)
    setElementDialogMaker(name, maker);
  // One dialog name for both interface-node frames: the maker tells them apart.
  setElementDialogMaker("InterfaceNodeFramePropertyDialog", [](Element *e) -> QDialog * {
    return new InterfaceNodeFramePropertyDialog(e, dynamic_cast<FfrInterfaceNodeFrame *>(e) != nullptr);
  });
  Detail::setPropertyDialogName(typeid(Frame), "FramePropertyDialog");
  Detail::setPropertyDialogName(typeid(InternalFrame), "InternalFramePropertyDialog");
  return true;
}();

}

}
