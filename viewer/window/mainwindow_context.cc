// MainWindow: the scene context it provides to the object model.
#include "viewer/window/mainwindow.h"
#include <QSpinBox>
#include "viewer/widgets/abstract_view_filter.h"
#include "viewer/objects/group.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/window/so_qt_my_viewer.h"
#include "viewer/widgets/touch_tree_widget.h"

namespace GlimraGUI {

// Gives the object model access to the window's tree, filter, frame range and viewer through short
// forwarding calls; notifyFileReloaded emits a null group when the item is no Group.
QTreeWidget *MainWindow::objectList() const { return objectTree; }

void MainWindow::applyObjectFilter() { objectTreeFilter->applyFilter(); }

void MainWindow::notifyFileReloaded(QTreeWidgetItem *item) { Q_EMIT fileReloaded(dynamic_cast<Group *>(item)); }

int MainWindow::lastFrame() const { return frameSlider->getTotalMaximum(); }

void MainWindow::setLastFrame(int frame, bool withLimits) {
  frameSlider->setTotalRange(frameSlider->getTotalMinimum(), frame);
  // With frame 99 and withLimits false, only the slider reaches 99: the Min and Max boxes keep
  // their former maximum.
  if (!withLimits)
    return;
  frameMinSpinBox->setMaximum(frame);
  frameMaxSpinBox->setMaximum(frame);
}

SoCamera *MainWindow::camera() const { return viewer3D->getCamera(); }

const SbViewportRegion &MainWindow::viewportRegion() const { return viewer3D->getViewportRegion(); }

}
