// An arrow whose point, vector and colour value come from the body's row of each frame: a line,
// or a shaft with one or two (nested) cones at one or both ends, and optionally the path of its
// point.
#ifndef GLIMRAGUI_ARROW_H
#define GLIMRAGUI_ARROW_H

#include <vector>
#include "viewer/objects/dynamic_colored_body.h"
#include "viewer/scene/export.h"

class SoCoordinate3;
class SoLineSet;
class SoRotation;
class SoScale;
class SoTranslation;

namespace Glimra {
class Arrow;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT Arrow : public DynamicColoredBody {
    Q_OBJECT

  public:
    Arrow(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~Arrow() override;

    double update() override;
    QString getInfo() override;
    // The rim resolution: 500 x the complexity value clamped to [0, 1].
    static int rimPoints(double complexityValue);

  protected:
    void createProperties() override;

    std::shared_ptr<Glimra::Arrow> arrow;
    SoSwitch *soPathSwitch;
    SoSwitch *soArrowSwitch;
    SoCoordinate3 *pathCoord;
    SoCoordinate3 *lineCoord{nullptr};
    SoLineSet *pathLine;
    SoTranslation *translation{nullptr};
    SoTranslation *mirrorTranslation{nullptr};
    SoRotation *rotation1{nullptr};
    SoRotation *rotation2{nullptr};
    int pathMaxFrameRead{-1};
    bool pathNewLine{true};
    SoScale *headScale{nullptr};
    SoScale *shaftScale{nullptr};
    double headLength;
    std::vector<double> data;
    double length{0};
    double scaleLength;
};

}

#endif
