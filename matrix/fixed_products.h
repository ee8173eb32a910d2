#ifndef TALVIX_FIXED_PRODUCTS_H
#define TALVIX_FIXED_PRODUCTS_H

// Products of small matrices whose sizes are known at compile time, over arithmetic elements:
// the kernel's 3 x 3 and 3-vector arithmetic at every evaluation of every body, and a 3 x 3
// matrix times a body's 3 x n Jacobian.
//
// The loops are unrolled completely and the functions always inlined, so a product is a
// handful of multiplications and additions at the call, at any optimisation level. Over
// double two neighbouring sums of the result are formed together in one vector of two
// lanes (GCC's vector extension: SSE2 on x86-64, plain pairs elsewhere), or of four with
// AVX; each lane does the scalar arithmetic. Every sum is the one of the general loops,
// ((0 + a(i,0) b(0,j)) + a(i,1) b(1,j)) + ..., so results are bit for bit those of the loops
// (a sum of terms that are all -0 is +0; the forms here add the +0 to the last term, which
// gives the same bits, see laneSum). All sums are made before the first is stored, so the
// result may be one of the operands.

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "matrix/types.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#define TALVIX_FIXED_INLINE inline __attribute__((always_inline))

// Lanes i0 ... i3 of the eight lanes of a and b of four lanes each (a's first): GCC's
// shuffle with an index vector, clang's with constant indices, the same lanes.
#if defined(__clang__)
#define TALVIX_SHUFFLE_QUAD(a, b, i0, i1, i2, i3) __builtin_shufflevector(a, b, i0, i1, i2, i3)
#else
#define TALVIX_SHUFFLE_QUAD(a, b, i0, i1, i2, i3) __builtin_shuffle(a, b, ::talvix::detail::QuadIndices{i0, i1, i2, i3})
#endif

