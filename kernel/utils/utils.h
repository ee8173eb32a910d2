#ifndef JORVAK_UTILS_UTILS_H
#define JORVAK_UTILS_UTILS_H

// Small scalar functions of the kernel and the conversion of a CSparse matrix.

#include "kernel/export.h"
#include "matrix/matrices.h"

// CSparse's matrix record with int indices (cs.h of CXSparse calls it cs_di, or cs).
struct cs_di_sparse;

namespace Jorvak {

//! 1 for x > 0, -1 for x < 0, 0 otherwise (also for not-a-number).
JORVAK_EXPORT double sign(double x);

//! The angle of the point (x, y) in [0, 2π); negative angles closer to 0 than the machine
//! epsilon are returned as they are.
JORVAK_EXPORT double ArcTan(double x, double y);

//! The dense m × n matrix of a CSparse matrix in compressed-column form (nz < 0) or triplet
//! form (nz >= 0; a later triplet of a position replaces an earlier one). Without values
//! (a pattern matrix) every stored entry is 1.
JORVAK_EXPORT talvix::Mat cs2Mat(const cs_di_sparse *sparseMat);

}

#endif
