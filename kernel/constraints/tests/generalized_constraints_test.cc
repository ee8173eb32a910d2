// The generalized constraints: the position constraint with every function that has a second
// derivative, with and without an independent body; the velocity and acceleration
// constraints integrated by DOPRI5 (the modulo acceleration, a state-dependent velocity);
// the connection and the gear; the constraint base's initial state and state data set.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "constraint_test_util.h"
#include "kernel/constraints/generalized_acceleration_constraint.h"
#include "kernel/constraints/generalized_connection_constraint.h"
#include "kernel/constraints/generalized_gear_constraint.h"
#include "kernel/constraints/generalized_position_constraint.h"
#include "kernel/constraints/generalized_velocity_constraint.h"
#include "kernel/links/rigid_body_link.h"
#include "timeseries/file.h"

using namespace Jorvak;
using namespace constraints_test;
using talvix::MatV;
using talvix::Vec;
using talvix::Vec3;
using talvix::VecV;

namespace {

class GeneralizedConstraintTest : public jorvak_test::KernelTempDirTest {
 protected:
  // The function that the XML text of one function element describes.
  template <class Sig>
  Function<Sig> *function(const std::string &xml) {
    return ObjectFactory::createAndInit<Function<Sig>>(parse("<?xml version=\"1.0\"?>\n" + xml));
  }
};

std::string element(const std::string &name, const std::string &children) {
  return "<j:" + name + " @J@>" + children + "</j:" + name + ">";
}

} // namespace

// q, u and u̇ of the dependent body are f, f′ and f″ of every function that has a second
// derivative; JRel stays zero without an independent body.
TEST_F(GeneralizedConstraintTest, PositionFollowsEachDerivableFunction) {
  const double pi2 = 6.283185307179586, A = 0.7, fr = 1.3, ph = 0.2;
  const struct {
    std::string xml;
    std::function<double(double)> f, df, ddf;
  } cases[] = {
      {element("ConstantFunction", "<j:a0>2.5</j:a0>"), [](double) { return 2.5; }, [](double) { return 0.; },
       [](double) { return 0.; }},
      {element("IdentityFunction", ""), [](double t) { return t; }, [](double) { return 1.; },
       [](double) { return 0.; }},
      {element("LinearFunction", "<j:a0>1</j:a0><j:a1>-3</j:a1>"), [](double t) { return 1 - 3 * t; },
       [](double) { return -3.; }, [](double) { return 0.; }},
      {element("QuadraticFunction", "<j:a0>1</j:a0><j:a1>2</j:a1><j:a2>-0.5</j:a2>"),
       [](double t) { return 1 + 2 * t - 0.5 * t * t; }, [](double t) { return 2 - t; }, [](double) { return -1.; }},
      {element("SinusoidalFunction",
               "<j:amplitude>0.7</j:amplitude><j:frequency>1.3</j:frequency><j:phase>0.2</j:phase>"
               "<j:offset>0.1</j:offset>"),
       [=](double t) { return A * std::sin(pi2 * fr * t + ph) + 0.1; },
       [=](double t) { return A * pi2 * fr * std::cos(pi2 * fr * t + ph); },
       [=](double t) { return -A * pi2 * fr * pi2 * fr * std::sin(pi2 * fr * t + ph); }},
      {element("PolynomFunction", "<j:coefficients>[1;-2;0.5;0.25]</j:coefficients>"),
       [](double t) { return 1 - 2 * t + 0.5 * t * t + 0.25 * t * t * t; },
       [](double t) { return -2 + t + 0.75 * t * t; }, [](double t) { return 1 + 1.5 * t; }},
  };
  for (const auto &c : cases) {
    auto sys = makeSystem();
    sys->addObject(body("Free", Motion::alongX));  // a state of its own, so the system integrates
    RigidBody *d = body("D", Motion::alongX);
    sys->addObject(d);
    auto *con = new GeneralizedPositionConstraint("P");
    con->setDependentRigidBody(d);
    con->setConstraintFunction(function<VecV(double)>(c.xml));
    sys->addConstraint(con);
    sys->initialize();
    sys->evalz0();
    EXPECT_EQ(con->getConstraintFunction()->getName(), "Constraint");
    for (double t : {0.0, 0.37, 1.9}) {
      at(*sys, t);
      EXPECT_NEAR(d->evalGeneralizedPosition()(0), c.f(t), 1e-12) << c.xml << " t=" << t;
      EXPECT_NEAR(d->evalGeneralizedVelocity()(0), c.df(t), 1e-12) << c.xml << " t=" << t;
      EXPECT_NEAR(d->evalGeneralizedAcceleration()(0), c.ddf(t), 1e-12) << c.xml << " t=" << t;
      const MatV &J = d->evalJRel();
      for (int k = 0; k < J.cols(); ++k) EXPECT_EQ(J(0, k), 0) << c.xml;
    }
  }
}

