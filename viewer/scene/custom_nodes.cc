#include "viewer/scene/custom_nodes.h"

#include <algorithm>
#include <Inventor/SbMatrix.h>
#include <Inventor/SbRotation.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/elements/SoOverrideElement.h>
#include <Inventor/misc/SoNotification.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoTranslation.h>

namespace GlimraGUI {

SoSepNoPick::~SoSepNoPick() = default;

void SoSepNoPick::rayPick(SoRayPickAction *) {}

SoSceneRoot::~SoSceneRoot() = default;

void SoSceneRoot::setSceneTransform(SoRotation *rotation, SoTranslation *translation) {
  sceneRotation = rotation;
  sceneTranslation = translation;
  boxKept = false;
}

void SoSceneRoot::addMover(SoTranslation *translation, SoNode *content) {
  movers[translation] = Mover{content, 0, generation - 1};
}

void SoSceneRoot::removeMover(SoTranslation *translation) { movers.erase(translation); }

void SoSceneRoot::getBoundingBox(SoGetBoundingBoxAction *action) {
  int numIndices;
  const int *indices;
  if (measuring || action->getPathCode(numIndices, indices) == SoAction::IN_PATH || action->isInCameraSpace() ||
      action->getResetPath()) {
    SoSepNoPick::getBoundingBox(action);
    return;
  }
  if (!boxKept) {
    SoGetBoundingBoxAction measure(action->getViewportRegion());
    measuring = true;
    measure.apply(this);
    measuring = false;
    box = measure.getBoundingBox();
    centerSet = measure.isCenterSet();
    center = measure.getCenter();
    // Read here, not while a notification runs; a change of either ends the kept box.
    shift = sceneTranslation ? sceneTranslation->translation.getValue() : SbVec3f(0, 0, 0);
    turn = sceneRotation ? sceneRotation->rotation.getValue() : SbRotation::identity();
    boxKept = true;
    ++generation;
  }
  if (box.isEmpty())
    return;
  action->extendBy(box);
  if (centerSet)
    action->setCenter(center, TRUE);
}

bool SoSceneRoot::keepsBox(SoNotList *list) {
  const SoNotRec *first = list->getFirstRec();
  const SoBase *origin = first ? first->getBase() : nullptr;
  if (!origin)
    return false;
  // Colours change every frame and never a box.
  if (origin->isOfType(SoMaterial::getClassTypeId()) || origin->isOfType(SoBaseColor::getClassTypeId()))
    return true;
  const auto it = movers.find(origin);
  if (it == movers.end())
    return false;
  Mover &mover = it->second;
  if (mover.measuredAt != generation) {
    // Measured once per kept box: a change of the shape itself (not a move) is not a mover's
    // notification and measures the scene again, with new radii.
    SoGetBoundingBoxAction measure(SbViewportRegion(1, 1));
    measure.apply(mover.content);
    const SbBox3f content = measure.getBoundingBox();
    float radius = 0;
    if (!content.isEmpty()) {
      const SbVec3f &lo = content.getMin(), &hi = content.getMax();
      for (int corner = 0; corner < 8; ++corner) {
        const SbVec3f p(corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2]);
        radius = std::max(radius, p.length());
      }
    }
    mover.radius = radius;
    mover.measuredAt = generation;
  }
  // The translation's point in the root's coordinates: the scene's rotation applies last.
  SbVec3f p = static_cast<const SoTranslation *>(origin)->translation.getValue();
  turn.multVec(p + shift, p);
  const SbVec3f r(mover.radius, mover.radius, mover.radius);
  box.extendBy(SbBox3f(p - r, p + r));
  return true;
}

void SoSceneRoot::notify(SoNotList *list) {
  if (boxKept && !keepsBox(list))
    boxKept = false;
  SoSepNoPick::notify(list);
}

SoSepNoPickNoBBox::~SoSepNoPickNoBBox() = default;

void SoSepNoPickNoBBox::getBoundingBox(SoGetBoundingBoxAction *action) {
  // On the path of an action applied to a node below it (the box of one object inside it) it
  // is an ordinary separator: else no box below it could be measured.
  int numIndices;
  const int *indices;
  if (action->getPathCode(numIndices, indices) == SoAction::IN_PATH)
    SoSeparator::getBoundingBox(action);
}

void SoSepNoPickNoBBox::rayPick(SoRayPickAction *) {}

SoBaseColorHeavyOverride::~SoBaseColorHeavyOverride() = default;

void SoBaseColorHeavyOverride::GLRender(SoGLRenderAction *action) {
  // Lift a diffuse colour forced above, so that this node's colour is taken; when this node
  // forces its own colour, the base class sets the flag again for the nodes below.
  SoOverrideElement::setDiffuseColorOverride(action->getState(), this, false);
  SoBaseColor::GLRender(action);
}

SO_ENGINE_SOURCE(SoTransposeEngine);

void SoTransposeEngine::initClass() { SO_ENGINE_INIT_CLASS(SoTransposeEngine, SoEngine, "SoEngine"); }

SoTransposeEngine::SoTransposeEngine() {
  SO_ENGINE_CONSTRUCTOR(SoTransposeEngine);
  SO_ENGINE_ADD_INPUT(inRotation, (SbRotation::identity()));
  SO_ENGINE_ADD_OUTPUT(outRotation, SoSFRotation);
}

SoTransposeEngine::~SoTransposeEngine() = default;

void SoTransposeEngine::evaluate() {
  SbMatrix m;
  inRotation.getValue().getValue(m);
  const SbRotation inverse(m.transpose());
  SO_ENGINE_OUTPUT(outRotation, SoSFRotation, setValue(inverse));
}

}
