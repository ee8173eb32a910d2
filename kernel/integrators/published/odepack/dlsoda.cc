// DLSODA: y' = f(t, y) with automatic switching between the Adams method (non-stiff,
// functional iteration) and the BDF method (stiff, chord iteration on a full or band
// Jacobian), and dsrcma_, which saves and restores the records of the driver.

#include "kernel/integrators/published/odepack/lsoda_driver.h"

namespace {

using Jorvak::odepack::padded_text;

// Two C-linkage entry points forward to shared code: dlsoda_ hands its arguments and this text
// table to lsoda_driver, and dsrcma_ hands its save arrays to save_or_restore_records. The table
// is positional, so an entry's place decides which message it becomes; the number is not an index,
// as m303 stands second and m30 follows m10. Each entry gives text, length and message number. A
// length may exceed the literal: the m4 text has 25 characters and is declared with 30. Messages
// of several lines repeat one number, as m103a to m103c do with 103, and their pieces must stay
// adjacent and in order.
constexpr Jorvak::odepack::LsodaTexts kTexts{
    padded_text("DLSODA-  ISTATE (=I1) illegal.", 30, 1),  // m1
    padded_text("DLSODA-  Run aborted.. apparent infinite loop.", 50, 303),  // m303
    padded_text("DLSODA-  ITASK (=I1) illegal.", 30, 2),  // m2
    padded_text("DLSODA-  ISTATE .gt. 1 but DLSODA not initialized.", 50, 3),  // m3
    padded_text("DLSODA-  NEQ (=I1) .lt. 1", 30, 4),  // m4
    padded_text("DLSODA-  ISTATE = 3 and NEQ increased (I1 to I2).", 50, 5),  // m5
    padded_text("DLSODA-  ITOL (=I1) illegal.", 30, 6),  // m6
    padded_text("DLSODA-  IOPT (=I1) illegal.", 30, 7),  // m7
    padded_text("DLSODA-  JT (=I1) illegal.", 30, 8),  // m8
    padded_text("DLSODA-  ML (=I1) illegal: .lt.0 or .ge.NEQ (=I2)", 50, 9),  // m9
    padded_text("DLSODA-  MU (=I1) illegal: .lt.0 or .ge.NEQ (=I2)", 50, 10),  // m10
    padded_text("DLSODA-  NG (=I1) .lt. 0", 30, 30),  // m30
    padded_text("DLSODA-  NG changed (from I1 to I2) illegally,", 50, 31),  // m31a
    padded_text("      i.e. not immediately after a root was found.", 50, 31),  // m31b
    padded_text("DLSODA-  IXPR (=I1) illegal.", 30, 11),  // m11
    padded_text("DLSODA-  MXSTEP (=I1) .lt. 0", 30, 12),  // m12
    padded_text("DLSODA-  MXHNIL (=I1) .lt. 0", 30, 13),  // m13
    padded_text("DLSODA-  MXORDN (=I1) .lt. 0", 30, 28),  // m28
    padded_text("DLSODA-  MXORDS (=I1) .lt. 0", 30, 29),  // m29
    padded_text("DLSODA-  TOUT (=R1) behind T (=R2)", 40, 14),  // m14a
    padded_text("      Integration direction is given by H0 (=R1)", 50, 14),  // m14b
    padded_text("DLSODA-  HMAX (=R1) .lt. 0.0", 30, 15),  // m15
    padded_text("DLSODA-  HMIN (=R1) .lt. 0.0", 30, 16),  // m16
    padded_text("DLSODA-  RWORK length needed, LENRW (=I1), exceeds LRW (=I2)", 60, 17),  // m17
    padded_text("DLSODA-  IWORK length needed, LENIW (=I1), exceeds LIW (=I2)", 60, 18),  // m18
    padded_text("DLSODA-  Warning.. RWORK length is sufficient for now, but", 60, 103),  // m103a
    padded_text("      may not be later.  Integration will proceed anyway.", 60, 103),  // m103b
    padded_text("      Length needed is LENRW = I1, while LRW = I2.", 50, 103),  // m103c
    padded_text("DLSODA-  Warning.. IWORK length is sufficient for now, but", 60, 104),  // m104a
    padded_text("      may not be later.  Integration will proceed anyway.", 60, 104),  // m104b
    padded_text("      Length needed is LENIW = I1, while LIW = I2.", 50, 104),  // m104c
    padded_text("DLSODA-  RTOL(I1) is R1 .lt. 0.0", 40, 19),  // m19
    padded_text("DLSODA-  ATOL(I1) is R1 .lt. 0.0", 40, 20),  // m20
    padded_text("DLSODA-  EWT(I1) is R1 .le. 0.0", 40, 21),  // m21
    padded_text("DLSODA-  TOUT(=R1) too close to T(=R2) to start integration.", 60, 22),  // m22
    padded_text("DLSODA-  One or more components of g has a root", 50, 32),  // m32a
    padded_text("      too near to the initial point.", 40, 32),  // m32b
    padded_text("DLSODA-  ITASK = I1 and TOUT (=R1) behind TCUR - HU (= R2)", 60, 23),  // m23
    padded_text("DLSODA-  ITASK = 4 or 5 and TCRIT (=R1) behind TCUR (=R2)", 60, 24),  // m24
    padded_text("DLSODA-  ITASK = 4 or 5 and TCRIT (=R1) behind TOUT (=R2)", 60, 25),  // m25
    padded_text("DLSODA-  At start of problem, too much accuracy", 50, 26),  // m26a
    padded_text("      requested for precision of machine..  See TOLSF (=R1)", 60, 26),  // m26b
    padded_text("DLSODA-  Trouble in DINTDY.  ITASK = I1, TOUT = R1", 50, 27),  // m27
    padded_text("DLSODA-  At current T (=R1), MXSTEP (=I1) steps", 50, 201),  // m201a
    padded_text("      taken on this call before reaching TOUT", 50, 201),  // m201b
    padded_text("DLSODA-  At T (=R1), EWT(I1) has become R2 .le. 0.", 50, 202),  // m202
    padded_text("DLSODA-  At T (=R1), too much accuracy requested", 50, 203),  // m203a
    padded_text("      for precision of machine..  See TOLSF (=R2)", 50, 203),  // m203b
    padded_text("DLSODA-  At T(=R1) and step size H(=R2), the error", 50, 204),  // m204a
    padded_text("      test failed repeatedly or with ABS(H) = HMIN", 50, 204),  // m204b
    padded_text("DLSODA-  At T (=R1) and step size H (=R2), the", 50, 205),  // m205a
    padded_text("      corrector convergence failed repeatedly", 50, 205),  // m205b
    padded_text("      or with ABS(H) = HMIN", 30, 205),  // m205c
    padded_text("DLSODA-  At current T(=R1), RWORK length too small", 50, 206),  // m206a
    padded_text("      to proceed.  The integration was otherwise successful.", 60, 206),  // m206b
    padded_text("DLSODA-  At current T(=R1), IWORK length too small", 50, 207),  // m207a
    padded_text("      to proceed.  The integration was otherwise successful.", 60, 207),  // m207b
    padded_text("DLSODA-  Warning..Internal T (=R1) and H (=R2) are", 50, 101),  // m101a
    padded_text("      such that in the machine, T + H = T on the next step", 60, 101),  // m101b
    padded_text("     (H = step size). Solver will continue anyway.", 50, 101),  // m101c
    padded_text("DLSODA-  Above warning has been issued I1 times.", 50, 102),  // m102a
    padded_text("     It will not be issued again for this problem.", 50, 102),  // m102b
    padded_text("DLSODA- A switch to the BDF (stiff) method has occurred", 60, 105),  // m105
    padded_text("DLSODA- A switch to the Adams (nonstiff) method has occurred", 60, 106),  // m106
    padded_text("     at T = R1,  tentative step size H = R2,  step NST = I1", 60, 107),  // m107
};

}  // namespace

