// Generalized friction and clutch: regularized friction brakes a slider at μ·laN/m (also
// through a clutch, whatever its engagement), a released set-valued clutch lets it run
// free, the event flags and sizes of the set-valued form, and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "kernel/functions/constant_function.h"
#include "kernel/functions/linear_function.h"
#include "kernel/functions/force/regularized_force_laws.h"
#include "kernel/laws/planar_friction.h"
#include "kernel/laws/regularized_laws.h"
#include "kernel/links/generalized_friction.h"
#include "link_test_util.h"

using namespace Jorvak;
using namespace links_test;
using talvix::Vec;

namespace {

constexpr double mu = 0.3, N = 9.81, v0 = 2;

FrictionForceLaw *regularizedCoulomb() {
  return new RegularizedPlanarFriction(new LinearRegularizedCoulombFriction(mu, 0.01));
}

// A friction link on the slider M (mass 1, moving at v0), or a clutch with engagement e.
template <class L>
L *friction(RigidBody *M, FrictionForceLaw *law, FrictionImpactLaw *impact = nullptr) {
  auto *f = new L("F");
  f->setGeneralizedFrictionForceLaw(law);
  if (impact) f->setGeneralizedFrictionImpactLaw(impact);
  f->setGeneralizedNormalForceFunction(new ConstantFunction<double(double)>(N));
  f->connect(M);
  return f;
}

std::unique_ptr<jorvak_test::EventSystem> slidingMass(Link *(*make)(RigidBody *)) {
  auto sys = makeSystem();
  RigidBody *M = slider("M", 1, 0, v0);
  sys->addObject(M);
  sys->addLink(make(M));
  return sys;
}

class GeneralizedFrictionTest : public jorvak_test::KernelTempDirTest {};

// v = v0 − μ·N·t until the slider stops (at 0.6795786612 s), then it stays at rest.
TEST_F(GeneralizedFrictionTest, RegularizedFrictionBrakesTheSlider) {
  Link *(*const variants[])(RigidBody *) = {
      [](RigidBody *M) -> Link * { return friction<GeneralizedFriction>(M, regularizedCoulomb()); },
      [](RigidBody *M) -> Link * {
        auto *c = friction<GeneralizedClutch>(M, regularizedCoulomb());
        c->setEngagementFunction(new ConstantFunction<double(double)>(-1));
        return c;
      },
  };
  for (auto make : variants) {
    auto sys = slidingMass(make);
    sys->initialize();
    jorvak_test::runDOPRI5(*sys, 1, 0.125, 1e-10);
    ASSERT_EQ(sys->rows.size(), 9u);
    for (const auto &row : sys->rows) {
      if (row.t < 0.67) {
        EXPECT_NEAR(row.z[1], v0 - mu * N * row.t, 1e-8) << row.t;
        EXPECT_NEAR(row.z[0], v0 * row.t - mu * N * row.t * row.t / 2, 1e-8) << row.t;
      }
    }
    EXPECT_NEAR(sys->rows.back().z[1], 0, 1e-6);
    EXPECT_NEAR(v0 / (mu * N), 0.6795786612, 1e-10);
  }
}

// A set-valued clutch that is released from the start transmits nothing.
TEST_F(GeneralizedFrictionTest, ReleasedClutchRunsFree) {
  GeneralizedClutch *c = nullptr;
  auto sys = makeSystem();
  RigidBody *M = slider("M", 1, 0, v0);
  sys->addObject(M);
  c = friction<GeneralizedClutch>(M, new PlanarCoulombFriction(mu), new PlanarCoulombImpact(mu));
  c->setEngagementFunction(new ConstantFunction<double(double)>(-1));
  sys->addLink(c);
  sys->initialize();
  jorvak_test::runDOPRI5(*sys, 1, 0.25, 1e-10);
  EXPECT_EQ(c->getgActive(), 0);
  EXPECT_EQ(c->getlaSize(), 0);
  for (const auto &row : sys->rows) EXPECT_NEAR(row.z[0], v0 * row.t, 1e-10) << row.t;
  EXPECT_FALSE(c->isActive());
}

// The set-valued friction while sliding: flags, the sliding force against the motion, the
// stop entry and the sizes by level; the stages it does not know end in "Internal error".
TEST_F(GeneralizedFrictionTest, SetValuedFlagsAndSizes) {
  GeneralizedFriction *f = nullptr;
  auto sys = makeSystem();
  RigidBody *M = slider("M", 1, 0, v0);
  sys->addObject(M);
  f = friction<GeneralizedFriction>(M, new PlanarCoulombFriction(mu), new PlanarCoulombImpact(mu));
  sys->addLink(f);
  sys->initialize();
  sys->getState() = sys->evalz0();
  sys->resetUpToDate();
  EXPECT_TRUE(f->isSetValued());
  EXPECT_TRUE(f->isSingleValued());
  EXPECT_EQ(f->getsvSize(), 1);
  f->checkActive(1);
  EXPECT_EQ(f->getgdActive(), 1);
  f->checkActive(2);  // moving at v0: not sticking
  EXPECT_EQ(f->getgdActive(), 0);
  EXPECT_EQ(f->getgddActive(), 0);
  EXPECT_EQ(f->getgdDir(), 1);
  EXPECT_NEAR(f->evalGeneralizedForce()(0), -mu * N, 1e-12);
  f->calclaSize(3);
  EXPECT_EQ(f->getlaSize(), 0);
  f->calclaSize(2);
  EXPECT_EQ(f->getlaSize(), 1);
  f->calcrFactorSize(3);
  EXPECT_EQ(f->getrFactorSize(), 0);
  f->calccorrSize(4);
  EXPECT_EQ(f->getcorrSize(), 0);
  EXPECT_FALSE(f->gActiveChanged());
  f->checkActive(6);  // sliding becomes sticking
  EXPECT_EQ(f->getgdActive(), 1);
  EXPECT_EQ(f->getgddActive(), 1);
  for (const auto &op : std::vector<std::function<void()>>{
           [&] { f->checkActive(9); }, [&] { f->calclaSize(6); }, [&] { f->calccorrSize(3); },
           [&] { f->updatecorr(5); }})
    EXPECT_EQ(errorOf(op), "Internal error");
  EXPECT_EQ(errorOf([&] { f->solveConstraintsGaussSeidel(); }),
            "(Link::solveConstraintsGaussSeidel): Not implemented.");

  // A clutch engaged at the start reports its first change.
  auto *c = new GeneralizedClutch("C");
  EXPECT_TRUE(c->gActiveChanged());
  EXPECT_FALSE(c->gActiveChanged());
  delete c;
}

class GeneralizedFrictionWarnings : public WarningsTest {};

// A normal force below zero is warned of once, at the friction element, with the time and the
// value of its first evaluation below zero: laN = a0 + a1 t on the sliding mass over 1 s.
TEST_F(GeneralizedFrictionWarnings, NormalForceBelowZeroIsWarnedOfOnce) {
  const struct {
    const char *what;
    double a0, a1;
    bool warned;
  } cases[] = {
      {"below zero from the start", -N, 0, true},
      {"crossing zero at 0.5 s", N, -2 * N, true},
      {"above zero throughout", N, 0, false},
      {"zero", 0, 0, false},
  };
  const std::string head = "The normal force of the friction is below zero at t = ";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    warnings->str("");
    auto sys = slidingMass([](RigidBody *M) -> Link * { return friction<GeneralizedFriction>(M, regularizedCoulomb()); });
    auto *f = static_cast<GeneralizedFriction *>(sys->getLinks()[0]);
    f->setGeneralizedNormalForceFunction(new LinearFunction<double(double)>(c.a0, c.a1));
    sys->initialize();
    jorvak_test::runDOPRI5(*sys, 1, 0.125, 1e-10);
    const std::string w = warnings->str();
    const auto at = w.find(head);
    if (!c.warned) {
      EXPECT_EQ(at, std::string::npos) << w;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << w;
    EXPECT_EQ(w.find(head, at + 1), std::string::npos) << "said twice: " << w;
    EXPECT_NE(w.find("Link[F]"), std::string::npos) << w;
    // The time and the value it names lie on the line laN(t) past its zero.
    std::istringstream rest(w.substr(at + head.size()));
    double t = -1, value = 0;
    char colon = 0;
    rest >> t >> colon >> value;
    EXPECT_EQ(colon, ':') << w;
    EXPECT_GE(t, c.a1 == 0 ? 0 : 0.5) << w;
    EXPECT_LT(value, 0) << w;
    EXPECT_NEAR(value, c.a0 + c.a1 * t, 1e-5 * N) << w;
  }
}

TEST_F(GeneralizedFrictionTest, Errors) {
  const struct {
    const char *what, *message;
    std::function<Link *(RigidBody *, RigidBody *)> make;
  } cases[] = {
      {"set-valued without impact law", "Friction impact law must be defined!",
       [](RigidBody *M, RigidBody *) { return friction<GeneralizedFriction>(M, new PlanarCoulombFriction(mu)); }},
      {"three dof", "rigid bodies must have 1 dof!",
       [](RigidBody *, RigidBody *P) { return friction<GeneralizedFriction>(P, regularizedCoulomb()); }},
      {"no law", "No friction force law is given!",
       [](RigidBody *M, RigidBody *) { return friction<GeneralizedFriction>(M, nullptr); }},
      {"no normal force", "No normal force function is given!",
       [](RigidBody *M, RigidBody *) {
         auto *f = friction<GeneralizedClutch>(M, regularizedCoulomb());
         f->setGeneralizedNormalForceFunction(nullptr);
         return f;
       }},
  };
  for (const auto &k : cases) {
    auto sys = makeSystem();
    RigidBody *M = slider("M", 1, 0), *P = freeMass("P", 1, Vec(3), Vec(3));
    sys->addObject(M);
    sys->addObject(P);
    sys->addLink(k.make(M, P));
    try {
      sys->initialize();
      ADD_FAILURE() << k.what;
    } catch (const JorvakError &e) {
      EXPECT_EQ(e.getErrorMessage(), k.message) << k.what;
      EXPECT_NE(std::string(e.what()).find("Link[F]"), std::string::npos) << e.what();
    }
  }
  const std::string law = "<j:generalizedFrictionForceLaw><j:PlanarCoulombFriction><j:frictionCoefficient>1"
                          "</j:frictionCoefficient></j:PlanarCoulombFriction></j:generalizedFrictionForceLaw>";
  const std::string normal =
      "<j:generalizedNormalForceFunction><j:ConstantFunction><j:a0>1</j:a0></j:ConstantFunction>"
      "</j:generalizedNormalForceFunction>";
  const struct {
    std::string xml;
    const char *missing;
  } reads[] = {
      {"<j:GeneralizedFriction name='F' @J@><j:connect ref='a'/>" + normal + "</j:GeneralizedFriction>",
       "generalizedFrictionForceLaw"},
      {"<j:GeneralizedClutch name='F' @J@><j:connect ref='a'/>" + law + "</j:GeneralizedClutch>",
       "generalizedNormalForceFunction"},
  };
  for (const auto &r : reads) {
    const std::string message = errorOf([&] { delete ObjectFactory::createAndInit<Link>(parse(r.xml)); });
    EXPECT_NE(message.find(std::string("The required element '") + r.missing + "' is missing"), std::string::npos)
        << message;
  }
}

}  // namespace
