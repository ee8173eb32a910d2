#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_FINITE_ELEMENT_TYPE_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_FINITE_ELEMENT_TYPE_H

// The solid element types of the finite element model source.

namespace JorvakGUI {

class FiniteElementType {
 public:
  enum Kind { C3D10, C3D15, C3D20, C3D20R };
  virtual ~FiniteElementType() = default;
  virtual Kind getKind() const = 0;
};

} // namespace JorvakGUI

#endif
