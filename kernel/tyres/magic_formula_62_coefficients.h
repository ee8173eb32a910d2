#ifndef JORVAK_TYRES_MAGIC_FORMULA_62_COEFFICIENTS_H
#define JORVAK_TYRES_MAGIC_FORMULA_62_COEFFICIENTS_H

// The coefficients of the Magic Formula 6.2 tyre model, named as in the published tyre
// property file. The lists below give each coefficient section's entries in the published
// order: the property file reader takes them by position, the struct is generated from them.

#include <string>

#include "kernel/export.h"

// [VERTICAL]
#define JORVAK_MF62_VERTICAL(X)                                                                             \
  X(FNOMIN) X(VERTICAL_STIFFNESS) X(VERTICAL_DAMPING) X(MC_CONTOUR_A) X(MC_CONTOUR_B) X(BREFF) X(DREFF)      \
  X(FREFF) X(Q_RE0) X(Q_V1) X(Q_V2) X(Q_FZ2) X(Q_FCX) X(Q_FCY) X(Q_CAM) X(PFZ1) X(Q_FCY2) X(Q_CAM1) X(Q_CAM2) \
  X(Q_CAM3) X(Q_FYS1) X(Q_FYS2) X(Q_FYS3) X(BOTTOM_OFFST) X(BOTTOM_STIFF)
// [SCALING_COEFFICIENTS]
#define JORVAK_MF62_SCALING(X)                                                                                   \
  X(LFZO) X(LCX) X(LMUX) X(LEX) X(LKX) X(LHX) X(LVX) X(LCY) X(LMUY) X(LEY) X(LKY) X(LKYC) X(LKZC) X(LHY) X(LVY) \
  X(LTR) X(LRES) X(LXAL) X(LYKA) X(LVYKA) X(LS) X(LMX) X(LVMX) X(LMY) X(LMP)
// [LONGITUDINAL_COEFFICIENTS]
#define JORVAK_MF62_LONGITUDINAL(X)                                                                          \
  X(PCX1) X(PDX1) X(PDX2) X(PDX3) X(PEX1) X(PEX2) X(PEX3) X(PEX4) X(PKX1) X(PKX2) X(PKX3) X(PHX1) X(PHX2)    \
  X(PVX1) X(PVX2) X(PPX1) X(PPX2) X(PPX3) X(PPX4) X(RBX1) X(RBX2) X(RBX3) X(RCX1) X(REX1) X(REX2) X(RHX1)
// [OVERTURNING_COEFFICIENTS]
#define JORVAK_MF62_OVERTURNING(X)                                                                         \
  X(QSX1) X(QSX2) X(QSX3) X(QSX4) X(QSX5) X(QSX6) X(QSX7) X(QSX8) X(QSX9) X(QSX10) X(QSX11) X(QSX12)       \
  X(QSX13) X(QSX14) X(PPMX1)
// [LATERAL_COEFFICIENTS]
#define JORVAK_MF62_LATERAL(X)                                                                               \
  X(PCY1) X(PDY1) X(PDY2) X(PDY3) X(PEY1) X(PEY2) X(PEY3) X(PEY4) X(PEY5) X(PKY1) X(PKY2) X(PKY3) X(PKY4)    \
  X(PKY5) X(PKY6) X(PKY7) X(PHY1) X(PHY2) X(PVY1) X(PVY2) X(PVY3) X(PVY4) X(PPY1) X(PPY2) X(PPY3) X(PPY4)    \
  X(PPY5) X(RBY1) X(RBY2) X(RBY3) X(RBY4) X(RCY1) X(REY1) X(REY2) X(RHY1) X(RHY2) X(RVY1) X(RVY2) X(RVY3)    \
  X(RVY4) X(RVY5) X(RVY6)
