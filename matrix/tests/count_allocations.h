#ifndef TALVIX_TESTS_COUNT_ALLOCATIONS_H
#define TALVIX_TESTS_COUNT_ALLOCATIONS_H

// Counts the C++ heap allocations of a test program: include in exactly one source file of
// the program. The replacements allocate with malloc and release with free.

#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace talvix_test {
inline long allocations = 0;

// Number of allocations made by f.
template <class F> long allocationsOf(F &&f) {
  const long before = allocations;
  f();
  return allocations - before;
}
} // namespace talvix_test

void *operator new(std::size_t size) {
  ++talvix_test::allocations;
  if (void *p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

#endif
