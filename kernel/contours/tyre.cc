/*
 * Reads a tyre's geometry from XML, completes it at preInit and draws it as a surface of
 * revolution. initializeUsingXML stores the radius, width, shape and contour parameters; init then
 * checks the shape against its parameter count and fills in what was left out; at plotting it
 * calls drawSurface, which sweeps the points from profile around the y axis. The stages must run
 * in that order, because profile indexes contourParameters with no check of its own and relies on
 * the counts verified at preInit.
 */
#include "kernel/contours/tyre.h"

#include <cmath>
#include <vector>

#include "kernel/contours/rigid_contour.h"
#include "kernel/contours/shape_xml.h"
#include "kernel/core/object_factory.h"
#include "visualisation/indexed_face_set.h"
#include "xmlhelper/message_streams.h"

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Tyre)

Tyre::Tyre(const std::string &name, Frame *R) : RigidContour(name, R) {}
Tyre::~Tyre() = default;

// The comparison is exact, case included, so "Flat" gives unknown. Nothing is thrown here; init
// refuses unknown at preInit.
Tyre::ShapeOfCrossSectionContour Tyre::shapeFromName(const std::string &name) {
  if (name == "flat") return flat;
  if (name == "circular") return circular;
  if (name == "elliptical") return elliptical;
  return unknown;
}

void Tyre::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  // When radius is present, unloadedRadius is neither read nor reported as deprecated.
  if (xercesc::DOMElement *r = shape_xml::child(element, "radius"))
    radius = readAbove(r, 0);
  else {
    xercesc::DOMElement *e = shape_xml::child(element, "unloadedRadius");
    if (!e)
      throw Plexary::DOMEvalException("A tyre needs its free radius: give the element 'radius'.", element);
    Plexary::Deprecated::message(this, "Feature unloadedRadius is deprecated. Use feature radius instead.", e);
    radius = readAbove(e, 0);
  }
  if (xercesc::DOMElement *e = shape_xml::child(element, "rimRadius")) {
    Plexary::Deprecated::message(this,
                                 "Feature rimRadius is deprecated. Describe the tyre's cross-section with "
                                 "shapeOfCrossSectionContour and contourParameters instead.",
                                 e);
    // Zero is accepted and has the same effect as leaving the element out, since init converts
    // only a rim radius above 0.
    rimRadius = readAtLeast(e, 0);
  }
  // A negative width means none was given: preInit derives it from the cross-section.
  if (xercesc::DOMElement *e = shape_xml::child(element, "width")) {
    width = Plexary::wrapElement(e)->getText<double>();
    requireFinite(e, width);
  }
  if (xercesc::DOMElement *e = shape_xml::child(element, "shapeOfCrossSectionContour")) {
    shape = shapeFromName(shape_xml::unquotedText(e, "the shape \"flat\", \"circular\" or \"elliptical\""));
  }
  if (xercesc::DOMElement *e = shape_xml::child(element, "contourParameters")) {
    const std::vector<double> p = Plexary::wrapElement(e)->getText<std::vector<double>>();
    // Only the sign of the entries is checked below. How many are needed depends on the shape, so
    // init checks the count, which also covers values set through the setters.
    contourParameters.resize(static_cast<int>(p.size()));
    // The radius, or the semi-axes, of the cross-section.
    for (size_t i = 0; i < p.size(); ++i) {
      requireAbove(e, p[i], 0);
      contourParameters(static_cast<int>(i)) = p[i];
    }
  }
  if (xercesc::DOMElement *e = shape_xml::child(element, "enableGlimra")) {
    GlimraSpatialContour settings;
    settings.initializeUsingXML(e);
    glimraRigidBody = settings.createGlimra();
  }
}

