#ifndef TALVIX_SYMBOLIC_FUNCTION_H
#define TALVIX_SYMBOLIC_FUNCTION_H

// talvix::SymbolicFunction<Ret(Arg)> and <Ret(Arg1, Arg2)>: a function given by a symbolic
// result expression `funcS` over independent variables that stand for the argument(s).
// A deriving class assigns the variables and the expression, then calls init:
//
//   argS <<= VectorOfVariables; funcS <<= ExpressionOverThem; init();
//
// init forms every derivative the signature supports, once, and compiles the value and each
// derivative into an evaluator of its own. An evaluation then only writes the direction and
// argument values into the variables' value slots, runs one evaluator and returns a copy of
// its result (which shares no storage with the evaluator): scalar and fixed-size results
// allocate nothing, run-time sized ones exactly their returned copy.
//
// Checked on every evaluation (std::runtime_error, naming the operation): that init has run,
// and that every argument and direction of run-time length has as many elements as the
// variables it is written into. Not reentrant: the value slots are shared by everything
// compiled over the same variables; one thread at a time per function and its variables.

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "matrix/byte_code_eval.h"
#include "matrix/function.h"
#include "matrix/symbolic_derivatives.h"

namespace talvix {

namespace detail {

// The symbolic counterparts of a numeric type: its expression type and its variable type.
template <class T> struct ExpressionOf;
template <> struct ExpressionOf<double> { typedef SymbolicExpression type; };
template <class S> struct ExpressionOf<Vector<S, double>> { typedef Vector<S, SymbolicExpression> type; };
template <class S> struct ExpressionOf<RowVector<S, double>> { typedef RowVector<S, SymbolicExpression> type; };
template <class Shape, class R, class C> struct ExpressionOf<Matrix<Shape, R, C, double>> {
  typedef Matrix<Shape, R, C, SymbolicExpression> type;
};

template <class T> struct VariableOf;
template <> struct VariableOf<double> { typedef IndependentVariable type; };
template <class S> struct VariableOf<Vector<S, double>> { typedef Vector<S, IndependentVariable> type; };

// The evaluator of a derivative of type T, or nothing where T has no representation.
struct NoEvaluator {};
template <class T> struct EvaluatorOf { typedef std::unique_ptr<Eval<typename ExpressionOf<T>::type>> type; };
template <> struct EvaluatorOf<ErrorType> { typedef NoEvaluator type; };

template <class T> inline constexpr bool hasRunTimeSize = false;
template <> inline constexpr bool hasRunTimeSize<Vector<Var, double>> = true;
template <> inline constexpr bool hasRunTimeSize<Vector<Ref, double>> = true;

// A new container of type C with the given sizes (fixed sizes are the type's).
template <class C> C makeSized(int rows, int cols) {
  if constexpr (IsFixedStorage<typename C::row_type>::value && IsFixedStorage<typename C::col_type>::value) {
    (void)rows;
    (void)cols;
    return C();
  } else if constexpr (std::is_same_v<C, Vector<typename C::row_type, typename C::value_type>>) {
    (void)cols;
    return C(rows);
  } else if constexpr (std::is_same_v<C, RowVector<typename C::col_type, typename C::value_type>>) {
    (void)rows;
    return C(cols);
  } else {
    return C(rows, cols);
  }
}

// The default variables: a scalar its own fresh variable, a fixed vector one fresh variable
// in all its elements, a vector of run-time length none.
template <class V> V defaultVariables() {
  if constexpr (std::is_same_v<V, IndependentVariable>)
    return V();
  else if constexpr (IsFixedStorage<typename V::row_type>::value)
    return V(INIT, IndependentVariable());
  else
    return V();
}

// n fresh, distinct variables (one for a scalar; a fixed vector has its own size).
template <class V> V freshVariables(int n) {
  if constexpr (std::is_same_v<V, IndependentVariable>) {
    (void)n;
    return V();
  } else {
    V v = [n] {
      if constexpr (IsFixedStorage<typename V::row_type>::value)
        return V();
      else
        return V(n, NONINIT);  // elements default-constructed: no zero is made of a variable
    }();
    for (int i = 0; i < v.size(); ++i) v(i) = IndependentVariable();
    return v;
  }
}

// The direction expression of direction variables: each variable times the integer 1.
template <class V> auto directionExpression(const V &v) {
  if constexpr (std::is_same_v<V, IndependentVariable>) {
    return SymbolicExpression(v) * SymbolicExpression(1);
  } else {
    typedef Vector<typename V::row_type, SymbolicExpression> E;
    E e = makeSized<E>(v.size(), 1);
    for (int i = 0; i < v.size(); ++i) e(i) = SymbolicExpression(v(i)) * SymbolicExpression(1);
    return e;
  }
}

template <class V> int variableCount(const V &v) {
  if constexpr (std::is_same_v<V, IndependentVariable>) {
    (void)v;
    return 1;
  } else {
    return v.size();
  }
}

[[noreturn]] inline void throwNotInitialised(const char *operation) {
  throw std::runtime_error(std::string("SymbolicFunction::") + operation +
                           ": the function is evaluated before init() compiled it.");
}

[[noreturn]] inline void throwWrongSize(const char *operation, const char *what, int given, int expected) {
  throw std::runtime_error(std::string("SymbolicFunction::") + operation + ": the " + what + " has " +
                           std::to_string(given) + " elements, but " + std::to_string(expected) +
                           " are required.");
}

// Writes the values into the value slots of the variables (element i into variable i).
// A value of run-time length must have as many elements as there are variables.
template <class V, class T> void storeValues(const V &vars, const T &values, const char *operation, const char *what) {
  if constexpr (std::is_same_v<T, double>) {
    (void)operation;
    (void)what;
    symbolValue(vars) = values;
  } else {
    if constexpr (hasRunTimeSize<T>)
      if (values.size() != vars.size()) throwWrongSize(operation, what, values.size(), vars.size());
    for (int i = 0; i < vars.size(); ++i) symbolValue(vars(i)) = values(i);
  }
}

template <class E> void checkCompiled(const std::unique_ptr<E> &eval, const char *operation) {
  if (!eval) throwNotInitialised(operation);
}

// Compiles expr into a new evaluator, then replaces the one in slot (freed afterwards).
template <class E, class X> void install(std::unique_ptr<Eval<E>> &slot, const X &expr) {
  auto fresh = std::make_unique<Eval<E>>(E(expr));
  slot = std::move(fresh);
}

// The evaluator of a scalar-argument function's value, first and second derivative compiled
// together (they share sin x, x·x, ...); for other arguments nothing.
template <class Ret, class Arg, bool scalarArgument = std::is_same_v<Arg, double>> struct JointEvaluatorOf {
  typedef NoEvaluator type;
};
template <class Ret, class Arg> struct JointEvaluatorOf<Ret, Arg, true> {
  typedef Function<Ret(Arg)> F;
  typedef std::unique_ptr<Eval<typename ExpressionOf<Ret>::type, typename ExpressionOf<typename F::DRetDArg>::type,
                               typename ExpressionOf<typename F::DDRetDDArg>::type>>
      type;
};

template <class Ret> std::pair<int, int> retSize(const typename ExpressionOf<Ret>::type &funcS) {
  if constexpr (hasRunTimeSize<Ret>)
    return {funcS.size(), 1};
  else
    return RetSizeOf<Ret>::value;
}

template <class Arg> int argSize(const typename VariableOf<Arg>::type &argS) {
  if constexpr (hasRunTimeSize<Arg>)
    return argS.size();
  else
    return ArgSizeOf<Arg>::value;
}

} // namespace detail

template <class Sig> class SymbolicFunction;

// ---- One argument --------------------------------------------------------------------------

template <class Ret, class Arg> class SymbolicFunction<Ret(Arg)> : virtual public Function<Ret(Arg)> {
  typedef Function<Ret(Arg)> Base;

public:
  typedef typename Base::DRetDArg DRetDArg;
  typedef typename Base::DDRetDDArg DDRetDDArg;
  typedef typename Base::DirDerType DirDerType;
  typedef typename detail::VariableOf<Arg>::type ArgS;
  typedef typename detail::ExpressionOf<Ret>::type RetS;
  typedef typename detail::ExpressionOf<DRetDArg>::type DRetDArgS;
  typedef typename detail::ExpressionOf<DirDerType>::type DirDerTypeS;

  SymbolicFunction()
      : argS(detail::defaultVariables<ArgS>()), argDir1S(detail::defaultVariables<ArgS>()),
        argDir2S(detail::defaultVariables<ArgS>()), funcS() {}
  SymbolicFunction(const SymbolicFunction &) = delete;
  SymbolicFunction &operator=(const SymbolicFunction &) = delete;

  // Forms the derivatives of funcS with respect to argS and compiles the value and each
  // derivative. An exception of the engine passes through; the evaluators installed before
  // it stay, the one being built and the later ones keep their previous state.
  void init() {
    const int n = detail::variableCount(argS);
    argDir1S <<= detail::freshVariables<ArgS>(n);
    argDir2S <<= detail::freshVariables<ArgS>(n);
    const auto d1 = detail::directionExpression(argDir1S);
    const auto d2 = detail::directionExpression(argDir2S);
    // Until every evaluator is built, the value and its derivatives come from their own.
    if constexpr (hasParDerParDer) jointEval.reset();
    detail::install(funcEval, funcS);
    detail::install(parDerEval, talvix::parDer(funcS, argS));
    detail::install(dirDerEval, talvix::dirDer(funcS, d1, argS));
    if constexpr (hasParDerParDer) detail::install(parDerParDerEval, talvix::parDer(talvix::parDer(funcS, argS), argS));
    detail::install(parDerDirDerEval, talvix::dirDer(talvix::parDer(funcS, argS), d1, argS));
    detail::install(dirDerDirDerEval, talvix::dirDer(talvix::dirDer(funcS, d1, argS), d2, argS));
    if constexpr (hasParDerParDer) {
      const DRetDArgS first(talvix::parDer(funcS, argS));
      const typename JointEval::element_type::template ExpressionAt<2> second(talvix::parDer(first, argS));
      jointEval = std::make_unique<typename JointEval::element_type>(funcS, first, second);
    }
  }

  std::pair<int, int> getRetSize() const override { return detail::retSize<Ret>(funcS); }
  int getArgSize() const override { return detail::argSize<Arg>(argS); }

  // A scalar argument: the derivatives run the value and both derivatives together, once per
  // point, and the others asked at the same point take the results of that run. The value
  // does so too when a derivative was asked since the last value; a caller that asks only for
  // values runs the value's program alone.
  Ret operator()(const Arg &x) override {
    detail::checkCompiled(funcEval, "operator()");
    detail::storeValues(argS, x, "operator()", "argument");
    if constexpr (hasParDerParDer)
      if (jointEval && derivativesAsked) {
        derivativesAsked = false;
        return Ret(std::get<0>(jointEval->evaluateIfChanged()));
      }
    return Ret(funcEval->evaluate());
  }

  DRetDArg parDer(const Arg &x) override {
    detail::checkCompiled(parDerEval, "parDer");
    detail::storeValues(argS, x, "parDer", "argument");
    if constexpr (hasParDerParDer)
      if (jointEval) {
        derivativesAsked = true;
        return DRetDArg(std::get<1>(jointEval->evaluateIfChanged()));
      }
    return DRetDArg(parDerEval->evaluate());
  }

  DirDerType dirDer(const Arg &xDir, const Arg &x) override {
    detail::checkCompiled(dirDerEval, "dirDer");
    detail::storeValues(argDir1S, xDir, "dirDer", "direction");
    detail::storeValues(argS, x, "dirDer", "argument");
    return DirDerType(dirDerEval->evaluate());
  }

  // Only for a scalar argument; otherwise the interface's default (which throws).
  DDRetDDArg parDerParDer(const Arg &x) override {
    if constexpr (hasParDerParDer) {
      detail::checkCompiled(parDerParDerEval, "parDerParDer");
      detail::storeValues(argS, x, "parDerParDer", "argument");
      if (jointEval) {
        derivativesAsked = true;
        return DDRetDDArg(std::get<2>(jointEval->evaluateIfChanged()));
      }
      return DDRetDDArg(parDerParDerEval->evaluate());
    } else {
      return Base::parDerParDer(x);
    }
  }

  DRetDArg parDerDirDer(const Arg &xDir, const Arg &x) override {
    detail::checkCompiled(parDerDirDerEval, "parDerDirDer");
    detail::storeValues(argDir1S, xDir, "parDerDirDer", "direction");
    detail::storeValues(argS, x, "parDerDirDer", "argument");
    return DRetDArg(parDerDirDerEval->evaluate());
  }

  // The derivative along xDir1, differentiated once more along xDir2.
  DirDerType dirDerDirDer(const Arg &xDir1, const Arg &xDir2, const Arg &x) override {
    detail::checkCompiled(dirDerDirDerEval, "dirDerDirDer");
    detail::storeValues(argDir1S, xDir1, "dirDerDirDer", "first direction");
    detail::storeValues(argDir2S, xDir2, "dirDerDirDer", "second direction");
    detail::storeValues(argS, x, "dirDerDirDer", "argument");
    return DirDerType(dirDerDirDerEval->evaluate());
  }

  // Always false: a symbolic function never declares its partial derivative constant.
  bool constParDer() const override { return parDerConst; }

protected:
  static constexpr bool hasParDerParDer = std::is_same_v<Arg, double>;

  ArgS argS;
  ArgS argDir1S;
  ArgS argDir2S;
  RetS funcS;
  std::unique_ptr<Eval<RetS>> funcEval;
  std::unique_ptr<Eval<DRetDArgS>> parDerEval;
  std::unique_ptr<Eval<DirDerTypeS>> dirDerEval;
  typename detail::EvaluatorOf<DDRetDDArg>::type parDerParDerEval;
  std::unique_ptr<Eval<DRetDArgS>> parDerDirDerEval;
  std::unique_ptr<Eval<DirDerTypeS>> dirDerDirDerEval;
  typedef typename detail::JointEvaluatorOf<Ret, Arg>::type JointEval;
  JointEval jointEval;
  bool derivativesAsked{false};  // since the last value
  bool parDerConst{false};
};

// ---- Two arguments -------------------------------------------------------------------------

template <class Ret, class Arg1, class Arg2>
class SymbolicFunction<Ret(Arg1, Arg2)> : virtual public Function<Ret(Arg1, Arg2)> {
  typedef Function<Ret(Arg1, Arg2)> Base;

public:
  typedef typename Base::DRetDArg1 DRetDArg1;
  typedef typename Base::DRetDArg2 DRetDArg2;
  typedef typename Base::DDRetDDArg1 DDRetDDArg1;
  typedef typename Base::DDRetDDArg2 DDRetDDArg2;
  typedef typename Base::DDRetDArg1DArg2 DDRetDArg1DArg2;
  typedef typename Base::DirDerType1 DirDerType1;
  typedef typename Base::DirDerType2 DirDerType2;
  typedef typename detail::VariableOf<Arg1>::type Arg1S;
  typedef typename detail::VariableOf<Arg2>::type Arg2S;
  typedef typename detail::ExpressionOf<Ret>::type RetS;
  typedef typename detail::ExpressionOf<DRetDArg1>::type DRetDArg1S;
  typedef typename detail::ExpressionOf<DRetDArg2>::type DRetDArg2S;
  typedef typename detail::ExpressionOf<DirDerType1>::type DirDerType1S;
  typedef typename detail::ExpressionOf<DirDerType2>::type DirDerType2S;

