#ifndef KERNEL_CORE_ADMISSIBLE_H
#define KERNEL_CORE_ADMISSIBLE_H

#include <string>
#include "kernel/export.h"
#include "matrix/matrices.h"
#include "xmlhelper/dom.h"

// Checks of the admissible range of a value read from XML. Each one throws a DOMEvalException located
// at the element (file, line, path), whose text names the element, the value and the range, e.g.
// "frictionCoefficient must be ≥ 0, not -0.3". A NaN fails every check. They allocate nothing on
// success and are meant for reading and initialisation only, never for a time step.

namespace Jorvak {

//! value ≥ lower
JORVAK_EXPORT void requireAtLeast(const xercesc::DOMElement *e, double value, double lower);
//! The same with the documented words of a check in place of "<name> must be ≥ <lower>":
//! requireAtLeast(e, m, 0, "Mass must be nonnegative") refuses -1 with "Mass must be
//! nonnegative, not -1".
JORVAK_EXPORT void requireAtLeast(const xercesc::DOMElement *e, double value, double lower, const std::string &words);
//! The text of that refusal for a value set in code, which has no element to locate it (the
//! caller's throwError places it): "" when value ≥ lower, else "<words>, not <value>".
JORVAK_EXPORT std::string atLeastProblem(double value, double lower, const std::string &words);
//! The same for lower ≤ value ≤ upper: withinProblem(a, 0, 1, "alpha must be in the range of
//! 0..1!") gives "alpha must be in the range of 0..1!, not 1.2" for 1.2, "" for 0 … 1.
JORVAK_EXPORT std::string withinProblem(double value, double lower, double upper, const std::string &words);
//! value > lower
JORVAK_EXPORT void requireAbove(const xercesc::DOMElement *e, double value, double lower);
//! lower ≤ value ≤ upper
JORVAK_EXPORT void requireWithin(const xercesc::DOMElement *e, double value, double lower, double upper);
//! lower < value < upper
JORVAK_EXPORT void requireStrictlyWithin(const xercesc::DOMElement *e, double value, double lower, double upper);
//! value is finite (neither NaN nor infinite)
JORVAK_EXPORT void requireFinite(const xercesc::DOMElement *e, double value);
//! Every entry finite; the message names the first entry that is not (1-based: "entry 2", or
//! "entry (2, 1)" of a matrix of several columns).
JORVAK_EXPORT void requireFinite(const xercesc::DOMElement *e, const talvix::VecV &values);
JORVAK_EXPORT void requireFinite(const xercesc::DOMElement *e, const talvix::MatV &values);

//! The same rules for a whole number (a count, an index, a level): named apart from the double
//! rules so that a call with an integer bound never becomes ambiguous.
JORVAK_EXPORT void requireIntegerAtLeast(const xercesc::DOMElement *e, long value, long lower);
JORVAK_EXPORT void requireIntegerWithin(const xercesc::DOMElement *e, long value, long lower, long upper);

//! Reads the element's text as a double and checks it with the rule of the same name.
JORVAK_EXPORT double readAtLeast(const xercesc::DOMElement *e, double lower);
JORVAK_EXPORT double readAbove(const xercesc::DOMElement *e, double lower);
JORVAK_EXPORT double readWithin(const xercesc::DOMElement *e, double lower, double upper);
//! Reads the element's text as an int and checks it with the integer rule of the same name.
JORVAK_EXPORT int readIntegerAtLeast(const xercesc::DOMElement *e, long lower);
JORVAK_EXPORT int readIntegerWithin(const xercesc::DOMElement *e, long lower, long upper);

//! A direction (axis, normal) to be normalised or used as one: finite and of non-zero length. The
//! message names the element and, for a matrix of several directions, the column (1-based).
JORVAK_EXPORT void requireDirection(const xercesc::DOMElement *e, const talvix::Vec3 &direction);
JORVAK_EXPORT void requireDirections(const xercesc::DOMElement *e, const talvix::Mat3xV &directions);
//! Several directions (each checked by requireDirections) that span as many dimensions as they
//! are: no two parallel, three not in one plane, up to an angle of about 1e-6 rad.
JORVAK_EXPORT void requireIndependentDirections(const xercesc::DOMElement *e, const talvix::Mat3xV &directions);

//! Every entry of a position (a frame's offset) finite; the text of its refusal ("" when
//! finite) is the one check, read or set in code: "<name> entry 2 must be finite, not nan".
JORVAK_EXPORT std::string finiteProblem(const std::string &name, const talvix::Vec3 &values);
JORVAK_EXPORT void requireFinite(const xercesc::DOMElement *e, const talvix::Vec3 &values);

//! How far a 3×3 matrix may be from a rotation: each entry of RᵀR − I and det R − 1 within
//! 0.01 in magnitude. A rotation whose entries are rounded to three decimals (0.707, 0.866)
//! stays within 2e-3; a scaled, sheared or mirrored matrix does not.
constexpr double rotationTolerance = 1e-2;
//! "" for a rotation (within rotationTolerance), else the text of its refusal, naming how far
//! it is: "<name> must be a rotation (RᵀR = I and det = 1 within 0.01), not a matrix with
//! max |RᵀR − I| = 3 and det = 8". The one check of an orientation, read or set in code.
JORVAK_EXPORT std::string rotationProblem(const std::string &name, const talvix::SqrMat3 &A);
//! The same, refused at the element.
JORVAK_EXPORT void requireRotation(const xercesc::DOMElement *e, const talvix::SqrMat3 &A);

//! lower ≤ upper for a range given by two elements (either may be null, then the other is located).
//! Message: "minimumNaturalFrequency (100) must not be greater than maximumNaturalFrequency (1)".
JORVAK_EXPORT void requireOrdered(const xercesc::DOMElement *lowerElement, double lower,
                                  const xercesc::DOMElement *upperElement, double upper);

//! Throws a DOMEvalException at e with "<element name> <what>", for checks the rules above do not fit:
//! refuseAt(e, "must be a positive definite matrix").
[[noreturn]] JORVAK_EXPORT void refuseAt(const xercesc::DOMElement *e, const std::string &what);

//! The short text of a number as the messages above write it (15 significant digits:
//! talvix::toString(value, 15)).
JORVAK_EXPORT std::string admissibleText(double value);

//! The same rules for a setting made in code, which has no element to locate: each gives the text
//! the check of a value read from XML gives, with the setting's name ("plotStepSize must be > 0,
//! not 0"), or an empty text when the value is admissible, for the caller to raise with its own
//! location (an integrator's path).
JORVAK_EXPORT std::string settingAtLeast(const std::string &name, double value, double lower);
JORVAK_EXPORT std::string settingAbove(const std::string &name, double value, double lower);
JORVAK_EXPORT std::string settingWithin(const std::string &name, double value, double lower, double upper);
JORVAK_EXPORT std::string settingFinite(const std::string &name, double value);
//! Finite and > lower in one check, for a value that neither an infinity nor a NaN may pass:
//! "absoluteTolerance entry 2 must be finite and > 0, not inf".
JORVAK_EXPORT std::string settingFiniteAbove(const std::string &name, double value, double lower);
//! value > other for two settings of which the second bounds the first from below:
//! "outerRadius (0.1) must be greater than innerRadius (0.1)".
JORVAK_EXPORT std::string settingGreater(const std::string &name, double value, const std::string &otherName,
                                         double other);
JORVAK_EXPORT std::string settingIntegerAtLeast(const std::string &name, long value, long lower);
JORVAK_EXPORT std::string settingIntegerWithin(const std::string &name, long value, long lower, long upper);
JORVAK_EXPORT std::string settingIntegerAtMost(const std::string &name, long value, long upper);
//! "startTime (2) must not be greater than endTime (1)", as requireOrdered.
JORVAK_EXPORT std::string settingOrdered(const std::string &lowerName, double lower, const std::string &upperName,
                                         double upper);

//! Writes a warning located at e (file, line, path) to the warn stream: "<element name> <what>",
//! for a value that is kept but likely not meant: warnAt(e, "has the eigenvalue -4: ...").
JORVAK_EXPORT void warnAt(const xercesc::DOMElement *e, const std::string &what);

//! The same rules raised as the owner's own error (an element's or a solver's throwError, which
//! adds its path and XML location): requireSettingAbove(*this, "volume", V, 0).
template <class Owner>
void requireSettingAtLeast(const Owner &owner, const std::string &name, double value, double lower) {
  const std::string violation = settingAtLeast(name, value, lower);
  if (!violation.empty()) owner.throwError(violation);
}
template <class Owner>
void requireSettingAbove(const Owner &owner, const std::string &name, double value, double lower) {
  const std::string violation = settingAbove(name, value, lower);
  if (!violation.empty()) owner.throwError(violation);
}
template <class Owner>
void requireSettingWithin(const Owner &owner, const std::string &name, double value, double lower, double upper) {
  const std::string violation = settingWithin(name, value, lower, upper);
  if (!violation.empty()) owner.throwError(violation);
}

//! Each entry of a list read from one element by the rule of the same name, the first entry
//! refused named (1-based) as requireFinite names it: "relativePlotPoints entry 2 must lie in
//! [0, 1], not 1.5". A NaN fails every check.
JORVAK_EXPORT void requireEntriesAtLeast(const xercesc::DOMElement *e, const talvix::VecV &values, double lower);
JORVAK_EXPORT void requireEntriesAbove(const xercesc::DOMElement *e, const talvix::VecV &values, double lower);
JORVAK_EXPORT void requireEntriesWithin(const xercesc::DOMElement *e, const talvix::VecV &values, double lower,
                                        double upper);

} // namespace Jorvak

#endif
