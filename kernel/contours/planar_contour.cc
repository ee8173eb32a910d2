/*
 * Evaluates rigid contours whose shape comes from a user-supplied function, a curve over eta or a
 * surface over (eta, xi), and supplies the point weights of a four-cornered interpolated contour.
 * Setup reads nodes and function from XML or setters; the preInit stage then checks them,
 * initialises the function and probes its derivatives, and a closed curve is also tested for ends
 * that meet. After that the eval methods are thin calls into the function, with tangents taken
 * from its first derivative and their rates from its second. The same function is sampled into the
 * visualisation body at the plotting stage.
 */
#include "kernel/contours/planar_contour.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "kernel/bodies/frame.h"
#include "kernel/contours/point.h"
#include "kernel/contours/shape_xml.h"
#include "kernel/core/admissible.h"
#include "kernel/core/dom_eval_exception_stack.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "matrix/function.h"
#include "kernel/utils/glimra_settings.h"
#include "visualisation/extrusion.h"
#include "visualisation/indexed_face_set.h"
#include "visualisation/indexed_line_set.h"
#include "visualisation/polygon_point.h"

using talvix::Mat3x2;
using talvix::Vec2;
using talvix::Vec3;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PlanarContour)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SpatialContour)

namespace {

// A contour function needs two nodes at least: the words of its check, with the count given.
std::string nodesProblem(const char *contour, const char *nodes, std::size_t count) {
  return atLeastProblem(static_cast<double>(count), 2,
                        std::string("(") + contour + "::init): Size of " + nodes + " must be greater than 1") +
         ".";
}

// a × (0, 0, 1), so the z part of a drops out. A tangent (1, 0, 0) gives (0, -1, 0): the normal
// lies to the right of the direction of growing eta, seen from positive z, and a curve run
// counterclockwise has its normals pointing outward.
Vec3 crossEz(const Vec3 &a) { return Vec3({a(1), -a(0), 0}); }

double norm(const Vec3 &a) { return std::sqrt(a(0) * a(0) + a(1) * a(1) + a(2) * a(2)); }

// Builds the function from the first child element of contourFunction and hands back a raw
// pointer, which the caller passes on to setContourFunction.
template <class F>
F *contourFunction(xercesc::DOMElement *element, const char *expected) {
  xercesc::DOMElement *e = getRequiredChild(element, jorvakNamespace % "contourFunction");
  xercesc::DOMElement *f = e->getFirstElementChild();
  if (!f) throw Plexary::DOMEvalException("A function element is expected here.", e);
  try {
    return ObjectFactory::createAndInit<F>(f);
  } catch (DOMEvalExceptionStack &stack) {
    // Every class of that name exists, none of the kind the contour needs (a kinematic
    // translation maps generalized positions, not contour parameters): say so at the element.
    const auto &entries = stack.getExceptionVector();
    // The test for an empty list is needed because all_of is true on an empty range, which would
    // turn a failure without entries into a complaint about the wrong kind.
    const bool wrongKind = !entries.empty() && std::all_of(entries.begin(), entries.end(), [](const auto &entry) {
      return dynamic_cast<const DOMEvalExceptionWrongType *>(entry.second.get()) != nullptr;
    });
    // A single entry of another type means that a fitting class was found but failed for its own
    // reason, so the original exception goes on unchanged.
    if (!wrongKind) throw;
    throw Plexary::DOMEvalException("contourFunction must be " + std::string(expected) + "; a " +
                                        Plexary::wrapElement(f)->getTagName().second + " is none.",
                                    f);
  }
}

// Column c of the 3x2 Jacobian: 0 is the derivative by eta, 1 the derivative by xi.
Vec3 column(const Mat3x2 &M, int c) { return Vec3({M(0, c), M(1, c), M(2, c)}); }

// The contour function is asked once, at the set-up, for the derivatives the contacts will
// ask of it: a class that does not provide one is refused at the contour, naming what is
// missing, instead of at the first contact search. Any other failure is the evaluation's own
// and is left to the run, which reports it in time.
template <class Probe>
void requireDerivatives(const Element &contour, const char *needs, Probe probe) {
  // The throwError in the first handler leaves this function, since the second handler covers just
  // the try block and not its sibling.
  try {
    probe();
  } catch (const talvix::NotOverloaded &e) {
    // The function's text names its operation ("parDer must be overloaded by derived class."):
    // each "Der" in the name is one order of derivative.
    const std::string text = e.what(), operation = text.substr(0, text.find(' '));
    // Counts the orders from the operation's name: "parDer" gives 1 and is reported as first,
    // "parDerDirDer" gives 2 and is reported as second.
    int order = 0;
    for (auto at = operation.find("Der"); at != std::string::npos; at = operation.find("Der", at + 1)) ++order;
    contour.throwError(std::string("The contour function gives no ") + (order > 1 ? "second" : "first") +
                       " derivative (its " + operation + "): " + needs +
                       ". Give a function that has them, such as a SymbolicFunction.");
  } catch (const std::exception &) {
  }
}

// The drawing's sample parameters: the settings' own, or `count` values evenly spaced from
// the first to the last node.
std::vector<double> samples(const std::vector<double> &given, const std::vector<double> &nodes, int count) {
  // Given samples are used as they stand, even outside the node range.
  if (!given.empty())
    return given;
  // Inner nodes have no influence here. With nodes from 0 to 2 and a count of 101, i = 50 gives 0
  // + 2 * 50 / 100 = 1. The count must be at least 2, or the division is by zero.
  std::vector<double> s(count);
  for (int i = 0; i < count; ++i)
    s[i] = nodes.front() + (nodes.back() - nodes.front()) * i / (count - 1);
  return s;
}

} // namespace

