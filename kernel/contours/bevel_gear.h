#ifndef JORVAK_CONTOURS_BEVEL_GEAR_H
#define JORVAK_CONTOURS_BEVEL_GEAR_H

// A straight or helical bevel gear: the flanks that a virtual crown gear with plane flanks
// (straight profile at the pressure angle, straight tooth trace at the helix angle) generates
// while it rolls on the gear's pitch cone.
//
// R's z axis is the gear axis; the pitch circle lies in R's x-y plane and the apex of the
// pitch cone on the negative z axis. eta is the roll angle of the generating motion, xi a
// length along the crown gear's tooth trace (at eta = 0 and beta = 0 the distance from the
// pitch circle along the cone's generatrix).
//
// At preInit the gear finds the roll angles within which a tooth can be in mesh: for each
// flank side the angles tau = -eta at which the flank meets the tip cone (a module above the
// pitch cone) and the cone half a module below the pitch cone at both face ends, each by a
// Newton solve with the system solver's iteration settings. A solve that fails (the flank of
// a gear of few teeth may not reach the cone half a module below the pitch cone) is an error
// of the gear naming its number of teeth, the flank, the cone and the face end.

#include "kernel/contours/gear_contour.h"
#include "kernel/core/function.h"

namespace Jorvak {

class JORVAK_EXPORT BevelGear : public GearContour {
 public:
  explicit BevelGear(const std::string &name = "", Frame *R = nullptr);
  ~BevelGear() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  talvix::Vec3 evalKrPS(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Ks(const talvix::Vec2 &zeta) override;
  // The mixed and second xi derivatives are left out (zero).
  talvix::Vec3 evalParDer2Ks(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Kt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Kt(const talvix::Vec2 &zeta) override;

  // The roll angle eta at which flank iota meets the cone at normal distance x from the pitch
  // cone at the width position y (an error of the gear when the solve fails).
  double getEtaMax(double x, double y, int iota);

  double getPitchAngle() const { return pitchAngle; }
  void setPitchAngle(double delta) { pitchAngle = delta; }
  double getHalfToothAngle() const { return halfToothAngle; }
  double getPitchRadius() const { return pitchRadius; }
  double getConeDistance() const { return coneDistance; }
  double getApexHeight() const { return apexHeight; }
  // Flank-limit arrays of tau = -eta, indexed by the flank side (0: flank +1, 1: flank -1).
  const double *getTauMaxOuter() const { return tauMaxOuter; }
  const double *getTauMaxInner() const { return tauMaxInner; }
  const double *getTauMinOuter() const { return tauMinOuter; }
  const double *getTauMinInner() const { return tauMinInner; }
  const double *getTauMaxFaceEdge() const { return tauMaxFaceEdge; }
  const double *getTauMinFaceEdge() const { return tauMinFaceEdge; }

  // The flank meets the cone at normal distance x from the pitch cone at width position y
  // where this vanishes (its argument is eta).
  class JORVAK_EXPORT Residuum : public Function<double(double)> {
   public:
    Residuum(double x, double y, double R0, double alpha, double beta, double delta, int iota)
        : x(x), y(y), R0(R0), alpha(alpha), beta(beta), delta(delta), iota(iota) {}
    ~Residuum() override;
    double operator()(const double &eta) override;

   private:
    double x, y, R0, alpha, beta, delta;
    int iota;
  };

 private:
  // The n-th derivative (n <= 2) of the flank point in eta.
  talvix::Vec3 etaDerivative(const talvix::Vec2 &zeta, int n) const;
  // Rz(2 pi k / N - iota deltaH) times v.
  talvix::Vec3 toTooth(double x, double y, double z) const;

  double pitchAngle{0.785398163397448};
  double halfToothAngle{0};
  double pitchRadius{0};
  double coneDistance{0};
  double apexHeight{0};
  double tauMaxOuter[2]{0, 0};
  double tauMaxInner[2]{0, 0};
  double tauMinOuter[2]{0, 0};
  double tauMinInner[2]{0, 0};
  double tauMaxFaceEdge[2]{0, 0};
  double tauMinFaceEdge[2]{0, 0};
};

} // namespace Jorvak

#endif
