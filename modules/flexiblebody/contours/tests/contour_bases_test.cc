// The bases of the neutral and NURBS contours (settings, frames, inside tests, the time
// derivatives they leave to subclasses) and the module's table of contact pairs.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contact_kinematics/point_planar_contour.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "modules/flexiblebody/contours/contact_pairing_flexible.h"
#include "modules/flexiblebody/contours/flexible_band.h"
#include "modules/flexiblebody/contours/flexible_contour.h"
#include "modules/flexiblebody/contours/flexible_planar_nurbs_contour.h"
#include "modules/flexiblebody/contours/circle_band_contacts.h"
#include "modules/flexiblebody/contours/disk_contacts.h"
#include "modules/flexiblebody/plates/nurbs_disk.h"
#include "modules/flexiblebody/contours/neutral_contour_factories.h"
#include "modules/flexiblebody/contours/nodes_contacts.h"
#include "modules/flexiblebody/contours/nodes_contour.h"
#include "kernel/contours/sphere.h"
#include "testsupport/error_text.h"

using namespace JorvakFlexibleBody;
using jorvak_test::errorOf;
using talvix::Vec2;

namespace {

// The second coordinate defaults to 0, so a call that only needs a place along eta can pass one
// number, as the time derivative test does with at(0.5).
Vec2 at(double eta, double xi = 0) { return Vec2({eta, xi}); }

TEST(NeutralContourFactories, SettingsAndFrames) {
  Contour1sNeutralFactory one("one");
  // The defaults have to be read before the setters run. The values set later, -2 and 5, differ
  // from the defaults and from each other, so a setter that did nothing or wrote the other limit
  // would show up.
  EXPECT_EQ(one.getuMin(), 0);
  EXPECT_EQ(one.getuMax(), 1);
  EXPECT_EQ(one.getDegree(), 3);
  EXPECT_FALSE(one.getOpenStructure());
  one.setOpenStructure(true);
  one.setuMin(-2);
  one.setuMax(5);
  EXPECT_TRUE(one.getOpenStructure());
  EXPECT_EQ(one.getuMin(), -2);
  EXPECT_EQ(one.getuMax(), 5);

  Contour2sNeutralFactory two("two");
  // The casts give both list elements one type. Without them the compiler could not deduce the
  // list from two unrelated pointer types.
  for (Jorvak::Contour *c : {static_cast<Jorvak::Contour *>(&one), static_cast<Jorvak::Contour *>(&two)}) {
    // The caller owns the frame that createContourFrame returns; the unique_ptr deletes it at the
    // end of each pass, and the cast pointer below only borrows it.
    std::unique_ptr<Jorvak::ContourFrame> f(c->createContourFrame("Q"));
    auto *floating = dynamic_cast<Jorvak::FloatingContourFrame *>(f.get());
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->getName(), "Q");
    // The frame has to refer back to the very contour that made it, compared by address, and it
    // starts at the parameters (0, 0).
    EXPECT_EQ(floating->getContourOfReference(), c);
    EXPECT_EQ(floating->getZeta()(0), 0);
    EXPECT_EQ(floating->getZeta()(1), 0);
  }
}

