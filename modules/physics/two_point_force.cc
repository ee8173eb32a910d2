/*
 * Sets up a link with one force component and two application points, and turns a force into
 * generalized forces for the derived links. The constructor leaves both entries of P null; the
 * derived class fills them during init and computes F on demand.
 */
#include "modules/physics/two_point_force.h"

#include "kernel/bodies/frame.h"

using namespace talvix;

namespace JorvakPhysics {

TwoPointForce::TwoPointForce(const std::string &name) : MechanicalLink(name) {
  ng = ngd = nla = 1;
  updSize = false;
  lambdaF <<= VecV(1);
  iF = RangeV(0, 0);
  iM = RangeV(0, -1);
  P.resize(2, nullptr);
  F.resize(2);
  M.resize(2);
  for (int j = 0; j < 2; ++j) h[j].resize(2);
}

TwoPointForce::~TwoPointForce() = default;

void TwoPointForce::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == plotting) arrows.create(*this);
  MechanicalLink::init(stage, config);
}

void TwoPointForce::plot() {
  arrows.draw(*this);
  MechanicalLink::plot();
}

void TwoPointForce::addTranslation(Vec &h, Jorvak::Frame *at, int j, const Vec3 &f) {
  const Mat3xV &JT = at->evalJacobianOfTranslation(j);
  // The shorter length bounds the loop: with 3 rows in h and 6 Jacobian columns, rows 0 to 2 are
  // added.
  const int n = h.size() < JT.cols() ? h.size() : JT.cols();
  for (int k = 0; k < n; ++k) h(k) += JT(0, k) * f(0) + JT(1, k) * f(1) + JT(2, k) * f(2);
}

void TwoPointForce::updatedhdqRef(Mat &, int) { throwError("Internal error"); }
void TwoPointForce::updatedhduRef(SqrMat &, int) { throwError("Internal error"); }
void TwoPointForce::updatedhdtRef(Vec &, int) { throwError("Internal error"); }

} // namespace JorvakPhysics
