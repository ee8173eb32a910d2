#ifndef KERNEL_CORE_KERNEL_TYPES_H
#define KERNEL_CORE_KERNEL_TYPES_H

// Small value types and constants shared by the whole kernel.

#include <ostream>
#include "kernel/export.h"
#include "matrix/range.h"

namespace Jorvak {

//! The rows 0 to 2, the three rows of a translational or rotational Jacobian.
constexpr talvix::Range<talvix::Fixed<0>, talvix::Fixed<2>> i02{};

//! A colour given by its red, green and blue parts.
struct JORVAK_EXPORT RGBColor {
    RGBColor() = default;
    RGBColor(double r, double g, double b) : red(r), green(g), blue(b) {}
    double red = 0;
    double green = 0;
    double blue = 0;
};

inline bool operator==(const RGBColor &a, const RGBColor &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

//! Written as R<red>G<green>B<blue>, e.g. R1G0.5B0.
inline std::ostream &operator<<(std::ostream &s, const RGBColor &c) {
  return s << "R" << c.red << "G" << c.green << "B" << c.blue;
}

}

#endif
