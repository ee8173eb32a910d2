// The deformable and dynamic bodies against plain references in the same binary:
// - a flexible face set of 10^5 vertices per frame (no rendering) against a loop writing the
//   same coordinates and colours into Coin fields from rows held in memory; counter
//   "allocs/frame" (after a warm-up);
// - 100 coil springs per rendered frame (llvmpipe, glFinish), scaled tubes and tubes, against
//   plain VRML extrusions of the same spines moved and stretched from rows in memory;
// - the catch-up of a path and of a screen annotation after a jump of 10^4 frames against
//   reading the same rows with one H5Dread each.

#include <cmath>
#include <functional>
#include <memory>
#include <GL/gl.h>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <hdf5.h>
#include <Inventor/Qt/SoQtRenderArea.h>
#include <Inventor/SoDB.h>
#include <Inventor/VRMLnodes/SoVRMLExtrusion.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>
#include <Inventor/sensors/SoSensorManager.h>
#include "bench/viewer/viewer_bench.h"
#include "testsupport/allocation_counter.h"
#include "viewer/window/mainwindow.h"
#include "viewer/window/so_qt_my_viewer.h"
#include "visualisation/coil_spring.h"
#include "visualisation/dynamic_indexed_face_set.h"
#include "visualisation/group.h"
#include "visualisation/iv_screen_annotation.h"
#include "visualisation/object_factory.h"
#include "visualisation/path.h"

namespace {

// A file pair written once per process: build adds the objects to the top-level group and
// returns the function that appends the rows once the file exists.
std::string writeOnce(const std::string &name,
                      const std::function<std::function<void()>(const std::shared_ptr<Glimra::Group> &)> &build) {
  // The name alone is the key: a second call with the same name returns the stored path without
  // calling build, so different contents need different names.
  static std::map<std::string, std::string> written;
  auto [it, inserted] = written.emplace(name, std::string());
  if (!inserted)
    return it->second;
  const std::string file = glimra_bench::scratch() + "/" + name + ".glmrx";
  {
    auto top = Glimra::ObjectFactory::create<Glimra::Group>();
    top->setName(name);
    top->setFileName(file);
    // The order matters: build sets up the object tree, write() creates the file from it, and only
    // then can append add rows. Both top and append go out of scope with this block, so their
    // references are gone before the path is handed out.
    std::function<void()> append = build(top);
    top->write();
    append();
  }
  it->second = file;
  return file;
}

// --- Flexible face set -----------------------------------------------------------------

constexpr int flexVertices = 100000;
constexpr int flexRows = 8;

// One row is the time followed by x, y, z and a colour value in 0 to 1 for each vertex, so vertex
// k starts at index 1 + 4 k. The frame changes only the time, z and the colour.
std::vector<double> flexRow(int frame) {
  std::vector<double> row(1 + 4 * flexVertices);
  row[0] = 0.01 * frame;
  // 316 * 316 = 99856, so the grid has 316 full lines and a last one with the remaining 144
  // vertices. Vertex 317, for example, lies at x = 1, y = 1.
  const int side = 316;
  for (int k = 0; k < flexVertices; ++k) {
    double *v = &row[1 + 4 * k];
    v[0] = k % side;
    v[1] = k / side;
    v[2] = 0.1 * std::sin(0.01 * k + frame);
    v[3] = 0.5 + 0.5 * std::sin(0.001 * k + frame);
  }
  return row;
}

std::string flexFile() {
  return writeOnce("flexible", [](const std::shared_ptr<Glimra::Group> &top) {
    auto f = Glimra::ObjectFactory::create<Glimra::DynamicIndexedFaceSet>();
    f->setName("faces");
    f->setNumberOfVertexPositions(flexVertices);
    std::vector<int> indices;
    const int side = 316;
    // Each quad joins two neighbours of one line with the two in the next; -1 ends the face. The
    // bound keeps the indices valid: the last k is 99682, whose largest index is 99999. Because
    // side is even and k advances by 2, k + 1 stays in the same line, so no quad wraps round the
    // edge. The value of side has to match the one in flexRow.
    for (int k = 0; k + side + 1 < flexVertices; k += 2)
      indices.insert(indices.end(), {k, k + 1, k + side + 1, k + side, -1});
    f->setIndices(indices);
    top->addObject(f);
    return std::function<void()>([f] {
      for (int i = 0; i < flexRows; ++i)
        f->append(flexRow(i));
    });
  });
}

// Calls show with the frames 1 to 7, 0, 1 and so on, so each call brings a change of frame. The 16
// warm-up calls visit each row twice and end at frame 0; their allocations are not in
// allocs/frame.
template<class Show> void flexFrames(benchmark::State &state, Show &&show) {
  int frame = 0;
  auto next = [&] {
    frame = (frame + 1) % flexRows;
    show(frame);
  };
  for (int i = 0; i < 2 * flexRows; ++i)
    next();
  long allocations = 0;
  for (auto _ : state)
    allocations += jorvak_test::allocationsOf(next);
  state.counters["allocs/frame"] = double(allocations) / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * flexVertices);
}

