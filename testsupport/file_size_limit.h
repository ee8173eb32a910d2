#ifndef JORVAK_TESTSUPPORT_FILE_SIZE_LIMIT_H
#define JORVAK_TESTSUPPORT_FILE_SIZE_LIMIT_H

// A full disk for this process, also for root: while the object lives, a write that would make
// a file larger than the limit fails with EFBIG (SIGXFSZ is ignored), as ENOSPC would.

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace jorvak_test {

class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limit = before;
    limit.rlim_cur = std::min(bytes, before.rlim_max);
    handler = std::signal(SIGXFSZ, SIG_IGN);
    active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;
  //! Whether the limit is in force.
  bool isActive() const { return active; }

private:
  rlimit before{};
  void (*handler)(int) = SIG_DFL;
  bool active = false;
};

}

#endif
