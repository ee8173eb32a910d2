/*
 * Reads the parameters of a function from the children of its XML element and raises an error for
 * text it cannot accept. Lookups go through requiredChild and optionalChild, which supply the
 * kernel namespace, and the number, vector and matrix readers check the parsed values before
 * returning them. The table and grid readers combine these with the split functions, which only
 * rearrange an already read matrix. Nothing is kept between calls; results go back by value or
 * into the caller's arguments.
 */
#include "kernel/functions/function_utils.h"
#include <limits>
#include <stdexcept>
#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/xml_util.h"

using namespace std;

namespace Jorvak {

void throwEmptyArgument(const char *className) {
  throw runtime_error(string("(") + className +
                      "): the vector argument is empty; the function reads its first element.");
}

xercesc::DOMElement *requiredChild(xercesc::DOMElement *e, const string &name) {
  return getRequiredChild(e, jorvakNamespace % name);
}

xercesc::DOMElement *optionalChild(xercesc::DOMElement *e, const string &name) {
  return Plexary::wrapElement(e)->getFirstElementChildNamed(jorvakNamespace % name);
}

double readDouble(xercesc::DOMElement *e, const string &name) {
  xercesc::DOMElement *c = requiredChild(e, name);
  const double value = Plexary::wrapElement(c)->getText<double>();
  requireFinite(c, value);
  return value;
}

double readBound(xercesc::DOMElement *e, const string &name) {
  constexpr double infinity = numeric_limits<double>::infinity();
  return readWithin(requiredChild(e, name), -infinity, infinity);
}

talvix::VecV readVector(xercesc::DOMElement *e, const string &name) {
  xercesc::DOMElement *c = requiredChild(e, name);
  talvix::VecV v;
  readMatrixText(c, v);
  requireFinite(c, v);
  return v;
}

talvix::MatV readMatrix(xercesc::DOMElement *e, const string &name) {
  xercesc::DOMElement *c = requiredChild(e, name);
  talvix::MatV m;
  readMatrixText(c, m);
  requireFinite(c, m);
  return m;
}

// A 4 × 3 matrix gives 4 entries in x and a 4 × 2 block in y, row for row.
void splitFirstColumn(const talvix::MatV &xy, talvix::VecV &x, talvix::MatV &y) {
  x.resize(xy.rows(), talvix::NONINIT);
  y.resize(xy.rows(), xy.cols() - 1, talvix::NONINIT);
  for (int i = 0; i < xy.rows(); ++i) {
    x(i) = xy(i, 0);
    for (int j = 1; j < xy.cols(); ++j)
      y(i, j - 1) = xy(i, j);
  }
}

void readTableChildren(xercesc::DOMElement *e, talvix::VecV &x, talvix::MatV &y) {
  if (optionalChild(e, "x")) {
    // x is kept in a local until y has been read too, so an error in y leaves both of the caller's
    // arguments untouched.
    talvix::VecV xs = readVector(e, "x");
    y <<= readMatrix(e, "y");
    x <<= xs;
  }
  if (xercesc::DOMElement *xyElement = optionalChild(e, "xy")) {
    const talvix::MatV xy = readMatrix(e, "xy");
    if (xy.cols() < 2)
      throw Plexary::DOMEvalException("Dimension missmatch in size of xy", xyElement);
    splitFirstColumn(xy, x, y);
  }
}

// A 3 × 4 matrix gives 3 entries in x, 2 in y and a 2 × 3 block in z, where z(i, j) belongs to
// y(i) and x(j). The corner is never read.
void splitGrid(const talvix::MatV &xyz, talvix::VecV &x, talvix::VecV &y, talvix::MatV &z) {
  const int R = xyz.rows(), C = xyz.cols();
  x.resize(C - 1, talvix::NONINIT);
  for (int j = 1; j < C; ++j)
    x(j - 1) = xyz(0, j);
  y.resize(R - 1, talvix::NONINIT);
  z.resize(R - 1, C - 1, talvix::NONINIT);
  for (int i = 1; i < R; ++i) {
    y(i - 1) = xyz(i, 0);
    for (int j = 1; j < C; ++j)
      z(i - 1, j - 1) = xyz(i, j);
  }
}

void readGridChildren(xercesc::DOMElement *e, talvix::VecV &x, talvix::VecV &y, talvix::MatV &z) {
  if (optionalChild(e, "x")) {
    // As with the table, all three are read before the first is assigned.
    talvix::VecV xs = readVector(e, "x"), ys = readVector(e, "y");
    z <<= readMatrix(e, "z");
    x <<= xs;
    y <<= ys;
  }
  if (xercesc::DOMElement *xyzElement = optionalChild(e, "xyz")) {
    const talvix::MatV xyz = readMatrix(e, "xyz");
    if (xyz.rows() < 2 || xyz.cols() < 2)
      throw Plexary::DOMEvalException("Dimension missmatch in size of xyz", xyzElement);
    splitGrid(xyz, x, y, z);
  }
}

bool readOptionalBool(xercesc::DOMElement *e, const string &name, bool def) {
  xercesc::DOMElement *c = optionalChild(e, name);
  if (!c)
    return def;
  string text = Plexary::Detail::textOf(Plexary::wrapElement(c)->getFirstTextChild());
  const size_t b = text.find_first_not_of(" \t\r\n");
  const size_t l = text.find_last_not_of(" \t\r\n");
  // The text " true " has b = 1 and l = 4, which leaves "true". Blank text has no such positions,
  // and substr would throw for npos, so it becomes an empty word and is refused below.
  const string word = b == string::npos ? string() : text.substr(b, l - b + 1);
  if (word == "1" || word == "true")
    return true;
  if (word == "0" || word == "false")
    return false;
  throw Plexary::DOMEvalException("Input is not bool:\n" + text, c);
}

xercesc::DOMElement *firstFunctionElement(xercesc::DOMElement *wrapper) {
  return wrapper->getFirstElementChild();
}

}
