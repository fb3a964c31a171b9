#pragma once

#include "core/board/portwatcher.h"

#include <QHash>
#include <QString>

class QSocketNotifier;

// Watches the folder that holds the port's node or link (/dev, or
// /dev/serial/by-id) with inotify. udev removes /dev/serial/by-id with the
// last link in it, so while the folder is missing its nearest existing
// ancestor is watched until the folder is made again.
class InotifyPortWatcher : public PortWatcher
{
    Q_OBJECT

public:
    explicit InotifyPortWatcher(QObject *parent = nullptr);
    ~InotifyPortWatcher() override;

    void watch(const QString &port) override;

    // The path of a stored port name: a name without a folder is in /dev.
    static QString pathOf(const QString &port);

private:
    void rearm();
    void readEvents();
    void clearWatches();

    int fd = -1;
    QSocketNotifier *notifier = nullptr;
    QString watchedPort;
    QString folder; // the port's own folder
    QString name;   // the port's name in it
    // Watch descriptor -> the folder it watches.
    QHash<int, QString> watches;
};
