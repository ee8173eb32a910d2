/*
 * Turns the parameters of an involute gear into points, faces and edge lines and shows them as a
 * rigid body. The static mesh samples four flank profiles once, turns copies of them to each
 * tooth, adds the points that join the teeth and writes the index lists from the same block
 * layout. Point numbers, array sizes and index lists depend on each other, so a change to one
 * needs the others changed too. The constructor picks the vertex order that fits the mesh and
 * passes it to showGearOf.
 */
#include "viewer/objects/cylindrical_gear.h"

#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoSwitch.h>
#include <array>
#include <cmath>
#include "viewer/objects/gear_editors.h"
#include "visualisation/gears.h"

namespace GlimraGUI {

bool CylindricalGear::mesh(const Glimra::CylindricalGear &gear, GearMesh &out, std::string &problem) {
  const int z = gear.getNumberOfTeeth();
  const double w = gear.getWidth(), beta = gear.getHelixAngle(), m = gear.getModule();
  const double alpha = gear.getPressureAngle(), backlash = gear.getBacklash();
  const bool external = gear.getExternalToothed();
  // Checked before out is resized, which keeps the old mesh on failure, and before the divisions
  // by z, cos(beta) and mt below.
  problem = gearParameterProblem(z, {w, beta, m, alpha, backlash, gear.getOutsideRadius()});
  if (!problem.empty())
    return false;

  const double mt = m / std::cos(beta), r0 = z * mt / 2;
  // In a ring the two flanks of a block bound the space between teeth, not a tooth, so the sign
  // flips: backlash then widens the profile instead of narrowing it.
  const double b = external ? backlash : -backlash;
  // Half the angle between the two flanks at the pitch radius r0. With z = 20, mt = 2 and no
  // backlash it is 0.0785 rad (4.5 degrees), so a tooth takes 9 of the 18 degrees of its pitch; a
  // backlash of 0.1 moves each flank by 0.0025 rad.
  const double delta = (M_PI / 2 - b / mt) / z;
  const double alphat = std::atan(std::tan(alpha) / std::cos(beta)), rb = r0 * std::cos(alphat);
  const double ra = r0 + m, rf = r0 - m, hw = w / 2;
  const double ro = gear.getOutsideRadius() > 0 ? gear.getOutsideRadius() : r0 + 2 * m;
  const double sa = std::sin(alpha), ca = std::cos(alpha), sb = std::sin(beta), cb = std::cos(beta);
  const double D = sa * sa * sb * sb + cb * cb, A = ca * ca * cb * cb;

  // A point of the flank at roll angle eta in the plane z = h, with f = 1 for the left and -1 for
  // the right side. The offset o is solved so that the returned z equals h, which keeps the end
  // faces flat for any helix angle. For eta = 0 and h = 0 the point is (0, -r0), so tooth 0 points
  // along -y.
  auto flank = [&](double f, double eta, double h) {
    const double l = -eta * r0;
    const double o = (l * sa * sa * sb + h * cb) / D;
    const double v = (l / cb - o * std::tan(beta)) * sa;
    const double p = l - v * sa * cb - o * sb, q = f * v * ca - r0;
    return std::array<double, 3>{p * std::cos(eta) - q * std::sin(eta), p * std::sin(eta) + q * std::cos(eta),
                                 -v * sa * sb + o * cb};
  };
  // Size of the roll angle at which the flank reaches radius R in the plane h, from a quadratic
  // equation. At R = rb the discriminant is zero in theory and rounding can push it below, hence
  // the inner abs before the root. For a spur gear bound(rb, 0) is tan(alpha), 0.364 at 20
  // degrees.
  auto bound = [&](double R, double h) {
    const double B = -2 * ca * cb * (r0 * sa + h * ca * sb);
    const double C = (r0 * r0 - R * R) * D + h * h * ca * ca * sb * sb + 2 * h * r0 * sa * sb * ca;
    return std::abs(std::sqrt(std::abs(B * B - 4 * A * C)) + B) / (2 * A * r0);
  };
  // The four profiles Lf, Lb, Rf, Rb of 8 points each, shared by every tooth.
  const struct {
    // Left profiles run from the base circle out to the tip, right ones from the tip back in, so
    // Lf followed by Rf traces the outline in one go. The right side mirrors the left and
    // therefore takes its bounds from the opposite plane.
    double f, h, start, end;
  } profiles[4] = {{1, hw, -bound(rb, hw), bound(ra, hw)},
                   {1, -hw, -bound(rb, -hw), bound(ra, -hw)},
                   {-1, hw, -bound(ra, -hw), bound(rb, -hw)},
                   {-1, -hw, -bound(ra, hw), bound(rb, hw)}};
  std::array<std::array<double, 3>, 32> sample;
  for (int pr = 0; pr < 4; ++pr)
    for (int i = 0; i < 8; ++i)
      sample[8 * pr + i] =
        flank(profiles[pr].f, profiles[pr].start + i * (profiles[pr].end - profiles[pr].start) / 7, profiles[pr].h);

  // Points per tooth: 32 on the flanks plus 4 on the root circle, or plus 8 on the outer circle of
  // a ring. The points between the teeth follow after all blocks.
  const int block = external ? 36 : 40;
  // The sizes must match what the loops below write. For an external tooth that is 35 quads and 6
  // triangles, each with one closing entry: 35 * 5 + 6 * 4 = 199.
  if (external)
    out.resize(38 * static_cast<std::size_t>(z) + 2, 199 * static_cast<std::size_t>(z), 54 * static_cast<std::size_t>(z));
  else
    out.resize(44 * static_cast<std::size_t>(z), 268 * static_cast<std::size_t>(z), 64 * static_cast<std::size_t>(z));
  SbVec3f *P = out.points.data();
  const float hwf = static_cast<float>(hw);
  auto scaled = [&](int from, double ratio, float zz) {
    return SbVec3f(static_cast<float>(P[from][0] * ratio), static_cast<float>(P[from][1] * ratio), zz);
  };
  for (int k = 0; k < z; ++k) {
    const int a = block * k;
    for (int j = 0; j < 32; ++j) {
      // The first 16 samples are the left profiles and turn back by delta; the right ones turn
      // forward.
      const double theta = 2 * M_PI * k / z + (j < 16 ? -delta : delta);
      const double c = std::cos(theta), s = std::sin(theta);
      const auto &q = sample[j];
      P[a + j].setValue(static_cast<float>(q[0] * c - q[1] * s), static_cast<float>(q[0] * s + q[1] * c),
                        static_cast<float>(q[2]));
    }
    if (external) {
      // Carries the base ends of the flanks radially to the root circle. It reads flank points of
      // this block, so it has to come after the loop above.
      P[a + 32] = scaled(a + 0, rf / rb, hwf);
      P[a + 33] = scaled(a + 8, rf / rb, -hwf);
      P[a + 34] = scaled(a + 23, rf / rb, hwf);
      P[a + 35] = scaled(a + 31, rf / rb, -hwf);
    } else {
      // Carries both ends of each flank radially to the outer circle, from rb for the base ends
      // and from ra for the tip ends.
      P[a + 32] = scaled(a + 0, ro / rb, hwf);
      P[a + 33] = scaled(a + 8, ro / rb, -hwf);
      P[a + 34] = scaled(a + 7, ro / ra, hwf);
      P[a + 35] = scaled(a + 15, ro / ra, -hwf);
      P[a + 36] = scaled(a + 23, ro / rb, hwf);
      P[a + 37] = scaled(a + 31, ro / rb, -hwf);
      P[a + 38] = scaled(a + 16, ro / ra, hwf);
      P[a + 39] = scaled(a + 24, ro / ra, -hwf);
    }
    // The middle of the gap before tooth k, half a pitch back: -9 degrees for k = 0 and z = 20.
    const double gamma = 2 * M_PI * k / z - M_PI / z, sg = std::sin(gamma), cg = std::cos(gamma);
    auto gap = [&](double r, float zz) { return SbVec3f(static_cast<float>(r * sg), static_cast<float>(-r * cg), zz); };
    if (external) {
      P[36 * z + k] = gap(rf, hwf);
      P[37 * z + k] = gap(rf, -hwf);
    } else {
      P[40 * z + k] = gap(rb, hwf);
      P[41 * z + k] = gap(rb, -hwf);
      P[42 * z + k] = gap(ro, hwf);
      P[43 * z + k] = gap(ro, -hwf);
    }
  }
  if (external) {
    P[38 * z].setValue(0, 0, hwf);
    P[38 * z + 1].setValue(0, 0, -hwf);
  }

  IndexWriter face{out.faces.data()}, line{out.lines.data()};
  for (int k = 0; k < z; ++k) {
    // The gap point after a tooth is the one before the next; the modulo joins the last tooth to
    // tooth 0 and closes the rim.
    const int a = block * k, kn = (k + 1) % z;
    auto Lf = [a](int i) { return a + i; };
    auto Lb = [a](int i) { return a + 8 + i; };
    auto Rf = [a](int i) { return a + 16 + i; };
    auto Rb = [a](int i) { return a + 24 + i; };
    if (external) {
      const int PLf = a + 32, PLb = a + 33, PRf = a + 34, PRb = a + 35;
      const int Gf = 36 * z + k, Gfn = 36 * z + kn, Gb = 37 * z + k, Gbn = 37 * z + kn, Cf = 38 * z, Cb = 38 * z + 1;
      face({PLb, Lb(0), Lf(0), PLf});
      for (int i = 0; i < 7; ++i)
        face({Lb(i), Lb(i + 1), Lf(i + 1), Lf(i)});
      face({Rb(7), PRb, PRf, Rf(7)});
      for (int i = 0; i < 7; ++i)
        face({Rb(i), Rb(i + 1), Rf(i + 1), Rf(i)});
      face({Rb(0), Rf(0), Lf(7), Lb(7)});
      // Lf(i) and Rf(7 - i) lie at matching heights because the profiles run in opposite
      // directions: i = 0 joins Lf(0), Lf(1), Rf(6) and Rf(7).
      for (int i = 0; i < 7; ++i)
        face({Lf(i), Lf(i + 1), Rf(6 - i), Rf(7 - i)});
      face({PLf, Lf(0), Rf(7), PRf});
      face({Cf, Gf, PLf});
      face({Cf, PLf, PRf});
      face({Cf, PRf, Gfn});
      for (int i = 0; i < 7; ++i)
        face({Lb(7 - i), Lb(6 - i), Rb(i + 1), Rb(i)});
      face({PRb, Rb(7), Lb(0), PLb});
      face({Cb, PLb, Gb});
      face({PRb, PLb, Cb});
      face({Cb, Gbn, PRb});
      face({Gb, PLb, PLf, Gf});
      face({Gfn, PRf, PRb, Gbn});

      // A reference to the writer's own position: indices stored through l and the following line
      // call form one polyline, which that call ends.
      int32_t *&l = line.at;
      *l++ = Gf;
      *l++ = PLf;
      for (int i = 0; i < 8; ++i)
        *l++ = Lf(i);
      for (int i = 0; i < 8; ++i)
        *l++ = Rf(i);
      line({PRf, Gfn});
      *l++ = Gb;
      *l++ = PLb;
      for (int i = 0; i < 8; ++i)
        *l++ = Lb(i);
      for (int i = 0; i < 8; ++i)
        *l++ = Rb(i);
      line({PRb, Gbn});
      line({PLf, PLb});
      line({PRf, PRb});
      line({Lf(7), Lb(7)});
      line({Rf(0), Rb(0)});
    } else {
      const int OLf0 = a + 32, OLb0 = a + 33, OLf7 = a + 34, OLb7 = a + 35, ORf7 = a + 36, ORb7 = a + 37,
                ORf0 = a + 38, ORb0 = a + 39;
      const int Bf = 40 * z + k, Bfn = 40 * z + kn, Bb = 41 * z + k, Bbn = 41 * z + kn;
      const int Of = 42 * z + k, Ofn = 42 * z + kn, Ob = 43 * z + k, Obn = 43 * z + kn;
      for (int i = 0; i < 7; ++i)
        face({Lb(i), Lb(i + 1), Lf(i + 1), Lf(i)});
      for (int i = 0; i < 7; ++i)
        face({Rb(i), Rb(i + 1), Rf(i + 1), Rf(i)});
      face({Rb(0), Rf(0), Lf(7), Lb(7)});
      face({Bb, Lb(0), Lf(0), Bf});
      face({Bfn, Rf(7), Rb(7), Bbn});
      face({Of, Bf, Lf(0), OLf0});
      // The end face beside a curved flank is a fan about one outer point, closed by the triangle
      // to the other outer point.
      for (int i = 0; i < 7; ++i)
        face({Lf(i + 1), OLf0, Lf(i)});
      face({Lf(7), OLf7, OLf0});
      for (int i = 0; i < 7; ++i)
        face({Rf(i + 1), ORf7, Rf(i)});
      face({ORf7, ORf0, Rf(0)});
      face({OLf7, Lf(7), Rf(0), ORf0});
      face({ORf7, Rf(7), Bfn, Ofn});
      face({OLf7, ORf0, ORb0, OLb7});
      face({ORf7, ORb7, ORb0, ORf0});
      face({ORb7, ORf7, Ofn, Obn});
      face({OLf7, OLb7, OLb0, OLf0});
      face({Ob, Of, OLf0, OLb0});
      face({OLb0, Lb(0), Bb, Ob});
      for (int i = 0; i < 7; ++i)
        face({Lb(i), OLb0, Lb(i + 1)});
      face({OLb0, OLb7, Lb(7)});
      for (int i = 0; i < 7; ++i)
        face({Rb(i), ORb7, Rb(i + 1)});
      face({Rb(0), ORb0, ORb7});
      face({ORb0, Rb(0), Lb(7), OLb7});
      face({Obn, Bbn, Rb(7), ORb7});

      int32_t *&l = line.at;
      *l++ = Bf;
      for (int i = 0; i < 8; ++i)
        *l++ = Lf(i);
      for (int i = 0; i < 8; ++i)
        *l++ = Rf(i);
      line({Bfn});
      *l++ = Bb;
      for (int i = 0; i < 8; ++i)
        *l++ = Lb(i);
      for (int i = 0; i < 8; ++i)
        *l++ = Rb(i);
      line({Bbn});
      line({Of, OLf0, OLf7, ORf0, ORf7, Ofn});
      line({Ob, OLb0, OLb7, ORb0, ORb7, Obn});
      line({Lf(0), Lb(0)});
      line({Lf(7), Lb(7)});
      line({Rf(0), Rb(0)});
      line({Rf(7), Rb(7)});
    }
  }
  return true;
}

CylindricalGear::CylindricalGear(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem,
                                 SoGroup *soParent, int ind)
    : RigidBody(obj, parentItem, soParent, ind),
      cylindricalGear(std::static_pointer_cast<Glimra::CylindricalGear>(obj)) {
  setIconFile("cylindricalgear.svg");
  auto *hints = new SoShapeHints;
  // The flank quads have the same index order in both cases, but a ring has its material on the
  // other side of them. With SOLID, Inventor may cull back faces, so a wrong order would hide the
  // outside.
  hints->vertexOrdering.setValue(cylindricalGear->getExternalToothed() ? SoShapeHints::COUNTERCLOCKWISE
                                                                       : SoShapeHints::CLOCKWISE);
  hints->shapeType.setValue(SoShapeHints::SOLID);
  showGearOf<CylindricalGear>(cylindricalGear, bodySeparator, outLineSwitch, outLineSeparator, hints);
}

CylindricalGear::~CylindricalGear() { cylindricalGear.reset(); }

void CylindricalGear::createProperties() {
  RigidBody::createProperties();
  if (clone)
    return;
  properties->updateHeader();
  GearEditors::teeth(properties, cylindricalGear, 5);
  GearEditors::width(properties, cylindricalGear);
  GearEditors::helix(properties, cylindricalGear);
  GearEditors::moduleToBacklash(properties, cylindricalGear);
  auto *external =
    new BoolEditor(properties, QIcon(), "External thoothed", "CylindricalGear::externalToothed", true);
  external->setGlimraParameter(cylindricalGear, &Glimra::CylindricalGear::getExternalToothed,
                               &Glimra::CylindricalGear::setExternalToothed);
}

}
