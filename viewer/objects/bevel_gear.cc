/*
 * Turns the parameters of a bevel gear into points, faces and outline lines. mesh() checks the
 * parameters, lets a root finder place eight corner angles on the root and tip cones through
 * Residuum, samples the flanks between those angles once and then copies this one tooth around the
 * axis. Faces and lines refer to the copied points by fixed offsets, 36 points to a tooth, so the
 * point layout and the index lists must change together. The constructor passes the drawing on to
 * showGearOf(), and createProperties() adds the editors.
 */
#include "viewer/objects/bevel_gear.h"

#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <boost/math/tools/toms748_solve.hpp>
#include <array>
#include <cmath>
#include <exception>
#include "viewer/objects/gear_editors.h"
#include "visualisation/gears.h"

namespace GlimraGUI {

void Residuum::flankPoint(double eta, double &X, double &Y, double &Z) const {
  const double sa = std::sin(alpha), ca = std::cos(alpha), sb = std::sin(beta), cb = std::cos(beta);
  const double phi = -eta * std::sin(delta), psi = phi - beta;
  const double sphi = std::sin(phi), cphi = std::cos(phi), spsi = std::sin(psi), cpsi = std::cos(psi);
  const double t = (R * sphi * sa * sa * sb + zeta * cpsi) / (cb * cpsi - spsi * sa * sa * sb);
  const double o = (t * std::tan(psi) + R * sphi / cpsi) * sa;
  const double W = s * o * ca;
  const double L = t * cpsi + o * sa * spsi + R * cphi;
  X = -o * sa * cpsi + t * spsi + R * sphi;
  Y = W * std::cos(delta) - L * std::sin(delta);
  Z = L * std::cos(delta) + W * std::sin(delta);
}

// At height Z the pitch cone has the radius Z tan(delta); moving the cone by e along its normal
// adds e / cos(delta). For delta = 60 degrees and e = 1 the radius grows by 2. Comparing squares
// needs no square root.
double Residuum::operator()(const double &eta) const {
  double X, Y, Z;
  flankPoint(eta, X, Y, Z);
  const double r = Z * std::tan(delta) + e / std::cos(delta);
  return X * X + Y * Y - r * r;
}

bool BevelGear::mesh(const Glimra::BevelGear &gear, GearMesh &out, std::string &problem) {
  const int N = gear.getNumberOfTeeth();
  const double w = gear.getWidth(), beta = gear.getHelixAngle(), delta = gear.getPitchAngle();
  const double m = gear.getModule(), alpha = gear.getPressureAngle(), b = gear.getBacklash();
  problem = gearParameterProblem(N, {w, beta, delta, m, alpha, b});
  if (!problem.empty())
    return false;
  // The cone distance divides by sin(delta): a pitch angle of 0 is a cylinder, no cone.
  if (std::sin(delta) == 0) {
    problem = "the pitch angle is 0 (no cone); nothing is drawn.";
    return false;
  }
  // h0 is the height of the pitch circle above the apex; taking it off each sample's Z puts the
  // body's origin in the plane of that circle. With m = 2, beta = 0, N = 20 and delta = 30
  // degrees: r = 20, R = 40, h0 = 34.64.
  const double mt = m / std::cos(beta), r = N * mt / 2, R = r / std::sin(delta), h0 = std::sqrt(R * R - r * r);
  // Half the angle between a tooth's two flanks. At the pitch radius the backlash b takes b / 2 of
  // arc from each flank; for N = 20 and b = 0 the flanks stand 4.5 degrees to either side of the
  // tooth's middle.
  const double thetaH = (M_PI / 2 - b / mt) / N;

  // The eight solves: flank, guess, face position, cone offset.
  const struct {
    int s;
    double guess, zeta, e;
  } solves[8] = {{1, -0.5, w / 2, -m / 2},  {1, -0.5, -w / 2, -m / 2}, {1, 0.5, w / 2, m},
                 {1, 0.5, -w / 2, m},       {-1, -0.5, w / 2, m},      {-1, -0.5, -w / 2, m},
                 {-1, 0.5, w / 2, -m / 2},  {-1, 0.5, -w / 2, -m / 2}};
  std::array<double, 8> eta;
  try {
    for (int i = 0; i < 8; ++i) {
      const Residuum f{alpha, beta, delta, R, solves[i].zeta, solves[i].e, solves[i].s};
      // Both a limit and a result: the solver overwrites it with the number of steps used, so each
      // solve needs a fresh value.
      std::uintmax_t iterations = 20;
      // The bracket grows from the guess by factors of 2 and does not cross 0, so the sign of the
      // guess selects which of the two roots is found. The fourth argument tells whether the
      // residual rises with eta, which goes with the flank sign.
      const auto bracket = boost::math::tools::bracket_and_solve_root(
        f, solves[i].guess, 2.0, solves[i].s == 1, boost::math::tools::eps_tolerance<double>(50), iterations);
      eta[i] = bracket.first;
      // Thrown into the catch below, so that this failure and the solver's own exceptions end in
      // the same message.
      if (!std::isfinite(eta[i]))
        throw std::domain_error("the root is not finite");
    }
  } catch (const std::exception &e) {
    // These parameters give no flank between the root and the tip cone.
    problem = std::string("the flanks cannot be placed on the tip and root cones (") + e.what() + "); nothing is drawn.";
    return false;
  }

  // The sample table: flank A large end, A small end (foot to tip), B large end, B small end
  // (tip to foot).
  const int pairs[4][2] = {{0, 2}, {1, 3}, {4, 6}, {5, 7}};
  std::array<std::array<double, 3>, 32> sample;
  for (int pr = 0; pr < 4; ++pr) {
    const auto &sv = solves[pairs[pr][0]];
    const Residuum f{alpha, beta, delta, R, sv.zeta, sv.e, sv.s};
    const double e0 = eta[pairs[pr][0]], e1 = eta[pairs[pr][1]];
    for (int k = 0; k < 8; ++k) {
      // Seven equal steps give eight samples that include both solved ends, so the first and last
      // lie on the root and tip cones.
      const double ek = e0 + k * (e1 - e0) / 7;
      double X, Y, Z;
      f.flankPoint(ek, X, Y, Z);
      const double c = std::cos(ek), s = std::sin(ek);
      sample[8 * pr + k] = {X * c - Y * s, X * s + Y * c, Z - h0};
    }
  }

  const double sd = std::sin(delta), cd = std::cos(delta), td = std::tan(delta);
  // The ring between the teeth lies on the cone at normal distance -m, deeper than the flanks'
  // feet at -m / 2. Zt and Zb are its heights at the large and small end, rhoT and rhoB its radii
  // there.
  const double Zt = (R + w / 2) * cd - h0 + m * sd, Zb = (R - w / 2) * cd - h0 + m * sd;
  const double rhoT = (R + w / 2) * sd - m * cd, rhoB = (R - w / 2) * sd - m * cd;
  // The same radii as rhoT and rhoB, derived from the cone at the heights Zt and Zb: both forms
  // reduce to (R ± w / 2) sin(delta) - m cos(delta).
  const double Qt = ((R + w / 2) * cd + m * sd) * td - m / cd, Qb = ((R - w / 2) * cd + m * sd) * td - m / cd;

  const std::size_t ns = static_cast<std::size_t>(N);
  // The last failing return lies above, which keeps the caller's mesh untouched on failure.
  // Points: 36 per tooth, two gap points per tooth and two centres. Each index list entry counts
  // its end mark: 35 quads of 5 and 6 triangles of 4 make 199 per tooth.
  out.resize(38 * ns + 2, 199 * ns, 60 * ns);
  SbVec3f *V = out.points.data();
  // Moves a flank's foot from the root cone to the deeper ring without changing its direction from
  // the axis: the ratio is the wanted radius over the root cone's radius at the foot's height.
  auto foot = [&](int from, double Q, double Zf) {
    const double ratio = Q / ((V[from][2] + h0) * td - m / (2 * cd));
    return SbVec3f(static_cast<float>(V[from][0] * ratio), static_cast<float>(V[from][1] * ratio),
                   static_cast<float>(Zf));
  };
  for (int i = 0; i < N; ++i) {
    const int a = 36 * i;
    const double thetaI = i * 2 * M_PI / N;
    for (int j = 0; j < 32; ++j) {
      const double g = thetaI + (j < 16 ? -thetaH : thetaH), c = std::cos(g), s = std::sin(g);
      const auto &P = sample[j];
      V[a + j].setValue(static_cast<float>(P[0] * c - P[1] * s), static_cast<float>(P[0] * s + P[1] * c),
                        static_cast<float>(P[2]));
    }
    V[a + 32] = foot(a, Qt, Zt);
    V[a + 33] = foot(a + 8, Qb, Zb);
    V[a + 34] = foot(a + 23, Qt, Zt);
    V[a + 35] = foot(a + 31, Qb, Zb);
    // The middle of the gap before tooth i, half a pitch back. The sine and negative cosine match
    // the samples, whose untwisted tooth points along -y.
    const double g = thetaI - M_PI / N, c = std::cos(g), s = std::sin(g);
    V[36 * N + i].setValue(static_cast<float>(rhoT * s), static_cast<float>(-rhoT * c), static_cast<float>(Zt));
    V[37 * N + i].setValue(static_cast<float>(rhoB * s), static_cast<float>(-rhoB * c), static_cast<float>(Zb));
  }
  V[38 * N].setValue(0, 0, static_cast<float>(Zt));
  V[38 * N + 1].setValue(0, 0, static_cast<float>(Zb));

  IndexWriter face{out.faces.data()}, line{out.lines.data()};
  for (int i = 0; i < N; ++i) {
    // The modulo joins the last tooth to the gap point of the first.
    const int a = 36 * i, in = (i + 1) % N;
    const int g = 36 * N + i, gn = 36 * N + in, h = 37 * N + i, hn = 37 * N + in, ct = 38 * N, cb = 38 * N + 1;
    for (int j = 0; j < 7; ++j)
      face({a + 8 + j, a + 9 + j, a + 1 + j, a + j});
    for (int j = 0; j < 7; ++j)
      face({a + 24 + j, a + 25 + j, a + 17 + j, a + 16 + j});
    face({a + 24, a + 16, a + 7, a + 15});
    face({h, a + 33, a + 32, g});
    face({gn, a + 34, a + 35, hn});
    // Flank A is stored from foot to tip and flank B from tip to foot, so a + j faces a + 23 - j
    // across the tooth.
    for (int j = 0; j < 7; ++j)
      face({a + j, a + j + 1, a + 22 - j, a + 23 - j});
    for (int j = 0; j < 7; ++j)
      face({a + 15 - j, a + 14 - j, a + 25 + j, a + 24 + j});
    face({ct, g, a + 32});
    face({ct, a + 32, a + 34});
    face({ct, a + 34, gn});
    face({cb, a + 33, h});
    face({a + 35, a + 33, cb});
    face({hn, a + 35, cb});
    // These four quads close the step between the flanks' feet and the ring below them.
    face({a + 34, a + 32, a, a + 23});
    face({a + 33, a + 35, a + 31, a + 8});
    face({a + 8, a, a + 32, a + 33});
    face({a + 31, a + 35, a + 34, a + 23});

    // A reference to the writer's own cursor: the raw writes and the line() calls continue one
    // polyline, which ends with the call that adds gn or hn.
    int32_t *&l = line.at;
    *l++ = g;
    *l++ = a + 32;
    for (int j = 0; j < 8; ++j)
      *l++ = a + j;
    for (int j = 16; j < 24; ++j)
      *l++ = a + j;
    line({a + 34, gn});
    *l++ = h;
    *l++ = a + 33;
    for (int j = 8; j < 16; ++j)
      *l++ = a + j;
    for (int j = 24; j < 32; ++j)
      *l++ = a + j;
    line({a + 35, hn});
    line({a + 32, a + 34});
    line({a + 33, a + 35});
    line({a + 32, a + 33});
    line({a + 34, a + 35});
    line({a + 7, a + 15});
    line({a + 16, a + 24});
  }
  return true;
}

BevelGear::BevelGear(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                     int ind)
    : RigidBody(obj, parentItem, soParent, ind), bevelGear(std::static_pointer_cast<Glimra::BevelGear>(obj)) {
  setIconFile("bevelgear.svg");
  showGearOf<BevelGear>(bevelGear, bodySeparator, outLineSwitch, outLineSeparator);
}

BevelGear::~BevelGear() { bevelGear.reset(); }

void BevelGear::createProperties() {
  RigidBody::createProperties();
  if (clone)
    return;
  properties->updateHeader();
  GearEditors::teeth(properties, bevelGear, 5);
  GearEditors::width(properties, bevelGear);
  GearEditors::helix(properties, bevelGear);
  auto *pitch = new FloatEditor(properties, QIcon(), "Pitch angle");
  {
    // A spin box may clamp its value to a new range and signal the change; the block lasts to the
    // closing brace, before the parameter is bound.
    QSignalBlocker block(pitch->getSpinBox());
    pitch->setRange(-GearEditors::quarterPi, GearEditors::quarterPi);
  }
  pitch->setGlimraParameter(bevelGear, &Glimra::BevelGear::getPitchAngle, &Glimra::BevelGear::setPitchAngle);
  GearEditors::moduleToBacklash(properties, bevelGear);
}

}
