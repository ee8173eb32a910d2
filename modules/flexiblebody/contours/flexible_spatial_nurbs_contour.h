#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_FLEXIBLE_SPATIAL_NURBS_CONTOUR_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_FLEXIBLE_SPATIAL_NURBS_CONTOUR_H

// A NURBS surface through (interpolation) or over (direct: control net with given knots) a
// grid of nodes of a node-based body, in world coordinates: eta along the grid's rows, xi
// along its columns. Eta may be closed (periodic); a closed xi closes over its ends like a
// sphere over its poles (the surface stays open in xi, the parameters are wrapped).
//
// The surface is linear in the nodal data, so the same fit applied to the nodes' velocities,
// Jacobian columns and gyroscopic accelerations gives surfaces whose points are the exact
// rates of the contour point at fixed parameters. Each kind is refitted at most once per
// state, when first asked, from factorisations kept since preInit (no allocation). The
// position's derivatives up to order 2 and the velocity's first ones are cached at the last
// parameters (1e-13 each, unwrapped) until their surface is refitted. Open directions are
// evaluated beyond their range on the end spans.

#include <memory>
#include <string>
#include <vector>

#include "kernel/numerics/nurbs_surface.h"
#include "modules/flexiblebody/contours/flexible_contour.h"
#include "modules/flexiblebody/contours/frame_columns.h"
#include "modules/flexiblebody/contours/nurbs_surface_fit.h"

namespace Glimra {
class DynamicNurbsSurface;
}

namespace JorvakFlexibleBody {

class NodeBasedBody;

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleSpatialNurbsContour : public FlexibleContour {
 public:
  explicit FlexibleSpatialNurbsContour(const std::string &name = "");
  ~FlexibleSpatialNurbsContour() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  // preInit: node numbers to indices, the surfaces' layout, the parameter ranges; plotting:
  // the drawing; unknownStage: one Jacobian surface per Jacobian column. Bad settings are
  // located errors naming the setting.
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
  talvix::Vec3 evalParDer1Wn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Wn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Wu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Wu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Wv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Wv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParWvCParEta(const talvix::Vec2 &zeta) override { return evalWs_t(zeta); }
  talvix::Vec3 evalParWvCParXi(const talvix::Vec2 &zeta) override { return evalWt_t(zeta); }
  talvix::Vec3 evalParWnPart(const talvix::Vec2 &zeta) override { return evalWn_t(zeta); }
  talvix::Vec3 evalParWuPart(const talvix::Vec2 &zeta) override { return evalWu_t(zeta); }
  talvix::Vec3 evalParWvPart(const talvix::Vec2 &zeta) override { return evalWv_t(zeta); }
  bool isZetaOutside(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWs_t(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWt_t(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWu_t(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWv_t(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWn_t(const talvix::Vec2 &zeta) override;

  talvix::Vec3 evalParDer1Ws(const talvix::Vec2 &zeta);
  talvix::Vec3 evalParDer2Ws(const talvix::Vec2 &zeta);
  talvix::Vec3 evalParDer1Wt(const talvix::Vec2 &zeta) { return evalParDer2Ws(zeta); }
  talvix::Vec3 evalParDer2Wt(const talvix::Vec2 &zeta);
  [[noreturn]] talvix::Vec3 getCurvature(const talvix::Vec2 &zeta);
  talvix::Vec2 continueZeta(const talvix::Vec2 &zeta) const;

  void updateSurfacePositions();
  void updateSurfaceVelocities();
  void updateSurfaceJacobians();
  void updateSurfaceGyroscopicAccelerations();
  void updateHessianMatrix(const talvix::Vec2 &zeta);
  void updateHessianMatrix_t(const talvix::Vec2 &zeta);
  // The position's derivatives (entry (k, l): k times along eta, l times along xi) at zeta,
  // evaluated unless cached there (1e-13 each) for the current state.
  const talvix::GeneralMatrix<talvix::Vec4> &evalHessianMatrix(const talvix::Vec2 &zeta);
  // The velocity's derivatives up to order 1 at zeta, cached as the position's.
  const talvix::GeneralMatrix<talvix::Vec4> &evalHessianMatrix_t(const talvix::Vec2 &zeta);

  void setInterpolation(bool b) { interpolation = b; }
  // Row i along eta, column j along xi; rows of equal length.
  void setNodeNumbers(const std::vector<std::vector<int>> &numbers) { nodeNumbers = numbers; }
  void setEtaKnotVector(const std::vector<double> &k) { etaKnotVector = k; }
  void setXiKnotVector(const std::vector<double> &k) { xiKnotVector = k; }
  void setEtaDegree(int p) { etaDegree = p; }
  void setXiDegree(int q) { xiDegree = q; }
  void setOpenEta(bool b) { openEta = b; }
  void setOpenXi(bool b) { openXi = b; }
  const std::vector<std::vector<int>> &getNodeNumbers() const { return nodeNumbers; }
  const Jorvak::NurbsSurface &getPositionSurface() const { return positionSurface; }
  const std::vector<Jorvak::NurbsSurface> &getJacobianSurfaces() const { return jacobianSurfaces; }
  const std::shared_ptr<Glimra::DynamicNurbsSurface> &getGlimraNurbsSurface() const { return glimraNurbsSurface; }
  void setGlimraNurbsSurface(const std::shared_ptr<Glimra::DynamicNurbsSurface> &s) { glimraNurbsSurface = s; }

 protected:
  bool interpolation{false};
  std::vector<std::vector<int>> nodeNumbers;
  std::vector<double> etaKnotVector, xiKnotVector;
  int etaDegree{3}, xiDegree{3};
  bool openEta{false}, openXi{false};

  Jorvak::NurbsSurface positionSurface, velocitySurface, gyroscopicAccelerationSurface;
  std::vector<Jorvak::NurbsSurface> jacobianSurfaces;
  talvix::Vec2 hessianZeta, velocityHessianZeta;
  talvix::GeneralMatrix<talvix::Vec4> hessianMatrix, velocityHessianMatrix, evaluationMatrix;
  bool updPositionSurface{true}, updVelocitySurface{true}, updJacobianSurfaces{true},
      updGyroscopicAccelerationSurface{true};
  // Set by each refit of the surface: the cached derivatives are of the one before.
  bool updHessianMatrix{true}, updVelocityHessianMatrix{true};
  std::shared_ptr<Glimra::DynamicNurbsSurface> glimraNurbsSurface;

 private:
  // The tangents and their rates along eta (1), xi (2) or in time at fixed zeta (0), in W.
  contour_detail::TangentRates tangentRates(const talvix::Vec2 &zeta, int along);
  NodeBasedBody &body();
  void layOut();
  // Q(i, j) = (datum of node (i, j), 1) for the nodal datum read by get, then the fit into s.
  template <class Get>
  void refit(Jorvak::NurbsSurface &s, Get get);
  talvix::Vec3 pointOf(const Jorvak::NurbsSurface &s, const talvix::Vec2 &zeta);
  talvix::Vec3 hessianEntry(const talvix::Vec2 &zeta, int k, int l);

  NodeBasedBody *nodeBody{nullptr};
  contour_detail::SurfaceFit layout;
  talvix::GeneralMatrix<talvix::Vec4> Q;
  std::vector<double> plotRow;
};

} // namespace JorvakFlexibleBody

#endif
