// Registry of the Files attached to a block and their keep-alive threads.
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <unistd.h>
#include <boost/chrono/duration.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/thread/exceptions.hpp>
#include <boost/uuid/uuid_io.hpp>
#include "timeseries/file.h"
#include "timeseries/settings.h"

namespace H5 {

using talvix::Atom;

namespace {

constexpr int defaultFixAfter = 3000;
constexpr int defaultPingFrequency = 1000;

// CHRONAK_FIXAFTER, converted once per process: its value when set, 0 when unset. A value
// that is no integer is reported once (through `problem`) and taken as unset.
struct FixAfterOverride {
  std::once_flag once;
  int value{0};
  std::string problem;
};

FixAfterOverride &fixAfterOverride() {
  static FixAfterOverride override_;
  std::call_once(override_.once, [] {
    const char *text = std::getenv("CHRONAK_FIXAFTER");
    if (!text)
      return;
    try {
      override_.value = boost::lexical_cast<int>(text);
    } catch (const boost::bad_lexical_cast &) {
      override_.problem = std::string("The environment variable CHRONAK_FIXAFTER='") + text +
                          "' is no integer (milliseconds); it is ignored.";
    }
  });
  return override_;
}

} // namespace

void File::initProcessInfo() {
  trace("init process info and start thread");
  if (sharedData->processCount() >= Internal::maxProcesses)
    throw Exception(getPath(), "Too many process are accessing this file.");
  ProcessInfo &entry = sharedData->processes[sharedData->processCount()];
  entry.UUID = processUUID;
  entry.lastAliveTime = boost::posix_time::microsec_clock::universal_time();
  entry.type = access;
  entry.pid = static_cast<std::int32_t>(::getpid());
  sharedData->processesSize = sharedData->processCount() + 1;
  registered = true;
  Internal::withSignalsBlocked([this] { pingThread = boost::thread(&File::stillAlivePing, this); });
}

void File::stopPingThread() {
  pingThread.interrupt();
  if (pingThread.get_id() == boost::this_thread::get_id())
    throw boost::thread_resource_error(EDEADLK, "boost thread: trying joining itself");
  if (pingThread.joinable())
    pingThread.join();
}

void File::deinitProcessInfo() {
  trace("Interrupt thread and join");
  stopPingThread();
  trace("Thread joined");
  if (!sharedData)
    return;
  Internal::ScopedLock lock(sharedData->mutex, this, "deinitProcessInfo");
  for (std::size_t i = 0; i < sharedData->processCount(); ++i)
    if (sharedData->processes[i].UUID == processUUID) {
      sharedData->removeProcess(i);
      break;
    }
}

void File::stillAlivePing() {
  // A problem is reported once, not at every pass.
  std::string lastProblem;
  auto report = [&](const std::string &problem) {
    if (!problem.empty() && problem != lastProblem)
      warn("Chronak: " + filename + ": " + problem);
    lastProblem = problem;
  };
  auto debugLine = [this](const std::string &text) {
    if (msgAct(Atom::Debug))
      Internal::writeLine(msg(Atom::Debug), text);
  };

  while (true) {
    // The settings are read outside the mutex, and a setting that cannot be had falls back
    // to its default: a missing HOME, a torn or damaged settings file or a bad
    // CHRONAK_FIXAFTER never ends the keep-alive.
    std::string problem;
    int fixAfter = defaultFixAfter;
    int pingFrequency = defaultPingFrequency;
    try {
      FixAfterOverride &override_ = fixAfterOverride();
      if (!override_.problem.empty())
        problem = override_.problem;
      if (override_.value > 0)
        fixAfter = override_.value;
      else
        fixAfter = Settings::getValue<int>("keepAlive/fixAfter", defaultFixAfter);
    } catch (const std::exception &ex) {
      problem += std::string(problem.empty() ? "" : " ") + "Cannot read keepAlive/fixAfter (" + ex.what() +
                 "); using " + std::to_string(defaultFixAfter) + " ms.";
    }
    try {
      pingFrequency = Settings::getValue<int>("keepAlive/pingFrequency", defaultPingFrequency);
      if (pingFrequency <= 0) {
        problem += std::string(problem.empty() ? "" : " ") + "keepAlive/pingFrequency=" +
                   std::to_string(pingFrequency) + " is not positive; using " +
                   std::to_string(defaultPingFrequency) + " ms.";
        pingFrequency = defaultPingFrequency;
      }
    } catch (const std::exception &ex) {
      problem += std::string(problem.empty() ? "" : " ") + "Cannot read keepAlive/pingFrequency (" + ex.what() +
                 "); using " + std::to_string(defaultPingFrequency) + " ms.";
    }

    try {
      Internal::ScopedLock lock(sharedData->mutex, this, "stillAlivePing");
      const auto now = boost::posix_time::microsec_clock::universal_time();
      if (ProcessInfo *own = sharedData->findProcess(processUUID))
        own->lastAliveTime = now;
      const auto timeout = boost::posix_time::microseconds(static_cast<std::int64_t>(fixAfter) * 1000);
      for (std::size_t i = 0; i < sharedData->processCount();) {
        ProcessInfo &entry = sharedData->processes[i];
        // An old time stamp alone proves nothing (the process may be stopped or starved):
        // the entry is taken out only when its process is gone as well.
        if (entry.UUID != processUUID && entry.lastAliveTime + timeout < now && Internal::processGone(entry.pid)) {
          Internal::writeLine(msg(Atom::Info), "Chronak: Found process with too old keep alive timestamp: " +
                                                   boost::uuids::to_string(entry.UUID) +
                                                   " Assume that this process crashed. Remove it from shared memory.");
          if (entry.type == read) {
            debugLine("Chronak: Decrement activeReaders and shmUseCount, since a reader seem to have crashed, and "
                      "notify");
            if (sharedData->activeReaders > 0)
              --sharedData->activeReaders;
          } else if (sharedData->writerPid == 0 || sharedData->writerPid == entry.pid) {
            debugLine("Chronak: Set writerState=none and decrement shmUseCount, since the writer seem to have "
                      "crashed, and notify");
            sharedData->writerState = none;
            sharedData->writerPid = 0;
          } else {
            // A writer that crashed while it waited for another one: the state belongs to
            // the other one.
            debugLine("Chronak: Decrement shmUseCount, since a waiting writer seem to have crashed, and notify");
          }
          if (sharedData->shmUseCount > 0)
            --sharedData->shmUseCount;
          sharedData->removeProcess(i);
          sharedData->cond.notifyAll();
        } else
          ++i;
      }
    } catch (const boost::thread_interrupted &) {
      throw;
    } catch (const std::exception &ex) {
      problem += std::string(problem.empty() ? "" : " ") + "Keep-alive pass failed: " + ex.what();
    } catch (...) {
      problem += std::string(problem.empty() ? "" : " ") + "Keep-alive pass failed by an unknown exception.";
    }
    try {
      report(problem);
    } catch (...) {
    }

    try {
      boost::this_thread::sleep_for(boost::chrono::milliseconds(pingFrequency));
    } catch (const boost::thread_interrupted &) {
      return; // the File closes
    }
  }
}

} // namespace H5
