#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_INPUT_CHECKS_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_INPUT_CHECKS_H

// The checks of the tool's numeric inputs. Each throws std::runtime_error in the suite's form of a
// refused value, after the name of the step that reads it: "beam: length must be finite and > 0,
// not 0". Numbers are written with 15 significant digits, as the runner writes them (the tool
// does not link the kernel, whose checks give that form to a model's values).

#include <string>

namespace JorvakGUI {

// The text of a number in those messages: 1e-09, 0.3, -inf, nan.
std::string inputNumberText(double value);
// value finite and > 0.
void requireFinitePositive(const char *step, const char *field, double value);
// lower < value < upper.
void requireStrictlyWithin(const char *step, const char *field, double value, double lower, double upper);
// value ≥ lower, for a count.
void requireCountAtLeast(const char *step, const char *field, long value, long lower);

} // namespace JorvakGUI

#endif
