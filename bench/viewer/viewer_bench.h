#ifndef GLIMRA_BENCH_VIEWER_BENCH_H
#define GLIMRA_BENCH_VIEWER_BENCH_H

// Shared parts of the viewer's benchmarks: the scratch directory (also HOME, where the viewer
// keeps its settings), data files of moving cubes, the one main window of the process (the
// window is a singleton) and the reference every figure is measured against: a plain Coin
// scene of the same bodies, fed by one bare H5Dread of one row per data set.

#include <string>
#include <vector>
#include <hdf5.h>

class SoBaseColor;
class SoRotationXYZ;
class SoSeparator;
class SoTranslation;

namespace GlimraGUI {
class MainWindow;
}

namespace glimra_bench {

// The directory of the benchmark's files, removed at the end of the program.
const std::string &scratch();

// The visualisation file pair of `bodies` cubes named cube<i> with `rows` rows each, written
// once per process (the name of the .glmrx file). Each cube circles its place on a grid while
// it turns and changes its colour value, so that every row differs in every column.
std::string cubesFile(int bodies, int rows);
// The data file (.glmrh5) of a visualisation file.
std::string dataFile(const std::string &glmrx);

// The main window, built at the first call with a 3D view of a fixed size and shown.
GlimraGUI::MainWindow &window();
// Unloads every file of the window, then opens `file` (throws when it does not open).
void showOnly(const std::string &file);
void unloadAll();
// Shows `frame` in the window (its delayed sensors run) and renders its 3D view once: the
// viewer's side of a frame-time figure, with the view's auto redraw switched off.
void renderWindowFrame(GlimraGUI::MainWindow &w, int frame);
// Destroys the window (before the QApplication ends).
void destroyWindow();
// Processes the window's events for `ms` milliseconds.
void processEventsFor(int ms);

// Memory the process holds now (VmRSS), in bytes.
double residentBytes();

// The reference: the bodies of a cubes file as plain Coin nodes (a separator per body with
// colour, translation, three rotations and a cube) and a frame shown by one hyperslab read
// of one row per data set and the writes of those nodes. Allocates nothing per frame.
class PlainScene {
  public:
    PlainScene(const std::string &glmrx, int bodies);
    ~PlainScene();
    PlainScene(const PlainScene &) = delete;
    PlainScene &operator=(const PlainScene &) = delete;

    void showFrame(int frame);
    SoSeparator *root() const { return sceneRoot; }

  private:
    struct Body {
      hid_t dataset{-1}, fileSpace{-1};
      SoBaseColor *color{nullptr};
      SoTranslation *translation{nullptr};
      SoRotationXYZ *rotation[3]{};
    };
    hid_t file{-1}, rowSpace{-1};
    std::vector<Body> bodies;
    SoSeparator *sceneRoot;
};

}

#endif
