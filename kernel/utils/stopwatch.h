#ifndef JORVAK_UTILS_STOPWATCH_H
#define JORVAK_UTILS_STOPWATCH_H

#include <memory>
#include <sys/time.h>
#include "kernel/export.h"

namespace Jorvak {

//! Wall-clock stopwatch (time of day, microsecond resolution).
class JORVAK_EXPORT StopWatch {
  public:
    StopWatch();
    ~StopWatch();
    StopWatch(const StopWatch &) = delete;
    StopWatch &operator=(const StopWatch &) = delete;

    //! Reads the wall clock into the start time.
    void start();
    //! Seconds since the start; with `restart` the stopwatch restarts at this instant.
    double stop(bool restart = false);

  private:
    std::unique_ptr<timeval> startTime, stopTime;
};

}

#endif
