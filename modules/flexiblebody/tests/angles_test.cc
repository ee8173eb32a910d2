// The angle parametrisations: rotation matrices against SciPy's (Cardan 'XYZ', reversed
// 'ZYX' of the reversed angles), every first and second derivative and every time
// derivative against central differences, the angular velocity against Ȧ·Aᵀ, and the cases
// at zero angles and at β = π/2.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "modules/flexiblebody/angles.h"
#include "modules/flexiblebody/tests/vectors.h"
#include "testsupport/python_reference.h"
#include "testsupport/test_seed.h"

using JorvakFlexibleBody::Angles;
using JorvakFlexibleBody::Cardan;
using JorvakFlexibleBody::Mat3x6;
using JorvakFlexibleBody::RevCardan;
using talvix::SqrMat3;
using talvix::Vec3;

using flexiblebody_test::cross;
using flexiblebody_test::vec;

namespace {

// Step of the central differences below. Their truncation error grows with h² (about 1e-14) and
// their rounding error with 1e-16/h (about 1e-9), so both stay under the 1e-7 tolerance. A much
// smaller step would let rounding grow past it.
const double h = 1e-7;


// Exact comparison without a tolerance, for results that must come out as whole numbers. A NaN
// component makes it false, and -0 counts as 0.
bool same(const Vec3 &a, const Vec3 &b) { return a(0) == b(0) && a(1) == b(1) && a(2) == b(2); }
bool same(const SqrMat3 &a, const SqrMat3 &b) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (a(r, c) != b(r, c)) return false;
  return true;
}

Vec3 shifted(const Vec3 &q, int k, double d) {
  Vec3 p = q;
  p(k) += d;
  return p;
}

// Each of the five vectors with its first and second derivatives.
struct Family {
  // Also steers the derivative test: the tilde rows are recognised by a 't' as the second
  // character.
  const char *name;
  std::function<Vec3(const Angles &, const Vec3 &)> x;
  std::function<SqrMat3(const Angles &, const Vec3 &)> xq;
  // Six columns, one for each unordered pair of angles, in the order of `pairs`.
  std::function<Mat3x6(const Angles &, const Vec3 &)> xq2;
  // Time derivatives take the angles and their rates.
  std::function<Vec3(const Angles &, const Vec3 &, const Vec3 &)> xt;
  std::function<SqrMat3(const Angles &, const Vec3 &, const Vec3 &)> xqt;
};

// The table is built once, on the first call. Its lambdas capture nothing and receive the
// parametrisation with each call, so the same rows serve Cardan and reversed Cardan through
// virtual dispatch.
const std::vector<Family> &families() {
  static const std::vector<Family> f = {
      {"t", [](const Angles &A, const Vec3 &q) { return A.computet(q); }, [](const Angles &A, const Vec3 &q) { return A.computetq(q); },
       [](const Angles &A, const Vec3 &q) { return A.computetq2(q); },
       [](const Angles &A, const Vec3 &q, const Vec3 &qd) { return A.computett(q, qd); },
       [](const Angles &A, const Vec3 &q, const Vec3 &qd) { return A.computetqt(q, qd); }},
      {"n", [](const Angles &A, const Vec3 &q) { return A.computen(q); }, [](const Angles &A, const Vec3 &q) { return A.computenq(q); },
       [](const Angles &A, const Vec3 &q) { return A.computenq2(q); },
       [](const Angles &A, const Vec3 &q, const Vec3 &qd) { return A.computent(q, qd); },
       [](const Angles &A, const Vec3 &q, const Vec3 &qd) { return A.computenqt(q, qd); }},
      {"b", [](const Angles &A, const Vec3 &q) { return A.computeb(q); }, [](const Angles &A, const Vec3 &q) { return A.computebq(q); },
       [](const Angles &A, const Vec3 &q) { return A.computebq2(q); },
       [](const Angles &A, const Vec3 &q, const Vec3 &qd) { return A.computebt(q, qd); },
       [](const Angles &A, const Vec3 &q, const Vec3 &qd) { return A.computebqt(q, qd); }},
      {"ntil", [](const Angles &A, const Vec3 &q) { return A.computentil(q); },
       [](const Angles &A, const Vec3 &q) { return A.computentilq(q); },
       [](const Angles &A, const Vec3 &q) { return A.computentilq2(q); },
       [](const Angles &A, const Vec3 &q, const Vec3 &qd) { return A.computentilt(q, qd); },
       [](const Angles &A, const Vec3 &q, const Vec3 &qd) { return A.computentilqt(q, qd); }},
      {"btil", [](const Angles &A, const Vec3 &q) { return A.computebtil(q); },
       [](const Angles &A, const Vec3 &q) { return A.computebtilq(q); },
       [](const Angles &A, const Vec3 &q) { return A.computebtilq2(q); },
       [](const Angles &A, const Vec3 &q, const Vec3 &qd) { return A.computebtilt(q, qd); },
       [](const Angles &A, const Vec3 &q, const Vec3 &qd) { return A.computebtilqt(q, qd); }},
  };
  return f;
}

