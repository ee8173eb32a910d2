// Complementarity: the reformulations and their Jacobian, Lemke's algorithm and the combined
// problem on random symmetric positive definite problems (n = 2 ... 200) against a brute-force
// enumeration of complementary bases (n <= 10) and SciPy's bounded least squares.

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include "kernel/numerics/linear_complementarity_problem.h"
#include "matrix/linear_algebra.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/python_reference.h"

using namespace Jorvak;
using talvix::SqrMat;
using talvix::SymMat;
using talvix::Vec;

namespace {

// Fills the matrix row by row, so {2, 0, 0, 4} gives the rows (2, 0) and (0, 4). The list must
// hold n * n values, because the iterator advances that often without looking at its end.
SqrMat sqr(int n, std::initializer_list<double> rows) {
  SqrMat A(n);
  auto it = rows.begin();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      A(i, j) = *it++;
  return A;
}

// Reads only the diagonal and the entries below it. Whatever A holds above the diagonal is
// dropped, so the result equals A only if A is symmetric.
SymMat sym(const SqrMat &A) {
  SymMat S(A.rows());
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j <= i; ++j)
      S(i, j) = A(i, j);
  return S;
}

TEST(LCPReformulation, NewtonFixpointAndJacobian) {
  const SqrMat M = sqr(1, {2});
  const Vec q{-1};
  LCPNewtonReformulationFunction F(q, M, 10);
  LCPFixpointReformulationFunction G(q, M, 10);
  // Vectors are laid out as (w, z). For M = 2, q = -1 the solution is w = 0, z = 0.5, where F
  // vanishes. The second row of G gives back z = 0.5 there, not a residual. At (1, 0) the first
  // row is 2 * 0 - 1 - 1 = -2, while the second stays 0 because the pair is still complementary.
  const Vec a = F(Vec{0, 0.5}), b = G(Vec{0, 0.5}), c = F(Vec{1, 0});
  EXPECT_EQ(a(0), 0);
  EXPECT_EQ(a(1), 0);
  EXPECT_EQ(b(0), 0);
  EXPECT_EQ(b(1), 0.5);
  EXPECT_EQ(c(0), -2);
  EXPECT_EQ(c(1), 0);
  LinearComplementarityJacobianFunction J;
  J.setFunction(&F);
  // The first Jacobian row is (-1, 2) at each point, the derivative of M z + q - w. The second
  // depends on the branch: (-10, 0) where z is positive, (0, -1) where w is positive, and at the
  // kink w = z = 0 the mean of both, (-5, -0.5).
  struct Case {
    double w, z, j10, j11;
  } cases[] = {{0, 0.5, -10, 0}, {1, 0, 0, -1}, {0, 0, -5, -0.5}};
  for (const Case &k : cases) {
    const SqrMat A = J(Vec{k.w, k.z});
    EXPECT_EQ(A(0, 0), -1);
    EXPECT_EQ(A(0, 1), 2);
    EXPECT_EQ(A(1, 0), k.j10);
    EXPECT_EQ(A(1, 1), k.j11);
  }
  // The Jacobian accepts the Newton function F above, but refuses the fixpoint function G and a
  // null pointer with a JorvakError.
  LinearComplementarityJacobianFunction wrong;
  EXPECT_THROW(wrong.setFunction(&G), JorvakError);
  EXPECT_THROW(wrong.setFunction(nullptr), JorvakError);
}

TEST(Lemke, EdgeCases) {
  // Expected solutions are again (w, z). In the ray case w = -z - 1 is negative for every z >= 0,
  // so no solution exists: info is -1 and the returned vector is zero.
  struct Case {
    const char *what;
    SqrMat M;
    Vec q;
    unsigned int maxloops;
    int info, steps;
    Vec solution;
  } cases[] = {
      {"q >= 0", sqr(2, {2, 0, 0, 2}), Vec{1, 0}, 0, 0, 0, Vec{1, 0, 0, 0}},
      {"one contact", sqr(1, {2}), Vec{-1}, 0, 0, 0, Vec{0, 0.5}},
      {"ray", sqr(1, {-1}), Vec{-1}, 0, -1, 0, Vec{0, 0}},
      {"empty", SqrMat(0), Vec(0), 0, 0, 0, Vec(0)},
  };
  for (const Case &c : cases) {
    LemkeAlgorithm l;
    l.setSystem(c.M, c.q);
    const Vec s = l.solve(c.maxloops);
    EXPECT_EQ(l.getInfo(), c.info) << c.what;
    EXPECT_EQ(l.getSteps(), c.steps) << c.what;
    // A fatal check, since the loop below indexes both vectors by the size of s.
    ASSERT_EQ(s.size(), c.solution.size()) << c.what;
    for (int i = 0; i < s.size(); ++i)
      EXPECT_NEAR(s(i), c.solution(i), 1e-15) << c.what;
  }
}

