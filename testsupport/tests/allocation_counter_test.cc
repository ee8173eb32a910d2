// Every form of allocation is counted, so that a "no allocation" test cannot pass code that
// allocates through a form the counter misses.
#include "testsupport/allocation_counter.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Keeps the compiler from dropping an allocation whose result is not used.
void escape(const void *p) { asm volatile("" : : "g"(p) : "memory"); }

// The alignment of 64 is above what plain operator new guarantees on the usual platforms, so new
// Aligned goes to the overloads that take std::align_val_t.
struct alignas(64) Aligned {
  char bytes[64];
};

// One way to allocate. allocateAndFree has to make exactly one allocation and release it itself,
// because the test expects a count of 1 from each entry it runs.
struct Form {
  const char *name;
  bool cFunction; // counted only where the C allocation functions are
  std::function<void()> allocateAndFree;
};

// The table is built on the first call, which the loop makes before it counts anything, so the
// vector's own allocations stay out of the counts.
const std::vector<Form> &forms() {
  static const std::vector<Form> table = {
      {"new", false, [] { int *p = new int(1); escape(p); delete p; }},
      {"new[]", false, [] { int *p = new int[4]; escape(p); delete[] p; }},
      {"nothrow new", false, [] { int *p = new (std::nothrow) int(1); escape(p); delete p; }},
      {"nothrow new[]", false, [] { int *p = new (std::nothrow) int[4]; escape(p); delete[] p; }},
      {"aligned new", false, [] { Aligned *p = new Aligned; escape(p); delete p; }},
      {"aligned new[]", false, [] { Aligned *p = new Aligned[2]; escape(p); delete[] p; }},
      {"aligned nothrow new", false, [] { Aligned *p = new (std::nothrow) Aligned; escape(p); delete p; }},
      {"aligned nothrow new[]", false, [] { Aligned *p = new (std::nothrow) Aligned[2]; escape(p); delete[] p; }},
      {"operator new called directly", false, [] { void *p = ::operator new(8); escape(p); ::operator delete(p); }},
      {"malloc", true, [] { void *p = std::malloc(8); escape(p); std::free(p); }},
      {"calloc", true, [] { void *p = std::calloc(2, 8); escape(p); std::free(p); }},
      {"realloc of nothing", true, [] { void *p = std::realloc(nullptr, 8); escape(p); std::free(p); }},
      {"aligned_alloc", true, [] { void *p = std::aligned_alloc(64, 64); escape(p); std::free(p); }},
      {"posix_memalign", true, [] {
         void *p = nullptr;
         // posix_memalign reports failure by its return value, so p is used only after a 0.
         if (posix_memalign(&p, 64, 64) == 0) {
           escape(p);
           std::free(p);
         }
       }},
  };
  return table;
}

TEST(AllocationCounter, EveryFormIsCountedOnce) {
  ASSERT_TRUE(jorvak_test::allocationsCounted());
  for (const Form &f : forms()) {
    if (f.cFunction && !jorvak_test::mallocCounted())
      continue;
    EXPECT_EQ(jorvak_test::allocationsOf(f.allocateAndFree), 1) << f.name;
  }
}

TEST(AllocationCounter, GrowingReallocCountsAndFreeingDoesNot) {
  if (!jorvak_test::mallocCounted())
    GTEST_SKIP() << "the C allocation functions are not replaceable here";
  // Allocated outside the counted calls, so that the first count below holds only the realloc from
  // 8 to 4096 bytes.
  void *p = std::malloc(8);
  escape(p);
  // p is captured by reference: realloc may move the block, and the next call must free the new
  // address.
  EXPECT_EQ(jorvak_test::allocationsOf([&] { p = std::realloc(p, 4096); escape(p); }), 1);
  EXPECT_EQ(jorvak_test::allocationsOf([&] { std::free(p); }), 0);
}

// Library containers allocate through one of the forms above.
TEST(AllocationCounter, ContainersAreCounted) {
  // At least 1 rather than exactly 1, because how often a container allocates is up to the
  // library.
  EXPECT_GE(jorvak_test::allocationsOf([] {
              std::vector<double> v(100);
              escape(v.data());
            }),
            1);
  // 100 characters do not fit the small buffer that the usual libraries keep inside the string
  // itself.
  EXPECT_GE(jorvak_test::allocationsOf([] {
              std::string s(100, 'x');
              escape(s.data());
            }),
            1);
  EXPECT_GE(jorvak_test::allocationsOf([] {
              auto p = std::make_shared<Aligned>();
              escape(p.get());
            }),
            1);
}

TEST(AllocationCounter, OnlyTheCallingThreadCounts) {
  std::thread other;
  const long counted = jorvak_test::allocationsOf([&] {
    other = std::thread([] {
      for (int i = 0; i < 100; ++i) {
        int *p = new int(i);
        escape(p);
        delete p;
      }
    });
    // Joined inside the counted call, so that all 100 allocations of the other thread happen while
    // this thread is counting.
    other.join();
  });
  // Starting a thread may itself allocate on the calling thread, so 0 cannot be demanded. Had the
  // loop's 100 allocations been counted too, the result would be 100 or more.
  EXPECT_LT(counted, 100) << "the other thread's allocations were counted here";
}

} // namespace
