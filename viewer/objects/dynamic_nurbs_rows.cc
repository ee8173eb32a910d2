/*
 * Checks the sizes of NURBS data and copies one row per frame into the scene. The fault functions
 * return an empty string for data that fits, so callers can chain them and keep the first message.
 * showFrame picks the row by the global frame field, compares its length again and then either
 * hides the shape or lets write fill points and colours.
 */
#include "viewer/objects/dynamic_nurbs_rows.h"

#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoCoordinate4.h>
#include <Inventor/nodes/SoSwitch.h>
#include "viewer/objects/bad_data_report.h"
#include "viewer/scene/scene_context.h"
#include "viewer/objects/per_vertex_color.h"
#include "visualisation/body.h"

namespace GlimraGUI {

namespace DynamicNurbsRows {

std::string knotFault(const char *direction, std::size_t knots, long long count) {
  // The subtraction is done in signed 64 bits so that too few knots give a negative order instead
  // of wrapping: 3 knots for 5 points give -2, which the test below rejects.
  const long long order = static_cast<long long>(knots) - count;
  if (count >= 2 && order >= 2 && order <= count)
    return {};
  return std::string("the ") + direction + "knot vector of " + std::to_string(knots) + " values does not suit " +
         std::to_string(count) + " control points (it needs from " + std::to_string(count + 2) + " to " +
         std::to_string(2 * count) + " values, and two control points or more)";
}

std::string rowFault(Glimra::Body &body, long long count) {
  if (body.getRows() == 0)
    return {};
  const std::size_t length = body.getRow(0).size();
  if (static_cast<long long>(length) == rowLength(count))
    return {};
  return "a row holds " + std::to_string(length) + " values, not the " + std::to_string(rowLength(count)) + " of " +
         std::to_string(count) + " control points";
}

void setKnots(SoMFFloat &field, const std::vector<double> &knots) {
  field.setNum(static_cast<int>(knots.size()));
  float *k = field.startEditing();
  for (std::size_t i = 0; i < knots.size(); ++i)
    k[i] = static_cast<float>(knots[i]);
  field.finishEditing();
}

double showFrame(Glimra::Body &body, const std::shared_ptr<Glimra::Object> &object, int n, const Target &target,
                 bool &reported, const char *shape) {
  if (body.getRows() == 0)
    return 0;
  const int frame = static_cast<int>(SceneContext::current()->frameField->getValue());
  const std::vector<double> row = body.getRow(frame);
  // Set-up looked at the first row only, so the length is tested for each frame before write
  // indexes into the row.
  if (static_cast<long long>(row.size()) != rowLength(n)) {
    target.nurbsSwitch->whichChild = SO_SWITCH_NONE;
    reportBadDataOnce(reported, object,
                      "row " + std::to_string(frame) + " holds " + std::to_string(row.size()) + " values, not " +
                        std::to_string(rowLength(n)) + "; the " + shape + " is not drawn");
    // The time is still returned for a row of the wrong length; only an empty row has none and
    // gives 0.
    return row.empty() ? 0 : row[0];
  }
  write(row, n, target.coord, target.material, target.fixedHue, target.minimal, target.maximal);
  // Assigning a field notifies the scene even when the value is the same, so the switch is set
  // only when it has to change.
  if (target.nurbsSwitch->whichChild.getValue() != SO_SWITCH_ALL)
    target.nurbsSwitch->whichChild = SO_SWITCH_ALL;
  return row[0];
}

void write(const std::vector<double> &row, int n, SoCoordinate4 *coord, SoMaterial *material, double fixedHue,
           double minimal, double maximal) {
  coord->point.setNum(n);
  SbVec4f *points = coord->point.startEditing();
  {
    VertexColorWriter colors(material, fixedHue, minimal, maximal);
    for (int k = 0; k < n; ++k) {
      // Skips the time and k groups of five: for k = 2 the group starts at row[11], with the
      // weight in row[14] and the colour value in row[15].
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
