// Private to libjorvak (not installed, not exported): the process-wide records of the
// one-step codes, their inner routines and the linear algebra of the implicit codes.
// Hidden, they can neither take the place of nor be taken for routines and records of
// the same names in other libraries of the process; the white-box tests link the
// codes' objects.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_RK_INTERNAL_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_RK_INTERNAL_H

#include <stdexcept>

#include "kernel/integrators/published/rk/dop853.h"
#include "kernel/integrators/published/rk/dopri5.h"
#include "kernel/integrators/published/rk/linear_algebra.h"
#include "kernel/integrators/published/rk/odex.h"
#include "kernel/integrators/published/rk/radau.h"
#include "kernel/integrators/published/rk/radau5.h"
#include "kernel/integrators/published/rk/rk_records.h"
#include "kernel/integrators/published/rk/rodas.h"
#include "kernel/integrators/published/rk/seulex.h"
#include "kernel/integrators/published/rk/rksuite.h"

extern "C" {

extern JorvakCondo5Record condo5_;
extern JorvakCondo8Record condo8_;
extern JorvakConodxRecord conodx_;
extern JorvakConra5Record conra5_;
extern JorvakLinalRecord linal_;
extern JorvakWeightRecord weight_;
extern JorvakCoe3Record coe3_;
extern JorvakCoe5Record coe5_;
extern JorvakCoe7Record coe7_;
extern JorvakConrosRecord conros_;
extern JorvakCoseuRecord coseu_;
extern JorvakRkcom1Record rkcom1_;
extern JorvakRkcom2Record rkcom2_;
extern JorvakRkcom3Record rkcom3_;
extern JorvakRkcom4Record rkcom4_;
extern JorvakRkcom5Record rkcom5_;
extern JorvakRkcom6Record rkcom6_;
extern JorvakRkcom7Record rkcom7_;
extern JorvakRkcom8Record rkcom8_;
extern JorvakRkcom9Record rkcom9_;

/// Initial step-size estimate for a method of the given order; f0 holds f(x, y) on entry,
/// f1 and y1 are scratch vectors of n. direction is +1 or -1.
double hinit_(const int* n, JorvakRkRhs fcn, const double* x, const double* y,
              const double* xend, const double* direction, const double* f0, double* f1,
              double* y1, const int* order, const double* hmax, const double* atol,
              const double* rtol, const int* itol, double* rdata, int* idata);

/// The Dormand-Prince 5(4) coefficients, in the order c2..c5, e1, e3..e7, a21, a31, a32,
/// a41..a43, a51..a54, a61..a65, a71, a73..a76, d1, d3..d7.
void cdopri_(double* c2, double* c3, double* c4, double* c5, double* e1, double* e3,
             double* e4, double* e5, double* e6, double* e7, double* a21, double* a31,
             double* a32, double* a41, double* a42, double* a43, double* a51, double* a52,
             double* a53, double* a54, double* a61, double* a62, double* a63, double* a64,
             double* a65, double* a71, double* a73, double* a74, double* a75, double* a76,
             double* d1, double* d3, double* d4, double* d5, double* d6, double* d7);

/// The step loop, called by dopri5_ with the resolved options and the work vectors. With
/// keepsController set, a stop by the output routine leaves the next step in h and the
/// controller's memory in controllerMemory; a positive controllerMemory on entry resumes
/// from them with k1 = f(x, y) as the last call left it.
void dopcor_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             double* hmax, double* h, const double* rtol, const double* atol, const int* itol,
             const int* messageUnit, JorvakDopri5Output solout, const int* iout, int* idid,
             const int* nmax, const double* uround, const int* method,
             const int* stiffnessInterval, const double* safety, const double* beta,
             const double* facMin, const double* facMax, double* y1, double* k1, double* k2,
             double* k3, double* k4, double* k5, double* k6, double* ystiff, double* coef,
             int* clist, const int* ndc, double* rdata, int* idata, int* nfcn, int* nstep,
             int* naccpt, int* nrejct, const int* keepsController, double* controllerMemory);

/// DOP853's initial step-size estimate: hinit_ with the order argument 8.
double hinit853_(const int* n, JorvakRkRhs fcn, const double* x, const double* y,
                 const double* xend, const double* direction, const double* f0, double* f1,
                 double* y1, const int* order, const double* hmax, const double* atol,
                 const double* rtol, const int* itol, double* rdata, int* idata);

