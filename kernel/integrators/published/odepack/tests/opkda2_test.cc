/*
 * Checks the text that the message printer writes to standard output, the unit and print switch
 * that steer it, and two machine-arithmetic routines. Messages pass through one helper that
 * returns the captured output, so the expectations compare whole strings, blanks and line ends
 * included. The unit and the switch outlive a call, so a test that changes them must put back unit
 * 6 and switch 1 before it ends, or later tests in the same process see the wrong state.
 */
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/tests/odepack_test_util.h"

namespace {

using odepack_test::captured;

std::string xerrwd(const std::string& text, int nival, int i1, int i2, int nrval, double r1,
                   double r2, int level = 0) {
  const int msglen = static_cast<int>(text.size()), msgnum = 1;
  return captured([&] {
    // The text length goes in twice: by address as msglen and by value as the last argument, the
    // way Fortran compilers commonly pass the hidden length of a character argument.
    jorvak_xerrwd_(text.data(), &msglen, &msgnum, &level, &nival, &i1, &i2, &nrval, &r1, &r2,
                   static_cast<int>(text.size()));
  });
}

struct FormatCase {
  const char* name;
  // nival and nrval decide how many values are printed; text_only passes nonzero values with both
  // counts zero to show that unused ones stay out.
  int nival, i1, i2, nrval;
  double r1, r2;
  const char* expected_values;  // the lines after the text line
};

// Integers fill ten columns: 2147483647 just fits, while its negative neighbour -2147483648 needs
// eleven and becomes asterisks. Reals have 13 digits after "0.", so the exponent is one above the
// scientific one: 1e98 ends in D+99, and 1e150 ends in +151, where the third exponent digit
// displaces the D.
const FormatCase kFormatCases[] = {
    {"text_only", 0, 5, 6, 0, 1.0, 2.0, ""},
    {"one_integer", 1, 42, 0, 0, 0, 0, "      In above message,  I1 =        42\n"},
    {"two_integers", 2, -7, 123, 0, 0, 0,
     "      In above message,  I1 =        -7   I2 =       123\n"},
    {"integer_too_wide", 1, -2147483647 - 1, 0, 0, 0, 0,
     "      In above message,  I1 =**********\n"},
    {"widest_integer", 1, 2147483647, 0, 0, 0, 0, "      In above message,  I1 =2147483647\n"},
    {"one_real", 0, 0, 0, 1, 1.5, 0, "      In above message,  R1 =  0.1500000000000D+01\n"},
    {"two_reals", 0, 0, 0, 2, -2.5e-3, 0.0,
     "      In above,  R1 = -0.2500000000000D-02   R2 =  0.0000000000000D+00\n"},
    {"integer_then_reals", 1, 3, 0, 2, 1.0, -1.0,
     "      In above message,  I1 =         3\n"
     "      In above,  R1 =  0.1000000000000D+01   R2 = -0.1000000000000D+01\n"},
    {"three_digit_exponents", 0, 0, 0, 2, 1e150, -1e-150,
     "      In above,  R1 =  0.1000000000000+151   R2 = -0.1000000000000-149\n"},
    {"rounding_to_13_digits", 0, 0, 0, 2, 0.12345678901234567, 9.99999999999999,
     "      In above,  R1 =  0.1234567890123D+00   R2 =  0.1000000000000D+02\n"},
    {"exponent_99", 0, 0, 0, 1, 1e98, 0, "      In above message,  R1 =  0.1000000000000D+99\n"},
    {"unit_roundoff", 0, 0, 0, 1, 2.220446049250313e-16, 0,
     "      In above message,  R1 =  0.2220446049250D-15\n"},
    {"other_counts_print_nothing", 3, 1, 2, -1, 1.0, 2.0, ""},
};

class XerrwdFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(XerrwdFormat, PrintsTextThenValueLines) {
  const FormatCase& c = GetParam();
  const std::string text = "DEMO-  message text";
  EXPECT_EQ(xerrwd(text, c.nival, c.i1, c.i2, c.nrval, c.r1, c.r2),
            " " + text + "\n" + c.expected_values);
}

INSTANTIATE_TEST_SUITE_P(Cases, XerrwdFormat, testing::ValuesIn(kFormatCases),
                         [](const testing::TestParamInfo<FormatCase>& i) { return i.param.name; });

TEST(Xerrwd, PrintsTheWholeTextVariableWithTrailingBlanks) {
  std::string var(80, ' ');
  const std::string text = "DLSODE-  ITOL (=I1) illegal   ";  // 30 characters
  var.replace(0, text.size(), text);
  // msglen is 80 here, so the 30 characters must be followed by 50 blanks: the printer does not
  // trim.
  const std::string out = xerrwd(var, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(out, " " + text + std::string(50, ' ') + "\n");
}

TEST(Xerrwd, DefaultUnitIsStandardOutput) {
  // Selector 1 reads the unit and 2 the switch; with noset zero the call is a query and val is not
  // stored.
  const int sel = 1, val = 0, noset = 0;
  EXPECT_EQ(jorvak_ixsav_(&sel, &val, &noset), 6);
  EXPECT_EQ(iumach_(), 6);
  EXPECT_EQ(xerrwd("X", 0, 0, 0, 0, 0, 0), " X\n");
}

TEST(Xerrwd, SettersIgnoreInvalidValues) {
  for (int lun : {0, -3}) xsetun_(&lun);
  const int sel_unit = 1, sel_switch = 2, val = 0, noset = 0;
  EXPECT_EQ(jorvak_ixsav_(&sel_unit, &val, &noset), 6);
  for (int flag : {2, -1}) jorvak_xsetf_(&flag);
  EXPECT_EQ(jorvak_ixsav_(&sel_switch, &val, &noset), 1);
  EXPECT_EQ(xerrwd("still printed", 0, 0, 0, 0, 0, 0), " still printed\n");
}

TEST(Xerrwd, AnotherUnitIsKeptAndWritesToStandardOutput) {
  const int seven = 7, six = 6, sel = 1, val = 0, noset = 0;
  xsetun_(&seven);
  EXPECT_EQ(jorvak_ixsav_(&sel, &val, &noset), 7);
  const std::string out = xerrwd("on unit 7", 1, 3, 0, 0, 0, 0);
  xsetun_(&six);
  EXPECT_EQ(jorvak_ixsav_(&sel, &val, &noset), 6);
  EXPECT_EQ(out, " on unit 7\n      In above message,  I1 =         3\n");
}

TEST(Xerrwd, PrintSwitchZeroSuppressesMessages) {
  const int off = 0, on = 1;
  jorvak_xsetf_(&off);
  // Both value counts are 2, so the empty result covers the value lines as well as the text.
  const std::string out = xerrwd("hidden", 2, 1, 2, 2, 1.0, 2.0);
  jorvak_xsetf_(&on);
  EXPECT_EQ(out, "");
  EXPECT_EQ(xerrwd("shown", 0, 0, 0, 0, 0, 0), " shown\n");
}

TEST(Xerrwd, IxsavReturnsTheOldValueAndStoresTheNew) {
  const int sel = 2, noset = 0, set = 1, zero = 0, one = 1;
  // The switch goes 1, 0, 1 through these calls, and the last one passes zero without storing it.
  EXPECT_EQ(jorvak_ixsav_(&sel, &zero, &set), 1);
  EXPECT_EQ(jorvak_ixsav_(&sel, &one, &set), 0);
  EXPECT_EQ(jorvak_ixsav_(&sel, &zero, &noset), 1);
}

// No level ends the process, not even 2 (an aborted run): the message is written
// unless printing is switched off, and the call returns to the caller.
TEST(Xerrwd, EveryLevelReturnsToTheCaller) {
  for (int level : {0, 1, 2}) {
    for (int print : {1, 0}) {
      jorvak_xsetf_(&print);
      const std::string out = xerrwd("aborted", 0, 0, 0, 0, 0, 0, level);
      const int on = 1;
      // Without this the pass with print 0 would leave printing off for the tests that follow.
      jorvak_xsetf_(&on);
      EXPECT_EQ(out, print ? " aborted\n" : "") << "level " << level << ", print " << print;
    }
  }
}

TEST(MachineConstants, UnitRoundoffIsTwoToTheMinus52) {
  EXPECT_EQ(dumach_(), std::ldexp(1.0, -52));
  // 1 + 2^-53 lies halfway between 1 and the next double and rounds to the even neighbour, 1; a
  // sum kept in wider precision would exceed 1.
  const double a = 1.0, b = std::ldexp(1.0, -53);
  double c = 0.0;
  dumsum_(&a, &b, &c);
  EXPECT_EQ(c, 1.0);
}

}  // namespace
