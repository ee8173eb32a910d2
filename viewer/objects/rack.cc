/*
 * Builds the mesh of a toothed rack from its gear parameters and shows it as a rigid body. The
 * mesh method checks the parameters, works out one tooth's eight flank points, repeats them once
 * per pitch along x, adds root and bottom points and joins everything by index into faces and
 * outlines. The constructor passes the rack to the shared gear display code, and createProperties
 * adds its editors.
 */
#include "viewer/objects/rack.h"

#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <cmath>
#include "viewer/objects/gear_editors.h"
#include "visualisation/gears.h"

namespace GlimraGUI {

bool Rack::mesh(const Glimra::Rack &gear, GearMesh &out, std::string &problem) {
  const int z = gear.getNumberOfTeeth();
  const double h = gear.getHeight(), w = gear.getWidth(), beta = gear.getHelixAngle(), m = gear.getModule();
  const double alpha = gear.getPressureAngle(), b = gear.getBacklash();
  problem = gearParameterProblem(z, {h, w, beta, m, alpha, b});
  if (!problem.empty())
    return false;
  const double sa = std::sin(alpha), ca = std::cos(alpha), sb = std::sin(beta), cb = std::cos(beta);
  // Pitch p runs along x, where a helix widens the module by 1 / cos(beta). Half the tooth
  // thickness at y = 0 is c: m = 2, beta = 0, b = 0 give p = 6.283 and c = 1.571.
  const double mt = m / cb, p = M_PI * mt, c = (p / 2 - b) / 2;

  // The flank table, shared by every tooth.
  double X[8], Y[8], Z[8];
  // Points 0 to 3 form one flank, 4 to 7 the other. Since s flips the sign of y, even k is at the
  // root (y = -m) on the first but at the tip on the second. v is solved so that Z equals zeta,
  // which keeps helical teeth flush with both end planes.
  for (int k = 0; k < 8; ++k) {
    const double s = k < 4 ? 1 : -1;
    const double zeta = (k % 4) < 2 ? w / 2 : -w / 2;
    const double t = k % 2 == 0 ? -m / ca : m / ca;
    const double u = t * sa * sb, v = (zeta - u) / cb;
    Y[k] = s * t * ca;
    Z[k] = u + v * cb;
    X[k] = -t * sa * cb + v * sb;
  }

  const std::size_t zs = static_cast<std::size_t>(z);
  // The writers below fill these arrays through bare pointers, so the sizes must match what they
  // write: the last 25 face entries are five quads of four indices and a terminator each.
  out.resize(10 * zs + 6, 35 * zs + 25, 26 * zs + 22);
  SbVec3f *P = out.points.data();
  const float hw = static_cast<float>(w / 2), root = static_cast<float>(-m);
  for (int i = 0; i < z; ++i) {
    for (int k = 0; k < 8; ++k)
      P[8 * i + k].setValue(static_cast<float>(X[k] + i * p + (k < 4 ? c : -c)), static_cast<float>(Y[k]),
                            static_cast<float>(Z[k]));
    const float x = static_cast<float>(p / 2 + i * p);
    P[8 * z + i].setValue(x, root, hw);
    P[9 * z + i].setValue(x, root, -hw);
  }
  const int q = 10 * z;
  const float left = static_cast<float>(-p / 2);
  P[q].setValue(left, root, hw);
  P[q + 1].setValue(left, root, -hw);
  // The bottom lies h - 2m below the root line, under the two ends.
  const double drop = h - 2 * m;
  // With m = 2 and h = 10 the drop is 6, so the bottom is at y = -8 and the height up to the tips
  // at y = 2 is h.
  auto below = [&](int above) { return static_cast<float>(P[above][1] - drop); };
  P[q + 2].setValue(left, below(q), hw);
  P[q + 3].setValue(left, below(q + 1), -hw);
  P[q + 4].setValue(P[9 * z - 1][0], below(9 * z - 1), hw);
  P[q + 5].setValue(P[10 * z - 1][0], below(10 * z - 1), -hw);

  IndexWriter face{out.faces.data()}, line{out.lines.data()};
  for (int i = 0; i < z; ++i) {
    const int a = 8 * i;
    // The root strip left of a tooth starts at the previous tooth's root points; the first tooth
    // has none and uses the left end, q and q + 1.
    const int Lp = i > 0 ? 8 * z + i - 1 : q, Lm = i > 0 ? 9 * z + i - 1 : q + 1;
    straightToothFaces(face, a);
    face({a + 2, a, 8 * z + i, 9 * z + i});
    face({a + 5, a + 7, Lm, Lp});
    line({8 * z + i, a, a + 1, a + 4, a + 5, Lp});
    line({9 * z + i, a + 2, a + 3, a + 6, a + 7, Lm});
    straightToothEdges(line, a);
  }
  face({q, q + 1, q + 3, q + 2});
  face({q + 4, q + 5, 10 * z - 1, 9 * z - 1});
  face({q, q + 2, q + 4, 9 * z - 1});
  face({q + 3, q + 1, 10 * z - 1, q + 5});
  face({q + 2, q + 3, q + 5, q + 4});
  line({q, q + 2, q + 4, 9 * z - 1});
  line({q + 1, q + 3, q + 5, 10 * z - 1});
  line({q, q + 1});
  line({q + 2, q + 3});
  line({q + 4, q + 5});
  line({9 * z - 1, 10 * z - 1});
  return true;
}

Rack::Rack(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind)
    : RigidBody(obj, parentItem, soParent, ind), rack(std::static_pointer_cast<Glimra::Rack>(obj)) {
  setIconFile("rack.svg");
  showGearOf<Rack>(rack, bodySeparator, outLineSwitch, outLineSeparator);
}

Rack::~Rack() { rack.reset(); }

void Rack::createProperties() {
  RigidBody::createProperties();
  if (clone)
    return;
  properties->updateHeader();
  GearEditors::withHeight(properties, rack, 1);
}

}
