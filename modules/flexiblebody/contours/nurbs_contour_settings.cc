/*
 * Moves NURBS settings from XML into a contour's own members and later turns them into a fit
 * layout. The readers run first and write through the references in the settings structs; an
 * absent optional child leaves its member untouched. The layout functions run once the body can
 * answer for its nodes: they return the first problem as text, or fill the layout and return an
 * empty string. Interpolation uses the degrees and open flags, whereas direct mode uses the knot
 * vectors and derives the degrees from their lengths.
 */
#include "modules/flexiblebody/contours/nurbs_contour_settings.h"

#include "kernel/core/xml_util.h"
#include "modules/flexiblebody/contours/glimra_dynamic_nurbs.h"
#include "modules/flexiblebody/namespace.h"
#include "modules/flexiblebody/node_based_body.h"
#include "visualisation/dynamic_nurbs.h"
#include "xmlhelper/dom.h"

using namespace std;

namespace JorvakFlexibleBody {
namespace contour_detail {

// The struct is const but its members are references, so the assignments below still change the
// contour's settings. Values are stored as read; whether they fit together is left to
// spatialLayoutProblem.
shared_ptr<Glimra::DynamicNurbsSurface> readSpatialNurbsSettings(xercesc::DOMElement *element,
                                                                  const SpatialNurbsSettings &s) {
  // Gives null for an absent child, which is what the if conditions below test to keep the present
  // setting.
  auto child = [&](const char *name) {
    return Plexary::wrapElement(element)->getFirstElementChildNamed(flexibleBodyNamespace % name);
  };
  auto text = [](xercesc::DOMElement *e) { return Plexary::wrapElement(e); };
  if (auto *e = child("interpolation")) s.interpolation = text(e)->getText<bool>();
  s.nodeNumbers = text(Jorvak::getRequiredChild(element, flexibleBodyNamespace % "nodeNumbers"))
                      ->getText<vector<vector<int>>>();
  if (auto *e = child("etaKnotVector")) s.etaKnotVector = text(e)->getText<vector<double>>();
  if (auto *e = child("xiKnotVector")) s.xiKnotVector = text(e)->getText<vector<double>>();
  if (auto *e = child("etaDegree")) s.etaDegree = text(e)->getText<int>();
  if (auto *e = child("xiDegree")) s.xiDegree = text(e)->getText<int>();
  if (auto *e = child("openEta")) s.openEta = text(e)->getText<bool>();
  if (auto *e = child("openXi")) s.openXi = text(e)->getText<bool>();
  if (auto *e = child("enableGlimra")) {
    GlimraDynamicNurbsSurface settings;
    settings.initializeUsingXML(e);
    return settings.createGlimra();
  }
  return nullptr;
}

// Returns at the first problem and touches layout only after the checks have passed, so a refused
// configuration leaves the earlier layout as it was. Throwing is left to the caller, which gets a
// message already prefixed with who.
string spatialLayoutProblem(const string &who, const SpatialNurbsSettings &s, const NodeBasedBody &body,
                            SurfaceFit &layout) {
  const string at = "(" + who + "::init): ";
  // The row count is tested before row 0 is read, so an empty grid gives cols = 0 and does not
  // index into an empty vector.
  const int rows = static_cast<int>(s.nodeNumbers.size()), cols = rows ? static_cast<int>(s.nodeNumbers[0].size()) : 0;
  if (rows == 0 || cols == 0) return at + "nodeNumbers has no rows or no columns.";
  for (int i = 0; i < rows; ++i) {
    // The length is compared before the inner loop indexes up to cols; a shorter row would
    // otherwise be read past its end. Row and column numbers in the messages count from 1.
    if (static_cast<int>(s.nodeNumbers[i].size()) != cols)
      return at + "row " + to_string(i + 1) + " of nodeNumbers has " + to_string(s.nodeNumbers[i].size()) +
             " entries, row 1 has " + to_string(cols) + ".";
    for (int j = 0; j < cols; ++j)
      if (!body.hasNode(s.nodeNumbers[i][j]))
        return at + "entry (" + to_string(i + 1) + ", " + to_string(j + 1) + ") of nodeNumbers, " +
               to_string(s.nodeNumbers[i][j]) + ", is not a node of body \"" + body.getName() + "\".";
  }
  if (s.interpolation) {
    if (s.openEta && !s.openXi) return at + "contour with open eta and closed xi not allowed";
    // Rows run along eta and columns along xi, so each degree is paired with its own node count.
    // Degree 3 in eta needs at least 4 rows: with 3 rows, 3 <= 3 holds and the grid is refused.
    const struct {
      const char *setting;
      int degree, nodes;
      const char *direction;
    } directions[] = {{"etaDegree", s.etaDegree, rows, "rows"}, {"xiDegree", s.xiDegree, cols, "columns"}};
    for (const auto &d : directions)
      if (d.degree < 1 || d.nodes <= d.degree)
        return at + "interpolation with " + d.setting + " " + to_string(d.degree) + " needs a degree of at least 1 and more than " +
               to_string(d.degree) + " node " + d.direction + ", not " + to_string(d.nodes) + ".";
    // Only eta's closedness reaches the layout. A closed xi gets the same control net as an open
    // one; continueZeta treats the difference when parameters leave the range.
    layout.interpolating(rows, cols, s.etaDegree, s.xiDegree, !s.openEta);
    return "";
  }
  // Both vectors are checked before the loop starts, and a problem in eta is reported ahead of one
  // in xi. The degree and open settings play no part in this branch.
  for (const string &p : {knotVectorProblem("etaKnotVector", s.etaKnotVector, rows),
                          knotVectorProblem("xiKnotVector", s.xiKnotVector, cols)})
    if (!p.empty()) return at + p;
  layout.direct(rows, cols, s.etaKnotVector, s.xiKnotVector);
  return "";
}

// Works like the spatial reader, with a flat node list and one knot vector, degree and open flag.
shared_ptr<Glimra::DynamicNurbsCurve> readPlanarNurbsSettings(xercesc::DOMElement *element,
                                                               const PlanarNurbsSettings &s) {
  auto child = [&](const char *name) {
    return Plexary::wrapElement(element)->getFirstElementChildNamed(flexibleBodyNamespace % name);
  };
  auto text = [](xercesc::DOMElement *e) { return Plexary::wrapElement(e); };
  if (auto *e = child("interpolation")) s.interpolation = text(e)->getText<bool>();
  s.nodeNumbers = text(Jorvak::getRequiredChild(element, flexibleBodyNamespace % "nodeNumbers"))->getText<vector<int>>();
  if (auto *e = child("knotVector")) s.knotVector = text(e)->getText<vector<double>>();
  if (auto *e = child("degree")) s.degree = text(e)->getText<int>();
  if (auto *e = child("open")) s.open = text(e)->getText<bool>();
  if (auto *e = child("enableGlimra")) {
    GlimraDynamicNurbsCurve settings;
    settings.initializeUsingXML(e);
    return settings.createGlimra();
  }
  return nullptr;
}

// Follows the same contract as spatialLayoutProblem: the first problem is returned and layout is
// filled only on success.
string planarLayoutProblem(const string &who, const PlanarNurbsSettings &s, const NodeBasedBody &body,
                           CurveFit &layout) {
  const string at = "(" + who + "::init): ";
  const int n = static_cast<int>(s.nodeNumbers.size());
  for (int i = 0; i < n; ++i)
    if (!body.hasNode(s.nodeNumbers[i]))
      return at + "entry " + to_string(i + 1) + " of nodeNumbers, " + to_string(s.nodeNumbers[i]) +
             ", is not a node of body \"" + body.getName() + "\".";
  // An empty list passes the loop above without a check and is caught here.
  if (n < 2) return at + "nodeNumbers needs at least 2 nodes, not " + to_string(n) + ".";
  if (s.interpolation) {
    // A degree of 3 passes from 4 nodes on. The test also keeps the degree below n, so the control
    // points that a closed curve repeats come from the n fitted ones.
    if (s.degree < 1 || n <= s.degree)
      return at + "interpolation of degree " + to_string(s.degree) + " needs a degree of at least 1 and at least " +
             to_string(s.degree + 1) + " nodes, not " + to_string(n) + ".";
    layout.interpolating(n, s.degree, !s.open);
    return "";
  }
  const string p = knotVectorProblem("knotVector", s.knotVector, n);
  if (!p.empty()) return at + p;
  // The degree follows from the counts: 4 nodes with 8 knots give 8 - 4 - 1 = 3.
  layout.direct(n, s.knotVector);
  return "";
}

} // namespace contour_detail
} // namespace JorvakFlexibleBody
