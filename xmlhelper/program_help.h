#ifndef XMLHELPER_PROGRAM_HELP_H
#define XMLHELPER_PROGRAM_HELP_H

// The help request of the suite's programs: "--help" or "-h" anywhere among the arguments.
// A program answers it with its usage on standard output and status 0 before it does
// anything else (opens a window, loads a module, writes a file), so that a user who only
// asks never starts a run or creates a file named "--help".

#include <cstdio>
#include <cstring>

namespace Plexary {

inline bool asksForHelp(int argc, char *argv[]) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  return false;
}

// For a program that takes no arguments: -1 when there are none (go on); else the usage is
// written, on standard output with status 0 for a help request, on standard error with
// status 1 for anything else, which is a mistake rather than a run.
inline int usageForArguments(int argc, char *argv[], const char *usage) {
  if (argc <= 1) return -1;
  const bool help = asksForHelp(argc, argv);
  std::fputs(usage, help ? stdout : stderr);
  return help ? 0 : 1;
}

}

#endif
