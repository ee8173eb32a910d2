// The Magic Formula 6.2 tyre: its force and moment equations against the same formulas written
// out by hand in this file, and the model's whole force evaluation in a tyre contact (contact
// search on a plane, kinematics, vertical force, slips, equations) of a wheel rolling at
// 10 m/s with slip, slip angle and camber. Each run also counts the allocations of its calls.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/tyre.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/links/tyre_contact.h"
#include "kernel/tyres/magic_formula_62.h"
#include "kernel/tyres/magic_formula_62_equations.h"
#include "kernel/tyres/magic_formula_62_property_file.h"
#include "testsupport/allocation_counter.h"

using namespace Jorvak;
using talvix::Vec3;
using talvix::VecV;

namespace {

// TYRE_FIXTURE_DIR must be a string literal supplied by the build, because it is joined to the
// file name by literal concatenation.
const char *propertyFile = TYRE_FIXTURE_DIR "/mf62_small.prop";

MagicFormula62Coefficients coefficients() {
  MagicFormula62Coefficients c;
  // No file is open on this stream, so whatever the reader writes to it is discarded.
  std::ofstream none;
  readMagicFormula62PropertyFile(propertyFile, c, MagicFormula62FileNeeds(), none);
  return c;
}

// One steady operating point shared by both equation benchmarks. Fz0p must be non-zero, since the
// formulas divide by it.
MagicFormula62Inputs inputs(const MagicFormula62Coefficients &c) {
  MagicFormula62Inputs in;
  in.Fz = 4500;
  in.Fz0p = c.FNOMIN * c.LFZO;
  in.p = c.INFLPRES;
  in.kappa = -0.03;
  in.alpha = in.alphaStar = 0.05;
  in.gamma = 0.05;
  in.Vx = in.Vc = 10;
  return in;
}

// Returns 0 at x = 0, so the terms that switch side with the slip's sign drop out there instead of
// picking a side.
double sgn(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// The combined-slip formulas without turn slip, written out in one function.
void handWritten(const MagicFormula62Coefficients &c, const MagicFormula62Inputs &in, MagicFormula62Forces &out,
                 double &sk, double &sa) {
  // dfz is the load's relative distance from the reference load: Fz 4500 with Fz0 4000 would give
  // 0.125. Fz itself must not be zero, or the B factors below become 0 / 0.
  const double Fz = in.Fz, Fz0 = in.Fz0p, dfz = (Fz - Fz0) / Fz0, dpi = in.dpi, k = in.kappa, a = in.alpha,
               g = in.gamma, R0 = c.UNLOADED_RADIUS, g2 = g * g, ag = std::fabs(g);
  const double Kx = Fz * (c.PKX1 + c.PKX2 * dfz) * std::exp(c.PKX3 * dfz) * (1 + c.PPX1 * dpi + c.PPX2 * dpi * dpi) * c.LKX;
  const double Dx = (c.PDX1 + c.PDX2 * dfz) * (1 + c.PPX3 * dpi + c.PPX4 * dpi * dpi) * (1 - c.PDX3 * g2) * c.LMUX * Fz;
  // Bx is chosen so that Bx * Cx * Dx = Kx, which makes Kx the slope of the sine curve at kx = 0.
  const double Cx = c.PCX1 * c.LCX, Bx = Kx / (Cx * Dx), kx = k + (c.PHX1 + c.PHX2 * dfz) * c.LHX;
  const double Ex = (c.PEX1 + c.PEX2 * dfz + c.PEX3 * dfz * dfz) * (1 - c.PEX4 * sgn(kx)) * c.LEX;
  const double Fx0 = Dx * std::sin(Cx * std::atan(Bx * kx - Ex * (Bx * kx - std::atan(Bx * kx)))) +
                     Fz * (c.PVX1 + c.PVX2 * dfz) * c.LVX * c.LMUX;
  const double Bxa = (c.RBX1 + c.RBX3 * g2) * std::cos(std::atan(c.RBX2 * k)) * c.LXAL, Exa = c.REX1 + c.REX2 * dfz;
  const double ua = a + c.RHX1;
  // The denominator is the numerator's value at a = 0, so Gxa is exactly 1 without slip angle and
  // Fx is then the pure-slip force Fx0.
  const double Gxa = std::cos(c.RCX1 * std::atan(Bxa * ua - Exa * (Bxa * ua - std::atan(Bxa * ua)))) /
                     std::cos(c.RCX1 * std::atan(Bxa * c.RHX1 - Exa * (Bxa * c.RHX1 - std::atan(Bxa * c.RHX1))));
  const double Fx = Gxa * Fx0;
  const double Kya = c.PKY1 * Fz0 * (1 + c.PPY1 * dpi) * (1 - c.PKY3 * ag) *
                     std::sin(c.PKY4 * std::atan(Fz / ((c.PKY2 + c.PKY5 * g2) * (1 + c.PPY2 * dpi) * Fz0))) * c.LKY;
  const double SVyg = Fz * (c.PVY3 + c.PVY4 * dfz) * g * c.LKYC * c.LMUY;
  const double Kyg0 = Fz * (c.PKY6 + c.PKY7 * dfz) * (1 + c.PPY5 * dpi) * c.LKYC;
  const double SVy0 = Fz * (c.PVY1 + c.PVY2 * dfz) * c.LVY * c.LMUY;
  const double pm = 1 + c.PPY3 * dpi + c.PPY4 * dpi * dpi;
  const double muy = (c.PDY1 + c.PDY2 * dfz) * pm * (1 - c.PDY3 * g2) * c.LMUY;
  // The camber part of the shift is reduced by SVyg because SVy adds it back. Near zero slip Fy0
  // is about Kya * (a + SHy) + SVy, in which SVyg cancels and the camber force left is Kyg0 * g.
  const double SHy = (c.PHY1 + c.PHY2 * dfz) * c.LHY + (Kyg0 * g - SVyg) / Kya, ay = a + SHy;
  const double Cy = c.PCY1 * c.LCY, Dy = muy * Fz, By = Kya / (Cy * Dy);
  const double Ey = (c.PEY1 + c.PEY2 * dfz) * (1 + c.PEY5 * g2 - (c.PEY3 + c.PEY4 * g) * sgn(ay)) * c.LEY;
  const double SVy = SVy0 + SVyg;
  const double Fy0 = Dy * std::sin(Cy * std::atan(By * ay - Ey * (By * ay - std::atan(By * ay)))) + SVy;
  const double Eyk = c.REY1 + c.REY2 * dfz, SHyk = c.RHY1 + c.RHY2 * dfz, ca = std::cos(std::atan(c.RBY2 * (a - c.RBY3)));
  const double Byk = (c.RBY1 + c.RBY4 * g2) * ca * c.LYKA, yk = k + SHyk;
  // Normalised like Gxa, here to 1 at k = 0. SVyk also vanishes there, as its sine factor is 0, so
  // Fy falls back to Fy0 without longitudinal slip.
  const double Gyk = std::cos(c.RCY1 * std::atan(Byk * yk - Eyk * (Byk * yk - std::atan(Byk * yk)))) /
                     std::cos(c.RCY1 * std::atan(Byk * SHyk - Eyk * (Byk * SHyk - std::atan(Byk * SHyk))));
  const double SVyk = muy * Fz * (c.RVY1 + c.RVY2 * dfz + c.RVY3 * g) * std::cos(std::atan(c.RVY4 * a)) *
                      std::sin(c.RVY5 * std::atan(c.RVY6 * k)) * c.LVYKA;
  const double Fy = Gyk * Fy0 + SVyk;
  // Uses the combined side force Fy, not Fy0, so it has to follow the weighting above; My likewise
  // needs the final Fx.
  out.Mx = R0 * Fz * c.LMX *
               (c.QSX1 * c.LVMX - c.QSX2 * g * (1 + c.PPMX1 * dpi) + c.QSX3 * Fy / Fz0 +
                c.QSX4 * std::cos(c.QSX5 * std::atan(std::pow(c.QSX6 * Fz / Fz0, 2))) *
                    std::sin(c.QSX7 * g + c.QSX8 * std::atan(c.QSX9 * Fy / Fz0)) +
                c.QSX10 * std::atan(c.QSX11 * Fz / Fz0) * g) +
           R0 * c.LMX * (Fy * (c.QSX13 + c.QSX14 * ag) - c.QSX12 * g * ag * Fz);
  const double v = in.Vx / c.LONGVL;
  out.My = -R0 * Fz0 * c.LMY *
           (c.QSY1 + c.QSY2 * Fx / Fz0 + c.QSY3 * std::fabs(v) + c.QSY4 * std::pow(v, 4) + (c.QSY5 + c.QSY6 * Fz / Fz0) * g2) *
           std::pow(Fz / Fz0, c.QSY7) * std::pow(in.p / c.NOMPRES, c.QSY8);
  const double cosA = std::cos(in.alphaStar), SHt = c.QHZ1 + c.QHZ2 * dfz + (c.QHZ3 + c.QHZ4 * dfz) * g, at = a + SHt;
  const double Bt = (c.QBZ1 + c.QBZ2 * dfz + c.QBZ3 * dfz * dfz) * (1 + c.QBZ4 * g + c.QBZ5 * ag) * c.LKY / c.LMUY;
  const double Ct = c.QCZ1;
  // The factor 2 / pi scales the arctangent to the range -1 to 1, which bounds how far the slip
  // can move Et.
  const double Et = (c.QEZ1 + c.QEZ2 * dfz + c.QEZ3 * dfz * dfz) * (1 + (c.QEZ4 + c.QEZ5 * g) * (2 / M_PI) * std::atan(Bt * Ct * at));
  const double Dt = Fz * (R0 / Fz0) * (c.QDZ1 + c.QDZ2 * dfz) * (1 - c.PPZ1 * dpi) * (1 + c.QDZ3 * g + c.QDZ4 * g2) * c.LTR;
  // Combined slip enters the trail through an equivalent angle: kk converts longitudinal slip to a
  // lateral equivalent by the stiffness ratio Kx / Kya. With k = 0, ateq reduces to at for angles
  // below pi / 2.
  const double kk = Kx * k / Kya, tat = std::tan(at), ateq = sgn(at) * std::atan(std::sqrt(tat * tat + kk * kk));
  const double t = Dt * std::cos(Ct * std::atan(Bt * ateq - Et * (Bt * ateq - std::atan(Bt * ateq)))) * cosA;
  // The residual moment has its own shifted angle. SVy / Kya turns the vertical shift into an
  // angle, so ar is about zero where the linearised side force is zero, and Dr acts there at its
  // full value.
  const double ar = a + SHy + SVy / Kya, tar = std::tan(ar), areq = sgn(ar) * std::atan(std::sqrt(tar * tar + kk * kk));
  const double Br = c.QBZ9 * c.LKY / c.LMUY + c.QBZ10 * By * Cy;
  const double Dr = Fz * R0 *
                    ((c.QDZ6 + c.QDZ7 * dfz) * c.LRES +
                     ((c.QDZ8 + c.QDZ9 * dfz) * (1 + c.PPZ2 * dpi) + (c.QDZ10 + c.QDZ11 * dfz) * ag) * g * c.LKZC) *
                    c.LMUY * cosA;
  const double Mzr = Dr * std::cos(std::atan(Br * areq));
  // The names ending in p repeat the side force chain with the camber terms left out. The trail t
  // multiplies this camber-free force, while the camber moment enters through Dr. A change to Kya,
  // Dy, Ey or Byk above usually needs its counterpart here.
  const double Kyp = c.PKY1 * Fz0 * (1 + c.PPY1 * dpi) * std::sin(c.PKY4 * std::atan(Fz / (c.PKY2 * (1 + c.PPY2 * dpi) * Fz0))) * c.LKY;
  const double Dyp = (c.PDY1 + c.PDY2 * dfz) * pm * c.LMUY * Fz, Byp = Kyp / (Cy * Dyp);
  const double ayp = a + (c.PHY1 + c.PHY2 * dfz) * c.LHY, Eyp = (c.PEY1 + c.PEY2 * dfz) * (1 - c.PEY3 * sgn(ayp)) * c.LEY;
  const double Fy0p = Dyp * std::sin(Cy * std::atan(Byp * ayp - Eyp * (Byp * ayp - std::atan(Byp * ayp)))) + SVy0;
  const double Bykp = c.RBY1 * ca * c.LYKA;
  const double Gykp = std::cos(c.RCY1 * std::atan(Bykp * yk - Eyk * (Bykp * yk - std::atan(Bykp * yk)))) /
                      std::cos(c.RCY1 * std::atan(Bykp * SHyk - Eyk * (Bykp * SHyk - std::atan(Bykp * SHyk))));
  // Lever arm of Fx about the vertical axis, which grows with side force and camber.
  const double s = R0 * (c.SSZ1 + c.SSZ2 * Fy / Fz0 + (c.SSZ3 + c.SSZ4 * dfz) * g) * c.LS;
  out.Mz = s * Fx + Mzr - t * Gykp * Fy0p;
  out.Fx = Fx;
  out.Fy = Fy;
  // Slip stiffness divided by carcass stiffness gives a length for each direction. They do not
  // affect the forces, and both callers in this file ignore them.
  sk = std::fabs(Kx / (c.LONGITUDINAL_STIFFNESS * (1 + c.PCFX1 * dfz + c.PCFX2 * dfz * dfz) * (1 + c.PCFX3 * dpi)));
  sa = std::fabs(Kyp / (c.LATERAL_STIFFNESS * (1 + c.PCFY1 * dfz + c.PCFY2 * dfz * dfz) * (1 + c.PCFY3 * dpi)));
}

// The counter is the total over all iterations, not per call: one allocation per call would show
// up as the iteration count. The caller takes the starting value after its setup, so that setup is
// not counted.
void countAllocations(benchmark::State &state, long before) {
  state.counters["allocations"] = static_cast<double>(jorvak_test::allocations() - before);
}

void MF62Equations(benchmark::State &state) {
  const MagicFormula62Coefficients c = coefficients();
  MagicFormula62Inputs in = inputs(c);
  MagicFormula62Settings s;
  MagicFormula62State st;
  MagicFormula62Forces out;
  const long before = jorvak_test::allocations();
  for (auto _ : state) {
    // The compiler must assume that the inputs changed, so it cannot move the evaluation out of
    // the loop; the barrier on the result keeps it from being dropped.
    benchmark::DoNotOptimize(in);
    evaluateMagicFormula62(c, s, in, st, out);
    benchmark::DoNotOptimize(out);
  }
  countAllocations(state, before);
}
BENCHMARK(MF62Equations);

void MF62HandWritten(benchmark::State &state) {
  const MagicFormula62Coefficients c = coefficients();
  MagicFormula62Inputs in = inputs(c);
  MagicFormula62Forces out;
  double sk, sa;
  // Both forms give the same forces.
  {
    // Runs before the timed loop. The tolerance is purely relative, so it needs a non-zero Fy and
    // Mz. Fx is covered through its share in Mz, whereas Mx and My are compared only in
    // MF62ModelUpdateGeneralizedForces.
    MagicFormula62Settings s;
    MagicFormula62State st;
    MagicFormula62Forces model;
    evaluateMagicFormula62(c, s, in, st, model);
    handWritten(c, in, out, sk, sa);
    if (std::fabs(model.Mz - out.Mz) > 1e-9 * std::fabs(out.Mz) || std::fabs(model.Fy - out.Fy) > 1e-9 * std::fabs(out.Fy))
      throw std::runtime_error("the hand-written formulas differ from the model's");
  }
  const long before = jorvak_test::allocations();
  for (auto _ : state) {
    benchmark::DoNotOptimize(in);
    handWritten(c, in, out, sk, sa);
    benchmark::DoNotOptimize(out);
  }
  countAllocations(state, before);
}
BENCHMARK(MF62HandWritten);

// The wheel at (0, 0, 0.28), camber 0.05, rolling at 10 m/s and spinning at 35 rad/s with a
// lateral velocity of 0.5 m/s, on the plane z = 0.
struct Wheel {
  // contact points to the link handed over to sys in the constructor; nothing in this struct
  // deletes it.
  std::unique_ptr<DynamicSystemSolver> sys;
  TyreContact *contact{nullptr};
  Wheel() {
    for (auto type : {talvix::Atom::Info, talvix::Atom::Status, talvix::Atom::Warn})
      talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
    sys = std::make_unique<DynamicSystemSolver>("Bench");
    // No plot or visualisation files.
    sys->setPlotFeature(plotRecursive, false);
    sys->setPlotFeature(glimra, false);
    talvix::SqrMat3 turn;
    // The columns are the axes of F in the world: x is (0, 0, 1), y is (0, 1, 0) and z is (-1, 0,
    // 0), a right-handed set. This turns the road's normal upwards and must agree with the n in
    // WheelState.
    turn(2, 0) = turn(1, 1) = 1;
    turn(0, 2) = -1;
    auto *F = new FixedRelativeFrame("F", Vec3(), turn);
    sys->addFrame(F);
    auto *plane = new Plane("Road", F);
    sys->addContour(plane);
    auto *b = new RigidBody("Wheel");
    b->setMass(10);
    talvix::SymMat3 I;
    I(0, 0) = I(2, 2) = 0.4;
    // The wheel spins about its y axis, the same axis that handWrittenStep takes from column 1 of
    // the orientation.
    I(1, 1) = 0.7;
    b->setInertiaTensor(I);
    b->setTranslation(static_cast<Function<Vec3(VecV)> *>(new TranslationAlongAxesXYZ<VecV>));
    b->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationAboutAxesXYZ<VecV>));
    VecV q(6), u(6);
    // Entries 0 to 2 are the position and 3 to 5 the rotation about x, y and z. At 35 rad/s and a
    // height of 0.28 m the rim moves at about 9.8 m/s against 10 m/s forward, a braking slip near
    // 2 %; the model uses its effective radius instead. The lateral 0.5 m/s gives a slip angle
    // near 0.05.
    q(2) = 0.28, q(3) = 0.05;
    u(0) = 10, u(1) = 0.5, u(4) = 35;
    b->setGeneralizedInitialPosition(q);
    b->setGeneralizedInitialVelocity(u);
    auto *tyre = new Tyre("Tyre", b->getFrameC());
    b->addContour(tyre);
    sys->addObject(b);
    contact = new TyreContact("Contact");
    // The order matters: wheelFrame() expects the tyre to be contour 1.
    contact->connect(plane, tyre);
    auto *model = new MagicFormula62;
    model->setInputDataFileName(propertyFile);
    // Zero lengths keep the slips steady-state, as handWrittenStep computes them; otherwise the
    // two results could not be compared.
    model->setRelaxationLengths(0, 0);
    contact->setTyreModel(model);
    sys->addLink(contact);
    sys->initialize();
    // The evaluations that follow read the current state, so the initial one is set explicitly
    // after initialize().
    sys->setState(sys->evalz0());
  }
};