  SymbolicFunction()
      : arg1S(detail::defaultVariables<Arg1S>()), arg2S(detail::defaultVariables<Arg2S>()),
        arg1Dir1S(detail::defaultVariables<Arg1S>()), arg1Dir2S(detail::defaultVariables<Arg1S>()),
        arg2Dir1S(detail::defaultVariables<Arg2S>()), arg2Dir2S(detail::defaultVariables<Arg2S>()), funcS() {}
  SymbolicFunction(const SymbolicFunction &) = delete;
  SymbolicFunction &operator=(const SymbolicFunction &) = delete;

  // Forms the derivatives of funcS with respect to arg1S and arg2S and compiles the value
  // and each derivative (failure behaviour as for one argument).
  void init() {
    arg1Dir1S <<= detail::freshVariables<Arg1S>(detail::variableCount(arg1S));
    arg1Dir2S <<= detail::freshVariables<Arg1S>(detail::variableCount(arg1S));
    arg2Dir1S <<= detail::freshVariables<Arg2S>(detail::variableCount(arg2S));
    arg2Dir2S <<= detail::freshVariables<Arg2S>(detail::variableCount(arg2S));
    const auto d11 = detail::directionExpression(arg1Dir1S);
    const auto d12 = detail::directionExpression(arg1Dir2S);
    const auto d21 = detail::directionExpression(arg2Dir1S);
    const auto d22 = detail::directionExpression(arg2Dir2S);
    detail::install(funcEval, funcS);
    detail::install(parDer1Eval, talvix::parDer(funcS, arg1S));
    detail::install(dirDer1Eval, talvix::dirDer(funcS, d11, arg1S));
    detail::install(parDer2Eval, talvix::parDer(funcS, arg2S));
    detail::install(dirDer2Eval, talvix::dirDer(funcS, d21, arg2S));
    if constexpr (hasParDer1ParDer1)
      detail::install(parDer1ParDer1Eval, talvix::parDer(talvix::parDer(funcS, arg1S), arg1S));
    detail::install(parDer1DirDer1Eval, talvix::dirDer(talvix::parDer(funcS, arg1S), d11, arg1S));
    detail::install(dirDer1DirDer1Eval, talvix::dirDer(talvix::dirDer(funcS, d11, arg1S), d12, arg1S));
    if constexpr (hasParDer2ParDer2)
      detail::install(parDer2ParDer2Eval, talvix::parDer(talvix::parDer(funcS, arg2S), arg2S));
    detail::install(parDer2DirDer2Eval, talvix::dirDer(talvix::parDer(funcS, arg2S), d21, arg2S));
    detail::install(dirDer2DirDer2Eval, talvix::dirDer(talvix::dirDer(funcS, d21, arg2S), d22, arg2S));
    if constexpr (hasParDer2ParDer2)
      detail::install(parDer1ParDer2Eval, talvix::parDer(talvix::parDer(funcS, arg1S), arg2S));
    detail::install(parDer1DirDer2Eval, talvix::dirDer(talvix::parDer(funcS, arg1S), d21, arg2S));
    detail::install(dirDer2DirDer1Eval, talvix::dirDer(talvix::dirDer(funcS, d21, arg2S), d11, arg1S));
    detail::install(parDer2DirDer1Eval, talvix::dirDer(talvix::parDer(funcS, arg2S), d11, arg1S));
  }

