#ifndef JORVAK_TESTSUPPORT_ALLOCATION_COUNTER_H
#define JORVAK_TESTSUPPORT_ALLOCATION_COUNTER_H

// Counts the calls of the global operator new of a test program, for the tests that hot
// paths allocate nothing. Linking the `jorvak_allocation_counter` library replaces the
// global operator new and delete with counting ones (malloc/free). The sanitizers keep
// their own allocator: there nothing is counted and `allocationsCounted()` is false.

namespace jorvak_test {

// Calls of any form of the global operator new by the calling thread so far.
long allocations();

// Whether this build counts allocations (false with the sanitizers).
bool allocationsCounted();

// Number of allocations made while f runs.
template <class F>
long allocationsOf(F &&f) {
  const long before = allocations();
  f();
  return allocations() - before;
}

} // namespace jorvak_test

#endif