PlanarContour::PlanarContour(const std::string &name, Frame *R) : RigidContour(name, R) {}
PlanarContour::~PlanarContour() = default;

void PlanarContour::setContourFunction(Function<Vec3(double)> *f) {
  install(funcCrPC, f, this, "Contour", "function");
}

void PlanarContour::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  etaNodes = shape_xml::required<std::vector<double>>(element, "nodes");
  setContourFunction(contourFunction<Function<Vec3(double)>>(element, "a function of the contour parameter eta giving a point (Vec3 of a double)"));
  shape_xml::optional(element, "open", open);
  // Without enableGlimra both glmr and the body stay unset by this method, and init checks for
  // both before it draws.
  if (xercesc::DOMElement *e = shape_xml::child(element, "enableGlimra")) {
    glmr = std::make_shared<GlimraPlanarContour>();
    glmr->initializeUsingXML(e);
    glimraRigidBody = glmr->createGlimra();
  }
}

void PlanarContour::init(InitStage stage, const InitConfigSet &config) {
  // These checks come first because the code below reads etaNodes.front() and calls the function
  // without testing again.
  if (stage == preInit) {
    if (etaNodes.size() < 2) throwError(nodesProblem("PlanarContour", "etaNodes", etaNodes.size()));
    if (!funcCrPC) throwError("(PlanarContour::init): no contour function given.");
  }
  if (stage == plotting && getPlotFeature(glimra) && glimraRigidBody && glmr)
    drawCurve();
  RigidContour::init(stage, config);
  if (funcCrPC) funcCrPC->init(stage, config);
  // The probe runs after the function's own init, so that it evaluates an initialised function.
  // Its values are discarded; what counts is whether the calls are provided.
  if (stage == preInit)
    requireDerivatives(*this, "a planar contour needs a function of eta with its first and second derivatives "
                                  "(the tangent and its rate)",
                       [&] {
                         funcCrPC->parDer(etaNodes.front());
                         funcCrPC->parDerDirDer(1.0, etaNodes.front());
                       });
  // Needs the nodes checked and the function initialised, as it evaluates the curve at both ends.
  // An open contour may have its ends anywhere.
  if (stage == preInit && !open) refuseEndsApart();
}

