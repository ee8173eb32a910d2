// A circle of radius 1 about z against a band on a straight beam along x (band nodes at
// s = 0 … N − 1): the single contacts per node and segment, the roles of the contours, the
// gaps and frames of node and segment contacts, and the open gaps of points outside, too
// deep, at the centre and of a segment without a touching point.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "kernel/bodies/rigid_body.h"
#include "kernel/contours/circle.h"
#include "kernel/functions/force/regularized_force_laws.h"
#include "kernel/functions/kinematic/translation_along_axis.h"
#include "kernel/laws/regularized_laws.h"
#include "kernel/links/contact.h"
#include "modules/flexiblebody/ancf/flexible_body_1s21_ancf.h"
#include "modules/flexiblebody/contours/circle_band_contacts.h"
#include "modules/flexiblebody/contours/contact_pairing_flexible.h"
#include "modules/flexiblebody/contours/flexible_band.h"
#include "modules/flexiblebody/contours/tests/sloped_beam.h"
#include "testsupport/contact_point_fixture.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"

using namespace JorvakFlexibleBody;
using jorvak_test::vec3;
using talvix::Vec3;

namespace {

struct BandAndCircle {
  explicit BandAndCircle(int N, const Vec3 &centre) {
    line = new Contour1sFlexible("line");
    beam.addContour(line);
    band = new FlexibleBand("band");
    std::vector<double> nodes(N);
    for (int i = 0; i < N; ++i) nodes[i] = i;
    band->setEtaNodes(nodes);
    line->setEtaNodes(nodes);
    band->setCarrierContour(line);
    band->setWidth(0.1);
    beam.addContour(band);
    body.r0 = centre;
    body.at(0);
    circle = std::make_unique<Jorvak::Circle>("circle", 1, true, &body.frame);
  }
  contours_test::SlopedBeam beam;
  Contour1sFlexible *line;
  FlexibleBand *band;
  jorvak_test::UniformBody body;
  std::unique_ptr<Jorvak::Circle> circle;
};

TEST(CircleFlexibleBand, ContactsPerNodeAndSegment) {
  const struct {
    int N, contacts;
  } cases[] = {{5, 9}, {1, 1}, {0, -1}};
  for (const auto &c : cases) {
    BandAndCircle m(c.N, vec3(0, 1.2, 0));
    // The three info lines: contacts, contact points per node, nodes.
    std::shared_ptr<bool> active;
    std::shared_ptr<std::ostream> saved;
    talvix::Atom probe;
    probe.getMessageStream(talvix::Atom::Info, active, saved);
    auto text = std::make_shared<std::ostringstream>();
    talvix::Atom::setCurrentMessageStream(talvix::Atom::Info, std::make_shared<bool>(true), text);
    std::unique_ptr<Jorvak::ContactKinematics> k(findContactPairingFlexible(typeid(Jorvak::Circle), typeid(FlexibleBand)));
    talvix::Atom::setCurrentMessageStream(talvix::Atom::Info, active, saved);
    ASSERT_NE(k, nullptr);
    k->assignContours(m.circle.get(), m.band);
    EXPECT_EQ(k->getMaximumNumberOfContacts(), c.contacts);
    EXPECT_EQ(text->str(), std::to_string(c.contacts) + "\n1\n" + std::to_string(c.N) + "\n");
    EXPECT_EQ(static_cast<ContactKinematicsCircleFlexibleBand *>(k.get())->getSubKinematics().size(),
              static_cast<size_t>(std::max(c.contacts, 0)));
  }
  BandAndCircle m(3, vec3(0, 1.2, 0));
  ContactKinematicsCircleFlexibleBand k;
  k.assignContours(m.band, m.circle.get());
  EXPECT_EQ(k.getCircleIndex(), 1);
}

// Circle centre (0.5, 1.2): nodes 0 and 1 at 1.3 from it (gap 0.3), segment 0 touches at
// s = 0.5 (gap 0.2); nodes 2 … 4 and segments beyond have no touching point or lie farther.
TEST(CircleFlexibleBand, GapsAndFramesOfNodesAndSegments) {
  BandAndCircle m(5, vec3(0.5, 1.2, 0));
  ContactKinematicsCircleFlexibleBand k;
  k.assignContours(m.circle.get(), m.band);
  std::vector<jorvak_test::TestContactPoint> points(9);
  for (auto &p : points) p.gap = -7;  // a stale value that must not survive
  k.updateg(points);
  EXPECT_NEAR(points[0].gap, std::sqrt(0.25 + 1.44) - 1, 1e-14);
  EXPECT_NEAR(points[1].gap, std::sqrt(0.25 + 1.44) - 1, 1e-14);
  EXPECT_NEAR(points[5].gap, 0.2, 1e-9);                                                 // segment 0
  EXPECT_NEAR(points[5].frame[1].getEta(), 0.5, 1e-9);                                    // on the band
  EXPECT_NEAR(points[5].frame[1].getXi(), 0, 1e-15);
  Vec3 Pc = points[5].frame[0].getPosition(false);
  EXPECT_NEAR(Pc(0), 0.5, 1e-9);
  EXPECT_NEAR(Pc(1), 0.2, 1e-9);
  for (int j = 1; j < 4; ++j) EXPECT_EQ(points[5 + j].gap, 1) << "segment " << j;  // no touching point
  // Node 0: the circle's point on the line from its centre to the node, in its plane.
  Pc = points[0].frame[0].getPosition(false);
  const double l = std::sqrt(0.25 + 1.44);
  EXPECT_NEAR(Pc(0), 0.5 - 0.5 / l, 1e-14);
  EXPECT_NEAR(Pc(1), 1.2 - 1.2 / l, 1e-14);
  EXPECT_EQ(points[0].frame[1].getXi(), 0);
}

TEST(CircleFlexibleBand, OpenGapsWhereThereIsNoContact) {
  const struct {
    Vec3 centre;
    double gap;
  } cases[] = {
      {vec3(0, 1.2, 0), 0.2},     // in the circle's plane, 1.2 from the centre
      {vec3(0, 0.995, 0), -0.005}, // within the thickness (0.01)
      {vec3(0, 0.9, 0), 1},       // deeper than the thickness
      {vec3(0, 0, 0), 1},         // at the centre: no normal
  };
  for (const auto &c : cases) {
    BandAndCircle m(1, c.centre);
    ContactKinematicsCircleNode k(0);
    k.assignContours(m.circle.get(), m.band);
    jorvak_test::TestContactPoint p;
    k.updateg(p);
    EXPECT_NEAR(p.gap, c.gap, 1e-14) << c.centre(1);
  }
  // A node outside the band's width: the circle's axis crosses the band, so the contact
  // point moves across it by xi (here 0.2 > 0.05).
  BandAndCircle m(1, vec3(0, 1.2, -0.2));
  ContactKinematicsCircleNode k(0);
  k.assignContours(m.circle.get(), m.band);
  jorvak_test::TestContactPoint p;
  k.updateg(p);
  EXPECT_EQ(p.gap, 1);
}

class CircleOnBeamTest : public jorvak_test::KernelTempDirTest {};

// A disk of 1 kg (radius 0.5) moving down at 1 m/s onto the band of a free, heavy (20 t)
// planar beam along x, between two of its nodes, under a penalty law of stiffness c, no
// gravity, the band named first: the contact lasts half a period π·√(m/c) and the disk
// leaves at its arrival speed. The disk starts 1 cm above the band, and the band is thick
// (deeper penetrations open the gap): an integrator's first steps, long while nothing acts,
// must not carry the disk past the thickness before the contact is felt.
TEST_F(CircleOnBeamTest, PenaltyContactLastsHalfAPeriod) {
  for (auto type : {talvix::Atom::Info, talvix::Atom::Status})
    talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  auto *disk = new Jorvak::RigidBody("disk");
  disk->setMass(1);
  talvix::SymMat3 I;
  I(0, 0) = I(1, 1) = I(2, 2) = 1;
  disk->setInertiaTensor(I);
  disk->setTranslation(static_cast<Jorvak::Function<Vec3(talvix::VecV)> *>(new Jorvak::TranslationAlongYAxis<talvix::VecV>));
  disk->setGeneralizedInitialPosition(0.51);
  disk->setGeneralizedInitialVelocity(-1);
  auto *F = new Jorvak::FixedRelativeFrame("F", vec3(0.8, 0, 0), talvix::SqrMat3(talvix::EYE));
  disk->addFrame(F);
  auto *circle = new Jorvak::Circle("circle", 0.5, true, F);
  disk->addContour(circle);
  sys->addObject(disk);

  auto *beam = new FlexibleBody1s21ANCF("beam", true);
  beam->setLength(2);
  beam->setNumberElements(4);
  beam->setYoungsModulus(1e7);
  beam->setCrossSectionArea(0.01);
  beam->setMomentsInertia(1e-4);
  beam->setDensity(1e6);
  beam->initRelaxed(0);
  auto *line = new Contour1sFlexible("line");
  auto *band = new FlexibleBand("band");
  band->setEtaNodes({0, 0.5, 1, 1.5, 2});
  line->setEtaNodes({0, 0.5, 1, 1.5, 2});
  band->setCarrierContour(line);
  band->setWidth(0.1);
  band->setThickness(0.1);
  beam->addContour(line);
  beam->addContour(band);
  sys->addObject(beam);

  const double c = 1e5;
  auto *contact = new Jorvak::Contact("contact");
  contact->connect(band, circle);
  contact->setNormalForceLaw(
      new Jorvak::RegularizedUnilateralConstraint(new Jorvak::LinearRegularizedUnilateralConstraint(c, 0)));
  sys->addLink(contact);
  sys->initialize();
  ASSERT_EQ(contact->getNumberOfContacts(), 9);
  jorvak_test::runDOPRI5(*sys, 0.05, 1e-5, 1e-10);
  // The disk's centre crosses 0.5 on arrival and on departure.
  double tIn = -1, tOut = -1;
  const auto &rows = sys->rows;
  for (size_t k = 1; k < rows.size(); ++k) {
    const double y0 = rows[k - 1].z[0] - 0.5, y1 = rows[k].z[0] - 0.5;
    const double t = rows[k - 1].t + (rows[k].t - rows[k - 1].t) * y0 / (y0 - y1);
    if (y0 > 0 && y1 <= 0 && tIn < 0) tIn = t;
    if (y0 < 0 && y1 >= 0 && tIn > 0 && tOut < 0) tOut = t;
  }
  const double period = M_PI * std::sqrt(1 / c);
  EXPECT_NEAR(tIn, 0.01, 1e-6);
  EXPECT_NEAR(tOut - tIn, period, 1e-3 * period);
  // The speed after the departure, from the positions of the last rows.
  const auto &a = rows[rows.size() - 11], &b = rows.back();
  EXPECT_NEAR((b.z[0] - a.z[0]) / (b.t - a.t), 1, 1e-3);
}

} // namespace
