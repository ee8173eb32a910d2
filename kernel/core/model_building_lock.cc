/*
 * Hands each caller a reference to one shared mutex.
 */
#include "kernel/core/model_building_lock.h"

namespace Jorvak {

std::recursive_mutex &modelBuildingLock() {
  // Built at the first call, so static initialisers can lock it.
  static std::recursive_mutex lock;
  return lock;
}

} // namespace Jorvak
