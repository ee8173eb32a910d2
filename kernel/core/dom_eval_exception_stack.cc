/*
 * Turns the failures collected for one element into a single text. add() and setElement() fill the
 * stack. what() then measures the nesting, picks the outermost indent from it and lets
 * generateWhat() descend into nested stacks, each level giving up two spaces. Printing works on
 * copies of the errors, because copied stacks share their entries. The finished text is kept in a
 * member, since what() returns a pointer into it; that pointer holds until the next call of what()
 * or the end of the stack.
 */
#include "kernel/core/dom_eval_exception_stack.h"
#include <cstdlib>

using namespace std;

namespace Jorvak {

namespace {

// A stack without nested stacks counts 0; one holding a stack that holds another counts 2, which
// gives indents of 4, 2 and 0 from the outside in.
int nestingDepth(const DOMEvalExceptionStack &stack) {
  int depth = 0;
  for (const auto &entry : stack.getExceptionVector())
    if (auto *nested = dynamic_cast<const DOMEvalExceptionStack *>(entry.second.get()))
      depth = max(depth, 1 + nestingDepth(*nested));
  return depth;
}

string ordinalSuffix(size_t i) {
  switch (i) {
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

// After a candidate's failure: the element it read ("In the element RigidBody "B" at line 12."),
// or, where the element is not known, the candidate's class; the second and later candidates
// with their place.
string creationText(const string &elementWords, const string &className, size_t i, size_t n) {
  // With i = 3 and n = 5 the sentence ends in ", read as the 3rd of 5 possible kinds."; the first
  // candidate gets a plain full stop.
  if (!elementWords.empty())
    return "In the element " + elementWords +
           (i >= 2 ? ", read as the " + to_string(i) + ordinalSuffix(i) + " of " + to_string(n) + " possible kinds." : ".");
  string text = "Created by object of type " + className;
  if (i >= 2)
    text += " being the " + to_string(i) + ordinalSuffix(i) + " of " + to_string(n) + " possible object types.";
  return text;
}

// The indent is repeated after each line break inside the text, so a message of several lines
// stays in its column.
void writeIndented(stringstream &str, const string &indent, const string &text) {
  str << indent;
  for (char c : text) {
    str << c;
    if (c == '\n')
      str << indent;
  }
  str << '\n';
}

}

DOMEvalExceptionStack::DOMEvalExceptionStack(const xercesc::DOMNode *node) : Plexary::DOMEvalException("", node) {}

DOMEvalExceptionStack::DOMEvalExceptionStack(const DOMEvalExceptionStack &src)
    : Plexary::DOMEvalException(src), exVec(src.exVec), elementWords(src.elementWords) {}

DOMEvalExceptionStack::~DOMEvalExceptionStack() noexcept = default;

void DOMEvalExceptionStack::setElement(const xercesc::DOMElement *element) {
  // Without an element the words stay as they are, and while they are empty creationText() falls
  // back to the class name.
  if (!element)
    return;
  auto e = Plexary::wrapElement(element);
  elementWords = e->getTagName().second;
  const string name = e->hasAttribute("name") ? e->getAttribute("name") : string();
  if (!name.empty())
    elementWords += " \"" + name + "\"";
  // This temporary error is built for its location stack alone; a missing location or a line
  // number of 0 leaves the line out of the words.
  const Plexary::DOMEvalException place("", element);
  if (!place.getLocationStack().empty() && place.getLocationStack().front().getLineNumber() > 0)
    elementWords += " at line " + to_string(place.getLocationStack().front().getLineNumber());
}

void DOMEvalExceptionStack::add(const string &className, const shared_ptr<Plexary::DOMEvalException> &ex) {
  exVec.emplace_back(className, ex);
}

const char *DOMEvalExceptionStack::what() const noexcept {
  try {
    stringstream str;
    generateWhat(str, string(2 * nestingDepth(*this), ' '));
    whatStr = str.str();
    // The writers end their output with a line break, and the last one is dropped here.
    if (!whatStr.empty())
      whatStr.pop_back();
  } catch (...) {
    // what() is noexcept, so an exception escaping from the string building would end the program.
    whatStr = "Internal error: the error report of the object factory could not be built.";
  }
  return whatStr.c_str();
}

void DOMEvalExceptionStack::generateWhat(stringstream &str, const string &indent) const {
  const size_t n = exVec.size();
  // Nested failures first: their reports, then the creation line of the candidate that
  // failed through them, as a subsequent error at the nested stack's location.
  for (size_t i = 1; i <= n; ++i) {
    auto *nested = dynamic_cast<const DOMEvalExceptionStack *>(exVec[i - 1].second.get());
    if (!nested)
      continue;
    nested->generateWhat(str, indent.substr(0, indent.size() >= 2 ? indent.size() - 2 : 0));
    // Copying into the base class keeps the nested stack's location but not its what(), which
    // would print the whole nested report again.
    Plexary::DOMEvalException line(*nested);
    line.setMessage(creationText(elementWords, exVec[i - 1].first, i, n));
    line.setSubsequentError(true);
    writeIndented(str, indent, line.what());
  }

  const bool printNotCastable = getenv("JORVAK_PRINT_NOT_CASTABLE") != nullptr;
  size_t hidden = 0;
  for (size_t i = 1; i <= n; ++i) {
    const auto &ex = exVec[i - 1].second;
    // Skipped entries still count in n and keep their place, so the ordinals match the order in
    // which the candidates were added.
    if (!ex || dynamic_cast<const DOMEvalExceptionStack *>(ex.get()))
      continue;
    string text;
    // The types a candidate is not are for the developer who asked for them: named by class.
    const bool wrongType = dynamic_cast<const DOMEvalExceptionWrongType *>(ex.get());
    if (wrongType) {
      if (!printNotCastable) {
        ++hidden;
        continue;
      }
      text = "Not castable to type " + ex->getMessage();
    } else
      text = ex->getMessage();
    // The new message goes into a copy; written into the shared entry, it would grow with each
    // report.
    Plexary::DOMEvalException entry(*ex);
    entry.setMessage(text + "\n" + indent + creationText(wrongType ? string() : elementWords, exVec[i - 1].first, i, n));
    writeIndented(str, indent, entry.what());
    str.flush();
  }
  if (hidden > 0)
    str << indent << "*** Not shown are " << hidden << " of " << n << " objects which are not castable."
        << " Set envvar JORVAK_PRINT_NOT_CASTABLE to show these." << '\n';
}

DOMEvalExceptionWrongType::DOMEvalExceptionWrongType(const string &type, const xercesc::DOMElement *element)
    : Plexary::DOMEvalException(type, element) {}

DOMEvalExceptionWrongType::~DOMEvalExceptionWrongType() noexcept = default;

}
