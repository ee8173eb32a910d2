#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_BEAM_ELEMENT_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_BEAM_ELEMENT_H

// One two-node element of a straight uniform beam along x: Euler–Bernoulli bending (cubic
// Hermite), linear tension and torsion, consistent mass integrals with the cross-section's
// rotary inertia, in the floating-frame-of-reference form.
//
// A node carries, in this order, those of ux (tension), uy (bending about z), uz (bending
// about y), φx (torsion), φy (bending about y), φz (bending about z) that are switched on;
// an element's DOFs are its first node's, then its second node's.

#include <array>

#include "matrix/matrices.h"

namespace JorvakGUI {

struct BeamElementInput {
  bool tension{false}, bendingAboutZAxis{false}, bendingAboutYAxis{false}, torsion{false};
  double length{0};  // le
  double mass{0};    // me = ρ·A·le
  double density{0}; // ρ
  double area{0};    // A
  double youngsModulus{0};
  // I1 ~ ∫z² dA, I2 ~ ∫y² dA, I3 ~ −∫y·z dA.
  talvix::Vec3 momentOfInertia;
  int index{0}; // the element's place along the beam (its first node at x = index·le)
};

// A node's local DOF numbers (−1: switched off) and their count.
struct BeamNodeDofs {
  int ux{-1}, uy{-1}, uz{-1}, phix{-1}, phiy{-1}, phiz{-1};
  int count{0};
};
BeamNodeDofs beamNodeDofs(bool tension, bool bendingAboutZAxis, bool bendingAboutYAxis, bool torsion);

struct BeamElementData {
  int dofsPerNode{0};
  int translationalDofsPerNode{0};
  int rotationalDofsPerNode{0};
  talvix::SymMatV K;
  talvix::Mat3xV F;
  std::array<talvix::Mat3xV, 3> G;
  // Q[k][l] for k ≤ l; the others stay empty.
  std::array<std::array<talvix::SqrMatV, 3>, 3> Q;
};

BeamElementData beamElementMatrices(const BeamElementInput &in);

} // namespace JorvakGUI

#endif