// A function without a second derivative makes the acceleration update fail with the
// function's own error; positions and velocities still follow it.
TEST_F(GeneralizedConstraintTest, PositionWithoutSecondDerivative) {
  auto sys = makeSystem();
  RigidBody *d = body("D", Motion::alongX);
  sys->addObject(d);
  auto *con = new GeneralizedPositionConstraint("P");
  con->setDependentRigidBody(d);
  con->setConstraintFunction(function<VecV(double)>(
      element("FourierFunction", "<j:frequency>1</j:frequency><j:a>[1]</j:a><j:b>[0]</j:b>")));
  sys->addConstraint(con);
  sys->initialize();
  sys->evalz0();
  at(*sys, 0);
  EXPECT_DOUBLE_EQ(d->evalGeneralizedPosition()(0), 1);
  EXPECT_EQ(errorOf([&] { d->evalJRel(); }), "parDerParDer must be overloaded by derived class.");
}

// With an independent body: q = f + q_i, u = f′ + u_i, the leading block of JRel is the
// independent body's, so the acceleration is u̇_i + f″. Both bodies have mass 1: under the
// force 2 along x, (1 + 1)·u̇_i + f″ = 2·2, so u̇_i = 0.5.
TEST_F(GeneralizedConstraintTest, PositionOverIndependentBody) {
  Vec3 g;
  g(0) = 2;
  auto sys = makeSystem(g);
  RigidBody *i = body("I", Motion::alongX, 1, 1, Vec({0.5}), Vec({0.3}));
  RigidBody *d = body("D", Motion::alongX);
  sys->addObject(i);
  sys->addObject(d);
  auto *con = new GeneralizedPositionConstraint("P");
  con->setDependentRigidBody(d);
  con->setIndependentRigidBody(i);
  con->setConstraintFunction(function<VecV(double)>(element("QuadraticFunction", "<j:a2>1.5</j:a2>")));
  sys->addConstraint(con);
  sys->initialize();
  sys->evalz0();
  at(*sys, 2);
  EXPECT_NEAR(d->evalGeneralizedPosition()(0), 0.5 + 6, 1e-14);
  EXPECT_NEAR(d->evalGeneralizedVelocity()(0), 0.3 + 6, 1e-14);
  const MatV &Jd = d->evalJRel(), &Ji = i->evalJRel();
  ASSERT_EQ(Jd.cols(), Ji.cols());
  for (int k = 0; k < Ji.cols(); ++k) EXPECT_EQ(Jd(0, k), Ji(0, k));
  EXPECT_NEAR(i->evalGeneralizedAcceleration()(0), 0.5, 1e-14);
  EXPECT_NEAR(d->evalGeneralizedAcceleration()(0), 0.5 + 3, 1e-14);
}

// The acceleration t mod 1, integrated twice from rest: v(2.5) = 1.125, q(2.5) = 1.3541666667.
TEST_F(GeneralizedConstraintTest, AccelerationModulo) {
  auto sys = makeSystem();
  RigidBody *d = body("D", Motion::alongX);
  sys->addObject(d);
  auto *con = new GeneralizedAccelerationConstraint("A");
  con->setDependentRigidBody(d);
  con->setConstraintFunction(function<VecV(double)>(element("ModuloFunction", "<j:denominator>1</j:denominator>")));
  sys->addConstraint(con);
  sys->initialize();
  ASSERT_EQ(con->getxSize(), 2);
  jorvak_test::runDOPRI5(*sys, 2.5, 0.5, 1e-12);
  const auto &last = sys->rows.back();
  EXPECT_DOUBLE_EQ(last.t, 2.5);
  EXPECT_NEAR(last.z[0], 1.3541666667, 1e-9);
  EXPECT_NEAR(last.z[1], 1.125, 1e-9);
  EXPECT_NEAR(d->evalGeneralizedPosition()(0), 1.3541666667, 1e-9);
  EXPECT_NEAR(d->evalGeneralizedVelocity()(0), 1.125, 1e-9);
  EXPECT_NEAR(d->evalGeneralizedAcceleration()(0), 0.5, 1e-12);
}

