// Opening the shared-memory block of a data file: its hidden lock file, the checks of an
// existing block (its owner, its mark, its mutexes, whether any File still uses it) and a new
// block where there is none or the old one is abandoned. The name of a block is predictable:
// a block is used only where it carries its mark and belongs to a user it may belong to (in a
// folder that others may write: this user, the data file's owner or root).
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <boost/filesystem/operations.hpp>
#include <boost/interprocess/exceptions.hpp>
#include "timeseries/file.h"
#include "filereplacement/folder_users.h"

namespace H5 {

namespace ipc = boost::interprocess;
namespace fs = boost::filesystem;

namespace {

bool inGroup(uid_t uid, gid_t gid) {
  std::vector<char> buffer(16384);
  passwd entry{}, *found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return false;
  if (found->pw_gid == gid)
    return true;
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count));
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0)
      return false;
  }
  groups.resize(static_cast<std::size_t>(count));
  for (gid_t g : groups)
    if (g == gid)
      return true;
  return false;
}

// Whether the user `uid` may write what `st` describes (a folder: make the file in it), by
// the permission class that applies to that user.
bool userMayWrite(uid_t uid, const struct stat &st) {
  if (uid == 0)
    return true;
  if (uid == st.st_uid)
    return (st.st_mode & S_IWUSR) != 0;
  if (inGroup(uid, st.st_gid))
    return (st.st_mode & S_IWGRP) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// What a lock file that is not a regular file is, for the refusal.
const char *kindOf(mode_t mode) {
  if (S_ISDIR(mode))
    return "a folder";
  if (S_ISLNK(mode))
    return "a symbolic link";
  if (S_ISFIFO(mode))
    return "a named pipe";
  if (S_ISSOCK(mode))
    return "a socket";
  if (S_ISCHR(mode))
    return "a character device";
  if (S_ISBLK(mode))
    return "a block device";
  return "no regular file";
}

// Whether users other than the owner may make files in `folder` (a shared folder).
bool othersMayWrite(const fs::path &folder) {
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

} // namespace

ipc::file_lock File::openLockFile() {
  // Made once where it is missing, never truncated or replaced. In a folder that others may
  // write (a shared one) they may write the lock file too: the first user's lock file must not
  // keep the others out of the protocol.
  // Direct write: the series file's empty lock file, made once.
  const int made = ::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (made >= 0) {
    JorvakFileReplacement::shareLikeItsFolder(made, lockFile.parent_path().string());
    ::close(made);
  }
  // Something else at its name (a folder, a link, a pipe) would be opened, or fail to open,
  // with a message about the block: it is named for what it is.
  struct stat existing {};
  if (::lstat(lockFile.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    const std::string remove = S_ISDIR(existing.st_mode) ? "rm -r " : "rm ";
    throw Exception(getPath(), "The lock file " + lockFile.string() + " of " + filename + " is " +
                                   kindOf(existing.st_mode) + " (of the user " + JorvakFileReplacement::userText(existing.st_uid) +
                                   "), not a regular file: the file's writers and readers cannot lock it. Remove it (" +
                                   remove + lockFile.string() + "), or write the file in another folder.");
  }
  try {
    return ipc::file_lock(lockFile.c_str());
  } catch (const ipc::interprocess_exception &) {
    struct stat st {};
    if (::lstat(lockFile.c_str(), &st) == 0 && st.st_uid != ::geteuid() && ::access(lockFile.c_str(), W_OK) != 0) {
      const std::string owner = JorvakFileReplacement::userText(st.st_uid);
      throw Exception(getPath(), "The lock file " + lockFile.string() + " of " + filename + " belongs to the user " +
                                     owner + " and this user may not write it (mode " + octal(st.st_mode) +
                                     "): this user cannot take part in the file's reader/writer protocol. Ask " +
                                     owner + " to let others write it (chmod a+w " + lockFile.string() +
                                     ") or to remove it, or write the file in another folder.");
    }
    throw;
  }
}

void File::createBlock() {
  trace("Opening shared memory failed, create now");
  region = ipc::mapped_region();
  shm = Internal::SharedMemoryCreate(shmName.c_str(), ipc::read_write, sizeof(SharedMemObject));
  struct stat object {};
  if (::fstat(shm.get_mapping_handle().handle, &object) != 0)
    throw Exception(getPath(), "Reading the shared-memory block /dev/shm/" + shmName + " of " + filename +
                                   " failed: " + std::strerror(errno) + ".");
  region = ipc::mapped_region(shm, ipc::read_write);
  sharedData = new (region.get_address()) SharedMemObject(SharedMemObject::markOf(object));
  openLivenessDescriptor();
}

void File::openBlock() {
  trace("Try to open shared memory named " + shmName);
  const std::string where = "/dev/shm/" + shmName;
  try {
    shm = ipc::shared_memory_object(ipc::open_only, shmName.c_str(), ipc::read_write);
  } catch (const ipc::interprocess_exception &ex) {
    if (ex.get_error_code() == ipc::not_found_error) {
      createBlock();
      return;
    }
    struct stat st {};
    if (::stat(where.c_str(), &st) == 0 && st.st_uid != ::geteuid()) {
      const std::string owner = JorvakFileReplacement::userText(st.st_uid);
      throw Exception(getPath(), "The shared-memory block " + where + " of " + filename + " belongs to the user " +
                                     owner + " and this user may not write it (mode " + octal(st.st_mode) +
                                     "): a run of " + owner + " uses the file now, or one of its runs was killed. "
                                     "Wait until that run has ended, ask " + owner +
                                     " or an administrator to remove the block (chronak-shm remove " + filename +
                                     "), or write the file in another folder.");
    }
    throw;
  }

  struct stat block {};
  if (::fstat(shm.get_mapping_handle().handle, &block) != 0)
    throw Exception(getPath(), "Reading the owner of the shared-memory block " + where + " failed: " +
                                   std::strerror(errno) + ".");
  // The owner: this user, the administrator or the data file's user. In a folder that only
  // some may write, also a user who may write the file (for a file not made yet: who may make
  // it in its folder); in one that others may write (a shared one, sticky or not) anyone may
  // make a file, so that says nothing about a block's owner.
  const fs::path folder = fs::absolute(filename).parent_path();
  const bool sharedFolder = othersMayWrite(folder);
  bool trusted = block.st_uid == ::geteuid() || block.st_uid == 0;
  if (!trusted) {
    struct stat data {};
    if (::stat(filename.c_str(), &data) == 0)
      trusted = block.st_uid == data.st_uid || (!sharedFolder && userMayWrite(block.st_uid, data));
    else if (!sharedFolder && ::stat(folder.c_str(), &data) == 0)
      trusted = userMayWrite(block.st_uid, data);
  }
  if (!trusted) {
    shm = ipc::shared_memory_object();
    const std::string owner = JorvakFileReplacement::userText(block.st_uid);
    const std::string why = sharedFolder ? ", and " + filename + " lies in a folder that others may write, where only "
                                               "a block of this user, of the file's owner or of root is used"
                                         : ", who may not write " + filename;
    throw Exception(getPath(), "The shared-memory block " + where + " of " + filename + " belongs to the user " +
                                   owner + why + ": it is not used. Ask " + owner + " or an administrator to remove it "
                                   "(chronak-shm remove " + filename + "), then run again.");
  }

  openLivenessDescriptor();
  // No File of any process attached (the counts in it are those of killed processes), or left
  // smaller than a block by a creation that failed: made anew, so that neither the counts of
  // the dead nor a half-made block outlive them. An abandoned block of another user, which
  // this one may not remove from the shared folder of blocks, is used when it has the mark.
  const bool abandoned = othersAttached() == Liveness::gone;
  const bool tooSmall = static_cast<std::size_t>(block.st_size) < sizeof(SharedMemObject);
  if ((abandoned || tooSmall) && (::shm_unlink(shmName.c_str()) == 0 || tooSmall)) {
    trace(abandoned ? "The shared memory is used by no live File: made anew"
                    : "The shared memory is too small (a failed creation): made anew");
    closeLivenessDescriptor();
    shm = ipc::shared_memory_object();
    createBlock();
    return;
  }
  region = ipc::mapped_region(shm, ipc::read_write);
  sharedData = static_cast<SharedMemObject *>(region.get_address());
  auto refuse = [&](const std::string &what) {
    sharedData = nullptr;
    region = ipc::mapped_region();
    shm = ipc::shared_memory_object();
    closeLivenessDescriptor();
    throw Exception(getPath(), "The shared-memory block " + where + " of " + filename + " (of the user " +
                                   JorvakFileReplacement::userText(block.st_uid) + ") " + what + " (chronak-shm remove " + filename + ").");
  };
  if (sharedData->mark != SharedMemObject::markOf(block))
    refuse("carries no mark of this suite and is in use: another program, or an older version of the suite, made "
           "it, or its bytes were copied from another block. It is not used. End that program, or remove the block "
           "once it has ended");
  // Its mutexes are locked at once: bytes on which the C library would block for ever or
  // end the process are refused first.
  const std::string unusable = sharedData->unusableState(&block);
  if (!unusable.empty())
    refuse("is in use, but " + unusable + ". It is not used. Remove the block once the runs that use the file have "
           "ended, then run again");
}

} // namespace H5
