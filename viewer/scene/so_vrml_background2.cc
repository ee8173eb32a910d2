/*
 * Draws a VRML background as a scene of its own around the viewer: a sky dome, a ground dome and a
 * cube with up to six images. Field sensors or the first rendering call buildGeometry, which hangs
 * the scene under hidden children; GLRender then turns the private camera to match the current
 * view and traverses them. Drawing order, not size, decides which part covers another. initClass
 * has to run before an instance is made, and lets Coin create this class for the background nodes
 * it reads.
 */
#include "viewer/scene/so_vrml_background2.h"

#include <Inventor/SbMatrix.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/lists/SbStringList.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoGetMatrixAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/elements/SoCacheElement.h>
#include <Inventor/elements/SoDepthBufferElement.h>
#include <Inventor/elements/SoModelMatrixElement.h>
#include <Inventor/elements/SoViewingMatrixElement.h>
#include <Inventor/errors/SoDebugError.h>
#include <Inventor/misc/SoChildList.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedTriangleStripSet.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoVertexProperty.h>
#include <Inventor/sensors/SoFieldSensor.h>
#include <Inventor/VRMLnodes/SoVRMLBackground.h>
#include <Inventor/VRMLnodes/SoVRMLImageTexture.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

SbVec3f viewUp;
bool viewUpGiven = false;

const char *const cubeText = "#Inventor 2.1 ascii\n\n"
                             "  BaseColor { rgb [1 1 1] }\n"
                             "  Coordinate3 { point [-1 -1 -1, -1 1 -1, 1 1 -1, 1 -1 -1,   -1 -1 1, -1 1 1, 1 1 1, 1 -1 1]}\n"
                             "  TextureCoordinate2 { point [0 0, 1 0, 1 1, 0 1] }\n"
                             "  TextureCoordinateBinding { value PER_VERTEX_INDEXED }\n";

// The angle step in dome is 2π/30 written as a number, so changing this count alone would leave
// the dome open or overlapping.
constexpr int meridians = 30;

}

// Private part of the node: root holds one reference to the built scene, children a second one
// that links it to the master for notification. children is null until the master's constructor
// sets it, and releaseGeometry and buildGeometry need it.
class SoVRMLBackground2P {
  public:
    explicit SoVRMLBackground2P(SoVRMLBackground2 *m) : master(m) {}
    ~SoVRMLBackground2P() {
      releaseGeometry();
      for (SoFieldSensor *s : sensors)
        delete s;
      delete children;
    }

    void releaseGeometry() {
      if (root) {
        root->removeAllChildren();
        root->unref();
        root = nullptr;
      }
      // Drops the list's own reference to root. camera is not referenced separately and must not
      // be used once root is gone.
      children->truncate(0);
      camera = nullptr;
      built = false;
    }

    // Rings from 0 to the last accepted angle (limit and, for the sky, closed with limit).
    std::vector<float> angles(const SoMFFloat &field, float limit, bool close, const char *name, const char *limitText,
                              int colors) {
      std::vector<float> list{0};
      float last = 0;
      if (field.getNum() > 0) {
        for (int i = 0; i < field.getNum(); ++i) {
          float a = field[i];
          // A decreasing value is dropped and leaves last as it was: 0.5, 0.3, 0.8 gives rings 0,
          // 0.5, 0.8 before any closing ring.
          if (a < last) {
            SoDebugError::postWarning("SoVRMLBackground2P::buildGeometry", "%s array values must be non-decreasing.",
                                      name);
            continue;
          }
          if (a > limit) {
            SoDebugError::postWarning("SoVRMLBackground2P::buildGeometry", "%s=%f > %s not allowed.", name, a,
                                      limitText);
            a = limit;
          }
          list.push_back(a);
          last = a;
        }
        if (close && last != limit)
          list.push_back(limit);
      } else if (colors == 1) {
        list.push_back(limit);
      } else {
        // Without angles the colours are spread evenly; three sky colours give rings at 0, π/3,
        // 2π/3 and π.
        const int n = colors;
        for (int k = 0; k <= (close ? n : n - 1); ++k)
          list.push_back(k * float(M_PI) / n);
      }
      return list;
    }

