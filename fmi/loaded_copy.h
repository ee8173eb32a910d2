#ifndef FMI_LOADED_COPY_H
#define FMI_LOADED_COPY_H

// A host that unpacks an FMU afresh for every run (and removes the last extraction) offers the
// same libraries again and again under new paths; loaded each time, every copy would stay
// mapped until the process ends. A copy is recognised by the linker's build identity of the
// file (its GNU build-id note), compared with that of the libraries loaded already.

#include <string>

namespace JorvakFMI {

// The library of this process that has the file name of `file` and the build identity the
// file has, as the dynamic loader names it; empty when none is loaded (or the file has no
// build identity, or cannot be read).
std::string loadedCopyOf(const std::string &file);

// The library `file`: the copy of it loaded already from another path when there is one,
// else `file` loaded by Plexary::SharedLibrary::load (which throws when it cannot). The
// look-up and the load are one step under the loader's cache lock: threads may call it at
// once (instantiations and the model building of other instances alike).
void *loadLibraryOrItsCopy(const std::string &file);

}

#endif