void PlanarContour::refuseEndsApart() const {
  // A closed contour is followed across its last node onto its first: ends apart would let
  // a contact cross the gap between them unseen, and it is followed past its nodes. The ends
  // meet within the rounding of the function, a part of the contour's own size (the largest
  // distance of its points, at the nodes and evenly between the ends, from its frame's origin
  // or from each other) that a figure given to seven digits keeps.
  const double a = etaNodes.front(), b = etaNodes.back();
  Vec3 first, last;
  try {
    first = (*funcCrPC)(a);
    last = (*funcCrPC)(b);
  } catch (const std::exception &) {
    return; // the run reports what the function cannot do, in time
  }
  // The tolerance scales with this size. For a circle of radius 0.5 about the frame's origin the
  // ends give 0.5, and the sample at i = 8, opposite the first point, raises it to 1, so a gap up
  // to 1e-7 is accepted.
  double size = std::max(norm(first), norm(last));
  std::vector<double> at = etaNodes;
  // Adds the 15 inner points of 16 equal steps, so that a contour with just two nodes, whose ends
  // coincide, still gets a measure of its extent.
  for (int i = 1; i < 16; ++i) at.push_back(a + (b - a) * i / 16);
  for (double eta : at) {
    // A sample that cannot be evaluated is left out of the size; the other points still count.
    try {
      const Vec3 r = (*funcCrPC)(eta);
      size = std::max({size, norm(r), norm(r - first)});
    } catch (const std::exception &) {
    }
  }
  const double apart = norm(last - first);
  // Written as a negated comparison so that a NaN distance or size also returns here instead of
  // being reported as a gap. A curve shrunk to the origin passes too, as 0 > 0 is false.
  if (!(apart > 1e-7 * size)) return;
  throwError("(PlanarContour::init): the contour is closed (open is false), but its ends are " + admissibleText(apart) +
             " m apart: the point at its first node (eta = " + admissibleText(a) + ") is (" + admissibleText(first(0)) +
             ", " + admissibleText(first(1)) + "), at its last node (eta = " + admissibleText(b) + ") (" +
             admissibleText(last(0)) + ", " + admissibleText(last(1)) +
             "). Give nodes and a function whose ends meet, or set open to true for a contour with two ends.");
}

void PlanarContour::drawCurve() {
  const std::vector<double> eta = samples(glmr->getNodes(), etaNodes, 101);
  // The type of the body decides how the samples are used: an extrusion gets a polygon, a line set
  // gets a polyline, and another type receives no data.
  if (auto extrusion = std::dynamic_pointer_cast<Glimra::Extrusion>(glimraRigidBody)) {
    auto contour = std::make_shared<std::vector<std::shared_ptr<Glimra::PolygonPoint>>>();
    for (double e : eta) {
      const Vec3 r = (*funcCrPC)(e);
      // For an extrusion the third component is a border value, not a height. Its fraction is
      // dropped, so 1.9 becomes 1. The range is tested before the cast because converting a double
      // that does not fit into int is undefined, and the negated form also catches NaN.
      const double border = std::trunc(r(2));
      if (!(border >= std::numeric_limits<int>::min() && border <= std::numeric_limits<int>::max()))
        throwError("(PlanarContour::init): the border value " + std::to_string(r(2)) + " at eta = " +
                   std::to_string(e) + " is not an integer.");
      contour->push_back(Glimra::PolygonPoint::create(r(0), r(1), static_cast<int>(border)));
    }
    extrusion->setHeight(0);
    extrusion->addContour(contour);
  } else if (auto lines = std::dynamic_pointer_cast<Glimra::IndexedLineSet>(glimraRigidBody)) {
    std::vector<std::vector<double>> vertices;
    std::vector<int> indices;
    vertices.reserve(eta.size());
    for (double e : eta) {
      const Vec3 r = (*funcCrPC)(e);
      indices.push_back(static_cast<int>(vertices.size()));
      vertices.push_back({r(0), r(1), r(2)});
    }
    // A closed curve returns to vertex 0, and -1 ends the line: three samples give 0, 1, 2, 0, -1
    // when closed and 0, 1, 2, -1 when open.
    if (!open)
      indices.push_back(0);
    indices.push_back(-1);
    lines->setVertexPositions(vertices);
    lines->setIndices(indices);
  }
}