    // Builds a surface of revolution about the y axis, with ring angles measured from the pole
    // that up selects (1 for +y, -1 for -y). Vertex m * K + k lies on meridian m and ring k; with
    // 3 rings, meridian 2 and ring 1 give 7. Needs at least one colour, which buildGeometry checks
    // first.
    SoIndexedTriangleStripSet *dome(const std::vector<float> &rings, const SoMFColor &colors, float radius, float up) {
      const int K = static_cast<int>(rings.size());
      auto *vp = new SoVertexProperty;
      for (int m = 0; m < meridians; ++m) {
        const float theta = m * 0.20943951023931953f;
        for (int k = 0; k < K; ++k) {
          const float phi = rings[k];
          SbVec3f v(radius * std::cos(theta) * std::sin(phi), up * radius * std::cos(phi),
                    radius * std::sin(theta) * std::sin(phi));
          vp->vertex.set1Value(m * K + k, v);
          SbVec3f n = -v;
          n.normalize();
          vp->normal.set1Value(m * K + k, n);
        }
      }
      vp->normalBinding = SoVertexProperty::PER_VERTEX_INDEXED;
      for (int c = 0; c < colors.getNum(); ++c)
        vp->orderedRGBA.set1Value(c, colors[c].getPackedValue());
      vp->materialBinding = SoVertexProperty::PER_VERTEX_INDEXED;
      auto *strip = new SoIndexedTriangleStripSet;
      strip->vertexProperty = vp;
      std::vector<int32_t> coord, material;
      const int C = colors.getNum();
      for (int j = 0; j < meridians; ++j) {
        for (int k = 0; k < K; ++k) {
          // Each strip zigzags between two meridians, for 3 rings and j = 0: 3,0,4,1,5,2. The
          // modulo joins the last meridian to the first.
          coord.push_back(((j + 1) % meridians) * K + k);
          coord.push_back(j * K + k);
          // One entry for each of the two vertices just added. Rings past the last colour repeat
          // it: with 2 colours, rings 0, 1, 2 use 0, 1, 1.
          material.push_back(std::min(k, C - 1));
          material.push_back(std::min(k, C - 1));
        }
        coord.push_back(-1);
        material.push_back(-1);
      }
      strip->coordIndex.setValues(0, static_cast<int>(coord.size()), coord.data());
      strip->normalIndex.setValues(0, static_cast<int>(coord.size()), coord.data());
      strip->materialIndex.setValues(0, static_cast<int>(material.size()), material.data());
      return strip;
    }

    // SOLID with a known vertex order lets Coin cull back faces, so a wrong order would make the
    // part vanish when seen from inside.
    static SoShapeHints *hints(SoShapeHints::VertexOrdering order) {
      auto *h = new SoShapeHints;
      h->vertexOrdering = order;
      h->shapeType = SoShapeHints::SOLID;
      h->faceType = SoShapeHints::CONVEX;
      return h;
    }

