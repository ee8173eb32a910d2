/*
 * Turns a gear's mesh into Inventor nodes, or reports why there is none. showGear runs the builder
 * it is given on an empty mesh, then passes the result to addGearNodes; on refusal only the
 * outline switch is added. The node lists copy the mesh's data, so the mesh can end with the call.
 */
#include "viewer/objects/gear_mesh.h"

#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <cmath>
#include "viewer/objects/vertex_list.h"

namespace GlimraGUI {

// Entries kept from an earlier size hold their old values, so a builder has to write each one.
void GearMesh::resize(std::size_t points_, std::size_t faces_, std::size_t lines_) {
  points.resize(points_);
  faces.resize(faces_);
  lines.resize(lines_);
}

std::string gearParameterProblem(int teeth, std::initializer_list<double> values) {
  if (teeth < 1 || teeth > maxGearTeeth)
    return "the number of teeth " + std::to_string(teeth) + " is not within 1 to " + std::to_string(maxGearTeeth) +
           "; nothing is drawn.";
  for (double v : values)
    if (!std::isfinite(v))
      return "a gear parameter is not finite; nothing is drawn.";
  return {};
}

void addGearNodes(const GearMesh &mesh, SoSeparator *body, SoSwitch *outLineSwitch, SoSeparator *outline,
                  SoNode *hints) {
  // Hints go first because Inventor properties affect only the nodes traversed after them.
  if (hints)
    body->addChild(hints);
  auto *coord = new SoCoordinate3;
  coord->point.setValues(0, static_cast<int>(mesh.points.size()), mesh.points.data());
  body->addChild(coord);
  auto *faces = new SoIndexedFaceSet;
  faces->coordIndex.setValues(0, static_cast<int>(mesh.faces.size()), mesh.faces.data());
  body->addChild(faces);
  // Placed after the coordinates, so that lines drawn below the switch inherit the same points.
  body->addChild(outLineSwitch);
  auto *lines = new SoIndexedLineSet;
  lines->coordIndex.setValues(0, static_cast<int>(mesh.lines.size()), mesh.lines.data());
  outline->addChild(lines);
}

void showGear(const std::function<bool(GearMesh &, std::string &)> &build, const std::string &fullName,
              SoSeparator *body, SoSwitch *outLineSwitch, SoSeparator *outline, SoNode *hints) {
  GearMesh mesh;
  std::string problem;
  if (!build(mesh, problem)) {
    // A new node has a reference count of 0: ref and unref take it to 1 and back, which deletes it
    // unless something else holds it.
    if (hints) {
      hints->ref();
      hints->unref();
    }
    reportShapeInput(fullName, problem);
    body->addChild(outLineSwitch);
    return;
  }
  addGearNodes(mesh, body, outLineSwitch, outline, hints);
}

}
