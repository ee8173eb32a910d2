// The integration allocates nothing: every vector lives in the caller's work
// arrays. Counted by replacing the global allocation functions in this test.


#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/tests/odepack_test_util.h"
#include "testsupport/allocation_counter.h"

namespace {

TEST(DlsodeAllocation, NoAllocationWhileIntegrating) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted with the sanitizers";
  for (int mf : {10, 22, 25}) {
    odepack_test::Lsode p(odepack_test::robertson_rhs, {1.0, 0.0, 0.0}, mf);
    p.itol = 2;
    p.rtol = {1e-4};
    p.atol = {1e-8, 1e-14, 1e-6};
    p.iw(1) = 1;
    p.iw(2) = 1;
    p.tout = 0.4;
    const long before = jorvak_test::allocations();
    p.call();
    for (double tout : {4.0, 40.0, 400.0}) {
      if (p.istate != 2) break;
      p.tout = tout;
      p.call();
    }
    EXPECT_EQ(jorvak_test::allocations() - before, 0) << "MF " << mf;
    double dky[3];
    int iflag = 0, k = 1;
    jorvak_dintdy_(&p.t, &k, &p.rw(21), &p.neq[0], dky, &iflag);
    EXPECT_EQ(jorvak_test::allocations() - before, 0) << "MF " << mf;
  }
}

}  // namespace