// A constant acceleration c = −2 over an independent body from the initial state (1, 0):
// q_d − q_i = 1 + c·t²/2, u_d − u_i = c·t; j_d = c + j_i. The dependent body's inertia acts on
// the independent one (both of mass 1): 2·u̇_i + c = 0, so u̇_i = 1.
TEST_F(GeneralizedConstraintTest, AccelerationOverIndependentBody) {
  auto sys = makeSystem();
  RigidBody *i = body("I", Motion::alongX, 1, 1, Vec({0.25}), Vec({0.5}));
  RigidBody *d = body("D", Motion::alongX);
  sys->addObject(i);
  sys->addObject(d);
  auto *con = new GeneralizedAccelerationConstraint("A");
  con->setDependentRigidBody(d);
  con->setIndependentRigidBody(i);
  con->setInitialState(VecV({1, 0}));
  con->setConstraintFunction(function<VecV(double)>(element("ConstantFunction", "<j:a0>-2</j:a0>")));
  sys->addConstraint(con);
  sys->initialize();
  jorvak_test::runDOPRI5(*sys, 1, 0.5, 1e-12);
  const double qi = 0.25 + 0.5 + 0.5, ui = 0.5 + 1;
  EXPECT_NEAR(i->evalGeneralizedPosition()(0), qi, 1e-10);
  EXPECT_NEAR(d->evalGeneralizedPosition()(0), qi + 1 - 1, 1e-10);
  EXPECT_NEAR(d->evalGeneralizedVelocity()(0), ui - 2, 1e-10);
  EXPECT_NEAR(d->evalGeneralizedAcceleration()(0), 1 - 2, 1e-12);
}

// A state-dependent velocity u = −x: x(t) = x0·e^(−t), j_d = g′(x)·g(x) = x.
TEST_F(GeneralizedConstraintTest, VelocityOfTheState) {
  auto sys = makeSystem();
  RigidBody *d = body("D", Motion::alongX);
  sys->addObject(d);
  auto *con = new GeneralizedVelocityConstraint("V");
  con->setDependentRigidBody(d);
  con->setInitialState(VecV({2}));
  con->setConstraintFunction(function<VecV(VecV)>(element("LinearFunction", "<j:a1>-1</j:a1>")));
  sys->addConstraint(con);
  sys->initialize();
  jorvak_test::runDOPRI5(*sys, 1, 0.5, 1e-12);
  const double x = 2 * std::exp(-1.0);
  EXPECT_NEAR(sys->rows.back().z[0], x, 1e-10);
  EXPECT_NEAR(d->evalGeneralizedPosition()(0), x, 1e-10);
  EXPECT_NEAR(d->evalGeneralizedVelocity()(0), -x, 1e-10);
  EXPECT_NEAR(d->getjRel()(0), x, 1e-10);
  EXPECT_NEAR(con->evalxd()(0), -x, 1e-10);
}

// A time-dependent velocity g = 3t over an independent body: q_d = q_i + x, u_d = g(t) + u_i,
// and the state integrates g. Momentum (masses 1): u̇_i + (u̇_i + 3) = 0, so u̇_i = −1.5.
TEST_F(GeneralizedConstraintTest, VelocityOfTimeOverIndependentBody) {
  auto sys = makeSystem();
  RigidBody *i = body("I", Motion::alongX, 1, 1, Vec({1}), Vec({0.5}));
  RigidBody *d = body("D", Motion::alongX);
  sys->addObject(i);
  sys->addObject(d);
  auto *con = new GeneralizedVelocityConstraint("V");
  con->setDependentRigidBody(d);
  con->setIndependentRigidBody(i);
  con->setConstraintFunction(function<VecV(double)>(element("LinearFunction", "<j:a1>3</j:a1>")));
  sys->addConstraint(con);
  sys->initialize();
  jorvak_test::runDOPRI5(*sys, 2, 1, 1e-12);
  EXPECT_NEAR(sys->rows.back().z.back(), 6, 1e-10);
  const double qi = 1 + 0.5 * 2 - 0.75 * 4, ui = 0.5 - 1.5 * 2;
  EXPECT_NEAR(d->evalGeneralizedPosition()(0), qi + 6, 1e-10);
  EXPECT_NEAR(d->evalGeneralizedVelocity()(0), ui + 6, 1e-10);
  EXPECT_NEAR(d->evalGeneralizedAcceleration()(0), -1.5 + 3, 1e-12);
}

