#ifndef JORVAK_CORE_MODEL_BUILDING_LOCK_H
#define JORVAK_CORE_MODEL_BUILDING_LOCK_H

// Building a model from XML and tearing it down change what the whole process shares: the
// object factory's registry (modules register their classes as they are loaded), the
// evaluators' registry and unit table, the current message streams that new elements adopt.
// A host that builds several models from several threads (FMU instances of one process) holds
// this lock around each building and each teardown; the steps of built models need no lock.
// Process-wide and recursive: one lock for every library and FMU extraction that shares this
// kernel.

#include <mutex>

#include "kernel/export.h"

namespace Jorvak {

JORVAK_EXPORT std::recursive_mutex &modelBuildingLock();

} // namespace Jorvak

#endif
