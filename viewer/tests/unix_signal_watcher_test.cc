// POSIX signals reach the event loop as one Qt signal each, in the order they arrived.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <csignal>
#include <vector>
#include "viewer/scene/unix_signal_watcher.h"

namespace {

// Raises the signals, then runs the event loop until the expected number has come in or five
// seconds have passed, so a lost signal gives a short list and not a hang.
std::vector<int> caught(UnixSignalWatcher &watcher, const std::vector<int> &raise, std::size_t expected) {
  std::vector<int> got;
  QObject::connect(&watcher, &UnixSignalWatcher::unixSignal, [&got](int s) { got.push_back(s); });
  // The parameter hides the function of the same name, hence the :: in the call.
  for (int s : raise)
    ::raise(s);
  QElapsedTimer t;
  t.start();
  while (got.size() < expected && t.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return got;
}

// The signals are raised in the reverse of the order in which they were watched, so a result
// sorted by registration would fail.
TEST(UnixSignalWatcher, SignalsArriveInOrderOfArrival) {
  UnixSignalWatcher watcher;
  watcher.watchForSignal(SIGUSR1);
  watcher.watchForSignal(SIGUSR2);
  // Both arrive before the event loop runs.
  EXPECT_EQ(caught(watcher, {SIGUSR2, SIGUSR1}, 2), (std::vector<int>{SIGUSR2, SIGUSR1}));
}

TEST(UnixSignalWatcher, TwiceAndUncatchableChangeNothing) {
  UnixSignalWatcher watcher;
  watcher.watchForSignal(SIGUSR1);
  watcher.watchForSignal(SIGUSR1);
  // POSIX lets no process catch SIGKILL, so it must not appear among the watched signals.
  watcher.watchForSignal(SIGKILL);
  EXPECT_EQ(watcher.watchedSignals(), QList<int>{SIGUSR1});
  EXPECT_EQ(caught(watcher, {SIGUSR1}, 1), std::vector<int>{SIGUSR1});
}

}
