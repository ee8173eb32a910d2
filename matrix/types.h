#ifndef TALVIX_TYPES_H
#define TALVIX_TYPES_H

// Shape and storage tags, construction tags, forward declarations and the type names
// of the common instances of the matrix and vector class templates.

#include <complex>
#include <type_traits>
#include <utility>
#include "matrix/export.h"

namespace talvix {

// Shapes: which elements exist.
class TALVIX_EXPORT General {};          // every element stored
class TALVIX_EXPORT Symmetric {};        // lower triangle (row >= column) stored
class TALVIX_EXPORT Diagonal {};         // only the diagonal stored
class TALVIX_EXPORT Sparse {};           // compressed rows
class TALVIX_EXPORT SymmetricSparse {};  // compressed rows of one triangle
class TALVIX_EXPORT Rotation {};         // 3x3 rotation matrix, stored like a general 3x3 matrix
class TALVIX_EXPORT GeneralBand {};      // band matrix (type name only)

// Storages: how the number of rows or columns is known.
class TALVIX_EXPORT Ref {};                      // view on a shared, reference-counted block
class TALVIX_EXPORT Var {};                      // run-time size, array owned by the object
template <int N> class TALVIX_EXPORT Fixed {};   // compile-time size, elements inside the object

// Construction tags.
class TALVIX_EXPORT Noinit {};  // allocate only; double and int elements stay unset
class TALVIX_EXPORT Init {};    // fill every element with the given value
class TALVIX_EXPORT Eye {};     // the given value on the diagonal, 0 elsewhere

inline constexpr Noinit NONINIT{};
inline constexpr Init INIT{};
inline constexpr Eye EYE{};

template <class Shape, class Row, class Col, class AT> class Matrix;
template <class Storage, class AT> class Vector;
template <class Storage, class AT> class RowVector;
template <class Storage, class AT> class SquareMatrix;
template <class Row, class Col> class Range;
template <class AT> class Memory;
class TALVIX_EXPORT Indices;

// Element type of the result of an operation between elements of type AT1 and AT2.
// Specialised by the symbolic element types.
template <class AT1, class AT2, class = void> struct OperatorResult {
  typedef std::decay_t<decltype(std::declval<AT1>() * std::declval<AT2>())> Type;
};
template <> struct OperatorResult<double, double> { typedef double Type; };
template <> struct OperatorResult<int, int> { typedef int Type; };
template <> struct OperatorResult<int, double> { typedef double Type; };
template <> struct OperatorResult<double, int> { typedef double Type; };
template <> struct OperatorResult<std::complex<double>, std::complex<double>> { typedef std::complex<double> Type; };

class TALVIX_EXPORT SymbolicExpression;
class TALVIX_EXPORT IndependentVariable;

namespace detail {
// Whether AT is one of the symbolic element types. Their matrices check indices and sizes
// through talvix_assert; over double and int that is the caller's duty and costs nothing.
template <class AT> inline constexpr bool isSymbolic =
    std::is_same_v<AT, SymbolicExpression> || std::is_same_v<AT, IndependentVariable>;
} // namespace detail

// An operation with a symbolic side (also with int or double on the other) builds an
// expression.
template <class AT1, class AT2>
struct OperatorResult<AT1, AT2, std::enable_if_t<detail::isSymbolic<AT1> || detail::isSymbolic<AT2>>> {
  typedef SymbolicExpression Type;
};

typedef Range<Var, Var> RangeV;

typedef Vector<Ref, double> Vec;
typedef Vector<Var, double> VecV;
typedef Vector<Fixed<1>, double> Vec1;
typedef Vector<Fixed<2>, double> Vec2;
typedef Vector<Fixed<3>, double> Vec3;
typedef Vector<Fixed<4>, double> Vec4;
typedef Vector<Fixed<6>, double> Vec6;
typedef Vector<Fixed<11>, double> Vec11;
typedef Vector<Fixed<16>, double> Vec16;
typedef Vector<Ref, int> VecInt;
typedef Vector<Var, int> VecVI;
typedef Vector<Fixed<2>, int> Vec2I;
typedef Vector<Fixed<3>, int> Vec3I;

typedef RowVector<Ref, double> RowVec;
typedef RowVector<Var, double> RowVecV;
typedef RowVector<Var, int> RowVecVI;
typedef RowVector<Fixed<1>, double> RowVec1;
typedef RowVector<Fixed<2>, double> RowVec2;
typedef RowVector<Fixed<3>, double> RowVec3;
typedef RowVector<Fixed<4>, double> RowVec4;
typedef RowVector<Fixed<6>, double> RowVec6;
typedef RowVector<Fixed<11>, double> RowVec11;
typedef RowVector<Fixed<16>, double> RowVec16;

typedef Matrix<General, Ref, Ref, double> Mat;
typedef Matrix<General, Ref, Ref, int> MatInt;
typedef Matrix<General, Var, Var, double> MatV;
typedef Matrix<General, Var, Var, int> MatVI;
typedef Matrix<General, Fixed<2>, Var, double> Mat2xV;
typedef Matrix<General, Fixed<3>, Var, double> Mat3xV;
typedef Matrix<General, Fixed<6>, Var, double> Mat6xV;
typedef Matrix<General, Fixed<3>, Var, int> Mat3xVI;
typedef Matrix<General, Var, Fixed<2>, double> MatVx2;
typedef Matrix<General, Var, Fixed<3>, double> MatVx3;
typedef Matrix<General, Var, Fixed<4>, double> MatVx4;
typedef Matrix<General, Var, Fixed<2>, int> MatVx2I;
typedef Matrix<General, Var, Fixed<3>, int> MatVx3I;
typedef Matrix<General, Fixed<2>, Fixed<2>, double> Mat2x2;
typedef Matrix<General, Fixed<3>, Fixed<2>, double> Mat3x2;
typedef Matrix<General, Fixed<3>, Fixed<3>, double> Mat3x3;
typedef Matrix<General, Fixed<3>, Fixed<11>, double> Mat3x11;
typedef Matrix<General, Fixed<3>, Fixed<16>, double> Mat3x16;
typedef Matrix<General, Fixed<4>, Fixed<16>, double> Mat4x16;
typedef Matrix<General, Fixed<16>, Fixed<3>, double> Mat16x3;
typedef Matrix<General, Fixed<16>, Fixed<4>, double> Mat16x4;

typedef SquareMatrix<Ref, double> SqrMat;
typedef SquareMatrix<Var, double> SqrMatV;
typedef SquareMatrix<Fixed<1>, double> SqrMat1;
typedef SquareMatrix<Fixed<2>, double> SqrMat2;
typedef SquareMatrix<Fixed<3>, double> SqrMat3;
typedef SquareMatrix<Fixed<4>, double> SqrMat4;
typedef SquareMatrix<Fixed<6>, double> SqrMat6;
typedef SquareMatrix<Fixed<11>, double> SqrMat11;
typedef SquareMatrix<Fixed<16>, double> SqrMat16;

typedef Matrix<Symmetric, Ref, Ref, double> SymMat;
typedef Matrix<Symmetric, Var, Var, double> SymMatV;
typedef Matrix<Symmetric, Fixed<2>, Fixed<2>, double> SymMat2;
typedef Matrix<Symmetric, Fixed<3>, Fixed<3>, double> SymMat3;
typedef Matrix<Symmetric, Fixed<4>, Fixed<4>, double> SymMat4;
typedef Matrix<Symmetric, Fixed<6>, Fixed<6>, double> SymMat6;

typedef Matrix<Diagonal, Ref, Ref, double> DiagMat;
typedef Matrix<Rotation, Fixed<3>, Fixed<3>, double> RotMat3;
typedef Matrix<Sparse, Ref, Ref, double> SparseMat;
typedef Matrix<SymmetricSparse, Ref, Ref, double> SymSparseMat;
typedef Matrix<GeneralBand, Ref, Ref, double> BandMat;

} // namespace talvix

#endif
