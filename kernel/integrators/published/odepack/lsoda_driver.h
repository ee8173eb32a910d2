#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_LSODA_DRIVER_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_LSODA_DRIVER_H

// The driver shared by DLSODA and DLSODAR (the latter with root finding): the same call
// protocol and step loop, each with its own message texts. Private to the family.

#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace Jorvak {
namespace odepack {

// The message texts of one of the two drivers, by message number.
struct LsodaTexts {
  MessageText m1, m303, m2, m3, m4, m5, m6, m7, m8, m9, m10, m30, m31a, m31b, m11, m12, m13,
      m28, m29, m14a, m14b, m15, m16, m17, m18, m103a, m103b, m103c, m104a, m104b, m104c,
      m19, m20, m21, m22, m32a, m32b, m23, m24, m25, m26a, m26b, m27, m201a, m201b, m202,
      m203a, m203b, m204a, m204b, m205a, m205b, m205c, m206a, m206b, m207a, m207b, m101a,
      m101b, m101c, m102a, m102b, m105, m106, m107;
};

// The root functions of DLSODAR; DLSODA passes none.
struct LsodaRoots {
  odepack_root_t g;
  int ng;
  int* jroot;
};

void lsoda_driver(const LsodaTexts& texts, const LsodaRoots* roots, odepack_rhs_t f, int* neq,
                  double* y, double* t, const double* tout, const int* itol, const double* rtol,
                  const double* atol, const int* itask, int* istate, const int* iopt,
                  double* rwork, const int* lrw, int* iwork, const int* liw, odepack_jac_t jac,
                  const int* jt);

// job 2 restores dls001_, dlsa01_ and (with roots) dlsr01_ from the save areas, laid
// out one record after the other (reals and integers apart); any other job saves them.
void save_or_restore_records(double* rsav, int* isav, int job, bool roots);

}  // namespace odepack
}  // namespace Jorvak

#endif