/// DOP853's step loop, called by dop853_ with the resolved options and the eleven work
/// vectors k1..k10, y1. A coefficient choice other than 1 returns IDID = -1 at once. The
/// controller memory as dopcor_'s: kept across a stop by the output routine when
/// keepsController is set, resumed from with k1 = f(x, y) when it is positive on entry.
void dp86co_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             double* hmax, double* h, const double* rtol, const double* atol, const int* itol,
             const int* messageUnit, JorvakDop853Output solout, const int* iout, int* idid,
             const int* nmax, const double* uround, const int* method,
             const int* stiffnessInterval, const double* safety, const double* beta,
             const double* facMin, const double* facMax, double* k1, double* k2, double* k3,
             double* k4, double* k5, double* k6, double* k7, double* k8, double* k9,
             double* k10, double* y1, double* coef, int* clist, const int* ndc, double* rdata,
             int* idata, int* nfcn, int* nstep, int* naccpt, int* nrejct, const int* keepsController,
             double* controllerMemory);

/// ODEX: one line j of the extrapolation tableau (j midpoint sequences of nj[j-1] steps and
/// the smoothing step, then extrapolation and, for j > 1, the error and the step proposal).
/// Stores the dense-output data of the line for the ndc dense components when IOUT >= 2.
/// Sets abandon (and reject, and h *= sigma3) when the stability check or the error test
/// gives up the step.
void midex_(const int* j, const double* x, const double* y, double* h, const double* hmax,
            const int* n, JorvakRkRhs fcn, double* fm, double* u1, double* u2, const double* f0,
            double* t, const int* nj, double* hp, double* wu, double* err, double* fac,
            const double* cost, const double* sigma1, const double* uround, const double* rho1,
            const double* rho2, const double* sigma2, double* scl, int* abandon,
            const double* sigma3, int* reject, const int* kmax, const double* rtol,
            const double* atol, const int* itol, const int* mstab, const int* jstab,
            double* errPrev, double* dsave, const int* dsize, const int* iout, int* dcount,
            double* msave, const int* clist, const int* ndc, double* rdata, int* idata,
            int* nfcn);

/// ODEX: turns the dense data of ndc1 components (dout, stride ndc1) into interpolation
/// coefficients in place.
void interp_(const int* ndc1, double* dout, const int* deg);

/// ODEX's step loop, called by odex_ with the resolved options and the partitioned work
/// arrays. With keepsController set, a stop by the output routine returns after the choice
/// of the next order (controllerOrder), step (h) and dense-output step bound
/// (controllerDense); a positive controllerOrder on entry resumes from them.
void odxcor_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             double* hmax, double* h, const double* rtol, const double* atol, const int* itol,
             const int* kmax, JorvakOdexOutput solout, const int* iout, int* idid,
             const int* nmax, const double* uround, double* fm, double* u1, double* u2,
             double* f0, double* scl, double* t, double* dsave, double* msave, double* hp,
             double* wu, double* cost, double* efac, double* dout, const int* nj, int* dptr,
             const int* nsequ, const int* mstab, const int* jstab, const int* iderr,
             const int* degdrop, const double* sigma3, const double* rho1, const double* rho2,
             const double* rho3, const double* rho4, const double* sigma1,
             const double* sigma2, int* clist, const int* ndc, double* rdata, int* idata,
             int* nfcn, int* nstep, int* naccpt, int* nrejct, const int* keepsController,
             int* controllerOrder, double* controllerDense);

/// The step loop, called by radau5_ with the resolved options and the work vectors.
void radcor_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             const double* hmax, double* h, const double* rtol, const double* atol,
             const int* itol, JorvakRadau5Jacobian jac, const int* ijac, const int* mljac,
             const int* mujac, JorvakRadau5Mass mas, const int* mlmas, const int* mumas,
             JorvakRadau5Output solout, const int* iout, int* idid, const int* nmax,
             const double* uround, const double* safe, const double* thet,
             const double* fnewt, const double* quot1, const double* quot2, const int* nit,
             const int* ijob, const int* startn, const int* nind1, const int* nind2,
             const int* nind3, const int* pred, const double* facl, const double* facr,
             const int* m1, const int* m2, const int* nm1, const int* implct,
             const int* jband, const int* ldjac, const int* lde1, const int* ldmas,
             double* z1, double* z2, double* z3, double* y0, double* scal, double* f1,
             double* f2, double* f3, double* fjac, double* e1, double* e2r, double* e2i,
             double* fmas, int* ip1, int* ip2, int* iphes, double* cont, int* nfcn, int* njac,
             int* nstep, int* naccpt, int* nrejct, int* ndec, int* nsol, double* rdata,
             int* idata);

