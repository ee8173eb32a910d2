#ifndef FILEREPLACEMENT_REPLACEMENT_TEMPORARY_H
#define FILEREPLACEMENT_REPLACEMENT_TEMPORARY_H

// The temporaries of every writer that replaces a file whole (the XML toolkit's writer, the
// series files, the flexible body tool's data file): one scheme of names, one lock and one
// sweep, in a library of their own below all those writers (the header is not installed).
//
// A temporary is ".<name>.part<pid>-<n>" beside the file <name> it replaces (<name> cut to 200
// bytes). Its writer holds an open-file-description lock on it while it lives (fcntl
// F_OFD_SETLK, a write lock on the whole file: independent of HDF5's flock-based locking and
// kept when the writer's other descriptors of the file close). A temporary is taken as
// abandoned when no lock is held on it, unless its pid names a process of this pid namespace
// that has it open: a writer that has not taken its lock yet, or one whose lock this process
// cannot see (a file system that keeps locks to each client, a FUSE view of the folder). A
// pid alone deceives: a writer killed in another pid namespace (a container) leaves a pid
// that may name a live process here, and one alive there may look dead here.

#include <cstddef>
#include <string>
#include <vector>
#include <sys/types.h>
#include "filereplacement/export.h"

namespace JorvakFileReplacement {

// A new temporary beside a file, created exclusively (O_EXCL) and locked while this object
// holds it. Moving hands the lock on; destruction closes the descriptor (the lock goes with
// it) and leaves the name alone: removeName() removes a temporary that is given up.
class JORVAKFILEREPLACEMENT_EXPORT ReplacementTemporary {
public:
  ReplacementTemporary() = default;
  ~ReplacementTemporary();
  ReplacementTemporary(ReplacementTemporary &&other) noexcept;
  ReplacementTemporary &operator=(ReplacementTemporary &&other) noexcept;
  ReplacementTemporary(const ReplacementTemporary &) = delete;
  ReplacementTemporary &operator=(const ReplacementTemporary &) = delete;

  // Removes the abandoned temporaries of `destination` first (removeAbandonedTemporaries),
  // then creates a new one with `mode` (less the umask), open for reading and writing, and
  // locks it. Returns 0 or the errno of the failure (nothing is left then). Where the file
  // system has no such locks the temporary is made all the same, guarded by its pid only.
  int create(const std::string &destination, mode_t mode, bool seriesWriterRole = false) noexcept;

  bool isOpen() const { return fd >= 0; }
  // The descriptor (open for writing) and the temporary's absolute or given name.
  int descriptor() const { return fd; }
  const std::string &path() const { return name; }

  // Writes `size` bytes at the descriptor's position, all of them (a short write is
  // continued). Returns 0 or the errno (ENOSPC for a write that makes no progress).
  int write(const void *data, std::size_t size) const noexcept;
  // Writes what the temporary holds to disk (fsync through this descriptor: it syncs what
  // any descriptor wrote). Returns 0 or the errno.
  int sync() const noexcept;
  // Closes the descriptor and gives the lock back; returns 0 or the errno of the close (a
  // write that the file system reports only now).
  int close() noexcept;
  // Removes the name (a temporary given up) and closes.
  void removeName() noexcept;
  // Forgets the name (it was renamed to the destination) and keeps the descriptor, and so
  // the lock, until close(): the file now under the destination's name stays locked.
  void renamed() noexcept { name.clear(); }

private:
  int fd{-1};
  std::string name;
};

// Removes the temporaries beside `destination` that writers left when they were killed
// before their rename: those of the scheme above on which no lock is held and whose writer
// is not at work on them (see above), with the files named after them (".<temporary>.…": the
// lock file and the nested temporary of a series file written under the temporary's name;
// "<temporary>.…": the file that a library such as libzip makes to replace the temporary in
// turn). Also the temporaries of the suite's earlier schemes, ".<name>.writing-<pid>" under
// the same tests and, with `seriesWriterRole` (the caller holds the writer role of that series
// file on this machine, so no other writer of it lives here), ".<name>.<uuid>.new" on which no
// lock is held. Nothing is reported: a temporary that cannot be told or removed stays.
JORVAKFILEREPLACEMENT_EXPORT void removeAbandonedTemporaries(const std::string &destination,
                                                             bool seriesWriterRole = false) noexcept;

// The folder of a file, synced, so that a rename into it survives a loss of power. A file
// system that cannot sync a folder keeps the rename all the same: nothing is reported.
JORVAKFILEREPLACEMENT_EXPORT void syncFolderOf(const std::string &file) noexcept;
// The folders of several files published together, each synced once (as syncFolderOf), after
// the last rename into them.
JORVAKFILEREPLACEMENT_EXPORT void syncFoldersOf(const std::vector<std::string> &files) noexcept;

// Whether `pid` names another process of this pid namespace that has the file of `fd` open:
// the test above of a writer whose lock is not seen, for files that other writers keep under
// a lock of their own (the editor's recovery lock files).
JORVAKFILEREPLACEMENT_EXPORT bool otherProcessHoldsOpen(pid_t pid, int fd) noexcept;

} // namespace JorvakFileReplacement

#endif
