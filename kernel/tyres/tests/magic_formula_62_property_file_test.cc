// The reader of Magic Formula 6.2 property files: entries by position, the quoted tyre side,
// the values a model set beforehand, and the located errors and warnings of bad files.

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "kernel/tyres/magic_formula_62_property_file.h"
#include "testsupport/kernel_temp_dir_test.h"

using namespace Jorvak;

namespace {

std::string smallFile() {
  std::ifstream in(TYRE_FIXTURE_DIR "/mf62_small.prop");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The small file with the first line that starts with `from` replaced by `to`.
std::string edited(const std::string &from, const std::string &to) {
  std::string text = smallFile();
  const size_t p = text.find("\n" + from);
  EXPECT_NE(p, std::string::npos) << from;
  const size_t e = text.find('\n', p + 1);
  return text.replace(p + 1, e - p - 1, to);
}

// The line number (from 1) of the first line that starts with `start`.
int lineOf(const std::string &text, const std::string &start) {
  std::istringstream s(text);
  int n = 0;
  for (std::string line; std::getline(s, line);) {
    ++n;
    if (line.rfind(start, 0) == 0) return n;
  }
  return 0;
}

class PropertyFile : public jorvak_test::KernelTempDirTest {
 protected:
  MagicFormula62Coefficients read(const std::string &text, MagicFormula62Coefficients c = {},
                                  MagicFormula62FileNeeds needs = {}) {
    std::ofstream("tyre.prop") << text;
    warnings.str("");
    readMagicFormula62PropertyFile("tyre.prop", c, needs, warnings);
    return c;
  }
  std::string error(const std::string &text, MagicFormula62FileNeeds needs = {}) {
    try {
      read(text, {}, needs);
    } catch (const std::runtime_error &e) {
      return e.what();
    }
    return "no error";
  }
  std::ostringstream warnings;
};

} // namespace

TEST_F(PropertyFile, ReadsTheSmallFile) {
  const MagicFormula62Coefficients c = read(smallFile());
  EXPECT_EQ(warnings.str(), "");
  EXPECT_EQ(c.FITTYP, 61);
  EXPECT_EQ(c.TYRESIDE, "RIGHT");
  EXPECT_EQ(c.LONGVL, 16.7);
  EXPECT_EQ(c.UNLOADED_RADIUS, 0.3);
  EXPECT_EQ(c.RIM_RADIUS, 0.19);
  EXPECT_EQ(c.INFLPRES, 2.2e5);
  EXPECT_EQ(c.VERTICAL_STIFFNESS, 2e5);
  EXPECT_EQ(c.BOTTOM_STIFF, 2e6);
  EXPECT_EQ(c.FZMIN, 100);
  EXPECT_EQ(c.CAMMAX, 0.5);
  EXPECT_EQ(c.LMP, 1);
  EXPECT_EQ(c.RHX1, 0);
  EXPECT_EQ(c.RCY1, 1);
  EXPECT_EQ(c.SSZ1, 0.02);
}

TEST_F(PropertyFile, QuotedTyreSide) {
  for (const char *line : {"TYRESIDE = 'RIGHT'", "TYRESIDE ='RIGHT'", "TYRESIDE = 'RIGHT' $ comment"})
    EXPECT_EQ(read(edited("TYRESIDE", line)).TYRESIDE, "RIGHT") << line;
  EXPECT_EQ(read(edited("TYRESIDE", "TYRESIDE ='LEFT'")).TYRESIDE, "LEFT");
}

// Values a model set (0 or more) stay; the others come from the file.
TEST_F(PropertyFile, ModelValuesTakePrecedence) {
  MagicFormula62Coefficients c;
  c.INFLPRES = 0;
  c.VERTICAL_STIFFNESS = 3e5;
  c.LMUY = 0.8;
  c.LCX = 7; // not one a model sets: the file's value
  const MagicFormula62Coefficients r = read(smallFile(), c);
  EXPECT_EQ(r.INFLPRES, 0);
  EXPECT_EQ(r.VERTICAL_STIFFNESS, 3e5);
  EXPECT_EQ(r.VERTICAL_DAMPING, 500);
  EXPECT_EQ(r.LMUY, 0.8);
  EXPECT_EQ(r.LMUX, 1);
  EXPECT_EQ(r.LCX, 1);
}

// Names are only compared: a misspelt one warns with file and line, its value counts.
TEST_F(PropertyFile, MisspeltNamesWarn) {
  const std::string text = edited("VERTICAL_STIFFNESS", "VERTICAL_STIFNESS = 3e5");
  const MagicFormula62Coefficients c = read(text);
  EXPECT_EQ(c.VERTICAL_STIFFNESS, 3e5);
  EXPECT_NE(warnings.str().find("tyre.prop:" + std::to_string(lineOf(text, "VERTICAL_STIFNESS")) + ": "),
            std::string::npos)
      << warnings.str();
  EXPECT_NE(warnings.str().find("'VERTICAL_STIFNESS' where the published layout has 'VERTICAL_STIFFNESS'"),
            std::string::npos)
      << warnings.str();
}

// A header inside a comment starts its section.
TEST_F(PropertyFile, HeaderInAComment) {
  std::string text = smallFile();
  text.replace(text.find("[ROLLING_COEFFICIENTS]"), 22, "$ here [ROLLING_COEFFICIENTS] follow");
  EXPECT_EQ(read(text).QSY1, 0.01);
}

TEST_F(PropertyFile, LocatedErrors) {
  const std::string letter = edited("VERTICAL_STIFFNESS", "VERTICAL_STIFFNESS = x2e5");
  const std::string line = std::to_string(lineOf(letter, "VERTICAL_STIFFNESS"));
  std::string noRolling = smallFile();
  noRolling.replace(noRolling.find("[ROLLING_COEFFICIENTS]"), 22, "[ROLLING]");
  std::string shortRange = smallFile();
  shortRange = shortRange.substr(0, shortRange.find("CAMMAX"));
  struct Case {
    std::string text, message;
  };
  const Case cases[] = {
      {letter, "tyre.prop:" + line + ": [VERTICAL] entry VERTICAL_STIFFNESS: the value 'x2e5' is no number (stod)."},
      {edited("FITTYP", "FITTYP = six"), "[MODEL] entry FITTYP: the value 'six' is no integer (stoi)."},
      {edited("FNOMIN", "FNOMIN = 1e999"), "[VERTICAL] entry FNOMIN: the value '1e999' is out of the range of a double (stod)."},
      {edited("FNOMIN", "FNOMIN ="), "[VERTICAL] entry FNOMIN: the value '' is no number (stod)."},
      {edited("UNLOADED_RADIUS", "UNLOADED_RADIUS = 0"),
       "tyre.prop:" + std::to_string(lineOf(smallFile(), "UNLOADED_RADIUS")) +
           ": [DIMENSION] entry UNLOADED_RADIUS must be > 0, not 0."},
      {edited("UNLOADED_RADIUS", "UNLOADED_RADIUS = -0.3"),
       "[DIMENSION] entry UNLOADED_RADIUS must be > 0, not -0.3."},
      {noRolling, "the section(s) [ROLLING_COEFFICIENTS] the model uses are missing"},
      {shortRange, "[INCLINATION_ANGLE_RANGE] ends after 1 of its 2 entries (CAMMAX is missing)."},
  };
  for (const Case &c : cases) {
    const std::string e = error(c.text);
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
  }
}

// Sections only some models use are needed by those only.
TEST_F(PropertyFile, OptionalSections) {
  std::string text = smallFile();
  text.replace(text.find("[TURNSLIP_COEFFICIENTS]"), 23, "[TURN]");
  EXPECT_NO_THROW(read(text));
  MagicFormula62FileNeeds turnSlip;
  turnSlip.turnSlip = true;
  EXPECT_NE(error(text, turnSlip).find("[TURNSLIP_COEFFICIENTS]"), std::string::npos);
}

TEST_F(PropertyFile, MissingFile) {
  MagicFormula62Coefficients c;
  try {
    readMagicFormula62PropertyFile("no/such.prop", c, {}, warnings);
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()), "(MagicFormula62::init): Input data file does not exist. (no/such.prop)");
  }
}
