#ifndef JORVAKFILEREPLACEMENT_NAMES_BESIDE_H
#define JORVAKFILEREPLACEMENT_NAMES_BESIDE_H

// The library's names for the files it keeps beside a user's file (internal): a hidden name
// ".<name><infix><pid>-<n>" beside the file <name> (<name> cut to longestBaseBeside bytes), the
// pid that such a name carries, and the write of a whole buffer into one of those files.

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace JorvakFileReplacement {

// Room for the prefix and the suffix of a hidden name in a name of at most 255 bytes.
inline constexpr std::size_t longestBaseBeside = 200;

// The folder of `file`: "." for a name without one, "/" for a file at the root.
std::string folderOf(const std::string &file);
// The name of `file` in its folder, cut to longestBaseBeside bytes.
std::string baseOf(const std::string &file);

// Offers the hidden names ".<base><infix><pid>-<n>" beside `file` (n from one counter of the
// process) to `take` until it returns 0 (the name is the caller's now) or an errno other than
// EEXIST (returned). EEXIST from `take`: the name is in use, the next one is offered. Returns 0,
// the errno, or EEXIST after 100 names in use.
int takeNameBeside(const std::string &file, const char *infix, const std::function<int(const std::string &)> &take);

// The pid of `entry` when it is "<prefix><pid>-<n>" (or "<prefix><pid>" with `bare`), else 0.
pid_t pidIn(const std::string &entry, const std::string &prefix, bool bare);

// Writes `size` bytes at the descriptor's position, all of them (a short write is continued).
// Returns 0 or the errno (ENOSPC for a write that makes no progress).
int writeAll(int fd, const void *data, std::size_t size) noexcept;

} // namespace JorvakFileReplacement

#endif
