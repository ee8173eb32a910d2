// A block's rank record is reset by assigning a fresh one where its rows change: the
// acceleration it held near a singular position must go with it, whatever its size, and a
// record taken over from another holds its own copy. The rows an index form holds at zero
// force: those left are independent, whatever the model's units.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/core/constraint_rank.h"

namespace {

using Jorvak::ConstraintRank;

// G = Wᵀ·W/m of the force directions W (columns: rows of G) on bodies of mass m, and its rows'
// scales 1/√G_ii.
struct ScaledG {
  talvix::Mat G;
  talvix::Vec d;
};

ScaledG gOf(const std::vector<std::vector<double>> &W, double mass) {
  const int k = static_cast<int>(W.size()), n = static_cast<int>(W[0].size());
  ScaledG s{talvix::Mat(k, k, talvix::INIT, 0.), talvix::Vec(k, talvix::NONINIT)};
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j)
      for (int r = 0; r < n; ++r) s.G.e(i, j) += W[i][r] * W[j][r] / mass;
  for (int i = 0; i < k; ++i) s.d.e(i) = 1 / std::sqrt(s.G.e(i, i));
  return s;
}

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

// The rows left out are the ones with the largest share in the dependency, the later of two
// alike; a row outside it is never left out; the choice is that of the unscaled model with the
// masses 1e4 or 1e-3 times theirs and a row's direction 1e-3 or 1e2 times its length.
TEST(DependentRows, LeaveOutTheRowsOfTheDependencyWhateverTheScale) {
  struct Case {
    const char *what;
    std::vector<std::vector<double>> W;
    int rank;
    std::vector<int> dependent;
  };
  const Case cases[] = {
      {"a row repeated by a second link", {{1, 0, 0}, {0, 1, 0}, {0, 1, 0}}, 2, {2}},
      {"a row the sum of two, one row beside", {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}}, 3, {2}},
      {"the sum first", {{1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, 2, {0}},
      {"two rows repeated", {{1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 3, {2, 3}},
      {"a loop of three alike", {{1, 0}, {0, 1}, {1, 1}, {1, -1}}, 2, {2, 3}}};
  for (const Case &c : cases)
    for (double mass : {1., 1e4, 1e-3})
      for (double length : {1., 1e-3, 1e2}) {
        SCOPED_TRACE(std::string(c.what) + ", mass " + std::to_string(mass) + ", length " + std::to_string(length));
        std::vector<std::vector<double>> W = c.W;
        for (double &w : W.back()) w *= length;
        const ScaledG g = gOf(W, mass);
        EXPECT_EQ(Jorvak::dependentRowsOf(g.G, g.d, c.rank), c.dependent);
      }
}

TEST(DependentRows, NoneWhereTheRankIsFull) {
  const ScaledG g = gOf({{1, 0}, {1, 1}}, 1);
  EXPECT_TRUE(Jorvak::dependentRowsOf(g.G, g.d, 2).empty());
}

}  // namespace