extern "C" {

// Callable from Fortran: the name ends in an underscore and scalars arrive by address. The result
// status comes back through istate, which is both input and output, while y and t are also updated
// in place. rwork and iwork belong to the caller and must survive unchanged between the calls for
// one problem, since the history and matrix data of the integration live there. The records that
// dsrcma_ copies hold the rest of the state, so two problems that take turns need a save and a
// restore around each change of problem.
void dlsoda_(odepack_rhs_t f, int* neq, double* y, double* t, const double* tout,
             const int* itol, const double* rtol, const double* atol, const int* itask,
             int* istate, const int* iopt, double* rwork, const int* lrw, int* iwork,
             const int* liw, odepack_jac_t jac, const int* jt) {
  // The nullptr fills the one driver argument that has no counterpart in this parameter list; from
  // f to jt the arguments follow in the order in which they came in. No scalar is read here, so
  // checking them, and reporting an illegal one with a text from kTexts, is left to the driver. A
  // change of argument order in lsoda_driver must be matched here, because several neighbours
  // share a type, such as rtol and atol, and a swap would still compile.
  Jorvak::odepack::lsoda_driver(kTexts, nullptr, f, neq, y, t, tout, itol, rtol, atol, itask,
                                istate, iopt, rwork, lrw, iwork, liw, jac, jt);
}

// Covers the records only, not the work arrays: a caller that sets a problem aside must also keep
// its rwork and iwork, because a restored record refers to positions inside them. A restore is
// meaningful only with rsav and isav filled by an earlier save of the same kind.
void dsrcma_(double* rsav, int* isav, const int* job) {
  // job is read here and so must point to a value; the last argument is fixed to false for this
  // entry point, and the caller has no way to choose it.
  Jorvak::odepack::save_or_restore_records(rsav, isav, *job, false);
}

}  // extern "C"
