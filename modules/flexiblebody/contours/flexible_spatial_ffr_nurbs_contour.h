#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_FLEXIBLE_SPATIAL_FFR_NURBS_CONTOUR_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_FLEXIBLE_SPATIAL_FFR_NURBS_CONTOUR_H

// The spatial NURBS contour of a floating-frame body: in K, the undeformed surface through (or
// over) a grid of the body's nodes plus, per mode k, a mode-shape surface through the nodes'
// translational shape vectors, weighted by q_E(k); K carries it into the world. All surfaces
// are built once, at preInit: during the simulation nothing is fitted.
//
// The derivatives up to order 2 of all 1 + ne surfaces are cached at the last parameters
// (1e-13 each, unwrapped; valid across states, the surfaces never change); the contour point
// relative to K (position and deformation velocity, in world axes) is cached per state and
// parameter, so that frames at other parameters in one state each get their own. Parameters
// as in FlexibleSpatialNurbsContour: eta along the grid's rows, xi along its columns.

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

class GenericFlexibleFfrBody;

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleSpatialFfrNurbsContour : public FlexibleContour {
 public:
  explicit FlexibleSpatialFfrNurbsContour(const std::string &name = "");
  ~FlexibleSpatialFfrNurbsContour() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  // preInit: node numbers to indices, K, all surfaces, the parameter ranges; plotting: the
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
  // J = J_K,T − r̃·J_K,R, plus A_K·Φ in the last ne columns. The frame's width must be K's
  // and at least ne: otherwise a located error.
  void updateJacobians(Jorvak::Frame *frame, int j) override;
  void updateGyroscopicAccelerations(Jorvak::Frame *frame) override;

  Jorvak::ContourFrame *createContourFrame(const std::string &name = "P") override;
  talvix::Vec3 evalPosition(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Wn(const talvix::Vec2 &zeta) override { return rotated(evalParDer1Kn(zeta)); }
  talvix::Vec3 evalParDer2Wn(const talvix::Vec2 &zeta) override { return rotated(evalParDer2Kn(zeta)); }
  talvix::Vec3 evalParDer1Wu(const talvix::Vec2 &zeta) override { return rotated(evalParDer1Ku(zeta)); }
  talvix::Vec3 evalParDer2Wu(const talvix::Vec2 &zeta) override { return rotated(evalParDer2Ku(zeta)); }
  talvix::Vec3 evalParDer1Wv(const talvix::Vec2 &zeta) override { return rotated(evalParDer1Kv(zeta)); }
  talvix::Vec3 evalParDer2Wv(const talvix::Vec2 &zeta) override { return rotated(evalParDer2Kv(zeta)); }
  talvix::Vec3 evalWs(const talvix::Vec2 &zeta) override { return rotated(evalKs(zeta)); }
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta) override { return rotated(evalKt(zeta)); }
  // Total rates of the directions held at zeta: K's turning plus the deformation's.
  talvix::Vec3 evalParWvCParEta(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParWvCParXi(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParWnPart(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParWuPart(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParWvPart(const talvix::Vec2 &zeta) override;
  bool isZetaOutside(const talvix::Vec2 &zeta) override;
  // Rates due to the deformation alone (at fixed zeta, in K's current axes).
  talvix::Vec3 evalWs_t(const talvix::Vec2 &zeta) override { return rotated(evalKs_t(zeta)); }
  talvix::Vec3 evalWt_t(const talvix::Vec2 &zeta) override { return rotated(evalKt_t(zeta)); }
  talvix::Vec3 evalWu_t(const talvix::Vec2 &zeta) override { return rotated(evalKu_t(zeta)); }
  talvix::Vec3 evalWv_t(const talvix::Vec2 &zeta) override { return rotated(evalKv_t(zeta)); }
  talvix::Vec3 evalWn_t(const talvix::Vec2 &zeta) override { return rotated(evalKn_t(zeta)); }

  talvix::Vec3 evalParDer1Ws(const talvix::Vec2 &zeta) { return rotated(evalParDer1Ks(zeta)); }
  talvix::Vec3 evalParDer2Ws(const talvix::Vec2 &zeta) { return rotated(evalParDer2Ks(zeta)); }
  talvix::Vec3 evalParDer1Wt(const talvix::Vec2 &zeta) { return rotated(evalParDer1Kt(zeta)); }
  talvix::Vec3 evalParDer2Wt(const talvix::Vec2 &zeta) { return rotated(evalParDer2Kt(zeta)); }
  [[noreturn]] talvix::Vec3 getCurvature(const talvix::Vec2 &zeta);
  talvix::Vec2 continueZeta(const talvix::Vec2 &zeta) const;

  // In K.
  talvix::Vec3 evalKrPS(const talvix::Vec2 &zeta) { return deformed(zeta, 0, 0); }
  talvix::Vec3 evalKs(const talvix::Vec2 &zeta) { return deformed(zeta, 1, 0); }
  talvix::Vec3 evalKt(const talvix::Vec2 &zeta) { return deformed(zeta, 0, 1); }
  talvix::Vec3 evalKu(const talvix::Vec2 &zeta);
  talvix::Vec3 evalKn(const talvix::Vec2 &zeta);
  talvix::Vec3 evalKv(const talvix::Vec2 &zeta);
  talvix::Vec3 evalParDer1Ks(const talvix::Vec2 &zeta) { return deformed(zeta, 2, 0); }
  talvix::Vec3 evalParDer2Ks(const talvix::Vec2 &zeta) { return deformed(zeta, 1, 1); }
  talvix::Vec3 evalParDer1Kt(const talvix::Vec2 &zeta) { return deformed(zeta, 1, 1); }
  talvix::Vec3 evalParDer2Kt(const talvix::Vec2 &zeta) { return deformed(zeta, 0, 2); }
  talvix::Vec3 evalParDer1Ku(const talvix::Vec2 &zeta);
  talvix::Vec3 evalParDer2Ku(const talvix::Vec2 &zeta);
  talvix::Vec3 evalParDer1Kn(const talvix::Vec2 &zeta);
  talvix::Vec3 evalParDer2Kn(const talvix::Vec2 &zeta);
  talvix::Vec3 evalParDer1Kv(const talvix::Vec2 &zeta);
  talvix::Vec3 evalParDer2Kv(const talvix::Vec2 &zeta);
  talvix::Vec3 evalKs_t(const talvix::Vec2 &zeta) { return deformationRate(zeta, 1, 0); }
  talvix::Vec3 evalKt_t(const talvix::Vec2 &zeta) { return deformationRate(zeta, 0, 1); }
  talvix::Vec3 evalKu_t(const talvix::Vec2 &zeta);
  talvix::Vec3 evalKn_t(const talvix::Vec2 &zeta);
  talvix::Vec3 evalKv_t(const talvix::Vec2 &zeta);

  void updateHessianMatrix(const talvix::Vec2 &zeta);
  // The undeformed surface's derivatives at zeta (the mode shapes' with them), evaluated
  // unless cached there (1e-13 each).
  const talvix::GeneralMatrix<talvix::Vec4> &evalHessianMatrixPos(const talvix::Vec2 &zeta);
  void updateGlobalRelativePosition(const talvix::Vec2 &zeta);
  void updateGlobalRelativeVelocity(const talvix::Vec2 &zeta);

  void setInterpolation(bool b) { interpolation = b; }
  void setNodeNumbers(const std::vector<std::vector<int>> &numbers) { nodeNumbers = numbers; }
  void setEtaKnotVector(const std::vector<double> &k) { etaKnotVector = k; }
  void setXiKnotVector(const std::vector<double> &k) { xiKnotVector = k; }
  void setEtaDegree(int p) { etaDegree = p; }
  void setXiDegree(int q) { xiDegree = q; }
  void setOpenEta(bool b) { openEta = b; }
  void setOpenXi(bool b) { openXi = b; }
  const std::vector<std::vector<int>> &getNodeNumbers() const { return nodeNumbers; }
  const Jorvak::NurbsSurface &getUndeformedSurface() const { return undeformedSurface; }
  const std::vector<Jorvak::NurbsSurface> &getModeShapeSurfaces() const { return modeShapeSurfaces; }
  const std::shared_ptr<Glimra::DynamicNurbsSurface> &getGlimraNurbsSurface() const { return glimraNurbsSurface; }
  void setGlimraNurbsSurface(const std::shared_ptr<Glimra::DynamicNurbsSurface> &s) { glimraNurbsSurface = s; }
  // How often the derivatives of the surfaces were evaluated (the cache's misses).
  long getHessianEvaluations() const { return hessianEvaluations; }

 protected:
  Jorvak::Frame *frameK{nullptr};
  bool interpolation{false};
  std::vector<std::vector<int>> nodeNumbers;
  std::vector<double> etaKnotVector, xiKnotVector;
  int etaDegree{3}, xiDegree{3};
  bool openEta{false}, openXi{false};
  Jorvak::NurbsSurface undeformedSurface;
  std::vector<Jorvak::NurbsSurface> modeShapeSurfaces;
  talvix::Vec2 hessianZeta;
  talvix::GeneralMatrix<talvix::Vec4> hessianMatrix;
  std::vector<talvix::GeneralMatrix<talvix::Vec4>> modeShapeHessianMatrices;
  talvix::Vec3 globalRelativePosition, globalRelativeVelocity;
  bool updGlobalRelativePosition{true}, updGlobalRelativeVelocity{true};
  std::shared_ptr<Glimra::DynamicNurbsSurface> glimraNurbsSurface;

 private:
  // The tangents and their rates along eta (1), xi (2) or in time at fixed zeta (0), in K.
  contour_detail::TangentRates tangentRates(const talvix::Vec2 &zeta, int along);
  GenericFlexibleFfrBody &body();
  void layOut();
  // D(a, b) = H(a, b) + Σ_k H_k(a, b)·q_E(k) and T(a, b) = Σ_k H_k(a, b)·q̇_E(k), in K.
  talvix::Vec3 deformed(const talvix::Vec2 &zeta, int a, int b);
  talvix::Vec3 deformationRate(const talvix::Vec2 &zeta, int a, int b);
  // A_K·x with K's orientation brought up to date.
  talvix::Vec3 rotated(const talvix::Vec3 &x);
  // ω_K × world direction + its deformation rate.
  talvix::Vec3 turning(const talvix::Vec3 &direction, const talvix::Vec3 &rate);
  // The relative caches brought to zeta for the current state.
  void relativeAt(const talvix::Vec2 &zeta, bool velocity);

  GenericFlexibleFfrBody *ffrBody{nullptr};
  int ne{0};
  contour_detail::SurfaceFit layout;
  talvix::Vec2 relativePositionZeta, relativeVelocityZeta;
  long hessianEvaluations{0};
  std::vector<double> plotRow;
};

} // namespace JorvakFlexibleBody

#endif