// Column p of a second derivative belongs to the angles (j, k) = pairs[p]. Mixed derivatives are
// symmetric and stored once, which makes six columns out of nine: column 4, for instance, is the
// derivative by angles 1 and 2.
const int pairs[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};

// Draws from the shared engine, so successive calls continue one sequence and the triples depend
// on what was drawn before. The range goes past ±π/2, so the cosines take both signs.
std::vector<Vec3> randomAngles(int n) {
  std::mt19937 &gen = jorvak_test::randomEngine();
  std::uniform_real_distribution<double> d(-3, 3);
  std::vector<Vec3> qs;
  for (int i = 0; i < n; ++i) qs.push_back(vec(d(gen), d(gen), d(gen)));
  return qs;
}

TEST(Angles, RotationMatricesAgreeWithSciPy) {
  const std::vector<Vec3> qs = randomAngles(4);
  std::vector<std::string> args;
  for (const Vec3 &q : qs)
    for (int k = 0; k < 3; ++k) {
      std::ostringstream s;
      // 17 significant digits bring a double back unchanged. With the stream's default of 6 the
      // script would work on slightly different angles, and the matrices could not agree to 1e-14.
      s.precision(17);
      s << q(k);
      args.push_back(s.str());
    }
  const auto lines = jorvak_test::pythonLines(ANGLES_REFERENCE_SCRIPT, args);
  // The loop below indexes the lines by triple, so a wrong count must end the test here.
  ASSERT_EQ(lines.size(), 2 * qs.size());
  Cardan cardan;
  RevCardan rev;
  for (size_t i = 0; i < qs.size(); ++i) {
    const talvix::VecV q(qs[i]);
    // The reference knows the angles alone, so the second argument, 0 for one and 7 for the other,
    // must have no influence on the matrix.
    const talvix::RotMat3 A[2] = {cardan(q, 0.0), rev(q, 7.0)};
    for (int p = 0; p < 2; ++p)
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(A[p](r, c), std::stod(lines[2 * i + p][3 * r + c]), 1e-14) << i << p;
  }
}

