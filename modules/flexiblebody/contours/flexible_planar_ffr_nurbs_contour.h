#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_FLEXIBLE_PLANAR_FFR_NURBS_CONTOUR_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_FLEXIBLE_PLANAR_FFR_NURBS_CONTOUR_H

// The planar NURBS contour of a floating-frame body: in K, a reference curve through (or over)
// a list of the body's nodes at their undeformed positions plus, per mode i, a shape-function
// curve through the nodes' translational shape vectors, weighted by q_E(i); K carries it into
// the world, and its binormal is K's z axis. All curves are built once, at preInit.
//
// The derivatives up to order 2 of all 1 + ne curves are cached at the last parameter (1e-13,
// unwrapped; valid across states); the contour point relative to K (position and deformation
// velocity, world axes) is cached per state and parameter. Settings as of
// FlexiblePlanarNurbsContour.

#include <memory>
#include <string>
#include <vector>

#include "kernel/numerics/nurbs_curve.h"
#include "modules/flexiblebody/contours/flexible_contour.h"
#include "modules/flexiblebody/contours/nurbs_surface_fit.h"

namespace Glimra {
class DynamicNurbsCurve;
}

namespace JorvakFlexibleBody {

class GenericFlexibleFfrBody;

class JORVAK_FLEXIBLEBODY_EXPORT FlexiblePlanarFfrNurbsContour : public FlexibleContour {
 public:
  explicit FlexiblePlanarFfrNurbsContour(const std::string &name = "");
  ~FlexiblePlanarFfrNurbsContour() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  // preInit: node numbers to indices, K, all curves, the parameter range; plotting: the
  // drawing. Bad settings are located errors naming the setting.
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void plot() override;
  void resetUpToDate() override;

  using FlexibleContour::updateAccelerations;
  using FlexibleContour::updateGyroscopicAccelerations;
  using FlexibleContour::updateJacobians;
  using FlexibleContour::updatePositions;
  using FlexibleContour::updateVelocities;
  void updatePositions(Jorvak::Frame *frame) override;
  void updateVelocities(Jorvak::Frame *frame) override;
  void updateAccelerations(Jorvak::Frame *frame) override;
  // J = J_K,T − r̃·J_K,R, plus A_K·Φ in the last ne columns; the frame's width must be K's and
  // at least ne.
  void updateJacobians(Jorvak::Frame *frame, int j) override;
  void updateGyroscopicAccelerations(Jorvak::Frame *frame) override;

  Jorvak::ContourFrame *createContourFrame(const std::string &name = "P") override;
  talvix::Vec3 evalPosition(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWs(const talvix::Vec2 &zeta) override { return rotated(evalKs(zeta)); }
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta) override { return rotated(evalKt(zeta)); }
  talvix::Vec3 evalParDer1Wu(const talvix::Vec2 &zeta) override { return rotated(evalParDer1Ku(zeta)); }
  // The normal is u x (K's z axis), whose derivative by eta is u' x (K's z axis).
  talvix::Vec3 evalParDer1Wn(const talvix::Vec2 &zeta) override;
  // Total rates of the tangents held at zeta: K's turning plus the deformation's.
  talvix::Vec3 evalParWvCParEta(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParWuPart(const talvix::Vec2 &zeta) override;
  // Rates due to the deformation alone (at fixed zeta, in K's current axes).
  talvix::Vec3 evalWs_t(const talvix::Vec2 &zeta) override { return rotated(evalKs_t(zeta)); }
  talvix::Vec3 evalWu_t(const talvix::Vec2 &zeta) override { return rotated(evalKu_t(zeta)); }
  bool isZetaOutside(const talvix::Vec2 &zeta) override;

  talvix::Vec3 evalParDer1Ws(const talvix::Vec2 &zeta) { return rotated(evalParDer1Ks(zeta)); }
  [[noreturn]] talvix::Vec3 getCurvature(const talvix::Vec2 &zeta);
  double continueEta(double eta) const;

  // In K.
  talvix::Vec3 evalKrPS(const talvix::Vec2 &zeta) { return deformed(zeta(0), 0); }
  talvix::Vec3 evalKs(const talvix::Vec2 &zeta) { return deformed(zeta(0), 1); }
  talvix::Vec3 evalKt(const talvix::Vec2 &) { return ez; }
  talvix::Vec3 evalParDer1Ks(const talvix::Vec2 &zeta) { return deformed(zeta(0), 2); }
  talvix::Vec3 evalKs_t(const talvix::Vec2 &zeta) { return deformationRate(zeta(0), 1); }
  talvix::Vec3 evalKu_t(const talvix::Vec2 &zeta);
  talvix::Vec3 evalParDer1Ku(const talvix::Vec2 &zeta);

  void updateHessianMatrix(double eta);
  void updateGlobalRelativePosition(double eta);
  void updateGlobalRelativeVelocity(double eta);

  void setInterpolation(bool b) { interpolation = b; }
  void setNodeNumbers(const std::vector<int> &numbers) { nodeNumbers = numbers; }
  void setKnotVector(const std::vector<double> &knots) { knotVector = knots; }
  void setDegree(int p) { degree = p; }
  void setOpen(bool b) { open = b; }
  const std::vector<int> &getNodeNumbers() const { return nodeNumbers; }
  const Jorvak::NurbsCurve &getReferenceCurve() const { return referenceCurve; }
  const std::vector<Jorvak::NurbsCurve> &getShapeFunctionCurves() const { return shapeFunctionCurves; }
  const std::shared_ptr<Glimra::DynamicNurbsCurve> &getGlimraNurbsCurve() const { return glimraNurbsCurve; }
  void setGlimraNurbsCurve(const std::shared_ptr<Glimra::DynamicNurbsCurve> &c) { glimraNurbsCurve = c; }
  // How often the derivatives of the curves were evaluated (the cache's misses).
  long getHessianEvaluations() const { return hessianEvaluations; }

 protected:
  bool interpolation{false};
  std::vector<int> nodeNumbers;
  std::vector<double> knotVector;
  int degree{3};
  bool open{false};

  Jorvak::Frame *K{nullptr};
  Jorvak::NurbsCurve referenceCurve;
  std::vector<Jorvak::NurbsCurve> shapeFunctionCurves;
  talvix::MatVx4 hessianMatrix;
  std::vector<talvix::MatVx4> shapeFunctionHessians;
  double etaOld{-1e10};
  talvix::Vec3 globalRelativePosition, globalRelativeVelocity;
  bool updGlobalRelativePosition{true}, updGlobalRelativeVelocity{true};
  std::shared_ptr<Glimra::DynamicNurbsCurve> glimraNurbsCurve;

 private:
  GenericFlexibleFfrBody &body();
  void layOut();
  // Row r of the derivatives, r0 + Σ q_E(i)·φ_i, and its rate Σ q̇_E(i)·φ_i, in K.
  talvix::Vec3 deformed(double eta, int r);
  talvix::Vec3 deformationRate(double eta, int r);
  void derivativesAt(double eta);
  talvix::Vec3 rotated(const talvix::Vec3 &x);
  void relativeAt(double eta, bool velocity);

  GenericFlexibleFfrBody *ffrBody{nullptr};
  int ne{0};
  contour_detail::CurveFit layout;
  double relativePositionEta{-1e10}, relativeVelocityEta{-1e10};
  long hessianEvaluations{0};
  std::vector<double> plotRow;
};

} // namespace JorvakFlexibleBody

#endif
