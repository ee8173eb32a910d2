#ifndef GLIMRAGUI_BACKGROUND_TASK_H
#define GLIMRAGUI_BACKGROUND_TASK_H

// Work of the window done on a thread of its own, for a task that touches no Qt, Coin or HDF5
// object (the parse of a file). The window's thread looks whether it is done (it never waits
// for it); the destructor waits for the task's end. The thread catches every exception (given
// back by take) and starts with the signals blocked, which the program handles on its own
// thread.

#include <atomic>
#include <csignal>
#include <exception>
#include <functional>
#include <thread>
#include <utility>
#include <pthread.h>

namespace GlimraGUI {

template<class Result>
class BackgroundTask {
  public:
    explicit BackgroundTask(std::function<Result()> work) {
      sigset_t all, before;
      sigfillset(&all);
      pthread_sigmask(SIG_SETMASK, &all, &before);
      thread = std::thread([this, work = std::move(work)] {
        try {
          result = work();
        } catch (...) {
          failure = std::current_exception();
        }
        done.store(true, std::memory_order_release);
      });
      pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    ~BackgroundTask() { thread.join(); }
    BackgroundTask(const BackgroundTask &) = delete;
    BackgroundTask &operator=(const BackgroundTask &) = delete;

    bool isDone() const { return done.load(std::memory_order_acquire); }
    //! The result, once done; throws what the task threw.
    Result take() {
      if (failure)
        std::rethrow_exception(failure);
      return std::move(result);
    }

  private:
    Result result{};
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    std::thread thread;
};

}

#endif
