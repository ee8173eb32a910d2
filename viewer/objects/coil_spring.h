// A helical spring from a from-point to a to-point, both taken with a colour value from the
// body's row of each frame. The helix is built once; per frame only its placement, direction and
// axial stretch change: a tube whose wire keeps its radius (tube), a tube scaled as a whole
// (scaledTube) or a line drawing (polyline).
#ifndef GLIMRAGUI_COIL_SPRING_H
#define GLIMRAGUI_COIL_SPRING_H

#include <memory>
#include "viewer/objects/dynamic_colored_body.h"
#include "viewer/scene/export.h"

class SoMFVec3f;
class SoRotation;
class SoScale;
class SoTranslation;
class SoVRMLExtrusion;

namespace Glimra {
class CoilSpring;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT CoilSpring : public DynamicColoredBody {
    Q_OBJECT

  public:
    CoilSpring(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~CoilSpring() override;

    // Per frame: a tube rewrites the z values of its spine in place (one notification), the
    // other types set one scale node. Reads one row; allocates nothing else.
    double update() override;
    QString getInfo() override;

    // Helix points: 120 per coil, 120 N truncated plus one; 0 for a negative, NaN or too large
    // coil count (nothing is drawn then).
    static int helixPoints(double numberOfCoils);
    double getNominalLength() const { return nominalLength; }
    double getCrossSectionRadius() const { return crossSectionRadius; }

  protected:
    void createProperties() override;

    SoVRMLExtrusion *extrusion{nullptr};
    SoScale *springScale{nullptr};
    SoTranslation *translation;
    SoRotation *rotation;
    // The helix points (x, y, z per point), the storage of the extrusion's spine or of the
    // polyline's coordinates; only one of the two is used.
    std::unique_ptr<float[]> tubeSpine;
    std::unique_ptr<float[]> scaledSpine;
    // The field that uses tubeSpine or scaledSpine as its storage: detached before the arrays
    // go, since the nodes may outlive this object (a reference held elsewhere).
    SoMFVec3f *spineField{nullptr};
    int points{0};
    double scaleValue;
    double nominalLength;
    double numberOfCoils;
    double crossSectionRadius;
    std::shared_ptr<Glimra::CoilSpring> coilSpring;
};

}

#endif
