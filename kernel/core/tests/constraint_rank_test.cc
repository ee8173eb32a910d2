// A block's rank record is reset by assigning a fresh one where its rows change: the
// acceleration it held near a singular position must go with it, whatever its size, and a
// record taken over from another holds its own copy.
#include <gtest/gtest.h>

#include "kernel/core/constraint_rank.h"

namespace {

using Jorvak::ConstraintRank;

ConstraintRank holding(int n, double value) {
  ConstraintRank r;
  r.rank = n;
  r.smallest = 1e-3;
  r.heldAcceleration.resize(n, talvix::INIT, value);
  return r;
}

TEST(ConstraintRankRecord, AssignedTakesTheOthersHeldAccelerationWhateverItsSize) {
  struct Case {
    int from, to;
  };
  for (Case c : {Case{3, 0}, Case{2, 5}, Case{4, 4}, Case{0, 3}}) {
    ConstraintRank r = holding(c.from, 1.0);
    const ConstraintRank other = c.to > 0 ? holding(c.to, 2.0) : ConstraintRank();
    r = other;
    ASSERT_EQ(r.heldAcceleration.size(), c.to) << c.from << " -> " << c.to;
    for (int i = 0; i < c.to; ++i) EXPECT_EQ(r.heldAcceleration(i), 2.0);
    EXPECT_EQ(r.rank, other.rank);
    EXPECT_EQ(r.smallest, other.smallest);
    if (c.to > 0) {
      r.heldAcceleration(0) = 7.0;
      EXPECT_EQ(other.heldAcceleration(0), 2.0) << "the copy shares the other's block";
    }
  }
}

}  // namespace
