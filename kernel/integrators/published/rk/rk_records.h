// Process-wide records of the one-step codes (DOPRI5, DOP853, ODEX, RADAU5, RADAU, RODAS,
// SEULEX) and of the linear algebra of the implicit codes. Their layouts are part of the binary
// interface: callers in other languages address the fields by position, so every field is fixed
// in size and offset.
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
static_assert(sizeof(int) == 4 && sizeof(double) == 8, "32-bit integers, 64-bit reals");

#endif
