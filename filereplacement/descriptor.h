#ifndef JORVAKFILEREPLACEMENT_DESCRIPTOR_H
#define JORVAKFILEREPLACEMENT_DESCRIPTOR_H

// A file descriptor closed at the end of its scope (internal); -1 holds none.

#include <unistd.h>

namespace JorvakFileReplacement {

class Descriptor {
public:
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0)
      ::close(fd);
  }
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  int fd;
};

} // namespace JorvakFileReplacement

#endif