// w = M·z + q, w, z >= -1e-10, wᵀz < 1e-9.
void expectComplementary(const SqrMat &M, const Vec &q, const Vec &x, const std::string &what) {
  const int n = q.size();
  // A fatal failure here returns from this helper only; the calling test carries on with its next
  // case.
  ASSERT_EQ(x.size(), 2 * n) << what;
  double wz = 0;
  for (int i = 0; i < n; ++i) {
    // Recomputes w from the z half of x, which starts at index n, so the w half is compared with M
    // z + q and not merely with itself.
    double w = q(i);
    for (int j = 0; j < n; ++j)
      w += M(i, j) * x(n + j);
    EXPECT_NEAR(x(i), w, 1e-9) << what << " row " << i;
    EXPECT_GE(x(i), -1e-10) << what;
    EXPECT_GE(x(n + i), -1e-10) << what;
    wz += x(i) * x(n + i);
  }
  // The absolute value is needed because entries may be as low as -1e-10, which can make the sum
  // slightly negative.
  EXPECT_LT(std::fabs(wz), 1e-9) << what;
}

// The z of the one complementary basis whose solution is feasible (M positive definite).
Vec bruteForce(const SqrMat &M, const Vec &q) {
  const int n = q.size();
  // Each bit of mask puts one index into S: there w is zero and z is solved for, elsewhere z is
  // zero. With M = 2, q = -1, mask 0 gives w = -1 and is rejected, then mask 1 gives z = 0.5, w =
  // 0 and is returned. The count doubles with each row, 1024 masks for n = 10, so callers must
  // keep n small.
  for (unsigned mask = 0; mask < (1u << n); ++mask) {
    std::vector<int> S;
    for (int i = 0; i < n; ++i)
      if (mask & (1u << i))
        S.push_back(i);
    // Indices outside S are not written below, so the result relies on the vector starting at
    // zero.
    Vec z(n);
    if (!S.empty()) {
      SqrMat A(static_cast<int>(S.size()));
      Vec b(static_cast<int>(S.size()));
      for (std::size_t a = 0; a < S.size(); ++a) {
        // Rows in S with w = 0 read M_SS z_S = -q_S, which is the system solved here.
        b(a) = -q(S[a]);
        for (std::size_t c = 0; c < S.size(); ++c)
          A(a, c) = M(S[a], S[c]);
      }
      const Vec zs = talvix::slvLU(A, b);
      for (std::size_t a = 0; a < S.size(); ++a)
        z(S[a]) = zs(a);
    }
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
      double w = q(i);
      for (int j = 0; j < n; ++j)
        w += M(i, j) * z(j);
      // Both signs must hold in every row. The margin of 1e-12 lets a zero that rounding made
      // slightly negative still pass.
      ok = z(i) >= -1e-12 && w >= -1e-12;
    }
    if (ok)
      return z;
  }
  throw std::runtime_error("no complementary basis");
}

// One reference problem with the z that SciPy found; w is not stored because it follows from M z +
// q.
struct Problem {
  SqrMat M;
  Vec q, z;
};

