// Turns POSIX signals into the Qt signal unixSignal, delivered by the event loop of the thread
// that created the watcher: the handler only writes the signal number into a socket pair.
#ifndef GLIMRAGUI_UNIX_SIGNAL_WATCHER_H
#define GLIMRAGUI_UNIX_SIGNAL_WATCHER_H

#include <QList>
#include <QObject>
#include <memory>
#include "viewer/scene/export.h"

class UnixSignalWatcherPrivate;

class GLIMRAGUI_EXPORT UnixSignalWatcher : public QObject {
    Q_OBJECT

  public:
    explicit UnixSignalWatcher(QObject *parent = nullptr);
    ~UnixSignalWatcher() override;
    // Installs the handler for signal (SA_RESTART); a second request for one signal, or a
    // signal that cannot be caught, only gives a debug message.
    void watchForSignal(int signal);
    // The signals watched, in the order of installation.
    QList<int> watchedSignals() const;

  Q_SIGNALS:
    void unixSignal(int signal);

  private:
    std::unique_ptr<UnixSignalWatcherPrivate> d;
};

#endif
