#ifndef GLIMRA_XML_READING_H
#define GLIMRA_XML_READING_H

// Reading helpers of the shape classes: required children and quoted words.

#include <string>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>
#include "visualisation/export.h"
#include "xmlhelper/dom.h"

namespace Glimra {
namespace Detail {

//! The first child of `element` named {GLIMRA}localName. Throws Plexary::DOMEvalException
//! at `element` when there is none.
xercesc::DOMElement *requiredChild(xercesc::DOMElement *element, const std::string &localName);

//! The double in the text of the required child {GLIMRA}localName (errors located at the child).
double requiredDouble(xercesc::DOMElement *element, const std::string &localName);

//! The same for a size (a length, radius or count of a drawing), warned of when negative.
double requiredSize(xercesc::DOMElement *element, const std::string &localName);
//! The same for a value of any sign (a negative one has a meaning), warned of when not finite.
double requiredFinite(xercesc::DOMElement *element, const std::string &localName);

//! The matrix in the text of `element` ("[1, 2; 3, 4]"); "[]" (blanks allowed) is the
//! empty matrix. Throws Plexary::DOMEvalException at `element` for other texts.
std::vector<std::vector<double>> matrixText(const xercesc::DOMElement *element);
//! The vector in the text of `element` ("[1; 2]"); "[]" is the empty vector. Throws
//! Plexary::DOMEvalException at `element` for other texts.
std::vector<double> vectorText(const xercesc::DOMElement *element);
//! The integer list in the text of `element` ("[1; 2]"), each value minus one (the file
//! counts from 1); "[]" is the empty list. Throws Plexary::DOMEvalException at `element`.
std::vector<int> oneBasedIndexText(const xercesc::DOMElement *element);
//! Appends {GLIMRA}name with the 0-based `indices` written 1-based ("[1; 2; 0]").
void addOneBasedIndices(xercesc::DOMElement *parent, const std::string &name, const std::vector<int> &indices);

//! A count in the text of the required child {GLIMRA}localName: a number truncated toward
//! zero. Throws Plexary::DOMEvalException at the child for a non-finite number or one
//! outside `min` to `max`.
int requiredCount(xercesc::DOMElement *element, const std::string &localName, int min, int max);

//! Range checks of counts in the words of the kernel's checks (kernel/core/admissible.h, which
//! this library sits below): "numberOfControlPoints must be ≥ 0, not -2", "drawDegree must lie in
//! [0, 16], not -1.5". Each throws Plexary::DOMEvalException at e, named by its tag.
void requireCountAtLeast(const xercesc::DOMElement *e, double value, long lower);
void requireCountWithin(const xercesc::DOMElement *e, double value, long lower, long upper);
//! The same words for a count set in code, named `name`; empty when it passes.
std::string countWithinViolation(const std::string &name, double value, long lower, long upper);

//! The text of `element` without its first and last character (the quotes the writers put
//! around strings). Throws Plexary::DOMEvalException at `element` for fewer than two.
std::string unquoted(const xercesc::DOMElement *element);

//! A file name read from `element` (quoted): relative names are taken relative to the
//! document's directory and given relative to the working directory when below it.
std::string readFileName(const xercesc::DOMElement *element);
//! The text under which a file name (absolute, or relative to the working directory) is
//! written below `parent`: relative to the directory of the document's URI (the file being
//! written) when the document has one; absolute names stay.
std::string fileNameForWriting(const xercesc::DOMNode *parent, const std::string &name);

//! The text of `element` without its enclosing quotes (a pair of ' or of "). Throws
//! Plexary::DOMEvalException at `element` for a text that is not enclosed in quotes.
std::string quotedWord(const xercesc::DOMElement *element);

//! Drawing values outside their range are warned of, not refused: the drawing keeps the value
//! as given. Each warning goes to the static warn stream, located at e (file, line) and naming
//! the element and the value: "radius -3 is negative ...".
GLIMRA_EXPORT void warnAt(const xercesc::DOMElement *e, const std::string &what);
//! A size, radius, count or scale: warned of when below 0 (or NaN).
GLIMRA_EXPORT void warnIfNegative(const xercesc::DOMElement *e, double value);
//! Each entry of several sizes (a cuboid's lengths), the entry named (1-based).
GLIMRA_EXPORT void warnIfNegative(const xercesc::DOMElement *e, const std::vector<double> &values);
//! A value of any sign that must still be a number: warned of when NaN or infinite.
GLIMRA_EXPORT void warnIfNotFinite(const xercesc::DOMElement *e, double value);
//! A count that sizes what the viewer draws: warned of when above `limit`, the most the viewer
//! draws of `what` ("lines of a grid"); the viewer then leaves the object undrawn.
GLIMRA_EXPORT void warnIfAboveDrawable(const xercesc::DOMElement *e, double value, double limit, const std::string &what);
//! A size bounded by another of the same drawing (an inner radius by its outer one): warned of
//! when above it; `bound` names the other.
GLIMRA_EXPORT void warnIfAbove(const xercesc::DOMElement *e, double value, const std::string &bound, double upper);
//! A size given as the attribute `name` of e: warned of at e when below 0 (or NaN).
GLIMRA_EXPORT void warnIfNegativeAttribute(const xercesc::DOMElement *e, const std::string &name, double value);
//! A fraction such as a transparency: warned of outside [0, 1].
GLIMRA_EXPORT void warnIfNotFraction(const xercesc::DOMElement *e, double value);
//! Hue, saturation and value, each on the scale 0 to 1; a negative hue (colour by value) is no
//! fault.
GLIMRA_EXPORT void warnIfNoColor(const xercesc::DOMElement *e, const std::vector<double> &hsv);
//! The range of a colour scale (either element may be null, the value then its default):
//! warned of at the maximum, or at the minimum when only it is given, when it runs backwards.
GLIMRA_EXPORT void warnIfUnordered(const xercesc::DOMElement *minimum, double lower, const xercesc::DOMElement *maximum,
                     double upper);
//! A word of an enumeration that is none of `words`: warned of, the current value stays.
GLIMRA_EXPORT void warnOfUnknownWord(const xercesc::DOMElement *e, const std::string &word, const std::vector<std::string> &words);

//! Whether an attribute text switches a flag on ("true" or "1").
inline bool isOn(const std::string &text) { return text == "true" || text == "1"; }

}
}

#endif
