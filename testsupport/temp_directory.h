#ifndef JORVAK_TESTSUPPORT_TEMP_DIRECTORY_H
#define JORVAK_TESTSUPPORT_TEMP_DIRECTORY_H

#include <string>
#include <utility>
#include <vector>

namespace jorvak_test {

// A fresh directory below the temporary directory, named `prefix` and six random letters or
// digits, removed with everything in it at the end. While it lives it is also HOME (unless
// asked otherwise), so that what a library keeps in the user's home (the settings of the
// series library, say) lands there.
class TestDirectory {
public:
  enum class Home { set, keep };
  explicit TestDirectory(const std::string &prefix = "jorvak-test-", Home home = Home::set);
  ~TestDirectory();
  TestDirectory(const TestDirectory &) = delete;
  TestDirectory &operator=(const TestDirectory &) = delete;

  const std::string &path() const { return dir; }
  // The path of `name` below the directory.
  std::string operator/(const std::string &name) const { return dir + "/" + name; }

private:
  std::string dir;
  bool homeSet;
  bool hadHome{false};
  std::string oldHome;
};

// A TestDirectory that is also the working directory while it lives (benchmarks that run
// programs or write plot files); the old working directory comes back at the end.
class WorkingDirectory {
public:
  explicit WorkingDirectory(const std::string &prefix = "jorvak-bench-");
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory &) = delete;
  WorkingDirectory &operator=(const WorkingDirectory &) = delete;

  const std::string &path() const { return dir.path(); }

private:
  TestDirectory dir;
  std::string old;
};

// Writes `text` to `file` (the directories above it must exist); throws when it cannot.
void writeFile(const std::string &file, const std::string &text);
// The whole content of `file`; throws when it cannot be read.
std::string readFile(const std::string &file);
// The size of `file` in bytes, -1 when there is none.
long long fileSize(const std::string &file);
// The temporaries that writers replacing a file whole leave in `folder` (".<name>.part<pid>-<n>"
// and the files named after them), sorted and each followed by a space: "" when none is there.
std::string replacementTemporariesIn(const std::string &folder);
// Copies the folder `from` with everything below it to `to` (made when missing).
void copyDirectory(const std::string &from, const std::string &to);
// Writes a variant of a model file into the working directory: each pair replaces the first
// occurrence of a text, which must be there. Returns the new file's name, the model's
// name (without ".jorvak.xml") followed by "-variant" and a number.
std::string writeVariant(const std::string &modelFile,
                         const std::vector<std::pair<std::string, std::string>> &replacements);

} // namespace jorvak_test

#endif