  std::pair<int, int> getRetSize() const override { return detail::retSize<Ret>(funcS); }
  int getArg1Size() const override { return detail::argSize<Arg1>(arg1S); }
  int getArg2Size() const override { return detail::argSize<Arg2>(arg2S); }

  Ret operator()(const Arg1 &x1, const Arg2 &x2) override {
    detail::checkCompiled(funcEval, "operator()");
    storeArguments(x1, x2, "operator()");
    return Ret(funcEval->evaluate());
  }

  DRetDArg1 parDer1(const Arg1 &x1, const Arg2 &x2) override {
    detail::checkCompiled(parDer1Eval, "parDer1");
    storeArguments(x1, x2, "parDer1");
    return DRetDArg1(parDer1Eval->evaluate());
  }

  DirDerType1 dirDer1(const Arg1 &x1Dir, const Arg1 &x1, const Arg2 &x2) override {
    detail::checkCompiled(dirDer1Eval, "dirDer1");
    detail::storeValues(arg1Dir1S, x1Dir, "dirDer1", "direction of argument 1");
    storeArguments(x1, x2, "dirDer1");
    return DirDerType1(dirDer1Eval->evaluate());
  }

  DRetDArg2 parDer2(const Arg1 &x1, const Arg2 &x2) override {
    detail::checkCompiled(parDer2Eval, "parDer2");
    storeArguments(x1, x2, "parDer2");
    return DRetDArg2(parDer2Eval->evaluate());
  }

