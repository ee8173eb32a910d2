#ifndef GLIMRAGUI_EXPORT_DIALOG_H
#define GLIMRAGUI_EXPORT_DIALOG_H

// The settings of one PNG image, PNG sequence or video export: resolution factor,
// background, and for sequences frames per second, for videos output file, bit rate and
// command. "OK" stores them in the settings table and accepts; "Abort" stores nothing.

#include <QDialog>
#include "viewer/scene/export.h"

class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTextEdit;

namespace GlimraGUI {

class GLIMRAGUI_EXPORT ExportDialog : public QDialog {
    Q_OBJECT

  public:
    ExportDialog(QWidget *parent, bool sequence, bool video);

    double getResolutionFactor() const;
    bool getTransparent() const;
    //! The PNG (base) file name, or the video file name for a video.
    QString getFileName() const;
    double getFPS() const;
    int getBitRate() const;
    QString getVideoCmd() const;

    QDoubleSpinBox *resolutionFactor;
    QRadioButton *transparent, *sceneColor;
    QDoubleSpinBox *fps{nullptr};
    QLineEdit *fileName;
    QSpinBox *bitRate{nullptr};
    QTextEdit *videoCmd{nullptr};

  private:
    bool sequence, video;
};

}

#endif