// Word 1 of a line is n, followed by n * n entries of M by rows, then q, then z. For n = 2 that
// makes 2 + 4 + 2 + 2 = 10 words. The three loops share the index k, so their order must match the
// script's output; a line that is too short throws from at().
std::vector<Problem> scipyProblems(const std::vector<int> &sizes) {
  std::vector<std::string> args;
  for (int n : sizes)
    args.push_back(std::to_string(n));
  std::vector<Problem> problems;
  for (const auto &line : jorvak_test::pythonLines(LCP_TEST_DIR "/scipy_lcp.py", args)) {
    const int n = std::stoi(line.at(1));
    Problem p{SqrMat(n), Vec(n), Vec(n)};
    std::size_t k = 2;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        p.M(i, j) = std::stod(line.at(k++));
    for (int i = 0; i < n; ++i)
      p.q(i) = std::stod(line.at(k++));
    for (int i = 0; i < n; ++i)
      p.z(i) = std::stod(line.at(k++));
    problems.push_back(std::move(p));
  }
  return problems;
}

// Lemke keeps its tableau and its result between solves: repeated solves of a problem of
// the same size allocate nothing and give the same solution.
TEST(LinearComplementarityProblem, RepeatedLemkeSolvesAllocateNothing) {
  for (const Problem &p : scipyProblems({20})) {
    const int n = p.q.size();
    const SymMat M = sym(p.M);
    for (LCPSolvingStrategy s : {LemkeOnly, Standard}) {
      LinearComplementarityProblem lcp(M, p.q, s);
      // The first solve runs before counting starts, as it may still have to allocate. Its result
      // is copied so that the later solves cannot change the values compared at the end.
      const Vec first(lcp.solve());
      const long allocations = jorvak_test::allocationsOf([&] {
        for (int k = 0; k < 5; ++k) {
          // Setting the system again is part of the counted work, so handing over new data of the
          // same size must not allocate either.
          lcp.setSystem(M, p.q);
          lcp.solve();
        }
      });
      if (jorvak_test::allocationsCounted()) {
        EXPECT_EQ(allocations, 0) << s;
      }
      const Vec &again = lcp.solve();
      for (int i = 0; i < 2 * n; ++i) EXPECT_EQ(again(i), first(i)) << s;
    }
  }
}

const LCPSolvingStrategy strategies[] = {Standard, ReformulatedStandard, ReformulatedNewtonOnly,
                                         ReformulatedFixpointOnly, LemkeOnly};

TEST(LinearComplementarityProblem, RandomSpdAgainstEnumerationAndScipy) {
  const std::vector<int> sizes{2, 3, 5, 8, 10, 20, 50, 100, 200};
  for (const Problem &p : scipyProblems(sizes)) {
    const int n = p.q.size();
    // Enumeration is the reference up to n = 10 and SciPy's z beyond. The check below ties the two
    // together on the small sizes, which supports using SciPy alone for the large ones.
    const Vec reference = n <= 10 ? bruteForce(p.M, p.q) : p.z;
    if (n <= 10) {
      for (int i = 0; i < n; ++i)
        EXPECT_NEAR(reference(i), p.z(i), 1e-8) << "SciPy against enumeration, n = " << n;
    }
    for (LCPSolvingStrategy s : strategies) {
      if (n > 50 && s != Standard && s != LemkeOnly && s != ReformulatedNewtonOnly)
        continue; // the fixpoint passes at r = 10 are slow at this size; covered below 100
      std::ostringstream what;
      what << s << " n = " << n;
      for (JacobianType j : {LCPSpecial, Numerical}) {
        // Sizes up to 20 run with both Jacobians, larger ones with LCPSpecial only.
        if (j == Numerical && n > 20)
          continue;
        LinearComplementarityProblem lcp(sym(p.M), p.q, s, j);
        const Vec x = lcp.solve();
        expectComplementary(p.M, p.q, x, what.str());
        for (int i = 0; i < n; ++i)
          EXPECT_NEAR(x(n + i), reference(i), 1e-8) << what.str() << " z(" << i << ")";
        // Solving must leave the chosen strategy as it was set.
        EXPECT_EQ(lcp.getStrategy(), s) << what.str();
      }
    }
  }
}

