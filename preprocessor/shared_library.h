#ifndef PREPROCESSOR_SHARED_LIBRARY_H
#define PREPROCESSOR_SHARED_LIBRARY_H

// Loader of shared libraries (evaluator plug-ins, model modules): each file is opened once
// per process and never closed; a library may export the C entry point
// `int Plexary_SharedLibrary_init()`, called once after its static initialisers (0 = success).

#include <mutex>
#include <string>

#include "preprocessor/export.h"

namespace Plexary {

class PLEXARY_EXPORT SharedLibrary {
  public:
    using Handle = void *;

    //! Opens `file` (the name exactly as given is the cache key) with all symbols resolved at
    //! once and never unloaded; `global` makes its symbols visible to later libraries.
    //! A cached file is returned at once. Throws std::runtime_error when the library cannot be
    //! opened (it is then not cached: a later call tries again) or when its init entry
    //! point returns non-zero (it stays loaded and cached). Threads may load at once: each
    //! load holds cacheLock() throughout, so a library is opened and initialised once.
    static Handle load(const std::string &file, bool global = false);

    //! The lock of the cache of loaded libraries. Recursive: a library's initialisers and
    //! init entry point may load further libraries. A caller that looks at what is loaded
    //! before it loads (the FMU binaries look for a copy loaded from another extraction)
    //! holds it across both.
    static std::recursive_mutex &cacheLock();

    //! The address of `symbol` in `file` (loaded first, without global visibility, when not
    //! yet loaded). A missing symbol throws when `throwOnMissing`, else gives nullptr.
    template<class T>
    static T getSymbol(const std::string &file, const std::string &symbol, bool throwOnMissing = true) {
      return reinterpret_cast<T>(getSymbolAddress(file, symbol, throwOnMissing));
    }

  private:
    static void *getSymbolAddress(const std::string &file, const std::string &symbol, bool throwOnMissing);
};

}

#endif