    void buildGeometry() {
      releaseGeometry();
      root = new SoSeparator;
      root->ref();
      camera = new SoPerspectiveCamera;
      camera->nearDistance = 0.1f;
      // GLRender sets the orientation at each drawing; a notification from that would ask for yet
      // another redraw.
      camera->enableNotify(FALSE);
      root->addChild(camera);
      auto *lm = new SoLightModel;
      lm->model = SoLightModel::BASE_COLOR;
      root->addChild(lm);

      SoVRMLBackground2 *n = master;
      if (n->skyAngle.getNum() > 0 || n->skyColor.getNum() > 0) {
        const auto rings = angles(n->skyAngle, float(M_PI), true, "skyAngle", "PI", n->skyColor.getNum());
        if (n->skyColor.getNum() == 0) {
          SoDebugError::postWarning("SoVRMLBackground2P::buildGeometry", "No colors specified for the sky.");
          // Leaves built false, so neither ground nor images appear, and the next GLRender tries
          // again.
          releaseGeometry();
          return;
        }
        root->addChild(hints(SoShapeHints::COUNTERCLOCKWISE));
        root->addChild(dome(rings, n->skyColor, 1.5f, 1));
      }
      if (n->groundAngle.getNum() > 0 || n->groundColor.getNum() > 0) {
        const auto rings =
          angles(n->groundAngle, float(M_PI / 2), false, "groundAngle", "PI/2", n->groundColor.getNum());
        if (n->groundColor.getNum() == 0) {
          SoDebugError::postWarning("SoVRMLBackground2P::buildGeometry", "No colors specified for the ground.");
          releaseGeometry();
          return;
        }
        // up = -1 mirrors the dome, which reverses the winding of its triangles.
        root->addChild(hints(SoShapeHints::CLOCKWISE));
        root->addChild(dome(rings, n->groundColor, 1.35f, -1));
      }

      // The ground's vertex order must not carry over to the cube.
      root->addChild(hints(SoShapeHints::COUNTERCLOCKWISE));
      auto *scale = new SoScale;
      scale->scaleFactor.setValue(2, 2, 2);
      root->addChild(scale);
      SoInput in;
      in.setBuffer(cubeText, std::strlen(cubeText));
      SoSeparator *cube = SoDB::readAll(&in);
      if (cube) {
        struct Face {
            SoMFString *url;
            int corners[4];
        };
        // corners index the eight points in cubeText, ordered lower right, upper right, upper
        // left, lower left as seen from inside. For the back face, point 4 at (-1,-1,1) gets
        // texture point 1, (1,0): looking along +z, right is -x.
        const Face faces[6] = {{&n->backUrl, {4, 5, 6, 7}},  {&n->leftUrl, {0, 1, 5, 4}},
                               {&n->frontUrl, {3, 2, 1, 0}}, {&n->rightUrl, {7, 6, 2, 3}},
                               {&n->bottomUrl, {7, 3, 0, 4}}, {&n->topUrl, {2, 6, 5, 1}}};
        for (const Face &f : faces) {
          if (f.url->getNum() == 0)
            continue;
          auto *sep = new SoSeparator;
          auto *tex = new SoVRMLImageTexture;
          for (int i = 0; i < f.url->getNum(); ++i) {
            // Coin's present search list comes first, but a hit in the directories recorded at
            // reading time replaces it. A name found nowhere is kept as written.
            SbString found = SoInput::searchForFile((*f.url)[i], SoInput::getDirectories(), SbStringList());
            for (const SbString *dir : directories) {
              SbStringList dirs;
              dirs.append(const_cast<SbString *>(dir));
              SbString name = SoInput::searchForFile((*f.url)[i], dirs, SbStringList());
              if (name.getLength() > 0) {
                found = name;
                break;
              }
            }
            tex->url.set1Value(i, found.getLength() > 0 ? found : (*f.url)[i]);
          }
          tex->repeatS = FALSE;
          tex->repeatT = FALSE;
          sep->addChild(tex);
          auto *faceSet = new SoIndexedFaceSet;
          const int32_t coordIndex[5] = {f.corners[0], f.corners[1], f.corners[2], f.corners[3], -1};
          const int32_t texIndex[5] = {1, 2, 3, 0, -1};
          faceSet->coordIndex.setValues(0, 5, coordIndex);
          faceSet->textureCoordIndex.setValues(0, 5, texIndex);
          sep->addChild(faceSet);
          cube->addChild(sep);
        }
        root->addChild(cube);
      }
      children->append(root);
      built = true;
    }