TEST(LinearComplementarityProblem, DegenerateTiesEnd) {
  // Equal rows and equal q: every ratio test ties.
  struct Case {
    SqrMat M;
    Vec q;
  } cases[] = {
      {sqr(2, {1, 1, 1, 1}), Vec{-1, -1}},
      {sqr(3, {1, 1, 1, 1, 1, 1, 1, 1, 1}), Vec{-1, -1, -1}},
      {sqr(3, {2, 1, 1, 1, 2, 1, 1, 1, 2}), Vec{0, 0, 0}},
      {sqr(3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), Vec{-1, -1, -1}},
  };
  for (const Case &c : cases) {
    LemkeAlgorithm l;
    l.setSystem(c.M, c.q);
    // With the all-ones matrices any non-negative z whose entries sum to 1 is a solution, for
    // instance (1, 0) or (0.5, 0.5). The test therefore checks complementarity and not one
    // particular z.
    const Vec x = l.solve(0);
    EXPECT_EQ(l.getInfo(), 0);
    expectComplementary(c.M, c.q, x, "ties");
  }
  // A problem that ends in a ray within the cap reports -1 instead of pivoting for ever.
  LemkeAlgorithm ray;
  ray.setSystem(sqr(2, {-1, 0, 0, -1}), Vec{-1, -1});
  ray.solve(0);
  EXPECT_EQ(ray.getInfo(), -1);
  EXPECT_GT(LemkeAlgorithm::unlimitedPivotCap(200), 4000000u);
}

TEST(LinearComplementarityProblem, StrategyEdgeCases) {
  LinearComplementarityProblem one(sym(sqr(1, {2})), Vec{-1}, Standard);
  const Vec x = one.solve();
  // Exact comparison is possible because 0.5 and 2 * 0.5 - 1 = 0 have no rounding in binary.
  EXPECT_EQ(x(0), 0);
  EXPECT_EQ(x(1), 0.5);

  LinearComplementarityProblem positive(sym(sqr(2, {2, 0, 0, 2})), Vec{1, 3}, Standard);
  const Vec p = positive.solve();
  EXPECT_EQ(p(0), 1);
  EXPECT_EQ(p(1), 3);
  // With q >= 0 the answer is w = q, z = 0, so neither the Newton nor the Lemke solver may take a
  // step.
  EXPECT_EQ(positive.getNewtonSolver().getNumberOfIterations(), 0);
  EXPECT_EQ(positive.getLemkeSolver().getSteps(), 0);

  LinearComplementarityProblem empty;
  EXPECT_EQ(empty.solve().size(), 0);

  try {
    LinearComplementarityProblem bad(sym(sqr(1, {-1})), Vec{-1}, LemkeOnly);
    bad.solve();
    // Without this line a solve that returns normally would let the test pass.
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "MaxwellContact::solveLCP(): No Solution found for this LCP");
  }

  // Row 0 has q = 1 >= 0 and starts with w = 1, z = 0; row 1 has q = -3 and starts with w = 0 and
  // a positive z. That z is 1 by default, not 3 / 4 from its own diagonal entry, and 3 / 5 = 0.6
  // when 5 is passed.
  const Vec start = LinearComplementarityProblem::createInitialSolution(sqr(2, {2, 0, 0, 4}), Vec{1, -3});
  EXPECT_EQ(start(0), 1);
  EXPECT_EQ(start(1), 0);
  EXPECT_EQ(start(2), 0);
  EXPECT_EQ(start(3), 1);
  EXPECT_EQ(LinearComplementarityProblem::createInitialSolution(sqr(2, {2, 0, 0, 4}), Vec{1, -3}, 5)(3), 0.6);

  std::ostringstream os;
  // Values outside the enumerations print an error text in place of a name; the stream operators
  // do not throw.
  os << Standard << "|" << LemkeOnly << "|" << static_cast<LCPSolvingStrategy>(9) << "|" << LCPSpecial << "|"
     << static_cast<JacobianType>(7);
  EXPECT_EQ(os.str(), "Standard|LemkeOnly|ERROR: Unknown LCP solving strategy|LCPSpecial|ERROR: Unknown jacobian type");

  // An unknown strategy is solved like ReformulatedStandard and keeps its value.
  LinearComplementarityProblem unknown(sym(sqr(1, {2})), Vec{-1}, static_cast<LCPSolvingStrategy>(9));
  EXPECT_NEAR(unknown.solve()(1), 0.5, 1e-10);
  EXPECT_EQ(static_cast<int>(unknown.getStrategy()), 9);
}

}
