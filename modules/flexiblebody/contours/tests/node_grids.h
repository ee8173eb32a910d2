#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_TESTS_NODE_GRIDS_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_TESTS_NODE_GRIDS_H

// Bodies whose nodes form a grid, for the tests and benchmarks of the spatial contours: node
// (i, j) of a rows × cols grid has the number cols·i + j + 1 and sits, undeformed, at
// (i, j, 0.1·i·j).

#include <cmath>
#include <functional>

#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "modules/flexiblebody/ffr/flexible_ffr_body.h"
#include "modules/flexiblebody/tests/test_bodies.h"

namespace contours_test {

inline talvix::Vec3 gridPoint(int i, int j) { return talvix::Vec3({double(i), double(j), 0.1 * i * j}); }

// A node-based grid: node k = cols·i + j moves from its grid point along its own direction d_k
// by the body's coordinate q(k), with the rate u(k); its gyroscopic acceleration (0, 0, q(k))
// only marks which node it comes from.
class NodeGrid : public flexiblebody_test::ChainBody {
 public:
  NodeGrid(int rows_, int cols_) : ChainBody("grid", rows_ * cols_, 1, 1), rows(rows_), cols(cols_) {}
  talvix::Vec3 direction(int k) const {
    talvix::Vec3 d({std::sin(k + 1.), std::cos(2. * k + 1), 1.});
    return (1 / std::sqrt(d(0) * d(0) + d(1) * d(1) + d(2) * d(2))) * d;
  }
  void updatePositions(int k) override {
    nodalPositions[k] = gridPoint(k / cols, k % cols) + q(k) * direction(k);
    updNodalPos[k] = false;
  }
  void updateVelocities(int k) override {
    nodalVelocities[k] = u(k) * direction(k);
    updNodalVel[k] = false;
  }
  void updateJacobians(int k, int j) override {
    auto &JT = nodalJacobiansOfTranslation[j][k];
    JT.init(0.);
    const talvix::Vec3 d = direction(k);
    for (int r = 0; r < 3; ++r) JT(r, JT.cols() - n + k) = d(r);
    updNodalJac[j][k] = false;
  }
  void updateGyroscopicAccelerations(int k) override {
    nodalGyroscopicAccelerationsOfTranslation[k] = talvix::Vec3({0., 0., q(k)});
    updNodalGA[k] = false;
  }
  int rows, cols;
};

// A floating-frame grid with ne modes; mode m of node (i, j) is shape(i, j, m). Free: K
// translated along x, y, z and turned by Cardan angles whose rates are the velocities (so that
// q̇ = u); fixed: K is the frame of reference. The mass data are those of unit masses that the
// modes do not couple: enough for the kinematics, not meant to be integrated.
inline JorvakFlexibleBody::FlexibleFfrBody *ffrGrid(int rows, int cols, int ne,
                                                     const std::function<talvix::Vec3(int, int, int)> &shape,
                                                     bool free) {
  using talvix::Mat3xV;
  using talvix::SqrMatV;
  auto *b = new JorvakFlexibleBody::FlexibleFfrBody("plate");
  b->setMass(rows * cols);
  talvix::SymMat3 P;
  for (int a = 0; a < 3; ++a) P(a, a) = 1;
  b->setPositionPositionIntegral(P);
  b->setShapeFunctionIntegral(Mat3xV(ne));
  b->setPositionShapeFunctionIntegralArray(std::vector<Mat3xV>(3, Mat3xV(ne)));
  std::vector<std::vector<SqrMatV>> S(3, std::vector<SqrMatV>(3, SqrMatV(ne)));
  for (int a = 0; a < 3; ++a)
    for (int m = 0; m < ne; ++m) S[a][a](m, m) = 1;
  b->setShapeFunctionShapeFunctionIntegralArray(S);
  talvix::SymMatV K(ne);
  for (int m = 0; m < ne; ++m) K(m, m) = 1;
  b->setStiffnessMatrix(K);
  std::vector<talvix::Vec3> r;
  std::vector<Mat3xV> Phi;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      r.push_back(gridPoint(i, j));
      Mat3xV F(ne);
      for (int m = 0; m < ne; ++m) {
        const talvix::Vec3 s = shape(i, j, m);
        for (int c = 0; c < 3; ++c) F(c, m) = s(c);
      }
      Phi.push_back(F);
    }
  b->setNodalRelativePositionArray(r);
  b->setNodalShapeMatrixOfTranslationArray(Phi);
  if (free) {
    b->setStateDependentTranslation(new Jorvak::TranslationAlongAxesXYZ<talvix::VecV>);
    b->setStateDependentRotation(new Jorvak::RotationAboutAxesXYZ<talvix::VecV>);
  }
  return b;
}

} // namespace contours_test

#endif
