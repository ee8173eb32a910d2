// Play modes, speed, frame controls and the frame-rate display of the main window.
#include "viewer/window/mainwindow.h"
#include <algorithm>
#include <cmath>
#include <QAction>
#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QLabel>
#include <QSpinBox>
#include <QTextEdit>
#include <qwt_wheel.h>
#include <Inventor/fields/SoSFUInt32.h>
#include "viewer/scene/app_settings.h"
#include "viewer/objects/object.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/widgets/touch_tree_widget.h"
#include "visualisation/body.h"

namespace GlimraGUI {

namespace {
constexpr int animInterval(double fpsMax) { return int(1000 / fpsMax); }
}

void MainWindow::stopSCSlot() {
  if (hdf5RefreshDelta > 0)
    hdf5RefreshTimer->start(hdf5RefreshDelta);
  animTimer->stop();
  stopAct->setChecked(true);
  lastFrameAct->setChecked(false);
  playAct->setChecked(false);
}

void MainWindow::playSCSlot() {
  if (hdf5RefreshDelta > 0)
    hdf5RefreshTimer->start(hdf5RefreshDelta);
  if (playAct->isChecked()) {
    stopAct->setChecked(false);
    lastFrameAct->setChecked(false);
    animStartFrame = int(frameField->getValue());
    animElapsed->restart();
    animTimer->start(animInterval(fpsMax));
  } else {
    stopAct->setChecked(true);
    animTimer->stop();
  }
}

void MainWindow::lastFrameSCSlot() {
  hdf5RefreshTimer->stop();
  if (lastFrameAct->isChecked()) {
    stopAct->setChecked(false);
    playAct->setChecked(false);
    animTimer->start(animInterval(fpsMax));
  } else {
    stopAct->setChecked(true);
    animTimer->stop();
  }
}

void MainWindow::restartPlay() {
  if (!playAct->isChecked())
    return;
  animTimer->stop();
  animStartFrame = int(frameField->getValue());
  animElapsed->restart();
  animTimer->start(animInterval(fpsMax));
}

void MainWindow::heavyWorkSlot() {
  if (playAct->isChecked()) {
    // Without a positive time step the frame cannot move in data time: keep it.
    if (!(deltaTime > 0))
      return;
    double ms = double(animElapsed->elapsed());
    double n = std::trunc(speedSpinBox->value() * (ms / 1000.0) / deltaTime);
    if (!std::isfinite(n))
      return;
    int lo = frameSlider->getCurrentMinimum(), hi = frameSlider->getCurrentMaximum();
    // In double: a long play at a high speed must not overflow the frame count.
    double f = std::fmod(n + animStartFrame - lo, double(hi - lo + 1)) + lo;
    auto frame = static_cast<unsigned>(std::clamp(f, double(lo), double(hi)));
    if (frame != frameField->getValue())
      frameField->setValue(frame);
  } else if (lastFrameAct->isChecked()) {
    int rows = flushAndCountRows();
    if (rows <= 0)
      return;
    int last = rows - 1;
    if (last == frameSlider->getTotalMaximum() && int(frameField->getValue()) == last)
      return;
    frameSlider->setTotalRange(frameSlider->getTotalMinimum(), last);
    frameSlider->setCurrentRange(frameSlider->getCurrentMinimum(), last);
    frameField->setValue(unsigned(last));
  }
}

void MainWindow::speedUpSlot() {
  speedSpinBox->setValue(speedSpinBox->value() * appSettings->get<double>(AppSettings::speedChangeFactor));
}

void MainWindow::speedDownSlot() {
  speedSpinBox->setValue(speedSpinBox->value() / appSettings->get<double>(AppSettings::speedChangeFactor));
}

void MainWindow::speedWheelChangedD(double value) { speedWheelChanged(int(value)); }

void MainWindow::speedWheelChanged(int value) { speedSpinBox->setValue(oldSpeed * std::pow(10.0, value / 10000.0)); }

void MainWindow::speedWheelPressed() { oldSpeed = speedSpinBox->value(); }

void MainWindow::speedWheelReleased() {
  oldSpeed = speedSpinBox->value();
  speedWheel->setValue(0);
}

void MainWindow::updateFrame(int frame) { frameField->setValue(unsigned(std::max(frame, 0))); }

void MainWindow::frameSBSetRange(int min, int max) { frameSpinBox->setRange(min, max); }

void MainWindow::frameMinMaxSetValue(int min, int max) {
  frameMinSpinBox->setRange(frameSlider->getTotalMinimum(), frameSlider->getTotalMaximum());
  frameMaxSpinBox->setRange(frameSlider->getTotalMinimum(), frameSlider->getTotalMaximum());
  frameMinSpinBox->setValue(min);
  frameMaxSpinBox->setValue(max);
}

void MainWindow::showFrameControls() { frameSensorCB(this, nullptr); }

void MainWindow::frameSensorCB(void *data, SoSensor *) {
  auto *mw = static_cast<MainWindow *>(data);
  int frame = int(mw->frameField->getValue());
  if (auto *object = dynamic_cast<Object *>(mw->objectTree->currentItem()))
    mw->objectInfo->setHtml(object->getInfo());
  mw->frameSlider->setValue(frame);
  // Blocked: the spin box reports its value back to the frame field otherwise, and every
  // body would draw the same frame twice.
  QSignalBlocker block(mw->frameSpinBox);
  mw->frameSpinBox->setValue(frame);
}

void MainWindow::fpsCB() {
  int ms = int(fpsElapsed->restart());
  if (ms == 0) {
    ++fpsRedrawCount;
    return;
  }
  float rate = float(1000.0 / ms * fpsRedrawCount);
  fpsSmoothed = float(float(2 + fpsSmoothed) / (1 + 2 / double(rate)));
  if (fpsSmoothed > 0.9 * fpsMax)
    fpsLabel->setText(QString("FPS: >%1(max)").arg(fpsMax, 0, 'f', 1));
  else
    fpsLabel->setText(QString("FPS: %1").arg(double(fpsSmoothed), 0, 'f', 1));
  fpsRedrawCount = 1;
}

}
