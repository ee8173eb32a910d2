#ifndef JORVAK_TESTSUPPORT_FUNCTION_FIXTURE_H
#define JORVAK_TESTSUPPORT_FUNCTION_FIXTURE_H

// Kernel functions under test: made by the object factory from a small XML text for a
// wanted signature, owned by a test element, taken through the four initialisation stages,
// then evaluated; central difference quotients and relative errors to check them.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "kernel/core/dom_eval_exception_stack.h"
#include "kernel/core/element.h"
#include "kernel/core/function.h"
#include "kernel/core/object_factory.h"
#include "matrix/matrices.h"

namespace jorvak_test {

// The parent of the functions of a test.
class FunctionOwner : public Jorvak::Element {
 public:
  FunctionOwner() : Element("Owner") {}
};
FunctionOwner &functionOwner();

// Whether a fixture is validated against the suite's schemas when it is parsed: good
// fixtures are (createValidFunction); bad input that the schema would refuse is given
// unvalidated to show the reader's own errors.
enum class Schema { validate, skip };

// Parses the text of one XML element (its subelements included) into a document kept to the
// end of the program. The prefix j stands for the kernel's namespace; its declaration is
// added to the root element. A fixture the schema refuses throws the parser's error.
xercesc::DOMElement *parseFunctionElement(const std::string &xml, Schema schema = Schema::validate);

// Runs the stages resolveStringRef, preInit, plotting and unknownStage with an empty set.
void initFunction(Jorvak::Element &f);

// The function of signature Sig that the factory makes of the XML text (parsed as given,
// schema or not), with functionOwner() as parent and the name name, initialised through the
// four stages. Errors of the factory and of the stages pass to the caller.
template <class Sig>
std::unique_ptr<Jorvak::Function<Sig>> createFunction(const std::string &xml, const std::string &name = "F",
                                                      Schema schema = Schema::skip) {
  std::unique_ptr<Jorvak::Function<Sig>> f(
      Jorvak::ObjectFactory::createAndInit<Jorvak::Function<Sig>>(parseFunctionElement(xml, schema)));
  f->setParent(&functionOwner());
  f->setName(name);
  initFunction(*f);
  return f;
}
// The same of a fixture that must validate against the suite's schemas first.
template <class Sig>
std::unique_ptr<Jorvak::Function<Sig>> createValidFunction(const std::string &xml, const std::string &name = "F") {
  return createFunction<Sig>(xml, name, Schema::validate);
}

// The failure of the candidate of the wanted type in the factory's errors (the entries of
// the other candidates only say that they are not of that type); null when there is none.
inline const Plexary::DOMEvalException *candidateError(const Jorvak::DOMEvalExceptionStack &stack) {
  for (const auto &entry : stack.getExceptionVector())
    if (!dynamic_cast<const Jorvak::DOMEvalExceptionWrongType *>(entry.second.get()))
      return entry.second.get();
  return nullptr;
}

// What is wrong with the factory error that create() must raise: "" when it raises one
// whose candidate of the wanted type has a message that contains message and a location
// that ends at an element of the local name element (any location for an empty name).
inline std::string factoryErrorMismatch(const std::function<void()> &create, const std::string &message,
                                        const std::string &element = "") {
  try {
    create();
  } catch (const Jorvak::DOMEvalExceptionStack &stack) {
    const Plexary::DOMEvalException *ex = candidateError(stack);
    if (!ex)
      return "no candidate of the wanted type: " + std::string(stack.what());
    if (ex->getMessage().find(message) == std::string::npos)
      return "message: " + ex->getMessage();
    if (ex->getLocationStack().empty())
      return "no location";
    const std::string xpath = ex->getLocationStack()[0].getRootXPathExpression();
    const std::string last = "}" + element + "[1]";
    if (!element.empty() && (xpath.size() < last.size() || xpath.compare(xpath.size() - last.size(), last.size(), last)))
      return "location: " + xpath;
    return "";
  }
  return "no error";
}

// ---- Checking values ------------------------------------------------------------------------

namespace detail {
template <class T> double elementAt(const T &a, int i, int j) {
  if constexpr (std::is_arithmetic_v<T>)
    return a;
  else
    return a(i, j);
}
template <class T> std::pair<int, int> shapeOf(const T &a) {
  if constexpr (std::is_arithmetic_v<T>)
    return {1, 1};
  else
    return {a.rows(), a.cols()};
}
} // namespace detail

// The largest |a − b| over the elements, relative to max(1e-300, the largest |b|); infinity
// when the shapes differ. Works for doubles and the matrix library's vectors and matrices.
template <class A, class B> double relativeError(const A &a, const B &b) {
  const auto sa = detail::shapeOf(a), sb = detail::shapeOf(b);
  if (sa != sb) return INFINITY;
  double diff = 0, scale = 1e-300;
  for (int i = 0; i < sa.first; ++i)
    for (int j = 0; j < sa.second; ++j) {
      diff = std::max(diff, std::fabs(detail::elementAt(a, i, j) - detail::elementAt(b, i, j)));
      scale = std::max(scale, std::fabs(detail::elementAt(b, i, j)));
    }
  return diff / scale;
}

// All 17 digits, for a script that must see the very numbers a test uses.
inline std::string exactText(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

// W(w): the skew-symmetric matrix with W(w) x = w × x.
inline talvix::SqrMat3 skewMatrix(const talvix::Vec3 &w) {
  talvix::SqrMat3 W;
  W(0, 1) = -w(2);
  W(0, 2) = w(1);
  W(1, 0) = w(2);
  W(1, 2) = -w(0);
  W(2, 0) = -w(1);
  W(2, 1) = w(0);
  return W;
}

// Same shape and exactly the same elements.
template <class A, class B> bool sameValues(const A &a, const B &b) {
  const auto sa = detail::shapeOf(a);
  if (sa != detail::shapeOf(b)) return false;
  for (int i = 0; i < sa.first; ++i)
    for (int j = 0; j < sa.second; ++j)
      if (!(detail::elementAt(a, i, j) == detail::elementAt(b, i, j))) return false;
  return true;
}

// (f(x + h) − f(x − h)) / 2h for a scalar argument; f returns a double or a vector.
template <class F> auto centralDifference(F &&f, double x, double h) {
  using R = std::decay_t<decltype(f(x))>;
  R p = f(x + h), m = f(x - h);
  if constexpr (std::is_arithmetic_v<R>)
    return (p - m) / (2 * h);
  else
    return R((p - m) / (2 * h));
}

// The quotients of a vector argument, one per element j of x (column j of the Jacobian).
template <class F, class X> auto centralDifferenceColumns(F &&f, const X &x, double h) {
  using R = std::decay_t<decltype(f(x))>;
  std::vector<R> columns;
  for (int j = 0; j < x.size(); ++j)
    columns.push_back(centralDifference(
        [&](double s) {
          X y(x);
          y(j) += s;
          return f(y);
        },
        0.0, h));
  return columns;
}

} // namespace jorvak_test

#endif
