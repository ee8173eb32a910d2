/*
 * Keeps two forms of one range in step: the pixel heights of the two covers and the minimum and
 * maximum of the inner slider. Dragging a handle turns heights into a range, while setting a range
 * or resizing turns the range into heights. Both mappings use the total range and usableSpan, and
 * they are inverses of each other up to rounding. Heights set from code go through setSizes, which
 * does not emit splitterMoved, so one direction does not set off the other.
 */
#include "viewer/widgets/qtriple_slider.h"
#include <QFrame>
#include <QSlider>
#include <QUrl>
#include "viewer/scene/utils.h"

namespace GlimraGUI {

namespace {
// Adds one half and truncates, so for non-negative input 2.4 gives 2 and 2.5 gives 3.
int roundHalfUp(double x) { return static_cast<int>(x + 0.5); }
}

QTripleSlider::QTripleSlider(QWidget *parent) : QSplitter(Qt::Vertical, parent) {
  QString dir = QUrl::fromLocalFile(QString::fromStdString(Utils::getIconPath().string())).toLocalFile();
  setStyleSheet(QString("QSplitter::handle {  border-width: 1px;  border-style: outset;  border-color: palette(shadow);  "
                        "height: 6px;  background-image: url(%1/knurl.png);}"
                        "QSplitter::handle:hover {  background-color: palette(highlight);}")
                  .arg(dir));
  slider = new QSlider(Qt::Vertical);
  auto *upper = new QFrame;
  auto *lower = new QFrame;
  // The insertion order fixes the indexes used with sizes() and setSizes(): 0 is the upper cover,
  // 1 the slider, 2 the lower cover.
  addWidget(upper);
  addWidget(slider);
  addWidget(lower);
  upper->setStyleSheet(QString("QFrame {  border-width: 1px;  border-left-style: inset;  border-right-style: inset;  "
                               "border-top-style: inset;  border-color: palette(shadow);  "
                               "background-image: url(%1/cover.png);  background-position: bottom left;}")
                         .arg(dir));
  lower->setStyleSheet(QString("QFrame {  border-width: 1px;  border-left-style: inset;  border-right-style: inset;  "
                               "border-bottom-style: inset;  border-color: palette(shadow);  "
                               "background-image: url(%1/cover.png);  background-position: top left;}")
                         .arg(dir));
  upper->setMaximumWidth(slider->sizeHint().width());
  lower->setMaximumWidth(slider->sizeHint().width());
  setSizes({0, 1, 0});
  // Stops a drag from squeezing the slider below the minimum height that usableSpan subtracts.
  setChildrenCollapsible(false);
  connect(slider, &QSlider::sliderMoved, this, &QTripleSlider::sliderMovedSlot);
  connect(this, &QSplitter::splitterMoved, this, &QTripleSlider::syncSplitterPositionToCurrentRange);
}

int QTripleSlider::getCurrentMinimum() const { return slider->minimum(); }
int QTripleSlider::getCurrentMaximum() const { return slider->maximum(); }
int QTripleSlider::value() const { return slider->value(); }

void QTripleSlider::setValue(int v) {
  // The inner slider emits valueChanged only, which nothing here forwards.
  slider->setValue(v);
}

void QTripleSlider::sliderMovedSlot(int value) { emit sliderMoved(value); }

double QTripleSlider::usableSpan() const {
  QList<int> s = sizes();
  // The slider keeps its minimum height even when the range is a single frame, so only the
  // remaining pixels can stand for frames.
  return double(s[0] + s[1] + s[2] - slider->minimumSizeHint().height());
}

void QTripleSlider::syncSplitterPositionToCurrentRange() {
  double u = usableSpan();
  if (u <= 0)
    return; // too small to map handle positions to frames: keep the range
  QList<int> s = sizes();
  // The lower cover measures the distance from the total minimum, the upper one from the total
  // maximum. With a total range of 0 to 99 and 198 usable pixels, a lower cover of 20 gives
  // minimum 10 and an upper cover of 40 gives maximum 79.
  int newMin = roundHalfUp(s[2] * double(totalMax - totalMin) / u + totalMin);
  int newMax = roundHalfUp(s[0] * double(totalMin - totalMax) / u + totalMax);
  if (newMin == slider->minimum() && newMax == slider->maximum())
    return;
  int old = slider->value();
  slider->setRange(newMin, newMax);
  emit currentRangeChanged(newMin, newMax);
  if (slider->value() != old)
    emit sliderMoved(slider->value());
}

void QTripleSlider::syncCurrentRangeToSplitterPosition() {
  QList<int> s = sizes();
  int all = s[0] + s[1] + s[2];
  double u = usableSpan();
  int t = 0, w = 0;
  if (u > 0) {
    // Frames per pixel, zero when the total range is a single frame; the covers then stay at
    // height 0. In the example of the opposite mapping f is 0.5, so minimum 10 gives 20 pixels
    // again.
    double f = (totalMax - totalMin) / u;
    if (f != 0)
      t = roundHalfUp((slider->minimum() - totalMin) / f);
    double g = (totalMin - totalMax) / u;
    if (g != 0)
      w = roundHalfUp((slider->maximum() - totalMax) / g);
  }
  setSizes({w, all - w - t, t});
}

void QTripleSlider::setTotalRange(int min, int max) {
  int old = slider->value(), oldMin = slider->minimum(), oldMax = slider->maximum();
  // Must compare with the old total range, so this comes before totalMin and totalMax are
  // overwritten.
  if (oldMin == totalMin)
    slider->setMinimum(min);
  if (oldMax == totalMax)
    slider->setMaximum(max);
  // Only a bound that really moved counts: an unchanged total range emits nothing.
  bool changed = slider->minimum() != oldMin || slider->maximum() != oldMax;
  totalMin = min;
  totalMax = max;
  // Setting one bound of a slider pushes the other along if they would cross: a current range of
  // 50 to 60 under a new total of 0 to 40 ends as 40 to 40.
  if (slider->minimum() < totalMin) {
    slider->setMinimum(totalMin);
    if (slider->maximum() > totalMax)
      slider->setMaximum(totalMax);
  } else if (slider->maximum() > totalMax)
    slider->setMaximum(totalMax);
  else if (!changed)
    return;
  syncCurrentRangeToSplitterPosition();
  emit currentRangeChanged(slider->minimum(), slider->maximum());
  if (slider->value() != old)
    emit sliderMoved(slider->value());
}

void QTripleSlider::setCurrentRange(int min, int max) {
  int old = slider->value();
  int newMin = std::max(min, totalMin), newMax = std::min(max, totalMax);
  if (newMin == slider->minimum() && newMax == slider->maximum())
    return;
  slider->setRange(newMin, newMax);
  syncCurrentRangeToSplitterPosition();
  if (slider->value() != old)
    emit sliderMoved(slider->value());
}

void QTripleSlider::setCurrentMinimum(int min) { setCurrentRange(min, slider->maximum()); }
void QTripleSlider::setCurrentMaximum(int max) { setCurrentRange(slider->minimum(), max); }

void QTripleSlider::resizeEvent(QResizeEvent *event) {
  // The base class lays out the new heights first, because the mapping below reads them through
  // sizes().
  QSplitter::resizeEvent(event);
  syncCurrentRangeToSplitterPosition();
}

}
