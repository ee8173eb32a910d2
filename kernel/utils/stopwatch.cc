/*
 * Measures elapsed time by reading gettimeofday into two owned timevals: start() fills the first,
 * stop() the second, and a restart copies the end over the start.
 */
#include "kernel/utils/stopwatch.h"

namespace Jorvak {

StopWatch::StopWatch() : startTime(std::make_unique<timeval>()), stopTime(std::make_unique<timeval>()) {}

StopWatch::~StopWatch() = default;

void StopWatch::start() { gettimeofday(startTime.get(), nullptr); }

double StopWatch::stop(bool restart) {
  gettimeofday(stopTime.get(), nullptr);
  double elapsed = (stopTime->tv_usec / 1e6 - startTime->tv_usec / 1e6) +
                   static_cast<double>(stopTime->tv_sec - startTime->tv_sec);
  if (restart)
    *startTime = *stopTime;
  return elapsed;
}

}
