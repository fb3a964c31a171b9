#pragma once

#include <QObject>
#include <QString>

// Tells when the chosen port's device node or link is made again, so that a
// board plugged back in is fed at once instead of at the next tick, and when
// it goes, so that its old name is released at once. Each platform has its
// own watcher (Platform::createPortWatcher); the tick stays the safety net
// for whatever a watcher misses.
class PortWatcher : public QObject
{
    Q_OBJECT

public:
    explicit PortWatcher(QObject *parent = nullptr);

    // The port watched from now on, as it is stored; empty: none.
    virtual void watch(const QString &port) = 0;

signals:
    // The port's node or link was made, or replaced by another.
    void appeared(const QString &port);
    // Its owner or mode changed: a node made a moment ago may open now.
    void rightsChanged(const QString &port);
    // The node or link is gone.
    void vanished(const QString &port);
};
