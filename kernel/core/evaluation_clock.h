#ifndef JORVAK_CORE_EVALUATION_CLOCK_H
#define JORVAK_CORE_EVALUATION_CLOCK_H

// The evaluation clock marks the cached values of elements out of date without visiting
// them: a system solver advances it once for every new time or state (resetUpToDate), and a
// StaleFlag is stale unless it was cleared at the present tick. One clock serves every system
// of the process, so a reset anywhere makes every flag stale: a value may be computed once
// more than needed, never kept too long.

#include <atomic>
#include <cstdint>

#include "kernel/export.h"

namespace Jorvak {

class JORVAK_EXPORT EvaluationClock {
 public:
  static std::uint64_t now() { return ticks.load(std::memory_order_relaxed); }
  static void advance() { ticks.fetch_add(1, std::memory_order_relaxed); }

 private:
  static std::atomic<std::uint64_t> ticks;
};

// "Out of date" as a bool that goes stale by itself at the next tick: assigning false marks
// the value current, assigning true marks it stale at once (as an element's own
// resetUpToDate does).
class StaleFlag {
 public:
  StaleFlag(bool stale = true) : at(stale ? never : EvaluationClock::now()) {}
  StaleFlag &operator=(bool stale) {
    at = stale ? never : EvaluationClock::now();
    return *this;
  }
  operator bool() const { return at != EvaluationClock::now(); }

 private:
  static constexpr std::uint64_t never = ~std::uint64_t(0);  // a tick the clock never shows
  std::uint64_t at;
};

} // namespace Jorvak

#endif
