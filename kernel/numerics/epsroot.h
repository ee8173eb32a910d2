#ifndef JORVAK_NUMERICS_EPSROOT_H
#define JORVAK_NUMERICS_EPSROOT_H

#include "kernel/export.h"

namespace Jorvak {

//! 2^-26, the square root of the double-precision machine epsilon: the increment of
//! numerical derivatives and a small tolerance.
extern JORVAK_EXPORT const double epsroot;
//! 2^26, its inverse.
extern JORVAK_EXPORT const double epsrootInv;

}

#endif
