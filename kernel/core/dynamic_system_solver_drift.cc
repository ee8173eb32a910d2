// What the time-stepping integrators ask of the system besides the evaluation cycle: the
// drift tests on gaps and gap velocities and the link status of the set-valued links.
#include <cmath>

#include "kernel/core/dynamic_system_solver.h"

using namespace talvix;

namespace Jorvak {

namespace {

bool anyAbove(const Vec &v, double tol) {
  for (int i = 0; i < v.size(); ++i)
    if (std::fabs(v.e(i)) > tol) return true;
  return false;
}

} // namespace

bool DynamicSystemSolver::positionDriftCompensationNeeded(double gmax) {
  calcgSize(1);
  updategRef(gParent);
  return anyAbove(evalg(), gmax);
}

bool DynamicSystemSolver::velocityDriftCompensationNeeded(double gdmax) {
  calcgdSize(3);
  updategdRef(gdParent);
  return anyAbove(evalgd(), gdmax);
}

void DynamicSystemSolver::getLinkStatus(VecInt &LinkStatusExt) {
  if (LinkStatusExt.size() < LinkStatusSize) LinkStatusExt.resize(LinkStatusSize, INIT, 0);
  updateLinkStatus();
  for (int i = 0; i < LinkStatusSize; ++i) LinkStatusExt.e(i) = LinkStatus.e(i);
}

} // namespace Jorvak
