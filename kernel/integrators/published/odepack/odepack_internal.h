#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_ODEPACK_INTERNAL_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_ODEPACK_INTERNAL_H

// Helpers shared by the sources of the ODEPACK family; not installed, and not exported
// from libjorvak (hidden visibility): the white-box tests link the family's objects.

#include <climits>
#include <cstddef>
#include <cstdint>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/odepack_lsoda_record.h"
#include "kernel/integrators/published/odepack/odepack_record.h"

extern "C" {

// The process-wide record of the family.
extern Dls001Record dls001_;

int iumach_();          // default message unit: 6 (standard output)
double dumach_();       // unit roundoff, 2^-52 in IEEE double
void dumsum_(const double* a, const double* b, double* c);  // c = a + b

// --- Common support ---------------------------------------------------------------

// Error weights ewt(i) = r*|ycur(i)| + a, with r and a scalar or per component
// as itol (1..4) selects; other values of itol are treated as 1.
void dewset_(const int* n, const int* itol, const double* rtol, const double* atol,
             const double* ycur, double* ewt);

// sqrt(sum((v_i*w_i)^2)/n): the drivers pass the reciprocal weights as w.
double dvnorm_(const int* n, const double* v, const double* w);

// Adams (meth != 2, orders 1..12) or BDF (meth = 2, orders 1..5) coefficients:
// elco is 13 x 12, tesco 3 x 12, both by columns.
void dcfode_(const int* meth, double* elco, double* tesco);



// --- Step core --------------------------------------------------------------------

// One Adams or BDF step on the history array; the result is in dls001_.kstep
// (0 success, -1 error test, -2 corrector, -3 fatal matrix or solve failure).
void dstode_(int* neq, double* y, double* yh, const int* nyh, double* yh1, double* ewt,
             double* savf, double* acor, double* wm, int* iwm, odepack_rhs_t f,
             odepack_jac_t jac, odepack_matrix_t pjac, odepack_solve_t slvs);

// --- Switching step (DLSODA, DLSODAR) -------------------------------------------------

// The switching record of DLSODA and DLSODAR.
extern Dlsa01Record dlsa01_;

// One step with automatic switching between Adams and BDF; arguments as dstode_.
void dstoda_(int* neq, double* y, double* yh, const int* nyh, double* yh1, double* ewt,
             double* savf, double* acor, double* wm, int* iwm, odepack_rhs_t f,
             odepack_jac_t jac, odepack_matrix_t pjac, odepack_solve_t slvs);

// Weighted max-norms: of a vector, of a full n x n matrix and of a band matrix
// (entry (i, j) in row i - j + mu + 1 of column j), consistent with each other.
double dmnorm_(const int* n, const double* v, const double* w);
double dfnorm_(const int* n, const double* a, const double* w);
double dbnorm_(const int* n, const double* a, const int* nra, const int* ml, const int* mu,
               const double* w);

// --- Root location -----------------------------------------------------------------

// The root record of the drivers with root finding.
extern Dlsr01Record dlsr01_;

// Root checks of a driver: job 1 at the start of a problem, 2 at the start of a
// continuation call, 3 after a step. g0, g1, gx are the NGUSED-vectors of the driver;
// irt: 1 root found (T = TLEFT, y interpolated there), -1 (job 1) a root that persists
// at the initial point, else 0.
void jorvak_drchek_(const int* job, odepack_root_t g, int* neq, double* y, const double* yh,
                    const int* nyh, double* g0, double* g1, double* gx, int* jroot, int* irt);

// First sign change of ng functions in the bracket (x0, x1] from their values alone;
// start with jflag = 0, evaluate gx = g(x) and call again while it returns jflag = 1.
// jflag 2: root at x; 3: zero at x1 without a sign change; 4: none.
void jorvak_droots_(const int* ng, const double* hr, int* jflag, double* x0, double* x1,
                    double* g0, double* g1, double* gx, double* x, int* jroot);
// --- Linearly implicit step ---------------------------------------------------------
// A(t,y) y' = g(t,y): the caller's residual routine sets r = g(t,y) - A(t,y) s
// (odepack.h). The step core only hands the A-adding and Jacobian routines on to the
// matrix routine, whose driver knows their real signatures (full and band, block
// tridiagonal, sparse), so they travel as generic routine pointers.
typedef void (*odepack_routine_t)(void);

// Matrix routine of dstodi_: evaluates the residual at the predicted point into savr,
// forms and factors P = A - h*l0*dr/dy in WMAT, sets NJEVAL, JACCUR and IERMAT.
typedef void (*odepack_implicit_matrix_t)(int* neq, double* y, const double* yh, const int* nyh,
                                          const double* ewt, double* rtem, double* savr,
                                          double* s, double* wm, int* iwm, odepack_res_t res,
                                          odepack_routine_t jac, odepack_routine_t adda);

// One Adams or BDF step of a linearly implicit system. s is the derivative vector, savr
// the residual vector, acor accumulates the corrections to s. Result in dls001_.kstep:
// 0 success, -1 error test, -2 corrector, -3 the residual routine asked for a return,
// -4 as -2 with a last residual flag of 3, -5 fatal matrix or solve failure.
void dstodi_(int* neq, double* y, double* yh, const int* nyh, double* yh1, double* ewt,
             double* s, double* savr, double* acor, double* wm, int* iwm, odepack_res_t res,
             odepack_routine_t adda, odepack_routine_t jac, odepack_implicit_matrix_t pjac,
             odepack_solve_t slvs);

// Full and band iteration matrix of dstodi_ (ICORR 1, 2, 4, 5; 3 forms nothing).
void dprepji_(int* neq, double* y, const double* yh, const int* nyh, const double* ewt,
              double* rtem, double* savr, double* s, double* wm, int* iwm, odepack_res_t res,
              odepack_routine_t jac, odepack_routine_t adda);

// Initial derivative from A(t,y) ydot = g(t,y), full (miter <= 3) or band A in pw.
// ier: 0, the residual flag (> 1), or -INFO of a singular A.
void dainvg_(odepack_res_t res, odepack_adda_t adda, int* neq, double* t, double* y,
             double* ydot, const int* miter, const int* ml, const int* mu, double* pw,
             int* ipvt, int* ier);

// Block-tridiagonal LU with corner blocks (1,3) and (nb,nb-2), and its solve.
void ddecbt_(const int* m, const int* nb, double* a, double* b, double* c, int* ip, int* ier);
void dsolbt_(const int* m, const int* nb, const double* a, const double* b, const double* c,
             double* y, const int* ip);
void dpjibt_(int* neq, double* y, const double* yh, const int* nyh, const double* ewt,
             double* rtem, double* savr, double* s, double* wm, int* iwm, odepack_res_t res,
             odepack_routine_t jac, odepack_routine_t adda);
void dslsbt_(double* wm, int* iwm, double* x, double* tem);
void daigbt_(odepack_res_t res, odepack_adda_bt_t adda, int* neq, double* t, double* y,
             double* ydot, const int* mb, const int* nb, double* pw, int* ipvt, int* ier);

// --- Iteration matrix and linear algebra ----------------------------------------

void dprepj_(int* neq, double* y, const double* yh, const int* nyh, const double* ewt,
             double* ftem, const double* savf, double* wm, int* iwm, odepack_rhs_t f,
             odepack_jac_t jac);
// dprepj_ for the switching step: no type 3, and JACNORM of dlsa01_ on every matrix.
void dprja_(int* neq, double* y, const double* yh, const int* nyh, const double* ewt,
            double* ftem, const double* savf, double* wm, int* iwm, odepack_rhs_t f,
            odepack_jac_t jac);
void dsolsy_(double* wm, int* iwm, double* x, double* tem);

// LINPACK LU factorisation with partial pivoting; info = k > 0 when the k-th
// pivot is exactly zero (the factorisation still completes).
void dgefa_(double* a, const int* lda, const int* n, int* ipvt, int* info);
// Solves A x = b (job = 0) or A^T x = b (job != 0) with the factors of dgefa_.
void dgesl_(const double* a, const int* lda, const int* n, const int* ipvt, double* b,
            const int* job);
// Band counterparts: abd has lda >= 2*ml + mu + 1 rows, the first ml for fill-in.
void dgbfa_(double* abd, const int* lda, const int* n, const int* ml, const int* mu,
            int* ipvt, int* info);
void dgbsl_(const double* abd, const int* lda, const int* n, const int* ml, const int* mu,
            const int* ipvt, double* b, const int* job);

}  // extern "C"

