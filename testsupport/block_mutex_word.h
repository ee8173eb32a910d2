#ifndef JORVAK_TESTSUPPORT_BLOCK_MUTEX_WORD_H
#define JORVAK_TESTSUPPORT_BLOCK_MUTEX_WORD_H

// The lock word of a mutex in a series file's shared-memory block (the first word of the C
// library's mutex), mapped from the block as any program of the block's user can map it: a
// test sets it to a living process that never locked it (a holder that never lets go) and
// frees it again.

#include <cstddef>
#include <functional>
#include <string>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace jorvak_test {

class BlockMutexWord {
public:
  // The word at `offset` of the block file `block` (/dev/shm/...) of `size` bytes.
  BlockMutexWord(const std::string &block, std::size_t offset, std::size_t size_) : size(size_), at(offset) {
    const int fd = ::open(block.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
      return;
    void *where = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (where != MAP_FAILED)
      mapped = where;
  }
  ~BlockMutexWord() {
    if (mapped)
      ::munmap(mapped, size);
  }
  BlockMutexWord(const BlockMutexWord &) = delete;
  BlockMutexWord &operator=(const BlockMutexWord &) = delete;

  // Sets the word to `to` where it names the thread `from` (its waiters' bit left out of the
  // comparison), trying again for some seconds while a File holds the mutex for a moment.
  bool set(unsigned from, unsigned to) {
    if (!mapped)
      return false;
    auto *word = reinterpret_cast<unsigned *>(static_cast<char *>(mapped) + at);
    for (int attempt = 0; attempt < 5000; ++attempt) {
      unsigned seen = __atomic_load_n(word, __ATOMIC_ACQUIRE);
      if ((seen & 0x3fffffffu) == from &&
          __atomic_compare_exchange_n(word, &seen, to, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        return true;
      ::usleep(1000);
    }
    return false;
  }

private:
  std::size_t size;
  std::size_t at;
  void *mapped{nullptr};
};

// The body of a child process (ChildProcess) that has the block file open and waits for ever: a
// holder that uses the block, as a lock word's holder must be.
inline std::function<int()> keepsBlockOpen(const std::string &block) {
  return [block] {
    if (::open(block.c_str(), O_RDONLY) < 0)
      return 1;
    for (;;)
      ::pause();
    return 0;
  };
}

} // namespace jorvak_test

#endif
