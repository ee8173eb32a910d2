#ifndef JORVAK_INTEGRATORS_INTEGRATOR_XML_H
#define JORVAK_INTEGRATORS_INTEGRATOR_XML_H

// Reading the integrators' settings: children of the integrator's element in the kernel
// namespace, converted by the XML helper (every failure located at the child).

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/xml_util.h"
#include "matrix/matrices.h"
#include "matrix/matrix_reader.h"
#include "xmlhelper/dom.h"

namespace Jorvak {

inline xercesc::DOMElement *child(xercesc::DOMElement *element, const char *name) {
  return Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % name);
}

template <class T>
T textOf(xercesc::DOMElement *e) {
  return Plexary::wrapElement(e)->getText<T>();
}

inline double requiredNumber(xercesc::DOMElement *element, const char *name) {
  return textOf<double>(getRequiredChild(element, jorvakNamespace % name));
}

// A vector in the matrix text format: the first column of the matrix read, so a column
// of n values gives n entries and a row gives its first value.
inline talvix::Vec readVector(xercesc::DOMElement *e) {
  talvix::Mat m;
  try {
    std::istringstream str(Plexary::Detail::textOf(Plexary::wrapElement(e)->getFirstTextChild()));
    str >> m;
    if (str.fail()) throw std::runtime_error("The text is no matrix.");
    str >> std::ws;
    if (!str.eof()) throw std::runtime_error("Text after the matrix.");
  } catch (const std::exception &ex) {
    throw Plexary::DOMEvalException(ex.what(), e);
  }
  talvix::Vec v(m.rows());
  for (int i = 0; i < m.rows(); ++i) v(i) = m.cols() > 0 ? m(i, 0) : 0.0;
  return v;
}

// A tolerance: every entry finite and greater than 0 (a tolerance of 0 or below rejects every
// step, and the step limit lets that go on for hours). The one check of a tolerance, read from
// XML (refused at the element) or set in code (the setter raises it): the refusal's text, or ""
// for an admissible one.
inline std::string toleranceProblem(const std::string &name, const talvix::Vec &tol) {
  for (int i = 0; i < tol.size(); ++i)
    if (!(std::isfinite(tol(i)) && tol(i) > 0))
      return settingFiniteAbove(name + " entry " + std::to_string(i + 1), tol(i), 0);
  return {};
}
inline std::string toleranceScalarProblem(const std::string &name, double tol) {
  const std::string problem = settingAbove(name, tol, 0);
  return problem.empty() ? settingFinite(name, tol) : problem;
}
inline std::string tagOf(xercesc::DOMElement *e) { return Plexary::wrapElement(e)->getTagName().second; }
inline void refuseProblemAt(xercesc::DOMElement *e, const std::string &problem) {
  if (!problem.empty()) throw Plexary::DOMEvalException(problem, e);
}
inline talvix::Vec toleranceVector(xercesc::DOMElement *e) {
  talvix::Vec tol = readVector(e);
  refuseProblemAt(e, toleranceProblem(tagOf(e), tol));
  return tol;
}
inline double toleranceScalar(xercesc::DOMElement *e) {
  const double tol = textOf<double>(e);
  refuseProblemAt(e, toleranceScalarProblem(tagOf(e), tol));
  return tol;
}

// A step size: finite and greater than 0 (a negative one integrates backwards, 0 never ends).
inline std::string stepSizeProblem(const std::string &name, double h) {
  const std::string problem = settingAbove(name, h, 0);
  return problem.empty() ? settingFinite(name, h) : problem;
}
inline double stepSizeAt(xercesc::DOMElement *e) {
  const double h = textOf<double>(e);
  refuseProblemAt(e, stepSizeProblem(tagOf(e), h));
  return h;
}
// A step size of a scheme that has no rule of its own for 0: finite and ≥ 0, where 0 keeps the
// scheme's default (the value given).
inline double defaultAtZero(xercesc::DOMElement *e, double defaultValue) {
  const double h = readAtLeast(e, 0);
  requireFinite(e, h);
  return h > 0 ? h : defaultValue;
}
// A bound that may be 0 (a minimum step size, an accuracy, a drift tolerance): finite and ≥ 0.
inline std::string finiteAtLeastZeroProblem(const std::string &name, double v) {
  const std::string problem = settingAtLeast(name, v, 0);
  return problem.empty() ? settingFinite(name, v) : problem;
}
inline double finiteAtLeastZeroAt(xercesc::DOMElement *e) {
  const double v = textOf<double>(e);
  refuseProblemAt(e, finiteAtLeastZeroProblem(tagOf(e), v));
  return v;
}
// A value whose negative range has a meaning of its own (-1, the default, switches a drift
// tolerance off; a minimum step of 0 or below is the scheme's own): finite.
inline double finiteOrOffAt(xercesc::DOMElement *e) {
  const double v = textOf<double>(e);
  requireFinite(e, v);
  return v;
}
// A largest step size of a code that takes its own default at 0 or below: finite; a negative
// one is warned of at its line and read as 0, so that every code gets the value that selects
// its default (some refuse a negative one as illegal input).
inline std::string negativeMaximumStepText(const std::string &name, double h) {
  return name + " " + admissibleText(h) + " is negative: the code's default largest step is used";
}
inline double codeMaximumStepAt(xercesc::DOMElement *e, std::ostream &warn) {
  const double h = textOf<double>(e);
  requireFinite(e, h);
  if (h >= 0) return h;
  warn << Plexary::DOMEvalException(negativeMaximumStepText(tagOf(e), h), e).what() << std::endl;
  return 0;
}

