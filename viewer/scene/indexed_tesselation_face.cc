/*
 * Feeds the index list to the viewer's GLU tessellator as one polygon and treats the resulting
 * children as derived data. Reading a node runs readChildren on the fields in place of parsing
 * children, and write takes the children off for the duration, so a file round trip rebuilds them.
 */
#include "viewer/scene/indexed_tesselation_face.h"

#include <GL/glu.h>
#include <Inventor/actions/SoWriteAction.h>
#include <vector>
#include "matrix/atom.h"
#include "viewer/scene/utils.h"

namespace GlimraGUI {

SO_NODE_SOURCE(IndexedTesselationFace);

void IndexedTesselationFace::initClass() { SO_NODE_INIT_CLASS(IndexedTesselationFace, SoGroup, "SoGroup"); }

IndexedTesselationFace::IndexedTesselationFace() {
  SO_NODE_CONSTRUCTOR(IndexedTesselationFace);
  SO_NODE_ADD_FIELD(windingRule, (ODD));
  SO_NODE_ADD_FIELD(coordinate, (SbVec3d(0, 0, 0)));
  SO_NODE_ADD_FIELD(coordIndex, (-1));
  SO_NODE_DEFINE_ENUM_VALUE(WindingRule, ODD);
  SO_NODE_DEFINE_ENUM_VALUE(WindingRule, NONZERO);
  SO_NODE_DEFINE_ENUM_VALUE(WindingRule, POSITIVE);
  SO_NODE_DEFINE_ENUM_VALUE(WindingRule, NEGATIVE);
  SO_NODE_DEFINE_ENUM_VALUE(WindingRule, ABS_GEQ_TWO);
  SO_NODE_SET_SF_ENUM_TYPE(windingRule, WindingRule);
  // The macro leaves one point in the field; it is removed, and the field marked default so that
  // it is not written while unfilled.
  coordinate.setNum(0);
  coordinate.setDefault(TRUE);
}

IndexedTesselationFace::~IndexedTesselationFace() = default;

SbBool IndexedTesselationFace::readChildren(SoInput *) {
  Utils::initialize();
  GLUtesselator *tess = Utils::tess();
  GLdouble rule;
  switch (windingRule.getValue()) {
    case ODD: rule = GLU_TESS_WINDING_ODD; break;
    case NONZERO: rule = GLU_TESS_WINDING_NONZERO; break;
    case POSITIVE: rule = GLU_TESS_WINDING_POSITIVE; break;
    case NEGATIVE: rule = GLU_TESS_WINDING_NEGATIVE; break;
    default: rule = GLU_TESS_WINDING_ABS_GEQ_TWO; break;
  }
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, rule);

  // GLU keeps the vertex addresses until the polygon ends: copy the points once, so that the
  // field's storage cannot move under it.
  const int numPoints = coordinate.getNum();
  std::vector<SbVec3d> points(coordinate.getValues(0), coordinate.getValues(0) + numPoints);
  const int numIndices = coordIndex.getNum();
  const int32_t *index = coordIndex.getValues(0);
  bool skipped = false;
  gluTessBeginPolygon(tess, this);
  bool open = false;
  for (int i = 0; i < numIndices; ++i) {
    const int32_t k = index[i];
    if (k >= numPoints) {
      skipped = true; // an index past the points would read outside them
    } else if (k >= 0) {
      if (!open) {
        gluTessBeginContour(tess);
        open = true;
      }
      double *v = const_cast<double *>(points[k].getValue());
      // The pointer goes in twice: as the coordinates and as the vertex data GLU passes back to
      // its callbacks.
      gluTessVertex(tess, v, v);
    }
    // A negative index or the end of the list closes a contour: 0,1,2,-1,3,4,5 gives two. The open
    // flag keeps repeated separators from making empty contours.
    if ((k < 0 || i == numIndices - 1) && open) {
      gluTessEndContour(tess);
      open = false;
    }
  }
  gluTessEndPolygon(tess);
  if (skipped)
    talvix::Atom::msgStatic(talvix::Atom::Warn)
      << "IndexedTesselationFace: coordIndex entries not below the " << numPoints << " points of coordinate skipped."
      << std::endl;
  return TRUE;
}

void IndexedTesselationFace::write(SoWriteAction *action) {
  std::vector<SoNode *> children;
  for (int i = 0; i < getNumChildren(); ++i) {
    children.push_back(getChild(i));
    // This reference keeps the child alive while it is out of the group; unrefNoDelete drops it
    // once addChild has taken its own.
    children.back()->ref();
  }
  removeAllChildren();
  SoGroup::write(action);
  for (SoNode *child : children) {
    addChild(child);
    child->unrefNoDelete();
  }
}

}