  DirDerType2 dirDer2(const Arg2 &x2Dir, const Arg1 &x1, const Arg2 &x2) override {
    detail::checkCompiled(dirDer2Eval, "dirDer2");
    detail::storeValues(arg2Dir1S, x2Dir, "dirDer2", "direction of argument 2");
    storeArguments(x1, x2, "dirDer2");
    return DirDerType2(dirDer2Eval->evaluate());
  }

  // Only for a scalar argument 1; otherwise the interface's default (which throws).
  DDRetDDArg1 parDer1ParDer1(const Arg1 &x1, const Arg2 &x2) override {
    if constexpr (hasParDer1ParDer1) {
      detail::checkCompiled(parDer1ParDer1Eval, "parDer1ParDer1");
      storeArguments(x1, x2, "parDer1ParDer1");
      return DDRetDDArg1(parDer1ParDer1Eval->evaluate());
    } else {
      return Base::parDer1ParDer1(x1, x2);
    }
  }

  DRetDArg1 parDer1DirDer1(const Arg1 &x1Dir, const Arg1 &x1, const Arg2 &x2) override {
    detail::checkCompiled(parDer1DirDer1Eval, "parDer1DirDer1");
    detail::storeValues(arg1Dir1S, x1Dir, "parDer1DirDer1", "direction of argument 1");
    storeArguments(x1, x2, "parDer1DirDer1");
    return DRetDArg1(parDer1DirDer1Eval->evaluate());
  }

