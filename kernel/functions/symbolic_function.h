#ifndef KERNEL_FUNCTIONS_SYMBOLIC_FUNCTION_H
#define KERNEL_FUNCTIONS_SYMBOLIC_FUNCTION_H

#include <sstream>
#include <string>
#include "kernel/functions/function_utils.h"
#include "matrix/matrix_reader.h"
#include "matrix/symbolic_function.h"

namespace Jorvak {

namespace detail {

// Reads one part of a definition text (argument variables or the expression) into x.
template<class T> void readSymbolic(std::istream &is, T &x) {
  if constexpr (std::is_same_v<T, talvix::IndependentVariable> || std::is_same_v<T, talvix::SymbolicExpression>)
    is >> x;
  else if constexpr (std::is_same_v<T, talvix::Vector<talvix::Ref, typename T::value_type>>) {
    // any rectangular text: the rows of its first column
    talvix::Matrix<talvix::General, talvix::Ref, talvix::Ref, typename T::value_type> m;
    is >> m;
    x.resize(m.rows());
    for (int i = 0; i < m.rows(); ++i)
      x(i) = m(i, 0);
  }
  else {
    T value;
    is >> value;
    x <<= value;
  }
}

// Reads exactly n characters; whether they are the expected ones.
inline bool readLiteral(std::istream &is, const char *expected, int n) {
  std::string s(n, '\0');
  is.read(&s[0], n);
  return is.gcount() == n && s == expected;
}

} // namespace detail

//! A function given by the text "f(" argument ")=" expression (two arguments separated by
//! ","), in the matrix library's text form of symbolic expressions: independent variables
//! are written as their identifiers, so the expression binds to the argument variables read
//! before it. Differentiated and compiled to byte code at preInit. XML: definition.
template<class Sig> class SymbolicFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT SymbolicFunction<Ret(Arg)> : public Function<Ret(Arg)>, public talvix::SymbolicFunction<Ret(Arg)> {
  public:
    void initializeUsingXML(xercesc::DOMElement *element) override {
      Function<Ret(Arg)>::initializeUsingXML(element);
      xercesc::DOMElement *d = requiredChild(element, "definition");
      const std::string text = Plexary::wrapElement(d)->template getText<std::string>();
      std::istringstream is(text);
      if (!detail::readLiteral(is, "f(", 2))
        throw Plexary::DOMEvalException("Function does not start with 'f(': " + text, d);
      detail::readSymbolic(is, this->argS);
      if (!detail::readLiteral(is, ")=", 2))
        throw Plexary::DOMEvalException("Function does not end with ')=': " + text, d);
      detail::readSymbolic(is, this->funcS);
    }
    void init(Element::InitStage stage, const InitConfigSet &config) override {
      Function<Ret(Arg)>::init(stage, config);
      if (stage == Element::preInit)
        talvix::SymbolicFunction<Ret(Arg)>::init();
    }
};

template<class Ret, class Arg1, class Arg2>
class JORVAK_EXPORT SymbolicFunction<Ret(Arg1, Arg2)> : public Function<Ret(Arg1, Arg2)>,
                                                         public talvix::SymbolicFunction<Ret(Arg1, Arg2)> {
  public:
    void initializeUsingXML(xercesc::DOMElement *element) override {
      Function<Ret(Arg1, Arg2)>::initializeUsingXML(element);
      xercesc::DOMElement *d = requiredChild(element, "definition");
      const std::string text = Plexary::wrapElement(d)->template getText<std::string>();
      std::istringstream is(text);
      if (!detail::readLiteral(is, "f(", 2))
        throw Plexary::DOMEvalException("Function does not start with 'f(': " + text, d);
      detail::readSymbolic(is, this->arg1S);
      if (!detail::readLiteral(is, ",", 1))
        throw Plexary::DOMEvalException("Function must have two arguments: " + text, d);
      detail::readSymbolic(is, this->arg2S);
      if (!detail::readLiteral(is, ")=", 2))
        throw Plexary::DOMEvalException("Function does not end with ')=': " + text, d);
      detail::readSymbolic(is, this->funcS);
    }
    void init(Element::InitStage stage, const InitConfigSet &config) override {
      Function<Ret(Arg1, Arg2)>::init(stage, config);
      if (stage == Element::preInit)
        talvix::SymbolicFunction<Ret(Arg1, Arg2)>::init();
    }
};

}

#endif
