// Small extensions of Coin's node set: separators that are never picked (and optionally never
// counted in bounding boxes), a base colour that beats a forced colour, and an engine that
// inverts a rotation.
#ifndef GLIMRAGUI_CUSTOM_NODES_H
#define GLIMRAGUI_CUSTOM_NODES_H

#include <unordered_map>
#include <Inventor/SbBox3f.h>
#include <Inventor/SbRotation.h>
#include <Inventor/engines/SoEngine.h>
#include <Inventor/engines/SoSubEngine.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoSeparator.h>
#include "viewer/scene/export.h"

class SoRotation;
class SoTranslation;

namespace GlimraGUI {

// A separator whose content is drawn but never hit by a ray pick. It has no Coin type of its
// own: it reports, and is written as, a plain SoSeparator.
class GLIMRAGUI_EXPORT SoSepNoPick : public SoSeparator {
  public:
    ~SoSepNoPick() override;
    void rayPick(SoRayPickAction *action) override;
};

// The scene root: not picked, but measured; its box is kept from one frame to the next, so that
// the view's automatic clipping planes cost no walk over the scene per frame. Moving bodies
// register their translation: a move keeps the box (it grows by the body's sphere when the
// body leaves it), as does a change of colour; any other change below the root, and view-all,
// measure the scene again at the next request. The kept box may be larger than the scene, never
// smaller. The box of a path through the root (one object's) is always measured.
class GLIMRAGUI_EXPORT SoSceneRoot : public SoSepNoPick {
  public:
    ~SoSceneRoot() override;
    // The nodes (children of the root, in this order) that turn and shift the bodies'
    // coordinates while the camera follows a body.
    void setSceneTransform(SoRotation *rotation, SoTranslation *translation);
    // `translation` carries `content` (the body's shape, measured about the translation's
    // point), both in the bodies' coordinates. Removed before the translation is destroyed.
    void addMover(SoTranslation *translation, SoNode *content);
    void removeMover(SoTranslation *translation);
    // The next box request measures the scene as it is.
    void forgetBox() { boxKept = false; }
    bool isBoxKept() const { return boxKept; }

    void getBoundingBox(SoGetBoundingBoxAction *action) override;
    void notify(SoNotList *list) override;

  private:
    struct Mover {
      SoNode *content;
      float radius;
      unsigned measuredAt; // the box's generation the radius belongs to
    };
    // Whether the change `list` reports leaves the kept box valid (growing it when needed).
    bool keepsBox(SoNotList *list);

    std::unordered_map<const SoBase *, Mover> movers;
    SoRotation *sceneRotation{nullptr};
    SoTranslation *sceneTranslation{nullptr};
    SbVec3f shift{0, 0, 0};
    SbRotation turn;
    SbBox3f box;
    SbVec3f center;
    bool centerSet{false};
    bool boxKept{false};
    bool measuring{false};
    unsigned generation{0};
};

// A separator that is drawn but neither picked nor counted in the bounding box of any group
// above it (overlay symbols that must not change the camera's view-all). A bounding-box action
// applied to a path through it (the box of an object below it) passes through as usual.
class GLIMRAGUI_EXPORT SoSepNoPickNoBBox : public SoSeparator {
  public:
    ~SoSepNoPickNoBBox() override;
    void getBoundingBox(SoGetBoundingBoxAction *action) override;
    void rayPick(SoRayPickAction *action) override;
};

// A base colour that takes effect even below a node that forced the diffuse colour (the
// outline and silhouette colour of bodies that force their own colour).
class GLIMRAGUI_EXPORT SoBaseColorHeavyOverride : public SoBaseColor {
  public:
    ~SoBaseColorHeavyOverride() override;
    void GLRender(SoGLRenderAction *action) override;
};

// outRotation = inverse of inRotation. Registered by initClass (the main window's constructor);
// until then its type is Coin's bad type.
class GLIMRAGUI_EXPORT SoTransposeEngine : public SoEngine {
    SO_ENGINE_HEADER(SoTransposeEngine);

  public:
    static void initClass();
    SoTransposeEngine();

    SoSFRotation inRotation;
    SoEngineOutput outRotation; // SoSFRotation

  protected:
    ~SoTransposeEngine() override;

  private:
    void evaluate() override;
};

}

#endif
