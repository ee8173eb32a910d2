#ifndef JORVAK_CONTOURS_PLANAR_GEAR_H
#define JORVAK_CONTOURS_PLANAR_GEAR_H

// A planar (crown) gear: a disk whose teeth stand on one face and run radially (inclined by
// the helix angle), each with the plane flanks of a rack tooth. It meshes with a bevel gear
// whose pitch cone apex lies at R's origin.
//
// R's y axis is the gear axis, the teeth point towards +y and the pitch plane is y = 0. An
// angle phi about the y axis is measured from +z towards +x. Tooth k, flank iota sits at
// phi = 2 pi k / N + iota deltaH on the pitch circle of radius r0; locally its flank is a
// rack flank (x along the pitch circle, y along the axis, z radial). eta runs along the
// profile and xi along the tooth trace, both arc lengths.
//
// At preInit the gear finds the tooth angles within which a tooth can be in mesh (tip and root
// at both face ends), each by a Newton solve with the system solver's iteration settings; a
// solve that fails is an error of the gear naming its number of teeth and the flank point.

#include "kernel/contours/gear_contour.h"
#include "kernel/core/function.h"

namespace Jorvak {

class JORVAK_EXPORT PlanarGear : public GearContour {
 public:
  explicit PlanarGear(const std::string &name = "", Frame *R = nullptr);
  ~PlanarGear() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  // The flanks are planes; their parameter derivatives are the rigid contour's.
  talvix::Vec3 evalKrPS(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalKt(const talvix::Vec2 &zeta) override;

  // The tooth angle at which the flank point at tooth height h (+m tip, -m root) and face
  // position b is in mesh (an error of the gear when the solve fails).
  double getPhiMax(double h, double b);

  double getHeight() const { return height; }
  void setHeight(double h) { height = h; }
  double getHalfToothAngle() const { return halfToothAngle; }
  double getPitchRadius() const { return pitchRadius; }
  double getPhiMaxOuter() const { return phiMaxOuter; }
  double getPhiMaxInner() const { return phiMaxInner; }
  double getPhiMinOuter() const { return phiMinOuter; }
  double getPhiMinInner() const { return phiMinInner; }
  double getPhiMaxFaceEdge() const { return phiMaxFaceEdge; }
  double getPhiMinFaceEdge() const { return phiMinFaceEdge; }

  class JORVAK_EXPORT Residuum : public Function<double(double)> {
   public:
    Residuum(double h, double b, double r0, double alpha, double beta)
        : h(h), b(b), r0(r0), alpha(alpha), beta(beta) {}
    ~Residuum() override;
    double operator()(const double &x) override;

   private:
    double h, b, r0, alpha, beta;
  };

 private:
  // Rot(phi of the selected flank) times v.
  talvix::Vec3 toFlank(double x, double y, double z) const;

  double height{0.05};
  double halfToothAngle{0};
  double pitchRadius{0};
  double phiMaxOuter{0};
  double phiMaxInner{0};
  double phiMinOuter{0};
  double phiMinInner{0};
  double phiMaxFaceEdge{0};
  double phiMinFaceEdge{0};
};

} // namespace Jorvak

#endif
