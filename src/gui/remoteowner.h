#pragma once

#include "control/controlstatus.h"
#include "core/state/linkstate.h"

#include <QObject>
#include <QString>
#include <QStringList>

class ControlClient;
class QTimer;

// The program that feeds the board, as the tray program sees it when it is
// that program's front end: the state the owner pushes, its journal, and the
// commands that go to it. When the owner goes away the state says so at once,
// at the unprotected level, and an owner is sought again every two seconds.
// The front end never feeds the board itself: there are never two feeders.
class RemoteOwner : public QObject
{
    Q_OBJECT

public:
    static constexpr int reconnectMs = 2000;
    // The journal lines kept for the event log.
    static constexpr int keptLines = 500;

    // Takes over a client that is connected already.
    explicit RemoteOwner(ControlClient *client, QObject *parent = nullptr);

    ControlClient *client() const { return controlClient; }
    bool isConnected() const;
    // The owner's state; while it is gone, a state that says so.
    ControlStatus status() const { return current; }
    LinkState::Level level() const;
    QString toolTip() const;
    // "Fed by the system service", or that nothing answers.
    QString feederText() const;
    // The owner's journal, as it was when the front end subscribed and what
    // came since, oldest first.
    QStringList journalLines() const { return lines; }

signals:
    void statusChanged();
    // Worth telling the user: protection lost, or back.
    void notify(const QString &title, const QString &text, LinkState::Level level);
    void firmwareVersionReceived(const QString &version);
    // A command the owner refused or could not carry out.
    void requestFailed(const QString &message);

private:
    void connected();
    void lost();
    void tryAgain();
    void statusReceived(const ControlStatus &status);
    void setStatus(const ControlStatus &status);
    void appendLines(const QStringList &more);

    ControlClient *controlClient;
    QTimer *retry;
    ControlStatus current;
    QString feeder;
    bool lossTold = false;
    QString lossToldState;
    QStringList lines;
};
