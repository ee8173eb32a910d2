// Modal damping of a mode whose stiffness is a rigid mode's zero: round-off of either sign
// gives the same damping, a real negative stiffness is refused.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "editor/flexiblebodytool/core/rigid_modes_and_damping.h"

namespace {

// Three modes of unit modal mass with the stiffnesses (k1, 4, 9).
JorvakGUI::FlexibleBodyToolState threeModes(double k1) {
  JorvakGUI::FlexibleBodyToolState s;
  const int n = 3;
  s.stiffnessMatrix.resize(n);
  // The upper triangle is enough, as a symmetric matrix shares the element of (i, j) and (j, i).
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) s.stiffnessMatrix(i, j) = 0;
  s.stiffnessMatrix(0, 0) = k1;
  s.stiffnessMatrix(1, 1) = 4;
  s.stiffnessMatrix(2, 2) = 9;
  s.shapeFunctionIntegral = talvix::Mat3xV(n, talvix::INIT, 0.);
  for (auto &G : s.positionShapeFunctionIntegral) G = talvix::Mat3xV(n, talvix::INIT, 0.);
  for (auto &row : s.shapeFunctionShapeFunctionIntegral)
    for (auto &B : row) B = talvix::SqrMatV(n, talvix::INIT, 0.);
  // This block alone carries the modal mass of 1 on which the expected damping values rely.
  for (int i = 0; i < n; ++i) s.shapeFunctionShapeFunctionIntegral[0][0](i, i) = 1;
  return s;
}

talvix::SymMatV dampingOf(double k1) {
  JorvakGUI::DampingInput in;
  // The single ratio applies to each of the three modes.
  in.modalDamping = {0.02};
  JorvakGUI::FlexibleBodyToolState s = threeModes(k1);
  JorvakGUI::removeRigidModesAndDamp(in, s, {});
  return s.dampingMatrix;
}

TEST(ModalDamping, StiffnessZeroByRoundOffGivesTheSameDampingWhateverItsSign) {
  const talvix::SymMatV zero = dampingOf(0);
  ASSERT_EQ(zero.size(), 3);
  EXPECT_EQ(zero(0, 0), 0);
  // The damping is 2 * ratio * sqrt(mass * stiffness): sqrt(4) = 2 gives 0.08 here, and sqrt(9) =
  // 3 gives 0.12 for the next mode.
  EXPECT_NEAR(zero(1, 1), 2 * 0.02 * 2, 1e-15);
  EXPECT_NEAR(zero(2, 2), 2 * 0.02 * 3, 1e-15);
  // Equality is exact, so a tiny stiffness must count as zero: sqrt(1e-14) = 1e-7 would otherwise
  // leave a damping of 4e-9.
  for (double k1 : {-1e-14, 1e-14, -5e-10}) {
    const talvix::SymMatV d = dampingOf(k1);
    for (int i = 0; i < 3; ++i)
      for (int j = i; j < 3; ++j) EXPECT_EQ(d(i, j), zero(i, j)) << k1 << " (" << i << ", " << j << ")";
  }
}

TEST(ModalDamping, RealNegativeStiffnessIsRefused) {
  // Together with the -5e-10 accepted above, -1e-8 brackets the round-off limit for these
  // stiffnesses. The message counts modes from 1, so index 0 is mode 1.
  for (double k1 : {-1.0, -1e-8}) {
    try {
      dampingOf(k1);
      ADD_FAILURE() << k1;
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find("Modal damping of mode 1: its modal mass times stiffness is negative"),
                std::string::npos)
          << e.what();
    }
  }
}

} // namespace
