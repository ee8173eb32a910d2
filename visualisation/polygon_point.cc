/*
 * Converts a polygon contour between XML text and shared PolygonPoint objects. Reading takes the
 * element's first text child, has it split into rows of numbers and checks each row before making
 * a point of it. Writing joins the points into one text of the same row layout.
 */
#include "visualisation/polygon_point.h"

#include <cmath>
#include <limits>
#include "matrix/to_string.h"
#include "visualisation/object.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/lexical_cast.h"

namespace Glimra {

namespace {
// Drops blanks wherever they stand, so "[ ]" counts as empty, while "[;]" or a text without
// brackets goes on to the matrix parser.
bool onlyBracketsAndBlanks(const std::string &text) {
  std::string rest;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
      rest += c;
  return rest == "[]";
}
}

Contour PolygonPoint::initializeUsingXML(const xercesc::DOMElement *element) {
  std::string text = Plexary::Detail::textOf(Plexary::wrapElement(element)->getFirstTextChild());
  auto contour = std::make_shared<std::vector<std::shared_ptr<PolygonPoint>>>();
  if (onlyBracketsAndBlanks(text))
    return contour;
  std::vector<std::vector<double>> rows;
  try {
    rows = boost::lexical_cast<std::vector<std::vector<double>>>(text);
  } catch (const std::exception &ex) {
    throw Plexary::DOMEvalException(ex.what(), element);
  }
  contour->reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto &r = rows[i];
    if (r.size() < 3)
      throw Plexary::DOMEvalException("Row " + std::to_string(i + 1) + " of the contour has " + std::to_string(r.size()) +
                                          " numbers; expected x, y and the border value.",
                                      element);
    // Truncated before the range test, so 2147483647.5 passes as 2147483647.
    double border = std::trunc(r[2]);
    // The negated form also rejects NaN, for which both comparisons are false; casting such a
    // value to int would be undefined.
    if (!(border >= std::numeric_limits<int>::min() && border <= std::numeric_limits<int>::max()))
      throw Plexary::DOMEvalException("The border value " + talvix::toString(r[2]) + " in row " + std::to_string(i + 1) +
                                          " of the contour is no int.",
                                      element);
    contour->push_back(create(r[0], r[1], static_cast<int>(border)));
  }
  return contour;
}

void PolygonPoint::serializePolygonPointContour(xercesc::DOMElement *parent, const Contour &contour) {
  std::string text = "[ ";
  // The contour is dereferenced without a test, so callers check for null first; an empty one
  // skips the loop.
  for (std::size_t i = 0; i < contour->size(); ++i) {
    const auto &p = (*contour)[i];
    if (i > 0)
      text += ";    ";
    text += talvix::toString(p->x) + ", " + talvix::toString(p->y) + ", " + std::to_string(p->b);
  }
  text += " ]";
  Plexary::wrapElement(parent)->addElementText(GLIMRA % "contour", text);
}

}
