// The gaps and frames of a node set of 12 nodes on a plane, per contact point, against the
// kernel's point–plane pair on the same 12 positions (one point each), in the same binary.
// The nodes' positions are evaluated once; what is timed is the contact kinematics.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "kernel/contact_kinematics/point_flat.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "modules/flexiblebody/contours/nodes_contacts.h"
#include "modules/flexiblebody/contours/nodes_contour.h"
#include "modules/flexiblebody/tests/test_bodies.h"
#include "testsupport/contact_point_fixture.h"
#include "testsupport/kernel_test_objects.h"

namespace {

// Both benchmarks update the gaps of n contact points against a plane shifted to y = -0.3. The
// first makes one updateg call for the whole node set, the second makes n calls on separate
// point-plane pairs. Each reports n items per iteration, which makes the rates comparable per
// contact point.
constexpr int n = 12;

void nodeSetOnPlane(benchmark::State &state) {
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  auto *body = new flexiblebody_test::ChainBody("chain", n, 1, 1);
  auto *nodes = new JorvakFlexibleBody::NodesContour("N");
  std::vector<int> numbers(n);
  // Node numbers start at 1, while evalPosition below takes the index from 0.
  for (int i = 0; i < n; ++i) numbers[i] = i + 1;
  nodes->setNodes(numbers);
  body->addContour(nodes);
  sys->addObject(body);
  sys->initialize();
  jorvak_test::UniformBody base;
  base.r0 = jorvak_test::vec3(0, -0.3, 0);
  base.at(0);
  Jorvak::Plane plane("plane", &base.frame);
  JorvakFlexibleBody::ContactKinematicsNodesPlane k;
  k.assignContours(nodes, &plane);
  std::vector<jorvak_test::TestContactPoint> points(n);
  // Must run before the timed loop, otherwise the first updateg would include evaluating the
  // positions.
  for (int i = 0; i < n; ++i) nodes->evalPosition(i);
  for (auto _ : state) {
    k.updateg(points);
    benchmark::DoNotOptimize(points[n - 1].gap);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void kernelPointsOnPlane(benchmark::State &state) {
  jorvak_test::UniformBody base;
  base.r0 = jorvak_test::vec3(0, -0.3, 0);
  base.at(0);
  Jorvak::Plane plane("plane", &base.frame);
  // Each contour keeps the address of its body's frame and each pair is given its contour's
  // address. Holding them through unique_ptr keeps these addresses fixed while the vectors grow.
  std::vector<std::unique_ptr<jorvak_test::UniformBody>> bodies;
  std::vector<std::unique_ptr<Jorvak::Point>> pointContours;
  std::vector<std::unique_ptr<Jorvak::ContactKinematicsPointPlane>> pairs;
  std::vector<std::vector<jorvak_test::TestContactPoint>> points(n);
  for (int i = 0; i < n; ++i) {
    bodies.push_back(std::make_unique<jorvak_test::UniformBody>());
    bodies.back()->r0 = jorvak_test::vec3(i, 0, 0);
    bodies.back()->at(0);
    pointContours.push_back(std::make_unique<Jorvak::Point>("P", &bodies.back()->frame));
    pairs.push_back(std::make_unique<Jorvak::ContactKinematicsPointPlane>());
    pairs.back()->assignContours(std::vector<Jorvak::Contour *>{pointContours.back().get(), &plane});
    // updateg takes a vector of contact points, so each pair gets its own vector of length one.
    points[i] = std::vector<jorvak_test::TestContactPoint>(1);
  }
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) pairs[i]->updateg(points[i]);
    benchmark::DoNotOptimize(points[n - 1][0].gap);
  }
  // One iteration covers all pairs, hence the factor n, as for the node set.
  state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(nodeSetOnPlane);
BENCHMARK(kernelPointsOnPlane);
