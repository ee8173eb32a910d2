#ifndef KERNEL_FUNCTIONS_KINEMATIC_IN_PLACE_FORMS_H
#define KERNEL_FUNCTIONS_KINEMATIC_IN_PLACE_FORMS_H

// Forms of the kinematic functions of the generalized positions that write into storage of
// the caller. parDer, parDerDirDer and a mapping's value hand out new matrices of run-time
// width, one allocation per call; a caller that evaluates at every step (the rigid body)
// finds these forms by a cast of the function and keeps its own storage. A function offers
// them where its derivative changes with the positions: a constant one is asked once.

#include <typeinfo>
#include "kernel/core/element.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

class JORVAK_EXPORT InPlaceJacobians {
  public:
    virtual ~InPlaceJacobians();
    //! parDer(q) into J, which has 3 rows and getArgSize() columns.
    virtual void parDerInPlace(const talvix::VecV &q, talvix::Mat3xV &J) = 0;
    //! parDerDirDer(qd, q) into dJ, which has 3 rows and getArgSize() columns.
    virtual void parDerDirDerInPlace(const talvix::VecV &qd, const talvix::VecV &q, talvix::Mat3xV &dJ) = 0;
};

class JORVAK_EXPORT InPlaceMatrixValue {
  public:
    virtual ~InPlaceMatrixValue();
    //! The value at q into T, which has the value's rows and columns.
    virtual void valueInPlace(const talvix::VecV &q, talvix::MatV &T) = 0;
};

namespace kinematic {
//! Raises "(<class>::<operation>): result storage of size <r> x <c>, expected <m> x <n>." at f.
[[noreturn]] JORVAK_EXPORT void throwWrongResultShape(const Element &f, const std::type_info &type,
                                                      const char *operation, int rows, int cols, int expectedRows,
                                                      int expectedCols);
//! Refuses storage whose shape is not the result's: a copy into it would write past its end.
template <class M>
void checkResultShape(const Element &f, const M &J, int rows, int cols, const char *operation) {
  if (J.rows() != rows || J.cols() != cols)
    throwWrongResultShape(f, typeid(f), operation, J.rows(), J.cols(), rows, cols);
}
}

}

#endif