void BM_FlexibleFaceSetFrame(benchmark::State &state) {
  glimra_bench::showOnly(flexFile());
  GlimraGUI::MainWindow &w = glimra_bench::window();
  // Without this a change of frame could also trigger a redraw, and the measurement is meant to
  // leave rendering out.
  w.viewer3D->setAutoRedraw(false);
  SoSensorManager *sensors = SoDB::getSensorManager();
  long bodyAllocations = 0, frames = 0;
  flexFrames(state, [&](int frame) {
    // This count nests inside the one flexFrames makes around the whole call. It also runs in the
    // 16 warm-up calls, which is why the divisor is frames and not state.iterations().
    bodyAllocations += jorvak_test::allocationsOf([&] { w.frameField->setValue(unsigned(frame)); });
    ++frames;
    // Delayed sensors would otherwise wait for an event loop, and none runs between the
    // iterations; processing them here puts their work into this frame's time.
    sensors->processDelayQueue(false);
  });
  // Those of the body's update alone (the row read); the rest is the window's frame display.
  state.counters["body_allocs/frame"] = double(bodyAllocations) / double(frames);
  w.viewer3D->setAutoRedraw(true);
  glimra_bench::unloadAll();
}
BENCHMARK(BM_FlexibleFaceSetFrame)->Unit(benchmark::kMillisecond);

// The same coordinates and colours written from memory into plain nodes.
void BM_PlainVertexWrites(benchmark::State &state) {
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < flexRows; ++i)
    rows.push_back(flexRow(i));
  auto *root = new SoSeparator;
  // Coin deletes a node when its reference count falls back to zero; this reference keeps the tree
  // alive until unref() at the end releases root with its children.
  root->ref();
  auto *material = new SoMaterial;
  material->diffuseColor.setNum(flexVertices);
  material->specularColor.setNum(flexVertices);
  root->addChild(material);
  auto *coord = new SoCoordinate3;
  root->addChild(coord);
  const float s = 1, v = 1;
  flexFrames(state, [&](int frame) {
    const std::vector<double> &row = rows[frame];
    coord->point.setNum(flexVertices);
    SbVec3f *p = coord->point.startEditing();
    SbColor *diffuse = material->diffuseColor.startEditing();
    SbColor *specular = material->specularColor.startEditing();
    for (int k = 0; k < flexVertices; ++k) {
      const double *d = &row[1 + 4 * k];
      const double c = d[3];
      // Maps the colour value to a hue from blue to red: 0 gives 2/3, 0.5 gives 1/3 and 1 gives 0.
      // Values outside 0 to 1 are clamped to the nearer end.
      const auto h = static_cast<float>(c < 0 ? 2.0 / 3 : c > 1 ? 0 : (1 - c) * 2 / 3);
      diffuse[k].setHSVValue(h, s, v);
      specular[k].setHSVValue(h, 0.7f * s, v);
      p[k].setValue(float(d[0]), float(d[1]), float(d[2]));
    }
    material->diffuseColor.finishEditing();
    material->specularColor.finishEditing();
    coord->point.finishEditing();
  });
  root->unref();
}
BENCHMARK(BM_PlainVertexWrites)->Unit(benchmark::kMillisecond);

// --- Coil springs ------------------------------------------------------------------------

constexpr int springs = 100;
constexpr int springRows = 50;
constexpr double coils = 3, springRadius = 0.2;

