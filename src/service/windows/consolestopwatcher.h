#pragma once

#include <QObject>
#include <QString>

// Ctrl+C, Ctrl+Break and closing the console window, for the service run in
// the foreground from a console: each asks for the orderly stop, as SIGINT
// does on Linux. Windows calls the handler on a thread of its own; the
// request leaves as a signal queued to the main thread.
class ConsoleStopWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ConsoleStopWatcher(QObject *parent = nullptr);
    ~ConsoleStopWatcher() override;

signals:
    void stopRequested(const QString &cause);

private:
    static int __stdcall handleConsoleEvent(unsigned long event);

    // The console's handler gets no context argument: the one watcher of the
    // process is found here while it lives.
    static ConsoleStopWatcher *active;
};
