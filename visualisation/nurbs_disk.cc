/*
 * Keeps a flexible disk as an HDF5 series of rows plus a set of XML parameters. The element
 * numbers, degrees and drawDegree fix the row length through getColumns(), so they must be set, by
 * the setters or from XML, before createHDF5File() builds the series. The same numbers decide how
 * many knots are read and written.
 */
#include "visualisation/nurbs_disk.h"

#include <limits>
#include "matrix/to_string.h"
#include "visualisation/xml_reading.h"

namespace Glimra {

NurbsDisk::NurbsDisk() : localFrame("false"), knotVecAzimuthal(17, 0.0), knotVecRadial(4, 0.0) {}
NurbsDisk::~NurbsDisk() = default;

int NurbsDisk::getColumns() const {
  // dr does not enter the column count, but writeXMLFile() relies on this check for it too.
  if (nj < 0 || nr < 0 || dj < 0 || dr < 0 || drawDegree < 0)
    throw std::runtime_error("The NURBS disk " + name + " has a negative number of elements, degree or drawDegree.");
  // In 64 bits: the counts are ints each, their products are not.
  long long p = (static_cast<long long>(nj) + dj) * (static_cast<long long>(nr) + 1);
  // Two rims of nj * drawDegree points each. With nj = 4, nr = 1, dj = 8 and drawDegree = 1, p is
  // 12 * 2 = 24 and q is 8, so c = 7 + 3 * 32 = 103.
  long long q = 2LL * nj * drawDegree;
  long long c = 7 + 3 * (p + q);
  if (c > std::numeric_limits<int>::max())
    throw std::runtime_error("The NURBS disk " + name + " would have " + std::to_string(c) +
                             " columns, more than a series can hold.");
  return static_cast<int>(c);
}

void NurbsDisk::createHDF5File() {
  // Comes first so that unusable counts throw before the base class creates anything.
  const int cols = getColumns();
  DynamicColoredBody::createHDF5File();
  std::vector<std::string> labels;
  labels.reserve(cols);
  for (const char *l : {"Time", "Pos_x", "Pos_y", "Pos_z", "Rot_alpha", "Rot_beta", "Rot_gamma"})
    labels.emplace_back(l);
  for (int i = 0; i < (cols - 7) / 3; ++i)
    for (const char *base : {"x", "y", "z"})
      labels.push_back(base + std::to_string(i));
  data.create(*this, cols, labels);
  // append() takes the row length from this buffer, so its size must equal the columns just
  // created.
  rowBuffer.assign(cols, 0.0);
}

void NurbsDisk::openHDF5File() {
  DynamicColoredBody::openHDF5File();
  data.open(*this, -1);
}

// getColumns() runs, and can throw, only when data.get() is null.
std::vector<double> NurbsDisk::getRow(int i) { return data.row(i, data.get() ? 0 : getColumns()); }

void NurbsDisk::initializeUsingXML(xercesc::DOMElement *element) {
  DynamicColoredBody::initializeUsingXML(element);
  scaleFactor = Detail::requiredDouble(element, "scaleFactor");
  drawDegree = Detail::requiredCount(element, "drawDegree", 0, maxCount);
  innerRadius = Detail::requiredDouble(element, "innerRadius");
  outerRadius = Detail::requiredDouble(element, "outerRadius");
  nj = Detail::requiredCount(element, "elementNumberAzimuthal", 0, maxCount);
  nr = Detail::requiredCount(element, "elementNumberRadial", 0, maxCount);
  dj = Detail::requiredCount(element, "interpolationDegreeAzimuthal", 0, maxCount);
  dr = Detail::requiredCount(element, "interpolationDegreeRadial", 0, maxCount);
  // The counts must be read by now because they set the lengths: nj = 4 and dj = 3 ask for 4 + 6 +
  // 1 = 11 azimuthal knots, nr = 2 and dr = 2 for 6 radial ones. maxCount keeps these int sums in
  // range.
  knotVecAzimuthal = Plexary::wrapElement(Detail::requiredChild(element, "knotVecAzimuthal"))
                         ->getText<std::vector<double>>(nj + 2 * dj + 1);
  knotVecRadial =
      Plexary::wrapElement(Detail::requiredChild(element, "knotVecRadial"))->getText<std::vector<double>>(nr + dr + 2);
  auto e = Plexary::wrapElement(element);
  if (e->hasAttribute("localFrame") && Detail::isOn(e->getAttribute("localFrame")))
    localFrame = "true";
}

namespace {
// "[k0;k1;...]" of the first n knots.
std::string knotText(const std::vector<double> &knots, std::size_t n) {
  // n must not exceed the size of knots, which writeXMLFile() checks beforehand; knots past n are
  // left out.
  std::string text = "[";
  for (std::size_t i = 0; i < n; ++i)
    text += (i == 0 ? "" : ";") + talvix::toString(knots[i]);
  return text + "]";
}
}

xercesc::DOMElement *NurbsDisk::writeXMLFile(xercesc::DOMNode *parent) {
  // Called for its checks alone: the casts below would turn a negative count into a huge size.
  getColumns();
  const std::size_t nAzimuthal = static_cast<std::size_t>(nj) + 2 * static_cast<std::size_t>(dj) + 1;
  const std::size_t nRadial = static_cast<std::size_t>(nr) + dr + 2;
  for (auto [what, knots, n] : {std::tuple<const char *, const std::vector<double> *, std::size_t>{
                                    "azimuthal", &knotVecAzimuthal, nAzimuthal},
                                {"radial", &knotVecRadial, nRadial}})
    if (knots->size() < n)
      throw std::runtime_error("The " + std::string(what) + " knot vector of the NURBS disk " + name + " holds " +
                               std::to_string(knots->size()) + " values where " + std::to_string(n) +
                               " are needed.");
  // Runs after the knot checks, so a vector that is too short throws before an element is added to
  // the parent.
  auto *element = DynamicColoredBody::writeXMLFile(parent);
  auto e = Plexary::wrapElement(element);
  e->addElementText(GLIMRA % "scaleFactor", scaleFactor);
  e->addElementText(GLIMRA % "drawDegree", drawDegree);
  e->addElementText(GLIMRA % "innerRadius", innerRadius);
  e->addElementText(GLIMRA % "outerRadius", outerRadius);
  e->addElementText(GLIMRA % "elementNumberAzimuthal", nj);
  e->addElementText(GLIMRA % "elementNumberRadial", nr);
  e->addElementText(GLIMRA % "interpolationDegreeAzimuthal", dj);
  e->addElementText(GLIMRA % "interpolationDegreeRadial", dr);
  e->addElementText(GLIMRA % "knotVecAzimuthal", knotText(knotVecAzimuthal, nAzimuthal));
  e->addElementText(GLIMRA % "knotVecRadial", knotText(knotVecRadial, nRadial));
  e->setAttribute("localFrame", localFrame);
  return nullptr;
}

}
