#include "viewer/objects/data_file_release.h"

#include <condition_variable>
#include <csignal>
#include <list>
#include <mutex>
#include <set>
#include <thread>
#include <pthread.h>
#include <boost/filesystem/operations.hpp>
#include "timeseries/file.h"

namespace GlimraGUI::DataFileRelease {

namespace {

std::string absoluteName(const std::string &name) {
  boost::system::error_code ec;
  const boost::filesystem::path absolute = boost::filesystem::absolute(name);
  const boost::filesystem::path canonical = boost::filesystem::weakly_canonical(absolute, ec);
  return (ec ? absolute : canonical).string();
}

// Each File ends on a thread of its own: one whose writer is stopped holds up no other file.
struct Ending {
    std::thread thread;
    bool done{false};
};

struct Releaser {
    std::mutex guard;
    std::condition_variable changed;
    // The data files of the Files not ended yet.
    std::multiset<std::string> names;
    std::list<Ending> endings;

    // With `guard` held: a thread marks itself done under it and only returns after.
    void joinEnded() {
      for (auto e = endings.begin(); e != endings.end();)
        if (e->done) {
          e->thread.join();
          e = endings.erase(e);
        } else
          ++e;
    }
};

Releaser &releaser() {
  static Releaser *const one = new Releaser; // outlives the window's statics
  return *one;
}

}

void release(std::shared_ptr<H5::File> file) {
  if (!file)
    return;
  try {
    file->close();
  } catch (const std::exception &) {
    // Still open: its destructor says why, here.
    file.reset();
    return;
  }
  const std::string name = absoluteName(file->getFilename());
  Releaser &r = releaser();
  std::lock_guard<std::mutex> lock(r.guard);
  r.joinEnded();
  r.names.insert(name);
  Ending &ending = r.endings.emplace_back();
  // The signals the programs handle stay with their own threads.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  ending.thread = std::thread([&r, &ending, name, file = std::move(file)]() mutable {
    file.reset(); // the File ends here, waiting for its writer where it must
    std::lock_guard<std::mutex> ended(r.guard);
    r.names.erase(r.names.find(name));
    ending.done = true;
    r.changed.notify_all();
  });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool pending(const std::string &dataFile) {
  Releaser &r = releaser();
  std::lock_guard<std::mutex> lock(r.guard);
  return r.names.count(absoluteName(dataFile)) > 0;
}

bool openableNow(const std::string &dataFile) { return !pending(dataFile) && H5::File::mayBeReadableNow(dataFile); }

void finish() {
  Releaser &r = releaser();
  std::unique_lock<std::mutex> lock(r.guard);
  r.changed.wait(lock, [&r] { return r.names.empty(); });
  r.joinEnded();
}

}
