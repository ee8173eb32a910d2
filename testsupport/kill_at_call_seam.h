#ifndef JORVAK_TESTSUPPORT_KILL_AT_CALL_SEAM_H
#define JORVAK_TESTSUPPORT_KILL_AT_CALL_SEAM_H

// A writer killed right after any one of the calls by which it changes a folder or puts a file
// on disk, for the tests of what such a writer leaves and what the next one makes of it. A
// test program that lists kill_at_call_seam.cc among its sources (it is kept out of the
// support library, whose other users would get these functions too) has its own rename, renameat, renameat2, link, linkat, unlink,
// unlinkat and fsync, which every library of the process calls in place of the C library's;
// while a KillAtCall lives, they count their calls on files below its folder (the folder's own
// sync among them), and the process is killed (SIGKILL) as soon as the n-th has returned.

#include <string>

namespace testsupport {

class KillAtCall {
public:
  //! `n` from 1; 0 only counts.
  KillAtCall(const std::string &folder, int n);
  ~KillAtCall();
  KillAtCall(const KillAtCall &) = delete;
  KillAtCall &operator=(const KillAtCall &) = delete;
  //! The calls counted since the seam was made.
  static int counted();
};

} // namespace testsupport

#endif
