#ifndef KERNEL_CONTACT_KINEMATICS_TESTS_MODEL_TEXT_H
#define KERNEL_CONTACT_KINEMATICS_TESTS_MODEL_TEXT_H

// The text of a number in a model file written by a test: every digit a double holds, so the
// model reads back the value the closed form was computed with.

#include <sstream>
#include <string>

namespace contact_kinematics_test {

inline std::string number(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

} // namespace contact_kinematics_test

#endif