// Derivatives by central differences of the next lower one, for both parametrisations (the
// tilde vectors of reversed Cardan only; Cardan defines none).
TEST(Angles, DerivativesAreCentralDifferences) {
  Cardan cardan;
  const RevCardan rev;
  cardan.setMessageStreamActive(talvix::Atom::Warn, false);
  const std::vector<Vec3> qs = randomAngles(5);
  // No component is zero, so every column of a derivative takes part in the time derivatives.
  const Vec3 qd = vec(0.3, -1.1, 0.7);
  for (const Angles *A : {static_cast<const Angles *>(&cardan), static_cast<const Angles *>(&rev)})
    for (const Family &f : families()) {
      // The one-letter names have their terminating zero at index 1, so this read stays inside the
      // string and skips just "ntil" and "btil".
      if (A == &cardan && f.name[1] == 't') continue;
      for (const Vec3 &q : qs) {
        const SqrMat3 xq = f.xq(*A, q);
        const Mat3x6 xq2 = f.xq2(*A, q);
        for (int k = 0; k < 3; ++k) {
          // Shifting angle k alone gives column k of the first derivative.
          const Vec3 d = (f.x(*A, shifted(q, k, h)) - f.x(*A, shifted(q, k, -h))) / (2 * h);
          for (int r = 0; r < 3; ++r) EXPECT_NEAR(xq(r, k), d(r), 1e-7) << f.name << " q column " << k;
        }
        // Column p is checked as the change of column j of the first derivative when angle k
        // moves. For p = 4 that is column 1, differenced along angle 2.
        for (int p = 0; p < 6; ++p) {
          const int j = pairs[p][0], k = pairs[p][1];
          const SqrMat3 d = (f.xq(*A, shifted(q, k, h)) - f.xq(*A, shifted(q, k, -h))) / (2 * h);
          for (int r = 0; r < 3; ++r) EXPECT_NEAR(xq2(r, p), d(r, j), 1e-7) << f.name << " q2 column " << p;
        }
        // Along q(τ) = q + τ·q̇.
        const Vec3 dt = (f.x(*A, q + qd * h) - f.x(*A, q - qd * h)) / (2 * h);
        // The same difference quotient applied to the matrix of first derivatives gives their rate
        // along the motion.
        const SqrMat3 dqt = (f.xq(*A, q + qd * h) - f.xq(*A, q - qd * h)) / (2 * h);
        const Vec3 xt = f.xt(*A, q, qd);
        const SqrMat3 xqt = f.xqt(*A, q, qd);
        for (int r = 0; r < 3; ++r) {
          EXPECT_NEAR(xt(r), dt(r), 1e-7) << f.name;
          for (int c = 0; c < 3; ++c) EXPECT_NEAR(xqt(r, c), dqt(r, c), 1e-7) << f.name;
        }
      }
    }
}

// ω from Ȧ·Aᵀ of the difference quotient; T·q̇ = ω; Cardan's closed forms equal the
// general formulas.
TEST(Angles, AngularVelocityAndT) {
  const Cardan cardan;
  const RevCardan rev;
  const Vec3 qd = vec(-0.4, 0.9, 1.3);
  for (const Vec3 &q : randomAngles(5))
    for (const Angles *A : {static_cast<const Angles *>(&cardan), static_cast<const Angles *>(&rev)}) {
      // Assembles A from its columns t, n and b, so the check rests on the vectors and needs no
      // call of the rotation operator.
      auto matrix = [&](const Vec3 &p) {
        SqrMat3 M;
        const Vec3 t = A->computet(p), n = A->computen(p), b = A->computeb(p);
        for (int r = 0; r < 3; ++r) {
          M(r, 0) = t(r);
          M(r, 1) = n(r);
          M(r, 2) = b(r);
        }
        return M;
      };
      const SqrMat3 Ad = (matrix(q + qd * h) - matrix(q - qd * h)) / (2 * h);
      // A is orthogonal, so Ȧ·Aᵀ is skew-symmetric and holds ω in its off-diagonal entries.
      const SqrMat3 W = Ad * matrix(q).T();
      // The qualified call switches virtual dispatch off and runs the base class's formula even
      // where the object overrides it.
      const Vec3 w = A->computeOmega(q, qd), Tw = A->computeT(q) * qd, general = A->Angles::computeOmega(q, qd);
      const SqrMat3 T = A->computeT(q), Tg = A->Angles::computeT(q);
      for (int r = 0; r < 3; ++r) {
        // These are algebraic identities and hold to rounding. The comparison with W below carries
        // the error of the difference quotient and gets the wider 1e-7.
        EXPECT_NEAR(w(r), Tw(r), 1e-13);
        EXPECT_NEAR(w(r), general(r), 1e-13);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(T(r, c), Tg(r, c), 1e-13);
      }
      // Entries of the skew matrix: W(2,1) = ω_x, W(0,2) = ω_y and W(1,0) = ω_z.
      EXPECT_NEAR(w(0), W(2, 1), 1e-7);
      EXPECT_NEAR(w(1), W(0, 2), 1e-7);
      EXPECT_NEAR(w(2), W(1, 0), 1e-7);
    }
}