// The connection copies the independent body's coordinates, Jacobian and acceleration term.
TEST_F(GeneralizedConstraintTest, ConnectionCopiesTheIndependentBody) {
  Vec3 g;
  g(0) = -1.5;
  auto sys = makeSystem(g);
  RigidBody *i = body("I", Motion::alongX, 1, 1, Vec({0.3}), Vec({-2}));
  RigidBody *d = body("D", Motion::alongX);
  sys->addObject(i);
  sys->addObject(d);
  auto *con = new GeneralizedConnectionConstraint("C");
  con->setDependentRigidBody(d);
  con->setIndependentRigidBody(i);
  sys->addConstraint(con);
  sys->initialize();
  sys->evalz0();
  at(*sys, 0);
  EXPECT_EQ(d->evalGeneralizedPosition()(0), 0.3);
  EXPECT_EQ(d->evalGeneralizedVelocity()(0), -2);
  EXPECT_EQ(d->evalJRel()(0, 0), 1);
  EXPECT_NEAR(d->evalGeneralizedAcceleration()(0), -1.5, 1e-14);
}

// The gear: q_d = 2·q_1 − 0.5·q_2, likewise u, J and j; the same input twice counts twice.
TEST_F(GeneralizedConstraintTest, GearSumsTheInputs) {
  Vec3 g;
  g(0) = 1;
  auto sys = makeSystem(g);
  RigidBody *in1 = body("In1", Motion::alongX, 1, 1, Vec({0.5}), Vec({1}));
  RigidBody *in2 = body("In2", Motion::alongX, 2, 1, Vec({-1}), Vec({4}));
  RigidBody *out = body("Out", Motion::alongX);
  for (RigidBody *b : {in1, in2, out}) sys->addObject(b);
  auto *gear = new GeneralizedGearConstraint("G");
  gear->setDependentRigidBody(out);
  gear->addIndependentRigidBody(in1, 2);
  gear->addIndependentRigidBody(in2, -0.5);
  gear->addIndependentRigidBody(in1, 1);
  sys->addConstraint(gear);
  sys->initialize();
  sys->evalz0();
  at(*sys, 0);
  EXPECT_DOUBLE_EQ(out->evalGeneralizedPosition()(0), 3 * 0.5 + 0.5);
  EXPECT_DOUBLE_EQ(out->evalGeneralizedVelocity()(0), 3 * 1 - 2);
  const MatV &J = out->evalJRel(), &J1 = in1->evalJRel(), &J2 = in2->evalJRel();
  for (int k = 0; k < J.cols(); ++k) {
    const double j1 = k < J1.cols() ? J1(0, k) : 0, j2 = k < J2.cols() ? J2(0, k) : 0;
    EXPECT_DOUBLE_EQ(J(0, k), 3 * j1 - 0.5 * j2) << k;
  }
  // Gravity 1 along x on the masses 1, 2 and the output's 1 through r = (3, −0.5):
  // (diag(1, 2) + r·rᵀ)·a = (1, 2) + r.
  const double M11 = 10, M12 = -1.5, M22 = 2.25, b1 = 4, b2 = 1.5, det = M11 * M22 - M12 * M12;
  const double a1 = (M22 * b1 - M12 * b2) / det, a2 = (M11 * b2 - M12 * b1) / det;
  EXPECT_NEAR(in1->evalGeneralizedAcceleration()(0), a1, 1e-14);
  EXPECT_NEAR(out->evalGeneralizedAcceleration()(0), 3 * a1 - 0.5 * a2, 1e-14);
}

