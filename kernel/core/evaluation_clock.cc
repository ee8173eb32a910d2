/*
 * Defines the process-wide tick counter that StaleFlags are compared with.
 */
#include "kernel/core/evaluation_clock.h"

namespace Jorvak {

std::atomic<std::uint64_t> EvaluationClock::ticks{0};

} // namespace Jorvak
