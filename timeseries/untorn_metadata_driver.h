#ifndef CHRONAK_UNTORN_METADATA_DRIVER_H
#define CHRONAK_UNTORN_METADATA_DRIVER_H

#include <hdf5.h>
#include <string>

namespace H5 {
namespace Internal {

// Makes the file access list `fapl` write its files through the writer's file driver: the POSIX
// driver's behaviour and on-disk form (no driver information is stored: any reader opens the file
// with the default driver), SWMR writing supported, but every write of metadata (any type but raw
// data) is made by a helper process that shares this process's memory and is made when the file is
// opened. A SIGKILL of this process ends a write of its own between pages of the page cache; the
// helper, which that signal does not reach, finishes the writes it was given and only then sees
// that its writer is gone. The metadata writes are held, in their order, and handed over before
// anything that must find them written (a raw write, a read, a flush, the close), which waits for
// them: the file always holds a prefix of HDF5's writes, each whole, and a flush returns with all
// of them in the file. Raw chunks are written directly: a chunk stored again gets new space or
// repeats the bytes of the rows written before. Throws the series library's Exception (naming
// `path`) when the driver cannot be registered.
void useUntornMetadataWrites(hid_t fapl, const std::string &path);

} // namespace Internal
} // namespace H5

#endif