// The base: x from x0 when it was set, zero otherwise; a data set "x0" written and read back
// (in place when the size agrees, with a new size otherwise).
TEST_F(GeneralizedConstraintTest, InitialStateAndStateDataSet) {
  auto sys = makeSystem();
  RigidBody *d = body("D", Motion::alongX);
  sys->addObject(d);
  auto *con = new GeneralizedAccelerationConstraint("A");
  con->setDependentRigidBody(d);
  con->setConstraintFunction(function<VecV(double)>(element("ConstantFunction", "<j:a0>0</j:a0>")));
  sys->addConstraint(con);
  sys->initialize();
  EXPECT_FALSE(con->hasx0());
  sys->evalz0();
  EXPECT_EQ(con->getx()(0), 0);
  con->setx0(Vec({3, 4}));
  sys->evalz0();
  EXPECT_EQ(con->getx()(1), 4);
  {
    H5::File file("x0.jvkh5", H5::File::write);
    con->writez(&file);
    EXPECT_NE(errorOf([&] { con->writez(&file); }), "");
  }
  con->setx0(Vec({0, 0}));
  H5::File file("x0.jvkh5", H5::File::read);
  con->readz0(&file);
  EXPECT_EQ(con->getx0()(0), 3);
  con->setx0(Vec({0, 0, 0}));
  con->readz0(&file);
  EXPECT_EQ(con->getx0().size(), 2);
  con->setx0(Vec({1}));
  EXPECT_EQ(errorOf([&] { sys->evalz0(); }), "(Constraint::initz): size of x0 does not match, must be 2");
}

// With inverse kinetics on, each constraint hands its container one link named after its
// class and the constraint, with a bilateral law, no relative plots, the constraint's bodies
// and support frame; the functions stay the constraint's (their parent), renamed "Excitation".
TEST_F(GeneralizedConstraintTest, InverseKineticsLinks) {
  const struct {
    const char *kind, *link;
  } cases[] = {
      {"position", "GeneralizedPositionExcitation_C"}, {"velocity", "GeneralizedVelocityExcitation_C"},
      {"acceleration", "GeneralizedAccelerationExcitation_C"}, {"connection", "GeneralizedConnection_C"},
      {"gear", "GeneralizedGear_C"},
  };
  for (const auto &c : cases) {
    const std::string kind = c.kind;
    auto sys = makeSystem();
    RigidBody *i = body("I", Motion::alongX, 1, 1, Vec({0.5}), Vec({0.3}));
    RigidBody *d = body("D", Motion::alongX);
    sys->addObject(i);
    sys->addObject(d);
    MechanicalConstraint *con;
    FunctionBase *f = nullptr;
    if (kind == "gear") {
      auto *gear = new GeneralizedGearConstraint("C");
      gear->setDependentRigidBody(d);
      gear->addIndependentRigidBody(i, 2);
      con = gear;
    } else {
      GeneralizedDualConstraint *dual;
      if (kind == "position") {
        auto *p = new GeneralizedPositionConstraint("C");
        p->setConstraintFunction(function<VecV(double)>(element("LinearFunction", "<j:a1>1</j:a1>")));
        f = p->getConstraintFunction();
        dual = p;
      } else if (kind == "connection")
        dual = new GeneralizedConnectionConstraint("C");
      else {
        auto *s = kind == "velocity" ? static_cast<GeneralizedStateConstraint *>(new GeneralizedVelocityConstraint("C"))
                                     : new GeneralizedAccelerationConstraint("C");
        s->setConstraintFunction(function<VecV(double)>(element("ConstantFunction", "<j:a0>0</j:a0>")));
        f = s->getConstraintFunction();
        dual = s;
      }
      dual->setDependentRigidBody(d);
      dual->setIndependentRigidBody(i);
      dual->setSupportFrame(sys->getFrameI());
      con = dual;
    }
    sys->addConstraint(con);
    sys->setUpInverseKinetics();
    // The two bodies' own joints first, then the constraint's link.
    ASSERT_EQ(sys->getInverseKineticsLinks().size(), 3u) << kind;
    EXPECT_EQ(sys->getInverseKineticsLinks()[2]->getName(), c.link);
    sys->initialize();  // the links pass the set-up with the constraint's bodies and function
    auto *link = dynamic_cast<RigidBodyLink *>(sys->getInverseKineticsLinks()[2]);
    ASSERT_NE(link, nullptr) << kind;
    EXPECT_EQ(static_cast<MechanicalLink *>(link), con->getMechanicalLink()) << kind;
    EXPECT_FALSE(link->getPlotFeature(generalizedRelativePosition)) << kind;
    EXPECT_FALSE(link->getPlotFeature(generalizedRelativeVelocity)) << kind;
    EXPECT_TRUE(link->isSetValued()) << kind;
    if (kind == "gear") {
      EXPECT_EQ(link->getRigidBody(0), d);
      EXPECT_EQ(link->getRatio(0), -1);
      EXPECT_EQ(link->getRigidBody(1), i);
      EXPECT_EQ(link->getRatio(1), 2);
    } else {
      EXPECT_EQ(link->getRigidBody(0), i) << kind;
      EXPECT_EQ(link->getRigidBody(1), d) << kind;
    }
    if (f) {
      EXPECT_EQ(f->getName(), "Excitation") << kind;
      EXPECT_EQ(f->getParent(), con) << kind;
    }
  }
}

