// A deformable annular disk: a NURBS surface over a radial and an azimuthal parameter whose
// control points, local frame and sampled inner and outer edge points come from the body's row
// of each frame. Faces close the body down to the inner and outer circle in the local frame's
// x-y plane; a frame symbol moves with the local frame, which the camera can follow.
#ifndef GLIMRAGUI_NURBS_DISK_H
#define GLIMRAGUI_NURBS_DISK_H

#include <memory>
#include <vector>
#include "viewer/objects/dynamic_colored_body.h"
#include "viewer/scene/export.h"

class SoCoordinate3;
class SoIndexedFaceSet;
class SoIndexedNurbsSurface;
class SoRotation;
class SoRotationXYZ;
class SoScale;
class SoTranslation;

namespace Glimra {
class NurbsDisk;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT NurbsDisk : public DynamicColoredBody {
    Q_OBJECT

  public:
    // Counts that overflow, knot vectors shorter than the counts need or a row layout of
    // another length than 7 + 3 n + 6 g are reported (Warn) and the disk draws nothing.
    NurbsDisk(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~NurbsDisk() override;

    // Local frame, all points and the closing faces of the current frame; a row of another
    // length hides the disk (reported once).
    double update() override;
    // The camera follows the disk's local frame from now on.
    void moveCameraWithSlot();

    SoCoordinate3 *getDiskCoord() const { return diskCoord; }
    SoIndexedNurbsSurface *getDiskSurface() const { return diskSurface; }
    SoIndexedFaceSet *getDiskFaceSet() const { return diskFaceSet; }
    SoTranslation *getTranslation() const { return translation; }

  protected:
    void createProperties() override;
    // The length of a row of these counts, or -1 when the counts are negative or overflow.
    long long rowLength() const;

    SoSwitch *soLocalFrameSwitch;
    SoScale *localFrameScale;
    SoSeparator *soLocalFrameSep;
    SoRotationXYZ *rotationAlpha;
    SoRotationXYZ *rotationBeta;
    SoRotationXYZ *rotationGamma;
    SoRotation *rotation;
    SoTranslation *translation;
    int elementNumberAzimuthal;
    int elementNumberRadial;
    int interpolationDegreeRadial;
    int interpolationDegreeAzimuthal;
    int drawDegree;
    std::vector<double> knotVecAzimuthal;
    std::vector<double> knotVecRadial;
    float innerRadius;
    float outerRadius;
    int controlPointCount{0};
    int edgePoints{0};
    SoSwitch *diskSwitch;
    SoIndexedNurbsSurface *diskSurface{nullptr};
    SoCoordinate3 *diskCoord;
    SoIndexedFaceSet *diskFaceSet;
    bool valid{false};
    bool rowErrorReported{false};
    std::shared_ptr<Glimra::NurbsDisk> nurbsDisk;
};

}

#endif
