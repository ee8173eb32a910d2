/*
 * Groups child contours on child frames under one parent, hands init stages and plot calls down to
 * them, and fills such a group for a box touched from outside and for one touched from inside. In
 * preInit the box shapes create their children from three lengths and then let the base init pass
 * that same stage on to them. Lengths changed after preInit therefore leave the existing children
 * as they are, and a second preInit would append another set. In the plotting stage the drawn body
 * gets its size before the base init runs.
 */
#include "kernel/contours/compound_contour.h"

#include <cmath>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "kernel/core/plot_feature.h"
#include "kernel/utils/rotation.h"
#include "kernel/contours/shape_xml.h"
#include "visualisation/cuboid.h"
#include "visualisation/group.h"

using talvix::SqrMat3;
using talvix::Vec3;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Cuboid)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Edge)

CompoundContour::CompoundContour(const std::string &name, Frame *R) : RigidContour(name, R) {}

CompoundContour::~CompoundContour() {
  // The lists hold owning raw pointers, so a pointer obtained from getContour ends with the
  // compound. Contours go before the frames they refer to.
  for (RigidContour *c : element) delete c;
  for (FixedRelativeFrame *f : frame) delete f;
}

void CompoundContour::addContour(RigidContour *c) { installAppended(element, c, this, nullptr, "contour"); }

void CompoundContour::addFrame(FixedRelativeFrame *f) { installAppended(frame, f, this, nullptr, "frame"); }

void CompoundContour::init(InitStage stage, const InitConfigSet &config) {
  // Both settings have to reach the children before their own init of the same stage: in preInit
  // their separate drawing is switched off, in unknownStage they take over the compound's size at
  // index 0.
  if (stage == preInit)
    for (RigidContour *c : element) c->setPlotFeature(glimra, false);
  else if (stage == unknownStage)
    for (RigidContour *c : element) c->sethSize(gethSize(0), 0);
  // The compound goes first because a child creates its plot group inside the one returned by
  // getContoursPlotGroup, which must exist by then.
  RigidContour::init(stage, config);
  for (RigidContour *c : element) c->init(stage, config);
}

void CompoundContour::plot() {
  RigidContour::plot();
  for (RigidContour *c : element) c->plot();
}

// Passes the reset to the child frames and nothing else; a derived compound with further cached
// state has to reset that itself.
void CompoundContour::resetUpToDate() {
  for (FixedRelativeFrame *f : frame) f->resetUpToDate();
}

namespace {

using Rot = SqrMat3 (*)(double);

// The matrix product a b: applied to a vector, b turns first and a second. The result is built in
// its own matrix, so both inputs stay intact while they are read.
SqrMat3 product(const SqrMat3 &a, const SqrMat3 &b) {
  SqrMat3 c;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j);
  return c;
}

} // namespace

Cuboid::Cuboid(const std::string &name, const Vec3 &length_, Frame *R) : CompoundContour(name, R), length(length_) {}
Cuboid::~Cuboid() = default;

void Cuboid::initializeUsingXML(xercesc::DOMElement *e) {
  RigidContour::initializeUsingXML(e);
  xercesc::DOMElement *lengthElement = getRequiredChild(e, jorvakNamespace % "length");
  readMatrixText(lengthElement, length);
  // A zero or negative length is refused, since the sizes and offsets of the children are computed
  // from it.
  for (int i = 0; i < 3; ++i) requireAbove(lengthElement, length(i), 0);
  if (auto body = shape_xml::coloredBody<Glimra::Cuboid>(e)) glimraRigidBody = body;
}

