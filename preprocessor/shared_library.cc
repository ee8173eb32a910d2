#include "preprocessor/shared_library.h"

#include <map>
#include <stdexcept>

#include <dlfcn.h>

using namespace std;

namespace Plexary {

namespace {

// File name as given -> handle of the opened library. Out of line in this library, so every
// module loaded with RTLD_DEEPBIND shares it.
map<string, void *> &cache() {
  static map<string, void *> libraries;
  return libraries;
}

string lastLoaderError() {
  const char *err = dlerror();
  return err ? err : "";
}

}

recursive_mutex &SharedLibrary::cacheLock() {
  static recursive_mutex lock;
  return lock;
}

SharedLibrary::Handle SharedLibrary::load(const string &file, bool global) {
  // Held while the library is opened and initialised as well: a second thread that asked for
  // it meanwhile gets it once it is ready, and its init entry runs once.
  lock_guard<recursive_mutex> locked(cacheLock());
  auto &libs = cache();
  auto it = libs.find(file);
  if (it != libs.end())
    return it->second;

  int flags = RTLD_NOW | RTLD_NODELETE | (global ? RTLD_GLOBAL : RTLD_LOCAL);
#if JORVAK_LOAD_DEEPBIND
  flags |= RTLD_DEEPBIND;
#endif
  dlerror();
  void *handle = dlopen(file.c_str(), flags);
  // A library that could not be opened is not remembered: an empty handle in the cache would
  // make the next load "succeed" and symbol look-ups search the global scope.
  if (!handle)
    throw runtime_error("Unable to load the library '" + file + "': " + lastLoaderError());
  libs.emplace(file, handle);

  dlerror();
  using Init = int (*)();
  auto init = reinterpret_cast<Init>(dlsym(handle, "Plexary_SharedLibrary_init"));
  if (init) {
    int ret = init();
    if (ret != 0)
      throw runtime_error("Unable to initialize the library '" + file +
                          "'.\nThe function 'Plexary_SharedLibrary_init' returned with error code " +
                          to_string(ret) + ".");
  }
  return handle;
}

void *SharedLibrary::getSymbolAddress(const string &file, const string &symbol, bool throwOnMissing) {
  void *handle = load(file, false);
  dlerror();
  void *addr = dlsym(handle, symbol.c_str());
  if (!addr && throwOnMissing)
    throw runtime_error("Unable to load the symbol '" + symbol + "' from library '" + file + "': " +
                        lastLoaderError());
  return addr;
}

}
