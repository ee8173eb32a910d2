#ifndef JORVAK_INTEGRATORS_INTEGRATOR_XML_H
#define JORVAK_INTEGRATORS_INTEGRATOR_XML_H

// Reading the integrators' settings: children of the integrator's element in the kernel
// namespace, converted by the XML helper (every failure located at the child).

#include <cmath>
#include <sstream>
#include <string>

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

// A tolerance: every entry finite and greater than 0, refused at the element otherwise (a
// tolerance of 0 or below rejects every step, and the step limit lets that go on for hours).
inline talvix::Vec toleranceVector(xercesc::DOMElement *e) {
  talvix::Vec tol = readVector(e);
  for (int i = 0; i < tol.size(); ++i)
    if (!(std::isfinite(tol(i)) && tol(i) > 0)) {
      std::ostringstream text;
      text << "A tolerance must be finite and greater than 0: entry " << i + 1 << " is " << tol(i);
      throw Plexary::DOMEvalException(text.str(), e);
    }
  return tol;
}
inline double toleranceScalar(xercesc::DOMElement *e) {
  const double tol = textOf<double>(e);
  if (!(std::isfinite(tol) && tol > 0)) {
    std::ostringstream text;
    text << "A tolerance must be finite and greater than 0, not " << tol;
    throw Plexary::DOMEvalException(text.str(), e);
  }
  return tol;
}

// The tolerance and step settings that the wrappers of the published codes share, each an
// optional child: absoluteTolerance, absoluteToleranceScalar (wins), relativeTolerance,
// relativeToleranceScalar (wins), initialStepSize, maximumStepSize, stepLimit.
inline void readToleranceAndStepSettings(xercesc::DOMElement *element, talvix::Vec &aTol, talvix::Vec &rTol,
                                         double &initialStep, double &maximumStep, int &stepLimit) {
  if (auto *e = child(element, "absoluteTolerance")) aTol <<= toleranceVector(e);
  if (auto *e = child(element, "absoluteToleranceScalar")) aTol <<= talvix::Vec(1, talvix::INIT, toleranceScalar(e));
  if (auto *e = child(element, "relativeTolerance")) rTol <<= toleranceVector(e);
  if (auto *e = child(element, "relativeToleranceScalar")) rTol <<= talvix::Vec(1, talvix::INIT, toleranceScalar(e));
  if (auto *e = child(element, "initialStepSize")) initialStep = textOf<double>(e);
  if (auto *e = child(element, "maximumStepSize")) maximumStep = textOf<double>(e);
  if (auto *e = child(element, "stepLimit")) stepLimit = textOf<int>(e);
}

} // namespace Jorvak

#endif