namespace Jorvak {
namespace odepack {

// A fixed message text with the length and number that go with it; the
// static_assert in JORVAK_ODEPACK_MESSAGE keeps the length honest.
struct MessageText {
  const char* text;
  int length;
  int number;
};

#define JORVAK_ODEPACK_MESSAGE(name, literal, len, num)                      \
  constexpr ::Jorvak::odepack::MessageText name{literal, len, num};          \
  static_assert(sizeof(literal) - 1 == (len), "length of message " #name)

// A message text stored without its trailing blanks up to len; a text longer than
// len fails to compile where the message is a constant expression.
template <std::size_t N>
constexpr MessageText padded_text(const char (&literal)[N], int len, int num) {
  return N - 1 <= static_cast<std::size_t>(len) ? MessageText{literal, len, num}
                                                : throw "message text longer than its length";
}

// Text variable length of the other ODEPACK drivers (DLSODA, DLSODAR ...).
constexpr int kTextLength60 = 60;

// Prints msg through jorvak_xerrwd_ as a text variable of var_length characters
// (the text padded with blanks), with nival integers and nrval reals.
void print_message(const MessageText& msg, int var_length, int level, int nival, int i1,
                   int i2, int nrval, double r1, double r2);

// Step-core helpers shared by the step cores.
// Loads the coefficients of the current order from the tables.
inline void reset_coefficients(Dls001Record& r) {
  for (int i = 0; i < r.ncol; ++i) r.lvec[i] = r.ltab[r.nord - 1][i];
  r.nqny = r.nord * r.nyhist;
  r.hlrat = r.hlrat * r.lvec[0] / r.l0mat;
  r.l0mat = r.lvec[0];
  r.cvtest = 0.5 / (r.nord + 2);
}

// Multiplies the history by the Pascal triangle (prediction, sign = +1) or by its
// inverse (retraction, sign = -1): column j += sign * column j+1, sweep by sweep.
inline void pascal_sweeps(double* yh1, std::ptrdiff_t nyh, int nord, double sign) {
  for (int pass = 1; pass <= nord; ++pass) {
    for (int j = nord + 1 - pass; j <= nord; ++j) {
      double* cj = yh1 + (j - 1) * nyh;
      const double* cj1 = cj + nyh;
      if (sign > 0.0) {
        for (std::ptrdiff_t i = 0; i < nyh; ++i) cj[i] += cj1[i];
      } else {
        for (std::ptrdiff_t i = 0; i < nyh; ++i) cj[i] -= cj1[i];
      }
    }
  }
}


// Driver helpers shared by the drivers of the family.
// Starting step of the call protocol from the tolerances, the interval and the norm
// of f(t, y) (the driver's own norm) into h0; false when TOUT is too close to T to
// start.
bool starting_step(int n, int itol, const double* rtol, const double* atol, const double* y,
                   double t, double tout, double uround, double ydot_norm, double* h0);
// TCRIT reached by TCUR within rounding.
bool critical_time_hit(const Dls001Record& r, double tcrit);
// Shortens H so that the next step ends on TCRIT when it would pass it; returns
// whether it did.
bool shorten_to_critical_time(Dls001Record& r, double tcrit);
// 1-based index of the component with the largest weighted local error.
int largest_error_component(int n, const double* acor, const double* ewt);
// Moves length reals from old_start to new_start (1-based RWORK positions) so that
// overlapping parts are read before they are overwritten.
void move_history(double* rwork, int old_start, int new_start, std::int64_t length);

// |h| * (Lipschitz estimate) up to which an Adams step of order k (1 ... 12) is stable.
inline double stability_bound(int k) {
  static constexpr double kBound[13] = {0.0, 0.5,  0.575, 0.55,  0.45, 0.35, 0.25,
                                        0.2, 0.15, 0.1,   0.075, 0.05, 0.025};
  return kBound[k];
}

// The switching step's first step of a problem: the switch bookkeeping of dlsa01_ and the
// switch products of both methods; the Adams tables are left loaded.
void start_method_switching();

// The switch test of the switching step after a successful step with the error norm dsm
// and the norm pnorm of the predicted solution: on a switch it sets the step ratio rh,
// the method, the iteration type and the order in the records and returns true.
bool switch_method(const double* yh, std::ptrdiff_t nyh, const double* ewt, double dsm,
                   double pnorm, double* rh);

// Text variable length of DLSODE and of the dense output routine.
constexpr int kTextLength80 = 80;

// The stages of the call protocol shared by the drivers of the family (call_protocol.cc).
namespace protocol {

// What a driver does next after a stage of its call protocol: go on with what follows
// the stage, go to its continuation call, return at once, enter the step loop,
// interpolate at TOUT, return the current state, return for illegal input (ISTATE -3),
// or return after a failure (ISTATE already set).
enum class Next { Go, Continue, Return, StepLoop, Interpolate, CurrentState, IllegalInput,
                  Failure };

// The texts that a driver prints in the stages of its call protocol shared by the
// family, by message number, and how it prints them: in a text variable of text_length
// characters and, for a driver that borrows another's texts, with the leading name
// `rename` replaced by `as` (of the same length) where a text begins with it. A driver
// leaves null the texts of stages it does not use.
struct ProtocolTexts {
  int text_length;
  const char* rename;  // null: the texts as they are
  const char* as;
  const MessageText *m1, *m2, *m3, *m303;                          // the call
  const MessageText *m4, *m5, *m6, *m7;                            // the problem
  const MessageText *m11, *m12, *m13, *m14a, *m14b, *m15, *m16;    // optional inputs
  const MessageText *m19, *m20, *m21, *m22;                        // start of a problem
  const MessageText *m23, *m24, *m25;                              // ITASK and TCRIT
  const MessageText *m26a, *m26b, *m27;                            // accuracy, DINTDY
  const MessageText *m101a, *m101b, *m101c, *m102a, *m102b;        // negligible step
  const MessageText *m201a, *m201b, *m202, *m203a, *m203b;         // step-loop checks
  const MessageText *m204a, *m204b, *m205a, *m205b, *m205c;        // failed step
};

// Prints msg as the driver of texts does (level 2: the run is aborted).
void say(const ProtocolTexts& texts, const MessageText& msg, int nival = 0, int i1 = 0,
         int i2 = 0, int nrval = 0, double r1 = 0.0, double r2 = 0.0, int level = 0);

// The stages of the call protocol. Each prints with the driver's texts and returns what
// the driver does next; a failure sets *istate.
//
// The checks on every call: ISTATE from lowest_istate (1, or 0 for the drivers that
// compute the initial derivative) to 3, a negative one (a failure the caller ignored) also
// aborting the run; ITASK (kept in *itask_save unless null); then a start (ISTATE up to 1)
// or a changed problem (ISTATE 3, only after a start) goes on (Go) after the checks of the
// problem: NEQ (not increased by ISTATE 3) into *n, and into NEQN of the record when
// record_neq; ITOL; IOPT. A start with TOUT = T returns at once (Return), a continuation
// (ISTATE 2, only after a start) goes to the driver's continuation (Continue).
Next check_call(const ProtocolTexts& texts, Dls001Record& r, int istate, int itask, double t,
                double tout, int lowest_istate, int* itask_save, int neq, int itol, int iopt,
                bool record_neq, int* n);
// The optional inputs of the Adams and BDF drivers (IOPT 1), or their defaults (IOPT 0):
// MAXORD (at most the method's largest order), MXSTEP, MXHNIL, the first step H0 (at a
// start only, not against the direction of TOUT), HMAX, HMIN. A slot beyond the length
// of its array reads as 0.
Next read_optional_inputs(const ProtocolTexts& texts, Dls001Record& r, int iopt, bool start,
                          const double* rwork, int lrw, const int* iwork, int liw, double t,
                          double tout, double* h0);
// No negative tolerance in RTOL or ATOL (as ITOL spreads them over the components).
Next check_tolerances(const ProtocolTexts& texts, int n, int itol, const double* rtol,
                      const double* atol);
// At the start of a problem with ITASK 4 or 5: TCRIT (RWORK(1), into *tcrit) not behind
// TOUT; a given first step *h0 is cut to end on it.
Next check_start_tcrit(const ProtocolTexts& texts, int itask, double t, double tout,
                       const double* rwork, double* tcrit, double* h0);
// The error weights of the initial solution yh, as reciprocals into ewt (illegal input
// at a weight that is not positive).
Next initial_weights(const ProtocolTexts& texts, int n, int itol, const double* rtol,
                     const double* atol, const double* yh, double* ewt);
// The first step: h0, or when it is 0 the starting step from the tolerances, the
// interval and norm(col2) (illegal input when TOUT is too close to T); at most HMAX. H
// becomes it, and the second history column col2 (the derivative) is scaled by it.
Next first_step(const ProtocolTexts& texts, Dls001Record& r, int n, int itol,
                const double* rtol, const double* atol, const double* y, double t, double tout,
                double norm(const int*, const double*, const double*), const double* ewt,
                double* col2, double h0);
// The counters and iteration constants of the record at the start of a problem.
void start_counters(Dls001Record& r);
// A continuation call (ISTATE 2 or 3) by ITASK: TOUT already reached, TOUT or TCRIT
// (RWORK(1), into *tcrit with ITASK 4 and 5) behind, TCRIT reached (*ihit) or a step to
// be shortened onto it. stop_short: a return before any step once TCRIT is not reached
// (a driver's root that ended the last call inside the last step); keep_restart as in
// after_step.
Next continue_call(const ProtocolTexts& texts, Dls001Record& r, int itask, int istate,
                   double tout, const double* rwork, double* tcrit, bool* ihit,
                   bool stop_short = false, bool keep_restart = false);
// Where a driver goes after a successful step for ITASK 1..5, TOUT and TCRIT: on with
// the step loop, interpolate at TOUT, or return the current state (ihit: TCRIT is
// reached). With ITASK 4 a next step that would pass TCRIT is shortened to end on it,
// and the step core told so (JSTEP -2) unless keep_restart and a restart (JSTEP < 0) is
// pending.
Next after_step(Dls001Record& r, int itask, double tout, double tcrit, bool* ihit,
                bool keep_restart = false);
// The step limit MXSTEP of one call (failure -1).
Next check_step_limit(const ProtocolTexts& texts, const Dls001Record& r, int* istate);
// The error weights of the current solution yh, as reciprocals into ewt (failure -6 at a
// weight that is not positive).
Next renew_weights(const ProtocolTexts& texts, const Dls001Record& r, int n, int itol,
                   const double* rtol, const double* atol, const double* yh, double* ewt,
                   int* istate);
// Too much accuracy requested for the machine (TOLSF into RWORK(14); illegal input at
// the start, else failure -2), and the warnings of a step too small to change T.
Next check_accuracy(const ProtocolTexts& texts, Dls001Record& r, int n, const double* yh,
                    const double* ewt, double norm(const int*, const double*, const double*),
                    double* rwork, int* istate);
// A step that failed its error test (KSTEP -1: failure -4) or its corrector (else -5);
// IWORK(16) receives the component with the largest weighted local error.
Next step_failed(const ProtocolTexts& texts, const Dls001Record& r, int n, const double* acor,
                 const double* ewt, int* iwork, int* istate);
// The end of a call after next: the return at TOUT (Interpolate), at the current state
// (CurrentState) or after a failure (Failure) as below, Go when done; IllegalInput
// passes on, also from a refused TOUT.
Next end_call(const ProtocolTexts& texts, const Dls001Record& r, Next next, int n, int itask,
              const double* tout, const double* yh, bool ihit, double tcrit, double* y,
              double* t, int* istate);
// After a failure (ISTATE -1, -4, -5 or -9) of a driver of linearly implicit systems: the
// residual at the returned point into ydot (with y, and the derivative into the vector
// at LOCFSV), for the caller to judge the failure; a residual flag above 1 is reported
// with m210a and m210b.
void residual_after_failure(const ProtocolTexts& texts, const MessageText& m210a,
                            const MessageText& m210b, odepack_res_t res, int* neq,
                            Dls001Record& r, int n, const double* yh, double* rwork, double* y,
                            double* ydot, int istate);
// The returns: y at TOUT from the history (illegal input when TOUT lies outside the last
// step), the current state (T = TCRIT when ITASK 4 or 5 reached it), the state after a
// failure; all with T; the first two with ISTATE 2.
Next return_at_tout(const ProtocolTexts& texts, const Dls001Record& r, int itask,
                    const double* tout, const double* yh, double* y, double* t, int* istate);
void return_current_state(const Dls001Record& r, int n, const double* yh, int itask,
                          bool ihit, double tcrit, double* y, double* t, int* istate);
void return_failure_state(const Dls001Record& r, int n, const double* yh, double* y,
                          double* t);
// The step data every driver returns: RWORK(11..13), IWORK(11..15).
void write_step_data(const Dls001Record& r, double* rwork, int* iwork);

}  // namespace protocol

// Clamps a work length computed in 64 bits to the 32-bit range of the slots; a length
// that large exceeds any LRW/LIW and is reported as such.
inline int clamp_length(std::int64_t v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); }

// What sets a driver of linearly implicit systems apart from DLSODI: its name in the
// messages, the legal matrix types with the structure read from IWORK(1..2), the
// initial derivative, the matrix and solve routines of the step core, and the few
// texts of its own (null: DLSODI's, with the name replaced).
struct ImplicitDriver {
  const char* prefix;  // 9 characters, e.g. "DLSODI-  "
  // Checks ICORR and the structure and sets lenwm; false for illegal input. When it
  // printed a message of its own it sets lenwm < 0, else the caller reports MF.
  bool (*structure)(const ImplicitDriver& d, int n, int icorr, const int* iwork, int liw,
                    std::int64_t* lenwm);
  // A ydot = g at (t, y) with WMAT (from entry 1) as matrix area and the pivots at
  // IWORK(21); returns 0, the residual flag (> 1) or -(the singular pivot or block).
  int (*initial_derivative)(odepack_res_t res, odepack_routine_t adda, int* neq, double* t,
                            double* y, double* ydot, double* wm, int* iwork);
  odepack_implicit_matrix_t matrix;
  odepack_solve_t solve;
  const MessageText* msg3;
  const MessageText* msg204a;
  const MessageText* msg204b;
  const MessageText* msg207a;
  const MessageText* msg207b;
};

extern const ImplicitDriver kDlsodiDriver;

// The call protocol of DLSODI for driver d (arguments as dlsodi_).
void run_implicit_driver(const ImplicitDriver& d, odepack_res_t res, odepack_routine_t adda,
                         odepack_routine_t jac, int* neq, double* y, double* ydot, double* t,
                         const double* tout, const int* itol, const double* rtol,
                         const double* atol, const int* itask, int* istate, const int* iopt,
                         double* rwork, const int* lrw, int* iwork, const int* liw,
                         const int* mf);

inline void message(const MessageText& msg, int nival = 0, int i1 = 0, int i2 = 0,
                    int nrval = 0, double r1 = 0.0, double r2 = 0.0) {
  print_message(msg, kTextLength80, 0, nival, i1, i2, nrval, r1, r2);
}

}  // namespace odepack
}  // namespace Jorvak

#endif
