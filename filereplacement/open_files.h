#ifndef JORVAKFILEREPLACEMENT_OPEN_FILES_H
#define JORVAKFILEREPLACEMENT_OPEN_FILES_H

// Whether another process holds a file open (internal): the sign of a writer at work on a file
// whose lock this process does not see yet (the moment between its creation and its lock) or
// cannot see (a FUSE view of the folder keeps its locks and its inodes to itself).

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace JorvakFileReplacement {

// The name in its folder of the target of a descriptor's link in /proc ("…/name (deleted)").
std::string baseOfLink(std::string target);

// Whether the process `pid` of this pid namespace has the file `file` (named `name` in its
// folder) open, by device and inode or by its name in another view of the folder: 1 yes, 0
// no, -1 cannot be told (its descriptors are not readable to this one).
int holdsOpen(pid_t pid, const struct stat &file, const std::string &name);

} // namespace JorvakFileReplacement

#endif
