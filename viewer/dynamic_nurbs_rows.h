// What the dynamic NURBS curve and surface share: the checks of their counts, knots and rows,
// and the writing of a row's control points (x, y, z, weight) and colours.
#ifndef GLIMRAGUI_DYNAMIC_NURBS_ROWS_H
#define GLIMRAGUI_DYNAMIC_NURBS_ROWS_H

#include <string>
#include <vector>

class SoCoordinate4;
class SoMaterial;
class SoSwitch;

namespace GlimraGUI {

namespace DynamicNurbsRows {

// Empty when a knot vector of `knots` values suits `count` control points in one direction
// (order knots - count from 2 to count); else what is wrong, naming the direction.
std::string knotFault(const char *direction, std::size_t knots, long long count);

// The row length a count needs (1 + 5 n), in 64 bits.
inline long long rowLength(long long count) { return 1 + 5 * count; }

// Writes the n control points and colours of row (1 + 5 n values, checked by the caller) into
// coord and material, each list notified once; fixedHue >= 0 colours all points alike.
void write(const std::vector<double> &row, int n, SoCoordinate4 *coord, SoMaterial *material, double fixedHue,
           double minimal, double maximal);

}

}

#endif
