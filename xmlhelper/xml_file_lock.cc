#include "xmlhelper/xml_file_lock.h"
#include <cerrno>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>

namespace bfs = boost::filesystem;

namespace Plexary {

bfs::path XMLFileLock::lockFileName(const bfs::path &xmlFile) {
  return xmlFile.parent_path() / ("." + xmlFile.filename().string() + ".lock");
}

XMLFileLock::XMLFileLock(const bfs::path &xmlFile, bool exclusive) {
  const bfs::path lockFile = lockFileName(xmlFile);
  do
    fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    throw std::system_error(errno, std::generic_category(), "Cannot open the lock file " + lockFile.string());
  struct flock lock {};
  lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0; // the whole file
  int ret;
  do
    ret = ::fcntl(fd, F_OFD_SETLKW, &lock);
  while (ret < 0 && errno == EINTR);
  if (ret < 0) {
    const int err = errno;
    ::close(fd);
    throw std::system_error(err, std::generic_category(), "Cannot lock the lock file " + lockFile.string());
  }
}

XMLFileLock::~XMLFileLock() {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  ::fcntl(fd, F_OFD_SETLK, &lock);
  ::close(fd);
}

}