/// RADAU: loads the transformations of 3 stages, of 5 when nsmax >= 4 and of 7 when
/// nsmax >= 6 into coe3_, coe5_, coe7_.
void coertv_(const int* nsmax);

/// RADAU: the nodes c(0..ns) (c(0) = 0), the error weights dd(1..ns), the real eigenvalue u1
/// and the complex pairs alph(k) + i beta(k) of the inverse ns-stage coefficient matrix.
void coercv_(const int* ns, double* c, double* dd, double* u1, double* alph, double* beta);

/// RADAU's step loop, called by radau_ with the resolved options, the stage limits and the
/// work vectors; nsus is the first stage number on entry and the one in use on return.
void radcov_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             const double* hmax, double* h, const double* rtol, const double* atol,
             const int* itol, JorvakRadau5Jacobian jac, const int* ijac, const int* mljac,
             const int* mujac, JorvakRadau5Mass mas, const int* mlmas, const int* mumas,
             JorvakRadau5Output solout, const int* iout, int* idid, const int* nmax,
             const double* uround, const double* safe, const double* thet, const double* quot1,
             const double* quot2, const int* nit0, const int* ijob, const int* startn,
             const int* nind1, const int* nind2, const int* nind3, const int* pred,
             const double* facl, const double* facr, const int* m1, const int* m2,
             const int* nm1, const int* nsmin, const int* nsmax, int* nsus, const double* vitu,
             const double* vitd, const double* hhou, const double* hhod, const int* implct,
             const int* jband, const int* ldjac, const int* lde1, const int* ldmas, double* z,
             double* y0, double* scal, double* f, double* fjac, double* e1, double* e2,
             double* fmas, int* ip1, int* ip2, int* iphes, double* cont, int* nfcn, int* njac,
             int* nstep, int* naccpt, int* nrejct, int* ndec, int* nsol, double* rdata,
             int* idata);

/// Number of coefficients of one RODAS set.
constexpr int rodasCoefficientCount = 43;

/// RODAS: the coefficient set meth (2 or 3; any other value gives set 1) into coefficients, in
/// this order: a(i, j) for i = 2..5, j < i; c(i, j) for i = 2..6, j < i; gamma; the nodes c2,
/// c3, c4; d1..d4; the dense-output weights d2j and d3j, j = 1..5.
void rocoe_(const int* meth, double* coefficients);

/// RODAS's step loop, called by rodas_ with the resolved options and the work vectors.
void roscor_(const int* n, JorvakRkRhs fcn, double* x, double* y, const double* xend,
             const double* hmax, double* h, const double* rtol, const double* atol,
             const int* itol, JorvakRadau5Jacobian jac, const int* ijac, const int* mljac,
             const int* mujac, JorvakRodasDfx dfx, const int* idfx, JorvakRadau5Mass mas,
             const int* mlmas, const int* mumas, JorvakRadau5Output solout, const int* iout,
             int* idid, const int* nmax, const double* uround, const int* meth,
             const int* ijob, const double* fac1, const double* fac2, const double* safe,
             const int* autnms, const int* implct, const int* jband, const int* pred,
             const int* ldjac, const int* lde, const int* ldmas, const int* m1, const int* m2,
             const int* nm1, double* ynew, double* dy1, double* dy, double* ak1, double* ak2,
             double* ak3, double* ak4, double* ak5, double* ak6, double* fx, double* fjac,
             double* e, double* fmas, int* ip, double* cont, int* nfcn, int* njac, int* nstep,
             int* naccpt, int* nrejct, int* ndec, int* nsol, double* rdata, int* idata);