double dot(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// c must not overlap a or b, because its first entry is written before the others are computed.
void cross(const double *a, const double *b, double *c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// The model's whole step written out for a thin disc on a fixed plane through O with normal n,
// from the wheel frame's position, orientation (axis a = column 1), velocity and angular
// velocity: contact point, forward and slip velocities, vertical force, effective rolling
// radius, slips, then the formulas. No relaxation states.
void handWrittenStep(const MagicFormula62Coefficients &c, const double *rR, const talvix::SqrMat3 &AR, const double *vR,
                     const double *om, const double *O, const double *n, double *la) {
  const double R0 = c.UNLOADED_RADIUS, Fz0 = c.FNOMIN * c.LFZO, V0 = c.LONGVL;
  const double a[3] = {AR(0, 1), AR(1, 1), AR(2, 1)};
  double t[3], sAx[3], w[3], What[3], T[3], P1[3], d[3];
  // Forward direction: axis y and normal z give x. Its length is the sine of the angle between
  // them, so the axis must not be parallel to the normal, or the normalisation divides by zero.
  cross(a, n, t);
  const double tn = std::sqrt(dot(t, t)), an = dot(a, n);
  for (int i = 0; i < 3; ++i) t[i] /= tn, w[i] = n[i] - an * a[i];
  cross(n, t, sAx);
  const double wn = std::sqrt(dot(w, w));
  // What points up within the wheel plane, so T is the lowest point of the undeformed disc.
  for (int i = 0; i < 3; ++i) What[i] = w[i] / wn, T[i] = rR[i] - R0 * What[i];
  double g = 0;
  for (int i = 0; i < 3; ++i) g += n[i] * (T[i] - O[i]);
  // If T lies below the road (g < 0), it is moved up in the wheel plane until it meets the road.
  // One unit along What rises by only wn, hence the division: at camber 0.05 and g = -0.02 the
  // shift is 0.02 / 0.99875 = 0.020025. Above the road P1 stays at T.
  for (int i = 0; i < 3; ++i) P1[i] = T[i] - std::min(0.0, g) * What[i] / wn, d[i] = P1[i] - rR[i];
  double gamma = std::asin(an);
  gamma = std::fabs(gamma) > c.CAMMAX ? sgn(gamma) * c.CAMMAX : gamma;
  // Forward velocity of the carrier at P1 and the velocity of P1 on the wheel.
  const double spin = dot(a, om);
  double omc[3], x[3], v[3], vP1[3];
  // Removing the spin leaves the motion of the wheel carrier. Slips are referred to this velocity,
  // while vP1 below keeps the spin.
  for (int i = 0; i < 3; ++i) omc[i] = om[i] - spin * a[i];
  cross(omc, d, x);
  for (int i = 0; i < 3; ++i) v[i] = vR[i] + x[i];
  cross(om, d, x);
  for (int i = 0; i < 3; ++i) vP1[i] = vR[i] + x[i];
  // The floor of 1 m/s keeps the slip divisions finite at standstill, and the absolute value keeps
  // the slips' signs when rolling backwards.
  const double fv0 = dot(t, v), Vcy = dot(sAx, v), Vcx = std::fabs(fv0) > 1 ? std::fabs(fv0) : 1;
  const double Vx = dot(t, vR), gdn = dot(n, vP1);
  const double ROm = R0 * (c.Q_RE0 + c.Q_V1 * std::pow(R0 * spin / V0, 2));
  const double dpi = (c.INFLPRES - c.NOMPRES) / c.NOMPRES, Cz = c.VERTICAL_STIFFNESS * (1 + c.PFZ1 * dpi);
  const double q = (1 + c.Q_V2 * R0 * std::fabs(spin) / V0) * (1 - c.Q_CAM * std::fabs(gamma)) * (1 + c.PFZ1 * dpi);
  // Derived so that the deflection curve has the slope VERTICAL_STIFFNESS at the load Fz0 when q
  // is 1. The value under the root must not be negative.
  const double QFZ1 = std::sqrt(std::pow(c.VERTICAL_STIFFNESS * R0 / Fz0, 2) - 4 * c.Q_FZ2);
  const double D = std::sqrt(dot(d, d)), rho = ROm - D;
  const double cg = std::cos(gamma), sg = std::sin(gamma);
  // The larger of the rim's bottoming force and the tyre's deflection force counts. Damping is
  // subtracted after the maximum, so a wheel that lifts quickly (gdn > 0) can make F negative.
  double F = rho < 0 ? 0
                     : std::max((c.RIM_RADIUS + c.BOTTOM_OFFST - D) * c.BOTTOM_STIFF,
                                (QFZ1 * rho / R0 + c.Q_FZ2 * (rho / R0) * (rho / R0)) * q * Fz0) -
                           c.VERTICAL_DAMPING * gdn / cg;
  const double Re = ROm - (Fz0 / Cz) * (c.DREFF * std::atan(c.BREFF * F / Fz0) + c.FREFF * F / Fz0);
  double rS[3], vS[3];
  // The slip point lies Re below the wheel centre, along the wheel plane. Its forward velocity Vsx
  // is zero in free rolling and positive in braking, which is why kappa takes the opposite sign.
  for (int i = 0; i < 3; ++i) rS[i] = -Re * (cg * n[i] - sg * sAx[i]);
  cross(om, rS, x);
  for (int i = 0; i < 3; ++i) vS[i] = vR[i] + x[i];
  const double Vsx = dot(t, vS);
  double f = 1, Fz = F;
  if (F > c.FZMAX) Fz = c.FZMAX;
  // Below FZMIN the formulas are evaluated at FZMIN and all six results scaled by f, so they go to
  // zero with the load. With FZMIN 100 and F 25, f is 0.25 and la[2] is 25. Above FZMAX f stays 1,
  // so la[2] is capped too.
  if (F < c.FZMIN) Fz = c.FZMIN, f = F / c.FZMIN;
  MagicFormula62Inputs in;
  in.Fz = Fz;
  in.Fz0p = Fz0;
  in.dpi = dpi;
  in.p = c.INFLPRES;
  in.kappa = -Vsx / Vcx;
  in.alpha = in.alphaStar = std::atan(Vcy / Vcx);
  in.gamma = gamma;
  in.Vx = Vx;
  MagicFormula62Forces out;
  double sk, sa;
  handWritten(c, in, out, sk, sa);
  la[0] = f * out.Fx, la[1] = f * out.Fy, la[2] = f * Fz, la[3] = f * out.Mx, la[4] = f * out.My, la[5] = f * out.Mz;
}

// The wheel frame's state and the plane, read once from the system.
struct WheelState {
  // O and n describe the plane that Wheel builds; a change to its frame F has to be repeated here.
  double rR[3], vR[3], om[3], O[3] = {0, 0, 0}, n[3] = {0, 0, 1};
  talvix::SqrMat3 AR;
  explicit WheelState(Frame &C) {
    for (int i = 0; i < 3; ++i) {
      rR[i] = C.evalPosition()(i);
      vR[i] = C.evalVelocity()(i);
      om[i] = C.evalAngularVelocity()(i);
    }
    AR = C.evalOrientation();
  }
};

// The cast is unchecked and relies on the order in connect(). The frame returned is the body's
// frame C, on which the tyre was built.
Frame &wheelFrame(Wheel &w) { return *static_cast<Tyre *>(w.contact->getContour(1))->getFrame(); }

// Only the link is reset: the contact search, the contact frames' velocities and the model run
// again, the wheel's kinematics stay.
void MF62ModelUpdateGeneralizedForces(benchmark::State &state) {
  Wheel w;
  w.sys->resetUpToDate();
  const WheelState ws(wheelFrame(w));
  double la[6];
  handWrittenStep(coefficients(), ws.rR, ws.AR, ws.vR, ws.om, ws.O, ws.n, la);
  // This first evaluation also brings the wheel's kinematics up to date, which keeps their cost
  // out of the timed loop. All six entries are compared, relatively above 1 and absolutely below.
  const VecV &model = w.contact->evalGeneralizedForce();
  for (int i = 0; i < 6; ++i)
    if (std::fabs(model(i) - la[i]) > 1e-8 * std::max(1.0, std::fabs(la[i])))
      throw std::runtime_error("the hand-written step differs from the model's in entry " + std::to_string(i));
  const long before = jorvak_test::allocations();
  for (auto _ : state) {
    // Without the reset the link would still count as up to date from the previous pass, and its
    // cached results could be reused.
    w.contact->resetUpToDate();
    w.contact->updateGeneralizedForces();
    benchmark::DoNotOptimize(w.contact->getGeneralizedForce()(5));
  }
  countAllocations(state, before);
}
BENCHMARK(MF62ModelUpdateGeneralizedForces);

void MF62HandWrittenStep(benchmark::State &state) {
  Wheel w;
  w.sys->resetUpToDate();
  const MagicFormula62Coefficients c = coefficients();
  // Reading the state here keeps the system's own evaluations out of the timing, so the loop runs
  // on plain arrays and one matrix. The result is not compared with the model in this benchmark;
  // MF62ModelUpdateGeneralizedForces does that for the same wheel.
  WheelState ws(wheelFrame(w));
  double la[6];
  const long before = jorvak_test::allocations();
  for (auto _ : state) {
    // Marks the whole wheel state as possibly changed, so the geometry and kinematics are computed
    // again in each pass.
    benchmark::DoNotOptimize(ws);
    handWrittenStep(c, ws.rR, ws.AR, ws.vR, ws.om, ws.O, ws.n, la);
    benchmark::DoNotOptimize(la[5]);
  }
  countAllocations(state, before);
}
BENCHMARK(MF62HandWrittenStep);

} // namespace