TEST(Angles, SpecialAngles) {
  const Cardan cardan;
  const RevCardan rev;
  const Vec3 zero;
  for (const Angles *A : {static_cast<const Angles *>(&cardan), static_cast<const Angles *>(&rev)}) {
    // sin 0 and cos 0 are exact, so the triad must equal the unit vectors without a tolerance.
    EXPECT_TRUE(same(A->computet(zero), vec(1, 0, 0)));
    EXPECT_TRUE(same(A->computen(zero), vec(0, 1, 0)));
    EXPECT_TRUE(same(A->computeb(zero), vec(0, 0, 1)));
    EXPECT_EQ(A->getqSize(), 3);
  }
  EXPECT_TRUE(same(cardan.computeT(zero), SqrMat3(talvix::EYE)));
  // At zero angles the tilde pair is n and b turned by -90° about t. The triad stays right-handed:
  // (1,0,0) × (0,0,-1) = (0,1,0).
  EXPECT_TRUE(same(rev.computentil(zero), vec(0, 0, -1)));
  EXPECT_TRUE(same(rev.computebtil(zero), vec(0, 1, 0)));
  const Vec3 up = vec(0.7, M_PI / 2, -0.4);
  const Vec3 b = cardan.computeb(up);
  // M_PI / 2 is a rounded value whose cosine is about 6e-17 instead of 0, hence a tolerance here
  // and not `same`.
  EXPECT_NEAR(b(0), 1, 1e-15);
  EXPECT_NEAR(b(1), 0, 1e-15);
  const SqrMat3 T = cardan.computeT(up);
  // At β = π/2 the first and third rotation axes coincide, so T is singular: ω depends on the
  // first and third rates through their sum alone, and T cannot be inverted to get the rates from
  // ω.
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(T(r, 0), T(r, 2), 1e-15);
  // Reversed Cardan's t does not depend on α.
  const Vec3 q = vec(0.3, 0.2, 0.1);
  const SqrMat3 tq = rev.computetq(q);
  const Mat3x6 tq2 = rev.computetq2(q);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(tq(r, 0), 0);
    // Columns 0 to 2 are the pairs (0,0), (0,1) and (0,2), which are the ones that contain α.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(tq2(r, p), 0);
  }
}

TEST(Angles, CardanWarnsOfItsMissingTildeVectors) {
  std::shared_ptr<bool> oldActive;
  std::shared_ptr<std::ostream> oldStream;
  // The current stream is static and shared by the whole process, so its old state is kept here
  // and put back below. Otherwise later tests would write into this test's buffer.
  talvix::Atom().getMessageStream(talvix::Atom::Warn, oldActive, oldStream);
  auto out = std::make_shared<std::ostringstream>();
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), out);
  // The object must be created between the two switches: it keeps the stream that was current at
  // its construction. Its warnings therefore reach `out` although the old stream is back before
  // the first one is raised.
  Cardan cardan;
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, oldActive, oldStream);
  // After the warning the result is a zero vector, not an exception.
  EXPECT_TRUE(same(cardan.computentil(vec(1, 2, 3)), Vec3()));
  EXPECT_EQ(cardan.computebtilq2(vec(1, 2, 3))(2, 5), 0);
  // Two calls leave two lines, so the warning comes with each call and not just the first time.
  EXPECT_EQ(out->str(), "Tilde-Vector for Cardan: TODO\nTilde-Vector for Cardan: TODO\n");
}

} // namespace
