/*
 * Runs H5::Settings against a real INI file below a temporary home folder. Each test lets the
 * library read or create that file and then compares the returned value and the raw text left on
 * disk, because a lookup may also write. Between them the tests cover a missing file, unusable
 * values and text that does not parse.
 */
#include "timeseries/settings.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ini_parser.hpp>
#include "testsupport/temp_directory.h"
#include "timeseries/tests/settings_file.h"

namespace {

using jorvak_test::TestDirectory;

// Reads byte for byte, line ends included; a file that cannot be opened gives an empty string, so
// a comparison with expected text then fails.
std::string contentOf(const boost::filesystem::path &file) {
  std::ifstream in(file.string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Settings : public ::testing::Test {
protected:
  TestDirectory dir;
  // Built from `dir`, so it must stay declared after it.
  boost::filesystem::path file = dir / ".config/jorvak-suite/chronak.ini";
};

TEST_F(Settings, FileNameFollowsHome) {
  EXPECT_EQ(H5::Settings::getFileName(), file);
  unsetenv("HOME");
  EXPECT_THROW(H5::Settings::getFileName(), std::logic_error);
  EXPECT_THROW(H5::Settings::getValue<int>("keepAlive/fixAfter", 3000), std::logic_error);
}

TEST_F(Settings, MissingKeysAreWrittenWithTheirDefaultsInOrderOfReading) {
  EXPECT_EQ(H5::Settings::getValue<int>("keepAlive/fixAfter", 3000), 3000);
  EXPECT_EQ(H5::Settings::getValue<int>("keepAlive/pingFrequency", 1000), 1000);
  EXPECT_EQ(contentOf(file), "[keepAlive]\nfixAfter=3000\npingFrequency=1000\n");
  // The differing default 17 shows which source answered: 3000 can only come from the file.
  EXPECT_EQ(H5::Settings::getValue<int>("keepAlive/fixAfter", 17), 3000) << "the file's value wins";
}

TEST_F(Settings, ValuesAreConvertedWhole) {
  struct Case {
    const char *text;
    int expected;
    // True where the text does not convert as a whole, so that the default replaces it in the
    // file: "12ms" gives 1000, not 12.
    bool rewritten;
  } cases[] = {{"250", 250, false}, {"-5", -5, false}, {"abc", 1000, true}, {"12ms", 1000, true}, {"", 1000, true}};
  for (const auto &c : cases) {
    chronak_test::writeSettings(dir.path(), std::string("[other]\nkey=kept\n[keepAlive]\npingFrequency=") + c.text +
                                                "\n");
    const std::string before = contentOf(file);
    EXPECT_EQ(H5::Settings::getValue<int>("keepAlive/pingFrequency", 1000), c.expected) << c.text;
    if (c.rewritten)
      EXPECT_EQ(contentOf(file), "[other]\nkey=kept\n[keepAlive]\npingFrequency=1000\n") << c.text;
    else
      EXPECT_EQ(contentOf(file), before) << c.text;
  }
}

TEST_F(Settings, DamagedFileIsReportedAndLeftAlone) {
  // An unclosed section, a key without "=", and a duplicate key. The last has no keepAlive
  // section, yet parsing fails before a default could apply.
  for (const char *damaged : {"[keepAlive\nfixAfter=1\n", "[keepAlive]\nfixAfter\n", "[a]\nx=1\nx=2\n"}) {
    chronak_test::writeSettings(dir.path(), damaged);
    EXPECT_THROW(H5::Settings::getValue<int>("keepAlive/fixAfter", 3000), boost::property_tree::ini_parser_error)
        << damaged;
    EXPECT_EQ(contentOf(file), damaged);
  }
}

} // namespace
