#ifndef CHRONAK_FLUSH_CLOCK_H
#define CHRONAK_FLUSH_CLOCK_H

#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>
#include "timeseries/exception.h"
#include "matrix/to_string.h"

namespace H5 {
namespace Internal {

// The clock of a writer's flush interval (File::flushIfRequested), shared by its open and its flush.

// A monotonic clock read at every plot row: the coarse one costs a few nanoseconds and is
// exact to some milliseconds, enough for flush intervals of a second.
inline std::int64_t coarseNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// `interval` nanoseconds after `from`; an infinite interval never comes.
inline std::int64_t later(std::int64_t from, std::int64_t interval) {
  return interval > std::numeric_limits<std::int64_t>::max() - from ? std::numeric_limits<std::int64_t>::max()
                                                                     : from + interval;
}

// A flush interval in seconds (0: every row, infinity: never) as nanoseconds.
inline std::int64_t intervalNanoseconds(double seconds, const std::string &path) {
  if (!(seconds >= 0))
    throw Exception(path, "The flush interval must be ≥ 0 s, not " + talvix::toString(seconds, 15) + ".");
  if (seconds >= 1e9) // some 30 years: never
    return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(std::llround(seconds * 1e9));
}

} // namespace Internal
} // namespace H5

#endif
