/*
 * Solves for the contour parameters of one contact point after another with a multidimensional
 * Newton method. Start values come from curis and results go to nextis, both stored point by point
 * with n entries each. The derived class must have set rootFunction before search() runs.
 */
#include "kernel/contact_kinematics/local_search.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "kernel/core/function.h"
#include "kernel/numerics/root_finders.h"

using namespace talvix;

namespace Jorvak {

ContactKinematicsLocalSearch::~ContactKinematicsLocalSearch() = default;

void ContactKinematicsLocalSearch::setInitialGuess(const MatV &zeta0) {
  if (zeta0.rows() == 0) return;
  if (zeta0.rows() != maxNumContacts || zeta0.cols() != n)
    throw std::runtime_error(std::string("(") + name + "::" + sizeOperation + "): size of zeta0 does not match");
  for (int i = 0; i < maxNumContacts; ++i)
    for (int j = 0; j < n; ++j)
      if (!std::isfinite(zeta0(i, j)))
        throw std::runtime_error(std::string("(") + name + "::setInitialGuess): the initial guess is not finite");
  // Point i occupies entries n * i to n * i + n - 1: with n = 2, point 1 uses entries 2 and 3.
  // Copying only after both checks leaves curis untouched by a rejected guess.
  for (int i = 0; i < maxNumContacts; ++i)
    for (int j = 0; j < n; ++j) curis(n * i + j) = zeta0(i, j);
}

void ContactKinematicsLocalSearch::search() {
  MultiDimNewtonMethod newton(rootFunction);
  newton.setTolerance(tol);
  Vec start(n);
  for (int i = 0; i < maxNumContacts; ++i) {
    for (int j = 0; j < n; ++j) {
      start(j) = curis(n * i + j);
      if (!std::isfinite(start(j)))
        throw std::runtime_error(std::string("(") + name +
                                 ":updateg): contact search failed! The start values are not finite");
    }
    Vec s;
    // Errors thrown by the solver are rethrown with the pair class's name in front; plain
    // non-convergence throws nothing and is caught through getInfo() below.
    try {
      s <<= newton.solve(start);
    } catch (const std::runtime_error &e) {
      // A singular Jacobian on the way: the contours' parameters cannot be told apart there.
      throw std::runtime_error(std::string("(") + name + ":updateg): contact search failed! The Newton iteration " +
                               "stopped: " + e.what());
    }
    for (int j = 0; j < n; ++j) nextis(n * i + j) = s(j);
    if (newton.getInfo() != 0) throw std::runtime_error(std::string("(") + name + ":updateg): contact search failed!");
  }
}

} // namespace Jorvak
