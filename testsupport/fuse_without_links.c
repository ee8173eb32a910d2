// fuse_without_links <backing folder> <mount point>: the backing folder seen through FUSE as
// a file system of libfuse 2 such as FUSE exFAT shows itself to the writers: link(2) fails
// with EPERM, a rename with flags (RENAME_NOREPLACE, RENAME_EXCHANGE) with EINVAL. Everything
// else passes through; locks are the kernel's own (no lock operation). It stays in the
// foreground until the mount point is unmounted.
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Set once by realpath in main before any handler runs, and only read afterwards. Being absolute,
// it does not depend on the working directory.
static char backing[PATH_MAX];

// The backing file of `path` (a name below the mount point, with its leading slash).
static const char *real(const char *path, char *buffer) {
  // With the backing folder /tmp/a, the path /x/y becomes /tmp/a/x/y. The caller supplies PATH_MAX
  // bytes and gets the same buffer back, so the call can stand directly in an argument list.
  snprintf(buffer, PATH_MAX, "%s%s", backing, path);
  return buffer;
}

// FUSE expects a negated errno on failure, so ENOENT comes back as -ENOENT; zero and byte counts
// pass unchanged. It has to wrap the system call directly, before another call can overwrite
// errno.
static int result(int value) { return value < 0 ? -errno : value; }

static void *init(struct fuse_conn_info *conn, struct fuse_config *cfg) {
  (void)conn;
  // The inodes of the backing files, and no cache that hides a change another name made.
  cfg->use_ino = 1;
  cfg->entry_timeout = 0;
  cfg->attr_timeout = 0;
  // Covers names that were looked up and not found: without it, a file created under the backing
  // folder could stay invisible for a while.
  cfg->negative_timeout = 0;
  return NULL;
}

// With an open file the descriptor is asked, which still works after the name has been removed or
// renamed. Otherwise lstat describes a symbolic link itself, not its target.
static int getattr(const char *path, struct stat *st, struct fuse_file_info *fi) {
  char b[PATH_MAX];
  return result(fi ? fstat((int)fi->fh, st) : lstat(real(path, b), st));
}

// The trailing underscore here and below keeps the handler apart from the C library function of
// the same name, which it calls.
static int access_(const char *path, int mask) {
  char b[PATH_MAX];
  return result(access(real(path, b), mask));
}

static int readlink_(const char *path, char *buffer, size_t size) {
  char b[PATH_MAX];
  // readlink writes no terminator, so one byte is held back for it: a buffer of 4096 takes at most
  // 4095 characters, and buffer[n] stays inside. Success is reported as 0, not as the length.
  const ssize_t n = readlink(real(path, b), buffer, size - 1);
  if (n < 0)
    return -errno;
  buffer[n] = '\0';
  return 0;
}

static int readdir_(const char *path, void *buffer, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info *fi,
                    enum fuse_readdir_flags flags) {
  (void)offset;
  (void)fi;
  (void)flags;
  char b[PATH_MAX];
  DIR *dir = opendir(real(path, b));
  if (!dir)
    return -errno;
  for (struct dirent *e; (e = readdir(dir));) {
    struct stat st = {0};
    st.st_ino = e->d_ino;
    st.st_mode = (mode_t)DTTOIF(e->d_type);
    // Passing offset 0 to fill asks for the whole listing in one call, which is why the incoming
    // offset can be ignored. A nonzero return means that the buffer takes no more entries.
    if (fill(buffer, e->d_name, &st, 0, 0))
      break;
  }
  closedir(dir);
  return 0;
}

static int mkdir_(const char *path, mode_t mode) {
  char b[PATH_MAX];
  return result(mkdir(real(path, b), mode));
}

static int rmdir_(const char *path) {
  char b[PATH_MAX];
  return result(rmdir(real(path, b)));
}

static int unlink_(const char *path) {
  char b[PATH_MAX];
  return result(unlink(real(path, b)));
}

static int symlink_(const char *target, const char *path) {
  char b[PATH_MAX];
  return result(symlink(target, real(path, b)));
}

static int rename_(const char *from, const char *to, unsigned int flags) {
  // Refused before either name is touched, so a caller that falls back to another method finds
  // both files as they were.
  if (flags)
    return -EINVAL;
  // Both translated paths are in use during the one rename call, so each needs its own buffer.
  char a[PATH_MAX], b[PATH_MAX];
  return result(rename(real(from, a), real(to, b)));
}