// Forms the normal directly in the world frame, as the world tangent crossed with R's z axis,
// which is the third column of the orientation matrix. A rotation preserves cross products, so
// this matches crossEz applied in R and then rotated.
Vec3 PlanarContour::evalWn(const Vec2 &zeta) {
  const talvix::SqrMat3 &A = reference().evalOrientation();
  const Vec3 ezR({A(0, 2), A(1, 2), A(2, 2)});
  const Vec3 u = evalWu(zeta);
  return Vec3({u(1) * ezR(2) - u(2) * ezR(1), u(2) * ezR(0) - u(0) * ezR(2), u(0) * ezR(1) - u(1) * ezR(0)});
}

// The end nodes themselves count as inside. A closed contour has no outside, whatever the
// parameter.
bool PlanarContour::isZetaOutside(const Vec2 &zeta) {
  return open && (zeta(0) < etaNodes.front() || zeta(0) > etaNodes.back());
}

Vec3 PlanarContour::evalKrPS(const Vec2 &zeta) { return (*funcCrPC)(zeta(0)); }
Vec3 PlanarContour::evalKs(const Vec2 &zeta) { return funcCrPC->parDer(zeta(0)); }
// A curve has no second parameter, so the second tangent and its rate are zero.
Vec3 PlanarContour::evalKt(const Vec2 &) { return zero3; }
// The direction 1.0 makes the directional derivative of f' the plain second derivative f''.
Vec3 PlanarContour::evalParDer1Ks(const Vec2 &zeta) { return funcCrPC->parDerDirDer(1.0, zeta(0)); }
Vec3 PlanarContour::evalParDer1Kt(const Vec2 &) { return zero3; }
Vec3 PlanarContour::evalKn(const Vec2 &zeta) { return crossEz(evalKu(zeta)); }

// Derivative of a / |a| by the quotient rule: b / n - a (a·b) / n³, with a the unnormalised normal
// and b its rate. For a circle of radius 2 at eta = 0, Ks = (0, 2, 0) gives a = (2, 0, 0) and b =
// (0, 2, 0), hence (0, 1, 0): the normal turns by one radian per unit of eta. The tangent must not
// vanish, as n is a divisor.
Vec3 PlanarContour::evalParDer1Kn(const Vec2 &zeta) {
  const Vec3 a = crossEz(evalKs(zeta)), b = crossEz(evalParDer1Ks(zeta));
  const double n = norm(a), n3 = std::pow(n, 3.0), ab = a(0) * b(0) + a(1) * b(1) + a(2) * b(2);
  return Vec3({b(0) / n - a(0) * ab / n3, b(1) / n - a(1) * ab / n3, b(2) / n - a(2) * ab / n3});
}

// Dividing by |f'|³ makes the value independent of how fast eta runs along the curve. A circle of
// radius 2 has |f' × f''| = 4 and |f'|³ = 8, hence 0.5.
double PlanarContour::getCurvature(const Vec2 &zeta) {
  const Vec3 d = funcCrPC->parDer(zeta(0)), dd = funcCrPC->parDerDirDer(1.0, zeta(0));
  const Vec3 c({d(1) * dd(2) - d(2) * dd(1), d(2) * dd(0) - d(0) * dd(2), d(0) * dd(1) - d(1) * dd(0)});
  return norm(c) / std::pow(norm(d), 3.0);
}

SpatialContour::SpatialContour(const std::string &name, Frame *R) : RigidContour(name, R) {}
SpatialContour::~SpatialContour() = default;

