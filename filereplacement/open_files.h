#ifndef JORVAKFILEREPLACEMENT_OPEN_FILES_H
#define JORVAKFILEREPLACEMENT_OPEN_FILES_H

// Which processes hold a file open (internal): the sign of a writer at work on a file whose
// lock this process does not see yet (the moment between its creation and its lock) or
// cannot see (a FUSE view of the folder keeps its locks and its inodes to itself), and the
// holders a message names.

#include <functional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>
#include "filereplacement/export.h"

namespace JorvakFileReplacement {

// The name in its folder of the target of a descriptor's link in /proc ("…/name (deleted)").
std::string baseOfLink(std::string target);

// Whether the process `pid` of this pid namespace has the file `file` open, by device and
// inode or (with a `name`) by its name in another view of the folder: 1 yes, 0 no, -1 cannot
// be told (its descriptors are not readable to this one).
int holdsOpen(pid_t pid, const struct stat &file, const std::string &name);

// A process that has a file open, and whether one of its descriptors of it holds a lock.
struct Holder {
  pid_t pid;
  uid_t user;
  bool locks;
};
// The processes of this pid namespace whose descriptors this user may read that have the file
// open (its device and inode). O(processes × descriptors): for what a message says.
std::vector<Holder> holdersOf(const struct stat &file);

// The contents of the descriptor entries (/proc/<pid>/fdinfo/<fd>: its position, flags and
// locks) of every descriptor that a process of this pid namespace has open on the file (its
// device and inode), with the process's pid and user, one call each, a process's descriptors
// one after the other. Where a process's descriptors cannot be read by this user, *unreadable
// (when given) is set. O(processes × descriptors): for what a message says.
JORVAKFILEREPLACEMENT_EXPORT void forEachDescriptorOf(
  const struct stat &file, const std::function<void(pid_t pid, uid_t user, const std::string &fdinfo)> &visit,
  bool *unreadable = nullptr);

} // namespace JorvakFileReplacement

#endif