  DirDerType1 dirDer1DirDer1(const Arg1 &x1Dir1, const Arg1 &x1Dir2, const Arg1 &x1, const Arg2 &x2) override {
    detail::checkCompiled(dirDer1DirDer1Eval, "dirDer1DirDer1");
    detail::storeValues(arg1Dir1S, x1Dir1, "dirDer1DirDer1", "first direction of argument 1");
    detail::storeValues(arg1Dir2S, x1Dir2, "dirDer1DirDer1", "second direction of argument 1");
    storeArguments(x1, x2, "dirDer1DirDer1");
    return DirDerType1(dirDer1DirDer1Eval->evaluate());
  }

  // Only for a scalar argument 2; otherwise the interface's default (which throws).
  DDRetDDArg2 parDer2ParDer2(const Arg1 &x1, const Arg2 &x2) override {
    if constexpr (hasParDer2ParDer2) {
      detail::checkCompiled(parDer2ParDer2Eval, "parDer2ParDer2");
      storeArguments(x1, x2, "parDer2ParDer2");
      return DDRetDDArg2(parDer2ParDer2Eval->evaluate());
    } else {
      return Base::parDer2ParDer2(x1, x2);
    }
  }

  DRetDArg2 parDer2DirDer2(const Arg2 &x2Dir, const Arg1 &x1, const Arg2 &x2) override {
    detail::checkCompiled(parDer2DirDer2Eval, "parDer2DirDer2");
    detail::storeValues(arg2Dir1S, x2Dir, "parDer2DirDer2", "direction of argument 2");
    storeArguments(x1, x2, "parDer2DirDer2");
    return DRetDArg2(parDer2DirDer2Eval->evaluate());
  }

