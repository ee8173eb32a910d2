#include "xmlhelper/thread_working_folder.h"

#include <sched.h>

#include <boost/filesystem/operations.hpp>

namespace bfs = boost::filesystem;

namespace Plexary {

bool ownWorkingFolderForThisThread() {
  // Tried once a thread: a refusal (a sandbox that forbids unshare) stays a refusal.
  thread_local const bool own = ::unshare(CLONE_FS) == 0;
  return own;
}

InFolderOfThisThread::InFolderOfThisThread(const bfs::path &folder) {
  ownWorkingFolderForThisThread();
  previous = bfs::current_path();
  if (!folder.empty()) bfs::current_path(folder);
}

InFolderOfThisThread::~InFolderOfThisThread() {
  boost::system::error_code ec;
  bfs::current_path(previous, ec);
}

}