/// SEULEX: line j of the extrapolation tableau (n_j linearly implicit Euler substeps with
/// the stability check on lines 1 and 2, then extrapolation, the error err and the step
/// proposal hp(j) with its work wu(j)). Sets abandon and reject and halves h when the line
/// is given up. Stores the dense-output increments of the line in dsave when IOUT = 2.
void seul_(const int* jj, const int* n, JorvakRkRhs fcn, const double* x, const double* y,
           double* f0, double* fv, const double* fjac, const int* ldjac, const double* fmas,
           const int* ldmas, double* e, const int* lde, int* ip, double* h, const int* kmax,
           const double* hcap, double* t, const double* scl, const int* nj, double* hp,
           double* wu, const double* cost, double* z, double* g, double* inc, double* aux,
           double* err, const double* sigma1, double* q, const double* rho1, const double* rho2,
           const double* sigma2, double* theta, const int* mljac, const int* mujac,
           const int* mlmas, const int* mumas, int* nfcn, int* ndec, int* nsol,
           double* errPrev, int* iphes, const int* clist, const int* autnms, const int* implct,
           const int* jband, int* reject, int* abandon, double* dsave, const int* kmax2,
           const int* ndc1, const int* iout, int* dcount, const int* m1, const int* m2,
           const int* nm1, const int* ijob, const int* calhes, double* rdata, int* idata);

/// SEULEX's step loop, called by seulex_ with the resolved options and the work vectors.
/// denseControl (IWORK(7) = 1, IOUT = 2): a step whose dense output strays beyond the
/// tolerance inside it is done again shorter, and the next step is bounded likewise.
void seucor_(const int* n, JorvakRkRhs fcn, const int* ifcn, double* x, double* y,
             const double* xend, const double* hmax, double* h, const int* kmax,
             const double* rtol, const double* atol, const int* itol, JorvakRadau5Jacobian jac,
             const int* ijac, const int* mljac, const int* mujac, JorvakRadau5Mass mas,
             const int* mlmas, const int* mumas, JorvakSeulexOutput solout, const int* iout,
             int* idid, const int* ijob, const int* m1, const int* m2, const int* nm1,
             const int* nmax, const double* uround, const int* nsequ, const int* lambda,
             const int* denseControl, const double* thetaMax, const double* rho1, const double* rho2, const double* rho3,
             const double* rho4, const double* sigma1, const double* sigma2,
             const double* costFcn, const double* costJac, const double* costDec,
             const double* costSol, const int* implct, const int* jband, const int* ldjac,
             const int* lde, const int* ldmas, double* fy, double* f0, double* fv, double* z,
             double* g, double* inc, double* aux, double* scl, double* hp, double* wu,
             double* cost, double* fjac, double* e, double* fmas, double* t, double* factorial,
             double* dout, double* dsave, int* clist, const int* ndc1, int* ip, int* nj,
             int* iphes, int* nfcn, int* njac, int* nstep, int* naccpt, int* nrejct, int* ndec,
             int* nsol, double* rdata, int* idata);

}  // extern "C"

