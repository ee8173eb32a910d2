#include "testsupport/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
// Per thread: background threads of the libraries (the keep-alive thread of the HDF5
// series library, say) may allocate at any time and must not count against the code
// under test.
thread_local long counter = 0;
}

namespace jorvak_test {

long allocations() { return counter; }

#ifdef JORVAK_SANITIZE
bool allocationsCounted() { return false; }
#else
bool allocationsCounted() { return true; }
#endif

} // namespace jorvak_test

#ifndef JORVAK_SANITIZE
// GCC takes the replaced operator new for the library one and warns about free().
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(std::size_t size) {
  ++counter;
  if (void *p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
#endif
