// Process-wide records of the one-step codes (DOPRI5, DOP853, ODEX, RADAU5, RADAU, RODAS,
// SEULEX, RKSUITE) and of the linear algebra of the implicit codes. Their layouts are part of the
// binary interface: callers in other languages address the fields by position, so every field is
// fixed in size and offset.
//
// The records are not re-entrant: one integration per code at a time in a process.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_RK_RECORDS_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_RK_RECORDS_H

#include <cstddef>
#include <cstdint>

extern "C" {

/// Dense-output data of DOPRI5's last accepted step (written just before every call of
/// the solution-output routine, read by contd5_).
struct JorvakCondo5Record {
  double stepStart;   ///< start x_prev of the last accepted step
  double stepLength;  ///< its length h_prev
};

/// Dense-output data of DOP853's last accepted step (x_prev before every call of the
/// solution-output routine; h_prev 1.0 before the first call, then the step length of every
/// accepted step with dense output). Read by contd8_.
struct JorvakCondo8Record {
  double stepStart;   ///< start x_prev of the last accepted step
  double stepLength;  ///< its length h_prev
};

/// Dense-output data of ODEX's last accepted step (written at every accepted step with
/// dense output, read by contex_).
struct JorvakConodxRecord {
  double stepStart;    ///< start x_prev of the last accepted step
  double stepLength;   ///< its length h_prev
  std::int32_t degree; ///< degree parameter of the dense output (negative: cubic Hermite only)
};

/// Dense-output data of RADAU5's last accepted step.
struct JorvakConra5Record {
  std::int32_t n;          ///< dimension of the system
  std::int32_t twoN;       ///< 2n
  std::int32_t threeN;     ///< 3n
  std::int32_t unused;     ///< kept for the layout, not used by RADAU5
  double stepEnd;          ///< x_sol, end of the last accepted step
  double stepLength;       ///< h_sol, its length
  double c2MinusOne;       ///< c2 - 1 of the Radau IIA nodes
  double c1MinusOne;       ///< c1 - 1 of the Radau IIA nodes
};

/// Dense-output data of RADAU's last accepted step: the stage number in use and the
/// Radau IIA nodes c0 = 0, c1 .. cs = 1 of that stage number (entries beyond s are stale).
struct JorvakWeightRecord {
  std::int32_t n;          ///< dimension of the system
  std::int32_t stages;     ///< current stage number s (1, 3, 5 or 7)
  double stepEnd;          ///< x_sol, end of the last accepted step
  double stepLength;       ///< h_sol, its length
  double nodes[8];         ///< c0 .. c7
};

/// Transformations T of the 3-, 5- and 7-stage Radau IIA coefficient matrices and their
/// inverses (coe3_, coe5_, coe7_): T by rows without its last row, the first element of the
/// last row (the others are 1, 0, 1, 0, ..., 0), then T^-1 by rows.
struct JorvakCoe3Record {
  double t[2 * 3];
  double tLastFirst;
  double tInverse[3 * 3];
};
struct JorvakCoe5Record {
  double t[4 * 5];
  double tLastFirst;
  double tInverse[5 * 5];
};
struct JorvakCoe7Record {
  double t[6 * 7];
  double tLastFirst;
  double tInverse[7 * 7];
};

/// Dense-output data of RODAS's last accepted step.
struct JorvakConrosRecord {
  double stepStart;   ///< x_old, start of the last accepted step
  double stepLength;  ///< h, its length
  std::int32_t n;     ///< dimension of the system
};

/// Dense-output data of SEULEX's last accepted step.
struct JorvakCoseuRecord {
  double stepStart;    ///< x_prev, start of the last accepted step
  double stepLength;   ///< h_prev, its length
  std::int32_t ndc1;   ///< number of dense components, at least 1
  std::int32_t kfinal; ///< the tableau line at which the last step converged
};

/// Band layout of the iteration matrices, filled by the implicit codes before their first
/// decomposition and read by the linear-algebra routines.
struct JorvakLinalRecord {
  std::int32_t lowerBandwidth;  ///< MLE: lower bandwidth of the iteration matrix (= MLJAC)
  std::int32_t upperBandwidth;  ///< MUE: upper bandwidth of the iteration matrix (= MUJAC)
  std::int32_t jacobianRows;    ///< MBJAC = MLJAC + MUJAC + 1, stored rows of the band Jacobian
  std::int32_t massRows;        ///< MBB = MLMAS + MUMAS + 1, stored rows of the band mass matrix
  std::int32_t diagonalRow;     ///< MDIAG = MLE + MUE + 1, row of the diagonal in the factored band
  std::int32_t massOffset;      ///< MDIFF = MLE + MUE - MUMAS, mass band row -> factored band row
  std::int32_t massDiagonalRow; ///< MBDIAG = MUMAS + 1, row of the diagonal in the mass band
};

/// RKSUITE, problem: the interval, its direction, the requested first step, TOL and NEQ.
struct JorvakRkcom1Record {
  double tstart, tend, direction, hstart, tol;
  std::int32_t neq;
  std::int32_t unused;
};

/// RKSUITE, progress of the integration.
struct JorvakRkcom2Record {
  double t;            ///< current time
  double h;            ///< next step size (signed)
  double tOld;         ///< start of the last step
  double hOld;         ///< size of the last step
  std::int32_t nfcn;   ///< evaluations since SETUP or the last work warning
  std::int32_t svnfcn; ///< evaluations counted at the work warnings
  std::int32_t okstp;  ///< successful steps
  std::int32_t flstp;  ///< failed steps
  std::int32_t first;  ///< the first step is still to be taken
  std::int32_t last;   ///< the last step reached TEND
};

/// RKSUITE, 1-based positions of the vectors in the work array.
struct JorvakRkcom3Record {
  std::int32_t thresholds, errorEstimate, weights, yOld, yNew, y, yp, stages;
  std::int32_t interpolation, interpolationLength;
};

/// RKSUITE, the selected pair. Rows 9 to 11 of the stage matrix of the (4,5) pair are the
/// extra stages of its interpolant; interpolation[m][j] turns (y_old - y, h*y'_old, h*y',
/// h*k9, h*k10, h*k11) into its coefficient m.
struct JorvakRkcom4Record {
  double a[13][13];         ///< stage matrix, a[i][j] for stage i+1 and j+1
  double bhat[13];          ///< weights of the lower-order formula
  double c[13];             ///< nodes
  double b[13];             ///< weights of the propagated formula
  double interpolation[11][6];
  double e[7];              ///< second error estimate of the (4,5) pair
  std::int32_t ptr[13];     ///< stage vector (0-based) of each stage from the second on
  std::int32_t nstage;
  std::int32_t method;
  std::int32_t interpolationDegree;
  std::int32_t interpolationAvailable;
};

/// RKSUITE, parameters of the selected pair.
struct JorvakRkcom5Record {
  double toosml;   ///< smallest relative step
  double cost;     ///< evaluations per step
  double safety;
  double expon;    ///< error exponent 1/(order + 1)
  double stbrad;   ///< stability radius
  double tanang;   ///< tangent of the stability wedge
  double rs, rs1, rs2, rs3, rs4;  ///< step-change factors 2, 1/2, 4, 8, 1/8
  std::int32_t order;    ///< order of the lower formula
  std::int32_t lststg;   ///< stage whose derivative is the one at the step's end (FSAL)
  std::int32_t maxtry;   ///< iterations of the stiffness test
  std::int32_t nsec;     ///< secondary steps of the global error assessment
  std::int32_t fsal;
  std::int32_t unused;
};

/// RKSUITE, global error assessment.
struct JorvakRkcom6Record {
  double maxerr;  ///< largest weighted global error so far
  double locmax;  ///< where it occurred
  std::int32_t gnfcn;  ///< evaluations spent on the assessment
  std::int32_t stages, y, yp, yNew, errorEstimate, errorSums;  ///< 1-based positions
  std::int32_t on;
  std::int32_t failed;
};

/// RKSUITE, machine constants.
struct JorvakRkcom7Record {
  double mcheps, dwarf, rndoff, sqrrmc, cubrmc, tiny;
  std::int32_t outch;
  std::int32_t unused;
};

/// RKSUITE, switches: messages on, TASK was U.
struct JorvakRkcom8Record {
  std::int32_t msg;
  std::int32_t utask;
};

/// RKSUITE, the message records of the last entry routine.
struct JorvakRkcom9Record {
  char rec[10][80];
};

/// Right-hand side of the one-step codes: stores f(x, y) into f (n reals). rdata and idata
/// are the caller's data arrays, passed through unchanged.
typedef void (*JorvakRkRhs)(const int* n, const double* x, const double* y, double* f,
                            double* rdata, int* idata);

}  // extern "C"

