/*
 * Builds the triangle and line mesh of a crown gear and shows it as a rigid body. The mesh
 * function is static and works from the parameters alone: it computes the corners of one tooth,
 * turns them around the y axis for each tooth, and then links the points by index into faces and
 * outlines. The point layout set in the first loop over the teeth is what the index formulas in
 * the second one rely on.
 */
#include "viewer/objects/planar_gear.h"

#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <cmath>
#include "viewer/objects/gear_editors.h"
#include "visualisation/gears.h"

namespace GlimraGUI {

bool PlanarGear::mesh(const Glimra::PlanarGear &gear, GearMesh &out, std::string &problem) {
  const int z = gear.getNumberOfTeeth();
  const double h = gear.getHeight(), w = gear.getWidth(), beta = gear.getHelixAngle(), m = gear.getModule();
  const double alpha = gear.getPressureAngle(), b = gear.getBacklash();
  // Checked before the divisions by z and cos(beta) and before out is touched, so a refusal leaves
  // the caller's mesh unchanged.
  problem = gearParameterProblem(z, {h, w, beta, m, alpha, b});
  if (!problem.empty())
    return false;
  // delta is half the angle a tooth spans at y = 0. For z = 20, m = 2, beta = 0, b = 0: mt = 2, r0
  // = 20, delta = pi/40, so the tooth takes pi/20, half of the pitch 2 pi/20. Backlash makes it
  // narrower.
  const double mt = m / std::cos(beta), r0 = z * mt / 2, delta = (M_PI / 2 - b / mt) / z;
  const double hw = w / 2, d = h - 2 * m;

  // Tooth corners in tooth coordinates (tangential, height, radial), shared by every tooth.
  double T[8], Y[8], R[8];
  int j = 0;
  for (int C : {1, -1})
    for (double rho : {hw, -hw})
      for (int e : {-1, 1}) {
        // Corners 0 to 3 lie on one flank, 4 to 7 on the other. Roots (y = -m) are 0, 2, 5, 7 and
        // tips (y = +m) 1, 3, 4, 6; the outer radius has 0, 1, 4, 5.
        Y[j] = e * m * C;
        R[j] = r0 + rho;
        T[j] = -e * m * std::tan(alpha) / std::cos(beta) + rho * std::tan(beta);
        ++j;
      }

  const std::size_t zs = static_cast<std::size_t>(z);
  // Per tooth 8 corners, 8 lowered copies and 4 gap points, plus 2 centres. The index writers get
  // bare pointers, so the sizes must match what is written below.
  out.resize(20 * zs + 2, 74 * zs, 32 * zs);
  SbVec3f *P = out.points.data();
  for (int k = 0; k < z; ++k) {
    for (int c = 0; c < 8; ++c) {
      const double theta = 2 * M_PI * k / z + (c < 4 ? delta : -delta);
      const double ct = std::cos(theta), st = std::sin(theta);
      const float x = static_cast<float>(T[c] * ct + R[c] * st), zz = static_cast<float>(-T[c] * st + R[c] * ct);
      P[8 * k + c].setValue(x, static_cast<float>(Y[c]), zz);
      // Lowering by d = h - 2m puts root copies on the disc's underside: for m = 2, h = 10, y goes
      // from -2 to -8 = m - h.
      P[8 * z + 8 * k + c].setValue(x, static_cast<float>(Y[c] - d), zz);
    }
    const double phi = 2 * M_PI * k / z + M_PI / z, sp = std::sin(phi), cp = std::cos(phi);
    auto gap = [&](double r, double y) {
      return SbVec3f(static_cast<float>(r * sp), static_cast<float>(y), static_cast<float>(r * cp));
    };
    P[16 * z + k] = gap(r0 + hw, -m);
    P[17 * z + k] = gap(r0 - hw, -m);
    P[18 * z + k] = gap(r0 + hw, m - h);
    P[19 * z + k] = gap(r0 - hw, m - h);
  }
  P[20 * z].setValue(0, static_cast<float>(-m), 0);
  P[20 * z + 1].setValue(0, static_cast<float>(m - h), 0);

  IndexWriter face{out.faces.data()}, line{out.lines.data()};
  for (int k = 0; k < z; ++k) {
    // The gap before tooth 0 is that of tooth z - 1; adding z keeps the remainder from going
    // negative.
    const int a = 8 * k, kp = (k - 1 + z) % z;
    const int T0 = a, T1 = a + 1, T2 = a + 2, T3 = a + 3, T4 = a + 4, T5 = a + 5, T6 = a + 6, T7 = a + 7;
    const int U0 = 8 * z + a, U5 = 8 * z + a + 5;
    const int Ro = 16 * z + k, Rop = 16 * z + kp, Ri = 17 * z + k, Rip = 17 * z + kp;
    const int Bo = 18 * z + k, Bop = 18 * z + kp, Ct = 20 * z, Cb = 20 * z + 1;
    straightToothFaces(face, a);
    face({T2, T0, Ro, Ri});
    face({T5, T7, Rip, Rop});
    face({Bo, Ro, T0, U0});
    face({T5, U5, U0, T0});
    face({Rop, Bop, U5, T5});
    face({T2, Ri, Ct});
    face({T2, Ct, T7});
    face({Ct, Rip, T7});
    face({Cb, Bo, U0});
    face({U0, U5, Cb});
    face({Cb, U5, Bop});
    line({Ro, T0, T1, T4, T5, Rop});
    line({T2, T3, T6, T7});
    line({Bop, U5, U0, Bo});
    line({T2, T7});
    straightToothEdges(line, a);
  }
  return true;
}

PlanarGear::PlanarGear(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                       int ind)
    : RigidBody(obj, parentItem, soParent, ind), planarGear(std::static_pointer_cast<Glimra::PlanarGear>(obj)) {
  setIconFile("planargear.svg");
  showGearOf<PlanarGear>(planarGear, bodySeparator, outLineSwitch, outLineSeparator);
}

PlanarGear::~PlanarGear() { planarGear.reset(); }

void PlanarGear::createProperties() {
  RigidBody::createProperties();
  if (clone)
    return;
  properties->updateHeader();
  GearEditors::withHeight(properties, planarGear, 5);
}

}