    SoVRMLBackground2 *master;
    SoSeparator *root{nullptr};
    SoPerspectiveCamera *camera{nullptr};
    SoChildList *children{nullptr};
    std::vector<SoFieldSensor *> sensors;
    // directories points into directoryStore, whose strings stay put when the vector grows because
    // each has its own allocation.
    std::vector<std::unique_ptr<SbString>> directoryStore;
    std::vector<const SbString *> directories;
    bool built{false};
    SoSearchAction searchAction;
    SoGetMatrixAction matrixAction{SbViewportRegion()};
};

SO_NODE_SOURCE(SoVRMLBackground2);

namespace {

void geometryChanged(void *data, SoSensor *) {
  auto *p = static_cast<SoVRMLBackground2P *>(data);
  p->buildGeometry();
}

void imageChanged(void *data, SoSensor *) {
  auto *p = static_cast<SoVRMLBackground2P *>(data);
  if (!p->built)
    p->buildGeometry();
}

void bindingChanged(void *data, SoSensor *sensor) {
  auto *p = static_cast<SoVRMLBackground2P *>(data);
  const bool setBind = static_cast<SoFieldSensor *>(sensor)->getAttachedField() == &p->master->set_bind;
  SoDebugError::postWarning("background_bindingchangeCB", setBind ? "'set_bind' event not implemented yet"
                                                                  : "'isBound' event not implemented yet");
}

void *createBackground2() { return new SoVRMLBackground2; }

}

void SoVRMLBackground2::initClass() {
  SO_NODE_INIT_CLASS(SoVRMLBackground2, SoNode, "SoNode");
  // Background nodes read from VRML files become this class from now on.
  SoType::overrideType(SoVRMLBackground::getClassTypeId(), &createBackground2);
  // The background adds no extent, so the domes do not enlarge the scene's bounding box; open
  // caches are invalidated.
  SoGetBoundingBoxAction::addMethod(getClassTypeId(), [](SoAction *action, SoNode *) {
    SoCacheElement::invalidate(action->getState());
  });
  const char *env = std::getenv("COIN_VIEWUP");
  float x, y, z;
  if (env && std::sscanf(env, "%f%f%f", &x, &y, &z) == 3) {
    viewUp.setValue(x, y, z);
    viewUp.normalize();
    viewUpGiven = true;
  }
}

SoVRMLBackground2::SoVRMLBackground2() : pimpl(std::make_unique<SoVRMLBackground2P>(this)) {
  SO_NODE_CONSTRUCTOR(SoVRMLBackground2);
  SO_NODE_ADD_FIELD(groundColor, (SbColor(0, 0, 0)));
  SO_NODE_ADD_FIELD(skyColor, (SbColor(0, 0, 0)));
  SO_NODE_ADD_FIELD(groundAngle, (0));
  SO_NODE_ADD_FIELD(skyAngle, (0));
  SO_NODE_ADD_FIELD(backUrl, (""));
  SO_NODE_ADD_FIELD(bottomUrl, (""));
  SO_NODE_ADD_FIELD(frontUrl, (""));
  SO_NODE_ADD_FIELD(leftUrl, (""));
  SO_NODE_ADD_FIELD(rightUrl, (""));
  SO_NODE_ADD_FIELD(topUrl, (""));
  SO_NODE_ADD_FIELD(set_bind, (FALSE));
  SO_NODE_ADD_FIELD(isBound, (FALSE));
  for (SoMField *f : std::initializer_list<SoMField *>{&groundColor, &skyColor, &groundAngle, &skyAngle, &backUrl,
                                                       &bottomUrl, &frontUrl, &leftUrl, &rightUrl, &topUrl}) {
    // The macros leave one value in each field, but buildGeometry takes a non-empty field as
    // given.
    f->setNum(0);
    f->setDefault(TRUE);
  }
  pimpl->children = new SoChildList(this);
  auto attach = [this](SoField *field, SoSensorCB *cb) {
    auto *s = new SoFieldSensor(cb, pimpl.get());
    // A priority above 0 delays the callback, so repeated changes of a field before the queue runs
    // cause one call.
    s->setPriority(5);
    s->attach(field);
    pimpl->sensors.push_back(s);
  };
  attach(&set_bind, &bindingChanged);
  attach(&isBound, &bindingChanged);
  for (SoField *f : std::initializer_list<SoField *>{&groundAngle, &groundColor, &skyAngle, &skyColor})
    attach(f, &geometryChanged);
  for (SoField *f : std::initializer_list<SoField *>{&backUrl, &frontUrl, &leftUrl, &rightUrl, &bottomUrl, &topUrl})
    attach(f, &imageChanged);
  pimpl->searchAction.setNode(this);
}

