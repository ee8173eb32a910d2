// What the dynamic NURBS curve and surface share: the checks of their counts, knots and rows,
// and the writing of a row's control points (x, y, z, weight) and colours.
#ifndef GLIMRAGUI_DYNAMIC_NURBS_ROWS_H
#define GLIMRAGUI_DYNAMIC_NURBS_ROWS_H

#include <memory>
#include <string>
#include <vector>

class SoCoordinate4;
class SoMFFloat;
class SoMaterial;
class SoSwitch;

namespace Glimra {
class Body;
class Object;
}

namespace GlimraGUI {

namespace DynamicNurbsRows {

// Empty when a knot vector of `knots` values suits `count` control points in one direction
// (order knots - count from 2 to count); else what is wrong, naming the direction.
std::string knotFault(const char *direction, std::size_t knots, long long count);

// The row length a count needs (1 + 5 n), in 64 bits.
inline long long rowLength(long long count) { return 1 + 5 * count; }

// Empty when the first row (if there are rows) holds 1 + 5 count values; else what is wrong.
// Checked before anything of the count's size is made: a count edited to a huge value must not
// allocate for it.
std::string rowFault(Glimra::Body &body, long long count);

// Sets a knot field from doubles.
void setKnots(SoMFFloat &field, const std::vector<double> &knots);

// Where a frame goes: the control points, the switch of the NURBS node, the material and the
// colour mapping (fixedHue >= 0 colours all points alike).
struct Target {
    SoCoordinate4 *coord;
    SoSwitch *nurbsSwitch;
    SoMaterial *material;
    double fixedHue, minimal, maximal;
};

// The update of both shapes: without rows nothing (there are no control points then); a row
// of 1 + 5 n values is written and the NURBS node shown; another length hides it, reported
// once (shape names it). Returns the row's time.
double showFrame(Glimra::Body &body, const std::shared_ptr<Glimra::Object> &object, int n, const Target &target,
                 bool &reported, const char *shape);

// Writes the n control points and colours of row (1 + 5 n values, checked by the caller) into
// coord and material, each list notified once; fixedHue >= 0 colours all points alike.
void write(const std::vector<double> &row, int n, SoCoordinate4 *coord, SoMaterial *material, double fixedHue,
           double minimal, double maximal);

}

}

#endif