// Spring i of row k: from its grid place, stretched along x between 0.5 and 1.5.
void springRow(int i, int k, double *row) {
  const double x = (i % 10) * 2.0, y = (i / 10) * 0.6;
  const double length = 1 + 0.5 * std::sin(0.3 * k + i);
  const double values[8] = {0.01 * k, x, y, 0, x + length, y, 0.2 * std::cos(0.2 * k), 0.5};
  std::copy(values, values + 8, row);
}

std::string springsFile(Glimra::CoilSpring::Type type) {
  // The two types need separate names, since writeOnce would otherwise return the file of
  // whichever type came first.
  return writeOnce(type == Glimra::CoilSpring::tube ? "tubes" : "scaledtubes",
                   [type](const std::shared_ptr<Glimra::Group> &top) {
                     std::vector<std::shared_ptr<Glimra::CoilSpring>> all;
                     for (int i = 0; i < springs; ++i) {
                       auto s = Glimra::ObjectFactory::create<Glimra::CoilSpring>();
                       s->setName("spring" + std::to_string(i));
                       s->setType(type);
                       s->setNumberOfCoils(coils);
                       s->setSpringRadius(springRadius);
                       top->addObject(s);
                       all.push_back(s);
                     }
                     return std::function<void()>([all] {
                       std::vector<double> row(8);
                       for (int k = 0; k < springRows; ++k)
                         for (int i = 0; i < springs; ++i) {
                           springRow(i, k, row.data());
                           all[i]->append(row);
                         }
                     });
                   });
}

template<class Draw> void renderedFrames(benchmark::State &state, Draw &&draw) {
  int frame = 0;
  auto next = [&] {
    frame = (frame + 1) % springRows;
    draw(frame);
    // Waits until OpenGL has carried out the frame's commands; otherwise the time could cover
    // little more than issuing them.
    glFinish();
  };
  for (int i = 0; i < 10; ++i)
    next();
  for (auto _ : state)
    next();
}

void BM_SpringsFrameTime(benchmark::State &state) {
  const auto type = static_cast<Glimra::CoilSpring::Type>(state.range(0));
  glimra_bench::showOnly(springsFile(type));
  GlimraGUI::MainWindow &w = glimra_bench::window();
  w.viewer3D->viewAll();
  w.viewer3D->setAutoRedraw(false);
  renderedFrames(state, [&](int frame) { glimra_bench::renderWindowFrame(w, frame); });
  w.viewer3D->setAutoRedraw(true);
  glimra_bench::unloadAll();
}