namespace {
// A function that says when it goes.
template <class Sig>
struct Watched;
template <class R, class... A>
struct Watched<R(A...)> : Function<R(A...)> {
  explicit Watched(bool &gone_) : gone(gone_) {}
  ~Watched() override { gone = true; }
  R operator()(const A &...) override { return R(); }
  bool &gone;
};
} // namespace

// The link a constraint makes for inverse kinetics shares the constraint's function: replaced
// in the constraint, the function it had lives on for as long as the link holds it.
TEST_F(GeneralizedConstraintTest, TheInverseKineticsLinkKeepsTheConstraintsFunctionAlive) {
  for (const std::string kind : {"position", "velocity"}) {
    SCOPED_TRACE(kind);
    bool firstGone = false, secondGone = false;
    auto sys = makeSystem();
    RigidBody *i = body("I", Motion::alongX), *d = body("D", Motion::alongX);
    sys->addObject(i);
    sys->addObject(d);
    GeneralizedDualConstraint *con;
    std::function<void(bool &)> replace;
    if (kind == "position") {
      auto *p = new GeneralizedPositionConstraint("C");
      p->setConstraintFunction(new Watched<VecV(double)>(firstGone));
      replace = [p](bool &gone) { p->setConstraintFunction(new Watched<VecV(double)>(gone)); };
      con = p;
    } else {
      auto *v = new GeneralizedVelocityConstraint("C");
      v->setConstraintFunction(static_cast<Function<VecV(VecV, double)> *>(new Watched<VecV(VecV, double)>(firstGone)));
      replace = [v](bool &gone) {
        v->setConstraintFunction(static_cast<Function<VecV(VecV, double)> *>(new Watched<VecV(VecV, double)>(gone)));
      };
      con = v;
    }
    con->setDependentRigidBody(d);
    con->setIndependentRigidBody(i);
    con->setSupportFrame(sys->getFrameI());
    sys->addConstraint(con);
    sys->setUpInverseKinetics();
    replace(secondGone);
    EXPECT_FALSE(firstGone);  // the link holds it still
    sys.reset();
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(secondGone);
  }
}

namespace {
// A body of one velocity and no position (as a body whose positions are fewer than its
// velocities): the position sums over an independent body must not read past its positions.
class NoPositionBody : public RigidBody {
 public:
  explicit NoPositionBody(const std::string &name) : RigidBody(name) {
    setMass(1);
    setInertiaTensor(inertia(1));
    setTranslation(static_cast<Function<Vec3(VecV)> *>(new TranslationAlongXAxis<VecV>));
  }
  void calcSize() override {
    RigidBody::calcSize();
    nq = 0;
  }
};
} // namespace

// Too few positions of the independent body for the position sum: a located error at the
// unknownStage, for each constraint that adds them.
TEST_F(GeneralizedConstraintTest, TooFewIndependentPositions) {
  for (int kind = 0; kind < 2; ++kind) {
    auto sys = makeSystem();
    auto *i = new NoPositionBody("I");
    RigidBody *d = body("D", Motion::alongX);
    sys->addObject(i);
    sys->addObject(d);
    GeneralizedDualConstraint *con;
    if (kind == 0) {
      auto *p = new GeneralizedPositionConstraint("C");
      p->setConstraintFunction(function<VecV(double)>(element("LinearFunction", "<j:a1>1</j:a1>")));
      con = p;
    } else
      con = new GeneralizedConnectionConstraint("C");
    con->setDependentRigidBody(d);
    con->setIndependentRigidBody(i);
    sys->addConstraint(con);
    EXPECT_EQ(errorOf([&] { sys->initialize(); }), "independent rigid body has too few generalized positions: 0, needs 1!")
        << kind;
  }
}