  DirDerType2 dirDer2DirDer2(const Arg2 &x2Dir1, const Arg2 &x2Dir2, const Arg1 &x1, const Arg2 &x2) override {
    detail::checkCompiled(dirDer2DirDer2Eval, "dirDer2DirDer2");
    detail::storeValues(arg2Dir1S, x2Dir1, "dirDer2DirDer2", "first direction of argument 2");
    detail::storeValues(arg2Dir2S, x2Dir2, "dirDer2DirDer2", "second direction of argument 2");
    storeArguments(x1, x2, "dirDer2DirDer2");
    return DirDerType2(dirDer2DirDer2Eval->evaluate());
  }

  // Only for a scalar argument 2; otherwise the interface's default (which throws).
  DDRetDArg1DArg2 parDer1ParDer2(const Arg1 &x1, const Arg2 &x2) override {
    if constexpr (hasParDer2ParDer2) {
      detail::checkCompiled(parDer1ParDer2Eval, "parDer1ParDer2");
      storeArguments(x1, x2, "parDer1ParDer2");
      return DDRetDArg1DArg2(parDer1ParDer2Eval->evaluate());
    } else {
      return Base::parDer1ParDer2(x1, x2);
    }
  }

  DRetDArg1 parDer1DirDer2(const Arg2 &x2Dir, const Arg1 &x1, const Arg2 &x2) override {
    detail::checkCompiled(parDer1DirDer2Eval, "parDer1DirDer2");
    detail::storeValues(arg2Dir1S, x2Dir, "parDer1DirDer2", "direction of argument 2");
    storeArguments(x1, x2, "parDer1DirDer2");
    return DRetDArg1(parDer1DirDer2Eval->evaluate());
  }

