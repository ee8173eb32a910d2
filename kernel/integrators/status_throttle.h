#ifndef JORVAK_INTEGRATORS_STATUS_THROTTLE_H
#define JORVAK_INTEGRATORS_STATUS_THROTTLE_H

// The status line of the plotted rows ("   t = ..., dt = ...", rewritten in place) is a
// progress display. Written and flushed for every row of a fine plot grid it costs more than
// the row itself, and so does the processor clock behind the integrator's CPU time (a system
// call). StatusThrottle lets them through at most once per interval of wall time (a quarter
// of a second: a few lines a second can still be read): for the first row after start(),
// then whenever the interval has passed, and always for the last.

#include <chrono>

namespace Jorvak {

class StatusThrottle {
 public:
  typedef std::chrono::steady_clock Clock;

  explicit StatusThrottle(Clock::duration interval_ = std::chrono::milliseconds(250)) : interval(interval_) {}

  // The next row is due.
  void start() { next = Clock::time_point::min(); }

  // Whether the row is to be shown; `last` forces it.
  bool due(bool last = false) {
    const Clock::time_point now = Clock::now();
    if (!last && now < next) return false;
    next = now + interval;
    return true;
  }

 private:
  Clock::duration interval;
  Clock::time_point next{Clock::time_point::min()};
};

} // namespace Jorvak

#endif
