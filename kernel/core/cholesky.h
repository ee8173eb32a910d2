#ifndef JORVAK_CORE_CHOLESKY_H
#define JORVAK_CORE_CHOLESKY_H

// Cholesky factorisation and solution in place on views of the system storage: the
// evaluation of the state derivative must not allocate, so LAPACK works directly on the
// blocks (through their leading dimension) instead of on copies. Order 0 calls nothing;
// small orders are factorised and solved by plain loops (the same algorithm, without the
// call overhead; the results agree with LAPACK's to rounding, and a failure reports the
// same order).

#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

// L's lower triangle becomes the lower triangle of A (the views may have different
// leading dimensions).
JORVAK_EXPORT void copyLowerTriangle(talvix::SymMat &L, const talvix::SymMat &A);

// Every element of the stored (lower) triangle becomes 0.
JORVAK_EXPORT void clearLowerTriangle(talvix::SymMat &A);

// The elements of the lower band of half-bandwidth p (0 <= i - j <= p) and of the last
// borderRows rows become 0, the rest of the triangle is left as it is: for a mass matrix known
// to be zero outside that pattern (a closed ring couples its last node to its first).
JORVAK_EXPORT void clearLowerBand(talvix::SymMat &A, int p, int borderRows = 0);

// Replaces the lower triangle of L by its Cholesky factor. A matrix that is not positive
// definite throws std::runtime_error "Exception in facLL: dpotrf exited with info=<info>".
JORVAK_EXPORT void factorizeLL(talvix::SymMat &L);

// L's lower triangle becomes the Cholesky factor of A's, A unchanged: copyLowerTriangle and
// factorizeLL in one pass for the small orders (the same factor bit for bit, the same error).
JORVAK_EXPORT void factorizeLL(talvix::SymMat &L, const talvix::SymMat &A);

// The same for the diagonal block of order n that starts at row and column s; the rest of L
// is neither read nor written. For a block-diagonal L the blocks' factors are the factor
// (and a failure names the row of L, as the factorisation of the whole would).
JORVAK_EXPORT void factorizeLLBlock(talvix::SymMat &L, int s, int n);

// Solves L·Lᵀ·x = x in place with the factor of factorizeLL (x contiguous).
JORVAK_EXPORT void solveLL(const talvix::SymMat &L, talvix::Vec &x);
JORVAK_EXPORT void solveLL(const talvix::SymMat &L, double *x);

// The same for a small order n by forward and back substitution in plain loops (x[0 .. n)):
// what solveLL does up to its threshold, for callers that solve many small blocks.
void substituteLL(const talvix::SymMat &L, double *x, int n);

} // namespace Jorvak

#endif
