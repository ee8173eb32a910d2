/*
 * Holds what Cosserat rods share: locating the translational element at a contour parameter,
 * owning the rotational elements, and adding their forces and elastic energy to those of the base
 * body. BuildElements must have filled the rotational coordinate vectors before these are
 * evaluated. The derived class supplies the layout through GlobalVectorContributionRotation and
 * getNumberOfElementDOF.
 */
#include "modules/flexiblebody/rods/flexible_body_1s_cosserat.h"

#include <cmath>

#include "kernel/bodies/frame.h"
#include "kernel/core/admissible.h"
#include "modules/flexiblebody/not_implemented.h"

namespace JorvakFlexibleBody {

FlexibleBody1sCosserat::FlexibleBody1sCosserat(const std::string &name, bool openStructure_)
    : FlexibleBody1s(name, openStructure_), angle(std::make_shared<Cardan>()) {}

FlexibleBody1sCosserat::~FlexibleBody1sCosserat() { deleteRotationalElements(); }

int FlexibleBody1sCosserat::getNumberOfElementDOF() const {
  notImplemented(*this, "FlexibleBody1sCosserat::getNumberOfElementDOF", "!");
}

void FlexibleBody1sCosserat::requireElements(int n) const {
  const std::string problem = Jorvak::settingIntegerAtLeast("numberOfElements", n, 1);
  if (!problem.empty()) throwError(problem);
}

void FlexibleBody1sCosserat::BuildElementTranslation(const double &s, double &sLocal, int &k) {
  double m = std::fmod(s, length);
  // An open rod keeps s = length at its end, while a ring maps it to 0 and wraps negative values.
  // With length 4 and four elements, s = 4 on an open rod gives m = 4 and k = 4, which the last
  // step turns into k = 3, sLocal = 1. On a ring s = −0.5 becomes 3.5.
  if (openStructure) {
    if (s >= length) m += length;
  } else if (s < 0)
    m += length;
  k = static_cast<int>(m / l0);
  sLocal = m - k * l0;
  if (k >= elementCount) {
    k = elementCount - 1;
    sLocal += l0;
  }
}

// The raw pointers are owned here, and the coordinate vectors go with them so that the three lists
// stay equally long.
void FlexibleBody1sCosserat::deleteRotationalElements() {
  for (auto *e : rotationDiscretization) delete e;
  rotationDiscretization.clear();
  qRotationElement.clear();
  uRotationElement.clear();
}

void FlexibleBody1sCosserat::transformJacobian(const talvix::Mat3xV &J, talvix::Mat3xV &out) {
  // The columns of J go to the end of out and those in front become zero: 27 columns in 40 start
  // at 13.
  const int off = out.cols() - J.cols();
  for (int c = 0; c < out.cols(); ++c)
    for (int r = 0; r < 3; ++r) out(r, c) = c >= off ? J(r, c - off) : 0;
}

talvix::Mat3xV FlexibleBody1sCosserat::transformJacobian(const talvix::Mat3xV &J) {
  talvix::Mat3xV out(transformedWidth(J.cols()));
  transformJacobian(J, out);
  return out;
}

talvix::Vec3 FlexibleBody1sCosserat::endEntries(const talvix::Vec &v, const char *who) {
  // The end position follows the last node's six entries, so it starts at 6n.
  const int e = 6 * elementCount;
  if (!openStructure || getNumberOfElementDOF() != 6 || v.size() < e + 3)
    throwError(std::string("(") + who +
               "): only an open rod of 6 coordinates per node has an end after its last node.");
  const talvix::SqrMat3 &AWR = R->evalOrientation();
  talvix::Vec3 r;
  for (int i = 0; i < 3; ++i) r(i) = AWR(i, 0) * v(e) + AWR(i, 1) * v(e + 1) + AWR(i, 2) * v(e + 2);
  return r;
}

talvix::Vec3 FlexibleBody1sCosserat::evalEndPosition() {
  return R->evalPosition() + endEntries(q, "FlexibleBody1sCosserat::evalEndPosition");
}

talvix::Vec3 FlexibleBody1sCosserat::evalEndVelocity() {
  return endEntries(u, "FlexibleBody1sCosserat::evalEndVelocity");
}

void FlexibleBody1sCosserat::updateh(int j) {
  FlexibleBody::updateh(j);
  // The local vectors must match the current q and u before computeh reads them. The contributions
  // are added to what the base class left in h[j], so its call comes first.
  buildElementsIfNeeded();
  const int n = getNumberOfRotationalElements();
  for (int i = 0; i < n; ++i) rotationDiscretization[i]->computeh(qRotationElement[i], uRotationElement[i]);
  for (int i = 0; i < n; ++i) GlobalVectorContributionRotation(i, rotationDiscretization[i]->geth(), h[j]);
}

double FlexibleBody1sCosserat::computePotentialEnergy() {
  double V = FlexibleBody::computePotentialEnergy();
  const int n = getNumberOfRotationalElements();
  for (int i = 0; i < n; ++i) V += rotationDiscretization[i]->computeElasticEnergy(qRotationElement[i]);
  return V;
}

} // namespace JorvakFlexibleBody
