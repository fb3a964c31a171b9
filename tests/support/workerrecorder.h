#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class SerialThread;

// Records a serial worker's signals on the thread this object lives on (the
// test's). A QSignalSpy on the worker would be appended to on the worker's
// thread while the test reads it; queued delivery here keeps every list to
// one thread. Lists grow only while the event loop runs (QTRY_*, qWait).
class WorkerRecorder : public QObject
{
    Q_OBJECT

public:
    explicit WorkerRecorder(SerialThread &worker, QObject *parent = nullptr);

    int outcomes() const { return responses.size() + errors.size() + timeouts.size(); }
    void clear();

    QStringList responses;
    QStringList errors;
    QStringList timeouts;
    QList<quint64> written;
    QList<quint64> ended;
    int portDrops = 0;
    // Everything in arrival order: "response ~A", "error ...", "timeout ...",
    // "written 3", "ended 3", "portDropped".
    QStringList events;
};
