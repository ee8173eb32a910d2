#ifndef CHRONAK_TESTS_TEST_DIRECTORY_H
#define CHRONAK_TESTS_TEST_DIRECTORY_H

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

namespace chronak_test {

// A fresh directory below /tmp that is also HOME of the test (so that the settings file of
// the library lands there), removed with everything in it at the end.
class TestDirectory {
public:
  TestDirectory() {
    char pattern[] = "/tmp/chronak-test-XXXXXX";
    char *made = mkdtemp(pattern);
    if (!made)
      throw std::runtime_error("mkdtemp failed");
    dir = made;
    oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", dir.c_str(), 1);
  }
  ~TestDirectory() {
    setenv("HOME", oldHome.c_str(), 1);
    // A keep-alive thread that is still ending may write the settings file meanwhile.
    for (int attempt = 0; attempt < 20 && boost::filesystem::exists(dir); ++attempt) {
      boost::system::error_code ec;
      boost::filesystem::remove_all(dir, ec);
      if (ec)
        usleep(10000);
    }
  }
  TestDirectory(const TestDirectory &) = delete;
  TestDirectory &operator=(const TestDirectory &) = delete;

  const boost::filesystem::path &path() const { return dir; }
  boost::filesystem::path operator/(const std::string &name) const { return dir / name; }

private:
  boost::filesystem::path dir;
  std::string oldHome;
};

// Writes `settings` as the library's settings file below `home`.
inline void writeSettings(const boost::filesystem::path &home, const std::string &settings) {
  auto dir = home / ".config" / "jorvak-suite";
  boost::filesystem::create_directories(dir);
  FILE *f = std::fopen((dir / "chronak.ini").c_str(), "w");
  std::fputs(settings.c_str(), f);
  std::fclose(f);
}

} // namespace chronak_test

#endif
