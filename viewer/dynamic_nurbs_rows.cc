/*
 * Tests whether a knot count suits a control point count and copies one row into the coordinate
 * and material nodes.
 */
#include "viewer/dynamic_nurbs_rows.h"

#include <Inventor/nodes/SoCoordinate4.h>
#include "viewer/per_vertex_color.h"

namespace GlimraGUI {

namespace DynamicNurbsRows {

std::string knotFault(const char *direction, std::size_t knots, long long count) {
  // Signed arithmetic lets too few knots give a negative order instead of wrapping. With 4 points,
  // 8 knots give order 4 and pass; 9 give order 5, above the count, and fail.
  const long long order = static_cast<long long>(knots) - count;
  if (count >= 2 && order >= 2 && order <= count)
    return {};
  return std::string("the ") + direction + "knot vector of " + std::to_string(knots) + " values does not suit " +
         std::to_string(count) + " control points (it needs from " + std::to_string(count + 2) + " to " +
         std::to_string(2 * count) + " values, and two control points or more)";
}

void write(const std::vector<double> &row, int n, SoCoordinate4 *coord, SoMaterial *material, double fixedHue,
           double minimal, double maximal) {
  coord->point.setNum(n);
  SbVec4f *points = coord->point.startEditing();
  {
    VertexColorWriter colors(material, fixedHue, minimal, maximal);
    for (int k = 0; k < n; ++k) {
      // Index 0 holds the time, so point 2 starts at index 11 and its colour value is at 15.
      const double *p = &row[1 + 5 * k];
      colors.set(k, p[4]);
      points[k].setValue(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
                         static_cast<float>(p[3]));
    }
  }
  coord->point.finishEditing();
  coord->point.setDefault(false);
}

}

}