  // The derivative along x2Dir (argument 2), differentiated along x1Dir (argument 1).
  DirDerType1 dirDer2DirDer1(const Arg2 &x2Dir, const Arg1 &x1Dir, const Arg1 &x1, const Arg2 &x2) override {
    detail::checkCompiled(dirDer2DirDer1Eval, "dirDer2DirDer1");
    detail::storeValues(arg2Dir1S, x2Dir, "dirDer2DirDer1", "direction of argument 2");
    detail::storeValues(arg1Dir1S, x1Dir, "dirDer2DirDer1", "direction of argument 1");
    storeArguments(x1, x2, "dirDer2DirDer1");
    return DirDerType1(dirDer2DirDer1Eval->evaluate());
  }

  DRetDArg2 parDer2DirDer1(const Arg1 &x1Dir, const Arg1 &x1, const Arg2 &x2) override {
    detail::checkCompiled(parDer2DirDer1Eval, "parDer2DirDer1");
    detail::storeValues(arg1Dir1S, x1Dir, "parDer2DirDer1", "direction of argument 1");
    storeArguments(x1, x2, "parDer2DirDer1");
    return DRetDArg2(parDer2DirDer1Eval->evaluate());
  }

  // Always false: a symbolic function never declares a partial derivative constant.
  bool constParDer1() const override { return parDer1Const; }
  bool constParDer2() const override { return parDer2Const; }

protected:
  static constexpr bool hasParDer1ParDer1 = std::is_same_v<Arg1, double>;
  static constexpr bool hasParDer2ParDer2 = std::is_same_v<Arg2, double>;

  // Argument 1, then argument 2 (a variable in both takes argument 2's value).
  void storeArguments(const Arg1 &x1, const Arg2 &x2, const char *operation) {
    detail::storeValues(arg1S, x1, operation, "argument 1");
    detail::storeValues(arg2S, x2, operation, "argument 2");
  }

  Arg1S arg1S;
  Arg2S arg2S;
  Arg1S arg1Dir1S;
  Arg1S arg1Dir2S;
  Arg2S arg2Dir1S;
  Arg2S arg2Dir2S;
  RetS funcS;
  std::unique_ptr<Eval<RetS>> funcEval;
  std::unique_ptr<Eval<DRetDArg1S>> parDer1Eval;
  std::unique_ptr<Eval<DirDerType1S>> dirDer1Eval;
  std::unique_ptr<Eval<DRetDArg2S>> parDer2Eval;
  std::unique_ptr<Eval<DirDerType2S>> dirDer2Eval;
  typename detail::EvaluatorOf<DDRetDDArg1>::type parDer1ParDer1Eval;
  std::unique_ptr<Eval<DRetDArg1S>> parDer1DirDer1Eval;
  std::unique_ptr<Eval<DirDerType1S>> dirDer1DirDer1Eval;
  typename detail::EvaluatorOf<DDRetDDArg2>::type parDer2ParDer2Eval;
  std::unique_ptr<Eval<DRetDArg2S>> parDer2DirDer2Eval;
  std::unique_ptr<Eval<DirDerType2S>> dirDer2DirDer2Eval;
  typename detail::EvaluatorOf<DDRetDArg1DArg2>::type parDer1ParDer2Eval;
  std::unique_ptr<Eval<DRetDArg1S>> parDer1DirDer2Eval;
  std::unique_ptr<Eval<DirDerType1S>> dirDer2DirDer1Eval;
  std::unique_ptr<Eval<DRetDArg2S>> parDer2DirDer1Eval;
  bool parDer1Const{false};
  bool parDer2Const{false};
};

} // namespace talvix

#endif
