// Input checks and matrix structure shared by the drivers of the implicit one-step codes
// (RADAU5, RADAU, RODAS, SEULEX). Every check prints its message on the standard output
// and returns false; the drivers make all their checks before they refuse a call.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_IMPLICIT_DRIVER_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_IMPLICIT_DRIVER_H

namespace Jorvak {
namespace rk {

/// IWORK(4) .. IWORK(10) of RADAU5 and RADAU: zero start of Newton, index sizes, step-size
/// strategy and the second-order structure.
struct RadauIndexOptions {
  int startn = 0;
  int nind1 = 0, nind2 = 0, nind3 = 0;
  int pred = 1;
  int m1 = 0, m2 = 0, nm1 = 0;
};
bool readRadauIndexOptions(const int* iwork, int liw, int n, RadauIndexOptions& o);

/// The second-order structure m1 = IWORK(9), m2 = IWORK(10) (m2: n when m1 = 0, m1 when 0).
bool readSecondOrder(const int* iwork, int liw, int n, int& m1, int& m2);

/// NMAX from IWORK(slot): default 100000, negative refused with " WRONG INPUT IWORK(slot)=".
bool readStepLimit(const int* iwork, int liw, int slot, int& nmax);

/// WORK(1) of the Radau codes: default 1e-16, accepted in (1e-19, 1).
bool readRadauRoundingUnit(const double* work, int lw, double& uround);

/// WORK(2) safety factor and WORK(3) Jacobian-reuse threshold of the Radau codes.
bool readRadauSafety(const double* work, int lw, double& safe, double& thet);

/// WORK(5) .. WORK(9) of the Radau codes: the step-ratio band, the maximal step (default
/// xend - x) and the bounds of h_new/h as facl, facr.
bool readRadauStepRatios(const double* work, int lw, double span, double& quot1, double& quot2,
                         double& hmax, double& facl, double& facr);

/// Scalar or vector tolerances: " TOLERANCES ARE TOO SMALL" or " TOLERANCES(i) ARE TOO
/// SMALL" when ATOL <= 0 or RTOL <= 10 UROUND.
bool checkTolerances(const double* rtol, const double* atol, int itol, int n, double uround);

/// Storage of the Jacobian, the mass matrix and the iteration matrices, and the linear-algebra
/// job (1 .. 5, or 7 for the Hessenberg option).
struct MatrixStructure {
  int implct = 0, jband = 0;
  int ldjac = 0, lde1 = 0, ldmas = 0;
  int ijob = 1;
};
struct StructureRules {
  const char* bandwidthMessage;  // printed when the mass band is wider than the Jacobian's
  bool fullMassSetsUpper;        // a full mass matrix overwrites its upper bandwidth with nm1
  bool hessenbergOption;         // IWORK(1) != 0 selects job 7 (n > 2, full, no mass)
};
/// RADAU5 and RADAU; RODAS (no Hessenberg option, a full mass matrix keeps its upper
/// bandwidth); SEULEX.
extern const StructureRules radauStructure;
extern const StructureRules rodasStructure;
extern const StructureRules seulexStructure;

bool resolveStructure(const StructureRules& rules, int n, int nm1, int* mljac, int* mujac, int imas,
                      int mlmas, int* mumas, int hessenberg, MatrixStructure& s);

/// The storage checks: " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=" and " INSUFF. STORAGE
/// FOR IWORK, MIN. LIWORK=" with the minima.
bool checkStorage(long long needWork, int lw, long long needIwork, int liw);

/// Fills the band layout record linal_ from the bandwidths of Jacobian and mass matrix.
void fillLinal(int mljac, int mujac, int mlmas, int mumas);

/// The tests at the start of every step of the Radau codes and RODAS: more than nmax steps
/// (-2) or 0.1 |h| <= |x| uround (-3), each with the line exitText followed by x and its
/// message; 0 when the step may go on.
int stepLimitFailure(const char* exitText, int nstep, int nmax, double h, double x,
                     double uround);

/// Divides the weights of index-2 components (nind1 .. nind1 + nind2 - 1) by hfac and those
/// of index-3 components (the rest up to n) by hfac^2.
void scaleIndexComponents(double* scal, int n, int nind1, int nind2, double hfac);

/// The seven counters into IWORK(14) .. IWORK(20): f evaluations, Jacobians, steps,
/// accepted, rejected, decompositions, solves.
void storeCounters(int* iwork, int nfcn, int njac, int nstep, int naccpt, int nrejct, int ndec,
                   int nsol);

}  // namespace rk
}  // namespace Jorvak

#endif