SoVRMLBackground2::~SoVRMLBackground2() = default;

SoChildList *SoVRMLBackground2::getChildren() const { return pimpl->children; }

SbBool SoVRMLBackground2::readInstance(SoInput *in, unsigned short flags) {
  const SbBool ok = SoNode::readInstance(in, flags);
  if (ok) {
    // SoInput lists a file's directory only while that file is read, so the strings are copied for
    // the later texture search.
    const SbStringList &dirs = SoInput::getDirectories();
    for (int i = 0; i < dirs.getLength(); ++i) {
      pimpl->directoryStore.push_back(std::make_unique<SbString>(*dirs[i]));
      pimpl->directories.push_back(pimpl->directoryStore.back().get());
    }
  }
  return ok;
}

void SoVRMLBackground2::GLRender(SoGLRenderAction *action) {
  if (!pimpl->built)
    pimpl->buildGeometry();
  if (!pimpl->built)
    return;
  SoState *state = action->getState();
  state->push();
  const SbMatrix &view = SoViewingMatrixElement::get(state);
  SbVec3f t, s;
  SbRotation V, R, so;
  view.getTransform(t, V, s, so);
  if (viewUpGiven)
    R = SbRotation(SbVec3f(0, 1, 0), viewUp);
  else {
    // The search starts at whatever the render action was applied to, so the matrix found is that
    // of this node in the scene being drawn.
    switch (action->getWhatAppliedTo()) {
      case SoAction::NODE: pimpl->searchAction.apply(action->getNodeAppliedTo()); break;
      case SoAction::PATH: pimpl->searchAction.apply(const_cast<SoPath *>(action->getPathAppliedTo())); break;
      case SoAction::PATH_LIST:
        pimpl->searchAction.apply(const_cast<SoPathList &>(*action->getPathListAppliedTo()));
        break;
    }
    if (SoPath *path = pimpl->searchAction.getPath()) {
      pimpl->matrixAction.setViewportRegion(action->getViewportRegion());
      pimpl->matrixAction.apply(path);
      SbVec3f mt, ms;
      SbRotation mso;
      pimpl->matrixAction.getMatrix().getTransform(mt, R, ms, mso);
    }
  }
  // R turns the background into the world and V the world into the view; the inverse of both is
  // the camera's orientation. The translation t is left out, so the background stays centred on
  // the viewer.
  pimpl->camera->orientation = (R * V).inverse();
  // The transforms above the node would move the domes; their rotation is already in the camera
  // through R.
  SoModelMatrixElement::makeIdentity(state, this);
  SbBool test, write;
  SoDepthBufferElement::DepthWriteFunction function;
  SbVec2f range;
  SoDepthBufferElement::get(state, test, write, function, range);
  // Range (1,1) puts each fragment at the far depth: nothing nearer in the scene is covered, and
  // between sky, ground and cube the later one shows if the depth function accepts equal values.
  // The sizes 1.5, 1.35 and 2 do not decide it.
  SoDepthBufferElement::set(state, test, write, function, SbVec2f(1, 1));
  int numIndices;
  const int *indices;
  if (action->getPathCode(numIndices, indices) == SoAction::IN_PATH)
    pimpl->children->traverseInPath(action, numIndices, indices);
  else
    pimpl->children->traverse(action);
  state->pop();
}