// Plain extrusions of the same helix and section, placed per frame from rows in memory: a
// tube rewrites the z values of its spine, a scaled tube sets its scale.
void BM_PlainExtrusionsFrameTime(benchmark::State &state) {
  const auto type = static_cast<Glimra::CoilSpring::Type>(state.range(0));
  const std::string file = springsFile(type);
  // The springs are loaded into the window only to take over its view and size. viewAll() has to
  // come before the camera is copied, and the copy stays usable after unloadAll().
  glimra_bench::showOnly(file);
  GlimraGUI::MainWindow &w = glimra_bench::window();
  w.viewer3D->viewAll();
  auto *camera = static_cast<SoCamera *>(w.viewer3D->getCamera()->copy());
  const QSize size = w.viewer3D->getGLWidget()->size();
  glimra_bench::unloadAll();

  // 120 segments per coil give m = 360 and a spine of 361 points. The tube radius r is 0.2 / 7,
  // about 0.0286, and nominal, the unscaled length of a scaled tube, is 12 r, about 0.343.
  const int m = int(120 * coils);
  const double r = springRadius / 7, nominal = 4 * coils * r;
  std::vector<std::vector<double>> rows(springRows * springs, std::vector<double>(8));
  for (int k = 0; k < springRows; ++k)
    for (int i = 0; i < springs; ++i)
      springRow(i, k, rows[k * springs + i].data());
  struct Spring {
    SoTranslation *translation;
    SoRotation *rotation;
    SoScale *scale{nullptr};
    SoVRMLExtrusion *extrusion;
  };
  std::vector<Spring> nodes(springs);
  auto *root = new SoSeparator;
  root->ref();
  auto *headLight = new SoDirectionalLight;
  SbVec3f direction;
  // The light follows the camera's view direction, which is (0, 0, -1) turned by the camera's
  // orientation.
  camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), direction);
  headLight->direction = direction;
  root->addChild(camera);
  root->addChild(headLight);
  float section[2 * 21];
  // Point 20 falls on the angle of point 0 again, which closes the section. The coordinates are
  // stored in pairs because setValues below reads the array as float[2] elements.
  for (int j = 0; j < 21; ++j) {
    section[2 * j] = float(r * std::cos(2 * M_PI * j / 20));
    section[2 * j + 1] = float(-r * std::sin(2 * M_PI * j / 20));
  }
  for (Spring &s : nodes) {
    auto *sep = new SoSeparator;
    root->addChild(sep);
    s.translation = new SoTranslation;
    sep->addChild(s.translation);
    s.rotation = new SoRotation;
    sep->addChild(s.rotation);
    // Transformations act on the shape from the last one back, so the scale has to stand after the
    // rotation: it stretches the spring along its own z axis before the spring is turned and moved
    // into place.
    if (type == Glimra::CoilSpring::scaledTube) {
      s.scale = new SoScale;
      sep->addChild(s.scale);
    }
    s.extrusion = new SoVRMLExtrusion;
    s.extrusion->crossSection.setValues(0, 21, reinterpret_cast<const float(*)[2]>(section));
    s.extrusion->spine.setNum(m + 1);
    // The helix winds round the z axis. A tube starts flat with z = 0, since each draw writes its
    // z values; a scaled tube gets its nominal length once and is stretched by SoScale.
    SbVec3f *p = s.extrusion->spine.startEditing();
    for (int i = 0; i <= m; ++i)
      p[i].setValue(float(springRadius * std::cos(2 * M_PI * i / 120)), float(springRadius * std::sin(2 * M_PI * i / 120)),
                    type == Glimra::CoilSpring::tube ? 0.f : float(i * nominal / (120 * coils)));
    s.extrusion->spine.finishEditing();
    s.extrusion->creaseAngle = 1.5;
    sep->addChild(s.extrusion);
  }
  {
    auto host = std::make_unique<QWidget>();
    host->resize(size);
    SoQtRenderArea area(host.get());
    area.setSceneGraph(root);
    area.setAutoRedraw(false);
    area.setSize(SbVec2s(short(size.width()), short(size.height())));
    host->show();
    glimra_bench::processEventsFor(300);
    renderedFrames(state, [&](int frame) {
      for (int i = 0; i < springs; ++i) {
        const double *row = rows[frame * springs + i].data();
        const SbVec3f from{float(row[1]), float(row[2]), float(row[3])};
        const SbVec3f v = SbVec3f(float(row[4]), float(row[5]), float(row[6])) - from;
        Spring &s = nodes[i];
        s.translation->translation.setValue(from);
        s.rotation->rotation.setValue(SbRotation(SbVec3f(0, 0, 1), v));
        // Both branches bring the spring to the length of v. For length 1 the scale is 1 / 0.343,
        // about 2.92; in the tube, point j gets z = j / 360, and x and y stay as they were built.
        if (s.scale)
          s.scale->scaleFactor.setValue(1, 1, float(v.length() / nominal));
        else {
          SbVec3f *p = s.extrusion->spine.startEditing();
          for (int j = 0; j <= m; ++j)
            p[j][2] = float(j * v.length() / (120 * coils));
          s.extrusion->spine.finishEditing();
        }
      }
      area.render();
    });
    area.setSceneGraph(nullptr);
  }
  root->unref();
}

void springTypes(benchmark::internal::Benchmark *b) {
  b->Arg(Glimra::CoilSpring::scaledTube)->Arg(Glimra::CoilSpring::tube)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SpringsFrameTime)->Apply(springTypes);
BENCHMARK(BM_PlainExtrusionsFrameTime)->Apply(springTypes);

// --- Catch-up after a jump ---------------------------------------------------------------

constexpr int jump = 10000;

std::string pathFile() {
  return writeOnce("path", [](const std::shared_ptr<Glimra::Group> &top) {
    auto p = Glimra::ObjectFactory::create<Glimra::Path>();
    p->setName("path");
    p->setColor(0, 1, 1);
    top->addObject(p);
    // Rows 0 to 10^4 are written, one more than jump, so that frame jump exists. The points run
    // round the unit circle, about 16 turns.
    return std::function<void()>([p] {
      for (int i = 0; i <= jump; ++i)
        p->append(std::array<double, 4>{0.01 * i, std::cos(0.01 * i), std::sin(0.01 * i), 0});
    });
  });
}