// RKSUITE. Its generic routine names (setup_, step_, reset_ ...) are also used by other
// libraries, so the suite lives in this namespace; the exported entry points are thin
// shims over it, and nothing here calls a shim.
namespace Jorvak {
namespace rksuite {

using Derivative = JorvakRksuiteDerivative;

void setup(int neq, double tstart, const double* ystart, double tend, double tol,
           const double* thres, int method, char task, bool errass, double hstart,
           double* work, int lenwrk, bool mesage);
void ct(Derivative f, double* tnow, double* ynow, double* ypnow, double* work, int* cflag,
        double* stepTaken);
void intrp(double twant, char reqest, int nwant, double* ywant, double* ypwant, Derivative f,
           double* work, double* wrkint, int lenint);
void reset(double tendnu);
void ut(Derivative f, double twant, double* tgot, double* ygot, double* ypgot, double* ymax,
        double* work, int* uflag, double* stepTaken);
void stat(int* totfcn, int* stpcst, double* waste, int* stpsok, double* hnext);
void glberr(double* rmserr, double* errmax, double* terrmx, double* work);

/// std::fmax and std::fmin (the other operand when one is NaN), inline.
inline double fmaxOf(double a, double b) { return a > b || b != b ? a : b; }
inline double fminOf(double a, double b) { return a < b || b != b ? a : b; }

/// The state table of the entry routines (-1: not called since SETUP, else the last flag;
/// INTRP -2 when CT has completed a step since the interpolant was formed) and the switches
/// of the message routine. Read through rksit, softfl, chkfl and insideUt, except on CT's
/// common path, which asks and records directly (see ct).
struct EntryStates {
  enum { setup, ut, stat, glberr, ct, intrp, reset };
  int table[7] = {-1, -1, -1, -1, -1, -1, -1};
  bool anyCatastrophic = false;  ///< some entry holds 911 (no scan of the table per call)
  bool softFailure = false;
  bool catastrophic = false;
  bool utCalling = false;
};
extern EntryStates entryStates;

/// A catastrophic error after which the code cannot go on: what() holds the code's records
/// and its verdict, the text the code would print.
class CatastrophicError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  ~CatastrophicError() override;
};

/// The state table of the entry routines: ask returns 911 when any state is 911, else the
/// state of srname; set stores it (SETUP's -1 resets all seven).
int rksit(bool ask, const char* srname, int state);
/// Ends an entry routine: prints its nrec records (and the warning or catastrophic lines),
/// stores the flag; a catastrophic flag that ends the run raises a CatastrophicError with the
/// records and the verdict (the RKSUITE integrator turns it into its JorvakError).
void rkmsg(int ier, const char* srname, int nrec, int* flag);
/// The soft-failure switch and the catastrophic-error flag (ask: the value is ignored).
bool softfl(bool ask, bool value);
bool chkfl(bool ask, bool value);
/// Whether UT is calling (CT, INTRP and RESET accept a U task only then).
bool& insideUt();

/// Message record k (0-based) of rkcom9_, formatted as printf and blank-padded to 80.
void record(int k, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// A real in exponent form 0.dddddD+xx, right-aligned in 13 columns (out holds 14).
const char* realD(double v, char* out);

/// Weighted dot product sum (u_i/w_i)(v_i/w_i).
double dotprd(const double* u, const double* v, const double* wt, int neq);

/// Loads the coefficients and parameters of METHOD into rkcom4_ and rkcom5_, and lists the
/// nonzero terms of its combinations in pairTerms.
void methodConstants(int method);

/// The nonzero terms of one linear combination of stage derivatives: coefficient c[q] of
/// stage j[q] (0-based), in increasing j.
struct Terms {
  int n = 0;
  int j[13];
  double c[13];
};
/// The selected pair's combinations, listed once by SETUP (the step sums only these).
struct PairTerms {
  Terms stage[13];   ///< argument of stage i: the row i of the stage matrix
  Terms propagated;  ///< the new solution: the weights b
  Terms estimate;    ///< the local error estimate: b - bhat
  Terms second;      ///< the (4,5) pair's second estimate: the stages 1 and 3 to 6
};
extern PairTerms pairTerms;
/// Machine constants into rkcom7_.
void machineConstants(int method);

/// What SETUP accepts (callers that must not end the process check these first): TOL from
/// smallestTolerance to largestTolerance, thresholds of at least smallestThreshold, and an
/// interval of at least minimalStep(method, tstart, tend).
double smallestTolerance();
double largestTolerance();
double smallestThreshold();
double minimalStep(int method, double t1, double t2);

/// Vectors of one step attempt: y and yp at t, the stage vectors, the new solution (also
/// the stage arguments), the local error estimate and the weights.
struct StepVectors {
  const double* y;
  const double* yp;
  double* stages;
  double* ynew;
  double* errest;
  double* weights;
  const double* thresholds;
};
/// One attempt of size *h from t (stages, new solution, weighted error err). mainStep: the
/// weights are renewed and the (4,5) pair may stop early on its second estimate;
/// firstStepScale: the first-step scale test may shorten *h (and clear *last).
void step(Derivative f, int neq, double t, const StepVectors& v, double tol, double* h,
          double* err, double hmin, bool mainStep, bool* firstStepScale, bool* last);

/// Stiffness test at the start of a CT attempt, when CT finds it due; may set *ier to 4 and
/// append records after the first *nrec.
void stiff(Derivative f, double* work, double avgh, int* ier, int* nrec);
/// Global error assessment of the accepted step; *ier 6 when it has become unreliable.
void truerr(Derivative f, double* work, int* ier, int* nrec);

}  // namespace rksuite
}  // namespace Jorvak

#endif
