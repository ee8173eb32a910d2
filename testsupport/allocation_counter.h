#ifndef JORVAK_TESTSUPPORT_ALLOCATION_COUNTER_H
#define JORVAK_TESTSUPPORT_ALLOCATION_COUNTER_H

// Counts the allocations of a test program, for the tests that hot paths allocate nothing.
// Linking the `jorvak_allocation_counter` library replaces every form of the global operator
// new (plain, array, nothrow and aligned) and, with glibc, malloc, calloc, realloc and the
// aligned C allocations of the whole process, so that code cannot pass such a test by
// allocating through a form that is not counted. Only the calling thread's allocations count.
// The sanitizers keep their own allocator: there nothing is counted and
// `allocationsCounted()` is false.

namespace jorvak_test {

// Allocations by the calling thread so far: calls of any form of the global operator new and,
// where mallocCounted(), of the C allocation functions (realloc to a size of 0 excepted).
long allocations();

// Whether this build counts allocations (false with the sanitizers).
bool allocationsCounted();
// Whether the C allocation functions are counted too (glibc, no sanitizers).
bool mallocCounted();

// Number of allocations made while f runs.
template <class F>
long allocationsOf(F &&f) {
  const long before = allocations();
  f();
  return allocations() - before;
}

} // namespace jorvak_test

#endif
