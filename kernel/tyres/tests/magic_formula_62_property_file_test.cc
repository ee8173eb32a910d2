// The reader of Magic Formula 6.2 property files: entries by position, the quoted tyre side,
// the values a model set beforehand, and the located errors and warnings of bad files.

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/tyres/magic_formula_62_property_file.h"
#include "testsupport/kernel_temp_dir_test.h"

using namespace Jorvak;

namespace {

// Writes variants of one small property file to disk, reads them back through
// readMagicFormula62PropertyFile and checks the coefficients, the warnings or the exception text.
// Apart from the missing-file test, the tests start from the text of smallFile(), change it in
// memory and hand it to the fixture's read() or error(). Where a message carries a line number,
// lineOf() counts it in the text, so lines added to the fixture file do not break the
// expectations. Its values and its entry counts per section are written out as literals here and
// must change together with it.
std::string smallFile() {
  std::ifstream in(TYRE_FIXTURE_DIR "/mf62_small.prop");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The small file with the first line that starts with `from` replaced by `to`.
std::string edited(const std::string &from, const std::string &to) {
  std::string text = smallFile();
  // The newline in front anchors the match at a line's start, so a name inside a comment or a
  // longer name does not match, and neither does the file's very first line. The check below does
  // not stop the test: with p at npos, p + 1 wraps to 0 and the first line is replaced instead.
  const size_t p = text.find("\n" + from);
  EXPECT_NE(p, std::string::npos) << from;
  const size_t e = text.find('\n', p + 1);
  // The line's own newline stays, so `to` carries none and the lines below keep their numbers.
  return text.replace(p + 1, e - p - 1, to);
}

// The line number (from 1) of the first line that starts with `start`.
int lineOf(const std::string &text, const std::string &start) {
  std::istringstream s(text);
  int n = 0;
  for (std::string line; std::getline(s, line);) {
    ++n;
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    // A text without such a line gives 0, a number no line has, so a message expected at it is not
    // found.
    if (line.rfind(start, 0) == 0) return n;
  }
  return 0;
}

class PropertyFile : public jorvak_test::KernelTempDirTest {
 protected:
  // `c` is passed by value: it goes in with what a model has set beforehand, is filled by the
  // reader and comes back as the result, leaving the caller's copy as it was.
  MagicFormula62Coefficients read(const std::string &text, MagicFormula62Coefficients c = {},
                                  MagicFormula62FileNeeds needs = {}) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it. A named stream would still be open at the call below.
    std::ofstream("tyre.prop") << text;
    // Several tests read more than once; without this, warnings of an earlier read would count for
    // the later one.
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
    // Returned as text rather than failing here, so the caller's search for its message fails and
    // prints this. Exceptions other than runtime_error pass through and fail the test.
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
  // The numbers are compared exactly: values given in SI units must come back without any rounding
  // from a unit conversion.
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
  // The blank before the opening quote is optional, the quotes are not part of the value, and what
  // follows the closing quote is dropped.
  for (const char *line : {"TYRESIDE = 'RIGHT'", "TYRESIDE ='RIGHT'", "TYRESIDE = 'RIGHT' $ comment"})
    EXPECT_EQ(read(edited("TYRESIDE", line)).TYRESIDE, "RIGHT") << line;
  EXPECT_EQ(read(edited("TYRESIDE", "TYRESIDE ='LEFT'")).TYRESIDE, "LEFT");
}

// Values a model set (0 or more) stay; the others come from the file.
TEST_F(PropertyFile, ModelValuesTakePrecedence) {
  MagicFormula62Coefficients c;
  // 0 is the boundary: it counts as set, so the file's 2.2e5 must not replace it.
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
  // The file's own value is 2e5, so 3e5 shows that the misspelt line was read.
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
  // 22 is the length of the header with its brackets. The section is one the model needs, so a
  // header not recognised here would make read() throw.
  text.replace(text.find("[ROLLING_COEFFICIENTS]"), 22, "$ here [ROLLING_COEFFICIENTS] follow");
  EXPECT_EQ(read(text).QSY1, 0.01);
}

TEST_F(PropertyFile, LocatedErrors) {
  // The letter stands in front because stod accepts trailing ones: "2e5x" would convert to 2e5
  // without an error.
  const std::string letter = edited("VERTICAL_STIFFNESS", "VERTICAL_STIFFNESS = x2e5");
  const std::string line = std::to_string(lineOf(letter, "VERTICAL_STIFFNESS"));
  std::string noRolling = smallFile();
  noRolling.replace(noRolling.find("[ROLLING_COEFFICIENTS]"), 22, "[ROLLING]");
  std::string shortRange = smallFile();
  // Cuts the file off in the middle of its last section used here, leaving one of the two entries.
  // The header lies before the cut, so its line number can be taken from the whole file.
  shortRange = shortRange.substr(0, shortRange.find("CAMMAX"));
  const std::string noLoad = edited("FNOMIN", "$ FNOMIN taken out");
  // Without an equals sign the entry is still recognised by its name, but its value is empty; that
  // is a different error from the missing entry of noLoad.
  const std::string unequal = edited("FNOMIN", "FNOMIN 4000");
  std::string late = edited("QSY8", "$ QSY8 = 0");  // its section's header in a comment
  late.replace(late.find("[ROLLING_COEFFICIENTS]"), 22, "$ [ROLLING_COEFFICIENTS]");
  struct Case {
    std::string text, message;
  };
  // Messages are searched for as parts of the error, so the cases without "tyre.prop:" and a
  // number leave the location unchecked. 1e999 is a well-formed number that overflows a double,
  // which is reported differently from text that is no number.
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
      // A missing entry is named, at its section's header.
      {shortRange, "tyre.prop:" + std::to_string(lineOf(smallFile(), "[INCLINATION_ANGLE_RANGE]")) +
                       ": [INCLINATION_ANGLE_RANGE] has no entry CAMMAX (1 entries follow the header, the section "
                       "needs 2)."},
      {noLoad, "tyre.prop:" + std::to_string(lineOf(noLoad, "[VERTICAL]")) +
                   ": [VERTICAL] has no entry FNOMIN (24 entries follow the header, the section needs 25)."},
      {unequal, "tyre.prop:" + std::to_string(lineOf(unequal, "FNOMIN")) +
                    ": [VERTICAL] entry FNOMIN: the value '' is no number (stod)."},
      {late, "tyre.prop:" + std::to_string(lineOf(late, "$ [ROLLING_COEFFICIENTS]")) +
                 ": [ROLLING_COEFFICIENTS] has no entry QSY8 (7 entries follow the header, the section needs 8)."},
  };
  for (const Case &c : cases) {
    const std::string e = error(c.text);
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
  }
}

// Entries are found by their names: in any order, between comments and blank lines, among
// entries the model does not read.
TEST_F(PropertyFile, EntriesByName) {
  std::string text = smallFile();
  const size_t a = text.find("FNOMIN");
  // The + 1 takes the newline along, so the line can be erased and inserted elsewhere as a whole.
  const std::string first = text.substr(a, text.find('\n', a) + 1 - a);
  text.erase(a, first.size());
  // The position is searched after the erase, since that shifted the text behind it. The entry
  // lands behind VERTICAL_DAMPING, with a blank line and a comment in between.
  text.insert(text.find('\n', text.find("VERTICAL_DAMPING")) + 1, "\n$ the nominal load\n" + first);
  text.insert(text.find("FITTYP"), "PROPERTY_FILE_FORMAT ='USER'\nVXLOW = 1\n");
  const MagicFormula62Coefficients c = read(text);
  EXPECT_EQ(warnings.str(), "");
  EXPECT_EQ(c.FNOMIN, 4000);
  EXPECT_EQ(c.VERTICAL_STIFFNESS, 2e5);
  EXPECT_EQ(c.VERTICAL_DAMPING, 500);
  EXPECT_EQ(c.MC_CONTOUR_A, 0);
  EXPECT_EQ(c.FITTYP, 61);
  EXPECT_EQ(c.LONGVL, 16.7);
}

// The [UNITS] section: each dimensioned entry of a file in other units reads back as the SI
// file's value. The small file's values, rewritten in the units of each case.
TEST_F(PropertyFile, Units) {
  // An entry's unit in SI is L^length · F^force · A^angle · T^time. A pressure, force per area,
  // has length -2 and force 1; the damping, N·s/m, has -1, 1 and time 1.
  struct Dimension {
    double length, force, angle, time;  // exponents
    std::vector<const char *> entries;
  };
  const Dimension dimensions[] = {
      {1, 0, 0, 0, {"UNLOADED_RADIUS", "WIDTH", "RIM_RADIUS", "BOTTOM_OFFST"}},
      {1, 0, 0, -1, {"LONGVL"}},
      {-2, 1, 0, 0, {"INFLPRES", "NOMPRES", "PRESMIN", "PRESMAX"}},
      {0, 1, 0, 0, {"FNOMIN", "FZMIN", "FZMAX"}},
      {-1, 1, 0, 0, {"VERTICAL_STIFFNESS", "BOTTOM_STIFF", "LONGITUDINAL_STIFFNESS", "LATERAL_STIFFNESS"}},
      {-1, 1, 0, 1, {"VERTICAL_DAMPING"}},
      {0, 0, 1, 0, {"ALPMIN", "ALPMAX", "CAMMIN", "CAMMAX"}},
  };
  struct Case {
    const char *length, *force, *angle, *time;
    double L, F, A, T;  // their sizes in SI
  };
  // No spelling occurs twice, so the four cases cover four names for each of the four quantities.
  const Case cases[] = {
      {"'mm'", "'newton'", "'radians'", "'second'", 1e-3, 1, 1, 1},
      {"'meter'", "'N'", "'deg'", "'s'", 1, 1, M_PI / 180, 1},
      {"'cm'", "'kN'", "'degrees'", "'minute'", 1e-2, 1e3, M_PI / 180, 60},
      {"'inch'", "'lbf'", "'rad'", "'millisecond'", 0.0254, 4.4482216152605, 1, 1e-3},
  };
  // Structural stiffnesses that are not 0, so that their conversion shows.
  std::string si = smallFile();
  // A 0 reads as 0 in any unit and would hide a wrong factor. The 29 characters replaced include
  // the blank after the 0, so the pattern cannot match a longer number.
  si.replace(si.find("LONGITUDINAL_STIFFNESS   = 0 "), 29, "LONGITUDINAL_STIFFNESS   = 4e5");
  si.replace(si.find("LATERAL_STIFFNESS        = 0 "), 29, "LATERAL_STIFFNESS        = 2e5");
  const MagicFormula62Coefficients reference = read(si);
  for (const Case &u : cases) {
    SCOPED_TRACE(std::string(u.length) + u.force + u.angle + u.time);
    std::string text = si;
    for (const auto &[entry, unit] : {std::pair<std::string, const char *>{"LENGTH", u.length}, {"FORCE", u.force},
                                      {"ANGLE", u.angle}, {"TIME", u.time}}) {
      // The blank after the name keeps a longer name with the same beginning from matching. The
      // rewritten line has no blanks around its equals sign, a form the reader must accept too.
      const size_t p = text.find("\n" + entry + " ");
      text.replace(p + 1, text.find('\n', p + 1) - p - 1, entry + "=" + unit);
    }
    for (const Dimension &d : dimensions)
      for (const char *entry : d.entries) {
        const size_t p = text.find("\n" + std::string(entry) + " "), eq = text.find('=', p);
        // The value ends at the first blank or newline after it, so a comment behind it stays in
        // the line.
        const size_t end = text.find_first_of(" \n", text.find_first_not_of(' ', eq + 1));
        const double inSi = std::stod(text.substr(eq + 1, end - eq - 1));
        std::ostringstream v;
        // 17 significant digits bring a double back unchanged; the default 6 would miss the
        // tolerance of 1e-12 below.
        v.precision(17);
        // Dividing by the unit's size gives the number to write: 0.3 m in mm is 0.3 / 1e-3 = 300,
        // and a damping of 500 N·s/m in cm, kN and minutes is 500 / (100 · 1000 · 60) = 8.33e-5.
        v << inSi / (std::pow(u.L, d.length) * std::pow(u.F, d.force) * std::pow(u.A, d.angle) * std::pow(u.T, d.time));
        text.replace(eq + 1, end - eq - 1, " " + v.str());
      }
    const MagicFormula62Coefficients c = read(text);
    for (const Dimension &d : dimensions)
      for (const char *entry : d.entries) {
        // Members cannot be looked up by a name known only at run time, so the coefficient lists
        // expand the macro into one comparison per name. A name in neither list leaves both
        // pointers null, which the assertion stops before they are dereferenced.
        const double *value = nullptr, *expected = nullptr;
#define JORVAK_MF62_PICK(name)                   \
  if (std::string(entry) == #name) {             \
    value = &c.name;                             \
    expected = &reference.name;                  \
  }
        JORVAK_MF62_VERTICAL(JORVAK_MF62_PICK)
        JORVAK_MF62_OTHERS(JORVAK_MF62_PICK)
#undef JORVAK_MF62_PICK
        ASSERT_TRUE(value) << entry;
        // The tolerance is relative, as the values span many magnitudes. For an expected 0 it is 0
        // too, which holds because 0 divided by a factor is still 0.
        EXPECT_NEAR(*value, *expected, 1e-12 * std::fabs(*expected)) << entry;
      }
    // The coefficients of the formula itself have no unit.
    EXPECT_EQ(c.PKX1, reference.PKX1);
    EXPECT_EQ(c.QSY1, reference.QSY1);
  }
}

// A unit the reader does not know is refused at its line, with the ones it knows.
TEST_F(PropertyFile, UnknownUnits) {
  for (const auto &[line, message] : {std::pair<std::string, std::string>{"LENGTH = 'furlong'", "[UNITS] entry LENGTH: the unit 'furlong' is not known (known: meter, "},
                                      {"MASS = 'stone' $ British", "[UNITS] entry MASS: the unit 'stone' is not known (known: kg, "},
                                      {"ANGLE =", "[UNITS] entry ANGLE: the unit '' is not known"}}) {
    // The name up to the first blank serves both to find the line to replace and to count its
    // number afterwards.
    const std::string name = line.substr(0, line.find(' '));
    const std::string text = edited(name, line);
    const std::string e = error(text);
    EXPECT_NE(e.find("tyre.prop:" + std::to_string(lineOf(text, name)) + ": " + message), std::string::npos) << e;
  }
}

// Sections only some models use are needed by those only.
TEST_F(PropertyFile, OptionalSections) {
  std::string text = smallFile();
  // The renamed section is no error in itself: the same text passes with the default needs and
  // fails only once turn slip is asked for.
  text.replace(text.find("[TURNSLIP_COEFFICIENTS]"), 23, "[TURN]");
  EXPECT_NO_THROW(read(text));
  MagicFormula62FileNeeds turnSlip;
  turnSlip.turnSlip = true;
  EXPECT_NE(error(text, turnSlip).find("[TURNSLIP_COEFFICIENTS]"), std::string::npos);
}

TEST_F(PropertyFile, MissingFile) {
  MagicFormula62Coefficients c;
  try {
    // Called directly, because read() would first write the file it reads. The whole message is
    // compared, and it has a path but no line.
    readMagicFormula62PropertyFile("no/such.prop", c, {}, warnings);
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()), "(MagicFormula62::init): Input data file does not exist. (no/such.prop)");
  }
}
