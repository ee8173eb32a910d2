// A module, loaded by the message-stream tests as plug-ins are loaded (RTLD_DEEPBIND),
// that uses the message streams from its own code.

#include "matrix/atom.h"

#include <ostream>

namespace {
struct ModuleObject : virtual talvix::Atom {};
} // namespace

extern "C" __attribute__((visibility("default"))) const void *talvixAtomTestCurrentStreams() {
  return &talvix::Atom::_msgStatic;
}

extern "C" __attribute__((visibility("default"))) void talvixAtomTestWrite() {
  ModuleObject object;
  object.msg(talvix::Atom::Info) << "from object" << std::endl;
  talvix::Atom::msgStatic(talvix::Atom::Info) << "from module" << std::endl;
}
