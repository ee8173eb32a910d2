/*
 * Finds a child process by its parent and name by scanning /proc, skipping entries whose stat file
 * can not be read or parsed.
 */
#ifndef CHRONAK_TESTS_CHILD_NAMED_H
#define CHRONAK_TESTS_CHILD_NAMED_H

#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <boost/filesystem/operations.hpp>

namespace chronak_test {

// The process `parent`'s child named `name` (as /proc/<pid>/stat shows them); 0 when none.
inline pid_t childNamed(pid_t parent, const std::string &name) {
  for (const auto &entry : boost::filesystem::directory_iterator("/proc")) {
    std::ifstream stat((entry.path() / "stat").string());
    std::string line;
    if (!std::getline(stat, line) || line.find('(') == std::string::npos)
      continue;
    // A process name may itself contain parentheses, hence the first '(' and the last ')'. "42 (a)
    // b) S 7" yields the name "a) b", state S and parent 7.
    const std::size_t open = line.find('('), close = line.rfind(')');
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    pid_t ppid = 0;
    if (rest >> state >> ppid && ppid == parent && line.substr(open + 1, close - open - 1) == name)
      return static_cast<pid_t>(std::stol(line));
  }
  return 0;
}

} // namespace chronak_test

#endif
