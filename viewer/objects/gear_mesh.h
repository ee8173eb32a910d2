// What the gear shapes share: the mesh they build (points, faces and outline polylines, each
// ended by -1) and the check of their parameters before any buffer is sized from them.
#ifndef GLIMRAGUI_GEAR_MESH_H
#define GLIMRAGUI_GEAR_MESH_H

#include <Inventor/SbVec3f.h>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>
#include "viewer/scene/export.h"
#include "visualisation/drawing_limits.h"

class SoNode;
class SoSeparator;
class SoSwitch;

namespace GlimraGUI {

struct GLIMRAGUI_EXPORT GearMesh {
    std::vector<SbVec3f> points;
    std::vector<int32_t> faces;
    std::vector<int32_t> lines;
    // Sizes the three lists (allocating only when they grow).
    void resize(std::size_t points_, std::size_t faces_, std::size_t lines_);
};

// Writes polygons or polylines one after the other, each closed by -1.
struct IndexWriter {
    int32_t *at;
    void operator()(std::initializer_list<int32_t> list) {
      for (int32_t v : list)
        *at++ = v;
      *at++ = -1;
    }
};

// One straight tooth of eight corners a … a + 7 (its two end faces' corners 0-3 and 4-7): its
// five faces (the two ends, the tip and the two flanks) and the four edges across its ends.
inline void straightToothFaces(IndexWriter &face, int32_t a) {
    face({a + 2, a + 3, a + 1, a});
    face({a + 6, a + 7, a + 5, a + 4});
    face({a + 6, a + 4, a + 1, a + 3});
    face({a, a + 1, a + 4, a + 5});
    face({a + 3, a + 2, a + 7, a + 6});
}
inline void straightToothEdges(IndexWriter &line, int32_t a) {
    line({a, a + 2});
    line({a + 1, a + 3});
    line({a + 4, a + 6});
    line({a + 5, a + 7});
}

using Glimra::maxGearTeeth;

// Empty when the number of teeth lies in [1, maxGearTeeth] and every value is finite; else
// the reason, for the Warn line.
GLIMRAGUI_EXPORT std::string gearParameterProblem(int teeth, std::initializer_list<double> values);

// Appends to body the hints (when given), a coordinate node with the points, a face set, then
// the outline switch, and the outline line set to outline; each list in one call.
GLIMRAGUI_EXPORT void addGearNodes(const GearMesh &mesh, SoSeparator *body, SoSwitch *outLineSwitch,
                                   SoSeparator *outline, SoNode *hints = nullptr);

// Builds the mesh with build and shows it (addGearNodes); when build refuses the parameters,
// reports its reason naming the object and draws nothing (hints, when given, are dropped).
GLIMRAGUI_EXPORT void showGear(const std::function<bool(GearMesh &, std::string &)> &build,
                               const std::string &fullName, SoSeparator *body, SoSwitch *outLineSwitch,
                               SoSeparator *outline, SoNode *hints = nullptr);

// showGear with the mesh that Shape::mesh builds of the gear's data.
template <class Shape, class Data>
void showGearOf(const std::shared_ptr<Data> &gear, SoSeparator *body, SoSwitch *outLineSwitch, SoSeparator *outline,
                SoNode *hints = nullptr) {
    showGear([&gear](GearMesh &out, std::string &problem) { return Shape::mesh(*gear, out, problem); },
             gear->getFullName(), body, outLineSwitch, outline, hints);
}

}

#endif
