#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_FLEXIBLE_PLANAR_NURBS_CONTOUR_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_FLEXIBLE_PLANAR_NURBS_CONTOUR_H

// A planar NURBS curve through (interpolation) or over (direct: control points and a given
// knot vector) a list of nodes of a node-based body, open or closed, in world coordinates;
// its binormal is the world z axis. The curve is linear in the nodal data, so the same fit
// applied to the nodes' velocities, Jacobian columns and gyroscopic accelerations gives
// curves whose points are the exact rates of the contour point at a fixed parameter. Each
// kind is refitted at most once per state, when first asked; an interpolating fit is a product
// with the inverse collocation kept from preInit. The position and its first two derivatives are
// cached at the last parameter (tolerance 1e-13, unwrapped) until the curve is refitted.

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

class NodeBasedBody;

class JORVAK_FLEXIBLEBODY_EXPORT FlexiblePlanarNurbsContour : public FlexibleContour {
 public:
  explicit FlexiblePlanarNurbsContour(const std::string &name = "");
  ~FlexiblePlanarNurbsContour() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  // preInit: node numbers to indices, the position curve's layout and parameter range;
  // plotting: the drawing; unknownStage: the derivative curves. Bad settings are located
  // errors naming the setting.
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
  void updateJacobians(Jorvak::Frame *frame, int j) override;
  void updateGyroscopicAccelerations(Jorvak::Frame *frame) override;

  Jorvak::ContourFrame *createContourFrame(const std::string &name = "P") override;
  talvix::Vec3 evalPosition(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Wu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParWvCParEta(const talvix::Vec2 &zeta) override { return evalWs_t(zeta); }
  talvix::Vec3 evalParWuPart(const talvix::Vec2 &zeta) override { return evalWu_t(zeta); }
  talvix::Vec3 evalWs_t(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWu_t(const talvix::Vec2 &zeta) override;
  // Open: outside the parameter range; closed: never.
  bool isZetaOutside(const talvix::Vec2 &zeta) override;

  talvix::Vec3 evalParDer1Ws(const talvix::Vec2 &zeta);
  [[noreturn]] talvix::Vec3 getCurvature(const talvix::Vec2 &zeta);
  // A closed curve's parameter wrapped into [start, start + period); an open one unchanged.
  double continueEta(double eta) const;

  void updateCurvePositions();
  void updateCurveVelocities();
  void updateCurveJacobians();
  void updateCurveGyroscopicAccelerations();
  void updateHessianMatrix(double eta);
  void updateHessianMatrix_t(double eta);

  void setInterpolation(bool b) { interpolation = b; }
  void setNodeNumbers(const std::vector<int> &numbers) { nodeNumbers = numbers; }
  void setKnotVector(const std::vector<double> &knots) { knotVector = knots; }
  void setDegree(int p) { degree = p; }
  void setOpen(bool b) { open = b; }
  const std::vector<int> &getNodeNumbers() const { return nodeNumbers; }
  const Jorvak::NurbsCurve &getCurve() const { return curve; }
  const Jorvak::NurbsCurve &getCurveVelocities() const { return curveVelocities; }
  const std::vector<Jorvak::NurbsCurve> &getCurveJacobians() const { return curveJacobians; }
  const std::shared_ptr<Glimra::DynamicNurbsCurve> &getGlimraNurbsCurve() const { return glimraNurbsCurve; }
  void setGlimraNurbsCurve(const std::shared_ptr<Glimra::DynamicNurbsCurve> &c) { glimraNurbsCurve = c; }

 protected:
  bool interpolation{false};
  std::vector<int> nodeNumbers;
  std::vector<double> knotVector;
  int degree{3};
  bool open{false};

  Jorvak::NurbsCurve curve, curveVelocities, curveGyroscopicAccelerations;
  std::vector<Jorvak::NurbsCurve> curveJacobians;
  talvix::MatVx4 hessianMatrix, hessianMatrix_t, pointScratch;
  double etaOld{-1e10};
  bool updCurvePositions{true}, updCurveVelocities{true}, updCurveJacobians{true},
      updCurveGyroscopicAccelerations{true};
  std::shared_ptr<Glimra::DynamicNurbsCurve> glimraNurbsCurve;

 private:
  NodeBasedBody &body();
  // Maps the node numbers and lays the position curve out (with its inverse collocation).
  void layOutPositionCurve();
  // Fits target to the rows of Q (interpolation by the kept inverse collocation, or direct).
  void fit(Jorvak::NurbsCurve &target);
  // The point of c at the (wrapped) parameter, without allocating.
  talvix::Vec3 pointOf(const Jorvak::NurbsCurve &c, double eta);
  void positionsAt(double eta);

  NodeBasedBody *nodeBody{nullptr};
  talvix::MatVx4 Q;
  contour_detail::CurveFit layout;
  std::vector<double> plotRow;
};

} // namespace JorvakFlexibleBody

#endif
