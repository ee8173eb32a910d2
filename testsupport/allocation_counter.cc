#include "testsupport/allocation_counter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// Per thread: background threads of the libraries (the keep-alive thread of the HDF5
// series library, say) may allocate at any time and must not count against the code
// under test. A plain thread_local of the program: no allocation on first use.
thread_local long counter = 0;
} // namespace

namespace jorvak_test {

long allocations() { return counter; }

#ifdef JORVAK_SANITIZE
bool allocationsCounted() { return false; }
bool mallocCounted() { return false; }
#elif defined(__GLIBC__)
bool allocationsCounted() { return true; }
bool mallocCounted() { return true; }
#else
bool allocationsCounted() { return true; }
bool mallocCounted() { return false; }
#endif

} // namespace jorvak_test

#ifndef JORVAK_SANITIZE

#ifdef __GLIBC__
// glibc's own allocator under its internal names: the C allocation functions below replace
// malloc and friends for the whole process (the libraries' calls included) and forward to
// these, counting the calling thread's calls.
extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void *__libc_memalign(std::size_t, std::size_t);
void __libc_free(void *);

void *malloc(std::size_t size) {
  ++counter;
  return __libc_malloc(size);
}
void *calloc(std::size_t n, std::size_t size) {
  ++counter;
  return __libc_calloc(n, size);
}
void *realloc(void *p, std::size_t size) {
  if (size != 0) // realloc(p, 0) frees
    ++counter;
  return __libc_realloc(p, size);
}
void free(void *p) { __libc_free(p); }
void *memalign(std::size_t alignment, std::size_t size) {
  ++counter;
  return __libc_memalign(alignment, size);
}
void *aligned_alloc(std::size_t alignment, std::size_t size) {
  ++counter;
  return __libc_memalign(alignment, size);
}
int posix_memalign(void **result, std::size_t alignment, std::size_t size) {
  if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0)
    return EINVAL;
  ++counter;
  void *p = __libc_memalign(alignment, size);
  if (!p)
    return ENOMEM;
  *result = p;
  return 0;
}
}

namespace {
void *rawAllocate(std::size_t size) { return __libc_malloc(size ? size : 1); }
void *rawAllocateAligned(std::size_t size, std::size_t alignment) {
  return __libc_memalign(alignment, size ? size : 1);
}
void rawFree(void *p) { __libc_free(p); }
} // namespace
#else
namespace {
void *rawAllocate(std::size_t size) { return std::malloc(size ? size : 1); }
void *rawAllocateAligned(std::size_t size, std::size_t alignment) {
  void *p = nullptr;
  return posix_memalign(&p, alignment < sizeof(void *) ? sizeof(void *) : alignment, size ? size : 1) == 0 ? p : nullptr;
}
void rawFree(void *p) { std::free(p); }
} // namespace
#endif

namespace {
// Every form of operator new counts once here (the raw allocation beneath is not counted
// again).
void *countedNew(std::size_t size) {
  ++counter;
  return rawAllocate(size);
}
void *countedNew(std::size_t size, std::align_val_t alignment) {
  ++counter;
  return rawAllocateAligned(size, static_cast<std::size_t>(alignment));
}
} // namespace

// GCC takes the replaced operator new for the library one and warns about free().
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(std::size_t size) {
  if (void *p = countedNew(size))
    return p;
  throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return ::operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return countedNew(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return countedNew(size); }
void *operator new(std::size_t size, std::align_val_t alignment) {
  if (void *p = countedNew(size, alignment))
    return p;
  throw std::bad_alloc();
}
void *operator new[](std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept {
  return countedNew(size, alignment);
}
void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept {
  return countedNew(size, alignment);
}

void operator delete(void *p) noexcept { rawFree(p); }
void operator delete[](void *p) noexcept { rawFree(p); }
void operator delete(void *p, std::size_t) noexcept { rawFree(p); }
void operator delete[](void *p, std::size_t) noexcept { rawFree(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { rawFree(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { rawFree(p); }
void operator delete(void *p, std::align_val_t) noexcept { rawFree(p); }
void operator delete[](void *p, std::align_val_t) noexcept { rawFree(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { rawFree(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { rawFree(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { rawFree(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { rawFree(p); }
#endif
