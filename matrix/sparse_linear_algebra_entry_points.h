#ifndef TALVIX_SPARSE_LINEAR_ALGEBRA_ENTRY_POINTS_H
#define TALVIX_SPARSE_LINEAR_ALGEBRA_ENTRY_POINTS_H

// The entry points of lib/libtalvix-sparse.so (private to libtalvix, not installed): the
// functions of sparse_linear_algebra.h with the same contracts, results through the last
// arguments. libtalvix looks them up by these names.

#include "matrix/matrices.h"

#define TALVIX_SPARSE_ENTRY extern "C" __attribute__((visibility("default")))

TALVIX_SPARSE_ENTRY void talvix_sparse_slvLU_vector(const talvix::SymSparseMat &A, const talvix::Vec &b,
                                                    talvix::Vec &x);
TALVIX_SPARSE_ENTRY void talvix_sparse_slvLU_matrix(const talvix::SymSparseMat &A, const talvix::Mat &B,
                                                    talvix::Mat &X);
TALVIX_SPARSE_ENTRY int talvix_sparse_eigvec(const talvix::SymSparseMat &A, const talvix::SymSparseMat &M, int nev,
                                             double sigma, talvix::Mat &V, talvix::Vec &w, double tol);

#endif
