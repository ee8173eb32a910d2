/*
 * Keeps the generalized force, plot data and force projections of a link that acts at frames.
 * lambda is assembled from a force part and a moment part, each recomputed only while its flag is
 * raised. resetUpToDate raises these flags, so it has to run after the state changes and before
 * the next evaluation. The two addTransposedJacobians overloads carry forces, or force directions
 * per unit of lambda, into the rows of h and W.
 */
#include "kernel/links/mechanical_link.h"

#include "kernel/bodies/frame.h"
#include "kernel/core/plot_feature.h"

using namespace talvix;

namespace Jorvak {

MechanicalLink::MechanicalLink(const std::string &name) : Link(name) {}

MechanicalLink::~MechanicalLink() = default;

void MechanicalLink::updateGeneralizedForces() {
  if (updlaF) updatelaF();
  // k counts from zero within the part while i follows the range. With iF = 0..2 and iM = 3..4,
  // lambdaM(0) lands in lambda(3).
  for (int i = iF.start(), k = 0; i <= iF.end(); ++i, ++k) lambda(i) = lambdaF(k);
  if (updlaM) updatelaM();
  for (int i = iM.start(), k = 0; i <= iM.end(); ++i, ++k) lambda(i) = lambdaM(k);
  updla = false;
}

void MechanicalLink::resetUpToDate() {
  Link::resetUpToDate();
  // Each flag guards one cached result; one left lowered would make its eval method return values
  // of the previous state.
  updF = updM = updRMV = updlaF = updlaM = true;
}

void MechanicalLink::init(InitStage stage, const InitConfigSet &config) {
  if (stage == plotting && getPlotFeature(plotRecursive)) {
    // Columns are registered in the order in which plot() writes them, forces before moments;
    // change both together or values land under wrong headings.
    if (getPlotFeature(force))
      for (size_t i = 0; i < F.size(); ++i) addToPlot("force " + std::to_string(i), {"x", "y", "z"});
    if (getPlotFeature(moment))
      for (size_t i = 0; i < M.size(); ++i) addToPlot("moment " + std::to_string(i), {"x", "y", "z"});
  }
  Link::init(stage, config);
}

void MechanicalLink::plot() {
  if (getPlotFeature(plotRecursive)) {
    if (getPlotFeature(force))
      for (size_t i = 0; i < F.size(); ++i) Element::plot(evalForce(static_cast<int>(i)));
    if (getPlotFeature(moment))
      for (size_t i = 0; i < M.size(); ++i) Element::plot(evalMoment(static_cast<int>(i)));
  }
  Link::plot();
}

void MechanicalLink::addTransposedJacobians(Vec &hi, Frame *at, int j, const Vec3 &f, const Vec3 &m, double sign) {
  const Mat3xV &JT = at->evalJacobianOfTranslation(j);
  const Mat3xV &JR = at->evalJacobianOfRotation(j);
  // The shorter length bounds the loop, so an h with fewer rows than the Jacobian has columns is
  // not overrun.
  const int n = hi.size() < JT.cols() ? hi.size() : JT.cols();
  for (int k = 0; k < n; ++k)
    hi(k) += sign * (JT(0, k) * f(0) + JT(1, k) * f(1) + JT(2, k) * f(2) + JR(0, k) * m(0) + JR(1, k) * m(1) +
                     JR(2, k) * m(2));
}

void MechanicalLink::addTransposedJacobians(Mat &Wi, Frame *at, int j, const Mat3xV &rf, const Mat3xV &rm,
                                            double sign) {
  const Mat3xV &JT = at->evalJacobianOfTranslation(j);
  const Mat3xV &JR = at->evalJacobianOfRotation(j);
  const int n = Wi.rows() < JT.cols() ? Wi.rows() : JT.cols();
  const int cols = Wi.cols() < rf.cols() ? Wi.cols() : rf.cols();
  for (int k = 0; k < n; ++k)
    for (int c = 0; c < cols; ++c) {
      double s = 0;
      for (int r = 0; r < 3; ++r) s += JT(r, k) * rf(r, c) + JR(r, k) * rm(r, c);
      // Adds to W, so several calls may contribute to the same rows. With JT(0, k) = 2, rf(0, c) =
      // 3, the other terms zero and sign -1, the entry drops by 6.
      Wi(k, c) += sign * s;
    }
}

} // namespace Jorvak
