#ifndef JORVAKFILEREPLACEMENT_WHOLE_FILE_LOCK_H
#define JORVAKFILEREPLACEMENT_WHOLE_FILE_LOCK_H

// The library's one way to lock a whole file (internal): a lock of `type` (F_RDLCK or
// F_WRLCK) held by the open file description, so that it ends with the last descriptor of that
// open, whichever thread or child holds it. Returns 0, or the errno (EAGAIN: held by another).

#include <cerrno>
#include <fcntl.h>

namespace JorvakFileReplacement {

inline int lockWholeFile(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  int result;
  do
    result = ::fcntl(fd, F_OFD_SETLK, &lock);
  while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

} // namespace JorvakFileReplacement

#endif
