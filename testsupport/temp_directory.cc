/*
 * Gives tests directories that go away with their objects, and small helpers that read, write,
 * copy and vary files. HOME and the working directory belong to the whole process, so objects that
 * change them must end in the reverse order of their making, as nested scopes do. The helpers
 * throw on failure, except fileSize, and take relative names from the current working directory.
 */
#include "testsupport/temp_directory.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace jorvak_test {

TestDirectory::TestDirectory(const std::string &prefix, Home home) : homeSet(home == Home::set) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp replaces the six X in place, so it needs a writable copy with a terminating null; the
  // chosen name is read back from it.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data()))
    throw std::system_error(errno, std::generic_category(), "Cannot create a directory like " + pattern);
  dir = buffer.data();
  if (homeSet) {
    // The value is copied because setenv may invalidate the pointer. hadHome keeps an unset HOME
    // apart from an empty one, so that the destructor can restore either.
    if (const char *h = std::getenv("HOME")) {
      hadHome = true;
      oldHome = h;
    }
    setenv("HOME", dir.c_str(), 1);
  }
}

TestDirectory::~TestDirectory() {
  if (homeSet) {
    if (hadHome)
      setenv("HOME", oldHome.c_str(), 1);
    else
      unsetenv("HOME");
  }
  // A library thread that is still ending (the keep-alive thread of a series file, say) may
  // write below the directory meanwhile, so that one removal can fail: try again a little.
  for (int attempt = 0; attempt < 50; ++attempt) {
    // The overloads with an error code do not throw for file system errors, which a destructor
    // must not let out. After 50 attempts, about half a second of waiting, the directory is left
    // behind.
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!ec && !fs::exists(dir, ec))
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The old path is read in the initializer list, before the body moves to the new directory.
WorkingDirectory::WorkingDirectory(const std::string &prefix) : dir(prefix), old(fs::current_path().string()) {
  fs::current_path(dir.path());
}

WorkingDirectory::~WorkingDirectory() {
  std::error_code ec;
  fs::current_path(old, ec); // before the directory goes
}

void writeFile(const std::string &file, const std::string &text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  // Buffered text may reach the disk only here, so a full disk can show up as late as this. The
  // check after it also catches a failed open.
  out.close();
  if (!out)
    throw std::runtime_error("Cannot write " + file);
}

std::string replacementTemporariesIn(const std::string &folder) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // ".a.h5.part12-1" is taken, "a.part" is not, as it lacks the leading dot.
    if (name[0] == '.' && name.find(".part") != std::string::npos)
      names.push_back(name);
  }
  // Directory iteration has no fixed order; sorting lets a test compare the text.
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string &name : names)
    text += name + " ";
  return text;
}

void copyDirectory(const std::string &from, const std::string &to) {
  fs::create_directories(to);
  // Files already in the target are overwritten when the source has the same name, and others
  // there stay.
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

long long fileSize(const std::string &file) {
  struct stat st {};
  // stat follows symbolic links, so the size is the target's; any failure of stat gives -1.
  return ::stat(file.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

std::string readFile(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw std::runtime_error("Cannot read " + file);
  std::ostringstream s;
  // For an empty file this sets the fail bit of s, which does no harm: str() still returns "".
  s << in.rdbuf();
  return s.str();
}

std::string writeVariant(const std::string &modelFile,
                         const std::vector<std::pair<std::string, std::string>> &replacements) {
  std::string text = readFile(modelFile);
  // The pairs apply in order to the text changed so far, so a later pair can match what an earlier
  // one put in.
  for (const auto &[from, to] : replacements) {
    const size_t pos = text.find(from);
    if (pos == std::string::npos) throw std::runtime_error("variant: '" + from + "' not in " + modelFile);
    text.replace(pos, from.size(), to);
  }
  std::string name = std::filesystem::path(modelFile).filename().string();
  const std::string suffix = ".jorvak.xml";
  // "cart.jorvak.xml" is cut to "cart" and becomes "cart-variant1.jorvak.xml". A name that is
  // nothing but the suffix is kept whole.
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.erase(name.size() - suffix.size());
  // The count runs on over all calls in the process, so variants of one model do not overwrite
  // each other. The number depends on earlier calls: use the returned name.
  static int count = 0;
  const std::string file = name + "-variant" + std::to_string(++count) + suffix;
  writeFile(file, text);
  return file;
}

} // namespace jorvak_test
