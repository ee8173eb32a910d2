#include "viewer/objects/data_file_release.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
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

struct Releaser {
    std::mutex guard;
    std::condition_variable changed;
    std::deque<std::shared_ptr<H5::File>> queue;
    // The data files of the Files queued or ending now.
    std::multiset<std::string> names;
    std::thread thread;

    void run() {
      std::unique_lock<std::mutex> lock(guard);
      while (!queue.empty()) {
        std::shared_ptr<H5::File> file = std::move(queue.front());
        queue.pop_front();
        const std::string name = absoluteName(file->getFilename());
        lock.unlock();
        file.reset(); // the File ends here, waiting for its writer where it must
        lock.lock();
        names.erase(names.find(name));
        changed.notify_all();
      }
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
  Releaser &r = releaser();
  std::lock_guard<std::mutex> lock(r.guard);
  r.names.insert(absoluteName(file->getFilename()));
  r.queue.push_back(std::move(file));
  if (r.queue.size() == 1 && r.names.size() == 1) {
    if (r.thread.joinable())
      r.thread.join(); // ended with the last queue
    r.thread = std::thread([&r] { r.run(); });
  }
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
  if (r.thread.joinable())
    r.thread.join();
}

}
