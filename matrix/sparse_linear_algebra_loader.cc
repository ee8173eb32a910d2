// The sparse solvers of sparse_linear_algebra.h, loaded on demand: SPOOLES and ARPACK (and
// the MPI and BLAS/LAPACK libraries they bring) live in lib/libtalvix-sparse.so beside this
// library, which the first call opens. Before it, OpenBLAS's serial LAPACK and BLAS are
// opened by their full paths, so that ARPACK's liblapack.so.3 and libblas.so.3 are OpenBLAS,
// whatever the system's alternatives point to.

#include "matrix/sparse_linear_algebra.h"

#include <stdexcept>
#include <string>

#include <dlfcn.h>

#include "matrix/sparse_linear_algebra_entry_points.h"

namespace talvix {

namespace {

void anchor() {}

struct SparseEntryPoints {
  decltype(&talvix_sparse_slvLU_vector) slvLUVector;
  decltype(&talvix_sparse_slvLU_matrix) slvLUMatrix;
  decltype(&talvix_sparse_eigvec) eigvec;
};

std::string loaderError() {
  const char *err = dlerror();
  return err ? err : "unknown error";
}

SparseEntryPoints open() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void *>(&anchor), &info) == 0 || !info.dli_fname)
    throw std::runtime_error("Unable to find the file of libtalvix, beside which libtalvix-sparse.so lies.");
  std::string dir(info.dli_fname);
  dir = dir.find('/') == std::string::npos ? "." : dir.substr(0, dir.rfind('/'));
  for (const char *blas : {TALVIX_OPENBLAS_SERIAL_DIR "/libblas.so.3", TALVIX_OPENBLAS_SERIAL_DIR "/liblapack.so.3"})
    if (TALVIX_OPENBLAS_SERIAL_DIR[0] && !dlopen(blas, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
      throw std::runtime_error(std::string("Unable to load OpenBLAS for the sparse solvers: ") + loaderError());
  const std::string file = dir + "/libtalvix-sparse.so";
  void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle)
    throw std::runtime_error("Unable to load the sparse solvers library '" + file + "': " + loaderError());
  auto symbol = [&](const char *name) {
    void *address = dlsym(handle, name);
    if (!address)
      throw std::runtime_error("Unable to load the symbol '" + std::string(name) + "' from '" + file + "': " +
                               loaderError());
    return address;
  };
  return {reinterpret_cast<decltype(&talvix_sparse_slvLU_vector)>(symbol("talvix_sparse_slvLU_vector")),
          reinterpret_cast<decltype(&talvix_sparse_slvLU_matrix)>(symbol("talvix_sparse_slvLU_matrix")),
          reinterpret_cast<decltype(&talvix_sparse_eigvec)>(symbol("talvix_sparse_eigvec"))};
}

// Opened once per process, at the first call (a failed open is tried again at the next).
const SparseEntryPoints &entryPoints() {
  static const SparseEntryPoints points = open();
  return points;
}

} // namespace

Vec slvLU(const SymSparseMat &A, const Vec &b) {
  Vec x;
  entryPoints().slvLUVector(A, b, x);
  return x;
}

Mat slvLU(const SymSparseMat &A, const Mat &B) {
  Mat X;
  entryPoints().slvLUMatrix(A, B, X);
  return X;
}

int eigvec(const SymSparseMat &A, const SymSparseMat &M, int nev, double sigma, Mat &V, Vec &w, double tol) {
  return entryPoints().eigvec(A, M, nev, sigma, V, w, tol);
}

} // namespace talvix