void Cuboid::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    const double lx = length(0), ly = length(1), lz = length(2), pi = M_PI;
    const SqrMat3 I(talvix::EYE);
    // Registers the frame before the contour that uses it, so both end up owned by the compound.
    // The calls below fix the child order by index: points 0 to 7, plates 8 to 13, edges 14 to 25.
    auto add = [&](RigidContour *c, const std::string &frameName, const Vec3 &r, const SqrMat3 &A) {
      auto *f = new FixedRelativeFrame(frameName, r, A, R);
      addFrame(f);
      c->setFrameOfReference(f);
      addContour(c);
    };
    const double corner[8][3] = {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1},
                                 {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
    // The sign table scales the half lengths: for lengths (2, 4, 6), Point7 with signs (-1, -1,
    // -1) sits at (-1, -2, -3).
    for (int i = 0; i < 8; ++i)
      add(new Point("Point" + std::to_string(i + 1)), "P" + std::to_string(i + 1),
          Vec3({corner[i][0] * lx / 2, corner[i][1] * ly / 2, corner[i][2] * lz / 2}), I);
    struct Face {
      Vec3 r;
      SqrMat3 A;
      double y, z, t;
    };
    // The rotation turns the frame's x axis into the outward normal; y and z are the plate's
    // extents along the turned axes. The thickness is 5 % of the length across the face, so lx = 2
    // gives 0.1 for Face1 and Face2.
    const Face faces[6] = {{Vec3({-lx / 2, 0, 0}), BasicRotAKIz(-pi), ly, lz, 0.05 * lx},
                           {Vec3({lx / 2, 0, 0}), BasicRotAKIz(-0.), ly, lz, 0.05 * lx},
                           {Vec3({0, 0, -lz / 2}), BasicRotAKIy(-pi / 2), ly, lx, 0.05 * lz},
                           {Vec3({0, 0, lz / 2}), BasicRotAKIy(pi / 2), ly, lx, 0.05 * lz},
                           {Vec3({0, -ly / 2, 0}), BasicRotAKIz(pi / 2), lx, lz, 0.05 * ly},
                           {Vec3({0, ly / 2, 0}), BasicRotAKIz(-pi / 2), lx, lz, 0.05 * ly}};
    for (int i = 0; i < 6; ++i) {
      auto *p = new Plate("Face" + std::to_string(i + 1));
      p->setYLength(faces[i].y);
      p->setZLength(faces[i].z);
      p->setThickness(faces[i].t);
      add(p, "F" + std::to_string(i + 1), faces[i].r, faces[i].A);
    }
    struct EdgeRow {
      Vec3 r;
      SqrMat3 A;
      double length, t;
    };
    // The turn about y by an odd multiple of 45 degrees points the frame's x axis outward, midway
    // between the two adjoining faces. The second turn, about z or x, then lays the frame's y axis
    // along the edge; edges parallel to y need none. t is the smaller of the two lengths across
    // the edge.
    const EdgeRow edges[12] = {
        {Vec3({0, ly / 2, -lz / 2}), product(BasicRotAKIz(pi / 2), BasicRotAKIy(-3 * pi / 4)), lx, std::min(lz, ly)},
        {Vec3({lx / 2, -ly / 2, 0}), product(BasicRotAKIx(-pi / 2), BasicRotAKIy(pi / 4)), lz, std::min(ly, lx)},
        {Vec3({0, -ly / 2, lz / 2}), product(BasicRotAKIz(-pi / 2), BasicRotAKIy(-5 * pi / 4)), lx, std::min(lz, ly)},
        {Vec3({-lx / 2, 0, lz / 2}), BasicRotAKIy(-5 * pi / 4), ly, std::min(lz, lx)},
        {Vec3({0, ly / 2, lz / 2}), product(BasicRotAKIz(pi / 2), BasicRotAKIy(-5 * pi / 4)), lx, std::min(lz, ly)},
        {Vec3({-lx / 2, ly / 2, 0}), product(BasicRotAKIx(pi / 2), BasicRotAKIy(-5 * pi / 4)), lz, std::min(ly, lx)},
        {Vec3({lx / 2, ly / 2, 0}), product(BasicRotAKIx(-pi / 2), BasicRotAKIy(-pi / 4)), lz, std::min(ly, lx)},
        {Vec3({lx / 2, 0, lz / 2}), BasicRotAKIy(pi / 4), ly, std::min(lz, lx)},
        {Vec3({lx / 2, 0, -lz / 2}), BasicRotAKIy(-pi / 4), ly, std::min(lz, lx)},
        {Vec3({0, -ly / 2, -lz / 2}), product(BasicRotAKIz(-pi / 2), BasicRotAKIy(-3 * pi / 4)), lx, std::min(lz, ly)},
        {Vec3({-lx / 2, -ly / 2, 0}), product(BasicRotAKIx(pi / 2), BasicRotAKIy(-3 * pi / 4)), lz, std::min(ly, lx)},
        {Vec3({-lx / 2, 0, -lz / 2}), BasicRotAKIy(-3 * pi / 4), ly, std::min(lz, lx)}};
    for (int i = 0; i < 12; ++i) {
      auto *e = new Edge("Edge" + std::to_string(i + 1));
      e->setLength(edges[i].length);
      e->setThickness(0.05 * edges[i].t);
      add(e, "E" + std::to_string(i + 1), edges[i].r, edges[i].A);
    }
  }
  // The drawing is resized here rather than when it is read, so lengths set in code after reading
  // still count.
  if (stage == plotting)
    if (auto box = drawingToAdjust<Glimra::Cuboid>()) box->setLength(length(0), length(1), length(2));
  CompoundContour::init(stage, config);
}

Room::Room(const std::string &name, const Vec3 &L, Frame *R) : CompoundContour(name, R), l(L(0)), h(L(1)), d(L(2)) {}
Room::~Room() = default;

void Room::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    const double pi = M_PI;
    struct Wall {
      Vec3 r;
      SqrMat3 A;
      double y, z;
    };
    // Same scheme as the cuboid's faces with the normals reversed, so each wall faces the
    // interior. The lengths are stored as x, z, y: a room given (4, 3, 5) has walls at x = ±2, y =
    // ±2.5 and z = ±1.5.
    const Wall walls[6] = {{Vec3({l / 2, 0, 0}), BasicRotAKIy(-pi), d, h},
                           {Vec3({-l / 2, 0, 0}), BasicRotAKIy(-0.), d, h},
                           {Vec3({0, d / 2, 0}), BasicRotAKIz(pi / 2), l, h},
                           {Vec3({0, -d / 2, 0}), BasicRotAKIz(-pi / 2), l, h},
                           {Vec3({0, 0, h / 2}), BasicRotAKIy(-pi / 2), d, l},
                           {Vec3({0, 0, -h / 2}), BasicRotAKIy(pi / 2), d, l}};
    for (int i = 0; i < 6; ++i) {
      auto *f = new FixedRelativeFrame("R", walls[i].r, walls[i].A, R);
      addFrame(f);
      auto *p = new Plate("Face_" + std::to_string(i + 1), walls[i].y, walls[i].z, f);
      addContour(p);
    }
  }
  // The body takes its lengths in the order x, y, z, hence h last. The cast gives null for a
  // missing drawing or one of another type, which is then left alone.
  if (stage == plotting)
    if (auto box = std::dynamic_pointer_cast<Glimra::Cuboid>(glimraRigidBody)) box->setLength(l, d, h);
  CompoundContour::init(stage, config);
}

Edge::Edge(const std::string &name, Frame *R) : RigidContour(name, R) {}
Edge::~Edge() = default;

} // namespace Jorvak
