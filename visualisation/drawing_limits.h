#ifndef GLIMRA_DRAWING_LIMITS_H
#define GLIMRA_DRAWING_LIMITS_H

// The largest counts a drawing is made with. The viewer's buffers and scene nodes grow with
// them, and far below them no screen tells one more line, coil or tooth apart: a larger count
// (a typo such as 10^9 lines) is warned of where it is read, and the viewer leaves that object
// undrawn, named on its Warn stream, instead of exhausting memory for it.

#include <cmath>

namespace Glimra {

//! Lines of one direction of a Grid (`nx`, `ny`).
constexpr unsigned int maxGridLines = 100000;
//! Windings of a CoilSpring (`numberOfCoils`).
constexpr double maxCoils = 1e6;
//! Teeth of a gear, rack or planar gear (`numberOfTeeth`).
constexpr int maxGearTeeth = 100000;
//! Segments of a solid of revolution, one for each pi/10 of its angle span (`startAngle` to
//! `endAngle`).
constexpr double maxRotationSegments = 100000;
//! The segments of an angle span (the viewer's count, truncated toward zero).
inline double rotationSegments(double span) { return std::trunc(span * 3.183098861837907); }

}

#endif
