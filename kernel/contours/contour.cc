/*
 * Supplies the default answers for a contour's geometry: some are derived from other evaluations,
 * the rest raise a located error. The derived ones call virtual methods, so a shape that overrides
 * evalWs and evalWt gets the unit frame and the tangent matrix without further code. If a needed
 * part is missing, the error names that part, not the evaluation first asked for.
 */
#include "kernel/contours/contour.h"

#include <cmath>

#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/plot_group.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

const Vec3 Contour::zero3;
const Vec3 Contour::ex({1, 0, 0});
const Vec3 Contour::ey({0, 1, 0});
const Vec3 Contour::ez({0, 0, 1});

Mat3x2 columns(const Vec3 &a, const Vec3 &b) {
  // NONINIT leaves the entries unset, so the loop has to write all six.
  Mat3x2 m(NONINIT);
  for (int i = 0; i < 3; ++i) {
    m(i, 0) = a(i);
    m(i, 1) = b(i);
  }
  return m;
}

namespace {

// The vector must not have length zero: 0 / 0 would give NaN entries. Example: (3, 0, 4) has n = 5
// and becomes (0.6, 0, 0.8).
Vec3 normalized(const Vec3 &a) {
  const double n = std::sqrt(a(0) * a(0) + a(1) * a(1) + a(2) * a(2));
  return Vec3({a(0) / n, a(1) / n, a(2) / n});
}

Vec3 cross(const Vec3 &a, const Vec3 &b) {
  return Vec3({a(1) * b(2) - a(2) * b(1), a(2) * b(0) - a(0) * b(2), a(0) * b(1) - a(1) * b(0)});
}

}

Contour::Contour(const std::string &name) : Element(name) {}

Contour::~Contour() = default;

void Contour::createPlotGroup() {
  plotGroup = createPlotGroupIn(this, parent ? parent->getContoursPlotGroup() : nullptr);
  // Inserted at the front so that time stays the first column even if others were added before.
  plotColumns.insert(plotColumns.begin(), "time");
}

void Contour::initializeUsingXML(xercesc::DOMElement *element) {
  Element::initializeUsingXML(element);
  // Without the element the thickness keeps its present value, 0.01 unless set; 0 is accepted.
  if (auto *e = Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % "thickness"))
    thickness = readAtLeast(e, 0);
}

// Does not return, which is why the evaluations below need no return statement.
void Contour::notImplemented(const char *operation) const {
  throwError(std::string("(Contour::") + operation + "): Not implemented.");
}

ContourFrame *Contour::createContourFrame(const std::string &) { return nullptr; }

Vec3 Contour::evalPosition(const Vec2 &) { notImplemented("evalPosition"); }
Vec3 Contour::evalWu(const Vec2 &zeta) { return normalized(evalWs(zeta)); }
// n and u are perpendicular unit vectors, so the product already has length one.
Vec3 Contour::evalWv(const Vec2 &zeta) { return cross(evalWn(zeta), evalWu(zeta)); }
// Needs both tangents; a curve without evalWt has to override this. Swapping the factors would
// flip the normal.
Vec3 Contour::evalWn(const Vec2 &zeta) { return normalized(cross(evalWs(zeta), evalWt(zeta))); }
Vec3 Contour::evalParDer1Wn(const Vec2 &) { notImplemented("evalParDer1Wn"); }
Vec3 Contour::evalParDer2Wn(const Vec2 &) { notImplemented("evalParDer2Wn"); }
Vec3 Contour::evalParDer1Wu(const Vec2 &) { notImplemented("evalParDer1Wu"); }
Vec3 Contour::evalParDer2Wu(const Vec2 &) { notImplemented("evalParDer2Wu"); }
Vec3 Contour::evalParDer1Wv(const Vec2 &) { notImplemented("evalParDer1Wv"); }
Vec3 Contour::evalParDer2Wv(const Vec2 &) { notImplemented("evalParDer2Wv"); }
Vec3 Contour::evalWs(const Vec2 &) { notImplemented("evalWs"); }
Vec3 Contour::evalWt(const Vec2 &) { notImplemented("evalWt"); }

// The columns are asked in order: the first one that is missing is the error reported.
Mat3x2 Contour::evalWN(const Vec2 &zeta) {
  // Held in a local because C++ leaves the order in which function arguments are evaluated open.
  const Vec3 a = evalParDer1Wn(zeta);
  return columns(a, evalParDer2Wn(zeta));
}
Mat3x2 Contour::evalWR(const Vec2 &zeta) {
  const Vec3 a = evalWs(zeta);
  return columns(a, evalWt(zeta));
}
Mat3x2 Contour::evalWU(const Vec2 &zeta) {
  const Vec3 a = evalParDer1Wu(zeta);
  return columns(a, evalParDer2Wu(zeta));
}
Mat3x2 Contour::evalWV(const Vec2 &zeta) {
  const Vec3 a = evalParDer1Wv(zeta);
  return columns(a, evalParDer2Wv(zeta));
}
Vec3 Contour::evalParWvCParEta(const Vec2 &) { notImplemented("evalParWvCParEta"); }
Vec3 Contour::evalParWvCParXi(const Vec2 &) { notImplemented("evalParWvCParXi"); }
// Column 0 belongs to eta and column 1 to xi; overriding the two column methods is enough to
// change the matrix.
Mat3x2 Contour::evalParWvCParZeta(const Vec2 &zeta) {
  const Vec3 a = evalParWvCParEta(zeta);
  return columns(a, evalParWvCParXi(zeta));
}
Vec3 Contour::evalParWnPart(const Vec2 &) { notImplemented("evalParWnPart"); }
Vec3 Contour::evalParWuPart(const Vec2 &) { notImplemented("evalParWuPart"); }
Vec3 Contour::evalParWvPart(const Vec2 &) { notImplemented("evalParWvPart"); }
Vec2 Contour::evalZeta(const Vec3 &) { notImplemented("evalZeta"); }

} // namespace Jorvak