// The node range is closed and has no tolerance: with eta nodes {0, 1}, eta = 0 and eta = 1 are
// inside, while -1e-12 and 1 + 1e-12 are outside. The curve looks at eta alone, so xi = 2 + 1e-12
// over xi nodes {0, 2} puts only the surface outside. With both lists empty nothing is outside,
// not even eta = -1e9.
TEST(NeutralContourFactories, InsideTestsOverTheNodeLists) {
  const struct {
    std::vector<double> eta, xi;
    double e, x;
    bool oneOutside, twoOutside;
  } cases[] = {
      {{}, {}, -1e9, 1e9, false, false},
      {{0, 1}, {}, 5, 5, true, false},  // the surface tests nothing without xi nodes
      {{0, 1}, {0, 2}, 0, 2, false, false},
      {{0, 1}, {0, 2}, 1, 0, false, false},
      {{0, 1}, {0, 2}, -1e-12, 1, true, true},
      {{0, 1}, {0, 2}, 1 + 1e-12, 1, true, true},
      {{0, 1}, {0, 2}, 0.5, 2 + 1e-12, false, true},
      {{0, 1}, {0, 2}, 0.5, -1e-12, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.e << " " << c.x);
    // New contours for each row keep node lists of an earlier row from reaching the next one.
    Contour1sNeutralFactory one("one");
    Contour2sNeutralFactory two("two");
    for (Jorvak::Contour *k : {static_cast<Jorvak::Contour *>(&one), static_cast<Jorvak::Contour *>(&two)}) {
      k->setEtaNodes(c.eta);
      // The curve is given the xi nodes too, so the rows with xi out of range prove that it
      // ignores them.
      k->setXiNodes(c.xi);
    }
    EXPECT_EQ(one.isZetaOutside(at(c.e, c.x)), c.oneOutside);
    EXPECT_EQ(two.isZetaOutside(at(c.e, c.x)), c.twoOutside);
  }
}

TEST(FlexibleContour, TimeDerivativesAreLeftToSubclasses) {
  FlexibleContour c("c");
  const struct {
    talvix::Vec3 (FlexibleContour::*eval)(const Vec2 &);
    const char *message;
  } cases[] = {
      {&FlexibleContour::evalWs_t, "(FlexibleContour::evalWs_t): Not implemented."},
      {&FlexibleContour::evalWt_t, "(FlexibleContour::evalWt_t): Not implemented."},
      {&FlexibleContour::evalWu_t, "(FlexibleContour::evalWu_t): Not implemented."},
      {&FlexibleContour::evalWv_t, "(FlexibleContour::evalWv_t): Not implemented."},
      {&FlexibleContour::evalWn_t, "(FlexibleContour::evalWn_t): Not implemented."},
  };
  // The evaluation has to run inside the lambda for errorOf to catch what it throws. The
  // parentheses around c.*k.eval are required, since a call binds tighter than the member pointer
  // operator.
  for (const auto &k : cases) EXPECT_EQ(errorOf([&] { (c.*k.eval)(at(0.5)); }), k.message);
}