void SpatialContour::setContourFunction(Function<Vec3(Vec2)> *f) {
  install(funcCrPC, f, this, "Contour", "function");
}

void SpatialContour::initializeUsingXML(xercesc::DOMElement *element) {
  RigidContour::initializeUsingXML(element);
  etaNodes = shape_xml::required<std::vector<double>>(element, "etaNodes");
  xiNodes = shape_xml::required<std::vector<double>>(element, "xiNodes");
  setContourFunction(contourFunction<Function<Vec3(Vec2)>>(
      element, "a function of the two contour parameters (eta, xi) giving a point (Vec3 of a Vec2)"));
  shape_xml::optional(element, "openEta", openEta);
  shape_xml::optional(element, "openXi", openXi);
  if (xercesc::DOMElement *e = shape_xml::child(element, "enableGlimra")) {
    glmr = std::make_shared<GlimraSpatialContour>();
    glmr->initializeUsingXML(e);
    glimraRigidBody = glmr->createGlimra();
  }
}

void SpatialContour::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    if (etaNodes.size() < 2) throwError(nodesProblem("SpatialContour", "etaNodes", etaNodes.size()));
    if (xiNodes.size() < 2) throwError(nodesProblem("SpatialContour", "xiNodes", xiNodes.size()));
    if (!funcCrPC) throwError("(SpatialContour::init): no contour function given.");
  }
  if (stage == plotting && getPlotFeature(glimra) && glimraRigidBody && glmr)
    drawSurface();
  RigidContour::init(stage, config);
  if (funcCrPC) funcCrPC->init(stage, config);
  if (stage == preInit)
    requireDerivatives(*this, "a spatial contour needs a function of (eta, xi) with its first and second "
                                  "derivatives (the tangents and their rates)",
                       [&] {
                         // One corner of the grid serves as the probe point; the size checks above
                         // ensure that both front() calls have an element. Second derivatives are
                         // tried in both directions because evalParDer1 and evalParDer2 ask for
                         // both.
                         const Vec2 zeta({etaNodes.front(), xiNodes.front()});
                         funcCrPC->parDer(zeta);
                         funcCrPC->parDerDirDer(Vec2({1, 0}), zeta);
                         funcCrPC->parDerDirDer(Vec2({0, 1}), zeta);
                       });
}

void SpatialContour::drawSurface() {
  auto faces = std::dynamic_pointer_cast<Glimra::IndexedFaceSet>(glimraRigidBody);
  if (!faces)
    return;
  // Without given samples this makes 51 x 51 = 2601 vertices and 2500 faces.
  const std::vector<double> eta = samples(glmr->getEtaNodes(), etaNodes, 51);
  const std::vector<double> xi = samples(glmr->getXiNodes(), xiNodes, 51);
  const int nEta = static_cast<int>(eta.size()), nXi = static_cast<int>(xi.size());
  std::vector<std::vector<double>> vertices;
  vertices.reserve(eta.size() * xi.size());
  // The xi index runs fastest, so sample (i, j) is vertex i * nXi + j. The face indices below
  // depend on this order.
  for (double e : eta)
    for (double x : xi) {
      const Vec3 r = (*funcCrPC)(Vec2({e, x}));
      vertices.push_back({r(0), r(1), r(2)});
    }
  std::vector<int> indices;
  // Five entries for each face: four corners and the closing -1. The condition keeps a negative
  // product from being converted to a huge unsigned size when a direction has no samples.
  indices.reserve(nEta > 1 && nXi > 1 ? 5 * (nEta - 1) * (nXi - 1) : 0);
  for (int i = 0; i + 1 < nEta; ++i)
    for (int j = 0; j + 1 < nXi; ++j) {
      const int k = i * nXi + j;
      // The order of the corners fixes which way the face looks. With nXi = 51, i = 1 and j = 2, k
      // is 53 and the face is 105, 54, 53, 104, -1.
      indices.insert(indices.end(), {k + nXi + 1, k + 1, k, k + nXi, -1});
    }
  faces->setVertexPositions(vertices);
  faces->setIndices(indices);
}

