#ifndef TALVIX_TESTS_COUNT_ALLOCATIONS_H
#define TALVIX_TESTS_COUNT_ALLOCATIONS_H

// Counts the C++ heap allocations of a test program: include in exactly one source file of
// the program. The replacements allocate with malloc and release with free. Sanitizer
// builds keep their own allocator (they would report the pairing as a mismatch): there
// nothing is counted and the counting tests skip themselves (TALVIX_SKIP_UNLESS_COUNTING).

#include <cstdlib>
#include <new>

namespace talvix_test {
inline long allocations = 0;

#ifdef JORVAK_SANITIZE
inline constexpr bool countingAllocations = false;
#else
inline constexpr bool countingAllocations = true;
#endif

// Number of allocations made by f.
template <class F> long allocationsOf(F &&f) {
  const long before = allocations;
  f();
  return allocations - before;
}
} // namespace talvix_test

#define TALVIX_SKIP_UNLESS_COUNTING()                                                  \
  do {                                                                                 \
    if (!talvix_test::countingAllocations) GTEST_SKIP() << "allocations not counted"; \
  } while (0)

#ifndef JORVAK_SANITIZE
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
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

#endif