std::string annotationFile() {
  return writeOnce("annotation", [](const std::shared_ptr<Glimra::Group> &top) {
    auto a = Glimra::ObjectFactory::create<Glimra::IvScreenAnnotation>();
    a->setName("annotation");
    // The labels name the two columns of a row, and the Inventor text refers to them as bx.value
    // and by.value, so the names have to match. The rows hold no time column.
    a->setColumnLabels({"bx", "by"});
    a->setIvContent("#Inventor V2.1 ascii\nSeparator {\n"
                    "  DEF GlimraIvScreenAnnotationPathSep Separator { }\n"
                    "  Translation { translation 0 0 0 = ComposeVec3f { x 0 = USE bx.value y 0 = USE by.value } . vector }\n"
                    "  DEF GlimraIvScreenAnnotationPathOrigin Group { }\n}\n");
    top->addObject(a);
    return std::function<void()>([a] {
      for (int i = 0; i <= jump; ++i)
        a->append(std::vector<double>{0.5 * std::cos(0.01 * i), 0.5 * std::sin(0.01 * i)});
    });
  });
}

void BM_CatchUp(benchmark::State &state, const std::string &file) {
  glimra_bench::showOnly(file);
  GlimraGUI::MainWindow &w = glimra_bench::window();
  w.viewer3D->setAutoRedraw(false);
  SoSensorManager *sensors = SoDB::getSensorManager();
  auto show = [&](unsigned frame) {
    w.frameField->setValue(frame);
    sensors->processDelayQueue(false);
  };
  for (auto _ : state) {
    // The way back to frame 0 is not timed. It is needed because setting the field to jump a
    // second time would leave the frame unchanged.
    state.PauseTiming();
    show(0); // back: the next jump computes frames 1 to 10^4 again
    state.ResumeTiming();
    show(jump);
  }
  state.SetItemsProcessed(state.iterations() * jump);
  w.viewer3D->setAutoRedraw(true);
  glimra_bench::unloadAll();
}
void BM_PathCatchUp(benchmark::State &state) { BM_CatchUp(state, pathFile()); }
void BM_ScreenAnnotationCatchUp(benchmark::State &state) { BM_CatchUp(state, annotationFile()); }
BENCHMARK(BM_PathCatchUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenAnnotationCatchUp)->Unit(benchmark::kMillisecond);

// Rows 1 to 10^4 of a data set, one hyperslab H5Dread each.
void BM_RowReads(benchmark::State &state, const std::string &glmrx, const char *dataset, hsize_t columns) {
  hid_t file = H5Fopen(glimra_bench::dataFile(glmrx).c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  hid_t data = H5Dopen2(file, dataset, H5P_DEFAULT);
  if (data < 0)
    throw std::runtime_error(std::string("no data set ") + dataset);
  // space selects the row in the file and rowSpace describes that row in memory; both are reused
  // for each read.
  hid_t space = H5Dget_space(data), rowSpace = H5Screate_simple(1, &columns, nullptr);
  std::vector<double> row(columns);
  for (auto _ : state)
    for (hsize_t i = 1; i <= jump; ++i) {
      // Row 0 is left out because the jump starts at frame 0. H5S_SELECT_SET replaces the previous
      // selection, so space covers one row at a time.
      const hsize_t start[2] = {i, 0}, count[2] = {1, columns};
      H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, count, nullptr);
      if (H5Dread(data, H5T_NATIVE_DOUBLE, rowSpace, space, H5P_DEFAULT, row.data()) < 0)
        throw std::runtime_error("H5Dread failed");
      benchmark::DoNotOptimize(row.data());
    }
  state.SetItemsProcessed(state.iterations() * jump);
  H5Sclose(rowSpace);
  H5Sclose(space);
  H5Dclose(data);
  H5Fclose(file);
}
// The column count has to fit the rows written: 4 for the path (time and a point), 2 for the
// annotation.
void BM_PathRowReads(benchmark::State &state) { BM_RowReads(state, pathFile(), "/path/data", 4); }
void BM_AnnotationRowReads(benchmark::State &state) { BM_RowReads(state, annotationFile(), "/annotation/data", 2); }
BENCHMARK(BM_PathRowReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnnotationRowReads)->Unit(benchmark::kMillisecond);

}