bool SpatialContour::isZetaOutside(const Vec2 &zeta) {
  // Leaving the range of one open direction is enough; a closed direction is not tested at all.
  return (openEta && (zeta(0) < etaNodes.front() || zeta(0) > etaNodes.back())) ||
         (openXi && (zeta(1) < xiNodes.front() || zeta(1) > xiNodes.back()));
}

namespace {
const Vec2 &dirEta() {
  static const Vec2 d({1, 0});
  return d;
}
const Vec2 &dirXi() {
  static const Vec2 d({0, 1});
  return d;
}
} // namespace

Vec3 SpatialContour::evalKrPS(const Vec2 &zeta) { return (*funcCrPC)(zeta); }
Vec3 SpatialContour::evalKs(const Vec2 &zeta) { return column(funcCrPC->parDer(zeta), 0); }
Vec3 SpatialContour::evalKt(const Vec2 &zeta) { return column(funcCrPC->parDer(zeta), 1); }
// In these four rate methods the direction picks the parameter to differentiate by and the column
// picks the tangent. The two mixed ones, evalParDer2Ks and evalParDer1Kt, agree wherever f is
// twice continuously differentiable.
Vec3 SpatialContour::evalParDer1Ks(const Vec2 &zeta) { return column(funcCrPC->parDerDirDer(dirEta(), zeta), 0); }
Vec3 SpatialContour::evalParDer2Ks(const Vec2 &zeta) { return column(funcCrPC->parDerDirDer(dirXi(), zeta), 0); }
Vec3 SpatialContour::evalParDer1Kt(const Vec2 &zeta) { return column(funcCrPC->parDerDirDer(dirEta(), zeta), 1); }
Vec3 SpatialContour::evalParDer2Kt(const Vec2 &zeta) { return column(funcCrPC->parDerDirDer(dirXi(), zeta), 1); }

double SpatialContour::getCurvature(const Vec2 &) { throwError("(SpatialContour::getCurvature): not implemented"); }

// Stores the counts but leaves iPoints empty. A derived class has to size it, because setPoint and
// getPoint use at(), which throws for an index beyond the size.
ContourInterpolation::ContourInterpolation(const std::string &name, int contourParameters_, int numberOfPoints_)
    : Contour(name), contourParameters(contourParameters_), numberOfPoints(numberOfPoints_) {}
ContourInterpolation::~ContourInterpolation() = default;

// Sizes the list for four corners, which read as null until setPoint fills them. The class stays
// abstract, since testInsideBounds is still to be defined by a derived class.
ContourQuad::ContourQuad(const std::string &name) : ContourInterpolation(name, 2, 4) { iPoints.assign(4, nullptr); }
ContourQuad::~ContourQuad() = default;

// Each weight is 1 at its own corner and 0 at the other three, and the four sum to 1 at any zeta.
// At (0.25, 0.5) they are 0.375, 0.125, 0.125 and 0.375.
double ContourQuad::computePointWeight(const Vec2 &zeta, int i) {
  const double a = zeta(0), b = zeta(1);
  switch (i) {
    case 0: return (1 - a) * (1 - b);
    case 1: return a * (1 - b);
    case 2: return a * b;
    case 3: return (1 - a) * b;
    default: return 0;
  }
}

// The derivatives over the four points sum to 0, because the weights sum to a constant. At (0.25,
// 0.5) those by the first parameter are -0.5, 0.5, 0.5 and -0.5. Any j other than 0 is taken as
// the second parameter.
double ContourQuad::computePointWeight(const Vec2 &zeta, int i, int j) {
  const double a = zeta(0), b = zeta(1);
  const bool da = j == 0;
  switch (i) {
    case 0: return da ? -(1 - b) : -(1 - a);
    case 1: return da ? 1 - b : -a;
    case 2: return da ? b : a;
    case 3: return da ? -b : 1 - a;
    default: return 0;
  }
}

} // namespace Jorvak