static_assert(sizeof(JorvakCondo5Record) == 16, "condo5_ is two 64-bit reals");
static_assert(offsetof(JorvakCondo5Record, stepLength) == 8, "condo5_ layout");
static_assert(sizeof(JorvakCondo8Record) == 16, "condo8_ is two 64-bit reals");
static_assert(offsetof(JorvakCondo8Record, stepLength) == 8, "condo8_ layout");
static_assert(sizeof(JorvakConodxRecord) == 24, "conodx_ is two 64-bit reals and an integer");
static_assert(offsetof(JorvakConodxRecord, stepLength) == 8, "conodx_ layout");
static_assert(offsetof(JorvakConodxRecord, degree) == 16, "conodx_ layout");
static_assert(sizeof(JorvakConra5Record) == 48, "conra5_ is four integers and four reals");
static_assert(offsetof(JorvakConra5Record, stepEnd) == 16, "conra5_ layout");
static_assert(offsetof(JorvakConra5Record, c1MinusOne) == 40, "conra5_ layout");
static_assert(sizeof(JorvakWeightRecord) == 88, "weight_ is two integers and ten reals");
static_assert(offsetof(JorvakWeightRecord, stepEnd) == 8, "weight_ layout");
static_assert(offsetof(JorvakWeightRecord, nodes) == 24, "weight_ layout");
static_assert(sizeof(JorvakCoe3Record) == 16 * 8, "coe3_ is 16 reals");
static_assert(offsetof(JorvakCoe3Record, tInverse) == 7 * 8, "coe3_ layout");
static_assert(sizeof(JorvakCoe5Record) == 46 * 8, "coe5_ is 46 reals");
static_assert(offsetof(JorvakCoe5Record, tInverse) == 21 * 8, "coe5_ layout");
static_assert(sizeof(JorvakCoe7Record) == 92 * 8, "coe7_ is 92 reals");
static_assert(offsetof(JorvakCoe7Record, tInverse) == 43 * 8, "coe7_ layout");
static_assert(sizeof(JorvakConrosRecord) == 24, "conros_ is two reals and an integer");
static_assert(offsetof(JorvakConrosRecord, n) == 16, "conros_ layout");
static_assert(sizeof(JorvakCoseuRecord) == 24, "coseu_ is two reals and two integers");
static_assert(offsetof(JorvakCoseuRecord, ndc1) == 16, "coseu_ layout");
static_assert(offsetof(JorvakCoseuRecord, kfinal) == 20, "coseu_ layout");
static_assert(sizeof(JorvakLinalRecord) == 28, "linal_ is seven 32-bit integers");
static_assert(offsetof(JorvakLinalRecord, massDiagonalRow) == 24, "linal_ layout");
static_assert(sizeof(JorvakRkcom1Record) == 48, "rkcom1_ is five reals and NEQ");
static_assert(offsetof(JorvakRkcom1Record, neq) == 40, "rkcom1_ layout");
static_assert(sizeof(JorvakRkcom2Record) == 56, "rkcom2_ is four reals and six integers");
static_assert(offsetof(JorvakRkcom2Record, nfcn) == 32, "rkcom2_ layout");
static_assert(offsetof(JorvakRkcom2Record, last) == 52, "rkcom2_ layout");
static_assert(sizeof(JorvakRkcom3Record) == 40, "rkcom3_ is ten integers");
static_assert(offsetof(JorvakRkcom4Record, bhat) == 1352, "rkcom4_ layout");
static_assert(offsetof(JorvakRkcom4Record, interpolation) == 1664, "rkcom4_ layout");
static_assert(offsetof(JorvakRkcom4Record, ptr) == 2248, "rkcom4_ layout");
static_assert(sizeof(JorvakRkcom4Record) == 2320, "rkcom4_ size");
static_assert(offsetof(JorvakRkcom5Record, order) == 88, "rkcom5_ layout");
static_assert(sizeof(JorvakRkcom5Record) == 112, "rkcom5_ size");
static_assert(offsetof(JorvakRkcom6Record, gnfcn) == 16, "rkcom6_ layout");
static_assert(sizeof(JorvakRkcom6Record) == 56, "rkcom6_ size");
static_assert(offsetof(JorvakRkcom7Record, outch) == 48, "rkcom7_ layout");
static_assert(sizeof(JorvakRkcom7Record) == 56, "rkcom7_ size");
static_assert(sizeof(JorvakRkcom8Record) == 8, "rkcom8_ is two logicals");
static_assert(sizeof(JorvakRkcom9Record) == 800, "rkcom9_ is ten records of 80 characters");
static_assert(sizeof(int) == 4 && sizeof(double) == 8, "32-bit integers, 64-bit reals");

#endif
