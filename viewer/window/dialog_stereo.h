#ifndef GLIMRAGUI_DIALOG_STEREO_H
#define GLIMRAGUI_DIALOG_STEREO_H

// The stereo window: a top-level window holding the main window's 3D view as the left eye
// and a second view of the same scene as the right eye, side by side for 3D screens. The
// right camera follows the left one through engines, so every gesture in either half moves
// the left camera and both eyes show the same view.

#include <QDialog>
#include "viewer/scene/export.h"

class QPushButton;

namespace GlimraGUI {

class MyTouchWidget;

class GLIMRAGUI_EXPORT DialogStereo : public QDialog {
  public:
    //! Takes the main window's touch widget into its left half; the window has no parent.
    DialogStereo();
    //! Deletes the right-eye view of the main window; the caller takes the left one out first.
    ~DialogStereo() override;

    MyTouchWidget *secondTouchWidget{nullptr};
    QPushButton *fullScreenButton{nullptr};

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void toggleFullScreen();
    void leaveFullScreen();
};

}

#endif
