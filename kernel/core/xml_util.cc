/*
 * Helpers that read child elements, matrices and quoted strings from a DOM tree. Missing children
 * and unreadable text are reported as a DOMEvalException carrying the element concerned, except in
 * getUnquotedTextOrEmpty(), which returns an empty string for short text.
 */
#include "kernel/core/xml_util.h"
#include <sstream>
#include "matrix/matrices.h"
#include "matrix/matrix_reader.h"

using namespace std;

namespace Jorvak {

xercesc::DOMElement *getRequiredChild(xercesc::DOMElement *parent, const Plexary::FQN &name) {
  xercesc::DOMElement *child = Plexary::wrapElement(parent)->getFirstElementChildNamed(name);
  if (!child)
    throw Plexary::DOMEvalException("The required element '" + name.second + "' is missing in '" +
                                      Plexary::wrapElement(parent)->getTagName().second + "'.",
                                    parent);
  return child;
}

template<class M>
void readMatrixText(const xercesc::DOMElement *element, M &result) {
  try {
    istringstream str(Plexary::Detail::textOf(Plexary::wrapElement(element)->getFirstTextChild()));
    // Parsed into a local first, so text that fails to parse leaves result untouched.
    M value;
    str >> value;
    str >> ws;
    // Skipping blanks must reach the end of the stream; anything left over is quoted in the error.
    if (!str.eof())
      throw runtime_error("Text after the matrix: '" + str.str().substr(str.tellg()) + "'.");
    result <<= value;
  } catch (const exception &ex) {
    // Attaches the element to errors that know nothing of the XML, the one thrown above included.
    throw Plexary::DOMEvalException(ex.what(), element);
  }
}

std::string getQuotedText(const xercesc::DOMElement *element) {
  const string s = Plexary::wrapElement(element)->getText<string>();
  // Checked first because size() − 2 is unsigned and would wrap around.
  if (s.size() < 2) throw Plexary::DOMEvalException("A quoted string is expected here, not '" + s + "'.", element);
  return s.substr(1, s.size() - 2);
}

std::string getUnquotedTextOrEmpty(const xercesc::DOMElement *element) {
  const string s = Plexary::wrapElement(element)->getText<string>();
  // Two quotes alone also give the empty string, so callers cannot tell them from text that is too
  // short.
  return s.size() >= 2 ? s.substr(1, s.size() - 2) : string();
}

// The template body is visible only in this file, so another matrix type needs its own
// instantiation here to link.
template JORVAK_EXPORT void readMatrixText<talvix::Vec3>(const xercesc::DOMElement *, talvix::Vec3 &);
template JORVAK_EXPORT void readMatrixText<talvix::VecV>(const xercesc::DOMElement *, talvix::VecV &);
template JORVAK_EXPORT void readMatrixText<talvix::MatV>(const xercesc::DOMElement *, talvix::MatV &);
template JORVAK_EXPORT void readMatrixText<talvix::SqrMat3>(const xercesc::DOMElement *, talvix::SqrMat3 &);
template JORVAK_EXPORT void readMatrixText<talvix::SymMat3>(const xercesc::DOMElement *, talvix::SymMat3 &);
template JORVAK_EXPORT void readMatrixText<talvix::SymMat>(const xercesc::DOMElement *, talvix::SymMat &);
template JORVAK_EXPORT void readMatrixText<talvix::Mat3xV>(const xercesc::DOMElement *, talvix::Mat3xV &);

}
