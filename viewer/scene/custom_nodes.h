// Small extensions of Coin's node set: separators that are never picked (and optionally never
// counted in bounding boxes), a base colour that beats a forced colour, and an engine that
// inverts a rotation.
#ifndef GLIMRAGUI_CUSTOM_NODES_H
#define GLIMRAGUI_CUSTOM_NODES_H

#include <Inventor/engines/SoEngine.h>
#include <Inventor/engines/SoSubEngine.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoSeparator.h>
#include "viewer/scene/export.h"

namespace GlimraGUI {

// A separator whose content is drawn but never hit by a ray pick. It has no Coin type of its
// own: it reports, and is written as, a plain SoSeparator.
class GLIMRAGUI_EXPORT SoSepNoPick : public SoSeparator {
  public:
    ~SoSepNoPick() override;
    void rayPick(SoRayPickAction *action) override;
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
