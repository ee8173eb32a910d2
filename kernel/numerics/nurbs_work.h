#ifndef JORVAK_NUMERICS_NURBS_WORK_H
#define JORVAK_NUMERICS_NURBS_WORK_H

// Work storage of the NURBS evaluations: on the stack for the usual small degrees, on the
// heap only beyond them. Private to the library.

#include <cstddef>
#include <vector>

namespace Jorvak {
namespace nurbs_detail {

class WorkBuffer {
 public:
  explicit WorkBuffer(std::size_t n) {
    if (n > sizeof(local) / sizeof(local[0])) {
      heap.assign(n, 0.0);
      p = heap.data();
    }
  }
  WorkBuffer(const WorkBuffer &) = delete;
  WorkBuffer &operator=(const WorkBuffer &) = delete;
  double *get() { return p; }

 private:
  double local[1024];
  std::vector<double> heap;
  double *p{local};
};

// Doubles that basisFuns and dersBasisFuns up to order n need beside their results.
inline std::size_t basisWork(int deg) { return 2 * static_cast<std::size_t>(deg + 1); }
inline std::size_t dersWork(int deg) { return static_cast<std::size_t>(deg + 1) * (deg + 5); }

} // namespace nurbs_detail
} // namespace Jorvak

#endif
