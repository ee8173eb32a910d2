#ifndef FILEREPLACEMENT_REPLACEMENT_TEMPORARY_H
#define FILEREPLACEMENT_REPLACEMENT_TEMPORARY_H

// The temporaries of every writer that replaces a file whole (the XML toolkit's writer, the
// series files, the flexible body tool's data file): one scheme of names, one lock and one
// sweep, in a library of their own below all those writers (the header is not installed).
//
// A temporary is ".<name>.part<pid>-<n>" beside the file <name> it replaces (<name> cut to 200
// bytes). Its writer holds an open-file-description lock on it while it lives (fcntl
// F_OFD_SETLK, a write lock on the whole file: independent of HDF5's flock-based locking and
// kept when the writer's other descriptors of the file close). A temporary on which a lock is
// held is its writer's. One without a lock is judged by its pid: a pid that names no process
// of this pid namespace is a writer that has ended; a process here that has the file open (the
// same device and inode, or the same name through another view of the folder: a FUSE view
// keeps its locks and its inodes to itself) is a writer that has not taken its lock yet or
// whose lock this process cannot see. A writer that cannot be judged so (its pid names a
// process here that is not seen to hold the file: a writer of another pid namespace, alive or
// killed, or a pid taken again; or one whose descriptors this user cannot read) is kept while
// the file is young (changed within unjudgedWriterKeptSeconds: every live writer refreshes it
// more often) and swept once it is older. This is the one rule of the suite for files that a
// live writer holds: the series files' temporaries, the XML writers' and the editor's recovery
// lock files (otherWriterMayLive). A joint publication's journal, whose writer holds it only for
// the moment of its renames, is judged by its lock alone (joint_publication.h).

#include <cstddef>
#include <string>
#include <vector>
#include <sys/types.h>
#include "filereplacement/export.h"

namespace JorvakFileReplacement {

// Every live writer changes what it holds at least this often: one at work writes it; the
// series files' keep-alive and the editor's windows refresh it while they wait or idle.
inline constexpr int liveWriterRefreshSeconds = 60;
// A file whose writer cannot be judged is kept while it changed within this time.
inline constexpr int unjudgedWriterKeptSeconds = 10 * liveWriterRefreshSeconds;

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
  // Sets the temporary's change time to now (a writer that lives keeps it young). Returns 0
  // or the errno.
  int refresh() const noexcept;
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
// lock is held. None goes while the journal or the mark of a joint publication lies in the
// folder (joint_publication.h): a temporary may be the new file of a publication left as it
// was found. Nothing is reported: a temporary that cannot be told or removed stays.
JORVAKFILEREPLACEMENT_EXPORT void removeAbandonedTemporaries(const std::string &destination,
                                                             bool seriesWriterRole = false) noexcept;

// The folder of a file, synced, so that a rename into it survives a loss of power. A file
// system that cannot sync a folder keeps the rename all the same: nothing is reported.
JORVAKFILEREPLACEMENT_EXPORT void syncFolderOf(const std::string &file) noexcept;
// The folders of several files published together, each synced once (as syncFolderOf), after
// the last rename into them.
JORVAKFILEREPLACEMENT_EXPORT void syncFoldersOf(const std::vector<std::string> &files) noexcept;

// Whether the writer `pid` (another process) may still be at work on the file of `fd`, named
// `path`, whose lock this process does not see: the rule above, for files that other writers
// keep under a lock of their own (the editor's recovery lock files). A pid of 0 (none noted)
// or this process's own is no other writer.
JORVAKFILEREPLACEMENT_EXPORT bool otherWriterMayLive(pid_t pid, int fd, const std::string &path) noexcept;

} // namespace JorvakFileReplacement

#endif
