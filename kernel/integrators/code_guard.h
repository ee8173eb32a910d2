#ifndef JORVAK_INTEGRATORS_CODE_GUARD_H
#define JORVAK_INTEGRATORS_CODE_GUARD_H

// Private to libjorvak: the guard of a published code whose state is process-wide. It
// takes the code's flag by an atomic test-and-set and releases it on every way out.

#include <atomic>

namespace Jorvak {

class CodeGuard {
 public:
  explicit CodeGuard(std::atomic<bool> *flag_) : flag(flag_), held(!flag_->exchange(true)) {}
  ~CodeGuard() {
    if (held) flag->store(false);
  }
  bool acquired() const { return held; }
  CodeGuard(const CodeGuard &) = delete;
  CodeGuard &operator=(const CodeGuard &) = delete;

 private:
  std::atomic<bool> *flag;
  bool held;
};

} // namespace Jorvak

#endif