void Tyre::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    if (shape == circular && contourParameters.size() != 1)
      throwError("(Tyre::init): 1 contour parameter is needed for circular shape of cross section.");
    if (shape == elliptical && contourParameters.size() != 2)
      throwError("(Tyre::init): 2 contour parameters are needed for elliptical shape of cross section.");
    if (shape == unknown) throwError("(Tyre::init): shape of cross section contour unknown.");
    if (rimRadius > 0) {
      msg(Deprecated) << "(Tyre::init): rim radius is deprecated. Use shape of cross section contour and contour "
                         "parameters to define tyre contour."
                      << std::endl;
      // The conversion replaces any shape and parameters given: radius 0.3 with rim radius 0.2
      // becomes a circular section with r = 0.1.
      contourParameters.resize(1);
      contourParameters(0) = radius - rimRadius;
      shape = circular;
    }
    // This must follow the conversion, which may just have set the first parameter: r = 0.1 gives
    // width 0.2. For an ellipse the first parameter is the lateral semi-axis, so the width spans
    // the whole section.
    if (width < 0) width = contourParameters.size() > 0 ? 2 * contourParameters(0) : 0;
  } else if (stage == plotting) {
    drawSurface();
  }
  RigidContour::init(stage, config);
}

namespace {

// The profile of the cross-section as (rho, y) points, in drawing order.
std::vector<std::pair<double, double>> profile(Tyre::ShapeOfCrossSectionContour shape, double R, double w,
                                               const talvix::VecV &p) {
  std::vector<std::pair<double, double>> points;
  if (shape == Tyre::flat) {
    points.reserve(48);
    // The shoulders are quarter circles of radius q centred at (c, ±0.4 w). With R = 0.3 and w =
    // 0.2, c is 0.28 and q is 0.02, so the first arc runs from (0.28, 0.1) to (0.3, 0.08).
    const double c = R - 0.1 * w, q = 0.1 * w;
    points.emplace_back(0.7 * R, w / 2);
    points.emplace_back(c, w / 2);
    for (int j = 0; j <= 20; ++j) {
      const double a = j * (M_PI / 2) / 20;
      points.emplace_back(c + q * std::sin(a), 0.4 * w + q * std::cos(a));
    }
    points.emplace_back(R, 0.35 * w);
    points.emplace_back(R, -0.35 * w);
    for (int j = 0; j <= 20; ++j) {
      const double a = M_PI / 2 - j * (M_PI / 2) / 20;
      points.emplace_back(c + q * std::sin(a), -(0.4 * w + q * std::cos(a)));
    }
    points.emplace_back(c, -w / 2);
    points.emplace_back(0.7 * R, -w / 2);
    return points;
  }
  // Circular: a = b = r; elliptical: the lateral semi-axis a and the radial b.
  const double a = p(0), b = shape == Tyre::elliptical ? p(1) : p(0);
  // The arc is cut where |y| reaches w / 2: a = 0.1 and w = 0.1 give t0 = 30 degrees. A width of
  // 2a or more draws the full half; the test also keeps the argument of asin below 1.
  const double t0 = a > w / 2 ? std::asin(w / (2 * a)) : M_PI / 2;
  points.reserve(51);
  for (int k = 0; k <= 50; ++k) {
    const double t = k * 2 * t0 / 50 - t0;
    points.emplace_back(R - b * (1 - std::cos(t)), -a * std::sin(t));
  }
  return points;
}

} // namespace

void Tyre::drawSurface() {
  auto faces = drawingToAdjust<Glimra::IndexedFaceSet>();
  if (!faces) return;
  const auto points = profile(shape, radius, width, contourParameters);
  const int n = static_cast<int>(points.size());
  std::vector<std::vector<double>> vertices;
  vertices.reserve(51 * points.size());
  for (int i = 0; i <= 50; ++i) {
    // Ring 50 lies at 2 pi and repeats ring 0, so the faces below can use ring i + 1 without
    // wrapping the index.
    const double phi = i * 2 * M_PI / 50;
    for (const auto &[rho, y] : points) vertices.push_back({rho * std::cos(phi), y, rho * std::sin(phi)});
  }
  std::vector<int> indices;
  indices.reserve(5 * 50 * (n - 1));
  // Point k of ring i has index i * n + k, and -1 ends each face. With n = 48 the first face is
  // 49, 1, 0, 48.
  for (int i = 0; i < 50; ++i)
    for (int k = 0; k + 1 < n; ++k)
      indices.insert(indices.end(), {(i + 1) * n + k + 1, i * n + k + 1, i * n + k, (i + 1) * n + k, -1});
  faces->setVertexPositions(vertices);
  faces->setIndices(indices);
}

} // namespace Jorvak
