/*
 * Reads a NURBS curve from XML into the kernel's curve type and evaluates it. readCurveFile parses
 * through the visualisation library, checks counts and knots, and reports problems as a
 * runtime_error that names the file. evaluateCurve turns homogeneous derivatives into a point with
 * two derivatives, and curveVelocity uses such a point to build a moving frame. That frame carries
 * its binormal from call to call, so points must be visited in order along the curve.
 */
#include "modules/flexiblebody/rcm/curve_file.h"

#include <stdexcept>

#include <boost/filesystem.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "visualisation/nurbs_curve.h"
#include "visualisation/object_factory.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/namespaces.h"

using namespace std;

namespace JorvakFlexibleBody {

namespace {

[[noreturn]] void refuse(const string &fileName, const string &what) {
  throw runtime_error("curve file '" + fileName + "': " + what);
}

} // namespace

Jorvak::NurbsCurve readCurveFile(const string &fileName) {
  if (!boost::filesystem::is_regular_file(fileName)) refuse(fileName, "not found or not a file");
  shared_ptr<Glimra::NurbsCurve> glimraCurve;
  try {
    auto doc = Plexary::DOMParser::create()->parse(fileName, nullptr, false);
    xercesc::DOMElement *root = doc->getDocumentElement();
    if (Plexary::wrapElement(root)->getTagName() != Plexary::NamespaceURI(Plexary::glimraURI) % "NurbsCurve")
      refuse(fileName, "the root element must be the visualisation element NurbsCurve, not " +
                           Plexary::X() % root->getTagName() + ".");
    glimraCurve = Glimra::ObjectFactory::create<Glimra::NurbsCurve>(root);
    glimraCurve->initializeUsingXML(root);
  } catch (const Plexary::DOMEvalException &e) {
    refuse(fileName, e.what());
  } catch (const exception &e) {
    const string what = e.what();
    // Refusals thrown inside the try block also land here; they already name the file and pass
    // unchanged instead of getting a second prefix.
    if (what.rfind("curve file '", 0) == 0) throw;
    refuse(fileName, what);
  }
  const vector<vector<double>> rows = glimraCurve->getControlPoints();
  const vector<double> knots = glimraCurve->getKnotVector();
  const int n = static_cast<int>(rows.size());
  if (glimraCurve->getNumberOfControlPoints() != n)
    refuse(fileName, "numberOfControlPoints is " + to_string(glimraCurve->getNumberOfControlPoints()) + " but " +
                         to_string(n) + " control points are given.");
  // The degree is not read but follows from the counts: 4 points with 8 knots give 3.
  const int degree = static_cast<int>(knots.size()) - n - 1;
  if (n < 2 || degree < 1)
    refuse(fileName, "a curve of degree at least 1 needs at least 2 control points and points + 2 knots (" +
                         to_string(n) + " points, " + to_string(knots.size()) + " knots).");
  Jorvak::NurbsCurve curve;
  curve.resize(n, degree);
  for (int i = 0; i < n; ++i) {
    const vector<double> &p = rows[i];
    if (p.size() != 3 && p.size() != 4)
      refuse(fileName, "control point " + to_string(i) + " has " + to_string(p.size()) +
                           " values; expected (x, y, z) or (w·x, w·y, w·z, w).");
    // Points with three values get weight 1; points with four are stored as they are, already
    // multiplied by their weight.
    for (int k = 0; k < 4; ++k) curve.getControlPoints()(i, k) = k < static_cast<int>(p.size()) ? p[k] : 1.0;
  }
  for (size_t k = 0; k < knots.size(); ++k) curve.getKnotVector()(static_cast<int>(k)) = knots[k];
  try {
    curve.checkKnotVector();
  } catch (const exception &e) {
    refuse(fileName, e.what());
  }
  return curve;
}

CurvePoint evaluateCurve(const Jorvak::NurbsCurve &curve, double u) {
  talvix::MatVx4 D(3);
  curve.deriveAtH(u, 2, D);
  CurvePoint p;
  const double w = D(0, 3), w1 = D(1, 3), w2 = D(2, 3);
  // Quotient rule for r = (w·r)/w. The order matters: d1 needs r, and d2 needs both.
  for (int k = 0; k < 3; ++k) {
    p.r(k) = D(0, k) / w;
    p.d1(k) = (D(1, k) - w1 * p.r(k)) / w;
    p.d2(k) = (D(2, k) - 2 * w1 * p.d1(k) - w2 * p.r(k)) / w;
  }
  return p;
}

talvix::Vec3 curveVelocity(const Jorvak::NurbsCurve &V, double s, const CurvePoint &c, const talvix::Vec3 &t,
                           const talvix::SqrMat3 &AR, talvix::Vec3 *previous, bool first) {
  talvix::Vec3 b = crossProduct(c.d2, t);
  const double nb = nrm2(b);
  // On a nearly straight piece the curvature gives no direction, so the last binormal is kept, or
  // the z axis at the first point.
  if (nb > 1e-12 * (1 + nrm2(c.d2)))
    b /= nb;
  else if (!first)
    b = *previous;
  else {
    b = talvix::Vec3();
    b(2) = 1;
  }
  // The curvature vector changes side at an inflection; flipping b keeps the frame from jumping by
  // half a turn.
  if (!first && b.T() * *previous < 0) b = -b;
  *previous = b;
  const talvix::Vec3 n = crossProduct(b, t);
  const talvix::Vec3 v = evaluateCurve(V, s).r;
  talvix::Vec3 Av;
  for (int k = 0; k < 3; ++k) Av(k) = t(k) * v(0) + n(k) * v(1) + b(k) * v(2);
  // The components of V along t, n and b are summed into Av, then rotated by the transpose of AR.
  // The triad is orthonormal only if t has unit length.
  return AR.T() * Av;
}

} // namespace JorvakFlexibleBody
