#include "viewer/scene/custom_nodes.h"

#include <Inventor/SbMatrix.h>
#include <Inventor/SbRotation.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/elements/SoOverrideElement.h>

namespace GlimraGUI {

SoSepNoPick::~SoSepNoPick() = default;

void SoSepNoPick::rayPick(SoRayPickAction *) {}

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