// A relative tolerance of 1 or more asks for no correct digit: admissible, but hardly meant.
inline void warnOfNoAccuracy(std::ostream &warn, xercesc::DOMElement *e, const talvix::Vec &rTol) {
  for (int i = 0; i < rTol.size(); ++i)
    if (rTol(i) >= 1) {
      warn << Plexary::DOMEvalException(Plexary::wrapElement(e)->getTagName().second + " " +
                                          admissibleText(rTol(i)) +
                                          " is 1 or more: the results are not accurate to a single digit",
                                        e)
                  .what()
           << std::endl;
      return;
    }
}

// The smallest relative tolerance a code can meet in double precision (about 50 rounding
// units): below it the error test fails at every step size and the step size shrinks for ever.
constexpr double smallestRelativeTolerance = 1e-14;

// Raises the entries of a relative tolerance below smallestRelativeTolerance to it, with one
// warning at the element: the run asks for the most accuracy it can have, not for the impossible.
inline void raiseUnreachableAccuracy(std::ostream &warn, xercesc::DOMElement *e, talvix::Vec &rTol) {
  bool raised = false;
  double smallest = 0;
  for (int i = 0; i < rTol.size(); ++i)
    if (rTol(i) < smallestRelativeTolerance) {
      smallest = raised ? std::min(smallest, rTol(i)) : rTol(i);
      raised = true;
      rTol(i) = smallestRelativeTolerance;
    }
  if (raised)
    warn << Plexary::DOMEvalException(Plexary::wrapElement(e)->getTagName().second + " " + admissibleText(smallest) +
                                        " is below what double precision can reach: " +
                                        admissibleText(smallestRelativeTolerance) + " is used instead",
                                      e)
                .what()
         << std::endl;
}

// A relative tolerance read from e: both checks above.
inline void checkRelativeTolerance(std::ostream &warn, xercesc::DOMElement *e, talvix::Vec &rTol) {
  warnOfNoAccuracy(warn, e, rTol);
  raiseUnreachableAccuracy(warn, e, rTol);
}

// The tolerances, each an optional child: absoluteTolerance, absoluteToleranceScalar (wins),
// relativeTolerance, relativeToleranceScalar (wins), with the warning of warnOfNoAccuracy.
inline void readTolerances(xercesc::DOMElement *element, talvix::Vec &aTol, talvix::Vec &rTol, std::ostream &warn) {
  if (auto *e = child(element, "absoluteTolerance")) aTol <<= toleranceVector(e);
  if (auto *e = child(element, "absoluteToleranceScalar")) aTol <<= talvix::Vec(1, talvix::INIT, toleranceScalar(e));
  xercesc::DOMElement *relative = nullptr;
  if (auto *e = child(element, "relativeTolerance")) rTol <<= toleranceVector(relative = e);
  if (auto *e = child(element, "relativeToleranceScalar"))
    rTol <<= talvix::Vec(1, talvix::INIT, toleranceScalar(relative = e));
  if (relative) checkRelativeTolerance(warn, relative, rTol);
}
// The settings that the wrappers of the published codes share: the tolerances, then the
// optional initialStepSize, maximumStepSize, minimumStepSize (only for a code that has one:
// minimumStep not null) and stepLimit, each checked. 0 is admissible for each of them (the
// editor writes 0 for a row the user ticks): it leaves the code its own first step, its
// default largest step and its default number of steps.
inline void readToleranceAndStepSettings(xercesc::DOMElement *element, talvix::Vec &aTol, talvix::Vec &rTol,
                                         double &initialStep, double &maximumStep, int &stepLimit,
                                         std::ostream &warn, double *minimumStep = nullptr) {
  readTolerances(element, aTol, rTol, warn);
  if (auto *e = child(element, "initialStepSize")) initialStep = finiteAtLeastZeroAt(e);
  if (auto *e = child(element, "maximumStepSize")) maximumStep = codeMaximumStepAt(e, warn);
  if (minimumStep)
    if (auto *e = child(element, "minimumStepSize")) *minimumStep = finiteAtLeastZeroAt(e);
  if (auto *e = child(element, "stepLimit")) stepLimit = readIntegerAtLeast(e, 0);
}

} // namespace Jorvak

#endif
