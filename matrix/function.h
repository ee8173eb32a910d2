#ifndef TALVIX_FUNCTION_H
#define TALVIX_FUNCTION_H

// The interface of a differentiable function of one or two arguments:
//
//   talvix::Function<Ret(Arg)>         value, first and second partial and directional
//   talvix::Function<Ret(Arg1, Arg2)>  derivatives, result and argument sizes
//
// The default bodies depend on the signature only: a partial derivative always throws; a
// directional derivative is computed from the partial derivative it is built on (called
// virtually, so an override of the deriving class is used) times the direction(s), or
// throws where that partial derivative has no representation (`ErrorType`). A default that
// throws names the operation that must be supplied:
//   "<operation> must be overloaded by derived class."
// A computing default catches nothing: when the operation it calls throws, that message
// (naming the called operation) reaches the caller.
//
// Directions always come before the argument(s). Arguments by constant reference,
// results by value. The defaults keep no state.

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "matrix/atom.h"
#include "matrix/matrices.h"

namespace talvix {

// Stands where a derivative has no representation; an operation of this result type
// keeps its slot and always throws by default.
class ErrorType {};

// ---- Derivative types --------------------------------------------------------------------

// Type of the partial derivative of an X with respect to an A. Any argument type other than
// double and the vectors of double (e.g. a pair of contour pointers) gives ErrorType.
template <class X, class A> struct PartialDerivative { typedef ErrorType type; };

template <> struct PartialDerivative<double, double> { typedef double type; };
template <class S> struct PartialDerivative<double, Vector<S, double>> { typedef RowVector<S, double> type; };

template <class R> struct PartialDerivative<Vector<R, double>, double> { typedef Vector<R, double> type; };
template <class R, class S> struct PartialDerivative<Vector<R, double>, Vector<S, double>> {
  typedef Matrix<General, R, S, double> type;
};

template <class R, class C> struct PartialDerivative<Matrix<General, R, C, double>, double> {
  typedef Matrix<General, R, C, double> type;
};
template <class R, class C, class S> struct PartialDerivative<Matrix<General, R, C, double>, Vector<S, double>> {
  typedef ErrorType type;
};

// No derivative of these with respect to a scalar is defined (no instance).
template <class S> struct PartialDerivative<SquareMatrix<S, double>, double>;
template <class S> struct PartialDerivative<RowVector<S, double>, double>;
template <class S, class T> struct PartialDerivative<SquareMatrix<S, double>, Vector<T, double>> {
  typedef ErrorType type;
};
template <class S, class T> struct PartialDerivative<RowVector<S, double>, Vector<T, double>> {
  typedef ErrorType type;
};

// The rotation: the axial vector of (dR/dx) R^T, one column per variable of a vector.
template <> struct PartialDerivative<Matrix<Rotation, Fixed<3>, Fixed<3>, double>, double> {
  typedef Vector<Fixed<3>, double> type;
};
template <class S> struct PartialDerivative<Matrix<Rotation, Fixed<3>, Fixed<3>, double>, Vector<S, double>> {
  typedef Matrix<General, Fixed<3>, S, double> type;
};

template <> struct PartialDerivative<int, double> { typedef ErrorType type; };
template <class S> struct PartialDerivative<int, Vector<S, double>> { typedef ErrorType type; };
template <> struct PartialDerivative<ErrorType, double> { typedef ErrorType type; };
template <class S> struct PartialDerivative<ErrorType, Vector<S, double>> { typedef ErrorType type; };

namespace detail {
// The type of the derivative of a Ret along a direction, given Ret's partial derivative.
template <class Ret, class A, class D> struct DirectionalOf { typedef ErrorType type; };
template <class A, class D> struct DirectionalOf<double, A, D> { typedef double type; };
template <class R, class A, class D> struct DirectionalOf<Vector<R, double>, A, D> { typedef Vector<R, double> type; };
template <class A, class D> struct DirectionalOf<Matrix<Rotation, Fixed<3>, Fixed<3>, double>, A, D> {
  typedef Vector<Fixed<3>, double> type;
};
template <class R, class C, class D> struct DirectionalOf<Matrix<General, R, C, double>, double, D> {
  typedef Matrix<General, R, C, double> type;
};
template <class Ret, class A> struct DirectionalOf<Ret, A, ErrorType> { typedef ErrorType type; };
template <class A> struct DirectionalOf<double, A, ErrorType> { typedef ErrorType type; };
template <class R, class A> struct DirectionalOf<Vector<R, double>, A, ErrorType> { typedef ErrorType type; };
template <class A> struct DirectionalOf<Matrix<Rotation, Fixed<3>, Fixed<3>, double>, A, ErrorType> {
  typedef ErrorType type;
};
template <class R, class C> struct DirectionalOf<Matrix<General, R, C, double>, double, ErrorType> {
  typedef ErrorType type;
};
} // namespace detail

// Type of the derivative of a Ret in a direction of an A: the type of the product of the
// partial derivative with the direction; ErrorType where the partial derivative is.
template <class Ret, class A> struct DirectionalDerivative {
  typedef typename detail::DirectionalOf<Ret, A, typename PartialDerivative<Ret, A>::type>::type type;
};

// ---- Sizes that a type fixes ---------------------------------------------------------------

namespace detail {
template <class S> struct StorageSize { static constexpr int value = 0; };  // Var, Ref: set at run time
template <int N> struct StorageSize<Fixed<N>> { static constexpr int value = N; };

// (rows, columns) of a result type as far as the type fixes them.
template <class T> struct RetSizeOf { static constexpr std::pair<int, int> value{1, 1}; };
template <class S, class AT> struct RetSizeOf<Vector<S, AT>> {
  static constexpr std::pair<int, int> value{StorageSize<S>::value, 1};
};
template <class S, class AT> struct RetSizeOf<RowVector<S, AT>> {
  static constexpr std::pair<int, int> value{1, StorageSize<S>::value};
};
template <class S, class AT> struct RetSizeOf<SquareMatrix<S, AT>> {
  static constexpr std::pair<int, int> value{StorageSize<S>::value, StorageSize<S>::value};
};
template <class Shape, class R, class C, class AT> struct RetSizeOf<Matrix<Shape, R, C, AT>> {
  static constexpr std::pair<int, int> value{StorageSize<R>::value, StorageSize<C>::value};
};

// Rows of an argument type: 1 for a scalar, N for a fixed vector, 0 for a vector of
// run-time length, -1 for anything else.
template <class T> struct ArgSizeOf { static constexpr int value = -1; };
template <> struct ArgSizeOf<double> { static constexpr int value = 1; };
template <class S, class AT> struct ArgSizeOf<Vector<S, AT>> { static constexpr int value = StorageSize<S>::value; };

[[noreturn]] inline void mustBeOverloaded(const char *operation);

template <class T> inline constexpr bool isError = std::is_same_v<T, ErrorType>;
} // namespace detail

// Raised by an operation that a function class does not provide (a derivative of a table):
// users that need the operation ask for it once before they rely on it.
class NotOverloaded : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

namespace detail {
[[noreturn]] inline void mustBeOverloaded(const char *operation) {
  throw NotOverloaded(std::string(operation) + " must be overloaded by derived class.");
}
} // namespace detail

template <class Sig> class Function;

// ---- One argument --------------------------------------------------------------------------

template <class Ret, class Arg> class Function<Ret(Arg)> : virtual public Atom {
public:
  typedef typename PartialDerivative<Ret, Arg>::type DRetDArg;
  typedef typename PartialDerivative<DRetDArg, Arg>::type DDRetDDArg;
  typedef typename DirectionalDerivative<Ret, Arg>::type DirDerType;

  Function() = default;

  // (rows, columns) of the result as far as its type fixes them (0 for a run-time size).
  virtual std::pair<int, int> getRetSize() const { return detail::RetSizeOf<Ret>::value; }
  // Rows of the argument: 1 scalar, N fixed vector, 0 run-time vector, -1 other.
  virtual int getArgSize() const { return detail::ArgSizeOf<Arg>::value; }

  virtual Ret operator()(const Arg &x) = 0;

  virtual DRetDArg parDer(const Arg &) { detail::mustBeOverloaded("parDer"); }

  // parDer(x) * xDir.
  virtual DirDerType dirDer(const Arg &xDir, const Arg &x) {
    if constexpr (detail::isError<DRetDArg>)
      detail::mustBeOverloaded("dirDer");
    else
      return DirDerType(parDer(x) * xDir);
  }

  virtual DDRetDDArg parDerParDer(const Arg &) { detail::mustBeOverloaded("parDerParDer"); }

  // parDerParDer(x) * xDir.
  virtual DRetDArg parDerDirDer(const Arg &xDir, const Arg &x) {
    if constexpr (detail::isError<DDRetDDArg>)
      detail::mustBeOverloaded("parDerDirDer");
    else
      return DRetDArg(parDerParDer(x) * xDir);
  }

  // parDerDirDer(xDir2, x) * xDir1.
  virtual DirDerType dirDerDirDer(const Arg &xDir1, const Arg &xDir2, const Arg &x) {
    if constexpr (detail::isError<DRetDArg>)
      detail::mustBeOverloaded("dirDerDirDer");
    else
      return DirDerType(parDerDirDer(xDir2, x) * xDir1);
  }

  // Whether parDer does not depend on the argument (a caller may then evaluate it once).
  virtual bool constParDer() const { return false; }

  ~Function() override = default;
};

// ---- Two arguments -------------------------------------------------------------------------

template <class Ret, class Arg1, class Arg2> class Function<Ret(Arg1, Arg2)> : virtual public Atom {
public:
  typedef typename PartialDerivative<Ret, Arg1>::type DRetDArg1;
  typedef typename PartialDerivative<Ret, Arg2>::type DRetDArg2;
  typedef typename PartialDerivative<DRetDArg1, Arg1>::type DDRetDDArg1;
  typedef typename PartialDerivative<DRetDArg2, Arg2>::type DDRetDDArg2;
  // The mixed second derivative; where it exists it equals the one in the other order.
  typedef typename PartialDerivative<DRetDArg1, Arg2>::type DDRetDArg1DArg2;
  typedef typename DirectionalDerivative<Ret, Arg1>::type DirDerType1;
  typedef typename DirectionalDerivative<Ret, Arg2>::type DirDerType2;

  Function() = default;

  virtual std::pair<int, int> getRetSize() const { return detail::RetSizeOf<Ret>::value; }
  virtual int getArg1Size() const { return detail::ArgSizeOf<Arg1>::value; }
  virtual int getArg2Size() const { return detail::ArgSizeOf<Arg2>::value; }

  virtual Ret operator()(const Arg1 &x1, const Arg2 &x2) = 0;

  virtual DRetDArg1 parDer1(const Arg1 &, const Arg2 &) { detail::mustBeOverloaded("parDer1"); }

  // parDer1(x1, x2) * x1Dir.
  virtual DirDerType1 dirDer1(const Arg1 &x1Dir, const Arg1 &x1, const Arg2 &x2) {
    if constexpr (detail::isError<DRetDArg1>)
      detail::mustBeOverloaded("dirDer1");
    else
      return DirDerType1(parDer1(x1, x2) * x1Dir);
  }

  virtual DRetDArg2 parDer2(const Arg1 &, const Arg2 &) { detail::mustBeOverloaded("parDer2"); }

  // parDer2(x1, x2) * x2Dir.
  virtual DirDerType2 dirDer2(const Arg2 &x2Dir, const Arg1 &x1, const Arg2 &x2) {
    if constexpr (detail::isError<DRetDArg2>)
      detail::mustBeOverloaded("dirDer2");
    else
      return DirDerType2(parDer2(x1, x2) * x2Dir);
  }

  virtual DDRetDDArg1 parDer1ParDer1(const Arg1 &, const Arg2 &) { detail::mustBeOverloaded("parDer1ParDer1"); }

  // parDer1ParDer1(x1, x2) * x1Dir.
  virtual DRetDArg1 parDer1DirDer1(const Arg1 &x1Dir, const Arg1 &x1, const Arg2 &x2) {
    if constexpr (detail::isError<DDRetDDArg1>)
      detail::mustBeOverloaded("parDer1DirDer1");
    else
      return DRetDArg1(parDer1ParDer1(x1, x2) * x1Dir);
  }

  // parDer1ParDer1(x1, x2) * x1Dir1 * x1Dir2 (parDer1DirDer1 is not consulted).
  virtual DirDerType1 dirDer1DirDer1(const Arg1 &x1Dir1, const Arg1 &x1Dir2, const Arg1 &x1, const Arg2 &x2) {
    if constexpr (detail::isError<DDRetDDArg1>)
      detail::mustBeOverloaded("dirDer1DirDer1");
    else
      return DirDerType1(parDer1ParDer1(x1, x2) * x1Dir1 * x1Dir2);
  }

  virtual DDRetDDArg2 parDer2ParDer2(const Arg1 &, const Arg2 &) { detail::mustBeOverloaded("parDer2ParDer2"); }

  // parDer2ParDer2(x1, x2) * x2Dir.
  virtual DRetDArg2 parDer2DirDer2(const Arg2 &x2Dir, const Arg1 &x1, const Arg2 &x2) {
    if constexpr (detail::isError<DDRetDDArg2>)
      detail::mustBeOverloaded("parDer2DirDer2");
    else
      return DRetDArg2(parDer2ParDer2(x1, x2) * x2Dir);
  }

  // parDer2ParDer2(x1, x2) * x2Dir1 * x2Dir2 (parDer2DirDer2 is not consulted).
  virtual DirDerType2 dirDer2DirDer2(const Arg2 &x2Dir1, const Arg2 &x2Dir2, const Arg1 &x1, const Arg2 &x2) {
    if constexpr (detail::isError<DDRetDDArg2>)
      detail::mustBeOverloaded("dirDer2DirDer2");
    else
      return DirDerType2(parDer2ParDer2(x1, x2) * x2Dir1 * x2Dir2);
  }

  virtual DDRetDArg1DArg2 parDer1ParDer2(const Arg1 &, const Arg2 &) { detail::mustBeOverloaded("parDer1ParDer2"); }

  // parDer1ParDer2(x1, x2) * x2Dir.
  virtual DRetDArg1 parDer1DirDer2(const Arg2 &x2Dir, const Arg1 &x1, const Arg2 &x2) {
    if constexpr (detail::isError<DDRetDArg1DArg2>)
      detail::mustBeOverloaded("parDer1DirDer2");
    else
      return DRetDArg1(parDer1ParDer2(x1, x2) * x2Dir);
  }

  // parDer1ParDer2(x1, x2) * x2Dir * x1Dir.
  virtual DirDerType1 dirDer2DirDer1(const Arg2 &x2Dir, const Arg1 &x1Dir, const Arg1 &x1, const Arg2 &x2) {
    if constexpr (detail::isError<DDRetDArg1DArg2>)
      detail::mustBeOverloaded("dirDer2DirDer1");
    else
      return DirDerType1(parDer1ParDer2(x1, x2) * x2Dir * x1Dir);
  }

  // parDer1ParDer2(x1, x2) * x1Dir (the mixed derivatives taken as equal).
  virtual DRetDArg2 parDer2DirDer1(const Arg1 &x1Dir, const Arg1 &x1, const Arg2 &x2) {
    if constexpr (detail::isError<DDRetDArg1DArg2>)
      detail::mustBeOverloaded("parDer2DirDer1");
    else
      return DRetDArg2(parDer1ParDer2(x1, x2) * x1Dir);
  }

  virtual bool constParDer1() const { return false; }
  virtual bool constParDer2() const { return false; }

  ~Function() override = default;
};

} // namespace talvix

#endif
