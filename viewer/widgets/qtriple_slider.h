#ifndef GLIMRAGUI_QTRIPLE_SLIDER_H
#define GLIMRAGUI_QTRIPLE_SLIDER_H

// The frame slider: a vertical splitter of a cover, a slider and a cover. The total range
// holds every frame; the slider spans the current range (the frames played), and the two
// covers stand for the parts of the total range above and below it, so dragging the
// splitter handles narrows the current range. The value is the current frame.

#include <QSplitter>
#include "viewer/scene/export.h"

class QSlider;
class QFrame;

namespace GlimraGUI {

class GLIMRAGUI_EXPORT QTripleSlider : public QSplitter {
    Q_OBJECT
  public:
    explicit QTripleSlider(QWidget *parent = nullptr);

    //! Sets the total range. An end of the current range that sat on the old total end
    //! follows the new one, the current range is clamped into the total range; emits
    //! currentRangeChanged when the current range changed, sliderMoved when the value did.
    void setTotalRange(int min, int max);
    //! Sets the current range clamped into the total range; emits sliderMoved when the value
    //! was clamped, never currentRangeChanged.
    void setCurrentRange(int min, int max);
    void setCurrentMinimum(int min);
    void setCurrentMaximum(int max);

    int getTotalMinimum() const { return totalMin; }
    int getTotalMaximum() const { return totalMax; }
    int getCurrentMinimum() const;
    int getCurrentMaximum() const;
    int value() const;
    //! Sets the value without emitting sliderMoved.
    void setValue(int v);
    QSlider *getSlider() { return slider; }

  signals:
    void currentRangeChanged(int min, int max);
    void sliderMoved(int value);

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void sliderMovedSlot(int value);
    //! After the user moved a handle: current range from the cover heights.
    void syncSplitterPositionToCurrentRange();
    //! After a resize or a range change: cover heights from the current range (no signal).
    void syncCurrentRangeToSplitterPosition();
    //! The usable span U in pixels (0 or less when the widget is too small to map).
    double usableSpan() const;

    QSlider *slider;
    int totalMin{0};
    int totalMax{99};
};

}

#endif
