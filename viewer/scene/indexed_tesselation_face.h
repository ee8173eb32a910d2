// A group node that tessellates planar contours (double-precision points and an index list with
// -1 separators) with the viewer's GLU tessellator and keeps the triangles as its children. Only
// the three fields are written to a file; reading the node back tessellates again.
#ifndef GLIMRAGUI_INDEXED_TESSELATION_FACE_H
#define GLIMRAGUI_INDEXED_TESSELATION_FACE_H

#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFVec3d.h>
#include <Inventor/fields/SoSFEnum.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSubNode.h>
#include "viewer/scene/export.h"

namespace GlimraGUI {

class GLIMRAGUI_EXPORT IndexedTesselationFace : public SoGroup {
    SO_NODE_HEADER(IndexedTesselationFace);

  public:
    enum WindingRule { ODD = 0, NONZERO = 1, POSITIVE = 2, NEGATIVE = 3, ABS_GEQ_TWO = 4 };

    static void initClass();
    IndexedTesselationFace();

    SoSFEnum windingRule;
    SoMFVec3d coordinate;
    SoMFInt32 coordIndex;

    // Tessellates the current fields and appends the result (never reads children from in;
    // call it with null after filling the fields). Indices not below the point count are
    // skipped with a warning. Returns TRUE.
    SbBool readChildren(SoInput *in) override;
    // Writes the fields only.
    void write(SoWriteAction *action) override;

  protected:
    ~IndexedTesselationFace() override;
};

}

#endif
