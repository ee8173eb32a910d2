// The orientations of the Python package plexary and of the Octave functions (cardan, euler,
// rotateAbout*) are the kernel's: RotationAboutAxesXYZ and RotationAboutAxesZXZ of the same angles.

#include <gtest/gtest.h>

#include <random>

#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/rotation_about_axes_zxz.h"
#include "kernel/utils/rotation.h"
#include "preprocessor/eval.h"
#include "testsupport/test_seed.h"

using namespace std;
using namespace Plexary;

namespace {

// Gives the same three angles, in the same order, to the evaluator's function and to a
// default-constructed Kernel, then compares the matrices entry by entry without transposing, so
// both must also agree in the direction of rotation.
template<class Kernel> void expectSameOrientation(const string &evaluator, const string &name) {
  auto eval = Eval::createEvaluator(evaluator);
  // Both signs can occur, and the range stays just inside half a turn either way.
  uniform_real_distribution<double> angle(-3, 3);
  Kernel kernel;
  for (int n = 0; n < 20; ++n) {
    talvix::VecV q(3);
    for (int i = 0; i < 3; ++i)
      q(i) = angle(jorvak_test::randomEngine());
    auto m = eval->cast<vector<vector<double>>>(
      eval->callFunction(name, {eval->create<double>(q(0)), eval->create<double>(q(1)), eval->create<double>(q(2))}));
    talvix::RotMat3 A = kernel(q);
    // A wrong row count ends this helper before m[r] could be read out of range; the calling test
    // still goes on to its next evaluator.
    ASSERT_EQ(m.size(), 3u);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(m[r][c], A(r, c), 1e-14) << evaluator << " " << name << " " << q(0) << " " << q(1) << " " << q(2);
  }
}

TEST(Rotations, CardanIsTheKernelsXYZ) {
  for (string evaluator : {"python", "octave"})
    expectSameOrientation<Jorvak::RotationAboutAxesXYZ<talvix::VecV>>(evaluator, "cardan");
}

TEST(Rotations, EulerIsTheKernelsZXZ) {
  for (string evaluator : {"python", "octave"})
    expectSameOrientation<Jorvak::RotationAboutAxesZXZ<talvix::VecV>>(evaluator, "euler");
}

// One non-zero angle is enough to tell a rotation from its transpose: sin(0.7) is about 0.644, so
// their off-diagonal sine entries would differ by about 1.29.
TEST(Rotations, AboutAxes) {
  for (string evaluator : {"python", "octave"}) {
  auto eval = Eval::createEvaluator(evaluator);
  const double phi = 0.7;
  auto x = eval->cast<vector<vector<double>>>(eval->callFunction("rotateAboutX", {eval->create<double>(phi)}));
  auto z = eval->cast<vector<vector<double>>>(eval->callFunction("rotateAboutZ", {eval->create<double>(phi)}));
  // The kernel's basic rotations are the transposed ones (from I to K).
  talvix::SqrMat3 Ax = Jorvak::BasicRotAKIx(phi), Az = Jorvak::BasicRotAKIz(phi);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Row and column are swapped on the kernel's side: x[2][1] is compared with Ax(1, 2).
      EXPECT_NEAR(x[r][c], Ax(c, r), 1e-15);
      EXPECT_NEAR(z[r][c], Az(c, r), 1e-15);
    }
  }
}

}