namespace talvix {
namespace detail {

template <class S> struct FixedExtent { static constexpr int value = 0; };
template <int N> struct FixedExtent<Fixed<N>> { static constexpr int value = N; };

// Element offsets of a row-major R x C array, and of the lower triangle of a row-major
// order-C array (element (i, j) of a symmetric matrix is stored at (j, i) for i < j).
template <int R, int C, bool Symmetric> struct ArrayLayout {
  static constexpr int rows = R;
  static constexpr int cols = C;
  static constexpr bool symmetric = Symmetric;
  static constexpr int offset(int i, int j) { return Symmetric && i < j ? j * C + i : i * C + j; }
};

// Layout of a matrix that holds its elements in one array inside the object with both sizes
// known at compile time: row by row (general, vectors, rotations), or the lower triangle of
// such an array (symmetric). value is false for every other matrix and for symbolic elements.
template <class T, class = void> struct FixedLayout : ArrayLayout<0, 0, false> {
  static constexpr bool value = false;
};
template <class T>
struct FixedLayout<T, std::void_t<typename T::shape_type, typename T::row_type, typename T::col_type>>
    : ArrayLayout<FixedExtent<typename T::row_type>::value, FixedExtent<typename T::col_type>::value,
                  std::is_same_v<typename T::shape_type, Symmetric>> {
  typedef typename T::shape_type Shape;
  static constexpr bool value =
      FixedExtent<typename T::row_type>::value > 0 && FixedExtent<typename T::col_type>::value > 0 &&
      std::is_arithmetic_v<typename T::value_type> &&
      (std::is_same_v<Shape, General> || std::is_same_v<Shape, Rotation> || std::is_same_v<Shape, Symmetric>);
};
template <class T> inline constexpr bool isFixedLayout = FixedLayout<T>::value;

// Products written out at the call: up to 64 multiplications (4 x 4 times 4 x 4). Larger
// fixed products keep the loops.
template <class A, class B, class C> inline constexpr bool isSmallFixedProduct =
    isFixedLayout<A> && isFixedLayout<B> && isFixedLayout<C> &&
    FixedLayout<A>::rows * FixedLayout<A>::cols * FixedLayout<B>::cols <= 64;

// Row-major array whose column count is known at run time only: element (i, j) at
// data()[i * cols() + j] (Mat3xV and the like; not views, which have a leading dimension).
template <class T> inline constexpr bool isFixedRowsVarCols =
    std::is_same_v<typename T::shape_type, General> && FixedExtent<typename T::row_type>::value > 0 &&
    std::is_same_v<typename T::col_type, Var> && std::is_arithmetic_v<typename T::value_type>;

#define TALVIX_UNROLL _Pragma("GCC unroll 64")

typedef double DoublePair __attribute__((vector_size(2 * sizeof(double))));
typedef double DoubleQuad __attribute__((vector_size(4 * sizeof(double))));
typedef long long QuadIndices __attribute__((vector_size(4 * sizeof(long long))));
// Vectors of four only where the machine has them: GCC splits them badly into pairs.
#ifdef __AVX__
constexpr int quadLanes = 4;
#else
constexpr int quadLanes = 1 << 30;  // never
#endif

// Lanes of a segment of a row: one double, a pair or (with AVX) a quadruple, loaded from and
// stored to memory that need not be aligned.
template <int W> using DoubleLanes = std::conditional_t<W == 1, double, std::conditional_t<W == 2, DoublePair, DoubleQuad>>;
// (Loaded element by element: the compiler joins neighbours into one load where that is
// good, and a freshly stored temporary can be read without waiting for its stores.)
template <int W> TALVIX_FIXED_INLINE DoubleLanes<W> loadLanes(const double* p) {
  if constexpr (W == 1)
    return p[0];
  else if constexpr (W == 2)
    return DoublePair{p[0], p[1]};
  else
    return DoubleQuad{p[0], p[1], p[2], p[3]};
}
template <int W> TALVIX_FIXED_INLINE void storeLanes(double* p, const DoubleLanes<W>& v) { std::memcpy(p, &v, sizeof v); }
template <class V> TALVIX_FIXED_INLINE double lane(const V& v, int l) {
  if constexpr (std::is_same_v<V, double>)
    return v;
  else
    return v[l];
}

// f(c, std::integral_constant<int, W>()) over the segments [c, c + W) that cover [0, n),
// n <= Max: quadruples (with AVX), then pairs, then one.
template <int Max, class F> TALVIX_FIXED_INLINE void forSegments(int n, F&& f) {
  int c = 0;
  if constexpr (quadLanes == 4 && Max >= 4) {
    TALVIX_UNROLL for (; c + 4 <= n; c += 4) f(c, std::integral_constant<int, 4>());
  }
  if constexpr (Max >= 2) {
    TALVIX_UNROLL for (; c + 2 <= n; c += 2) f(c, std::integral_constant<int, 2>());
  }
  if (c < n) f(c, std::integral_constant<int, 1>());
}

// Nothing, but the compiler no longer knows where the values came from (so it does not
// combine the operations that made them with those that use them).
template <class T> TALVIX_FIXED_INLINE void keepApart(T& v) {
#if defined(__x86_64__) || defined(__i386__)
  asm("" : "+x"(v));
#else
  (void)v;
#endif
}
template <class... T> TALVIX_FIXED_INLINE void keepApart(T&... v) { (keepApart<T>(v), ...); }

// {a[0] b[0], a[1]}: with SSE2 one multiplication that leaves lane 1 as it is (the
// compiler's own form clears lane 1 again after multiplying).
TALVIX_FIXED_INLINE DoublePair mulFirstLane(DoublePair a, DoublePair b) {
#ifdef __SSE2__
  return reinterpret_cast<DoublePair>(_mm_mul_sd(reinterpret_cast<__m128d>(a), reinterpret_cast<__m128d>(b)));
#else
  return DoublePair{a[0] * b[0], a[1]};
#endif
}

// The terms of a0 b0 + a1 b1 + a2 b2 in two lanes, (a1 b1 + a0 b0, a2 b2 + 0), for neighbours
// a1, a2 and b0, b1, b2 in memory: a0 b0 alone into lane 0 of a pair whose lane 1 is +0, so
// one addition makes both lanes. The sum of the lanes is (p0 + p1) + (p2 + 0), the loops' sum
// (see laneSum).
TALVIX_FIXED_INLINE DoublePair threeTermLanes(const double* a0, const double* a12, const double* b) {
  DoublePair b01, b12, a;
  std::memcpy(&b01, b, sizeof b01);
  std::memcpy(&b12, b + 1, sizeof b12);
  std::memcpy(&a, a12, sizeof a);
  return a * b12 + mulFirstLane(DoublePair{*a0, 0}, b01);
}

// The row of three (x, y, z) as the vector {x, y, z, z}: x, y and z each in all four lanes,
// then blended. Blends run on every vector port, the insertions and shuffles the compiler
// otherwise makes only on one, which the products keep busy; a broadcast of an element in
// memory is a load, and the same broadcast multiplies in a product. The barrier keeps the
// compiler from folding the blends back into shuffles.
// (A template, so that without AVX it is never made.)
template <int = 0> TALVIX_FIXED_INLINE DoubleQuad quadOfThree(double x, double y, double z) {
  DoubleQuad bx = {x, x, x, x}, by = {y, y, y, y}, bz = {z, z, z, z};
  keepApart(bx, by, bz);
  // (Not z into the upper half in one go: the compiler makes that a shuffle of halves.)
  const DoubleQuad xzzz = TALVIX_SHUFFLE_QUAD(bx, bz, 0, 5, 6, 7);
  return TALVIX_SHUFFLE_QUAD(xzzz, by, 0, 5, 2, 3);
}

// Elements (k, c ... c + W - 1) of an array of layout L as lanes.
template <class L, int W> TALVIX_FIXED_INLINE DoubleLanes<W> rowLanes(const double* p, int k, int c) {
  if constexpr (W == 1)
    return p[L::offset(k, c)];
  else if constexpr (W == 2)
    return DoublePair{p[L::offset(k, c)], p[L::offset(k, c + 1)]};
  else
    return DoubleQuad{p[L::offset(k, c)], p[L::offset(k, c + 1)], p[L::offset(k, c + 2)], p[L::offset(k, c + 3)]};
}

// sum_k a(k) b(k) over k < K in increasing k, the +0 of the loops added to the last term
// instead of first: a sum is -0 only when every term is -0, and adding +0 to any one term
// changes just that into +0, so (p0 + p1) + (p2 + 0) is ((0 + p0) + p1) + p2 bit for bit,
// and the +0 stays off the chain of additions. a(k) is a double (multiplied into every lane).
template <int K, class V, class FA, class FB> TALVIX_FIXED_INLINE V laneSum(FA&& a, FB&& b) {
  if constexpr (K == 1) {
    return a(0) * b(0) + V{0};
  } else {
    V sum = a(0) * b(0);
    TALVIX_UNROLL for (int k = 1; k + 1 < K; ++k) sum += a(k) * b(k);
    return sum + (a(K - 1) * b(K - 1) + V{0});
  }
}

// out[i * N + j] = sum_k a(i, k) b(k, j) as in the loops, for the M x K array pa of layout LA,
// the K x N array pb of layout LB (N >= 2) and the row-major M x N array out: s(i, j ... j + 3)
// in one vector of four (with AVX), then pairs and one, a(i, k) times neighbours in row k of
// b. All sums are made before the first is stored, so out may be pa or pb.
template <class LA, class LB, bool TemporaryB = false> TALVIX_FIXED_INLINE void fixedRowSums(const double* pa, const double* pb, double* out) {
  constexpr int M = LA::rows, K = LA::cols, N = LB::cols;
  static_assert(N >= 2, "rows of one element are columns");
  const auto a = [pa](int i) { return [pa, i](int k) { return pa[LA::offset(i, k)]; }; };
  if constexpr (quadLanes == 4 && N == 3) {
    // Rows of three in vectors of four whose last lane repeats the third, so it does the
    // third's arithmetic (and raises no other exception). The rows are stored element by
    // element: the compiler joins them into whole stores, and a temporary result stays in
    // registers. The rows of b blended from broadcasts where its elements are apart in
    // memory (the columns of a symmetric b, a transpose); the compiler's own insertions of
    // a row in memory are cheaper.
    DoubleQuad b[K];
    TALVIX_UNROLL for (int k = 0; k < K; ++k) {
      if constexpr (LB::symmetric || TemporaryB) {
        b[k] = quadOfThree(pb[LB::offset(k, 0)], pb[LB::offset(k, 1)], pb[LB::offset(k, 2)]);
      } else {
        const double bk2 = pb[LB::offset(k, 2)];
        b[k] = DoubleQuad{pb[LB::offset(k, 0)], pb[LB::offset(k, 1)], bk2, bk2};
      }
    }
    DoubleQuad rows[M];
    TALVIX_UNROLL for (int i = 0; i < M; ++i) rows[i] = laneSum<K, DoubleQuad>(a(i), [&](int k) { return b[k]; });
    TALVIX_UNROLL for (int i = 0; i < M; ++i) {
      TALVIX_UNROLL for (int j = 0; j < 3; ++j) out[3 * i + j] = rows[i][j];
    }
  } else {
    // Each row's segments into local vectors, then every segment stored as a whole.
    constexpr int quads = quadLanes == 4 ? N / 4 : 0, pairs = (N - 4 * quads) / 2, ones = N % 2;
    DoubleQuad q[M][quads + 1];
    DoublePair p[M][pairs + 1];
    double o[M];
    TALVIX_UNROLL for (int i = 0; i < M; ++i) {
      forSegments<N>(N, [&, i](int c, auto w) {
        constexpr int W = decltype(w)::value;
        const auto sum = laneSum<K, DoubleLanes<W>>(a(i), [&](int k) { return rowLanes<LB, W>(pb, k, c); });
        if constexpr (W == 4)
          q[i][c / 4] = sum;
        else if constexpr (W == 2)
          p[i][(c - 4 * quads) / 2] = sum;
        else
          o[i] = sum;
      });
    }
    TALVIX_UNROLL for (int i = 0; i < M; ++i) {
      TALVIX_UNROLL for (int l = 0; l < quads; ++l) storeLanes<4>(out + i * N + 4 * l, q[i][l]);
      TALVIX_UNROLL for (int l = 0; l < pairs; ++l) storeLanes<2>(out + i * N + 4 * quads + 2 * l, p[i][l]);
      if constexpr (ones == 1) out[i * N + N - 1] = o[i];
    }
  }
}

// s[i * N + j] = sum_k a(i, k) b(k, j) from 0 in increasing k, for the M x K array pa of
// layout LA and the K x N array pb of layout LB.
// TemporaryA: a is a temporary (a transpose, another product), whose elements the compiler
// mostly holds in registers; otherwise a is read from memory. Some forms read a differently
// for the two (see below). TemporaryB the same for b.
template <class LA, class LB, bool TemporaryA = false, bool TemporaryB = false, class AT, class TA, class TB>
TALVIX_FIXED_INLINE void fixedSums(const TA* pa, const TB* pb, AT* s) {
  constexpr int M = LA::rows, K = LA::cols, N = LB::cols;
  if constexpr (std::is_same_v<AT, double> && std::is_same_v<TA, double> && std::is_same_v<TB, double> && N >= 2) {
    fixedRowSums<LA, LB, TemporaryB>(pa, pb, s);
  } else if constexpr (std::is_same_v<AT, double> && std::is_same_v<TA, double> && std::is_same_v<TB, double> &&
                       M == 3 && quadLanes == 4) {
    // Three rows times a vector (with AVX): the columns of a in vectors of four whose last
    // lane repeats the third, times b(k) in every lane.
    const auto b = [pb](int k) { return pb[LB::offset(k, 0)]; };
    DoubleQuad column[K];
    if constexpr (!TemporaryA && K == 3 && LA::offset(1, 0) == 3) {
      // The columns of a 3 x 3 a in memory from whole loads of its overlapping rows at 0, 4
      // and 5, two of them shuffled together per column (elements outside the stored
      // triangle of a symmetric a are loaded, not used). The loads are kept whole: the
      // compiler would otherwise gather every column element by element.
      DoubleQuad r0 = loadLanes<4>(pa), r4 = loadLanes<4>(pa + 4), r5 = loadLanes<4>(pa + 5);
      keepApart(r0, r4, r5);
      if constexpr (LA::symmetric) {
        column[0] = TALVIX_SHUFFLE_QUAD(r0, r4, 0, 3, 6, 6);
        column[1] = TALVIX_SHUFFLE_QUAD(r0, r4, 3, 4, 7, 7);
        column[2] = TALVIX_SHUFFLE_QUAD(r4, r5, 2, 3, 7, 7);
      } else {
        column[0] = TALVIX_SHUFFLE_QUAD(r0, r4, 0, 3, 6, 6);
        column[1] = TALVIX_SHUFFLE_QUAD(r0, r4, 1, 4, 7, 7);
        column[2] = TALVIX_SHUFFLE_QUAD(r0, r5, 2, 4, 7, 7);
      }
    } else {
      // Element by element: of a temporary such as the transpose A.T() the compiler then
      // reads whatever is whole in memory (there the rows of A).
      TALVIX_UNROLL for (int k = 0; k < K; ++k) {
        const double a2k = pa[LA::offset(2, k)];
        column[k] = DoubleQuad{pa[LA::offset(0, k)], pa[LA::offset(1, k)], a2k, a2k};
      }
    }
    const DoubleQuad sum = laneSum<K, DoubleQuad>(b, [&](int k) { return column[k]; });
    s[0] = sum[0];
    s[1] = sum[1];
    s[2] = sum[2];
  } else if constexpr (std::is_same_v<AT, double> && std::is_same_v<TA, double> && std::is_same_v<TB, double> &&
                       !TemporaryA && M == 3 && K == 3 && !LA::symmetric && LA::offset(1, 0) == 3 &&
                       LB::offset(1, 0) == 1 && LB::offset(2, 0) == 2) {
    // A row-major 3 x 3 matrix in memory times a 3-vector: each row's terms in two lanes
    // (threeTermLanes), those of rows 0 and 1 then summed together in one pair; fewer
    // operations than the column pairs below, no shuffle of x. (A temporary takes the column
    // pairs: for A.T() they are pairs of neighbours in the rows of A.)
    const DoublePair t0 = threeTermLanes(pa, pa + 1, pb), t1 = threeTermLanes(pa + 3, pa + 4, pb),
                     t2 = threeTermLanes(pa + 6, pa + 7, pb);
    const DoublePair s01 = DoublePair{t0[0], t1[0]} + DoublePair{t0[1], t1[1]};
    const double s2 = t2[0] + t2[1];
    storeLanes<2>(s, s01);
    s[2] = s2;
  } else if constexpr (std::is_same_v<AT, double> && std::is_same_v<TA, double> && std::is_same_v<TB, double> &&
                       M >= 2) {
    // One column (a matrix times a vector): (s(i), s(i + 1)) in one pair, the pairs
    // (a(i, k), a(i + 1, k)) times b(k) in both lanes.
    const auto b = [&](int k) { return pb[LB::offset(k, 0)]; };
    DoublePair pairs[M / 2];
    TALVIX_UNROLL for (int h = 0; h < M / 2; ++h) {
      pairs[h] = laneSum<K, DoublePair>(
          b, [pa, h](int k) { return DoublePair{pa[LA::offset(2 * h, k)], pa[LA::offset(2 * h + 1, k)]}; });
    }
    const auto storePairs = [&] {
      TALVIX_UNROLL for (int h = 0; h < M / 2; ++h) storeLanes<2>(s + 2 * h, pairs[h]);
    };
    if constexpr (M % 2 == 1) {
      const double last = laneSum<K, double>(b, [&](int k) { return pa[LA::offset(M - 1, k)]; });
      storePairs();
      s[M - 1] = last;
    } else {
      storePairs();
    }
  } else {
    TALVIX_UNROLL for (int i = 0; i < M; ++i) {
      TALVIX_UNROLL for (int j = 0; j < N; ++j) {
        AT sum(0);
        TALVIX_UNROLL for (int k = 0; k < K; ++k) sum += pa[LA::offset(i, k)] * pb[LB::offset(k, j)];
        s[i * N + j] = sum;
      }
    }
  }
}

// J^T M J for a symmetric 3 x 3 m (row-major, lower triangle) and a row-major 3 x N j over
// double: element (r, c), c <= r, goes to *at(r, c), and (r, c + 1) follows it in memory if
// RowContiguous. Each element is the sum of the loops, ((0 + j(0, c) t(0, r)) + j(1, c)
// t(1, r)) + j(2, c) t(2, r) with t = M J, neighbouring columns summed together in vectors
// of lanes, the +0 added to the last term (see laneSum). The sums of t leave the +0 out: t only enters
// products whose sums start from +0, and such a sum does not depend on the sign of a zero
// term.
template <int N, bool RowContiguous, class At> TALVIX_FIXED_INLINE void fixedJTMJ(const double* m, const double* j, At&& at) {
  double t[3 * N];
  TALVIX_UNROLL for (int i = 0; i < 3; ++i) {
    const auto mik = [&](int k) { return k < i ? m[3 * i + k] : m[3 * k + i]; };
    const double mi0 = mik(0), mi1 = mik(1), mi2 = mik(2);
    forSegments<N>(N, [&](int c, auto w) {
      constexpr int W = decltype(w)::value;
      storeLanes<W>(t + i * N + c, (mi0 * loadLanes<W>(j + c) + mi1 * loadLanes<W>(j + N + c)) +
                                       mi2 * loadLanes<W>(j + 2 * N + c));
    });
  }
  TALVIX_UNROLL for (int r = 0; r < N; ++r) {
    const double t0 = t[r], t1 = t[N + r], t2 = t[2 * N + r];
    forSegments<N>(r + 1, [&](int c, auto w) {
      constexpr int W = decltype(w)::value;
      const DoubleLanes<W> sum = (loadLanes<W>(j + c) * t0 + loadLanes<W>(j + N + c) * t1) +
                                 (loadLanes<W>(j + 2 * N + c) * t2 + DoubleLanes<W>{0});
      if constexpr (RowContiguous) {
        storeLanes<W>(at(r, c), sum);
      } else {
        TALVIX_UNROLL for (int l = 0; l < W; ++l) *at(r, c + l) = lane(sum, l);
      }
    });
  }
}

// J^T M J as fixedJTMJ for N = 3 with AVX, every element of the result, the mirrored
// triangle included, to *at(r, c): the rows of t = M J and the columns of the lower triangle
// as vectors of four whose last lane repeats the third. Column c holds s(r, c) = sum_l
// j(l, c) t(l, r) for every r; only r >= c is taken, the rest is mirrored.
template <class At> TALVIX_FIXED_INLINE void fixedJTMJ3(const double* m, const double* j, At&& at) {
  DoubleQuad jrow[3], t[3], column[3];
  TALVIX_UNROLL for (int k = 0; k < 3; ++k) jrow[k] = quadOfThree(j[3 * k], j[3 * k + 1], j[3 * k + 2]);
  TALVIX_UNROLL for (int i = 0; i < 3; ++i) {
    const auto mik = [&](int k) { return k < i ? m[3 * i + k] : m[3 * k + i]; };
    t[i] = (mik(0) * jrow[0] + mik(1) * jrow[1]) + mik(2) * jrow[2];
  }
  TALVIX_UNROLL for (int c = 0; c < 3; ++c) {
    column[c] = laneSum<3, DoubleQuad>([&](int l) { return j[3 * l + c]; }, [&](int l) { return t[l]; });
  }
  TALVIX_UNROLL for (int r = 0; r < 3; ++r) {
    TALVIX_UNROLL for (int c = 0; c < 3; ++c) *at(r, c) = r >= c ? column[c][r] : column[r][c];
  }
}

// pc = the M x N sums s in layout LC (only the stored triangle of a symmetric target; the
// optimiser drops the sums nobody stores).
template <class LC, class AT> TALVIX_FIXED_INLINE void fixedStore(const AT* s, AT* pc) {
  TALVIX_UNROLL for (int i = 0; i < LC::rows; ++i) {
    TALVIX_UNROLL for (int j = 0; j < LC::cols; ++j) {
      if (!LC::symmetric || i >= j) pc[LC::offset(i, j)] = s[i * LC::cols + j];
    }
  }
}

// c = a * b over fixed layouts (TemporaryA, TemporaryB: see fixedSums).
template <bool TemporaryA = false, bool TemporaryB = false, class A, class B, class C>
TALVIX_FIXED_INLINE void fixedProduct(const A& a, const B& b, C& c) {
  typedef FixedLayout<A> LA;
  typedef FixedLayout<B> LB;
  typedef FixedLayout<C> LC;
  static_assert(LA::cols == LB::rows, "inner sizes of a product differ");
  static_assert(LC::rows == LA::rows && LC::cols == LB::cols, "the result of a product has other sizes");
  typedef typename C::value_type AT;
  if constexpr (!LC::symmetric && std::is_same_v<AT, double> && std::is_same_v<typename A::value_type, double> &&
                std::is_same_v<typename B::value_type, double>) {
    // Straight into c: the forms over double make all sums before the first store.
    fixedSums<LA, LB, TemporaryA, TemporaryB>(a.data(), b.data(), c.data());
  } else {
    AT s[LC::rows * LC::cols];
    fixedSums<LA, LB, TemporaryA, TemporaryB>(a.data(), b.data(), s);
    fixedStore<LC>(s, c.data());
  }
}

// pc = a * pb for a of fixed layout (M x K), the row-major K x n array pb and the M x n
// array pc (pc may be pb). N > 0 is n known at compile time: all sums are written out;
// otherwise a column at a time.
template <int N, class A, class TB, class AT> inline void fixedRowsProduct(const A& a, const TB* pb, AT* pc, int runtimeN) {
  typedef FixedLayout<A> LA;
  if constexpr (N > 0 && std::is_same_v<AT, double> && std::is_same_v<TB, double> &&
                std::is_same_v<typename A::value_type, double>) {
    fixedSums<LA, ArrayLayout<LA::cols, N, false>>(a.data(), pb, pc);
  } else if constexpr (N > 0) {
    AT s[LA::rows * N];
    fixedSums<LA, ArrayLayout<LA::cols, N, false>>(a.data(), pb, s);
    fixedStore<ArrayLayout<LA::rows, N, false>>(s, pc);
  } else {
    const int n = runtimeN;
    for (int j = 0; j < n; ++j) {
      AT column[LA::rows];
      TALVIX_UNROLL for (int i = 0; i < LA::rows; ++i) {
        AT sum(0);
        TALVIX_UNROLL for (int k = 0; k < LA::cols; ++k) sum += a.data()[LA::offset(i, k)] * pb[k * n + j];
        column[i] = sum;
      }
      TALVIX_UNROLL for (int i = 0; i < LA::rows; ++i) pc[i * n + j] = column[i];
    }
  }
}

// f(std::integral_constant<int, N>) with N = n for 1 <= n <= 12, N = 0 (a run-time count)
// otherwise: a body's Jacobian rarely has more columns, and the compile-time count lets the
// loops unroll.
template <class F> inline void withColumnCount(int n, F&& f) {
  switch (n) {
  case 1: return f(std::integral_constant<int, 1>());
  case 2: return f(std::integral_constant<int, 2>());
  case 3: return f(std::integral_constant<int, 3>());
  case 4: return f(std::integral_constant<int, 4>());
  case 5: return f(std::integral_constant<int, 5>());
  case 6: return f(std::integral_constant<int, 6>());
  case 7: return f(std::integral_constant<int, 7>());
  case 8: return f(std::integral_constant<int, 8>());
  case 9: return f(std::integral_constant<int, 9>());
  case 10: return f(std::integral_constant<int, 10>());
  case 11: return f(std::integral_constant<int, 11>());
  case 12: return f(std::integral_constant<int, 12>());
  default: return f(std::integral_constant<int, 0>());
  }
}

} // namespace detail
} // namespace talvix

#endif
