// A background drawn behind everything: a sky sphere and a ground bowl with colour gradients
// given by angles from the zenith and the nadir (the fields of a VRML97 Background). Registering
// the class makes every Background node read from a VRML file an instance of it.
#ifndef GLIMRAGUI_SO_VRML_BACKGROUND2_H
#define GLIMRAGUI_SO_VRML_BACKGROUND2_H

#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoNode.h>
#include <Inventor/nodes/SoSubNode.h>
#include <memory>
#include "viewer/scene/export.h"

class SoVRMLBackground2P;

class GLIMRAGUI_EXPORT SoVRMLBackground2 : public SoNode {
    SO_NODE_HEADER(SoVRMLBackground2);

  public:
    static void initClass();
    SoVRMLBackground2();

    SoMFColor groundColor;
    SoMFColor skyColor;
    SoMFFloat groundAngle;
    SoMFFloat skyAngle;
    SoMFString backUrl;
    SoMFString bottomUrl;
    SoMFString frontUrl;
    SoMFString leftUrl;
    SoMFString rightUrl;
    SoMFString topUrl;
    SoSFBool set_bind;
    SoSFBool isBound;

    void GLRender(SoGLRenderAction *action) override;
    SoChildList *getChildren() const override;

  protected:
    ~SoVRMLBackground2() override;
    // Reads as any node; then remembers the input's search directories for the images.
    SbBool readInstance(SoInput *in, unsigned short flags) override;

  private:
    friend class SoVRMLBackground2P;
    std::unique_ptr<SoVRMLBackground2P> pimpl;
};

#endif
