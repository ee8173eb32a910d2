// RKSUITE: explicit Runge-Kutta pairs (2,3), (4,5) and (7,8) for y' = f(t, y) with error
// control relative to the solution's size and per-component thresholds, automatic step
// selection, a stiffness diagnosis, an optional global error assessment and interpolation
// inside the last step (pairs 1 and 2).
//
// Every argument by reference, arrays from 1; logicals are 32-bit integers (0 false). A
// character argument is followed by its length as a trailing 32-bit value (only the first
// character counts, in either case). The state lives in process-wide records: one problem
// at a time. A catastrophic error (flag 911 or 912) after which the code cannot go on raises
// a std::runtime_error (Jorvak::rksuite::CatastrophicError) whose message holds the code's
// records and verdict, instead of ending the process. Allocates nothing.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_RKSUITE_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_RKSUITE_H

#include <cstdint>

#include "kernel/export.h"

extern "C" {

/// Derivative routine F(T, Y, YP): stores y'(T, Y) into YP.
typedef void (*JorvakRksuiteDerivative)(const double* t, const double* y, double* yp);

/// Defines a problem: NEQ, TSTART, YSTART, TEND, TOL, THRES, METHOD, TASK ('C' or 'U'),
/// ERRASS (global error assessment), HSTART (0: automatic), WORK, LENWRK, MESAGE.
JORVAK_EXPORT void setup_(const int* neq, const double* tstart, const double* ystart,
                          const double* tend, const double* tol, const double* thres,
                          const int* method, const char* task, const int* errass,
                          const double* hstart, double* work, const int* lenwrk,
                          const int* mesage, std::int32_t taskLength);

/// One step: F, TNOW, YNOW, YPNOW, WORK, CFLAG and the size of the step just completed
/// (written only when a step was completed).
JORVAK_EXPORT void ct_(JorvakRksuiteDerivative f, double* tnow, double* ynow, double* ypnow,
                       double* work, int* cflag, double* stepTaken);

/// Interpolation in the last step: TWANT, REQEST ('S', 'D' or 'B'), NWANT, YWANT, YPWANT,
/// F, WORK, WRKINT, LENINT.
JORVAK_EXPORT void intrp_(const double* twant, const char* reqest, const int* nwant,
                          double* ywant, double* ypwant, JorvakRksuiteDerivative f,
                          double* work, double* wrkint, const int* lenint,
                          std::int32_t reqestLength);

/// Moves TEND to TENDNU (beyond the current time in the direction of integration).
JORVAK_EXPORT void reset_(const double* tendnu);

/// Integrates to TWANT (TASK 'U'): F, TWANT, TGOT, YGOT, YPGOT, YMAX, WORK, UFLAG and the
/// size of the last step taken.
JORVAK_EXPORT void ut_(JorvakRksuiteDerivative f, const double* twant, double* tgot,
                       double* ygot, double* ypgot, double* ymax, double* work, int* uflag,
                       double* stepTaken);

/// Statistics: TOTFCN, STPCST, WASTE, STPSOK, HNEXT.
JORVAK_EXPORT void stat_(int* totfcn, int* stpcst, double* waste, int* stpsok, double* hnext);

/// Global error assessment: RMSERR (NEQ), ERRMAX, TERRMX, WORK.
JORVAK_EXPORT void glberr_(double* rmserr, double* errmax, double* terrmx, double* work);

}  // extern "C"

#endif
