// Every input check of DLSODE: the return code, the message printed on unit 6
// byte for byte, and the caller's arrays left as the call protocol promises.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/tests/odepack_test_util.h"

namespace {

using odepack_test::captured;
using odepack_test::decay_rhs;
using odepack_test::int_line;
using odepack_test::line80;
using odepack_test::Lsode;

// What a failing call may change in the work arrays besides IWORK(17..18).
enum class Rwork { kUnchanged, kTolsfOnly, kMayChange };

// One illegal call: a working problem is set up, optionally integrated first, then spoiled by
// mutate. The refused call is compared with the expected text and with copies of the arrays taken
// after mutate.
struct InputCase {
  const char* name;
  bool continuation;                     // first integrate to t = 1 with ISTATE 1
  std::function<void(Lsode&)> mutate;    // then make the call illegal
  // A head that does not end in a newline stops just before a number that depends on the steps
  // taken, and is compared as a prefix only.
  std::string head;                      // expected start of the output
  std::string tail;                      // expected end of the output ("" = head is all)
  Rwork rwork;
};

// The numbers are passed as finished text, 21 characters wide with their leading blanks or sign,
// because the comparison is byte for byte.
const std::string R(const char* r1) { return std::string("      In above message,  R1 =") + r1 + "\n"; }
const std::string RR(const char* r1, const char* r2) {
  return std::string("      In above,  R1 =") + r1 + "   R2 =" + r2 + "\n";
}

std::vector<InputCase> input_cases() {
  std::vector<InputCase> c;
  // The defaults fit a check that fails before the work array is touched: the head is the whole
  // output and RWORK must stay as it was.
  auto add = [&c](const char* name, bool cont, std::function<void(Lsode&)> m, std::string head,
                  std::string tail = "", Rwork rw = Rwork::kUnchanged) {
    c.push_back({name, cont, std::move(m), std::move(head), std::move(tail), rw});
  };
  const std::string m1 = line80("DLSODE-  ISTATE (=I1) illegal ");
  add("istate_0", false, [](Lsode& p) { p.istate = 0; }, m1 + int_line(0));
  add("istate_4", false, [](Lsode& p) { p.istate = 4; }, m1 + int_line(4));
  add("itask_0", false, [](Lsode& p) { p.itask = 0; },
      line80("DLSODE-  ITASK (=I1) illegal  ") + int_line(0));
  // Run as a continuation, so this also shows that ITASK is checked again after a successful first
  // call.
  add("itask_6", true, [](Lsode& p) { p.itask = 6; },
      line80("DLSODE-  ITASK (=I1) illegal  ") + int_line(6));
  add("not_initialized", false,
      [](Lsode& p) {
        // This extra call runs inside mutate, before the test copies the arrays and starts
        // capturing, so its effects do not count against the refused call. TOUT is put back so
        // that only the missing initialisation is wrong.
        const double tout = p.tout;
        p.tout = p.t;  // ISTATE 1 with TOUT = T clears the initialisation
        p.call();
        p.tout = tout;
        p.istate = 2;
      },
      line80("DLSODE-  ISTATE .GT. 1 but DLSODE not initialized "));
  add("neq_0", false, [](Lsode& p) { p.neq[0] = 0; },
      line80("DLSODE-  NEQ (=I1) .LT. 1     ") + int_line(0));
  add("neq_increased", true,
      [](Lsode& p) {
        // NEQ may shrink on an ISTATE = 3 call but not grow: the history was laid out for 2
        // components, and 3 would not fit it.
        p.istate = 3;
        p.neq[0] = 3;
      },
      line80("DLSODE-  ISTATE = 3 and NEQ increased (I1 to I2)  ") + int_line(2, 3));
  add("itol_5", false, [](Lsode& p) { p.itol = 5; },
      line80("DLSODE-  ITOL (=I1) illegal   ") + int_line(5));
  add("iopt_2", false, [](Lsode& p) { p.iopt = 2; },
      line80("DLSODE-  IOPT (=I1) illegal   ") + int_line(2));
  // MF is 10 * METH + MITER with METH 1 or 2 and MITER 0 to 5. So 30 fails by METH = 3, 16 and 26
  // by MITER = 6, and 9, 0 and -1 have no valid METH.
  for (int mf : {30, 16, 9, 26, -1, 0}) {
    c.push_back({"mf", false, [mf](Lsode& p) { p.mf = mf; },
                 line80("DLSODE-  MF (=I1) illegal     ") + int_line(mf), "", Rwork::kUnchanged});
  }
  const std::string m9 = line80("DLSODE-  ML (=I1) illegal.. .LT.0 or .GE.NEQ (=I2)");
  const std::string m10 = line80("DLSODE-  MU (=I1) illegal.. .LT.0 or .GE.NEQ (=I2)");
  // With n = 2 the legal half-bandwidths are 0 and 1. The cases take a value below the range and
  // the value 2, which equals NEQ, and use MF 14, 24 and 25 because only banded Jacobians read ML
  // and MU.
  add("ml_negative", false, [](Lsode& p) { p.mf = 25; p.iw(1) = -1; }, m9 + int_line(-1, 2));
  add("ml_neq", false, [](Lsode& p) { p.mf = 14; p.iw(1) = 2; }, m9 + int_line(2, 2));
  add("mu_negative", false, [](Lsode& p) { p.mf = 24; p.iw(2) = -3; }, m10 + int_line(-3, 2));
  add("mu_neq", true, [](Lsode& p) { p.istate = 3; p.mf = 25; p.iw(2) = 2; }, m10 + int_line(2, 2));
  // Optional inputs are read only with IOPT = 1, so this case and the MXSTEP, MXHNIL, H0, HMAX and
  // HMIN ones switch it on before storing the bad value.
  add("maxord_negative", false, [](Lsode& p) { p.iopt = 1; p.iw(5) = -1; },
      line80("DLSODE-  MAXORD (=I1) .LT. 0  ") + int_line(-1));
  add("mxstep_negative", false, [](Lsode& p) { p.iopt = 1; p.iw(6) = -2; },
      line80("DLSODE-  MXSTEP (=I1) .LT. 0  ") + int_line(-2));
  add("mxhnil_negative", false, [](Lsode& p) { p.iopt = 1; p.iw(7) = -1; },
      line80("DLSODE-  MXHNIL (=I1) .LT. 0  ") + int_line(-1));
  // TOUT = 1 lies ahead of T = 0, so a negative H0 points away from it. The message comes in two
  // parts, the times and then the step.
  add("h0_against_direction", false, [](Lsode& p) { p.iopt = 1; p.rw(5) = -0.1; },
      line80("DLSODE-  TOUT (=R1) behind T (=R2)      ") +
          RR("  0.1000000000000D+01", "  0.0000000000000D+00") +
          line80("      Integration direction is given by H0 (=R1)  ") + R(" -0.1000000000000D+00"));
  add("hmax_negative", false, [](Lsode& p) { p.iopt = 1; p.rw(6) = -1.0; },
      line80("DLSODE-  HMAX (=R1) .LT. 0.0  ") + R(" -0.1000000000000D+01"));
  add("hmin_negative", true, [](Lsode& p) { p.istate = 3; p.iopt = 1; p.rw(7) = -2.0; },
      line80("DLSODE-  HMIN (=R1) .LT. 0.0  ") + R(" -0.2000000000000D+01"));
  const std::string m17 = line80("DLSODE-  RWORK length needed, LENRW (=I1), exceeds LRW (=I2)");
  const std::string m18 = line80("DLSODE-  IWORK length needed, LENIW (=I1), exceeds LIW (=I2)");
  // MF 22, n = 2: 22 + 9n + n^2 = 44 reals and 22 integers.
  add("lrw_short_by_one", false, [](Lsode& p) { p.lrw = 43; }, m17 + int_line(44, 43));
  // RWORK still has its 44 reals, so the check of its length passes and the one for IWORK is
  // reached.
  add("liw_short_by_one", false, [](Lsode& p) { p.liw = 21; }, m18 + int_line(22, 21));
  // MF 10: 20 + 16n reals.
  add("lrw_short_adams", false, [](Lsode& p) { p.mf = 10; p.lrw = 51; }, m17 + int_line(52, 51));
  // For ML = MU = 1 the sum is 20 fixed slots, 6 history columns of 2, a band matrix of (2 * 1 + 1
  // + 1) * 2 plus 2 reals, and 3 vectors of 2: 48 in all, against 40 given.
  add("lrw_short_band", false, [](Lsode& p) { p.mf = 25; p.iw(1) = 1; p.iw(2) = 1; p.lrw = 40; },
      m17 + int_line(20 + 12 + 4 * 2 + 2 + 6, 40));
  // ITOL = 4 makes both tolerances arrays. The second component of each is negative, and the
  // expected text names RTOL(2) alone, which fixes the order of the two checks.
  add("rtol_negative", false,
      [](Lsode& p) {
        p.itol = 4;
        p.rtol = {1e-6, -1e-6};
        p.atol = {1e-10, -1e-10};
      },
      line80("DLSODE-  RTOL(I1) is R1 .LT. 0.0        ") + int_line(2) + R(" -0.1000000000000D-05"));
  // ITOL = 2 pairs a scalar RTOL with an ATOL array, so the index reported is that of the first
  // component.
  add("atol_negative", false,
      [](Lsode& p) {
        p.itol = 2;
        p.atol = {-1e-10, 1e-10};
      },
      line80("DLSODE-  ATOL(I1) is R1 .LT. 0.0        ") + int_line(1) + R(" -0.1000000000000D-09"));
  // Each weight is RTOL * abs(y) + ATOL, here 0, and the integrator divides by it. The weights are
  // themselves stored in RWORK, so the array cannot be required to stay unchanged.
  add("zero_tolerances", false,
      [](Lsode& p) {
        p.rtol = {0.0};
        p.atol = {0.0};
      },
      line80("DLSODE-  EWT(I1) is R1 .LE. 0.0         ") + int_line(1) + R("  0.0000000000000D+00"), "",
      Rwork::kMayChange);
  // TOUT is the next double after T, a gap too small for a first step. It vanishes in 13 printed
  // digits, so R1 and R2 look the same in the message.
  add("tout_too_close", false,
      [](Lsode& p) {
        p.t = 1.0;
        p.tout = std::nextafter(1.0, 2.0);
      },
      line80("DLSODE-  TOUT (=R1) too close to T(=R2) to start integration") +
          RR("  0.1000000000000D+01", "  0.1000000000000D+01"),
      "", Rwork::kMayChange);
  const std::string m25 = line80("DLSODE-  ITASK = 4 or 5 and TCRIT (=R1) behind TOUT (=R2)   ");
  // TCRIT = 0.5 falls between T = 0 and TOUT = 1, so the integration would have to pass the point
  // it must not cross.
  add("tcrit_behind_tout_at_start", false,
      [](Lsode& p) {
        p.itask = 4;
        p.rw(1) = 0.5;
      },
      m25 + RR("  0.5000000000000D+00", "  0.1000000000000D+01"));
  add("tcrit_behind_tout", true,
      [](Lsode& p) {
        p.itask = 4;
        p.rw(1) = 2.0;
        p.tout = 3.0;
      },
      m25 + RR("  0.2000000000000D+01", "  0.3000000000000D+01"));
  // The first call has reached t = 1, so TCRIT = 0.5 is already behind. The internal time TCUR
  // depends on the step sizes chosen, so the expected text ends before its value.
  add("tcrit_behind_tcur", true,
      [](Lsode& p) {
        p.itask = 5;
        p.rw(1) = 0.5;
      },
      line80("DLSODE-  ITASK = 4 OR 5 and TCRIT (=R1) behind TCUR (=R2)   ") +
          "      In above,  R1 =  0.5000000000000D+00   R2 =");
  // ITASK = 3 returns at the first mesh point at or beyond TOUT, so TOUT may not lie before the
  // start of the last step. That start is printed as R2 and left out of the comparison.
  add("itask3_tout_behind", true,
      [](Lsode& p) {
        p.itask = 3;
        p.tout = 0.25;
      },
      line80("DLSODE-  ITASK = I1 and TOUT (=R1) behind TCUR - HU (= R2)  ") + int_line(3) +
          "      In above,  R1 =  0.2500000000000D+00   R2 =");
  // Here the interpolation routine refuses first and DLSODE adds its own message. The interval
  // limits printed between the two vary with the steps, so head and tail are matched separately.
  add("tout_before_last_step", true, [](Lsode& p) { p.tout = 0.25; },
      line80("DINTDY-  T (=R1) illegal      ") + R("  0.2500000000000D+00") +
          line80("      T not in interval TCUR - HU (= R1) to TCUR (=R2)      "),
      line80("DLSODE-  Trouble in DINTDY.  ITASK = I1, TOUT = R1") + int_line(1) +
          R("  0.2500000000000D+00"));
  return c;
}

class DlsodeInput : public testing::TestWithParam<InputCase> {};

TEST_P(DlsodeInput, IsRefusedWithItsMessage) {
  const InputCase& c = GetParam();
  Lsode p(decay_rhs, {1.0, 1.0}, 22);
  p.resize(44, 22);  // exactly what MF 22 needs for n = 2
  if (c.continuation) {
    p.call();
    ASSERT_EQ(p.istate, 2);
    p.istate = 2;
  }
  // The copies must follow mutate, which itself writes to the arrays and may even make a call;
  // taken earlier, they would differ for reasons unrelated to the refusal.
  c.mutate(p);
  const std::vector<double> y = p.y;
  const double t = p.t;
  const std::vector<double> rwork = p.rwork;
  const std::vector<int> iwork = p.iwork;
  const std::string out = captured([&] { p.call(); });
  EXPECT_EQ(p.istate, -3);
  // Only a complete text can be compared whole: no tail, and a head that ends its last line.
  // Otherwise the start, and the tail if there is one, are compared and the varying numbers are
  // skipped.
  if (c.tail.empty() && c.head.back() == '\n') {
    EXPECT_EQ(out, c.head);
  } else {
    EXPECT_EQ(out.substr(0, c.head.size()), c.head);
    if (!c.tail.empty()) {
      ASSERT_GE(out.size(), c.tail.size());
      EXPECT_EQ(out.substr(out.size() - c.tail.size()), c.tail);
    }
  }
  EXPECT_EQ(p.y, y);
  EXPECT_EQ(p.t, t);
  for (size_t k = 0; k < iwork.size(); ++k) {
    // IWORK(17) and IWORK(18) receive the needed lengths even when the call is refused.
    if (k + 1 == 17 || k + 1 == 18) continue;
    EXPECT_EQ(p.iwork[k], iwork[k]) << "IWORK(" << k + 1 << ")";
  }
  if (c.rwork == Rwork::kUnchanged) {
    EXPECT_EQ(p.rwork, rwork);
  } else if (c.rwork == Rwork::kTolsfOnly) {
    for (size_t k = 0; k < rwork.size(); ++k) {
      if (k + 1 != 14) {
        EXPECT_EQ(p.rwork[k], rwork[k]) << "RWORK(" << k + 1 << ")";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DlsodeInput, testing::ValuesIn(input_cases()),
                         [](const testing::TestParamInfo<InputCase>& i) {
                           // The index keeps the names unique, since the MF cases all share the
                           // name "mf".
                           return std::string(i.param.name) + "_" + std::to_string(i.index);
                         });

// One real too few is enough for a refusal, yet the caller can still read the right sizes: 22 + 9
// * 2 + 2 * 2 = 44 reals and 20 + 2 = 22 integers.
TEST(DlsodeInputLengths, NeededLengthsAreReportedBeforeTheCheck) {
  Lsode p(decay_rhs, {1.0, 1.0}, 22);
  p.lrw = 43;
  captured([&] { p.call(); });
  EXPECT_EQ(p.istate, -3);
  EXPECT_EQ(p.iw(17), 44);
  EXPECT_EQ(p.iw(18), 22);
}

// Arrays shorter than their leading slots are reported, never read or written
// past (run under the address sanitizer: the vectors have exactly these sizes).
TEST(DlsodeInputLengths, TinyWorkArraysAreReportedNotOverrun) {
  struct Case {
    int lrw, liw, iopt, mf;
    std::string expected;
  };
  const std::string m17 = line80("DLSODE-  RWORK length needed, LENRW (=I1), exceeds LRW (=I2)");
  const std::string m18 = line80("DLSODE-  IWORK length needed, LENIW (=I1), exceeds LIW (=I2)");
  // When both arrays are too short, the RWORK message is the one expected. The two IWORK cases
  // therefore give enough reals: 44 for MF 22, and 100 for MF 10, which needs 20 + 16 * 2 = 52.
  const Case cases[] = {
      {5, 3, 1, 22, m17 + int_line(44, 5)},
      {0, 0, 1, 25, m17 + int_line(20 + 12 + 1 * 2 + 2 + 6, 0)},  // ML = MU = 0 unread
      {44, 10, 1, 22, m18 + int_line(22, 10)},
      {100, 1, 0, 10, m18 + int_line(20, 1)},
      {19, 19, 1, 10, m17 + int_line(52, 19)},
  };
  for (const Case& c : cases) {
    Lsode p(decay_rhs, {1.0, 1.0}, c.mf);
    p.iopt = c.iopt;
    p.resize(c.lrw, c.liw);
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -3);
    EXPECT_EQ(out, c.expected) << "LRW " << c.lrw << " LIW " << c.liw;
    EXPECT_EQ(p.y, (std::vector<double>{1.0, 1.0}));
  }
}

// A needed length beyond the 32-bit range (n^2 for n = 100000) must not wrap
// around into a small or negative number that passes the check.
TEST(DlsodeInputLengths, HugeNeededLengthIsReportedNotWrapped) {
  // The true need is 22 + 9n + n^2 = 10000900022 reals, far above the largest int, so the report
  // is expected to stop at 2147483647.
  const int n = 100000;
  Lsode p(decay_rhs, std::vector<double>(n, 1.0), 22);
  p.resize(1000, 1000);
  const std::string out = captured([&] { p.call(); });
  EXPECT_EQ(p.istate, -3);
  EXPECT_EQ(out, line80("DLSODE-  RWORK length needed, LENRW (=I1), exceeds LRW (=I2)") +
                     int_line(2147483647, 1000));
  EXPECT_EQ(p.iw(17), 2147483647);
  // The integer need, 100020, fits an int and is reported exactly. It exceeds the 1000 given as
  // well, but the output holds the RWORK message alone.
  EXPECT_EQ(p.iw(18), 20 + n);
}

}  // namespace
