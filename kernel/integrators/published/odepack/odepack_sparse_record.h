#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_ODEPACK_SPARSE_RECORD_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_ODEPACK_SPARSE_RECORD_H

// The process-wide record of the sparse ODEPACK drivers (DLSODES, DLSODIS): 6 reals
// followed by 34 integers, without gaps, in the order below; dsrcms_ saves and restores it
// beside dls001_. Positions are counted from 1 in the comments. "IWK" is the integer view
// of the matrix work area WMAT (two integers per real, same address).

#include <cstddef>

struct Dlss01Record {
  // ---- reals -----------------------------------------------------------------
  double pcon;       // 1: -h*l0 with which the stored P was last formed
  double pconlow;    // 2: smallest |-h*l0| to which the stored P can still be rescaled
  double rcjactol;   // 3: convergence failure with |HLRAT-1| below this: new Jacobian
  double diagtiny;   // 4: a diagonal of P - I below this in magnitude counts as lost
  double conratmax;  // 5: bound on |-h*l0|/PCONLOW beyond which a lost diagonal forces J
  double seth;       // 6: magnitude at or below which a Jacobian element is structurally 0
  // ---- integers --------------------------------------------------------------
  int diaglost;    // 7: 1 when a rescaled P lost significance on its diagonal
  int spexcess;    // 8: excess storage reported by the kernel
  int istatep;     // 9: the driver's ISTATE at the last preprocessing
  int ysmpflag;    // 10: last error flag of odrv_ or cdrv_
  int locpv0;      // 11: LOCPV - 1
  int locscs0;     // 12: LOCSCS - 1
  int locsri0;     // 13: LOCSRI - 1
  int locgcol0;    // 14: LOCGCOL - 1
  int locscs;      // 15: IWK position of the structure's column starts
  int locsri;      // 16: IWK position of the structure's row indices
  int locgcol;     // 17: IWK position of the columns ordered by group
  int locgst;      // 18: IWK position of the group starts
  int locperm;     // 19: IWK position of the ordering permutation
  int locpermc;    // 20: IWK position of the column permutation (= LOCPERM)
  int lociperm;    // 21: IWK position of the inverse permutation
  int locspi;      // 22: IWK position of the kernel's work area
  int locspr;      // 23: WK position of the kernel's work area
  int locpv;       // 24: WK position of the values of P
  int lenhist;     // 25: length of YHIST
  int lenhmov;     // 26: length of the part of YHIST that is moved
  int lenmat;      // 27: length of WMAT in reals
  int lenmatreq;   // 28: length of WMAT the preprocessing requires
  int intperreal;  // 29: integers per real (2)
  int lenrest;     // 30: real work behind WMAT: LENHIST + 3n
  int lenmatmin;   // 31: least length of WMAT for the method flag
  int istruct;     // 32: how the structure is obtained
  int mxstpjac;    // 33: most steps between two Jacobian evaluations
  int nstjac;      // 34: NST at the last Jacobian evaluation
  int ngroup;      // 35: number of column groups
  int nlufac;      // 36: number of numeric factorisations
  int nnzero;      // 37: structural entries, diagonal included
  int lenspws;     // 38: length of the kernel's work area
  int nnzlow;      // 39: entries in the strictly lower factor of P
  int nnzupp;      // 40: entries in the strictly upper factor of P
};

constexpr int kDlss01Reals = 6;
constexpr int kDlss01Integers = 34;

#define JORVAK_DLSS01_REAL(field, pos) \
  static_assert(offsetof(Dlss01Record, field) == ((pos) - 1) * sizeof(double), #field)
#define JORVAK_DLSS01_INT(field, pos)                                                   \
  static_assert(offsetof(Dlss01Record, field) ==                                        \
                    kDlss01Reals * sizeof(double) + ((pos) - 7) * sizeof(int), #field)
JORVAK_DLSS01_REAL(pcon, 1);
JORVAK_DLSS01_REAL(pconlow, 2);
JORVAK_DLSS01_REAL(rcjactol, 3);
JORVAK_DLSS01_REAL(diagtiny, 4);
JORVAK_DLSS01_REAL(conratmax, 5);
JORVAK_DLSS01_REAL(seth, 6);
JORVAK_DLSS01_INT(diaglost, 7);
JORVAK_DLSS01_INT(spexcess, 8);
JORVAK_DLSS01_INT(istatep, 9);
JORVAK_DLSS01_INT(ysmpflag, 10);
JORVAK_DLSS01_INT(locpv0, 11);
JORVAK_DLSS01_INT(locscs0, 12);
JORVAK_DLSS01_INT(locsri0, 13);
JORVAK_DLSS01_INT(locgcol0, 14);
JORVAK_DLSS01_INT(locscs, 15);
JORVAK_DLSS01_INT(locsri, 16);
JORVAK_DLSS01_INT(locgcol, 17);
JORVAK_DLSS01_INT(locgst, 18);
JORVAK_DLSS01_INT(locperm, 19);
JORVAK_DLSS01_INT(locpermc, 20);
JORVAK_DLSS01_INT(lociperm, 21);
JORVAK_DLSS01_INT(locspi, 22);
JORVAK_DLSS01_INT(locspr, 23);
JORVAK_DLSS01_INT(locpv, 24);
JORVAK_DLSS01_INT(lenhist, 25);
JORVAK_DLSS01_INT(lenhmov, 26);
JORVAK_DLSS01_INT(lenmat, 27);
JORVAK_DLSS01_INT(lenmatreq, 28);
JORVAK_DLSS01_INT(intperreal, 29);
JORVAK_DLSS01_INT(lenrest, 30);
JORVAK_DLSS01_INT(lenmatmin, 31);
JORVAK_DLSS01_INT(istruct, 32);
JORVAK_DLSS01_INT(mxstpjac, 33);
JORVAK_DLSS01_INT(nstjac, 34);
JORVAK_DLSS01_INT(ngroup, 35);
JORVAK_DLSS01_INT(nlufac, 36);
JORVAK_DLSS01_INT(nnzero, 37);
JORVAK_DLSS01_INT(lenspws, 38);
JORVAK_DLSS01_INT(nnzlow, 39);
JORVAK_DLSS01_INT(nnzupp, 40);
static_assert(sizeof(Dlss01Record) == kDlss01Reals * sizeof(double) + kDlss01Integers * sizeof(int),
              "dlss01_ holds 6 reals and 34 integers");
#undef JORVAK_DLSS01_REAL
#undef JORVAK_DLSS01_INT

#endif
