#ifndef KERNEL_BODIES_CONSTANT_JACOBIANS_H
#define KERNEL_BODIES_CONSTANT_JACOBIANS_H

// The Jacobians of a body's relative translation or rotation that are constant. The rigid
// body and the flexible body with a floating frame of reference share these steps of their
// set-up.

#include "matrix/matrices.h"

namespace Jorvak {

// Writes the columns of PJ into the columns iu of the body's Jacobian PJ0 (3 x nu).
inline void placeJacobian(const talvix::Mat3xV &PJ, const talvix::RangeV &iu, talvix::Mat3xV &PJ0) {
  for (int k = 0; k < iu.size(); ++k)
    for (int i = 0; i < 3; ++i) PJ0(i, iu.start() + k) = PJ(i, k);
}

// When the function f of the relative coordinates q says so, takes its first partial
// derivative (PJ, placed into PJ0 as well) and its second (Pjh) once, at set-up, and marks
// them constant (constJ, constj) so that they are never updated.
template <class Function>
void takeConstantJacobians(Function &f, const talvix::VecV &q, const talvix::RangeV &iu, talvix::Mat3xV &PJ0,
                           bool &constJ, talvix::Mat3xV &PJ, bool &constj, talvix::Vec3 &Pjh) {
  if (f.constParDer1()) {
    constJ = true;
    PJ = f.parDer1(q, 0);
    placeJacobian(PJ, iu, PJ0);
  }
  if (f.constParDer2()) {
    constj = true;
    Pjh = f.parDer2(q, 0);
  }
}

} // namespace Jorvak

#endif