// [ROLLING_COEFFICIENTS]
#define JORVAK_MF62_ROLLING(X) X(QSY1) X(QSY2) X(QSY3) X(QSY4) X(QSY5) X(QSY6) X(QSY7) X(QSY8)
// [ALIGNING_COEFFICIENTS]
#define JORVAK_MF62_ALIGNING(X)                                                                             \
  X(QBZ1) X(QBZ2) X(QBZ3) X(QBZ4) X(QBZ5) X(QBZ9) X(QBZ10) X(QCZ1) X(QDZ1) X(QDZ2) X(QDZ3) X(QDZ4) X(QDZ6)  \
  X(QDZ7) X(QDZ8) X(QDZ9) X(QDZ10) X(QDZ11) X(QEZ1) X(QEZ2) X(QEZ3) X(QEZ4) X(QEZ5) X(QHZ1) X(QHZ2) X(QHZ3) \
  X(QHZ4) X(PPZ1) X(PPZ2) X(SSZ1) X(SSZ2) X(SSZ3) X(SSZ4)
// [TURNSLIP_COEFFICIENTS]
#define JORVAK_MF62_TURNSLIP(X)                                                                              \
  X(PDXP1) X(PDXP2) X(PDXP3) X(PKYP1) X(PDYP1) X(PDYP2) X(PDYP3) X(PDYP4) X(PHYP1) X(PHYP2) X(PHYP3) X(PHYP4) \
  X(PECP1) X(PECP2) X(QDTP1) X(QCRP1) X(QCRP2) X(QBRP1) X(QDRP1)
// The single values of the other sections ([MODEL] LONGVL is V0, [DIMENSION] the radii and
// width, [OPERATING_CONDITIONS] the pressures, [STRUCTURAL] the stiffnesses of the relaxation
// lengths, [CONTACT_PATCH] the tread width, then the ranges).
#define JORVAK_MF62_OTHERS(X)                                                                                 \
  X(LONGVL) X(UNLOADED_RADIUS) X(WIDTH) X(RIM_RADIUS) X(INFLPRES) X(NOMPRES) X(LONGITUDINAL_STIFFNESS)      \
  X(LATERAL_STIFFNESS) X(PCFX1) X(PCFX2) X(PCFX3) X(PCFY1) X(PCFY2) X(PCFY3) X(PCMZ1) X(Q_RB1) X(Q_RB2)     \
  X(PRESMIN) X(PRESMAX) X(FZMIN) X(FZMAX) X(KPUMIN) X(KPUMAX) X(ALPMIN) X(ALPMAX) X(CAMMIN) X(CAMMAX)

namespace Jorvak {

struct JORVAK_EXPORT MagicFormula62Coefficients {
#define JORVAK_MF62_MEMBER(name) double name{0};
  JORVAK_MF62_VERTICAL(JORVAK_MF62_MEMBER)
  JORVAK_MF62_SCALING(JORVAK_MF62_MEMBER)
  JORVAK_MF62_LONGITUDINAL(JORVAK_MF62_MEMBER)
  JORVAK_MF62_OVERTURNING(JORVAK_MF62_MEMBER)
  JORVAK_MF62_LATERAL(JORVAK_MF62_MEMBER)
  JORVAK_MF62_ROLLING(JORVAK_MF62_MEMBER)
  JORVAK_MF62_ALIGNING(JORVAK_MF62_MEMBER)
  JORVAK_MF62_TURNSLIP(JORVAK_MF62_MEMBER)
  JORVAK_MF62_OTHERS(JORVAK_MF62_MEMBER)
#undef JORVAK_MF62_MEMBER
  int FITTYP{0};
  // The file's TYRESIDE without its quotes (e.g. LEFT).
  std::string TYRESIDE;

  // The values a model may set before reading: a negative one is taken from the file.
  MagicFormula62Coefficients() {
    INFLPRES = FNOMIN = VERTICAL_STIFFNESS = VERTICAL_DAMPING = -1;
    LMUX = LKX = LMUY = LKY = LKYC = LKZC = LS = LMX = LMY = -1;
  }
};

} // namespace Jorvak

#endif
