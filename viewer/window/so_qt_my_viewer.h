#ifndef GLIMRAGUI_SO_QT_MY_VIEWER_H
#define GLIMRAGUI_SO_QT_MY_VIEWER_H

// The render area of the 3D view: draws the main window's scene between a gradient
// background and a screen-space overlay (time text, screen annotations, name and logo). It
// takes no part in interaction: every Inventor event is reported as handled, all navigation
// is done by its parent, the touch widget.

#include <Inventor/Qt/viewers/SoQtViewer.h>
#include <Inventor/SbVec2s.h>
#include "viewer/scene/export.h"

class SoAnnotation;
class SoFontStyle;
class SoSeparator;

namespace GlimraGUI {

class GLIMRAGUI_EXPORT SoQtMyViewer : public SoQtViewer {
  public:
    //! Needs the main window's overlay nodes and colour fields (they must exist already).
    explicit SoQtMyViewer(QWidget *parent);
    ~SoQtMyViewer() override;

    //! Factor of the camera aspect ratio in stereo mode and of the overlay scale; no redraw.
    void setAspectRatio(double r) { stereoAspectRatio = static_cast<float>(r); }
    float getAspectRatio() const { return stereoAspectRatio; }
    //! Transparency type from "mainwindow/sceneGraph/transparency" (0..4; others: unchanged).
    void updateTransperencySetting();
    //! Public for the camera file loader: copies a camera's values into the view's camera.
    void changeCameraValues(SoCamera *camera) override;
    //! Fits the scene as it is now (not the box the clipping planes kept while bodies moved).
    void viewAll() override;

    //! The overlay's font style; the image export changes its size and restores it.
    SoFontStyle *getForegroundFontStyle() const { return foregroundFontStyle; }
    SoAnnotation *getForegroundRoot() const { return foregroundRoot; }
    SoSeparator *getBackgroundRoot() const { return backgroundRoot; }

  protected:
    void actualRedraw() override;
    SbBool processSoEvent(const SoEvent *const event) override;

  private:
    SoAnnotation *foregroundRoot;
    SoSeparator *backgroundRoot;
    float stereoAspectRatio{1};
    SoFontStyle *foregroundFontStyle;
    // The window size of the last frame drawn (none yet: 0 x 0).
    SbVec2s drawnSize{0, 0};
};

}

#endif
