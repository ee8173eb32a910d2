// Where an iterative constraint solve ends unconverged because the acceleration tolerance asks
// for less than the rounding of the accelerations themselves. A row's residual b + Σ G·la is
// summed in floating point from terms that, in a model of large lengths (or one whose gravity
// is given in millimetres per second squared), reach 1e3 and more: its round-offs alone then
// exceed a tolerance of 1e-12, and no number of iterations meets it. The run says so at the
// link's line, with the tolerance that serves, rather than that the solver did not converge.
#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/links/link.h"

using namespace talvix;

namespace Jorvak {

namespace {
// The round-offs of its terms a row's residual can stall at: one for each operation of the
// sum, and one that each force carries into its product, a few on a handful of coupled rows.
constexpr double roundOffsOfTheTerms = 8;

// Up to its first significant digit: the tolerance said is one a modeller writes.
double roundedUp(double x) {
  const double unit = std::pow(10.0, std::floor(std::log10(x)));
  return std::ceil(x / unit * (1 - 1e-12)) * unit;
}
} // namespace

double DynamicSystemSolver::accelerationTermsOf(const Link &l) const {
  double terms = 0;
  for (int i = 0; i < l.getlaSize(); ++i) terms = std::max(terms, rowTermsOfG(l.getlaInd() + i, bc, la));
  return terms;
}

std::vector<Link *> DynamicSystemSolver::linksOfBlocksOf(const std::vector<Link *> &unmet) const {
  if (!constraintBlocks.known) return unmet;
  std::vector<char> inBlock(constraintBlocks.blocks.size(), 0);
  const auto blockOf = [&](int col) {
    for (std::size_t b = 0; b < constraintBlocks.blocks.size(); ++b) {
      const auto &cols = constraintBlocks.blocks[b].cols;
      if (std::binary_search(cols.begin(), cols.end(), col)) return static_cast<int>(b);
    }
    return -1;
  };
  for (const Link *l : unmet)
    if (const int b = blockOf(l->getlaInd()); b >= 0) inBlock[b] = 1;
  std::vector<Link *> links;
  for (Link *l : linkSetValuedActive) {
    const int b = l->getlaSize() > 0 ? blockOf(l->getlaInd()) : -1;
    if ((b >= 0 && inBlock[b]) || std::find(unmet.begin(), unmet.end(), l) != unmet.end()) links.push_back(l);
  }
  return links;
}

bool DynamicSystemSolver::toleranceBelowRounding(const std::vector<Link *> &unmet, Element **at, std::string &text) {
  if (unmet.empty()) return false;
  const bool termination = term;
  double terms = 0, finest = std::numeric_limits<double>::infinity();
  for (const Link *l : unmet) {
    terms = std::max(terms, accelerationTermsOf(*l));
    finest = std::min(finest, l->getGeneralizedRelativeAccelerationTolerance());
  }
  // Rows without terms (no force, no free acceleration) have no rounding to stall at.
  if (!(terms > 0) || !std::isfinite(terms)) {
    term = termination;
    return false;
  }
  const double serves = roundedUp(roundOffsOfTheTerms * std::numeric_limits<double>::epsilon() * terms);
  // The tolerance is the cause only where it is finer than the rounding and the forces the
  // iteration left meet every law at the tolerance that serves: else more than the tolerance
  // keeps the solver from converging, and the plain words stay.
  bool cause = finest < serves;
  if (cause) {
    std::vector<std::pair<Link *, double>> given;
    for (Link *l : unmet) {
      given.emplace_back(l, l->getGeneralizedRelativeAccelerationTolerance());
      l->setGeneralizedRelativeAccelerationTolerance(std::max(serves, given.back().second));
    }
    for (Link *l : unmet) {
      term = true;
      l->checkConstraintsForTermination();
      cause = cause && term;
    }
    for (const auto &[l, tol] : given) l->setGeneralizedRelativeAccelerationTolerance(tol);
  }
  term = termination;
  if (!cause) return false;
  std::string paths;
  for (const Link *l : linksOfBlocksOf(unmet)) paths += (paths.empty() ? "" : ", ") + l->getPath();
  std::ostringstream said;
  said << "generalizedRelativeAccelerationTolerance " << finest << " is finer than the rounding of the accelerations of "
       << paths << " at t=" << t << " can meet: their residuals stall at round-offs of their own terms, of up to "
       << terms << " in the model's units. The least value that serves there is " << serves
       << "; set generalizedRelativeAccelerationTolerance to it or more.";
  text = said.str();
  *at = unmet.front()->readAncestor();
  return true;
}

} // namespace Jorvak
