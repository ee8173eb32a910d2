#ifndef CHRONAK_UNTORN_METADATA_DRIVER_H
#define CHRONAK_UNTORN_METADATA_DRIVER_H

#include <hdf5.h>
#include "timeseries/export.h"
#include <functional>
#include <string>

namespace H5 {
namespace Internal {

// Makes the file access list `fapl` write its files through the writer's file driver: the POSIX
// driver's behaviour and on-disk form (no driver information is stored: any reader opens the file
// with the default driver), SWMR writing supported, but no write of metadata (any type but raw
// data) can be torn by a SIGKILL of this process. Such a kill ends a write of its own between pages
// of the page cache, never inside one; so the metadata writes are held, in their order, and before
// anything that must find them written (a raw write, a read, a flush, the close) they are written
// by this process where none of them spans a page, else all handed to a helper process that shares
// this process's memory (made when the file is opened), which that signal does not reach: it
// finishes the writes it was given and only then sees that its writer is gone. Either way the file
// always holds a prefix of HDF5's writes, each whole, and a flush returns with all of them in the
// file. A raw write into new space is made directly; one into bytes written before (a chunk stored
// again where HDF5 keeps its address because its stored size is unchanged, deflated or not) is held
// as the metadata is, so that no kill tears a chunk whose earlier rows were said flushed. (In SWMR writing HDF5 never gives a chunk's old space to another
// while the file is open.) Where there is no helper (processors other than x86-64 and AArch64,
// under Valgrind) every write is made directly (helperAvailable).
//
// Each wait for the helper goes in slices: after a second it is told through `tell`, naming
// `path` and the helper's pid; File::interruptWaits ends it, and the file is written no more (the
// helper, which may still be given its request, keeps it). A process made by fork from the opener
// writes, truncates and locks nothing of the file and waits for no helper: its copy of the file
// closes without a trace. Throws the series library's Exception (naming `path`) when the driver
// cannot be registered.
void useUntornMetadataWrites(hid_t fapl, const std::string &path, const std::function<void(const std::string &)> &tell);

// Whether this build has the helper (x86-64 and AArch64; not under Valgrind).
CHRONAK_EXPORT bool helperAvailable();

} // namespace Internal
} // namespace H5

#endif
