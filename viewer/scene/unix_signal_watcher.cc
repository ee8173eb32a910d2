/*
 * Carries signal numbers from an asynchronous handler into ordinary Qt code. watchForSignal
 * installs the handler, the handler writes the number into a static socket pair, and the
 * notifier's lambda reads it back and emits unixSignal, where slots may do what a handler may not.
 * The public class forwards to the private object, which keeps the list of signals.
 */
#include "viewer/scene/unix_signal_watcher.h"

#include <QDebug>
#include <QList>
#include <QSocketNotifier>
#include <sys/socket.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

class UnixSignalWatcherPrivate : public QObject {
  public:
    explicit UnixSignalWatcherPrivate(UnixSignalWatcher *q);
    ~UnixSignalWatcherPrivate() override;
    void watchForSignal(int signal);
    static void signalHandler(int signal);

    UnixSignalWatcher *watcher;
    QList<int> watchedSignals;
    QSocketNotifier *notifier{nullptr};
    // The process-wide pair: the handler writes to [0], the notifier reads [1].
    static int sockpair[2];
};

int UnixSignalWatcherPrivate::sockpair[2] = {-1, -1};

UnixSignalWatcherPrivate::UnixSignalWatcherPrivate(UnixSignalWatcher *q) : watcher(q) {
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sockpair) != 0) {
    qDebug() << "UnixSignalWatcher: socketpair: " << std::strerror(errno);
    return;
  }
  // No parent owns the notifier, so the destructor deletes it; it stays null when socketpair
  // failed.
  notifier = new QSocketNotifier(sockpair[1], QSocketNotifier::Read);
  QObject::connect(notifier, &QSocketNotifier::activated, watcher, [this](int socket) {
    int signal;
    // One activation takes one int; further numbers stay in the socket and activate the notifier
    // again.
    if (read(socket, &signal, sizeof(signal)) != static_cast<ssize_t>(sizeof(signal)))
      return;
    qDebug() << "Caught signal:" << strsignal(signal);
    Q_EMIT watcher->unixSignal(signal);
  });
  notifier->setEnabled(true);
}

UnixSignalWatcherPrivate::~UnixSignalWatcherPrivate() { delete notifier; }

void UnixSignalWatcherPrivate::watchForSignal(int signal) {
  if (watchedSignals.contains(signal)) {
    qDebug() << "Already watching for signal" << signal;
    return;
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof(sa));
  sa.sa_handler = &UnixSignalWatcherPrivate::signalHandler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  if (sigaction(signal, &sa, nullptr) != 0) {
    qDebug() << "UnixSignalWatcher: sigaction: " << std::strerror(errno);
    return;
  }
  // Reached only after sigaction succeeded, so a refused signal is not listed and can be requested
  // again.
  watchedSignals.append(signal);
}

void UnixSignalWatcherPrivate::signalHandler(int signal) {
  // Only an async-signal-safe write; the event loop does the rest.
  const int saved = errno;
  [[maybe_unused]] ssize_t n = write(sockpair[0], &signal, sizeof(signal));
  // The interrupted code may be about to test errno, which write can change.
  errno = saved;
}

UnixSignalWatcher::UnixSignalWatcher(QObject *parent)
    : QObject(parent), d(std::make_unique<UnixSignalWatcherPrivate>(this)) {}

UnixSignalWatcher::~UnixSignalWatcher() = default;

void UnixSignalWatcher::watchForSignal(int signal) { d->watchForSignal(signal); }

QList<int> UnixSignalWatcher::watchedSignals() const { return d->watchedSignals; }

