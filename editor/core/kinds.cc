#include "editor/core/kinds.h"
#include "editor/core/utils.h"

namespace JorvakGUI {

Frame::Frame() { icon = Utils::editorIcon("frame.svg"); }
Contour::Contour() { icon = Utils::editorIcon("contour.svg"); }
Object::Object() { icon = Utils::editorIcon("body.svg"); }
Link::Link() { icon = Utils::editorIcon("link.svg"); }
Constraint::Constraint() { icon = Utils::editorIcon("constraint.svg"); }
Observer::Observer() { icon = Utils::editorIcon("observer.svg"); }

UnknownFixedRelativeFrame::UnknownFixedRelativeFrame() = default;
UnknownNodeFrame::UnknownNodeFrame() = default;
UnknownContour::UnknownContour() = default;
UnknownObject::UnknownObject() = default;
UnknownLink::UnknownLink() = default;
UnknownConstraint::UnknownConstraint() = default;
UnknownObserver::UnknownObserver() = default;

}