// Exact types, first contour first; every flexible contour forwards the question unchanged.
TEST(FlexiblePairing, TableOfPairs) {
  // A subclass that adds nothing still has a type_info of its own. The rows using it expect no
  // pair, which pins the lookup to exact types: a lookup by dynamic_cast would accept it as a
  // Point.
  struct SubPoint : Jorvak::Point {
    SubPoint() : Point("p") {}
  };
  struct SubPlane : Jorvak::Plane {
    SubPlane() : Plane("p") {}
  };
  // type_info cannot be copied, so the rows hold references and a pointer. The objects behind
  // typeid live until the program ends, so these stay valid.
  const struct {
    const std::type_info &first, &second;
    const std::type_info *kinematics;  // null: no pair
  } cases[] = {
      {typeid(Jorvak::Point), typeid(FlexibleBand), &typeid(Jorvak::ContactKinematicsPointExtrusion)},
      {typeid(FlexibleBand), typeid(Jorvak::Point), nullptr},
      {typeid(Jorvak::Point), typeid(FlexiblePlanarNurbsContour), &typeid(Jorvak::ContactKinematicsPointPlanarContour)},
      {typeid(FlexiblePlanarNurbsContour), typeid(Jorvak::Point), nullptr},
      {typeid(Jorvak::Circle), typeid(FlexiblePlanarNurbsContour), nullptr},
      {typeid(SubPoint), typeid(FlexibleBand), nullptr},
      {typeid(Jorvak::Point), typeid(Contour1sFlexible), nullptr},
      {typeid(Jorvak::Point), typeid(Contour1sNeutralFactory), nullptr},
      {typeid(Jorvak::Point), typeid(Contour2sNeutralFactory), nullptr},
      {typeid(Jorvak::Plane), typeid(FlexibleContour), nullptr},
      {typeid(Jorvak::Circle), typeid(FlexibleBand), &typeid(ContactKinematicsCircleFlexibleBand)},
      {typeid(FlexibleBand), typeid(Jorvak::Circle), nullptr},
      {typeid(NodesContour), typeid(Jorvak::Plane), &typeid(ContactKinematicsNodesPlane)},
      {typeid(NodesContour), typeid(Jorvak::Cylinder), &typeid(ContactKinematicsNodesCylinder)},
      {typeid(NodesContour), typeid(SubPlane), nullptr},
      {typeid(Jorvak::Plane), typeid(NodesContour), nullptr},
      {typeid(FlexibleContour), typeid(Jorvak::Point), nullptr},
      {typeid(Jorvak::Point), typeid(NurbsDisk2s), &typeid(ContactKinematicsPointNurbsDisk2s)},
      {typeid(NurbsDisk2s), typeid(Jorvak::Point), nullptr},
      {typeid(Jorvak::Circle), typeid(NurbsDisk2s), nullptr},
      {typeid(SubPoint), typeid(NurbsDisk2s), nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.first.name() << " " << c.second.name());
    std::unique_ptr<Jorvak::ContactKinematics> direct(findContactPairingFlexible(c.first, c.second));
    // Rows without a pair must stop here, because typeid of a dereferenced null pointer throws
    // std::bad_typeid.
    if (!c.kinematics) {
      EXPECT_EQ(direct, nullptr);
      continue;
    }
    ASSERT_NE(direct, nullptr);
    // typeid of the dereferenced pointer gives the dynamic type of the kinematics, so a class
    // derived from the expected one would fail as well.
    EXPECT_EQ(typeid(*direct), *c.kinematics);
  }
  // The contours answer with the table.
  FlexibleBand band("band");
  Contour1sFlexible line("line");
  Contour1sNeutralFactory one("one");
  Contour2sNeutralFactory two("two");
  FlexibleContour nurbs("nurbs");
  NurbsDisk2s disk("disk");
  // Most of these contours are not part of the pair they are asked about: the disk, for example,
  // still has to answer for a point and a band. The answer depends on the two types passed in, not
  // on the contour asked.
  for (Jorvak::Contour *c : std::initializer_list<Jorvak::Contour *>{&band, &line, &one, &two, &nurbs, &disk}) {
    std::unique_ptr<Jorvak::ContactKinematics> k(c->findContactPairingWith(typeid(Jorvak::Point), typeid(band)));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(typeid(*k), typeid(Jorvak::ContactKinematicsPointExtrusion));
    // The same two types in reverse order give nothing, even when the band itself is asked.
    std::unique_ptr<Jorvak::ContactKinematics> none(c->findContactPairingWith(typeid(band), typeid(Jorvak::Point)));
    EXPECT_EQ(none, nullptr);
  }
}

// A contact asks its first contour with (first, second), then its second with (second,
// first), then its first with (second, first): a band named first still gets the circle's
// pair, from the third question.
TEST(FlexiblePairing, ABandNamedFirstGetsTheCirclePair) {
  FlexibleBand band("band");
  Jorvak::Circle circle("circle");
  EXPECT_EQ(std::unique_ptr<Jorvak::ContactKinematics>(band.findContactPairingWith(typeid(band), typeid(circle))), nullptr);
  // The kernel's circle finds no pair for the module's band, so this null is what makes the third
  // question necessary.
  EXPECT_EQ(std::unique_ptr<Jorvak::ContactKinematics>(circle.findContactPairingWith(typeid(circle), typeid(band))),
            nullptr);
  // The contour asked is the same as in the first question; only the arguments are swapped, which
  // now matches the table's row with the circle first and the band second.
  std::unique_ptr<Jorvak::ContactKinematics> third(band.findContactPairingWith(typeid(circle), typeid(band)));
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(typeid(*third), typeid(ContactKinematicsCircleFlexibleBand));
}

} // namespace
