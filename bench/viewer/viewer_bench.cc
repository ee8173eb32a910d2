/*
 * Supplies the fixtures that the viewer benchmarks run on. cubesFile writes a file pair of moving
 * cubes once per process; showOnly empties the one lazily built window and opens such a file, and
 * renderWindowFrame then draws a chosen frame. PlainScene takes the other side: it reads the same
 * rows with bare HDF5 calls and puts them into plain Coin nodes. A QApplication must exist before
 * the first call that reaches window(), and unloadAll and showOnly reach it too.
 */
#include "bench/viewer/viewer_bench.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <Inventor/SbColor.h>
#include <Inventor/SoDB.h>
#include <Inventor/sensors/SoSensorManager.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>
#include "testsupport/temp_directory.h"
#include "viewer/objects/group.h"
#include "viewer/window/mainwindow.h"
#include "viewer/window/so_qt_my_viewer.h"
#include "viewer/widgets/touch_tree_widget.h"
#include "visualisation/cube.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"

namespace glimra_bench {

const std::string &scratch() {
  // Also the working directory (the runner writes its files there) and HOME.
  static jorvak_test::WorkingDirectory dir("glimra-viewer-bench-");
  return dir.path();
}

namespace {

constexpr double rowTimeStep = 0.01;

// Row k of cube i: (time, x, y, z, alpha, beta, gamma, colour value).
void cubeRow(int i, int k, int side, double row[8]) {
  const double t = k * rowTimeStep, phase = 0.1 * i;
  row[0] = t;
  // The remainder gives the grid column and the integer quotient the grid row: with side 100, cube
  // 205 circles with radius 0.3 around x = 2 * 5 = 10, y = 2 * 2 = 4.
  row[1] = 2.0 * (i % side) + 0.3 * std::cos(t + phase);
  row[2] = 2.0 * (i / side) + 0.3 * std::sin(t + phase);
  row[3] = 0;
  row[4] = 0.5 * t + phase;
  row[5] = 0.3 * t;
  row[6] = 0.7 * t - phase;
  row[7] = 0.5 + 0.5 * std::sin(t + phase);
}

// Returned by reference so that window() can fill the slot and destroyWindow() can empty it; a
// window() call after that builds a new window.
std::unique_ptr<GlimraGUI::MainWindow> &windowSlot() {
  static std::unique_ptr<GlimraGUI::MainWindow> w;
  return w;
}

}

std::string dataFile(const std::string &glmrx) { return Glimra::Group::dataFileName(glmrx); }

std::string cubesFile(int bodies, int rows) {
  static std::map<std::pair<int, int>, std::string> written;
  // The pair is entered with an empty name first, so one lookup both finds an earlier file and
  // reserves the place that is filled at the end.
  auto [it, inserted] = written.emplace(std::make_pair(bodies, rows), std::string());
  if (!inserted)
    return it->second;
  const std::string name = "cubes" + std::to_string(bodies) + "x" + std::to_string(rows);
  const std::string file = scratch() + "/" + name + ".glmrx";
  {
    auto top = Glimra::ObjectFactory::create<Glimra::Group>();
    top->setName(name);
    top->setFileName(file);
    std::vector<std::shared_ptr<Glimra::Cube>> cubes;
    for (int i = 0; i < bodies; ++i) {
      auto cube = Glimra::ObjectFactory::create<Glimra::Cube>();
      cube->setName("cube" + std::to_string(i));
      top->addObject(cube);
      cubes.push_back(cube);
    }
    top->write();
    // The smallest square grid that holds all bodies: 1000 cubes give side 32. With no bodies side
    // is 0, but then cubeRow, which divides by it, is not called.
    const int side = int(std::ceil(std::sqrt(double(bodies))));
    std::array<double, 8> row;
    // Every cube gets row k before any cube gets row k + 1, so the appends alternate between the
    // data sets.
    for (int k = 0; k < rows; ++k)
      for (int i = 0; i < bodies; ++i) {
        cubeRow(i, k, side, row.data());
        cubes[i]->append(row);
      }
  } // the writer's end closes the file pair
  it->second = file;
  return file;
}

GlimraGUI::MainWindow &window() {
  auto &w = windowSlot();
  if (!w) {
    // No bars or docks: the 3D view takes the window, the same size in every run.
    std::list<std::string> args{"--closeall", "--geometry", "640x480+0+0"};
    w = std::make_unique<GlimraGUI::MainWindow>(args, true);
    w->show();
    QElapsedTimer t;
    t.start();
    // windowHandle() is null until the native window exists, hence the test before isExposed().
    // After 10 s the wait ends without an error.
    while (!(w->windowHandle() && w->windowHandle()->isExposed()) && t.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    processEventsFor(200);
  }
  return *w;
}

void destroyWindow() { windowSlot().reset(); }

void unloadAll() {
  GlimraGUI::MainWindow &w = window();
  // Counting down keeps the indices still to be visited valid when an unloaded group leaves the
  // tree.
  for (int i = w.objectTree->topLevelItemCount() - 1; i >= 0; --i)
    if (auto *group = dynamic_cast<GlimraGUI::Group *>(w.objectTree->topLevelItem(i)))
      group->unloadFileSlot();
  // Part of the call, so a caller that times unloadAll also measures these 50 ms.
  processEventsFor(50);
}

void showOnly(const std::string &file) {
  unloadAll();
  if (!window().openFile(file))
    throw std::runtime_error("the viewer did not open " + file);
  processEventsFor(50);
}

void renderWindowFrame(GlimraGUI::MainWindow &w, int frame) {
  w.frameField->setValue(unsigned(frame));
  // Runs the delayed sensors now instead of when the event loop is idle, so that the render below
  // sees what they change.
  SoDB::getSensorManager()->processDelayQueue(false);
  w.viewer3D->render();
}

void processEventsFor(int ms) {
  QElapsedTimer t;
  t.start();
  // Lasts the full time even when no event is pending; with ms of 0 or less nothing is processed.
  while (t.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double residentBytes() {
  long pages = 0, resident = 0;
  if (FILE *f = std::fopen("/proc/self/statm", "r")) {
    // The second number is the resident size in pages: 25600 pages of 4096 bytes give 104857600.
    // The result is 0 when the file cannot be opened or parsed.
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE));
}

PlainScene::PlainScene(const std::string &glmrx, int count) : bodies(count), sceneRoot(new SoSeparator) {
  // A new Coin node has a reference count of 0; without this ref, the first user to ref and unref
  // the root would delete it.
  sceneRoot->ref();
  file = H5Fopen(dataFile(glmrx).c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (file < 0)
    throw std::runtime_error("cannot open " + dataFile(glmrx));
  const hsize_t columns = 8;
  rowSpace = H5Screate_simple(1, &columns, nullptr);
  for (int i = 0; i < count; ++i) {
    Body &b = bodies[i];
    const std::string path = "/cube" + std::to_string(i) + "/data";
    b.dataset = H5Dopen2(file, path.c_str(), H5P_DEFAULT);
    if (b.dataset < 0)
      throw std::runtime_error("no data set " + path);
    b.fileSpace = H5Dget_space(b.dataset);
    auto *sep = new SoSeparator;
    b.color = new SoBaseColor;
    b.translation = new SoTranslation;
    // Coin applies nodes in the order of traversal, so colour and transformations must come before
    // the cube; the separator keeps them from reaching the next body.
    sep->addChild(b.color);
    sep->addChild(b.translation);
    for (int axis = 0; axis < 3; ++axis) {
      b.rotation[axis] = new SoRotationXYZ;
      b.rotation[axis]->axis = axis;
      sep->addChild(b.rotation[axis]);
    }
    sep->addChild(new SoCube);
    sceneRoot->addChild(sep);
  }
}

PlainScene::~PlainScene() {
  // The node pointers in bodies are borrowed from the scene and may dangle from here on; the loop
  // touches only the HDF5 handles.
  sceneRoot->unref();
  for (Body &b : bodies) {
    H5Sclose(b.fileSpace);
    H5Dclose(b.dataset);
  }
  H5Sclose(rowSpace);
  H5Fclose(file);
}

void PlainScene::showFrame(int frame) {
  const hsize_t start[2] = {hsize_t(frame), 0}, count[2] = {1, 8};
  double row[8];
  for (Body &b : bodies) {
    // Replaces the previous selection by one row: frame 3 selects row 3, columns 0 to 7, the 8
    // values that rowSpace describes. A frame past the last row makes the read fail.
    H5Sselect_hyperslab(b.fileSpace, H5S_SELECT_SET, start, nullptr, count, nullptr);
    if (H5Dread(b.dataset, H5T_NATIVE_DOUBLE, rowSpace, b.fileSpace, H5P_DEFAULT, row) < 0)
      throw std::runtime_error("H5Dread failed");
    b.translation->translation.setValue(float(row[1]), float(row[2]), float(row[3]));
    for (int axis = 0; axis < 3; ++axis)
      b.rotation[axis]->angle = float(row[4 + axis]);
    // The viewer's hue scale: colour value 0 blue, 1 red.
    const double value = std::min(std::max(row[7], 0.0), 1.0);
    SbColor c;
    // Hue runs from 2/3 down to 0, so a value of 0.5 gives 1/3, green.
    c.setHSVValue(float((1 - value) * 2 / 3), 1, 1);
    b.color->rgb.setValue(c);
  }
}

}