static int link_(const char *from, const char *to) {
  (void)from;
  (void)to;
  return -EPERM;
}

static int chmod_(const char *path, mode_t mode, struct fuse_file_info *fi) {
  char b[PATH_MAX];
  return result(fi ? fchmod((int)fi->fh, mode) : chmod(real(path, b), mode));
}

// lchown changes a symbolic link itself, as AT_SYMLINK_NOFOLLOW does for the times in utimens_.
static int chown_(const char *path, uid_t uid, gid_t gid, struct fuse_file_info *fi) {
  char b[PATH_MAX];
  return result(fi ? fchown((int)fi->fh, uid, gid) : lchown(real(path, b), uid, gid));
}

static int truncate_(const char *path, off_t size, struct fuse_file_info *fi) {
  char b[PATH_MAX];
  return result(fi ? ftruncate((int)fi->fh, size) : truncate(real(path, b), size));
}

static int utimens_(const char *path, const struct timespec times[2], struct fuse_file_info *fi) {
  char b[PATH_MAX];
  return result(fi ? futimens((int)fi->fh, times) : utimensat(AT_FDCWD, real(path, b), times, AT_SYMLINK_NOFOLLOW));
}

static int create_(const char *path, mode_t mode, struct fuse_file_info *fi) {
  char b[PATH_MAX];
  const int fd = open(real(path, b), fi->flags, mode);
  if (fd < 0)
    return -errno;
  // The descriptor travels in fh from here and from open_ to reading, writing, syncing and finally
  // release_, which closes it.
  fi->fh = (uint64_t)fd;
  return 0;
}

static int open_(const char *path, struct fuse_file_info *fi) {
  char b[PATH_MAX];
  const int fd = open(real(path, b), fi->flags);
  if (fd < 0)
    return -errno;
  fi->fh = (uint64_t)fd;
  return 0;
}

static int read_(const char *path, char *buffer, size_t size, off_t offset, struct fuse_file_info *fi) {
  (void)path;
  // pread and pwrite take the offset with the call, so requests on one handle do not depend on a
  // shared file position. A short count is passed on as it is, and 0 means end of file.
  return result((int)pread((int)fi->fh, buffer, size, offset));
}

static int write_(const char *path, const char *buffer, size_t size, off_t offset, struct fuse_file_info *fi) {
  (void)path;
  return result((int)pwrite((int)fi->fh, buffer, size, offset));
}

static int statfs_(const char *path, struct statvfs *st) {
  char b[PATH_MAX];
  return result(statvfs(real(path, b), st));
}

static int release_(const char *path, struct fuse_file_info *fi) {
  (void)path;
  // FUSE calls release once per successful open or create, after the last use of the handle, and
  // ignores its result.
  close((int)fi->fh);
  return 0;
}

static int fsync_(const char *path, int dataOnly, struct fuse_file_info *fi) {
  (void)path;
  return result(dataOnly ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}

static const struct fuse_operations operations = {
    .init = init,
    .getattr = getattr,
    .access = access_,
    .readlink = readlink_,
    .readdir = readdir_,
    .mkdir = mkdir_,
    .rmdir = rmdir_,
    .unlink = unlink_,
    .symlink = symlink_,
    .rename = rename_,
    .link = link_,
    .chmod = chmod_,
    .chown = chown_,
    .truncate = truncate_,
    .utimens = utimens_,
    .create = create_,
    .open = open_,
    .read = read_,
    .write = write_,
    .statfs = statfs_,
    .release = release_,
    .fsync = fsync_,
};

int main(int argc, char *argv[]) {
  // realpath fails when the folder does not exist, so a wrong argument ends here with status 2 and
  // nothing mounted.
  if (argc != 3 || !realpath(argv[1], backing)) {
    fprintf(stderr, "Usage: fuse_without_links <existing backing folder> <mount point>\n");
    return 2;
  }
  // -f keeps the process in the foreground and -s handles requests one at a time. The count given
  // to fuse_main is 6 because the closing NULL is not an argument.
  char *args[] = {argv[0], "-f", "-s", "-o", "fsname=withoutlinks", argv[2], NULL};
  return fuse_main(6, args, &operations, NULL);
}
